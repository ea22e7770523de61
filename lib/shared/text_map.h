// Hash maps and sets keyed by owned text and looked up by std::string_view.
// (This Abseil build has its own string_view type, so plain std::string keys
// take no std::string_view lookups.)
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/hash/hash.h"
#include "absl/strings/string_view.h"

namespace korvo {

struct TextHash {
  using is_transparent = void;
  // Through Abseil's own string hash: faster than std::hash's.
  size_t operator()(std::string_view s) const { return absl::Hash<absl::string_view>{}({s.data(), s.size()}); }
};

struct TextEq {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};

template <class V>
using TextMap = absl::flat_hash_map<std::string, V, TextHash, TextEq>;
using TextSet = absl::flat_hash_set<std::string, TextHash, TextEq>;

}  // namespace korvo
