/*
 * Turns the conditions, property and value of style atoms into comparable keys and sorts the atoms
 * by them. A condition name is resolved through ConditionTable into at-rule keys and selector
 * keys; NameKeyCache keeps these per name while one sort runs, nesting_order arranges the names of
 * a chain, and chain_sort_key merges their keys. The two atom sorts build one record per atom from
 * this and compare conditions before properties and values, each with its own tie-breaks. Keys and
 * records hold views and pointers into the table, the names and the atoms, so those must stay
 * alive while the results are used.
 */
#include "lib/stylesheet/sort.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
#include <limits>
#include <string>
#include <tuple>

#include "absl/container/flat_hash_map.h"
#include "lib/shared/limits.h"
#include "lib/shared/text.h"
#include "lib/stylesheet/css_syntax.h"
#include "lib/stylesheet/selector.h"

namespace korvo::stylesheet {
namespace {

// The tiers put a wider shorthand before the narrower properties it would reset: margin (1000),
// marginInline (2000), then marginTop (4000). A name in no tier gets 3000, so marginInlineStart
// lands between the last two.
constexpr std::string_view kTier1000[] = {
    "animation", "background",   "border", "borderBlock", "borderInline", "font",         "grid",
    "gridArea",  "gridTemplate", "inset",  "margin",      "padding",      "scrollMargin", "scrollPadding",
};
constexpr std::string_view kTier2000[] = {
    "animationRange",
    "backgroundPosition",
    "borderBlockEnd",
    "borderBlockStart",
    "borderBottom",
    "borderColor",
    "borderImage",
    "borderInlineColor",
    "borderInlineEnd",
    "borderInlineStart",
    "borderInlineStyle",
    "borderInlineWidth",
    "borderLeft",
    "borderRadius",
    "borderRight",
    "borderStyle",
    "borderTop",
    "borderWidth",
    "caret",
    "columnRule",
    "columns",
    "containIntrinsicSize",
    "container",
    "flex",
    "flexFlow",
    "fontVariant",
    "gap",
    "gridColumn",
    "gridGap",
    "gridRow",
    "gridTemplateAreas",
    "insetBlock",
    "insetInline",
    "listStyle",
    "marginBlock",
    "marginInline",
    "mask",
    "maskBorder",
    "offset",
    "outline",
    "overflow",
    "overscrollBehavior",
    "paddingBlock",
    "paddingInline",
    "placeContent",
    "placeItems",
    "placeSelf",
    "scrollMarginBlock",
    "scrollMarginInline",
    "scrollPaddingBlock",
    "scrollPaddingInline",
    "scrollSnapType",
    "textDecoration",
    "textEmphasis",
    "textWrap",
    "transition",
};
constexpr std::string_view kTier4000[] = {
    "borderBottomColor",
    "borderBottomLeftRadius",
    "borderBottomRightRadius",
    "borderBottomStyle",
    "borderBottomWidth",
    "borderLeftColor",
    "borderLeftStyle",
    "borderLeftWidth",
    "borderRightColor",
    "borderRightStyle",
    "borderRightWidth",
    "borderTopColor",
    "borderTopLeftRadius",
    "borderTopRightRadius",
    "borderTopStyle",
    "borderTopWidth",
    "bottom",
    "height",
    "left",
    "marginBottom",
    "marginLeft",
    "marginRight",
    "marginTop",
    "maxHeight",
    "maxWidth",
    "minHeight",
    "minWidth",
    "overflowX",
    "overflowY",
    "paddingBottom",
    "paddingLeft",
    "paddingRight",
    "paddingTop",
    "right",
    "scrollMarginBottom",
    "scrollMarginLeft",
    "scrollMarginRight",
    "scrollMarginTop",
    "scrollPaddingBottom",
    "scrollPaddingLeft",
    "scrollPaddingRight",
    "scrollPaddingTop",
    "top",
    "width",
};

// Built on the first call and never freed, so lookups stay valid even while other statics are
// destroyed at exit. The keys are views of string literals, so they need no storage of their own.
// emplace keeps an existing entry, so a name listed in two tiers would take the lower one.
const absl::flat_hash_map<std::string_view, uint16_t>& priority_table() {
  static const auto* table = [] {
    auto* t = new absl::flat_hash_map<std::string_view, uint16_t>();
    for (std::string_view n : kTier1000) t->emplace(n, 1000);
    for (std::string_view n : kTier2000) t->emplace(n, 2000);
    for (std::string_view n : kTier4000) t->emplace(n, 4000);
    return t;
  }();
  return *table;
}

// Patterns are lowercase because they are searched in a lowercased copy of the at-rule. They are
// tried in array order, and the first one followed by a readable number decides the bound.
constexpr std::string_view kMinPatterns[] = {
    "width >=",  "min-width:",  "min-width ",  "inline-size >=", "min-inline-size:", "min-inline-size ",
    "height >=", "min-height:", "min-height ", "block-size >=",  "min-block-size:",  "min-block-size ",
};
constexpr std::string_view kMaxPatterns[] = {
    "width <",  "max-width:",  "max-width ",  "inline-size <", "max-inline-size:", "max-inline-size ",
    "height <", "max-height:", "max-height ", "block-size <",  "max-block-size:",  "max-block-size ",
};

// Gives each comparator a single result type, so that one variable can take the outcome of text
// and value comparisons alike.
std::weak_ordering weak(std::strong_ordering o) { return o; }

std::weak_ordering compare_texts(std::string_view a, std::string_view b) { return weak(a <=> b); }

template <class T>
std::weak_ordering compare_values(T a, T b) {
  return a < b ? std::weak_ordering::less : (b < a ? std::weak_ordering::greater : std::weak_ordering::equivalent);
}

// Element by element, then the shorter list first.
template <class T, class Compare>
std::weak_ordering compare_lists(std::span<const T> a, std::span<const T> b, Compare compare) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (auto c = compare(a[i], b[i]); c != 0) return c;
  }
  // Reached when the shared prefix ties, so an empty list comes before any non-empty one.
  return compare_values(a.size(), b.size());
}

std::weak_ordering compare_name_lists(std::span<const std::string_view> a, std::span<const std::string_view> b) {
  return compare_lists(a, b, compare_texts);
}

// Walks a configured condition depth first and pushes each block entry's name before the keys
// nested under it. The depth counter is shared by the whole recursion; past the limit a subtree
// adds nothing, while the keys already pushed stay.
void push_block_keys(const ConditionQuery& query, ConditionSortKey& keys, uint32_t& depth) {
  DepthGuard guard(depth);
  if (guard.exceeded()) return;
  if (!query.is_block) {
    push_condition_key(query.text, keys);
    return;
  }
  for (const ConditionEntry& entry : query.block) {
    push_condition_key(entry.name, keys);
    // "@slot" is a leaf that adds no key. Without this test its "@" would make push_condition_key
    // record it as an at-rule of kind Other. With it, "@media print" holding "&:hover" holding
    // "@slot" gives one at-rule key and one selector key.
    if (entry.query.is_block || entry.query.text != "@slot") push_block_keys(entry.query, keys, depth);
  }
}

// A part that stays on the element of "&": it starts with "&", holds no second "&"
// and no combinator outside brackets.
bool same_element_compound(std::string_view part) {
  // Outer space must go first, or a trailing blank would be taken for a descendant combinator.
  part = trim(part);
  if (part.empty() || part[0] != '&') return false;
  CssScanner s(part);
  s.next();
  size_t depth = 0;
  while (!s.done()) {
    int c = s.next();
    if (c == '&') return false;
    if (c == '(' || c == '[') ++depth;
    // The depth test keeps an unmatched closing bracket from wrapping the unsigned counter.
    if ((c == ')' || c == ']') && depth > 0) --depth;
    if (depth == 0 && (c == ' ' || c == '+' || c == '>' || c == '~')) return false;
  }
  return true;
}

void sort_keys(ConditionSortKey& keys);

// Where a condition name nests: on the element of "&", a pseudo-element, no selector
// at all, or a selector that moves to another element (a barrier).
enum class Nesting : uint8_t { SameElement, PseudoElement, NoSelector, Barrier };

// What one condition name contributes: its keys, and the class that decides where nesting_order
// places it.
struct NameKeys {
  ConditionSortKey keys;  // sorted
  Nesting nesting = Nesting::NoSelector;
};

// The keys of single condition names, computed once per sort. They depend on the
// name alone, so sharing them gives the orders defined as if each comparison
// computed them afresh. Names must outlive the cache.
class NameKeyCache {
 public:
  explicit NameKeyCache(const ConditionTable& conditions) : conditions_(conditions) {}

  const NameKeys& get(std::string_view name) {
    auto [it, inserted] = index_.try_emplace(name, nullptr);
    // The slot is filled right after insertion, and compute() does not touch the index, so the
    // iterator is still valid here. The returned reference holds as long as the cache does.
    if (inserted) it->second = &store_.emplace_back(compute(name));
    return *it->second;
  }

 private:
  NameKeys compute(std::string_view name) const {
    NameKeys k;
    push_condition_name_keys(conditions_, name, k.keys);
    sort_keys(k.keys);
    const auto& selectors = k.keys.selector_keys;
    // The order of these tests matters. The empty case comes first because all_of over no
    // selectors would be true and give SameElement. The pseudo-element case comes next because a
    // text such as "&::before" would also pass same_element_compound. One pseudo-element key is
    // enough for its class, whereas SameElement needs every part of every selector list to stay on
    // the element.
    if (selectors.empty()) {
      k.nesting = Nesting::NoSelector;
    } else if (std::any_of(selectors.begin(), selectors.end(),
                           [](const SelectorKey& key) { return key.rank.has_pseudo_element; })) {
      k.nesting = Nesting::PseudoElement;
    } else if (std::all_of(selectors.begin(), selectors.end(), [](const SelectorKey& key) {
                 auto parts = split_selector_list(key.text);
                 return std::all_of(parts.begin(), parts.end(), same_element_compound);
               })) {
      k.nesting = Nesting::SameElement;
    } else {
      k.nesting = Nesting::Barrier;
    }
    return k;
  }

  const ConditionTable& conditions_;
  absl::flat_hash_map<std::string_view, const NameKeys*> index_;
  // A deque, because appending to it leaves references to earlier elements valid. The index may
  // rehash, but it stores only pointers to these elements.
  std::deque<NameKeys> store_;
};

// A name paired with its cached keys. The pointer refers into the NameKeyCache, so it must not
// outlive it.
struct NamedKeys {
  std::string_view name;
  const ConditionSortKey* keys;
};

// Names with selector keys first, then by selector keys, at-rule keys and name.
bool condition_order_less(const NamedKeys& a, const NamedKeys& b) {
  bool sa = !a.keys->selector_keys.empty(), sb = !b.keys->selector_keys.empty();
  if (sa != sb) return sa;
  if (sa) {
    if (auto c = compare_selector_key_lists(a.keys->selector_keys, b.keys->selector_keys); c != 0) {
      return c < 0;
    }
  }
  if (auto c = compare_at_rule_key_lists(a.keys->at_rule_keys, b.keys->at_rule_keys); c != 0) {
    return c < 0;
  }
  // Two names can resolve to the same texts; the name then still fixes their order.
  return a.name < b.name;
}

// Equal keys are equal texts, so concatenating each name's sorted keys and sorting
// again gives the same list as pushing all keys first.
ConditionSortKey chain_sort_key(NameKeyCache& cache, std::span<const std::string_view> names) {
  ConditionSortKey keys;
  for (std::string_view name : names) {
    const ConditionSortKey& k = cache.get(name).keys;
    keys.at_rule_keys.insert(keys.at_rule_keys.end(), k.at_rule_keys.begin(), k.at_rule_keys.end());
    keys.selector_keys.insert(keys.selector_keys.end(), k.selector_keys.begin(), k.selector_keys.end());
  }
  // A single name's keys are already sorted in the cache. With several names the concatenated
  // lists are sorted runs, not one sorted list, and comparing chains element by element needs the
  // latter.
  if (names.size() > 1) sort_keys(keys);
  return keys;
}

std::vector<std::string_view> nesting_order(NameKeyCache& cache, std::span<const std::string_view> names) {
  std::vector<std::string_view> out;
  out.reserve(names.size());
  if (names.size() < 2) {
    out.assign(names.begin(), names.end());
    return out;
  }
  std::vector<NamedKeys> same_element, pseudo_element, no_selector;
  // Emits one sorted group and empties it, so that the same list can collect the names after the
  // next barrier.
  auto flush = [&](std::vector<NamedKeys>& list) {
    std::stable_sort(list.begin(), list.end(), condition_order_less);
    for (const NamedKeys& k : list) out.push_back(k.name);
    list.clear();
  };
  for (std::string_view name : names) {
    const NameKeys& k = cache.get(name);
    NamedKeys entry{name, &k.keys};
    switch (k.nesting) {
      case Nesting::NoSelector: no_selector.push_back(entry); break;
      case Nesting::PseudoElement: pseudo_element.push_back(entry); break;
      case Nesting::SameElement: same_element.push_back(entry); break;
      case Nesting::Barrier:
        // The same-element names seen so far must be written out before the barrier to stay on its
        // left.
        flush(same_element);
        out.push_back(name);
        break;
    }
  }
  flush(same_element);
  flush(pseudo_element);
  flush(no_selector);
  return out;
}

// Sorts the two lists independently, so chains that hold the same conditions in a different order
// get the same key.
void sort_keys(ConditionSortKey& keys) {
  std::stable_sort(keys.at_rule_keys.begin(), keys.at_rule_keys.end(),
                   [](const AtRuleKey& a, const AtRuleKey& b) { return compare_at_rule_keys(a, b) < 0; });
  std::stable_sort(keys.selector_keys.begin(), keys.selector_keys.end(),
                   [](const SelectorKey& a, const SelectorKey& b) { return compare_selector_keys(a, b) < 0; });
}

// Strings and tokens share a class, so they interleave by text; compare_atom_identity later
// separates a string from a token with the same text.
uint8_t value_class(AtomValueKind kind) {
  switch (kind) {
    case AtomValueKind::Boolean: return 0;
    case AtomValueKind::Number: return 1;
    case AtomValueKind::String:
    case AtomValueKind::Token: return 2;
    case AtomValueKind::Null: return 3;
  }
  return 3;
}

// Distinct atoms whose keys tie still get one fixed order.
std::weak_ordering compare_atom_identity(const SortAtom& a, const SortAtom& b) {
  if (auto c = compare_name_lists(a.conditions, b.conditions); c != 0) return c;
  if (auto c = compare_values(a.important, b.important); c != 0) return c;
  if (auto c = compare_values(a.value_kind, b.value_kind); c != 0) return c;
  return compare_texts(a.token_path, b.token_path);
}

// The at-rule keys compared without their texts.
std::weak_ordering compare_reduced_at_rule_lists(std::span<const AtRuleKey> a, std::span<const AtRuleKey> b) {
  return compare_lists(a, b, [](const AtRuleKey& x, const AtRuleKey& y) {
    if (auto c = compare_values(x.kind, y.kind); c != 0) return c;
    if (auto c = compare_values(x.bound_class, y.bound_class); c != 0) return c;
    return compare_bounds(x.bound, y.bound);
  });
}

}  // namespace

// Only the first occurrence of the pattern is tried; if no number follows it, the result is empty.
// In "(min-width: 40rem)" the pattern "min-width:" leads to 40 and the unit "rem", giving 640.
// Units are matched in lowercase, so the caller must lowercase the text first.
std::optional<double> query_bound(std::string_view lower, std::string_view pattern) {
  size_t at = lower.find(pattern);
  if (at == std::string_view::npos) return std::nullopt;
  size_t pos = at + pattern.size();
  // Blanks and opening brackets may alternate before the number, so both are skipped in turn until
  // a round makes no progress.
  while (true) {
    size_t next = skip_unicode_whitespace(lower, pos);
    while (next < lower.size() && lower[next] == '(') ++next;
    if (next == pos) break;
    pos = next;
  }
  size_t start = pos;
  while (pos < lower.size() && ((lower[pos] >= '0' && lower[pos] <= '9') || lower[pos] == '-' || lower[pos] == '.')) {
    ++pos;
  }
  if (pos == start) return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(lower.data() + start, lower.data() + pos, value);
  // The run was collected by character only, so it may not be a number. For "1-2" parsing stops
  // after the 1, and the mismatch with the end of the run rejects it.
  if (ec != std::errc() || end != lower.data() + pos) return std::nullopt;
  size_t unit_start = pos;
  while (pos < lower.size() &&
         ((lower[pos] >= 'a' && lower[pos] <= 'z') || (lower[pos] >= 'A' && lower[pos] <= 'Z') || lower[pos] == '%')) {
    ++pos;
  }
  std::string_view unit = lower.substr(unit_start, pos - unit_start);
  if (unit.empty() || unit == "px") return value;
  if (unit == "rem" || unit == "em") return value * 16;
  if (unit == "ch") return value * 8.8984375;
  if (unit == "ex") return value * 8.296875;
  // A unit with no fixed px value here, such as "vw" or "%", still counts as a bound. As a min
  // bound it comes after all finite ones; as a max bound it is negated by at_rule_sort_key and
  // comes before them.
  return std::numeric_limits<double>::infinity();
}

AtRuleKey at_rule_sort_key(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  AtRuleKey key;
  // The text must view the argument and not the local lowercase copy, which is gone once the
  // function returns. It also keeps the original letter case for the final comparison.
  key.text = trim(text);
  // Tested before the prefixes, so "@media print" gets the kind Print instead of Media.
  if (lower.find("print") != std::string::npos) {
    key.kind = AtRuleKind::Print;
  } else if (lower.starts_with("@support")) {
    key.kind = AtRuleKind::Supports;
  } else if (lower.starts_with("@media")) {
    key.kind = AtRuleKind::Media;
  } else if (lower.starts_with("@container")) {
    key.kind = AtRuleKind::Container;
  } else {
    key.kind = AtRuleKind::Other;
  }
  // Min patterns go first, so a query with both ends is filed by its lower one: "(min-width:
  // 640px) and (max-width: 767px)" gets Min with 640.
  for (std::string_view pattern : kMinPatterns) {
    if (auto v = query_bound(lower, pattern)) {
      key.bound_class = BoundClass::Min;
      key.bound = *v;
      return key;
    }
  }
  for (std::string_view pattern : kMaxPatterns) {
    if (auto v = query_bound(lower, pattern)) {
      key.bound_class = BoundClass::Max;
      // Negating reverses the order of max bounds: 1024 and 640 become -1024 and -640, so the
      // narrower query comes later in the sheet and can override the wider one.
      key.bound = -*v;
      return key;
    }
  }
  key.bound_class = BoundClass::Unbounded;
  key.bound = std::numeric_limits<double>::infinity();
  return key;
}

std::weak_ordering compare_bounds(double a, double b) {
  bool na = std::isnan(a), nb = std::isnan(b);
  // If exactly one bound is NaN, false before true puts the number first; two NaNs tie.
  if (na || nb) return compare_values(na, nb);
  return compare_values(a, b);
}

// Kind outranks the bound, and the bound class outranks its value: "@media (max-width: 600px)"
// precedes "@media (min-width: 400px)" because Max is below Min, whatever the numbers. Since kind
// and bound derive from the text, two keys tie only when their texts are equal.
std::weak_ordering compare_at_rule_keys(const AtRuleKey& a, const AtRuleKey& b) {
  if (auto c = compare_values(a.kind, b.kind); c != 0) return c;
  if (auto c = compare_values(a.bound_class, b.bound_class); c != 0) return c;
  if (auto c = compare_bounds(a.bound, b.bound); c != 0) return c;
  return compare_texts(a.text, b.text);
}

// Parses both texts on every call; the keys and their views live only for that call.
bool at_rule_text_less(std::string_view a, std::string_view b) {
  return compare_at_rule_keys(at_rule_sort_key(a), at_rule_sort_key(b)) < 0;
}

std::weak_ordering compare_selector_keys(const SelectorKey& a, const SelectorKey& b) {
  if (auto c = compare_values(a.rank.has_pseudo_element, b.rank.has_pseudo_element); c != 0) return c;
  if (auto c = compare_values(a.rank.weight, b.rank.weight); c != 0) return c;
  return compare_texts(a.text, b.text);
}

std::weak_ordering compare_selector_key_lists(std::span<const SelectorKey> a, std::span<const SelectorKey> b) {
  return compare_lists(a, b, compare_selector_keys);
}

std::weak_ordering compare_at_rule_key_lists(std::span<const AtRuleKey> a, std::span<const AtRuleKey> b) {
  return compare_lists(a, b, compare_at_rule_keys);
}

// At-rules take precedence: a chain with both an at-rule and a selector belongs to the AtRule
// group, so it comes after all chains with selectors alone.
ConditionGroup condition_group(const ConditionSortKey& key) {
  if (!key.at_rule_keys.empty()) return ConditionGroup::AtRule;
  if (!key.selector_keys.empty()) return ConditionGroup::SelectorOnly;
  return ConditionGroup::Bare;
}

// Blank text adds no key. Trimming comes before the "@" test, so leading space cannot turn an
// at-rule into a selector. The key views the caller's text and makes no copy.
void push_condition_key(std::string_view text, ConditionSortKey& keys) {
  text = trim(text);
  if (text.empty()) return;
  if (text[0] == '@') {
    keys.at_rule_keys.push_back(at_rule_sort_key(text));
  } else {
    keys.selector_keys.push_back(SelectorKey{text, selector_rank(text)});
  }
}

void push_block_condition_keys(const ConditionQuery& query, ConditionSortKey& keys) {
  uint32_t depth = 0;
  push_block_keys(query, keys, depth);
}

// The first source that knows the name wins, even if its text turns out blank. A name no source
// knows counts only if it is itself an at-rule or has a top-level "&"; any other name adds no key,
// so nesting_order treats it as a condition without a selector.
void push_condition_name_keys(const ConditionTable& conditions, std::string_view name, ConditionSortKey& keys) {
  if (auto value = conditions.condition_value(name)) return push_condition_key(*value, keys);
  if (auto value = conditions.breakpoint_value(name)) return push_condition_key(*value, keys);
  if (const ConditionQuery* query = conditions.configured_condition(name)) {
    return push_block_condition_keys(*query, keys);
  }
  if (auto selector = conditions.theme_selector(name)) return push_condition_key(*selector, keys);
  if (!name.empty() && (name[0] == '@' || has_top_level(name, '&'))) push_condition_key(name, keys);
}

// The cache lasts for this call only. That is fine for the result, whose views refer to the
// condition table and the names, not to the cache.
ConditionSortKey condition_sort_key(const ConditionTable& conditions, std::span<const std::string_view> names) {
  NameKeyCache cache(conditions);
  return chain_sort_key(cache, names);
}

std::vector<std::string_view> condition_nesting_order(const ConditionTable& conditions,
                                                      std::span<const std::string_view> names) {
  NameKeyCache cache(conditions);
  return nesting_order(cache, names);
}

std::optional<std::strong_ordering> compare_rule_order(const ConditionTable& conditions,
                                                       std::span<const std::string_view> a,
                                                       std::span<const std::string_view> b) {
  ConditionSortKey ka = condition_sort_key(conditions, a);
  ConditionSortKey kb = condition_sort_key(conditions, b);
  // Without selectors there is nothing left that could order the chains, and lists of different
  // length already differ in more than text.
  if (ka.selector_keys.empty() || ka.selector_keys.size() != kb.selector_keys.size()) {
    return std::nullopt;
  }
  if (ka.at_rule_keys.size() != kb.at_rule_keys.size()) return std::nullopt;
  for (size_t i = 0; i < ka.at_rule_keys.size(); ++i) {
    if (compare_at_rule_keys(ka.at_rule_keys[i], kb.at_rule_keys[i]) != 0) return std::nullopt;
  }
  // Each running total is clamped at 65535. The addition happens in a wider type, so 65535 + 1
  // stays 65535 instead of wrapping to 0 and looking like a low specificity.
  auto saturating = [](uint32_t sum) -> uint16_t { return sum > 65535 ? 65535 : static_cast<uint16_t>(sum); };
  uint16_t ids_a = 0, ids_b = 0, classes_a = 0, classes_b = 0, types_a = 0, types_b = 0;
  for (size_t i = 0; i < ka.selector_keys.size(); ++i) {
    const SelectorRank& ra = ka.selector_keys[i].rank;
    const SelectorRank& rb = kb.selector_keys[i].rank;
    // The keys are sorted, so position i pairs the selectors of equal standing in both chains.
    // Pseudo-element and weight must match pair by pair, while ids, classes and types need to
    // match only in total: ids of 1 and 0 against 0 and 1 still pass.
    if (ra.has_pseudo_element != rb.has_pseudo_element || ra.weight != rb.weight) return std::nullopt;
    ids_a = saturating(ids_a + ra.ids);
    ids_b = saturating(ids_b + rb.ids);
    classes_a = saturating(classes_a + ra.classes);
    classes_b = saturating(classes_b + rb.classes);
    types_a = saturating(types_a + ra.types);
    types_b = saturating(types_b + rb.types);
  }
  if (ids_a != ids_b || classes_a != classes_b || types_a != types_b) return std::nullopt;
  // Pseudo-element and weight are known to tie at every position, so only the texts can decide. If
  // those are equal too, the chains have no order between them.
  auto c = compare_selector_key_lists(ka.selector_keys, kb.selector_keys);
  if (c < 0) return std::strong_ordering::less;
  if (c > 0) return std::strong_ordering::greater;
  return std::nullopt;
}

// Expects camelCase: a hyphenated "margin-top" would miss the table and get 3000, so
// declaration_order_key converts names before calling.
uint16_t property_priority(std::string_view name) {
  if (name == "all") return 0;
  if (name.size() >= 2 && name.starts_with("--")) return 1;
  const auto& table = priority_table();
  auto it = table.find(name);
  return it == table.end() ? 3000 : it->second;
}

Axis property_axis(std::string_view name) {
  if (name.find("Inline") != std::string_view::npos) return Axis::Inline;
  // back() must not be called on an empty view, so this test has to precede the suffix checks.
  if (name.empty()) return Axis::Neither;
  if (name.back() == 'X') return Axis::Inline;
  if (name.find("Block") != std::string_view::npos) return Axis::Block;
  if (name.back() == 'Y') return Axis::Block;
  return Axis::Neither;
}

// The axis outranks the name: marginInline and marginBlock both have priority 2000, and
// marginInline comes first although it is later in the alphabet.
bool property_listing_less(std::string_view a, std::string_view b) {
  auto ka = std::make_tuple(property_priority(a), property_axis(a));
  auto kb = std::make_tuple(property_priority(b), property_axis(b));
  if (ka != kb) return ka < kb;
  return a < b;
}

DeclarationOrderKey declaration_order_key(std::string_view property) {
  // Custom properties are not converted, since their hyphens and case are part of the name. They
  // also get no axis, so "--sizeX" is not taken for an inline property.
  if (property.starts_with("--")) return {property_priority(property), Axis::Neither};
  std::string camel;
  camel.reserve(property.size());
  bool upper_next = false;
  for (char c : property) {
    if (c == '-') {
      upper_next = true;
      continue;
    }
    // Only a lowercase letter right after a hyphen is raised, so camelCase input passes unchanged.
    // "overflow-x" becomes "overflowX" and gets 4000 with the inline axis.
    camel.push_back(upper_next && c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
    upper_next = false;
  }
  return {property_priority(camel), property_axis(camel)};
}

// Numbers are compared as text within their class, so "10" comes before "9". Two nulls tie without
// their texts being read.
std::weak_ordering compare_atom_values(const SortAtom& a, const SortAtom& b) {
  if (auto c = compare_values(value_class(a.value_kind), value_class(b.value_kind)); c != 0) return c;
  if (a.value_kind == AtomValueKind::Null && b.value_kind == AtomValueKind::Null) {
    return std::weak_ordering::equivalent;
  }
  return compare_texts(a.value_text, b.value_text);
}

namespace {

// The steps build on each other: the nesting order gives the key, and the key gives the group. The
// record points to the caller's atom, so the atom must stay in place while the record is used.
UtilitySortRecord make_utility_record(NameKeyCache& cache, const SortAtom& atom, size_t index) {
  UtilitySortRecord r;
  r.atom = &atom;
  r.index = index;
  r.ordered_conditions = nesting_order(cache, atom.conditions);
  r.key = chain_sort_key(cache, r.ordered_conditions);
  r.group = condition_group(r.key);
  r.priority = property_priority(atom.property);
  r.axis = property_axis(atom.property);
  return r;
}

}  // namespace

UtilitySortRecord utility_sort_record(const ConditionTable& conditions, const SortAtom& atom, size_t index) {
  NameKeyCache cache(conditions);
  return make_utility_record(cache, atom, index);
}

// Each step runs only if all earlier ones tie. The first three steps are repeated in
// compare_chains and the rest in the final sort of sort_utility_atoms; a change to one order must
// be made in the other as well.
bool utility_order_less(const UtilitySortRecord& a, const UtilitySortRecord& b) {
  auto c = compare_values(a.group, b.group);
  if (c == 0) c = compare_at_rule_key_lists(a.key.at_rule_keys, b.key.at_rule_keys);
  if (c == 0) c = compare_selector_key_lists(a.key.selector_keys, b.key.selector_keys);
  if (c == 0) c = compare_values(a.priority, b.priority);
  if (c == 0) c = compare_values(a.axis, b.axis);
  if (c == 0) c = compare_texts(a.atom->property, b.atom->property);
  if (c == 0) c = compare_atom_values(*a.atom, *b.atom);
  if (c == 0) c = compare_name_lists(a.ordered_conditions, b.ordered_conditions);
  if (c == 0) c = compare_atom_identity(*a.atom, *b.atom);
  if (c == 0) c = compare_values(a.index, b.index);
  // The index makes the order total as long as each record has its own.
  return c < 0;
}

std::vector<UtilitySortRecord> sort_utility_atoms(const ConditionTable& conditions, std::span<const SortAtom> atoms) {
  NameKeyCache cache(conditions);
  std::vector<UtilitySortRecord> records;
  records.reserve(atoms.size());
  for (size_t i = 0; i < atoms.size(); ++i) records.push_back(make_utility_record(cache, atoms[i], i));

  // The first steps of the order read only the condition key, which few distinct
  // chains share among many atoms: rank the chains once, so that each comparison of
  // atoms starts with two integers instead of the keys' texts.
  absl::flat_hash_map<std::string, uint32_t> chain_ids;
  // Chain ids are positions in this list, and each entry is the first record with that chain. Ids
  // and positions are 32 bits wide, so the atom list must have fewer than 2^32 entries.
  std::vector<uint32_t> representative;
  std::vector<uint32_t> chain_of(records.size());
  std::string joined;
  for (size_t i = 0; i < records.size(); ++i) {
    joined.clear();
    for (std::string_view name : records[i].ordered_conditions) {
      joined += name;
      // The separator keeps different chains apart: without it, "ab", "c" and "a", "bc" would both
      // join to "abc" and share one id.
      joined += '\0';
    }
    auto [it, inserted] = chain_ids.try_emplace(joined, static_cast<uint32_t>(representative.size()));
    if (inserted) representative.push_back(static_cast<uint32_t>(i));
    chain_of[i] = it->second;
  }
  auto compare_chains = [&](const UtilitySortRecord& a, const UtilitySortRecord& b) {
    auto c = compare_values(a.group, b.group);
    if (c == 0) c = compare_at_rule_key_lists(a.key.at_rule_keys, b.key.at_rule_keys);
    if (c == 0) c = compare_selector_key_lists(a.key.selector_keys, b.key.selector_keys);
    return c;
  };
  std::vector<uint32_t> chains(representative.size());
  for (size_t i = 0; i < chains.size(); ++i) chains[i] = static_cast<uint32_t>(i);
  std::stable_sort(chains.begin(), chains.end(), [&](uint32_t a, uint32_t b) {
    return compare_chains(records[representative[a]], records[representative[b]]) < 0;
  });
  std::vector<uint32_t> chain_rank(chains.size());
  for (size_t k = 0; k < chains.size(); ++k) {
    // Chains with different names but equal keys must share a rank, or the chain would decide
    // before property and value are compared. If the first two of three sorted chains tie, the
    // ranks are 0, 0, 1.
    bool tie = k > 0 && compare_chains(records[representative[chains[k - 1]]], records[representative[chains[k]]]) == 0;
    chain_rank[chains[k]] = k == 0 ? 0 : chain_rank[chains[k - 1]] + (tie ? 0 : 1);
  }

  // Records are large; sorting their positions moves only integers.
  std::vector<uint32_t> order(records.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) {
    const UtilitySortRecord& a = records[x];
    const UtilitySortRecord& b = records[y];
    // One integer comparison replaces the group, at-rule and selector steps of utility_order_less.
    auto c = compare_values(chain_rank[chain_of[x]], chain_rank[chain_of[y]]);
    if (c == 0) c = compare_values(a.priority, b.priority);
    if (c == 0) c = compare_values(a.axis, b.axis);
    if (c == 0) c = compare_texts(a.atom->property, b.atom->property);
    if (c == 0) c = compare_atom_values(*a.atom, *b.atom);
    if (c == 0) c = compare_name_lists(a.ordered_conditions, b.ordered_conditions);
    if (c == 0) c = compare_atom_identity(*a.atom, *b.atom);
    if (c == 0) c = compare_values(a.index, b.index);
    return c < 0;
  });
  std::vector<UtilitySortRecord> sorted;
  sorted.reserve(records.size());
  // Each position occurs once in the order, so no record is read after it has been moved from.
  for (uint32_t i : order) sorted.push_back(std::move(records[i]));
  return sorted;
}

// Unlike the utilities sort, this one ignores at-rule texts and never compares selector keys,
// which matter here only through the group. Atoms with the same group and bounds therefore follow
// order and order2 before their property names are looked at.
std::vector<StyleAtomOrder> sort_style_atoms(const ConditionTable& conditions, std::span<const SortAtom> atoms) {
  struct Record {
    size_t index;
    std::vector<std::string_view> ordered;
    ConditionSortKey key;
    ConditionGroup group;
  };
  NameKeyCache cache(conditions);
  std::vector<Record> records;
  records.reserve(atoms.size());
  for (size_t i = 0; i < atoms.size(); ++i) {
    Record r{i, nesting_order(cache, atoms[i].conditions), {}, ConditionGroup::Bare};
    // The key starts empty and is filled here because it is built from the record's own ordered
    // names.
    r.key = chain_sort_key(cache, r.ordered);
    r.group = condition_group(r.key);
    records.push_back(std::move(r));
  }
  std::stable_sort(records.begin(), records.end(), [&](const Record& a, const Record& b) {
    // Records move during the sort, so each finds its atom through the stored index, not through
    // its own position.
    const SortAtom& x = atoms[a.index];
    const SortAtom& y = atoms[b.index];
    auto c = compare_values(a.group, b.group);
    if (c == 0) c = compare_reduced_at_rule_lists(a.key.at_rule_keys, b.key.at_rule_keys);
    if (c == 0) c = compare_values(x.order, y.order);
    if (c == 0) c = compare_values(x.order2, y.order2);
    if (c == 0) c = compare_texts(x.property, y.property);
    if (c == 0) c = compare_atom_values(x, y);
    if (c == 0) c = compare_name_lists(a.ordered, b.ordered);
    if (c == 0) c = compare_atom_identity(x, y);
    if (c == 0) c = compare_values(a.index, b.index);
    return c < 0;
  });
  std::vector<StyleAtomOrder> out;
  out.reserve(records.size());
  for (Record& r : records) out.push_back(StyleAtomOrder{r.index, std::move(r.ordered)});
  return out;
}

// Two references tie only when they are equal, so duplicates end up next to each other after
// sorting.
bool source_ref_less(const SourceRef& a, const SourceRef& b) {
  if (a.kind != b.kind) return a.kind < b.kind;
  return a.text < b.text;
}

}  // namespace korvo::stylesheet
