/*
 * Hands out distinct names by remembering each key's answer and every name already used, so the
 * order of first requests decides which key keeps the plain form.
 */
#include "lib/shared/unique_names.h"

#include <cstdint>

#include "lib/shared/text.h"

namespace korvo {

std::string FileStems::stem(std::string_view name) {
  if (auto it = by_name_.find(name); it != by_name_.end()) return it->second;
  std::string candidate = kebab_case(name);
  if (used_.contains(candidate)) {
    // The hash is of the raw name, not the shared stem: after myBox, my-box gets "my-box-" and its
    // own hash.
    std::string hashed = candidate + "-" + to_hash(name);
    candidate = hashed;
    for (uint32_t counter = 2; used_.contains(candidate);) {
      candidate = hashed + "-" + std::to_string(counter);
      if (counter == UINT32_MAX) break;
      ++counter;
    }
  }
  used_.insert(candidate);
  by_name_.emplace(std::string(name), candidate);
  return candidate;
}

std::string first_free(const TakenNames& taken, const std::string& text) {
  std::string out = text;
  for (int n = 2; taken.contains(out); ++n) out = text + std::to_string(n);
  return out;
}

std::string UniqueTypeNames::take(std::string_view key, std::string wanted, std::string_view suffix) {
  if (auto it = by_key_.find(key); it != by_key_.end()) return it->second;
  // Every key's stem is asked, so that a later key's stem is the one its file would get.
  const std::string stem = stems_.stem(key);
  // On a clash the wanted name is dropped entirely, and numbering starts from the stem's own form.
  std::string name = taken_.contains(wanted) ? first_free(taken_, pascal_case(stem) + std::string(suffix)) : wanted;
  taken_.insert(name);
  by_key_.emplace(std::string(key), name);
  return name;
}

}  // namespace korvo
