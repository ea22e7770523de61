/*
 * Turns style literals into atom values, and gives atoms their hash, content order and place in
 * numbered output lists. normalize_leaf describes a leaf through views into the leaf and a scratch
 * object; to_atom_value then copies those views into a value that owns its text. The hash covers
 * property, value, conditions and important flag, and a lookup by AtomKey finds an atom only if
 * the key was hashed the same way. Sorting is looser than equality, as it passes over the
 * important flag, so atoms that compare equivalent may still differ.
 */
#include "lib/encoder/atom.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "lib/encoder/leaf_value.h"
#include "lib/shared/content_hash.h"
#include "lib/shared/css_value.h"
#include "lib/shared/text.h"
#include "lib/tokens/token.h"

namespace korvo::encoder {
namespace {

using literal::LiteralValue;

using HashState = StableHasher;

// The kind goes in first, so Str "1" and Num "1" feed different data. Parts a kind does not hold
// are skipped: a Num hashes alike whatever path or flag comes with it.
void add_value(HashState& h, AtomValueKind kind, std::string_view text, std::string_view path, bool flag) {
  h.add(static_cast<uint64_t>(kind));
  switch (kind) {
    case AtomValueKind::Str:
    case AtomValueKind::Num: h.add_text(text); break;
    case AtomValueKind::Token:
      h.add_text(path);
      h.add_text(text);
      break;
    case AtomValueKind::Bool: h.add(flag ? 1 : 0); break;
    case AtomValueKind::Null: break;
  }
}

// Sort ranks, separate from the enum numbers that go into the hash: Bool is 3 there but 0 here.
// Str and Token share a rank, so their texts interleave.
int kind_rank(AtomValueKind kind) {
  switch (kind) {
    case AtomValueKind::Bool: return 0;
    case AtomValueKind::Num: return 1;
    case AtomValueKind::Str:
    case AtomValueKind::Token: return 2;
    case AtomValueKind::Null: return 3;
  }
  return 3;
}

std::string_view sort_text(const AtomValue& v) {
  if (v.is_bool()) return v.as_bool() ? "true" : "false";
  return v.text();  // empty for Null
}

std::weak_ordering compare_text(std::string_view a, std::string_view b) {
  const int c = a.compare(b);
  return c < 0 ? std::weak_ordering::less : c > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent;
}

// Conditions are compared pairwise, and a list that is a prefix of the other comes first: none,
// then ["a"], then ["a", "b"], then ["b"]. Number values are compared as text, so "10" sorts
// before "9".
template <class A>
std::weak_ordering key_cmp(const A& a, const A& b) {
  const size_t n = std::min(a.conditions.size(), b.conditions.size());
  for (size_t i = 0; i < n; ++i) {
    if (const auto c = compare_text(a.conditions[i], b.conditions[i]); c != 0) return c;
  }
  if (a.conditions.size() != b.conditions.size()) {
    return a.conditions.size() < b.conditions.size() ? std::weak_ordering::less : std::weak_ordering::greater;
  }
  if (const auto c = compare_text(a.property, b.property); c != 0) return c;
  const int ra = kind_rank(a.value.kind()), rb = kind_rank(b.value.kind());
  if (ra != rb) return ra < rb ? std::weak_ordering::less : std::weak_ordering::greater;
  return compare_text(sort_text(a.value), sort_text(b.value));
}

bool starts_with_web_url(std::string_view s) {
  return s.size() >= 7 && s[0] == 'h' && (s.starts_with("http://") || s.starts_with("https://"));
}

// Keeps a possibly owned text alive in `buffer` and gives its view.
std::string_view hold(CowText text, std::string& buffer) {
  // A borrowed view points at the source and leaves the buffer untouched; an owned text is moved
  // into the buffer. The result is good only while source and buffer live unchanged.
  if (text.is_borrowed()) return text.view();
  buffer = std::move(text).str();
  return buffer;
}

std::string_view number_text(double x, std::string& buffer) {
  buffer.clear();
  push_number(buffer, x);
  return buffer;
}

void append_array_item(std::string& out, const LiteralValue& item) {
  switch (item.kind()) {
    case LiteralValue::Kind::String: out.append(item.as_string()); break;
    case LiteralValue::Kind::TokenValue: out.append(item.token_value()); break;
    case LiteralValue::Kind::Number: push_number(out, item.as_number()); break;
    case LiteralValue::Kind::Bool: out.append(item.as_bool() ? "true" : "false"); break;
    case LiteralValue::Kind::Null: out.append("null"); break;
    case LiteralValue::Kind::Object: out.append("{\u2026}"); break;
    case LiteralValue::Kind::Array: out.append("[\u2026]"); break;
    case LiteralValue::Kind::Conditional: out.append("?(\u2026)"); break;
  }
}

// The marker split once: the flag and the trimmed head both come from it.
void set_important_and_strip(std::string_view& text, bool& important, bool has_bang) {
  if (!has_bang) return;  // the common case, no marker
  if (const std::optional<ImportantMarker> marker = split_important(text)) {
    important = true;
    text = trim(text.substr(0, marker->head_end));
  }
}

// A leaf text collapsed and trimmed, and whether it holds a "!".
struct CollapsedText {
  std::string_view text;
  bool has_bang = false;
};

// Printable ASCII with single inner spaces: collapsing and trimming would
// change nothing, whatever the quotes. The same pass notes a "!".
bool is_collapsed(std::string_view s, bool& bang) {
  if (s.empty()) return true;
  if (s.front() == ' ' || s.back() == ' ') return false;
  for (size_t i = 0; i < s.size(); ++i) {
    // The unsigned subtraction wraps for bytes under 0x22: a space gives 0xFE, which fails the
    // test against 0x5D, while "~" gives 0x5C and passes. Bytes from 0x7F up fail too.
    const auto u = static_cast<unsigned char>(s[i]);
    // One test passes every byte from '"' to '~'; space and '!' sit just below.
    if (static_cast<unsigned char>(u - 0x22) < 0x7f - 0x22) continue;
    if (u == '!') {
      bang = true;
    } else if (u != ' ' || s[i - 1] == ' ') {  // the first byte is no space
      return false;
    }
  }
  return true;
}

// The text as it stands when nothing would change; otherwise collapsed into
// the buffer.
CollapsedText collapsed(std::string_view s, std::string& buffer) {
  bool bang = false;
  if (is_collapsed(s, bang)) return CollapsedText{s, bang};
  const std::string_view t = trim(hold(collapse_whitespace(s), buffer));
  // The scan's own flag cannot be used here, since the scan stops at the first odd byte: "a
  // !important" ends it at the second space, before the "!" is seen.
  return CollapsedText{t, t.find('!') != std::string_view::npos};
}

// A collapsed text starts with no white space, so only "f" or "F" can begin
// a firstThatWorks list; anything unusual takes the full check.
bool may_be_first_that_works(std::string_view t) {
  if (t.empty()) return false;
  const auto u = static_cast<unsigned char>(t.front());
  return t.front() == 'f' || t.front() == 'F' || u <= 0x20 || u >= 0x7f;
}

// Only these can begin a decimal number or inf, infinity and nan.
bool may_be_number(std::string_view t) {
  if (t.empty()) return false;
  const char c = t.front();
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'i' || c == 'I' || c == 'n' || c == 'N';
}

// Up to 15 digits without a leading zero (or "0"): exact as a double, and
// written back as the same digits, so the text is its own number text.
bool is_plain_integer(std::string_view t) {
  if (t.empty() || t.size() > 15 || (t[0] == '0' && t.size() > 1)) return false;
  return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// This overload and the one below must feed the hasher the same data in the same order; if they
// drift apart, lookups by key miss atoms that are present. Text comes before path here, while
// AtomValue::of_parts takes path first; both are string views, so a swap would still compile.
uint64_t atom_hash(std::string_view property, AtomValueKind kind, std::string_view text, std::string_view path,
                   bool flag, std::span<const std::string_view> conditions, bool important) {
  HashState h;
  h.add_text(property);
  add_value(h, kind, text, path, flag);
  h.add(conditions.size());
  for (std::string_view c : conditions) h.add_text(c);
  h.add(important ? 1 : 0);
  return h.finish();
}

uint64_t atom_hash(std::string_view property, const AtomValue& value, std::span<const std::string> conditions,
                   bool important) {
  HashState h;
  h.add_text(property);
  add_value(h, value.kind(), value.text(), value.path(), value.as_bool());
  h.add(conditions.size());
  for (const std::string& c : conditions) h.add_text(c);
  h.add(important ? 1 : 0);
  return h.finish();
}

// key.hash must already be the atom_hash of the key's other fields. With another number, the atom
// would be filed in an AtomSet where lookups for its content do not find it.
Atom::Atom(const AtomKey& key)
    : property(key.property),
      value(AtomValue::of_parts(key.kind, key.path, key.text, key.flag)),
      important(key.important),
      hash(key.hash) {
  // Most atoms have no condition, and the range constructor costs even then.
  if (!key.conditions.empty()) conditions.assign(key.conditions.begin(), key.conditions.end());
}

Atom make_atom(std::string property, AtomValue value, AtomConditions conditions, bool important) {
  Atom atom{std::move(property), std::move(value), std::move(conditions), important, 0};
  // Reads the atom's own fields, because the parameters have been moved from. Changing one of
  // these fields later leaves the hash stale.
  atom.hash = atom_hash(atom.property, atom.value, atom.conditions, atom.important);
  return atom;
}

Atom atom_from_parts(const Atom& atom, std::span<const std::string> prefix) {
  if (prefix.empty()) return atom;
  AtomConditions conditions;
  conditions.reserve(prefix.size() + atom.conditions.size());
  // The prefix goes first because conditions run from the outermost in: prefix ["a"] on an atom
  // under ["b"] gives ["a", "b"].
  conditions.insert(conditions.end(), prefix.begin(), prefix.end());
  conditions.insert(conditions.end(), atom.conditions.begin(), atom.conditions.end());
  return make_atom(atom.property, atom.value, std::move(conditions), atom.important);
}

OrderedAtom ordered_atom(Atom atom, uint64_t order, uint64_t secondary_order) {
  return OrderedAtom{std::move(atom.property), std::move(atom.value), std::move(atom.conditions), atom.important, order,
                     secondary_order};
}

// Returns false when the leaf yields no atom. On success the views in `out` may point into the
// leaf or into `scratch`, so they must be copied before either changes; another call with the same
// scratch can overwrite them.
bool normalize_leaf(const LiteralValue& leaf, LeafScratch& scratch, AtomValueView& out) {
  // Clears what an earlier call left, since each branch sets only the parts its kind has. A path
  // left on a Num would make AtomEq::matches refuse an equal atom.
  out = AtomValueView{};
  switch (leaf.kind()) {
    case LiteralValue::Kind::String: {
      const std::string_view s = leaf.as_string();
      if (starts_with_web_url(s)) return false;
      const CollapsedText c = collapsed(s, scratch.collapsed);
      std::string_view t = c.text;
      // A firstThatWorks list has its own way of splitting off the important marker, so the
      // general split runs only for other texts.
      if (may_be_first_that_works(t) && is_first_that_works(t)) {
        const auto [head, important] = split_first_that_works_important(t);
        t = head;
        out.important = important;
      } else {
        set_important_and_strip(t, out.important, c.has_bang);
      }
      out.kind = AtomValueKind::Str;
      out.text = t;
      // "01" and "007" stay texts: the leading zero is meaningful to CSS.
      if (t.size() >= 2 && t[0] == '0' && t[1] >= '0' && t[1] <= '9') return true;
      if (is_plain_integer(t)) {
        out.kind = AtomValueKind::Num;
        return true;
      }
      if (!may_be_number(t)) return true;
      // Words such as "infinity" pass the first-letter test but have no finite value, so they keep
      // the Str set above. A finite number's text is rewritten from the double, so two spellings
      // of the same double become one value.
      if (const std::optional<double> x = tokens::parse_number_text(t); x && std::isfinite(*x)) {
        out.kind = AtomValueKind::Num;
        out.text = number_text(*x, scratch.number);
      }
      return true;
    }
    case LiteralValue::Kind::TokenValue: {
      // Unlike a string, a token's text is not tried as a number: "4" stays a Token with its path.
      const CollapsedText c = collapsed(leaf.token_value(), scratch.collapsed);
      std::string_view t = c.text;
      set_important_and_strip(t, out.important, c.has_bang);
      out.kind = AtomValueKind::Token;
      out.path = leaf.token_path();
      out.text = t;
      return true;
    }
    case LiteralValue::Kind::Number:
      // An infinity or NaN has no CSS form: not static, so no atom and no class name.
      if (!std::isfinite(leaf.as_number())) return false;
      out.kind = AtomValueKind::Num;
      out.text = number_text(leaf.as_number(), scratch.number);
      return true;
    case LiteralValue::Kind::Bool:
      out.kind = AtomValueKind::Bool;
      out.flag = leaf.as_bool();
      return true;
    case LiteralValue::Kind::Null: out.kind = AtomValueKind::Null; return true;
    case LiteralValue::Kind::Object:
    case LiteralValue::Kind::Conditional: return false;
    case LiteralValue::Kind::Array: {
      // ["a", null, true] becomes "[a,null,true]" and an empty array "[]". The result is a Str
      // even when the items are numbers.
      std::string& text = scratch.collapsed;
      text.clear();
      text.push_back('[');
      bool first = true;
      for (const LiteralValue& item : leaf.items()) {
        if (!first) text.push_back(',');
        first = false;
        append_array_item(text, item);
      }
      text.push_back(']');
      std::string_view t = text;
      set_important_and_strip(t, out.important, t.find('!') != std::string_view::npos);
      out.kind = AtomValueKind::Str;
      out.text = t;
      return true;
    }
  }
  return false;
}

AtomValue to_atom_value(const AtomValueView& view) {
  return AtomValue::of_parts(view.kind, view.path, view.text, view.flag);
}

std::optional<NormalizedAtomValue> normalize_atom_value(const LiteralValue& leaf) {
  // The scratch lives only for this call, so the views must become an owning value before the
  // return.
  LeafScratch scratch;
  AtomValueView view;
  if (!normalize_leaf(leaf, scratch, view)) return std::nullopt;
  return NormalizedAtomValue{to_atom_value(view), view.important};
}

std::weak_ordering atom_key_cmp(const Atom& a, const Atom& b) { return key_cmp(a, b); }
std::weak_ordering atom_key_cmp(const OrderedAtom& a, const OrderedAtom& b) { return key_cmp(a, b); }

void sort_atoms(std::vector<Atom>& atoms) {
  std::stable_sort(atoms.begin(), atoms.end(), [](const Atom& a, const Atom& b) { return atom_key_cmp(a, b) < 0; });
}

void append_ordered_atoms(std::vector<OrderedAtom>& target, std::vector<OrderedAtom> batch) {
  uint64_t next = 0;
  for (const OrderedAtom& a : target) next = std::max(next, a.order + 1);
  std::stable_sort(batch.begin(), batch.end(), [](const OrderedAtom& a, const OrderedAtom& b) {
    return a.order != b.order ? a.order < b.order : a.secondary_order < b.secondary_order;
  });
  target.reserve(target.size() + batch.size());
  // With a target numbered 4 and 2, next is 5. A batch of (7,1), (7,0), (3,0) sorts to (3,0),
  // (7,0), (7,1) and is renumbered 5, 6, 7, so secondary numbers are no longer needed to tell them
  // apart.
  for (OrderedAtom& a : batch) {
    a.order = next++;
    a.secondary_order = 0;
    target.push_back(std::move(a));
  }
}

bool AtomEq::matches(const Atom& a, const AtomKey& k) {
  if (a.hash != k.hash || a.important != k.important || a.property != k.property) return false;
  // Path, text and flag are compared whatever the kind, so a key must leave empty the parts its
  // kind does not hold. A Num key with flag true has the right hash but matches no stored Num,
  // whose flag is false.
  if (a.value.kind() != k.kind || !a.value.has_texts(k.path, k.text) || a.value.as_bool() != k.flag) return false;
  if (a.conditions.size() != k.conditions.size()) return false;
  for (size_t i = 0; i < k.conditions.size(); ++i) {
    if (a.conditions[i] != k.conditions[i]) return false;
  }
  return true;
}

}  // namespace korvo::encoder
