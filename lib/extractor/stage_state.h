// What the call, JSX and template stages of one program read: the file's
// matched imports by local name, the settings and the scope tables.
#pragma once

#include <string_view>

#include "absl/container/flat_hash_map.h"
#include "absl/container/inlined_vector.h"
#include "lib/extractor/extractor_config.h"
#include "lib/extractor/import_match.h"
#include "lib/extractor/imports.h"
#include "lib/shared/text_map.h"

namespace korvo::extractor {

class ScopeTables;

// A file's matched imports by local name. Every call's callee is looked up
// here, and a file matches a few imports at most: comparing a few names costs
// less than hashing each callee. Past a few, a hash map answers.
class MatchedByLocal {
 public:
  const MatchedImport* find(std::string_view local) const {
    if (!hashed_.empty()) {
      auto it = hashed_.find(local);
      return it == hashed_.end() ? nullptr : it->second;
    }
    for (const auto& [name, matched] : few_) {
      if (name == local) return matched;
    }
    return nullptr;
  }
  // A later import of the same local name replaces the earlier one.
  void insert_or_assign(std::string_view local, const MatchedImport* matched) {
    if (hashed_.empty()) {
      for (auto& [name, held] : few_) {
        if (name == local) {
          held = matched;
          return;
        }
      }
      if (few_.size() < kCompared) {
        few_.emplace_back(local, matched);
        return;
      }
      for (const auto& [name, held] : few_) hashed_.emplace(name, held);
      few_.clear();
    }
    hashed_.insert_or_assign(local, matched);
  }
  // Whether the import held under some name passes `test`.
  template <class Test>
  bool any(Test&& test) const {
    for (const auto& [name, matched] : few_) {
      if (test(*matched)) return true;
    }
    for (const auto& [name, matched] : hashed_) {
      if (test(*matched)) return true;
    }
    return false;
  }

 private:
  static constexpr size_t kCompared = 8;
  absl::InlinedVector<std::pair<std::string_view, const MatchedImport*>, kCompared> few_;
  absl::flat_hash_map<std::string_view, const MatchedImport*, TextHash, TextEq> hashed_;
};

struct ExtractState {
  MatchedByLocal matched_by_local;
  const ExtractorConfig* config = nullptr;
  // Local name -> its declaration; built only when some tag rule has a `from`.
  absl::flat_hash_map<std::string_view, const ImportRecord*, TextHash, TextEq> import_sources;
  ScopeTables* scope = nullptr;  // may be absent
};

}  // namespace korvo::extractor
