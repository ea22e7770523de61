/*
 * Evaluates JavaScript operators on values known before the program runs. The plain comparisons
 * settle one pair of values; the `tri_` entry points hand them to `fold`, which opens conditional
 * operands and accepts only an answer shared by all pairings. An open result is `Undecided` from a
 * comparison and an empty optional from arithmetic or concatenation, and `tristate_bool` turns the
 * first form into the second. `LiteralObjectBuilder` stands apart: its vector holds the entries,
 * and a map from key to position joins it once the object has grown.
 */
#include "lib/extractor/static_ops.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "lib/extractor/nesting.h"
#include "lib/shared/limits.h"
#include "lib/shared/text.h"

namespace korvo::extractor {
namespace {

using literal::LiteralValue;

bool is_text(const LiteralValue& v) { return v.is_string() || v.is_token(); }

Tristate from_bool(bool b) { return b ? Tristate::True : Tristate::False; }

Tristate strict_single(const LiteralValue& a, const LiteralValue& b) { return from_bool(strict_equals(a, b)); }

// The number a text stands for in `==`: the empty text does not count.
std::optional<double> loose_text_number(std::string_view text) {
  std::string_view trimmed = trim(text);
  // `to_number` must not see the empty text: the ordering operators, which call it directly, read
  // that text as 0, while `==` leaves it open.
  if (trimmed.empty()) return std::nullopt;
  return literal::to_number(LiteralValue::string(std::string(trimmed)));
}

// Opens `a` first and then, inside each of its branches, `b`, so two conditionals of two branches
// give four pairings. `Single` is reached only when neither side is conditional.
template <Tristate (*Single)(const LiteralValue&, const LiteralValue&)>
Tristate fold(const LiteralValue& a, const LiteralValue& b, uint32_t depth) {
  if (past_nesting_bound(depth)) return Tristate::Undecided;
  const LiteralValue* spread = nullptr;
  const LiteralValue* other = nullptr;
  // Remembers which side was opened, so that operands keep their order in the recursion: `<` gives
  // another answer when they are swapped.
  bool left = false;
  if (a.is_conditional()) {
    spread = &a;
    other = &b;
    left = true;
  } else if (b.is_conditional()) {
    spread = &b;
    other = &a;
  } else {
    return Single(a, b);
  }
  std::optional<Tristate> common;
  for (const LiteralValue& branch : spread->branches()) {
    const Tristate t = left ? fold<Single>(branch, *other, depth + 1) : fold<Single>(*other, branch, depth + 1);
    if (t == Tristate::Undecided) return Tristate::Undecided;
    if (common && *common != t) return Tristate::Undecided;
    common = t;
  }
  // A conditional without branches leaves `common` unset and so stays open.
  return common.value_or(Tristate::Undecided);
}

}  // namespace

bool strict_equals(const LiteralValue& a, const LiteralValue& b) {
  if (is_text(a) && is_text(b)) return *a.string_text() == *b.string_text();
  // Comparison of doubles already matches JavaScript: NaN differs from itself, and 0 equals -0.
  if (a.is_number() && b.is_number()) return a.as_number() == b.as_number();
  if (a.is_bool() && b.is_bool()) return a.as_bool() == b.as_bool();
  return a.is_null() && b.is_null();
}

Tristate loose_equals(const LiteralValue& a, const LiteralValue& b) {
  // Null is settled before any conversion, as it equals only null here: `null == 0` is false
  // although null converts to 0 for ordering.
  if (a.is_null() || b.is_null()) return from_bool(a.is_null() && b.is_null());
  if (a.is_conditional() || b.is_conditional()) return Tristate::Undecided;
  if ((a.is_number() && b.is_number()) || (a.is_bool() && b.is_bool()) || (is_text(a) && is_text(b))) {
    return from_bool(strict_equals(a, b));
  }
  // Each such call replaces one boolean by a number, and two booleans were settled above, so the
  // recursion ends. `true == "1"` becomes `1 == "1"`, then 1 == 1, which is true.
  if (a.is_bool()) return loose_equals(LiteralValue::number(a.as_bool() ? 1 : 0), b);
  if (b.is_bool()) return loose_equals(a, LiteralValue::number(b.as_bool() ? 1 : 0));
  if (a.is_number() && is_text(b)) {
    std::optional<double> n = loose_text_number(*b.string_text());
    return n ? from_bool(a.as_number() == *n) : Tristate::Undecided;
  }
  if (is_text(a) && b.is_number()) {
    std::optional<double> n = loose_text_number(*a.string_text());
    return n ? from_bool(*n == b.as_number()) : Tristate::Undecided;
  }
  return Tristate::Undecided;  // an object or array on either side
}

Tristate less_than(const LiteralValue& a, const LiteralValue& b) {
  if (is_text(a) && is_text(b)) return from_bool(*a.string_text() < *b.string_text());
  std::optional<double> x = literal::to_number(a);
  std::optional<double> y = literal::to_number(b);
  if (!x || !y) return Tristate::Undecided;
  return from_bool(*x < *y);
}

Tristate less_equal(const LiteralValue& a, const LiteralValue& b) {
  // Texts have no NaN, so turning the reversed comparison around is enough here.
  if (is_text(a) && is_text(b)) return from_bool(!(*b.string_text() < *a.string_text()));
  std::optional<double> x = literal::to_number(a);
  std::optional<double> y = literal::to_number(b);
  if (!x || !y) return Tristate::Undecided;
  return from_bool(*x <= *y);  // false when either is NaN
}

Tristate tri_strict_equals(const LiteralValue& a, const LiteralValue& b) {
  StackAnchor anchor;
  return fold<strict_single>(a, b, 0);
}
Tristate tri_loose_equals(const LiteralValue& a, const LiteralValue& b) {
  StackAnchor anchor;
  return fold<loose_equals>(a, b, 0);
}
Tristate tri_less_than(const LiteralValue& a, const LiteralValue& b) {
  StackAnchor anchor;
  return fold<less_than>(a, b, 0);
}
Tristate tri_less_equal(const LiteralValue& a, const LiteralValue& b) {
  StackAnchor anchor;
  return fold<less_equal>(a, b, 0);
}

std::optional<LiteralValue> js_add(const LiteralValue& a, const LiteralValue& b, bool collapse) {
  // One text on either side is enough for concatenation, so "1" + 2 gives "12", while true + 1
  // gives 2.
  if (!is_text(a) && !is_text(b)) {
    std::optional<double> x = literal::to_number(a);
    std::optional<double> y = literal::to_number(b);
    if (!x || !y) return std::nullopt;
    return LiteralValue::number(*x + *y);
  }
  std::optional<std::string> x = literal::to_js_string(a);
  std::optional<std::string> y = literal::to_js_string(b);
  if (!x || !y) return std::nullopt;
  *x += *y;
  // Normalises after joining, since each part's ends would be trimmed otherwise: "a  " and "b"
  // give "a b", not "ab".
  if (collapse) return LiteralValue::string(normalize_text(*x));
  return LiteralValue::string(std::move(*x));
}

std::optional<LiteralValue> js_numeric(NumericOp op, const LiteralValue& a, const LiteralValue& b, bool finite_power) {
  std::optional<double> x = literal::to_number(a);
  std::optional<double> y = literal::to_number(b);
  if (!x || !y) return std::nullopt;
  switch (op) {
    case NumericOp::Subtract: return LiteralValue::number(*x - *y);
    case NumericOp::Multiply: return LiteralValue::number(*x * *y);
    case NumericOp::Divide:
      // Also catches -0, which compares equal to 0.
      if (*y == 0) return std::nullopt;
      return LiteralValue::number(*x / *y);
    case NumericOp::Remainder:
      if (*y == 0) return std::nullopt;
      // `fmod` keeps the sign of the dividend, as `%` does: -7 % 2 is -1.
      return LiteralValue::number(std::fmod(*x, *y));
    case NumericOp::Power: {
      const double p = std::pow(*x, *y);
      if (finite_power && !std::isfinite(p)) return std::nullopt;
      return LiteralValue::number(p);
    }
  }
  return std::nullopt;
}

double js_bitwise_not(double x) {
  // ToInt32 maps NaN and both infinities to 0.
  if (!std::isfinite(x)) return -1;  // ~0
  double t = std::trunc(x);
  // Brings the value within 32 bits first, because casting a double that `uint32_t` cannot hold is
  // undefined.
  t = std::fmod(t, 4294967296.0);
  // `fmod` leaves negative input negative: -1 becomes 4294967295, whose bits are those of the
  // signed -1, and the complement is 0.
  if (t < 0) t += 4294967296.0;
  const auto bits = static_cast<uint32_t>(t);
  return static_cast<double>(~static_cast<int32_t>(bits));
}

std::optional<LiteralValue> tristate_bool(Tristate t, bool negate) {
  if (t == Tristate::Undecided) return std::nullopt;
  // `!=` between booleans flips the answer only when `negate` is set.
  return LiteralValue::boolean((t == Tristate::True) != negate);
}

std::string normalize_text(std::string_view text) {
  if (is_normal_text(text)) return std::string(text);
  CowText collapsed = collapse_whitespace(text);
  // The trimmed view may point into `collapsed`, so it is copied into a string before that local
  // goes away.
  return std::string(trim(collapsed.view()));
}

namespace {
// Objects with fewer entries are searched by a plain scan and need no map.
constexpr size_t kIndexFrom = 16;
}

// Not const, as a lookup may build the index. Positions in the index hold only while entries keep
// their key and place.
std::optional<size_t> LiteralObjectBuilder::find(std::string_view key) {
  if (entries_.size() < kIndexFrom) {
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].key == key) return i;
    }
    return std::nullopt;
  }
  // The first lookup at 16 entries or more indexes everything present; from then on both
  // insertions add their new keys themselves.
  if (index_.empty()) {
    for (size_t i = 0; i < entries_.size(); ++i) index_.try_emplace(entries_[i].key, i);
  }
  auto it = index_.find(key);
  if (it == index_.end()) return std::nullopt;
  return it->second;
}

// A repeated key gets the new value but keeps its first position, as in a JavaScript object.
void LiteralObjectBuilder::insert(std::string key, LiteralValue value) {
  if (std::optional<size_t> at = find(key)) {
    entries_[*at].value = std::move(value);
    return;
  }
  // Must run before the `push_back`: `key` is moved from there, and the size is still the position
  // the new entry will take. An empty index is left alone, since `find` would take a partly filled
  // one for complete.
  if (!index_.empty()) index_.try_emplace(key, entries_.size());
  entries_.push_back({std::move(key), std::move(value)});
}

// For a key already present, the old value is joined with the new one instead of being replaced; a
// new key is appended just as `insert` does.
void LiteralObjectBuilder::insert_alternative(std::string key, LiteralValue value) {
  if (std::optional<size_t> at = find(key)) {
    // The literal insertion decides how the old and new alternatives join.
    std::vector<literal::LiteralEntry> one;
    // The entry is lent to a list of its own, so the work does not grow with the object, and
    // returns to the same position.
    one.push_back(std::move(entries_[*at]));
    literal::literal_object_insert_alternative(one, std::move(key), std::move(value));
    entries_[*at] = std::move(one[0]);
    return;
  }
  if (!index_.empty()) index_.try_emplace(key, entries_.size());
  entries_.push_back({std::move(key), std::move(value)});
}

}  // namespace korvo::extractor
