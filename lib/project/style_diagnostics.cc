#include "lib/project/style_diagnostics.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_set.h"
#include "absl/container/inlined_vector.h"
#include "lib/extractor/style_calls.h"
#include "lib/shared/limits.h"
#include "lib/shared/text.h"
#include "lib/shared/text_map.h"
#include "lib/system/condition_diagnostics.h"
#include "lib/system/inline_recipe.h"
#include "lib/system/pattern_table.h"
#include "lib/system/recipe_index.h"
#include "lib/system/style_encoding.h"
#include "lib/utility/registry.h"
#include "lib/utility/token_references.h"

namespace korvo::project {
namespace {

using extractor::ExtractedCall;
using extractor::ExtractedJsx;
using extractor::MatchCategory;
using literal::LiteralEntry;
using literal::LiteralValue;
using Names = UniqueTexts;

// Calls `visit` for every object entry at any depth (arrays and alternatives
// looked into), entry first, then its value.
template <class Visit>
void for_each_entry(const LiteralValue& value, Visit& visit, uint32_t& depth) {
  DepthGuard guard(depth);
  if (guard.exceeded()) return;
  if (value.is_object()) {
    for (const LiteralEntry& e : value.entries()) {
      visit(e);
      for_each_entry(e.value, visit, depth);
    }
  } else if (value.is_array()) {
    for (const LiteralValue& item : value.items()) for_each_entry(item, visit, depth);
  } else if (value.is_conditional()) {
    for (const LiteralValue& branch : value.branches()) for_each_entry(branch, visit, depth);
  }
}

void collect_deprecated_utilities(const utility::UtilityRegistry& registry, const LiteralValue& value, Names& out) {
  auto visit = [&](const LiteralEntry& e) {
    const std::string_view name =
        registry.shorthands_enabled ? utility::resolve_shorthand(registry, e.key) : std::string_view(e.key);
    if (registry.deprecated.contains(name)) out.insert(name);
  };
  uint32_t depth = 0;
  for_each_entry(value, visit, depth);
}

// The text of an entry's value that may carry an opacity modifier (one
// that follows a "/"), or none: asked of every entry, so kept inline.
inline std::optional<std::string_view> opacity_text(const LiteralValue& value) {
  std::string_view text;
  if (value.is_string()) {
    text = value.as_string();
  } else if (value.is_token()) {
    text = value.token_value();
  } else {
    return std::nullopt;
  }
  if (text.find('/') == std::string_view::npos) return std::nullopt;
  return text;
}

// What a text holds of the characters the passes look for: a "/" (an
// opacity modifier) and what may_hold_token_reference finds. Read a word at
// a time, as style texts are short and many.
constexpr uint8_t kHasSlash = 1;
constexpr uint8_t kMayReference = 2;
constexpr uint64_t kOnes = 0x0101010101010101ULL;
// The high bit of each byte of `w` equal to the byte repeated in `pattern`
// (and maybe of bytes above one): zero exactly when none is.
[[gnu::always_inline]] inline uint64_t equal_bytes(uint64_t w, uint64_t pattern) {
  const uint64_t x = w ^ pattern;
  return (x - kOnes) & ~x & (kOnes << 7);
}

[[gnu::always_inline]] inline uint8_t text_marks(std::string_view text) {
  const char* p = text.data();
  const size_t n = text.size();
  uint64_t w = 0;
  uint64_t slash = 0;
  uint64_t reference = 0;
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8) {
      std::memcpy(&w, p + i, 8);
      slash |= equal_bytes(w, kOnes * '/');
      reference |= equal_bytes(w, kOnes * '{') | equal_bytes(w, kOnes * '(');
    }
    std::memcpy(&w, p + n - 8, 8);
  } else {
    // The bytes not loaded stay 0, which matches none of the three.
    w = pack_short_text(text);
  }
  slash |= equal_bytes(w, kOnes * '/');
  reference |= equal_bytes(w, kOnes * '{') | equal_bytes(w, kOnes * '(');
  return static_cast<uint8_t>((slash != 0 ? kHasSlash : 0) | (reference != 0 ? kMayReference : 0));
}

void check_opacity_value(const utility::UtilityRegistry& registry, const LiteralEntry& e, std::string_view text,
                         Names& out) {
  std::string_view name = e.key;
  if (registry.shorthands_enabled) {
    name = utility::resolve_shorthand(registry, utility::resolve_shorthand(registry, name));
  }
  auto it = registry.utilities.find(name);
  if (it == registry.utilities.end() || it->second.token_category != "colors") return;
  if (utility::is_token_value(registry, text)) out.insert(text);
}

// The colour values with a bad opacity modifier and the unknown conditions of
// one value, in one walk that also counts its leaves for the encoder.
class EntryFindings {
 public:
  EntryFindings(const utility::UtilityRegistry* registry, const utility::ConditionSet& known, Names& opacity,
                Names& conditions)
      : registry_(registry), known_(known), opacity_(opacity), conditions_(conditions) {}

  void walk_root(const LiteralValue& value) { walk(value, true); }
  size_t leaves() const { return leaves_; }

  // The steps of the walk, for a walk that reads the value for another pass
  // too: a leaf, an entry before its value, and the bound of containers.
  void leaf(bool counting) { leaves_ += counting ? 1 : 0; }
  void entry(const LiteralEntry& e) {
    // The value first: most entries hold no such text, and then no lookup is needed.
    if (registry_ != nullptr) {
      if (const std::optional<std::string_view> text = opacity_text(e.value)) {
        check_opacity_value(*registry_, e, *text, opacity_);
      }
    }
    // Only a "_" key can name an unknown condition: the others need no call.
    if (e.key.starts_with('_')) system::collect_unknown_condition(e.key, known_, conditions_);
  }
  // entry() for a string value whose text the caller has read and marked.
  void string_entry(const LiteralEntry& e, std::string_view text, uint8_t marks) {
    if (registry_ != nullptr && (marks & kHasSlash) != 0) check_opacity_value(*registry_, e, text, opacity_);
    if (e.key.starts_with('_')) system::collect_unknown_condition(e.key, known_, conditions_);
  }
  // entry() for an object, array or alternatives value, which holds no
  // opacity text: whether a "_" key is a known condition, none for another key.
  std::optional<bool> container_entry(const LiteralEntry& e) {
    if (!e.key.starts_with('_')) return std::nullopt;
    const bool known = known_.contains(e.key);
    // Asks the set again, but only for a key that is not known.
    if (!known) system::collect_unknown_condition(e.key, known_, conditions_);
    return known;
  }
  uint32_t& depth() { return depth_; }

 private:
  // The leaves are counted where the encoder counts them: not below a value
  // nested past the bound, which makes no atom.
  void walk(const LiteralValue& value, bool counting) {
    // Counted before the bound: a leaf one level past it is still counted.
    if (!value.is_container()) {
      leaf(counting);
      return;
    }
    counting = counting && value.depth() <= kMaxNestingDepth;
    DepthGuard guard(depth_);
    if (guard.exceeded()) return;
    if (value.is_object()) {
      for (const LiteralEntry& e : value.entries()) {
        entry(e);
        walk(e.value, counting);
      }
    } else if (value.is_array()) {
      for (const LiteralValue& item : value.items()) walk(item, counting);
    } else {
      for (const LiteralValue& branch : value.branches()) walk(branch, counting);
    }
  }

  const utility::UtilityRegistry* registry_;
  const utility::ConditionSet& known_;
  Names& opacity_;
  Names& conditions_;
  uint32_t depth_ = 0;
  size_t leaves_ = 0;
};

// Every argument of a call that extraction could read; a usage's props.
using Arguments = absl::InlinedVector<const LiteralValue*, 4>;

Arguments call_arguments(const ExtractedCall& call) {
  Arguments out;
  for (const auto& arg : call.args) {
    if (arg) out.push_back(&*arg);
  }
  return out;
}

enum class WalkMode : uint8_t { StyleObject, JsxProps, PatternProps };

struct WalkPolicy {
  WalkMode mode = WalkMode::StyleObject;
  absl::InlinedVector<const TextSet*, 2> variants;
  const system::PatternTableEntry* pattern = nullptr;

  WalkPolicy with_mode(WalkMode m) const {
    WalkPolicy p = *this;
    p.mode = m;
    return p;
  }
};

// The unknown-token pass over one file.
class TokenPass {
 public:
  TokenPass(const system::System& system, const tokens::DesignTokenDictionary& dictionary,
            const extractor::LineIndex& lines, Diagnostics& out)
      : system_(system), dictionary_(dictionary), lines_(lines), out_(out) {}

  void call(const ExtractedCall& call) {
    span_ = Span{call.start, call.end};
    const LiteralValue* first = !call.args.empty() && call.args[0] ? &*call.args[0] : nullptr;
    WalkPolicy policy;
    // Only pattern props read the pattern's property kinds.
    if (call.category == MatchCategory::Pattern) {
      policy.pattern = system::pattern_table_lookup(system_.pattern_table, call.name);
    }
    if (call.recipe_name) {
      if (const TextSet* set = variant_keys(*call.recipe_name)) policy.variants.push_back(set);
    }
    switch (call.category) {
      case MatchCategory::Recipe:
      case MatchCategory::Tokens: return;
      case MatchCategory::Css: css_call(call, first, policy); return;
      case MatchCategory::Pattern:
        if (first != nullptr && first->is_object())
          style_entries(first->entries(), policy.with_mode(WalkMode::PatternProps));
        return;
      case MatchCategory::Jsx: factory_call(call, policy); return;
    }
  }

  // A css() call read once for this pass and the findings: both visit its
  // values in the same order, each entry before its value. What this pass
  // reads there is what nested_style and style_value read, at their depths.
  void css_with_findings(const ExtractedCall& call, EntryFindings& findings) {
    span_ = Span{call.start, call.end};
    for (const auto& arg : call.args) {
      if (arg) walk_both(*arg, Reach::Nested, 1, true, findings);
    }
  }

  void usage(const ExtractedJsx& jsx) {
    if (!jsx.data.is_object()) return;
    span_ = jsx.span;
    WalkPolicy policy;
    for (std::string_view name : system::match_recipe_names(system_.recipe_index, jsx.name)) {
      if (const TextSet* set = variant_keys(name)) policy.variants.push_back(set);
    }
    policy.mode = jsx.kind == extractor::JsxKind::Pattern ? WalkMode::PatternProps : WalkMode::JsxProps;
    if (policy.mode == WalkMode::PatternProps) {
      policy.pattern = system::pattern_table_lookup(system_.pattern_table, jsx.name);
    }
    style_entries(jsx.data.entries(), policy);
  }

 private:
  const TextSet* variant_keys(std::string_view recipe) const {
    const system::RecipeIndex& index = system_.recipe_index;
    if (auto it = index.recipes.find(recipe); it != index.recipes.end()) return &it->second.variant_names;
    if (auto it = index.slot_recipes.find(recipe); it != index.slot_recipes.end()) return &it->second.variant_names;
    return nullptr;
  }

  void css_call(const ExtractedCall& call, const LiteralValue* first, const WalkPolicy& policy) {
    const std::string_view name = call.name;
    const WalkPolicy style = policy.with_mode(WalkMode::StyleObject);
    if (name == "css") {
      for (const auto& arg : call.args) {
        if (arg) nested_style(*arg, style);
      }
      return;
    }
    if (first == nullptr || !first->is_object()) return;
    if (name == "cva" || name == "sva") {
      recipe_config(first->entries(), name == "sva", style);
    } else if (name == "positionTry") {
      style_entries(first->entries(), style);
    } else if (name == "keyframes" || name == "viewTransition") {
      const bool only_parts = name == "viewTransition";
      for (const LiteralEntry& e : first->entries()) {
        if (only_parts && e.key != "old" && e.key != "new" && e.key != "group" && e.key != "imagePair") continue;
        if (e.value.is_object()) style_entries(e.value.entries(), style);
      }
    }
  }

  void factory_call(const ExtractedCall& call, const WalkPolicy& policy) {
    const size_t style_index = call.factory_member ? 0 : 1;
    if (style_index < call.args.size() && call.args[style_index] && call.args[style_index]->is_object()) {
      const LiteralValue& style = *call.args[style_index];
      if (system::looks_like_recipe(style)) {
        recipe_config(style.entries(), false, policy.with_mode(WalkMode::StyleObject));
      } else {
        style_entries(style.entries(), policy.with_mode(WalkMode::StyleObject));
      }
    }
    const size_t options_index = style_index + 1;
    if (options_index >= call.args.size() || !call.args[options_index] || !call.args[options_index]->is_object())
      return;
    const LiteralValue* defaults = call.args[options_index]->find("defaultProps");
    if (defaults != nullptr && defaults->is_object()) {
      style_entries(defaults->entries(), policy.with_mode(WalkMode::JsxProps));
    }
  }

  void recipe_config(std::span<const LiteralEntry> entries, bool slots, const WalkPolicy& policy) {
    for (const LiteralEntry& e : entries) {
      if (e.key == "base") {
        recipe_style(e.value, slots, policy);
      } else if (e.key == "variants" && e.value.is_object()) {
        for (const LiteralEntry& variant : e.value.entries()) {
          if (!variant.value.is_object()) continue;
          for (const LiteralEntry& option : variant.value.entries()) recipe_style(option.value, slots, policy);
        }
      } else if (e.key == "compoundVariants" && e.value.is_array()) {
        for (const LiteralValue& compound : e.value.items()) {
          if (!compound.is_object()) continue;
          if (const LiteralValue* css = compound.find("css")) recipe_style(*css, slots, policy);
        }
      }
    }
  }

  void recipe_style(const LiteralValue& value, bool slots, const WalkPolicy& policy) {
    if (!value.is_object()) return;
    if (!slots) {
      style_entries(value.entries(), policy);
      return;
    }
    for (const LiteralEntry& slot : value.entries()) {
      if (slot.value.is_object()) style_entries(slot.value.entries(), policy);
    }
  }

  bool style_key(std::string_view key, const WalkPolicy& policy) const {
    if (policy.mode == WalkMode::StyleObject) return true;
    if (policy.mode == WalkMode::PatternProps && policy.pattern != nullptr && policy.pattern->property_kinds) {
      const auto& kinds = *policy.pattern->property_kinds;
      if (auto it = kinds.find(key); it != kinds.end()) return it->second;
    }
    static const system::StylePropPolicy general;
    return system::is_style_prop(general, system_, key);
  }

  bool is_condition(std::string_view key) const {
    return system_.condition_set.contains(key) || key.starts_with('@') || key.find('&') != std::string_view::npos;
  }
  // The same, when the findings already asked the set about a "_" key.
  bool is_condition(std::string_view key, std::optional<bool> known) const {
    if (!known) return is_condition(key);
    return *known || key.find('&') != std::string_view::npos;
  }

  // How this pass reads a value in a style object: as nested_style (object
  // keys classified), as style_value (texts checked) or not at all. Pending:
  // Nested or Value as the object's key is a condition or not, which is asked
  // only once something below depends on it (most objects hold plain texts).
  enum class Reach : uint8_t { Nested, Value, None, Pending };

  void leaf(const LiteralValue& value, Reach reach, uint32_t depth, bool counting, EntryFindings& findings) {
    findings.leaf(counting);
    if (reach != Reach::Value || depth > kMaxNestingDepth || !value.is_string()) return;
    check(value.as_string());
  }

  // How an object's entries are read at `child`, for an object read with
  // `reach` at `depth`.
  [[gnu::always_inline]] static Reach object_reach(Reach reach, uint32_t depth, uint32_t& child) {
    if (reach != Reach::Nested) return reach;
    child = depth + 2;
    return depth + 1 > kMaxNestingDepth ? Reach::None : Reach::Nested;
  }
  // The reach of a Pending object, once asked for.
  [[gnu::noinline]] Reach settle_pending() const { return is_condition(pending_key_) ? Reach::Nested : Reach::Value; }

  // `depth` is the depth this pass's guards would count at the value.
  void both(const LiteralValue& value, Reach reach, uint32_t depth, bool counting, EntryFindings& findings) {
    walk_both(value, reach, depth, counting, findings);
  }
  // both(), written out where a css() argument is read: most of the walk is
  // the argument's own entries.
  [[gnu::always_inline]] void walk_both(const LiteralValue& value, Reach reach, uint32_t depth, bool counting,
                                        EntryFindings& findings) {
    if (!value.is_container()) {
      leaf(value, reach, depth, counting, findings);
      return;
    }
    counting = counting && value.depth() <= kMaxNestingDepth;
    // This pass counts at least one level per level, so it stops no later.
    DepthGuard guard(findings.depth());
    if (guard.exceeded()) return;
    if (depth > kMaxNestingDepth) reach = Reach::None;
    if (value.is_object()) {
      // nested_style reads an object's entries through style_entries, one level more.
      uint32_t child = depth + 1;
      // A Pending object is settled at its first entry that depends on it;
      // pending_key_ is its key until then, as nothing below it has run.
      bool pending = reach == Reach::Pending;
      reach = object_reach(reach, depth, child);
      for (const LiteralEntry& e : value.entries()) {
        // Most values are leaves: met here, without a call for each. A leaf's
        // key is classified only for a text that may hold a reference, since
        // nothing else about the leaf depends on it. A text is read once for
        // both passes' characters.
        if (e.value.is_string()) {
          const std::string_view text = e.value.as_string();
          const uint8_t marks = text_marks(text);
          findings.string_entry(e, text, marks);
          findings.leaf(counting);
          if ((marks & kMayReference) == 0) continue;
          if (pending) [[unlikely]] {
            pending = false;
            reach = object_reach(settle_pending(), depth, child);
          }
          if (reach == Reach::None || child > kMaxNestingDepth) continue;
          if (reach == Reach::Nested && is_condition(e.key)) continue;
          check(text);
          continue;
        }
        if (!e.value.is_container()) {
          findings.entry(e);
          findings.leaf(counting);
          continue;
        }
        if (pending) [[unlikely]] {
          pending = false;
          reach = object_reach(settle_pending(), depth, child);
        }
        const std::optional<bool> known = findings.container_entry(e);
        Reach next = reach;
        if (reach == Reach::Nested) {
          // The findings asked the set about a "_" key already; another key waits.
          if (known) {
            next = is_condition(e.key, known) ? Reach::Nested : Reach::Value;
          } else {
            next = Reach::Pending;
            pending_key_ = e.key;
          }
        }
        both(e.value, next, child, counting, findings);
      }
    } else {
      if (reach == Reach::Pending) reach = settle_pending();
      for (const LiteralValue& item : value.is_array() ? value.items() : value.branches()) {
        both(item, reach, depth + 1, counting, findings);
      }
    }
  }

  // `both` repeats, for css() calls, what style_entries, nested_style and
  // style_value do with a style object: a change to one of them goes to it too.
  void style_entries(std::span<const LiteralEntry> entries, const WalkPolicy& policy) {
    DepthGuard guard(depth_);
    if (guard.exceeded()) return;
    for (const LiteralEntry& e : entries) {
      const std::string_view key = e.key;
      if (policy.mode == WalkMode::JsxProps && !policy.variants.empty()) {
        const bool variant = std::any_of(policy.variants.begin(), policy.variants.end(),
                                         [&](const TextSet* set) { return set->contains(key); });
        if (variant) continue;
      }
      if (policy.mode != WalkMode::StyleObject && (key == "css" || key.ends_with("Css"))) {
        nested_style(e.value, policy.with_mode(WalkMode::StyleObject));
      } else if (is_condition(key)) {
        nested_style(e.value, policy);
      } else if (style_key(key, policy)) {
        style_value(e.value);
      }
    }
  }

  // An object's entries; arrays and alternatives item by item (also how a
  // css() argument is read).
  void nested_style(const LiteralValue& value, const WalkPolicy& policy) {
    DepthGuard guard(depth_);
    if (guard.exceeded()) return;
    if (value.is_object()) {
      style_entries(value.entries(), policy);
    } else if (value.is_array()) {
      for (const LiteralValue& item : value.items()) nested_style(item, policy);
    } else if (value.is_conditional()) {
      for (const LiteralValue& branch : value.branches()) nested_style(branch, policy);
    }
  }

  void style_value(const LiteralValue& value) {
    DepthGuard guard(depth_);
    if (guard.exceeded()) return;
    if (value.is_string()) {
      check(value.as_string());
    } else if (value.is_object()) {
      for (const LiteralEntry& e : value.entries()) style_value(e.value);
    } else if (value.is_array()) {
      for (const LiteralValue& item : value.items()) style_value(item);
    } else if (value.is_conditional()) {
      for (const LiteralValue& branch : value.branches()) style_value(branch);
    }
  }

  bool holds(std::string_view path) const {
    if (dictionary_.token_at_path(path) != nullptr) return true;
    // A colour with an opacity modifier names the token before the "/".
    const size_t slash = path.find('/');
    return slash != std::string_view::npos && dictionary_.token_at_path(path.substr(0, slash)) != nullptr;
  }

  void check(std::string_view text) {
    if (!utility::may_hold_token_reference(text)) return;
    for (const utility::TokenReferenceSpan& ref : utility::token_references_in(text, dictionary_)) {
      if (holds(ref.path)) continue;
      if (!reported_.emplace(span_.start, span_.end, std::string(ref.path)).second) continue;
      out_.push_back(located_warning(
          "unknown_token_reference",
          "Token `" + std::string(ref.path) + "` was not found. Check the path or add the token to your theme.", span_,
          lines_));
    }
  }

  const system::System& system_;
  const tokens::DesignTokenDictionary& dictionary_;
  const extractor::LineIndex& lines_;
  Diagnostics& out_;
  Span span_;
  uint32_t depth_ = 0;
  std::string_view pending_key_;
  absl::flat_hash_set<std::tuple<uint32_t, uint32_t, std::string>> reported_;
};

// Calls `visit(values, span)` for each place: a call with its readable
// arguments, then a usage with its props.
template <class Visit>
void for_each_place(std::span<const ExtractedCall> calls, std::span<const ExtractedJsx> jsx, Visit visit) {
  for (const ExtractedCall& call : calls)
    visit(std::span<const LiteralValue* const>(call_arguments(call)), Span{call.start, call.end});
  for (const ExtractedJsx& usage : jsx) {
    const LiteralValue* data = &usage.data;
    visit(std::span<const LiteralValue* const>(&data, 1), usage.span);
  }
}

// Runs one per-place collector over every call and usage and reports its finds.
template <class Collect, class Report>
void per_place_pass(std::span<const ExtractedCall> calls, std::span<const ExtractedJsx> jsx, Collect collect,
                    Report report) {
  Names names;
  for_each_place(calls, jsx, [&](std::span<const LiteralValue* const> values, Span span) {
    names.clear();
    for (const LiteralValue* value : values) collect(*value, names);
    for (const std::string& name : names) report(name, span);
  });
}

}  // namespace

Diagnostic located_warning(std::string code, std::string message, Span span, const extractor::LineIndex& lines) {
  Diagnostic d = Diagnostic::warning(std::move(code), std::move(message));
  d.span = span;
  d.location = extractor::source_range_at(lines, span);
  return d;
}

std::optional<Diagnostic> unextractable_argument_warning(const system::System& system, const ExtractedCall& call,
                                                         const extractor::LineIndex& lines) {
  if (system.extractor.jsx_enabled || call.category == MatchCategory::Recipe) return std::nullopt;
  if (std::none_of(call.args.begin(), call.args.end(), [](const auto& a) { return !a.has_value(); })) {
    return std::nullopt;
  }
  return extractor::unextractable_call_warning(call.category, call.name, Span{call.start, call.end}, &lines);
}

size_t collect_style_diagnostics(const system::System& system, std::span<const ExtractedCall> calls,
                                 std::span<const ExtractedJsx> jsx, const extractor::LineIndex& lines,
                                 Diagnostics& diagnostics) {
  const utility::UtilityRegistry* registry = system.utilities();
  if (registry != nullptr && !registry->deprecated.empty()) {
    per_place_pass(
        calls, jsx, [&](const LiteralValue& v, Names& out) { collect_deprecated_utilities(*registry, v, out); },
        [&](const std::string& name, Span span) {
          diagnostics.push_back(
              located_warning("deprecated_utility_used", "utility \"" + name + "\" is deprecated", span, lines));
        });
  }
  // Every place's opacity findings come before any unknown condition, and
  // those before any unknown token.
  std::vector<std::pair<std::string, Span>> unknown;
  Names opacity;
  Names conditions;
  EntryFindings findings(registry, system.condition_set, opacity, conditions);
  Diagnostics token_warnings;
  std::optional<TokenPass> pass;
  if (const tokens::DesignTokenDictionary* dictionary = system.extractor.token_dictionary.get()) {
    pass.emplace(system, *dictionary, lines, token_warnings);
  }
  auto report_place = [&](Span span) {
    for (const std::string& text : opacity) {
      diagnostics.push_back(located_warning(
          "invalid_color_opacity_modifier",
          "Color value `" + text +
              "` has an invalid opacity modifier; expected a number (e.g. `40`) or an opacity token (e.g. `half`)",
          span, lines));
    }
    for (std::string& name : conditions.take()) unknown.emplace_back(std::move(name), span);
    opacity.clear();
  };
  for (const ExtractedCall& call : calls) {
    // Compared in place: the library compare is an outlined memcmp per call.
    const std::string_view name = call.name;
    const bool css_name = name.size() == 3 && name[0] == 'c' && name[1] == 's' && name[2] == 's';
    if (pass && call.category == MatchCategory::Css && css_name) {
      pass->css_with_findings(call, findings);
    } else {
      for (const auto& arg : call.args) {
        if (arg) findings.walk_root(*arg);
      }
      if (pass) pass->call(call);
    }
    // Most places find nothing: then no call is made.
    if (!opacity.empty() || !conditions.empty()) report_place(Span{call.start, call.end});
  }
  for (const ExtractedJsx& usage : jsx) {
    findings.walk_root(usage.data);
    if (pass) pass->usage(usage);
    if (!opacity.empty() || !conditions.empty()) report_place(usage.span);
  }
  for (const auto& [name, span] : unknown) {
    diagnostics.push_back(located_warning(std::string(system::kUnknownConditionCode),
                                          system::unknown_condition_message(name, system.condition_set), span, lines));
  }
  diagnostics.insert(diagnostics.end(), std::make_move_iterator(token_warnings.begin()),
                     std::make_move_iterator(token_warnings.end()));
  return findings.leaves();
}

void flush_nested_property_diagnostic(encoder::AtomSink& sink, const system::System& system, std::optional<Span> span,
                                      const extractor::LineIndex& lines, Diagnostics& diagnostics) {
  std::optional<encoder::NestedKeyReport> report = std::move(sink.nested_report);
  sink.nested_report.reset();
  if (!report || !span) return;
  diagnostics.push_back(
      located_warning("nested_property", system::check_condition_or_selector(system, *report), *span, lines));
}

void flush_non_finite_diagnostic(encoder::AtomSink& sink, std::optional<Span> span, const extractor::LineIndex& lines,
                                 Diagnostics& diagnostics) {
  std::optional<std::string> report = std::exchange(sink.non_finite_report, std::nullopt);
  if (!report || !span) return;
  diagnostics.push_back(located_warning("korvo_call_unextractable",
                                        "`" + *report +
                                            "` is no finite number and has no CSS form, so it is not static and no "
                                            "CSS was generated for it",
                                        *span, lines));
}

}  // namespace korvo::project
