/*
 * Builds the inspection report for one source file. inspect_source extracts the calls and JSX
 * elements, then leads one Walker over them twice: first for usages and style entries, later for
 * token references. The walker carries a current owner and path, so the owner is set before each
 * call or element and every path push needs its pop. The condition-order check runs between the
 * passes, on the style entries of the first. Last, the extraction's names are moved into the
 * report, so whatever reads them has to come earlier.
 */
#include "lib/compiler/inspection.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "absl/container/flat_hash_map.h"
#include "lib/compiler/inspection_walkers.h"
#include "lib/extractor/extract.h"
#include "lib/project/style_diagnostics.h"
#include "lib/shared/content_hash.h"
#include "lib/stylesheet/sort.h"
#include "lib/system/recipe_index.h"

namespace korvo::compiler {
namespace {

using extractor::MatchCategory;
using inspection::LiteralEntry;
using inspection::LiteralValue;
using inspection::Owner;
using inspection::TokenRefPolicy;
using inspection::Walker;

// A plain cast would wrap index 4294967296 to 0 and make it look like the first item; here it
// stays at the largest uint32_t.
uint32_t saturate(size_t index) {
  return static_cast<uint32_t>(std::min<size_t>(index, std::numeric_limits<uint32_t>::max()));
}

// Null stands both for an index past the end and for an argument that has no extracted value.
const LiteralValue* arg_at(const extractor::ExtractedCall& call, size_t index) {
  if (index >= call.args.size() || !call.args[index]) return nullptr;
  return &*call.args[index];
}

const LiteralValue* object_arg(const extractor::ExtractedCall& call, size_t index) {
  const LiteralValue* arg = arg_at(call, index);
  return arg != nullptr && arg->is_object() ? arg : nullptr;
}

// One of the four keys at the top level is enough, whatever its value: `{base: {}}` is a recipe
// config, `{color: "red"}` is not.
bool is_recipe_config(const LiteralValue& value) {
  for (const LiteralEntry& e : value.entries()) {
    if (e.key == "base" || e.key == "variants" || e.key == "defaultVariants" || e.key == "compoundVariants") {
      return true;
    }
  }
  return false;
}

// The table is borrowed from the pattern entry. Null means either an unknown pattern or one
// without a table.
const TextMap<bool>* pattern_props_of(const system::PatternTableEntry* pattern) {
  return pattern != nullptr ? pattern->property_kinds.get() : nullptr;
}

// The first entry named "defaultProps" of the options after the style argument.
const LiteralValue* default_props(const extractor::ExtractedCall& call, size_t style_index) {
  const LiteralValue* options = object_arg(call, style_index + 1);
  if (options == nullptr) return nullptr;
  const LiteralValue* props = options->find("defaultProps");
  return props != nullptr && props->is_object() ? props : nullptr;
}

// The options follow the style argument directly, so default_props looks at argument 1 for a
// factory member and at argument 2 otherwise.
size_t style_index_of(const extractor::ExtractedCall& call) { return call.factory_member ? 0 : 1; }

// The two passes over the same owners and values: usages with style entries
// first, token references after them.
enum class Pass : uint8_t { Entries, TokenRefs };

// One style object at the walker's path.
void walk_style(Walker& walker, Pass pass, std::span<const LiteralEntry> style) {
  if (pass == Pass::Entries) return walker.style_object(style, StyleSyntax::CssCall);
  walker.style_object_token_refs(TokenRefPolicy{0}, style);
}

// `slots` is true only for `sva`; `cva` and the config of a JSX factory call pass false.
void walk_recipe_config(Walker& walker, Pass pass, std::span<const LiteralEntry> config, bool slots) {
  if (pass == Pass::Entries) return walker.recipe_config_style_entries(config, slots);
  walker.recipe_config_token_refs(config, slots);
}

// Walks each object-valued entry as a style object under its own key: keyframes `{from: {...}, to:
// {...}}` are walked at the paths `from` and `to`. An empty `keys` lets every key through;
// otherwise unlisted keys are skipped.
void walk_keyed_objects(Walker& walker, Pass pass, const LiteralValue& arg, std::span<const std::string_view> keys) {
  for (const LiteralEntry& e : arg.entries()) {
    if (!e.value.is_object()) continue;
    if (!keys.empty() && std::find(keys.begin(), keys.end(), e.key) == keys.end()) continue;
    // The path is shared by all walks, so a push without its pop would put this key in front of
    // everything recorded later.
    walker.path().push(e.key);
    walk_style(walker, pass, e.value.entries());
    walker.path().pop();
  }
}

constexpr std::string_view kViewTransitionParts[] = {"old", "new", "group", "imagePair"};

// Runs once per pass for the same call, so usages are added only in the Entries pass; otherwise
// each would be recorded twice. A new kind of call needs a branch for both passes.
void walk_call(Walker& walker, Pass pass, const system::System& system, const extractor::ExtractedCall& call,
               const SourceRange& range) {
  const bool entries = pass == Pass::Entries;
  switch (call.category) {
    case MatchCategory::Recipe:
      if (entries) walker.add_usage(UsageKind::Recipe, call.name, range);
      return;
    // Nothing to walk: inspect_source records token references straight from the extraction's own
    // list.
    case MatchCategory::Tokens: return;
    case MatchCategory::Pattern: {
      if (entries) walker.add_usage(UsageKind::Pattern, call.name, range);
      const LiteralValue* props = object_arg(call, 0);
      if (props == nullptr) return;
      const TextMap<bool>* table = pattern_props_of(system::pattern_table_lookup(system.pattern_table, call.name));
      if (entries) return walker.style_object_entries(props->entries(), StyleSyntax::PatternCall, table);
      return walker.style_object_token_refs(TokenRefPolicy{3, table}, props->entries());
    }
    case MatchCategory::Jsx: {
      if (entries && call.recipe_name) walker.add_usage(UsageKind::Recipe, *call.recipe_name, range);
      const size_t style_index = style_index_of(call);
      if (const LiteralValue* style = object_arg(call, style_index)) {
        // The style argument of a factory call may be a plain style object or a recipe config, and
        // only its keys tell which.
        if (is_recipe_config(*style)) {
          walk_recipe_config(walker, pass, style->entries(), false);
        } else {
          walk_style(walker, pass, style->entries());
        }
      }
      const LiteralValue* props = default_props(call, style_index);
      if (props == nullptr) return;
      // The return for missing props comes before this push, so the pop at the end of the case
      // always has its partner.
      walker.path().push("defaultProps");
      if (entries) {
        walker.jsx_props_usages(props->entries());
        walker.style_object_entries(props->entries(), StyleSyntax::JsxProp);
      } else {
        // The policy below takes the address of this set, so it has to be a named local that
        // outlives the call. Without a recipe name it stays empty.
        absl::flat_hash_set<std::string_view> variants;
        if (call.recipe_name) {
          const std::string_view recipe = *call.recipe_name;
          variants = system::recipe_index_entries(system.recipe_index, std::span<const std::string_view>(&recipe, 1));
        }
        walker.style_object_token_refs(TokenRefPolicy{2, nullptr, &variants}, props->entries());
      }
      walker.path().pop();
      return;
    }
    // This category covers several functions, which are told apart by name below the switch.
    case MatchCategory::Css: break;
  }
  const std::string_view name = call.name;
  if (name == "css") {
    // `css` can take several style arguments; one without an extracted value is skipped and the
    // others are still walked.
    for (const std::optional<LiteralValue>& arg : call.args) {
      if (!arg) continue;
      if (entries) {
        walker.value_style_entries(*arg);
      } else {
        walker.value_token_refs(*arg);
      }
    }
  } else if (name == "cva" || name == "sva") {
    if (const LiteralValue* config = object_arg(call, 0))
      walk_recipe_config(walker, pass, config->entries(), name == "sva");
  } else if (name == "keyframes") {
    if (const LiteralValue* frames = object_arg(call, 0)) walk_keyed_objects(walker, pass, *frames, {});
  } else if (name == "positionTry" || name == "viewTransition") {
    const LiteralValue* first = arg_at(call, 0);
    if (first == nullptr) return;
    // A string refers to a definition by name and counts as a usage; an object is the definition
    // itself and is walked for its styles. In the TokenRefs pass a string matches neither branch
    // and adds nothing.
    if (first->is_string() && entries) {
      walker.add_usage(name == "positionTry" ? UsageKind::PositionTry : UsageKind::ViewTransition, first->as_string(),
                       range);
    } else if (first->is_object()) {
      if (name == "positionTry") {
        walk_style(walker, pass, first->entries());
      } else {
        walk_keyed_objects(walker, pass, *first, kViewTransitionParts);
      }
    }
  }
}

ComponentEntry component_entry(const system::System& system, const extractor::ExtractedJsx& jsx,
                               const SourceRange& range) {
  ComponentEntry entry;
  entry.name = jsx.name;
  entry.span = jsx.span;
  entry.range = range;
  // An element name can match several recipes; the first one is used, and the slot is looked up in
  // that recipe alone.
  const system::RecipeNames recipes = system::match_recipe_names(system.recipe_index, jsx.name);
  if (!recipes.empty()) {
    entry.recipe = std::string(recipes.front());
    if (auto slot = system::lookup_slot_recipe_element(system.recipe_index, recipes.front(), jsx.name)) {
      entry.slot = std::string(*slot);
    }
  }
  // The kind follows the extractor's verdict and not the recipe match above, so an entry can carry
  // a recipe name without being of a recipe kind.
  if (jsx.kind == extractor::JsxKind::Recipe) {
    entry.kind = entry.slot ? ComponentEntryKind::SlotRecipe : ComponentEntryKind::Recipe;
  } else if (jsx.kind == extractor::JsxKind::Pattern) {
    entry.kind = ComponentEntryKind::Pattern;
    // The lookup goes by element name, while the entry gets the name the pattern has in the table.
    if (const system::PatternTableEntry* pattern = system::pattern_table_lookup(system.pattern_table, jsx.name)) {
      entry.pattern = pattern->name;
    }
  }
  return entry;
}

// ---- the condition-order check

struct Occurrence {
  std::vector<std::string_view> others;  // the entry's path segments that are no conditions
  std::vector<std::string> conditions;
  // Borrowed, like the views in `others` and `property`: the list of style entries must not grow
  // or move while occurrences exist.
  const StyleEntry* entry = nullptr;
  std::string_view property;
  // With `leaf`, the place in the source: where the entry starts, then the position of the leaf
  // within its value.
  uint32_t start = 0;
  uint32_t leaf = 0;
  bool important = false;
};

std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& text : texts) {
    if (!out.empty()) out += ' ';
    out += text;
  }
  return out;
}

// Rules of equal sort keys and specificity are ordered by their selector
// text, so a condition written later may still come first in the sheet.
void check_condition_order(const system::System& system, const stylesheet::WriterContext& writer,
                           const std::vector<StyleEntry>& entries, Diagnostics& out) {
  std::vector<Occurrence> occurrences;
  for (const StyleEntry& entry : entries) {
    if (entry.kind != StyleEntryKind::Utility) continue;
    std::vector<std::string> conditions;
    std::vector<std::string_view> others;
    for (const std::string& segment : entry.path) {
      // Splits the path in two: conditions are compared for order, while the other segments must
      // be equal for two entries to be compared at all.
      if (inspection::is_condition_key(system, segment)) {
        conditions.push_back(segment);
      } else {
        others.push_back(segment);
      }
    }
    // One value can hold several leaves, each with its own list of conditions. A leaf with an
    // empty list is left out of the comparison.
    const std::vector<inspection::LeafConditions> leaves =
        inspection::collect_leaf_conditions(entry.source_value, std::move(conditions), system);
    for (size_t i = 0; i < leaves.size(); ++i) {
      if (leaves[i].conditions.empty()) continue;
      // The canonical name is preferred, so two spellings of one property fall into the same
      // group.
      occurrences.push_back(
          Occurrence{others, leaves[i].conditions, &entry,
                     entry.canonical_name ? std::string_view(*entry.canonical_name) : std::string_view(entry.name),
                     entry.span.start, saturate(i), leaves[i].important});
    }
  }
  // Source order is what gives "earlier" and "later" their meaning below; the stable sort keeps
  // ties in the order they were recorded.
  std::stable_sort(occurrences.begin(), occurrences.end(), [](const Occurrence& a, const Occurrence& b) {
    return std::pair(a.start, a.leaf) < std::pair(b.start, b.leaf);
  });

  // Only occurrences that agree on owner, other segments, property and
  // importance are compared: group them, in sorted order.
  const auto group_key = [](const Occurrence& o) {
    StableHasher h;
    h.add(o.entry->owner_index);
    h.add(static_cast<uint64_t>(o.entry->owner_kind));
    h.add(o.important ? 1 : 0);
    h.add_text(o.property);
    // The count goes in ahead of the segments, so lists of different length feed the hash
    // differently.
    h.add(o.others.size());
    for (std::string_view segment : o.others) h.add_text(segment);
    return h.finish();
  };
  const auto same_group = [](const Occurrence& a, const Occurrence& b) {
    return a.entry->owner_index == b.entry->owner_index && a.entry->owner_kind == b.entry->owner_kind &&
           a.important == b.important && a.property == b.property && a.others == b.others;
  };
  absl::flat_hash_map<uint64_t, std::vector<size_t>> earlier;
  for (size_t b = 0; b < occurrences.size(); ++b) {
    const Occurrence& later = occurrences[b];
    // A flat_hash_map moves its values when it grows, so this reference is good only until the
    // next insertion; nothing is inserted during the rest of the round.
    std::vector<size_t>& candidates = earlier[group_key(later)];
    for (const size_t a : candidates) {
      const Occurrence& first = occurrences[a];
      if (!same_group(first, later)) continue;
      const std::vector<std::string_view> a_conditions(first.conditions.begin(), first.conditions.end());
      const std::vector<std::string_view> b_conditions(later.conditions.begin(), later.conditions.end());
      const std::optional<std::strong_ordering> order =
          stylesheet::compare_rule_order(writer.conditions, a_conditions, b_conditions);
      // Only `greater` matters: the rule written first then sorts after the later one and wins
      // over it. With any other order, or none, there is nothing to warn about.
      if (!order || *order != std::strong_ordering::greater) continue;
      const std::string b_text = joined(later.conditions);
      const std::string a_text = joined(first.conditions);
      Diagnostic d =
          Diagnostic::warning("condition_order_by_text",
                              "`" + b_text + "` doesn't override `" + a_text + "` for `" + std::string(later.property) +
                                  "`. Both have the same specificity, so Korvo orders them by selector text and `" +
                                  a_text + "` comes last.");
      d.help =
          std::vector<std::string>{"To make `" + b_text + "` win where both match, nest it inside `" + a_text + "`."};
      d.span = later.entry->span;
      d.location = later.entry->range;
      out.push_back(std::move(d));
      // One warning per later occurrence. If A and B both beat C, only A, the first in the source,
      // is named.
      break;
    }
    // Added after the search, so an occurrence is not compared with itself, and added even when it
    // was warned about, since it may in turn beat a later one.
    candidates.push_back(b);
  }
}

}  // namespace

InspectionReport inspect_source(const system::System& system, extractor::CrossFileHost* host,
                                const config::UserConfig& config, std::string_view path, std::string_view source) {
  extractor::FileExtraction extraction =
      extractor::extract(source, path, system.extractor, {.host = host, .inspect = true, .keep_matched = true});
  const extractor::LineIndex lines(source);
  InspectionReport report;
  // The extractor's diagnostics come first and the checks below append theirs. Only this member is
  // taken here; the rest of the extraction is still needed.
  report.diagnostics = std::move(extraction.diagnostics);
  project::collect_style_diagnostics(system, extraction.calls, extraction.jsx, lines, report.diagnostics);
  // What a build of the file warns as it encodes each call.
  for (const extractor::ExtractedCall& call : extraction.calls) {
    if (auto warning = project::unextractable_argument_warning(system, call, lines)) {
      report.diagnostics.push_back(std::move(*warning));
    }
  }

  const tokens::DesignTokenDictionary* dictionary = system.extractor.token_dictionary.get();
  // Stays empty when the system has no class name registry; the condition-order check is then
  // skipped.
  std::optional<stylesheet::WriterContext> writer;
  if (const utility::UtilityRegistry* registry = system.class_name_registry()) {
    writer.emplace(stylesheet::build_writer_context(config, *registry, nullptr, dictionary));
  }
  const std::optional<stylesheet::KeyframeDefinitions> keyframes =
      stylesheet::merge_keyframes(config.theme.keyframes, {});
  // The context holds plain pointers to `writer` and `keyframes`, so both are declared before the
  // walker and live until the function returns.
  const inspection::InspectionContext context{system, system.utilities(), dictionary, writer ? &*writer : nullptr,
                                              keyframes ? &*keyframes : nullptr};
  const inspection::SpanMap spans(extraction.property_sites);
  Walker walker(context, lines, source, spans, report);

  std::vector<Owner> call_owners;
  // Reserved for all calls, so the references handed out while the vector fills stay valid.
  call_owners.reserve(extraction.calls.size());
  for (size_t i = 0; i < extraction.calls.size(); ++i) {
    const extractor::ExtractedCall& call = extraction.calls[i];
    const Span span{call.start, call.end};
    // Every call gets an owner, even if its walk adds nothing. Owner i thus belongs to call i in
    // the extraction and in the report, which the later loops rely on.
    call_owners.push_back(Owner{saturate(i), OwnerKind::Call, span, source_range_at(lines, span)});
    walker.set_owner(call_owners.back());
    walk_call(walker, Pass::Entries, system, call, call_owners.back().range);
  }

  std::vector<Owner> jsx_owners;
  jsx_owners.reserve(extraction.jsx.size());
  for (size_t i = 0; i < extraction.jsx.size(); ++i) {
    const extractor::ExtractedJsx& jsx = extraction.jsx[i];
    jsx_owners.push_back(Owner{saturate(i), OwnerKind::Jsx, jsx.span, source_range_at(lines, jsx.span)});
    const Owner& owner = jsx_owners.back();
    walker.set_owner(owner);
    // Recorded before the branches that `continue`, so each JSX element has its component entry.
    report.component_entries.push_back(component_entry(system, jsx, owner.range));
    const system::PatternTableEntry* pattern = jsx.kind == extractor::JsxKind::Pattern
                                                   ? system::pattern_table_lookup(system.pattern_table, jsx.name)
                                                   : nullptr;
    // This pass records only the usage of a recipe element and does not walk its props; the token
    // pass below does walk them.
    if (jsx.category == MatchCategory::Recipe) {
      walker.add_usage(UsageKind::Recipe, jsx.name, owner.range);
      continue;
    }
    if (jsx.category == MatchCategory::Pattern) {
      walker.add_usage(UsageKind::Pattern, jsx.name, owner.range);
      if (jsx.data.is_object()) {
        walker.style_object_entries(jsx.data.entries(), StyleSyntax::JsxProp, pattern_props_of(pattern));
      }
      continue;
    }
    if (jsx.data.is_object()) {
      walker.jsx_props_usages(jsx.data.entries());
      walker.style_object_entries(jsx.data.entries(), StyleSyntax::JsxProp, pattern_props_of(pattern));
    }
  }

  // Has to wait for both loops, because it compares style entries across the whole file.
  if (writer) check_condition_order(system, *writer, report.style_entries, report.diagnostics);

  // These references come from the extraction and not from the walks, and they are recorded even
  // without a dictionary. Each one gives a usage here and a token reference in the next loop.
  for (const extractor::TokenReference& ref : extraction.token_references) {
    walker.add_usage(UsageKind::Token, ref.path, source_range_at(lines, Span{ref.start, ref.end}));
  }
  for (const extractor::TokenReference& ref : extraction.token_references) {
    report.token_refs.push_back(
        inspection::build_token_ref(ref.path, Span{ref.start, ref.end}, ref.var_form, ref.is_var, lines, dictionary));
  }
  if (dictionary != nullptr) {
    for (size_t i = 0; i < extraction.calls.size(); ++i) {
      // The walker still has the owner set last in the first pass, so each owner is set again from
      // the saved list.
      walker.set_owner(call_owners[i]);
      walk_call(walker, Pass::TokenRefs, system, extraction.calls[i], call_owners[i].range);
    }
    for (size_t i = 0; i < extraction.jsx.size(); ++i) {
      const extractor::ExtractedJsx& jsx = extraction.jsx[i];
      if (!jsx.data.is_object()) continue;
      walker.set_owner(jsx_owners[i]);
      const bool pattern_element = jsx.kind == extractor::JsxKind::Pattern || jsx.category == MatchCategory::Pattern;
      // Looked up for every element here, whereas the first pass did so only for elements of kind
      // Pattern.
      const system::PatternTableEntry* pattern = system::pattern_table_lookup(system.pattern_table, jsx.name);
      const absl::flat_hash_set<std::string_view> variants = system::match_recipe_class_names(system, jsx.name);
      walker.style_object_token_refs(
          TokenRefPolicy{uint8_t(pattern_element ? 3 : 2), pattern_props_of(pattern), &variants}, jsx.data.entries());
    }
  }
  // Asked once after both passes, so a file gets a single warning however many values are too
  // deep.
  if (walker.too_deep()) {
    report.diagnostics.push_back(Diagnostic::warning(
        "inspection_value_too_deep", "a style value in `" + std::string(path) + "` is nested deeper than " +
                                         std::to_string(kMaxNestingDepth) +
                                         " levels; the inspection leaves out what lies below that depth"));
  }

  report.calls.reserve(extraction.calls.size());
  for (size_t i = 0; i < extraction.calls.size(); ++i) {
    // From here on names and aliases are moved out of the extraction, so no walk or lookup by name
    // may follow.
    extractor::ExtractedCall& call = extraction.calls[i];
    InspectedCall out{std::move(call.name), std::move(call.alias), {},
                      call_owners[i].span,  call_owners[i].range,  call.category};
    out.data.reserve(call.args.size());
    for (const std::optional<LiteralValue>& arg : call.args) {
      // An argument without an extracted value keeps its place as an empty one: if the first of
      // two is unknown, the second is still `data[1]`.
      out.data.push_back(InspectedArg{arg ? std::optional<Json>(literal::literal_to_json_value(*arg)) : std::nullopt});
    }
    report.calls.push_back(std::move(out));
  }
  report.jsx.reserve(extraction.jsx.size());
  for (size_t i = 0; i < extraction.jsx.size(); ++i) {
    extractor::ExtractedJsx& jsx = extraction.jsx[i];
    report.jsx.push_back(InspectedJsx{std::move(jsx.name), std::move(jsx.alias),
                                      literal::literal_to_json_value(jsx.data), jsx.span, jsx_owners[i].range,
                                      jsx.category, jsx.kind});
  }
  report.dynamic_values.reserve(extraction.dynamic_sites.size());
  for (extractor::DynamicSite& site : extraction.dynamic_sites) {
    const Span span{site.start, site.end};
    // The cast carries over the bare number, so both enums must keep the same values in the same
    // order; the compiler would not notice a mismatch.
    report.dynamic_values.push_back(DynamicValue{static_cast<DynamicValueKind>(site.kind), std::move(site.path), span,
                                                 source_range_at(lines, span)});
  }
  return report;
}

}  // namespace korvo::compiler
