// JavaScript's operators over static values: equality, ordering, arithmetic
// and string concatenation, with three-valued answers where a conditional
// value or a text that is not a number leaves the result open.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/hash/hash.h"
#include "lib/literal/literal_value.h"

namespace korvo::extractor {

using literal::Tristate;

// `===` on single values: objects and arrays are never equal, not even to themselves.
bool strict_equals(const literal::LiteralValue& a, const literal::LiteralValue& b);
// `==` on single values.
Tristate loose_equals(const literal::LiteralValue& a, const literal::LiteralValue& b);
// `<` on single values: texts by bytes, anything else by number; NaN is false.
Tristate less_than(const literal::LiteralValue& a, const literal::LiteralValue& b);
// `<=`: not `b < a`, except that NaN makes it false, as in JavaScript.
Tristate less_equal(const literal::LiteralValue& a, const literal::LiteralValue& b);

// The same folded over the alternatives of a conditional operand: known only
// when every pairing agrees.
Tristate tri_strict_equals(const literal::LiteralValue& a, const literal::LiteralValue& b);
Tristate tri_loose_equals(const literal::LiteralValue& a, const literal::LiteralValue& b);
Tristate tri_less_than(const literal::LiteralValue& a, const literal::LiteralValue& b);
Tristate tri_less_equal(const literal::LiteralValue& a, const literal::LiteralValue& b);

// `a + b`: a number when neither side is text, else the concatenated texts.
// `collapse` runs the concatenation through the white-space normalisation.
std::optional<literal::LiteralValue> js_add(const literal::LiteralValue& a, const literal::LiteralValue& b,
                                            bool collapse);

enum class NumericOp : uint8_t { Subtract, Multiply, Divide, Remainder, Power };
// Both sides through ToNumber; a zero divisor gives nothing. With
// `finite_power`, a power that overflows or is NaN gives nothing too.
std::optional<literal::LiteralValue> js_numeric(NumericOp op, const literal::LiteralValue& a,
                                                const literal::LiteralValue& b, bool finite_power);

// `~x` for a number: ToInt32, then the bitwise complement.
double js_bitwise_not(double x);

// Converts a three-valued answer, negated on request, into a boolean value.
std::optional<literal::LiteralValue> tristate_bool(Tristate t, bool negate = false);

// The white-space normalisation of static texts: runs outside quotes become
// one space and the ends are trimmed.
std::string normalize_text(std::string_view text);
// Whether normalize_text gives the text back as written: no white space and no
// byte outside printable ASCII, which is what most style texts are.
// Inline, as every literal text of a style argument asks it.
// Several bytes at once: style texts are short, so a text of 4 to 8 bytes is
// two overlapping words and a longer one a word at a time.
namespace normal_text_detail {
template <class Word>
inline bool normal_word(const char* at) {
  constexpr Word ones = static_cast<Word>(~Word{0}) / 0xFF;
  constexpr Word high = ones * 0x80;
  Word word;
  std::memcpy(&word, at, sizeof word);
  // Without a high bit no byte carries: adding 0x5F sets it exactly in the bytes above 0x20.
  return (word & high) == 0 && ((word + ones * 0x5F) & high) == high;
}
}  // namespace normal_text_detail
inline bool is_normal_text(std::string_view text) {
  using normal_text_detail::normal_word;
  const char* data = text.data();
  const size_t size = text.size();
  if (size >= 8) {
    for (size_t at = 0; at + 8 <= size; at += 8) {
      if (!normal_word<uint64_t>(data + at)) return false;
    }
    return normal_word<uint64_t>(data + size - 8);
  }
  if (size >= 4) return normal_word<uint32_t>(data) && normal_word<uint32_t>(data + size - 4);
  for (size_t at = 0; at < size; ++at) {
    const auto byte = static_cast<unsigned char>(data[at]);
    if (byte <= 0x20 || byte >= 0x80) return false;
  }
  return true;
}

// An object's entries in insertion order with unique keys, as the literal
// insertions keep them, at constant cost per insertion however many keys an
// object literal has.
class LiteralObjectBuilder {
 public:
  void insert(std::string key, literal::LiteralValue value);
  void insert_alternative(std::string key, literal::LiteralValue value);
  bool empty() const { return entries_.empty(); }
  bool contains(std::string_view key) { return find(key).has_value(); }
  std::optional<size_t> index_of(std::string_view key) { return find(key); }
  std::vector<literal::LiteralEntry>& entries() { return entries_; }
  std::vector<literal::LiteralEntry> take() && { return std::move(entries_); }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return absl::Hash<std::string_view>{}(s); }
  };
  struct Eq {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
  };
  std::optional<size_t> find(std::string_view key);

  std::vector<literal::LiteralEntry> entries_;
  absl::flat_hash_map<std::string, size_t, Hash, Eq> index_;  // built once the object grows
};

}  // namespace korvo::extractor
