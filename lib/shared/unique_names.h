// Names that stay distinct within one set although case conversion makes two
// keys alike (myBox and my-box): file stems, and the generated type names of
// recipes, patterns, token categories and utility value types.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "absl/container/flat_hash_set.h"
#include "lib/shared/text_map.h"

namespace korvo {

// The stem of a named file: kebab case; a stem an earlier name took gets "-"
// and the name's hash after it (and a number while that is taken too). A name
// asked again gets its first stem.
class FileStems {
 public:
  std::string stem(std::string_view name);

 private:
  TextMap<std::string> by_name_;
  absl::flat_hash_set<std::string> used_;
};

using TakenNames = std::set<std::string, std::less<>>;

// The first of `text`, text2, text3, ... that `taken` lacks.
std::string first_free(const TakenNames& taken, const std::string& text);

// Type names, asked for in byte order of their keys: a key gets the name it
// wants unless an earlier key holds it; then it takes one made from its own
// key, the PascalCase of its file stem followed by `suffix` (numbered while
// taken). A key asked again gets its first name.
class UniqueTypeNames {
 public:
  std::string take(std::string_view key, std::string wanted, std::string_view suffix);

 private:
  FileStems stems_;
  TakenNames taken_;
  TextMap<std::string> by_key_;
};

}  // namespace korvo
