#include "lib/js/token.h"

#include <array>
#include <cstring>

namespace korvo::js {
namespace {

constexpr std::string_view kDescriptions[] = {
#define KORVO_JS_TOK(name, text) text,
    KORVO_JS_TOKENS(KORVO_JS_TOK)
#undef KORVO_JS_TOK
};

struct KeywordEntry {
  std::string_view name;
  Tok kind;
};

// Keywords bucketed by length and first letter; every bucket holds a few names.
struct KeywordTable {
  static constexpr size_t kMaxLength = 12;
  std::array<std::array<std::array<KeywordEntry, 8>, 26>, kMaxLength> buckets{};
  std::array<std::array<uint8_t, 26>, kMaxLength> counts{};

  KeywordTable() {
    for (size_t i = static_cast<size_t>(Tok::Await); i < std::size(kDescriptions); ++i) {
      std::string_view name = kDescriptions[i];
      auto& count = counts[name.size()][name[0] - 'a'];
      buckets[name.size()][name[0] - 'a'][count++] = {name, static_cast<Tok>(i)};
    }
  }
};

const KeywordTable& keyword_table() {
  static const KeywordTable table;
  return table;
}

}  // namespace

std::string_view token_description(Tok t) { return kDescriptions[static_cast<size_t>(t)]; }

Tok keyword_kind(std::string_view name) {
  if (name.size() < 2 || name.size() >= KeywordTable::kMaxLength) return Tok::Identifier;
  const unsigned char first = static_cast<unsigned char>(name[0]);
  if (first < 'a' || first > 'z') return Tok::Identifier;
  const KeywordTable& table = keyword_table();
  const auto& bucket = table.buckets[name.size()][first - 'a'];
  const uint8_t count = table.counts[name.size()][first - 'a'];
  for (uint8_t i = 0; i < count; ++i) {
    if (std::memcmp(bucket[i].name.data(), name.data(), name.size()) == 0) return bucket[i].kind;
  }
  return Tok::Identifier;
}

}  // namespace korvo::js
