/*
 * Computes a rank for a selector list: a weight from its pseudo-classes, a specificity of ids,
 * classes and types, and whether a pseudo-element occurs. rank walks the parts, gathers one list
 * item at a time in an Accumulator and folds it into the result at each comma and at the end.
 * Pseudo-classes and "::slotted" that take selectors call back into rank through rank_argument,
 * which bounds the nesting. One RankState travels through the recursion with the depth and the
 * optional bracket index.
 */
#include "lib/stylesheet/selector_rank.h"

#include <algorithm>
#include <array>
#include <optional>
#include <tuple>
#include <utility>

#include "lib/shared/limits.h"
#include "lib/stylesheet/css_syntax.h"
#include "lib/stylesheet/selector_parts.h"

namespace korvo::stylesheet {
namespace {

// Sorted by name for binary search.
constexpr std::array<std::pair<std::string_view, uint16_t>, 56> kPseudoClassWeights = {{
    {"active", 170},
    {"any-link", 81},
    {"autofill", 110},
    {"blank", 102},
    {"checked", 101},
    {"current", 125},
    {"default", 100},
    {"dir", 50},
    {"disabled", 92},
    {"empty", 70},
    {"enabled", 91},
    {"first-child", 52},
    {"first-of-type", 53},
    {"focus", 150},
    {"focus-visible", 160},
    {"focus-within", 130},
    {"fullscreen", 122},
    {"future", 127},
    {"has", 45},
    {"hover", 140},
    {"in-range", 98},
    {"indeterminate", 101},
    {"invalid", 104},
    {"is", 40},
    {"lang", 51},
    {"last-child", 54},
    {"last-of-type", 55},
    {"link", 80},
    {"local-link", 82},
    {"modal", 121},
    {"not", 40},
    {"nth-child", 60},
    {"nth-last-child", 61},
    {"nth-last-of-type", 63},
    {"nth-of-type", 62},
    {"only-child", 56},
    {"only-of-type", 57},
    {"open", 121},
    {"optional", 94},
    {"out-of-range", 99},
    {"past", 126},
    {"paused", 123},
    {"picture-in-picture", 120},
    {"placeholder-shown", 97},
    {"playing", 124},
    {"popover-open", 121},
    {"read-only", 95},
    {"read-write", 96},
    {"required", 93},
    {"target", 84},
    {"target-within", 83},
    {"user-invalid", 106},
    {"user-valid", 105},
    {"valid", 103},
    {"visited", 85},
    {"where", 40},
}};

// Also what a vendor-specific or misspelled name gets, so an unknown pseudo-class still counts,
// level with "is", "not" and "where".
constexpr uint16_t kUnknownPseudoClassWeight = 40;
constexpr size_t kIndexedLength = 256;

// Sums stop at 65535. Wrapping would turn 65530 + 10 into 4 and rank a huge selector below a tiny
// one.
uint16_t add(uint16_t a, uint32_t b) {
  uint32_t sum = a + b;
  return sum > 65535 ? 65535 : static_cast<uint16_t>(sum);
}

struct Specificity {
  uint16_t ids = 0, classes = 0, types = 0;
};

Specificity specificity_of(const SelectorRank& r) { return {r.ids, r.classes, r.types}; }

// Removes one prefix at most, so "-webkit-any-link" is weighed as "any-link" and "-moz-any" is
// handled as "any".
std::string_view strip_vendor_prefix(std::string_view name) {
  for (std::string_view prefix : {"-webkit-", "-moz-", "-ms-", "-o-"}) {
    if (starts_with_ascii_ci(name, 0, prefix)) return name.substr(prefix.size());
  }
  return name;
}

struct RankState {
  uint32_t depth = 0;
  const BracketIndex* brackets = nullptr;
};

SelectorRank rank(std::string_view text, RankState& state);

SelectorRank rank_argument(std::string_view text, RankState& state) {
  DepthGuard guard(state.depth);
  // An argument nested past the limit counts as zero; the parts around it keep their rank.
  if (guard.exceeded()) return {};
  return rank(text, state);
}

// The selector after the word "of" of an nth-child argument, or empty.
std::string_view nth_of_selector(std::string_view argument) {
  // Looks for "of" as a word of its own between white space: "2n+1 of .a, .b" gives ".a, .b". An
  // "of" with nothing after it gives an empty view.
  size_t pos = 0;
  while (pos < argument.size()) {
    while (pos < argument.size() && is_css_whitespace(argument[pos])) ++pos;
    size_t word = pos;
    while (pos < argument.size() && !is_css_whitespace(argument[pos])) ++pos;
    if (pos > word && equals_ascii_ci(argument.substr(word, pos - word), "of")) {
      while (pos < argument.size() && is_css_whitespace(argument[pos])) ++pos;
      return argument.substr(pos);
    }
  }
  return {};
}

// The running totals of one list item, reset at each comma.
struct Accumulator {
  uint16_t weight = 0;
  Specificity spec;
  bool pseudo = false;

  void add_spec(Specificity s) {
    spec.ids = add(spec.ids, s.ids);
    spec.classes = add(spec.classes, s.classes);
    spec.types = add(spec.types, s.types);
  }
};

void close_selector(Accumulator& current, SelectorRank& list) {
  // Weight and specificity are maximized separately and may come from different items: "#a,
  // .b:hover" gets weight 140 from the second and one id, no classes, from the first.
  list.weight = std::max(list.weight, current.weight);
  Specificity s = current.spec;
  // Compared in order, ids first, so one id beats any number of classes.
  if (std::tie(s.ids, s.classes, s.types) >= std::tie(list.ids, list.classes, list.types)) {
    list.ids = s.ids;
    list.classes = s.classes;
    list.types = s.types;
  }
  list.has_pseudo_element = list.has_pseudo_element || current.pseudo;
  current = Accumulator{};
}

void rank_pseudo_class(const SelectorPart& part, Accumulator& current, RankState& state) {
  std::string_view name = part.name;
  // Mapped before prefixes are stripped, because "focusring" alone is not in the table and would
  // get the unknown weight.
  name = equals_ascii_ci(name, "-moz-focusring") ? std::string_view("focus-visible") : strip_vendor_prefix(name);
  uint16_t w = pseudo_class_weight(name);
  // A pseudo-class counts as one class unless a branch below replaces this.
  Specificity s{0, 1, 0};
  if (part.argument) {
    std::string_view arg = *part.argument;
    if (equals_ascii_ci(name, "is") || equals_ascii_ci(name, "matches") || equals_ascii_ci(name, "any") ||
        equals_ascii_ci(name, "not")) {
      SelectorRank inner = rank_argument(arg, state);
      w = add(w, inner.weight);
      // The argument's specificity replaces the class instead of adding to it: ":not(:hover)" has
      // weight 40 + 140 = 180 and one class, that of ":hover".
      s = specificity_of(inner);
    } else if (equals_ascii_ci(name, "where")) {
      // The argument adds weight but no specificity.
      w = add(w, rank_argument(arg, state).weight);
      s = {};
    } else if (equals_ascii_ci(name, "has")) {
      // Here only the specificity of the argument is used; the weight stays that of "has" itself.
      s = specificity_of(rank_argument(arg, state));
    } else if (equals_ascii_ci(name, "host") || equals_ascii_ci(name, "host-context")) {
      SelectorRank inner = rank_argument(arg, state);
      w = add(w, inner.weight);
      s = specificity_of(inner);
      // The pseudo-class counts in addition to its argument, so ":host(.a)" has two classes.
      s.classes = add(s.classes, 1);
    } else if (equals_ascii_ci(name, "nth-child") || equals_ascii_ci(name, "nth-last-child")) {
      std::string_view of = nth_of_selector(arg);
      // Without an "of" selector the default of one class stands. ":nth-child(2n of .a)" has two
      // classes, and its weight stays 60.
      if (!of.empty()) {
        s = specificity_of(rank_argument(of, state));
        s.classes = add(s.classes, 1);
      }
    }
  }
  current.weight = add(current.weight, w);
  current.add_spec(s);
}

SelectorRank rank(std::string_view text, RankState& state) {
  SelectorRank list;
  Accumulator current;
  SelectorParts parts(text, state.brackets);
  while (auto part = next_selector_part(parts)) {
    switch (part->kind) {
      case SelectorPartKind::Combinator: break;
      case SelectorPartKind::Id: current.spec.ids = add(current.spec.ids, 1); break;
      case SelectorPartKind::Simple: {
        // An empty part has no first character to look at.
        if (part->end <= part->start) break;
        char first = text[part->start];
        // "&" counts as one class, whatever the parent turns out to be.
        if (first == '&' || first == '.' || first == '[') {
          current.spec.classes = add(current.spec.classes, 1);
        } else if (first != '(' && first != '*') {
          current.spec.types = add(current.spec.types, 1);
        }
        break;
      }
      case SelectorPartKind::Pseudo:
        if (part->is_element) {
          SelectorRank inner;
          if (equals_ascii_ci(part->name, "slotted") && part->argument) {
            inner = rank_argument(*part->argument, state);
          }
          current.weight = add(current.weight, inner.weight);
          // Each pseudo-element counts as one type. For "::slotted(.a)" the argument's class is
          // added, giving one class and one type; for others inner is zero.
          current.add_spec({inner.ids, inner.classes, add(inner.types, 1)});
          current.pseudo = true;
        } else {
          rank_pseudo_class(*part, current, state);
        }
        break;
      case SelectorPartKind::Comma: close_selector(current, list); break;
    }
  }
  // The last item has no comma after it. For empty text this folds in zeros.
  close_selector(current, list);
  return list;
}

}  // namespace

uint16_t pseudo_class_weight(std::string_view name) {
  char lower[24];
  // Lower-casing into a fixed buffer avoids an allocation. Every name in the table is shorter than
  // the buffer, so a longer one cannot be found anyway.
  if (name.size() > sizeof lower) return kUnknownPseudoClassWeight;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  }
  std::string_view key(lower, name.size());
  // The search needs the table in byte order; an entry out of place could be missed and get the
  // unknown weight.
  auto it = std::lower_bound(kPseudoClassWeights.begin(), kPseudoClassWeights.end(), key,
                             [](const auto& entry, std::string_view k) { return entry.first < k; });
  if (it != kPseudoClassWeights.end() && it->first == key) return it->second;
  return kUnknownPseudoClassWeight;
}

SelectorRank selector_rank(std::string_view text) {
  RankState state;
  // Short selectors rescan little; long ones get their brackets matched once.
  std::optional<BracketIndex> index;
  // The state keeps a pointer into `index`, which is declared outside the condition so that it
  // lives until rank returns.
  if (text.size() > kIndexedLength) state.brackets = &index.emplace(text);
  return rank(text, state);
}

}  // namespace korvo::stylesheet
