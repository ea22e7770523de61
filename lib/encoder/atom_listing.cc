/*
 * Lists the atoms of a set as records with JSON values, in an order that comes from their content.
 * collect_sorted_entries sorts pointers into the set, so no atom is copied while sorting, and then
 * copies each one's property, conditions and value into a record that no longer depends on the
 * set. utility_value_key picks the JSON type: a number text becomes an integer if it can, else a
 * float, else it stays a string.
 */
#include "lib/encoder/atom_listing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace korvo::encoder {
namespace {

// The value's ordering text is this letter, ":" and `text`; as the ":" is
// shared, comparing the pairs orders exactly as comparing the texts would.
struct ValueKey {
  char letter;
  std::string_view text;
};

// The letters put booleans first, then numbers, texts and null (b, n, s, z). Numbers are compared
// as text, so "10" comes before "9".
ValueKey value_key(const AtomValue& value) {
  switch (value.kind()) {
    case AtomValueKind::Str:
    case AtomValueKind::Token: return {'s', value.text()};
    case AtomValueKind::Num: return {'n', value.text()};
    case AtomValueKind::Bool: return {'b', value.as_bool() ? "true" : "false"};
    case AtomValueKind::Null: return {'z', {}};
  }
  return {'z', {}};
}

// Property decides before conditions, the reverse of atom_key_cmp: "color" under a condition comes
// before an unconditional "margin" here, and after it there.
bool atom_less(const Atom* a, const Atom* b) {
  if (const int c = a->property.compare(b->property); c != 0) return c < 0;
  const auto& ac = a->conditions;
  const auto& bc = b->conditions;
  const size_t shared = std::min(ac.size(), bc.size());
  for (size_t i = 0; i < shared; ++i) {
    if (const int c = ac[i].compare(bc[i]); c != 0) return c < 0;
  }
  if (ac.size() != bc.size()) return ac.size() < bc.size();
  const ValueKey ak = value_key(a->value);
  const ValueKey bk = value_key(b->value);
  if (ak.letter != bk.letter) return ak.letter < bk.letter;
  return ak.text.compare(bk.text) < 0;
}

std::optional<Json> integer_json(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  // from_chars takes a minus sign but no plus sign.
  const std::string_view parsed = text.front() == '+' ? digits : text;
  int64_t number = 0;
  // A digit string beyond int64_t, such as 9223372036854775808, gives an error here, and the
  // caller then tries float_json.
  const auto [end, error] = std::from_chars(parsed.data(), parsed.data() + parsed.size(), number);
  if (error != std::errc() || end != parsed.data() + parsed.size()) return std::nullopt;
  return Json(number);
}

std::optional<Json> float_json(std::string_view text) {
  std::string_view body = text;
  // One sign at most; from_chars takes a minus sign but no plus sign.
  if (!body.empty() && body.front() == '+') {
    body.remove_prefix(1);
    // "+-5" must be refused here: with the plus gone, from_chars would accept "-5".
    if (!body.empty() && body.front() == '-') return std::nullopt;
  }
  if (body.empty() || body.front() == '+') return std::nullopt;
  double number = 0;
  const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), number);
  // from_chars stops at the first character it cannot use, so the end test refuses "5px". It also
  // reads "inf" and "nan", which JSON numbers cannot hold.
  if (error != std::errc() || end != body.data() + body.size() || !std::isfinite(number)) return std::nullopt;
  return Json(number);
}

}  // namespace

Json utility_value_key(const AtomValue& value) {
  switch (value.kind()) {
    case AtomValueKind::Null: return Json(nullptr);
    case AtomValueKind::Bool: return Json(value.as_bool());
    case AtomValueKind::Num:
      if (auto integer = integer_json(value.text())) return std::move(*integer);
      if (auto number = float_json(value.text())) return std::move(*number);
      return Json(std::string(value.text()));
    case AtomValueKind::Str:
    case AtomValueKind::Token: return Json(std::string(value.text()));
  }
  return Json(nullptr);
}

std::vector<AtomRecord> collect_sorted_entries(const AtomSet& atoms) {
  std::vector<const Atom*> order;
  order.reserve(atoms.size());
  for (const Atom& atom : atoms) order.push_back(&atom);
  std::stable_sort(order.begin(), order.end(), atom_less);
  std::vector<AtomRecord> out;
  out.reserve(order.size());
  for (const Atom* atom : order) {
    out.push_back(AtomRecord{atom->property, utility_value_key(atom->value),
                             std::vector<std::string>(atom->conditions.begin(), atom->conditions.end())});
  }
  return out;
}

}  // namespace korvo::encoder
