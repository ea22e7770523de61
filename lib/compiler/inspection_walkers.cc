/*
 * Walks literal style values and records what they hold: usages of properties, tokens, keyframes
 * and compositions, one entry per style key, and token references with source spans. The walkers
 * share one path stack, one depth counter and one output object. Each step pushes its key or index
 * before it visits a value, because the path, together with the owner, is the lookup key into the
 * map of extracted property sites. A site found there gives exact spans; otherwise the owner's
 * span stands in. Usage walkers keep no path and report the owner's range. A separate helper lists
 * the conditions above each leaf of a JSON value.
 */
#include "lib/compiler/inspection_walkers.h"

#include <algorithm>
#include <limits>

#include "lib/encoder/atom.h"
#include "lib/shared/content_hash.h"
#include "lib/shared/css_value.h"
#include "lib/shared/limits.h"
#include "lib/stylesheet/manifest.h"
#include "lib/system/style_encoding.h"
#include "lib/tokens/category.h"
#include "lib/utility/registry.h"
#include "lib/utility/token_references.h"

namespace korvo::compiler::inspection {
namespace {

using Kind = LiteralValue::Kind;

// The hash only picks a bucket. Two different paths may share one, so both the constructor and
// find compare owner and path in full afterwards.
uint64_t path_hash(uint32_t owner_index, OwnerKind owner_kind, std::span<const std::string_view> path) {
  StableHasher h;
  h.add(owner_index);
  h.add(static_cast<uint64_t>(owner_kind));
  for (std::string_view segment : path) h.add_text(segment);
  return h.finish();
}

// Every owner kind other than JsxUsage counts as Call, and the same mapping must be used when
// storing and when looking up, or the hashes would not meet.
OwnerKind owner_kind_of(const extractor::SiteOrigin& origin) {
  return origin.owner_kind == extractor::SiteOwnerKind::JsxUsage ? OwnerKind::Jsx : OwnerKind::Call;
}

// The form of std::equal with both end iterators also compares lengths, so a path never matches a
// longer one that merely starts with it.
bool same_path(const std::vector<std::string>& stored, std::span<const std::string_view> path) {
  return std::equal(stored.begin(), stored.end(), path.begin(), path.end());
}

// Not inside a UTF-8 sequence: the offset starts a character or ends the text.
bool on_boundary(std::string_view text, uint32_t offset) {
  // This test must come first, since the next line reads text[offset]. With the two bytes C3 A9 as
  // text, offsets 0 and 2 pass, while offset 1 fails because A9 & C0 is 80.
  if (offset > text.size()) return false;
  return offset == text.size() || (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80;
}

// Returns a view into the value, so the value must outlive the result. Numbers, objects, arrays
// and conditionals give nullopt.
std::optional<std::string_view> value_text(const LiteralValue& value) {
  if (value.is_string()) return value.as_string();
  if (value.is_token()) return value.token_value();
  return std::nullopt;
}

// The kind an entry gets when no utility matches its key; style_object_entries replaces it with
// Utility on a match.
StyleEntryKind default_kind(StyleSyntax syntax) {
  if (syntax == StyleSyntax::RecipeCall) return StyleEntryKind::RecipeVariant;
  if (syntax == StyleSyntax::PatternCall) return StyleEntryKind::PatternProp;
  return StyleEntryKind::Unknown;
}

}  // namespace

// A key is a condition if the system declares it, if it starts with '@', or if '&' stands anywhere
// in it, so ".dark &" counts although it does not begin with '&'.
bool is_condition_key(const system::System& system, std::string_view key) {
  return system.condition_set.contains(key) || key.starts_with('@') || key.find('&') != std::string_view::npos;
}

// Accepts "css", "Css" and longer names with that capitalised ending, such as "inputCss". The
// match is case-sensitive, so "inputcss" is an ordinary prop.
bool is_css_prop(std::string_view key) {
  return key == "css" || key == "Css" || (key.size() > 3 && key.ends_with("Css"));
}

// Index texts are built once and kept for later pushes: push_index(2) on an empty cache creates
// "0", "1" and "2", then pushes "2". Segments are views, so the cached strings have to stay in
// place while they are on the path.
void PathStack::push_index(size_t index) {
  while (indexes_.size() <= index) indexes_.push_back(std::to_string(indexes_.size()));
  segments_.push_back(indexes_[index]);
}

// Keeps a view of the sites and stores only their positions, so the array behind the span must
// outlive the map.
SpanMap::SpanMap(std::span<const extractor::PropertySite> sites) : sites_(sites) {
  by_hash_.reserve(sites.size());
  for (uint32_t i = 0; i < sites.size(); ++i) {
    const extractor::PropertySite& site = sites[i];
    const std::vector<std::string_view> path(site.path.begin(), site.path.end());
    auto& bucket = by_hash_[path_hash(site.origin.owner_index, owner_kind_of(site.origin), path)];
    bool replaced = false;
    for (uint32_t& held : bucket) {
      const extractor::PropertySite& other = sites_[held];
      if (other.origin.owner_index == site.origin.owner_index &&
          owner_kind_of(other.origin) == owner_kind_of(site.origin) && other.path == site.path) {
        // When two sites share owner and path, the later one takes over the slot. A bucket
        // therefore holds at most one position per distinct owner and path, and find can return
        // its first match.
        held = i;
        replaced = true;
        break;
      }
    }
    if (!replaced) bucket.push_back(i);
  }
}

// Returns null if no site was extracted at that path; callers then fall back to the owner's span.
// The pointer refers into the caller's site array.
const extractor::PropertySite* SpanMap::find(uint32_t owner_index, OwnerKind owner_kind,
                                             std::span<const std::string_view> path) const {
  const auto it = by_hash_.find(path_hash(owner_index, owner_kind, path));
  if (it == by_hash_.end()) return nullptr;
  for (const uint32_t i : it->second) {
    const extractor::PropertySite& site = sites_[i];
    if (site.origin.owner_index == owner_index && owner_kind_of(site.origin) == owner_kind &&
        same_path(site.path, path)) {
      return &site;
    }
  }
  return nullptr;
}

// ---- levels

bool Walker::enter() {
  // A false result means the depth was not raised, so the caller must return at once without
  // calling leave(). The too_deep_ flag is set here so that a cut-off walk can be told from a
  // complete one.
  if (depth_ >= kMaxNestingDepth) {
    too_deep_ = true;
    return false;
  }
  ++depth_;
  return true;
}

// The answer depends on path_ as it is now, so callers must have pushed every segment down to the
// value in question.
const extractor::PropertySite* Walker::span_record() const {
  return spans_.find(owner_.index, owner_.kind, path_.view());
}

// ---- usages

void Walker::add_usage(UsageKind kind, std::string_view name, const SourceRange& range) {
  out_.usages.push_back(Usage{kind, std::string(name), range});
}

// Condition keys record no usage themselves; the walk goes through them to the properties below. A
// condition whose value is not an object adds nothing.
void Walker::style_object_usages(std::span<const LiteralEntry> entries) {
  if (!enter()) return;
  for (const LiteralEntry& e : entries) {
    if (!is_condition_key(context_.system, e.key)) {
      property_usages(e.key, e.value);
    } else if (e.value.is_object()) {
      style_object_usages(e.value.entries());
    }
  }
  leave();
}

// Differs from style_object_usages in its css props, whose object, or the objects in their array,
// are read as style objects. Conditions go back into this function, so css props nested under a
// condition are still recognised.
void Walker::jsx_props_usages(std::span<const LiteralEntry> props) {
  if (!enter()) return;
  for (const LiteralEntry& e : props) {
    if (is_css_prop(e.key)) {
      if (e.value.is_object()) {
        style_object_usages(e.value.entries());
      } else if (e.value.is_array()) {
        for (const LiteralValue& item : e.value.items()) {
          if (item.is_object()) style_object_usages(item.entries());
        }
      }
    } else if (!is_condition_key(context_.system, e.key)) {
      property_usages(e.key, e.value);
    } else if (e.value.is_object()) {
      jsx_props_usages(e.value.entries());
    }
  }
  leave();
}

// Adds one Property usage per non-null leaf, all under the name of the outermost key. For { base:
// "red", _hover: ["blue", "green"] } the leaves come out as red, blue, green, giving three usages
// of the same property.
void Walker::property_usages(std::string_view key, const LiteralValue& value) {
  std::string_view name = key;
  if (context_.registry != nullptr && context_.registry->shorthands_enabled) {
    name = utility::resolve_shorthand(*context_.registry, key);
  }
  // Leaves in order without recursion: objects, arrays and alternatives
  // pass their members on under the same name.
  std::vector<const LiteralValue*> stack{&value};
  while (!stack.empty()) {
    const LiteralValue* v = stack.back();
    stack.pop_back();
    switch (v->kind()) {
      case Kind::Null: break;
      case Kind::Object:
        // Members are pushed in reverse because the stack hands back the last one first; this
        // keeps the output in source order.
        for (auto it = v->entries().rbegin(); it != v->entries().rend(); ++it) stack.push_back(&it->value);
        break;
      case Kind::Array:
        for (auto it = v->items().rbegin(); it != v->items().rend(); ++it) stack.push_back(&*it);
        break;
      case Kind::Conditional:
        for (auto it = v->branches().rbegin(); it != v->branches().rend(); ++it) stack.push_back(&*it);
        break;
      default: property_leaf_usages(key, name, *v); break;
    }
  }
}

// The Property usage uses the resolved name, whereas the atoms below are built from the key as
// written. Only string leaves can add further usages, and only when a writer is present.
void Walker::property_leaf_usages(std::string_view key, std::string_view name, const LiteralValue& leaf) {
  add_usage(UsageKind::Property, name, owner_.range);
  if (!leaf.is_string() || context_.writer == nullptr) return;
  const std::string_view text = leaf.as_string();
  std::vector<std::string_view> pieces;
  if (is_first_that_works(text)) {
    if (auto args = split_first_that_works_args(text)) pieces = std::move(*args);
  }
  // Covers plain text as well as a first-that-works call whose arguments could not be split: the
  // whole text is then treated as a single piece.
  if (pieces.empty()) pieces.push_back(text);
  // One declaration per piece, written under the key as the user wrote it.
  absl::flat_hash_set<std::pair<uint8_t, std::string>> seen;
  for (const std::string_view piece : pieces) {
    stylesheet::RequirementCollector collector(*context_.writer, context_.keyframes);
    stylesheet::record_atom_requirements(
        collector, encoder::make_atom(std::string(key), encoder::AtomValue::str(std::string(piece)), {}, false));
    for (stylesheet::TypedRequirement& r : collector.take()) {
      UsageKind kind = UsageKind::Token;
      switch (r.kind) {
        case stylesheet::RequirementKind::Token: kind = UsageKind::Token; break;
        case stylesheet::RequirementKind::Keyframe: kind = UsageKind::Keyframe; break;
        case stylesheet::RequirementKind::Composition: kind = UsageKind::Composition; break;
        // This continue moves on to the next requirement in the for loop, so utilities are not
        // reported as usages.
        case stylesheet::RequirementKind::Utility: continue;
      }
      // Duplicates are dropped by kind and name across the pieces of one leaf. Another leaf of the
      // same property starts with a fresh set and can report the same token again.
      if (seen.emplace(static_cast<uint8_t>(kind), r.name).second) add_usage(kind, r.name, owner_.range);
    }
  }
}

// ---- entries

StyleEntry Walker::entry_at(std::string_view key, const LiteralValue& value, StyleSyntax syntax) {
  // Expects the key to be on path_ already, since both the stored path and the span lookup read
  // it. The kind is left for the caller to set.
  StyleEntry entry;
  entry.path = path_.texts();
  entry.name = std::string(key);
  entry.source_value = literal::literal_to_json_value(value);
  entry.resolved_value = entry.source_value;
  entry.owner_index = owner_.index;
  entry.owner_kind = owner_.kind;
  entry.syntax = syntax;
  if (const extractor::PropertySite* record = span_record()) {
    entry.span = record->span;
    entry.range = source_range_at(lines_, record->span);
    entry.key_span = record->key_span;
    entry.value_span = record->value_span;
    // Only a site written in the plain form is marked fixable; entries without a site never reach
    // this line.
    entry.fixable = record->form == extractor::PropertySiteForm::Plain;
    entry.origin = EntryOrigin::Local;
  } else {
    // Without a site the entry borrows the owner's span and range, gets no key or value span from
    // here, and is marked Generated.
    entry.span = owner_.span;
    entry.range = owner_.range;
    entry.origin = EntryOrigin::Generated;
  }
  return entry;
}

// Produces entries in source order, a condition before the entries nested in it. Every branch of
// the loop pops the key it pushed, including those that end in continue; a missed pop would shift
// the lookups of all later keys.
void Walker::style_object_entries(std::span<const LiteralEntry> entries, StyleSyntax syntax,
                                  const TextMap<bool>* pattern_props) {
  if (!enter()) return;
  const utility::UtilityRegistry* registry = context_.registry;
  for (const LiteralEntry& e : entries) {
    const std::string_view key = e.key;
    const LiteralValue& value = e.value;
    path_.push(key);
    // A css prop gets no entry of its own, only its contents do. They are walked as JsxStyleProp,
    // so this branch does not fire again further down.
    if (syntax == StyleSyntax::JsxProp && is_css_prop(key) && (value.is_array() || value.is_object())) {
      if (value.is_object()) {
        style_object_entries(value.entries(), StyleSyntax::JsxStyleProp, pattern_props);
      } else {
        for (size_t i = 0; i < value.items().size(); ++i) {
          const LiteralValue& item = value.items()[i];
          if (!item.is_object()) continue;
          path_.push_index(i);
          // The array index is part of the path, so the color in css={[a, { color }]} is looked up
          // as css, 1, color. Items that are not objects are skipped but still count towards the
          // index.
          style_object_entries(item.entries(), StyleSyntax::JsxStyleProp, pattern_props);
          path_.pop();
        }
      }
      path_.pop();
      continue;
    }

    if (is_condition_key(context_.system, key)) {
      StyleEntry entry = entry_at(key, value, syntax);
      // Conditions known only by name, such as a declared "_hover", become Condition; anything
      // with '&' or a leading '@' becomes Selector, even if the system also declares it.
      const bool selector = key.starts_with('&') || key.starts_with('@') || key.find('&') != std::string_view::npos;
      entry.kind = selector ? StyleEntryKind::Selector : StyleEntryKind::Condition;
      out_.style_entries.push_back(std::move(entry));
      if (value.is_object()) style_object_entries(value.entries(), syntax, pattern_props);
      path_.pop();
      continue;
    }

    // A pattern's own props take their mode from its table, at the top level only.
    uint8_t mode = 2;
    if (pattern_props != nullptr && !pattern_props->empty() && path_.size() == 1) {
      if (auto it = pattern_props->find(key); it != pattern_props->end()) mode = it->second ? 1 : 0;
    }
    StyleEntry entry = entry_at(key, value, syntax);
    entry.kind = mode == 0 ? StyleEntryKind::PatternProp : default_kind(syntax);
    std::optional<CategoryInfo> info;
    if (registry != nullptr && mode != 0) {
      const std::string_view resolved = registry->shorthands_enabled ? utility::resolve_shorthand(*registry, key) : key;
      if (mode == 2 && resolved != key) {
        entry.canonical_name = std::string(resolved);
        entry.shorthand_of = std::string(resolved);
      }
      if (utility::find_utility(*registry, key)) {
        entry.kind = StyleEntryKind::Utility;
        // info is set for every matching utility, even one without a token category.
        // collect_value_spans relies on that difference to choose how it looks up the token.
        info.emplace();
        info->key = key;
        const auto utility = registry->utilities.find(resolved);
        if (utility != registry->utilities.end() && utility->second.token_category) {
          info->category = tokens::parse_token_category(*utility->second.token_category);
        }
      }
    }
    collect_value_spans(value, info, entry.value_spans);
    out_.style_entries.push_back(std::move(entry));
    path_.pop();
  }
  leave();
}

// Adds one span per string or token leaf that has its own site with a value span; other leaves are
// left out. Object keys and array indexes extend the path, so { base: "a", _hover: "b" } under
// color is looked up as color, base and color, _hover.
void Walker::collect_value_spans(const LiteralValue& value, const std::optional<CategoryInfo>& info,
                                 std::vector<ValueSpan>& out) {
  if (!enter()) return;
  if (value.is_object()) {
    for (const LiteralEntry& e : value.entries()) {
      path_.push(e.key);
      collect_value_spans(e.value, info, out);
      path_.pop();
    }
  } else if (value.is_array()) {
    for (size_t i = 0; i < value.items().size(); ++i) {
      path_.push_index(i);
      collect_value_spans(value.items()[i], info, out);
      path_.pop();
    }
  } else if (const std::optional<std::string_view> text = value_text(value)) {
    const extractor::PropertySite* record = span_record();
    if (record != nullptr && record->value_span) {
      ValueSpan span{std::string(*text), std::nullopt, *record->value_span};
      const tokens::DesignTokenDictionary* dictionary = context_.tokens;
      if (info && dictionary != nullptr) {
        if (info->category) {
          span.token = dictionary->parse_token_path_with_alpha(*info->category, *text);
        } else if (const tokens::DesignToken* token =
                       utility::utility_value_token(*context_.registry, info->key, *text)) {
          span.token = dictionary->token_match_record(*token, std::nullopt);
        }
      }
      out.push_back(std::move(span));
    }
  }
  leave();
}

void Walker::style_object(std::span<const LiteralEntry> entries, StyleSyntax syntax,
                          const TextMap<bool>* pattern_props) {
  style_object_usages(entries);
  style_object_entries(entries, syntax, pattern_props);
}

// With slots, each member of the value is a slot holding its own style object, and the slot name
// joins the path. Without slots the value itself is the style object.
template <class Visit>
void Walker::walk_recipe_styles(const LiteralValue& value, bool slots, Visit& visit) {
  if (!value.is_object()) return;
  if (!slots) return visit(value.entries());
  for (const LiteralEntry& slot : value.entries()) {
    if (!slot.value.is_object()) continue;
    path_.push(slot.key);
    visit(slot.value.entries());
    path_.pop();
  }
}

// Calls visit once for each style object in a recipe, with path_ set to its place: base,
// variants/size/sm or compoundVariants/0/css, plus the slot name if slots are on. Other config
// keys are ignored. The nesting here is fixed, so no depth check is needed before visit.
template <class Visit>
void Walker::walk_recipe_config(std::span<const LiteralEntry> config, bool slots, Visit visit) {
  for (const LiteralEntry& e : config) {
    path_.push(e.key);
    if (e.key == "base") {
      walk_recipe_styles(e.value, slots, visit);
    } else if (e.key == "variants" && e.value.is_object()) {
      for (const LiteralEntry& variant : e.value.entries()) {
        if (!variant.value.is_object()) continue;
        path_.push(variant.key);
        for (const LiteralEntry& option : variant.value.entries()) {
          path_.push(option.key);
          walk_recipe_styles(option.value, slots, visit);
          path_.pop();
        }
        path_.pop();
      }
    } else if (e.key == "compoundVariants" && e.value.is_array()) {
      for (size_t i = 0; i < e.value.items().size(); ++i) {
        const LiteralValue& compound = e.value.items()[i];
        const LiteralValue* css = compound.is_object() ? compound.find("css") : nullptr;
        // Compounds without a css member are skipped, but i still counts them, so the index in the
        // path matches the position in the array.
        if (css == nullptr) continue;
        path_.push_index(i);
        path_.push("css");
        walk_recipe_styles(*css, slots, visit);
        path_.pop();
        path_.pop();
      }
    }
    path_.pop();
  }
}

void Walker::recipe_config_style_entries(std::span<const LiteralEntry> config, bool slots) {
  walk_recipe_config(config, slots,
                     [this](std::span<const LiteralEntry> style) { style_object(style, StyleSyntax::RecipeCall); });
}

// Arrays may be nested and each level adds its index. Branches of a conditional add no segment, so
// all of them are looked up under the path of the conditional itself.
void Walker::value_style_entries(const LiteralValue& value) {
  if (!enter()) return;
  if (value.is_object()) {
    style_object(value.entries(), StyleSyntax::CssCall);
  } else if (value.is_array()) {
    for (size_t i = 0; i < value.items().size(); ++i) {
      path_.push_index(i);
      value_style_entries(value.items()[i]);
      path_.pop();
    }
  } else if (value.is_conditional()) {
    for (const LiteralValue& branch : value.branches()) value_style_entries(branch);
  }
  leave();
}

// ---- token references

bool Walker::is_style_prop(const TokenRefPolicy& policy, std::string_view key) const {
  if (policy.mode <= 1) return true;
  if (policy.mode == 3 && policy.pattern_props != nullptr && !policy.pattern_props->empty()) {
    if (auto it = policy.pattern_props->find(key); it != policy.pattern_props->end()) return it->second;
  }
  static const system::StylePropPolicy general;
  return system::is_style_prop(general, context_.system, key);
}

void Walker::style_object_token_refs(const TokenRefPolicy& policy, std::span<const LiteralEntry> entries) {
  if (!enter()) return;
  for (const LiteralEntry& e : entries) {
    // Excluded keys are dropped with everything below them. The policy is passed on through
    // conditions, so the exclusion holds at nested levels too.
    if (policy.mode == 2 && policy.excluded != nullptr && policy.excluded->contains(e.key)) continue;
    path_.push(e.key);
    if (policy.mode >= 2 && is_css_prop(e.key)) {
      // Switching to mode 0 makes every non-condition key below a css prop count as a style
      // property, and turns off the exclusion and the pattern table for that subtree.
      nested_value_token_refs(TokenRefPolicy{0, policy.pattern_props, policy.excluded}, e.value);
    } else if (is_condition_key(context_.system, e.key)) {
      nested_value_token_refs(policy, e.value);
    } else if (is_style_prop(policy, e.key)) {
      property_value_token_refs(e.value);
    }
    path_.pop();
  }
  leave();
}

// Finds the style objects inside a condition or css value, through arrays and conditionals, and
// hands them back to style_object_token_refs. A bare string at this level belongs to no property
// and is not searched.
void Walker::nested_value_token_refs(const TokenRefPolicy& policy, const LiteralValue& value) {
  if (!enter()) return;
  if (value.is_object()) {
    style_object_token_refs(policy, value.entries());
  } else if (value.is_array()) {
    for (size_t i = 0; i < value.items().size(); ++i) {
      path_.push_index(i);
      nested_value_token_refs(policy, value.items()[i]);
      path_.pop();
    }
  } else if (value.is_conditional()) {
    for (const LiteralValue& branch : value.branches()) nested_value_token_refs(policy, branch);
  }
  leave();
}

// Below an accepted property, keys are no longer filtered: every string at any level is searched
// as a value of that property, up to the depth limit.
void Walker::property_value_token_refs(const LiteralValue& value) {
  if (!enter()) return;
  if (value.is_string()) {
    token_refs_in_string(value.as_string());
  } else if (value.is_object()) {
    for (const LiteralEntry& e : value.entries()) {
      path_.push(e.key);
      property_value_token_refs(e.value);
      path_.pop();
    }
  } else if (value.is_array()) {
    for (size_t i = 0; i < value.items().size(); ++i) {
      path_.push_index(i);
      property_value_token_refs(value.items()[i]);
      path_.pop();
    }
  } else if (value.is_conditional()) {
    for (const LiteralValue& branch : value.branches()) property_value_token_refs(branch);
  }
  leave();
}

void Walker::token_refs_in_string(std::string_view text) {
  if (context_.tokens == nullptr) return;
  const std::vector<utility::TokenReferenceSpan> refs = utility::token_references_in(text, *context_.tokens);
  if (refs.empty()) return;
  const extractor::PropertySite* record = span_record();
  std::optional<uint32_t> base;
  if (record != nullptr && record->value_span) {
    const Span vs = *record->value_span;
    // The end check also proves that the span lies within the source, so substr cannot throw.
    // Spans that would cut a UTF-8 character are not searched.
    if (vs.end >= vs.start && on_boundary(source_, vs.start) && on_boundary(source_, vs.end)) {
      // The value span may include more than the text, such as quotes. If it starts at 10 and the
      // text is found 1 byte in, base is 11, and a reference at 4 to 10 in the text becomes 15 to
      // 21. Text that differs from its source spelling, for example through escapes, is not found
      // and leaves base empty.
      const size_t found = source_.substr(vs.start, vs.end - vs.start).find(text);
      if (found != std::string_view::npos) base = vs.start + static_cast<uint32_t>(found);
    }
  }
  constexpr uint64_t kMax = std::numeric_limits<uint32_t>::max();
  for (const utility::TokenReferenceSpan& ref : refs) {
    Span span = owner_.span;
    if (record != nullptr && record->value_span) {
      span = *record->value_span;
      // The sums are made in 64 bits, so an offset too large for uint32_t fails the test instead
      // of wrapping. The span then stays the whole value, and without a value span it stays the
      // owner's.
      if (base && uint64_t{*base} + ref.start <= kMax && uint64_t{*base} + ref.end <= kMax) {
        span = Span{*base + ref.start, *base + ref.end};
      }
    }
    out_.token_refs.push_back(build_token_ref(ref.path, span, true, false, lines_, context_.tokens));
  }
}

// Unlike recipe_config_style_entries, this only collects token references. Mode 1 takes every key
// that is not a condition as a style property.
void Walker::recipe_config_token_refs(std::span<const LiteralEntry> config, bool slots) {
  walk_recipe_config(config, slots, [this](std::span<const LiteralEntry> style) {
    style_object_token_refs(TokenRefPolicy{1}, style);
  });
}

void Walker::value_token_refs(const LiteralValue& value) {
  if (!enter()) return;
  if (value.is_object()) {
    style_object_token_refs(TokenRefPolicy{0}, value.entries());
  } else if (value.is_array()) {
    for (size_t i = 0; i < value.items().size(); ++i) {
      path_.push_index(i);
      value_token_refs(value.items()[i]);
      path_.pop();
    }
  } else if (value.is_conditional()) {
    for (const LiteralValue& branch : value.branches()) value_token_refs(branch);
  }
  leave();
}

// The category is the part before the first dot, so "colors.red.500" gives "colors"; a path
// without a dot sets none. An unknown path still yields a reference, with resolved not set here.
TokenRef build_token_ref(std::string_view path, Span span, bool needs_css_var, bool is_var,
                         const extractor::LineIndex& lines, const tokens::DesignTokenDictionary* dictionary) {
  TokenRef ref;
  ref.path = std::string(path);
  if (const size_t dot = path.find('.'); dot != std::string_view::npos) ref.category = std::string(path.substr(0, dot));
  ref.span = span;
  ref.range = source_range_at(lines, span);
  ref.needs_css_var = needs_css_var;
  ref.is_var = is_var;
  if (dictionary != nullptr) {
    if (const tokens::DesignToken* token = dictionary->token_at_path(path)) {
      ref.resolved = true;
      ref.token = dictionary->token_match_record(*token, std::nullopt);
    }
  }
  return ref;
}

namespace {

// Anything that is not an object is a leaf, arrays included. The leaf test precedes the depth
// test, so a leaf at the limit is still recorded while an object there is dropped.
void leaf_conditions(const Json& value, std::vector<std::string>& stack, const system::System& system,
                     std::vector<LeafConditions>& out, uint32_t depth) {
  if (!value.is_object()) {
    bool important = false;
    if (value.is_string()) important = split_important(value.get_ref<const std::string&>()).has_value();
    out.push_back(LeafConditions{stack, important});
    return;
  }
  if (depth >= kMaxNestingDepth) return;
  for (auto it = value.begin(); it != value.end(); ++it) {
    const std::string& key = it.key();
    // "base" adds no condition. With "_hover" declared, { base: "red", _hover: { base: "blue" } }
    // gives one leaf with an empty list and one with "_hover". Keys that are neither "base" nor a
    // condition are skipped with their contents.
    if (key == "base") {
      leaf_conditions(it.value(), stack, system, out, depth + 1);
    } else if (is_condition_key(system, key)) {
      stack.push_back(key);
      leaf_conditions(it.value(), stack, system, out, depth + 1);
      stack.pop_back();
    }
  }
}

}  // namespace

// The stack is taken by value and may already hold outer conditions, which then lead every result;
// the caller's own list is not changed by the walk.
std::vector<LeafConditions> collect_leaf_conditions(const Json& value, std::vector<std::string> stack,
                                                    const system::System& system) {
  std::vector<LeafConditions> out;
  leaf_conditions(value, stack, system, out, 0);
  return out;
}

}  // namespace korvo::compiler::inspection
