/*
 * Turns one file's extracted calls and JSX usages into atoms, recipe usage and definitions, all
 * gathered in one EncodingState. encode_file_usage drives a UsageEncoder through the calls, then
 * the JSX usages, then finish, and each step first flushes the reports that the step before it
 * left in the sink. transform_file_atoms works on the finished atom set: it empties the set and
 * puts back the atoms that the utility transform keeps. store_definitions moves the gathered
 * definitions into the Project. The two raw functions at the end stand apart: they return a value
 * and touch no EncodingState.
 */
#include "lib/project/usage_encoding.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "lib/project/style_diagnostics.h"
#include "lib/recipes/recipe.h"
#include "lib/shared/limits.h"
#include "lib/system/atom_order.h"
#include "lib/system/inline_recipe.h"
#include "lib/system/recipe_usage.h"
#include "lib/system/style_encoding.h"
#include "lib/tracing/tracing.h"

namespace korvo::project {
namespace {

using extractor::ExtractedCall;
using extractor::ExtractedJsx;
using extractor::MatchCategory;
using literal::LiteralValue;
using tracing::Level;

// Null covers both an index past the end and a slot without a value, so callers test once. The
// pointer leads into call.args and is dead once call() clears them.
const LiteralValue* argument(const ExtractedCall& call, size_t index) {
  return index < call.args.size() && call.args[index] ? &*call.args[index] : nullptr;
}

// Sized once for every atom the file can make, so that the set does not grow
// and move its atoms call by call.
void reserve_atoms(encoder::AtomSink& sink, size_t expected) {
  if (expected == 0) return;
  // With a lookup most atoms are found elsewhere: the few left grow the set.
  if (sink.lookup != nullptr) {
    // reserve takes a total, not an increment, hence the sum: with 10 atoms held and 5 expected it
    // asks for 15.
    sink.found.reserve(sink.found.size() + expected);
  } else {
    sink.set.reserve(sink.set.size() + expected);
  }
}

const LiteralValue& object_or_empty(const LiteralValue* value) {
  // Returned by reference, so the fallback must outlive the call; one static object serves all
  // callers.
  static const LiteralValue empty = LiteralValue::object({});
  return value != nullptr && value->is_object() ? *value : empty;
}

// The props of a recipe or pattern call: a choice between objects stays one,
// so that every outcome is encoded.
const LiteralValue& props_or_empty(const LiteralValue* value) {
  // The branches of a choice are not checked here. pattern_at puts each one through this function
  // again, while the recipe path hands the choice over whole.
  return value != nullptr && value->is_conditional() ? *value : object_or_empty(value);
}

// The props without `css` and `*Css` entries; nothing when there are none.
std::optional<LiteralValue> without_css_props(const LiteralValue& props) {
  if (!props.is_object()) return std::nullopt;
  const auto is_css = [](const literal::LiteralEntry& e) { return extractor::is_css_like_prop(e.key); };
  const auto entries = props.entries();
  // Tested before anything is copied. `{gap, css}` gives `{gap}` and `{gap}` gives nothing, but
  // `{css}` gives an empty object, which is still a result and so still a pattern call for the
  // caller.
  if (std::none_of(entries.begin(), entries.end(), is_css)) return std::nullopt;
  std::vector<literal::LiteralEntry> kept;
  for (const literal::LiteralEntry& e : entries) {
    if (!is_css(e)) kept.push_back(e);
  }
  return LiteralValue::object(std::move(kept));
}

// Holds references only, so the system, state, line index and hooks must outlive it. call() and
// usage() both begin with enter(), and finish() must come last.
class UsageEncoder {
 public:
  UsageEncoder(const system::System& system, EncodingState& state, const extractor::LineIndex& lines,
               const TransformHooks& hooks)
      : system_(system), state_(state), lines_(lines), hooks_(hooks) {}

  void enter(Span span) {
    // Reports waiting in the sink belong to the call or usage encoded before this one, so its span
    // is saved before the slot is overwritten. With calls at 10-20 and 30-40, a report raised by
    // the first is flushed on entering the second, with span 10-20. On the first entry there is no
    // previous span.
    const std::optional<Span> previous = state_.span_slot;
    state_.span_slot = span;
    // Most calls leave no report: the flush would find nothing.
    if (state_.sink.nested_report) {
      flush_nested_property_diagnostic(state_.sink, system_, previous, lines_, state_.diagnostics);
    }
    if (state_.sink.non_finite_report) flush_non_finite_diagnostic(state_.sink, previous, lines_, state_.diagnostics);
  }

  void call(ExtractedCall& call) {
    const Span span{call.start, call.end};
    enter(span);
    // Handed the whole call, so it has to run while the arguments are intact: cva and sva move
    // theirs out below.
    if (std::optional<Diagnostic> warning = unextractable_argument_warning(system_, call, lines_)) {
      state_.diagnostics.push_back(std::move(*warning));
    }
    switch (call.category) {
      case MatchCategory::Css: css_call(call); break;
      case MatchCategory::Recipe: {
        KORVO_SPAN(s, Level::Trace, "encode", "recipe_resolution", {"kind", "call"}, {"name", call.name});
        system::encode_recipe_call(system_, state_.usage, call.name, props_or_empty(argument(call, 0)));
        break;
      }
      case MatchCategory::Pattern: pattern(call.name, props_or_empty(argument(call, 0))); break;
      case MatchCategory::Jsx: factory_call(call); break;
      // Token calls encode nothing; the warning above is all they can add.
      case MatchCategory::Tokens: break;
    }
    // Some arguments may have been moved from by now, so none may be read again. A call can be
    // encoded only once, though its name and position remain.
    call.args.clear();
  }

  void usage(const ExtractedJsx& jsx) {
    enter(jsx.span);
    const system::RecipeNames names = system::match_recipe_names(system_.recipe_index, jsx.name);
    if (!names.empty()) {
      KORVO_SPAN(s, Level::Trace, "encode", "recipe_resolution", {"kind", "jsx"}, {"name", jsx.name},
                 {"recipe_count", names.size()});
      // The factory serializes these with the css function, which resolves
      // shorthands only when the configuration does.
      if (std::optional<LiteralValue> rest = system::strip_variant_props(system_.recipe_index, names, jsx.data)) {
        system::encode_props(system_, state_.sink, *rest, false);
      }
      // Each matched recipe gets the whole of jsx.data, since the variant props stripped above are
      // the ones it selects by. An element that matches two recipes makes two recipe calls, but
      // counts as one JSX usage.
      for (std::string_view name : names) system::encode_recipe_call(system_, state_.usage, name, jsx.data);
    } else {
      pattern(jsx.name, jsx.data);
      // Without style props a pattern element sets its own style as the
      // css prop, over the one it was given.
      if (system_.extractor.jsx_matchers.style_props_mode == extractor::JsxStyleProps::None) {
        // An addition to the call above, not a replacement: the atoms of both results are kept.
        // Props without css entries would only repeat the first call, so they give nothing here.
        if (std::optional<LiteralValue> own = without_css_props(jsx.data)) pattern(jsx.name, *own);
      }
    }
    ++state_.jsx_count;
  }

  void finish() {
    // The last call or usage has no successor whose enter() would flush its reports, so that is
    // done here, with its own span still in the slot.
    flush_nested_property_diagnostic(state_.sink, system_, state_.span_slot, lines_, state_.diagnostics);
    flush_non_finite_diagnostic(state_.sink, state_.span_slot, lines_, state_.diagnostics);
  }

 private:
  // `css` encodes each of its arguments; the other names read just the first and do nothing
  // without it. Definitions are filed under call.start, which store_definitions passes on to the
  // project. A name not listed here leaves the state unchanged.
  void css_call(ExtractedCall& call) {
    const std::string_view name = call.name;
    // Compared in place: the library's compare is a call, made for every css() call.
    if (name.size() == 3 && std::memcmp(name.data(), "css", 3) == 0) {
      bool encoded = false;
      for (const auto& arg : call.args) {
        if (!arg) continue;
        system::encode_style_list(system_, state_.sink, *arg);
        encoded = true;
      }
      // Counts calls, not arguments: css(a, b) adds one, and so does a call where one of the two
      // has no value. A call with no value at all adds none.
      if (encoded) ++state_.css_count;
      return;
    }
    // Not const, unlike what argument() gives, because cva and sva move the value out.
    LiteralValue* first = !call.args.empty() && call.args[0] ? &*call.args[0] : nullptr;
    if (first == nullptr) return;
    if (name == "cva") {
      KORVO_SPAN(s, Level::Trace, "encode", "recipe_resolution", {"kind", "cva"});
      if (std::optional<recipes::Recipe> recipe = recipes::parse_recipe(std::move(*first))) {
        // Encoding comes before the next line moves the recipe into the definitions. An argument
        // that does not parse as a recipe is neither stored nor counted.
        system::encode_recipe_styles(system_, state_.sink, *recipe);
        state_.definitions.recipes.emplace_back(call.start, std::move(*recipe));
        ++state_.cva_count;
      }
    } else if (name == "sva") {
      KORVO_SPAN(s, Level::Trace, "encode", "recipe_resolution", {"kind", "sva"});
      if (std::optional<recipes::SlotRecipe> recipe = recipes::parse_slot_recipe(std::move(*first))) {
        system::encode_slot_recipe_styles(system_, state_.sink, *recipe);
        state_.definitions.slot_recipes.emplace_back(call.start, std::move(*recipe));
        ++state_.sva_count;
      }
    } else if (name == "keyframes") {
      if (!first->is_object()) return;
      KeyframesEntry entry = keyframes_entry(literal::literal_to_json_value(*first), system_.class_prefix);
      // An entry without stops defines nothing, so keyframes({}) leaves no definition behind.
      if (entry.stops.is_object() && !entry.stops.empty()) {
        state_.definitions.keyframes.emplace_back(call.start, std::move(entry));
      }
    } else if (name == "positionTry") {
      // A string refers to an entry the system already has, which is copied so that the file owns
      // its definition; an object makes a new entry. A name that is not found leaves this empty
      // and nothing is stored.
      std::optional<PositionTryEntry> entry;
      if (first->is_string()) {
        if (const PositionTryEntry* found = system::find_position_try(system_, first->as_string())) entry = *found;
      } else if (first->is_object()) {
        entry = position_try_entry(literal::literal_to_json_value(*first), system_.class_prefix);
      }
      if (entry && entry->descriptors.is_object() && !entry->descriptors.empty()) {
        state_.definitions.position_try.emplace_back(call.start, std::move(*entry));
      }
    } else if (name == "viewTransition") {
      std::optional<ViewTransitionEntry> entry;
      if (first->is_string()) {
        if (const ViewTransitionEntry* found = system::find_view_transition(system_, first->as_string())) {
          entry = *found;
        }
      } else if (first->is_object()) {
        entry = view_transition_entry(literal::literal_to_json_value(*first), system_.class_prefix);
      }
      // One of the four parts is enough to keep the entry.
      if (entry && (entry->group || entry->image_pair || entry->old || entry->new_)) {
        state_.definitions.view_transitions.emplace_back(call.start, std::move(*entry));
      }
    }
  }

  void pattern(std::string_view name, const LiteralValue& props) {
    uint32_t depth = 0;
    pattern_at(name, props, depth);
  }

  // Each alternative of a choice between props is one call; a prop that may
  // be undefined also gives the pattern's default for it.
  void pattern_at(std::string_view name, const LiteralValue& props, uint32_t& depth) {
    DepthGuard guard(depth);
    // Choices nested past the limit are left out, with no diagnostic.
    if (guard.exceeded()) return;
    if (props.is_conditional()) {
      // A choice between `a` and a nested choice of `b` or `c` makes three pattern calls. A branch
      // that is not an object becomes empty props, so the pattern still runs for that outcome.
      for (const LiteralValue& branch : props.branches()) pattern_at(name, props_or_empty(&branch), depth);
      return;
    }
    // Holds a value only when some prop needed filling; otherwise the props are used as they came,
    // without a copy.
    const std::optional<LiteralValue> filled = system::pattern_props_for_unset(system_.pattern_table, name, props);
    system::PatternCallResult result =
        system::apply_pattern(system_.pattern_table, name, filled ? *filled : props, hooks_.pattern);
    if (auto* failure = std::get_if<Diagnostic>(&result)) {
      state_.diagnostics.push_back(
          system::reword_transform_callback_failed(std::move(*failure), "pattern", name, std::nullopt));
      // Ends this alternative only: the other branches of the choice are still encoded.
      return;
    }
    system::PatternStyle& style = std::get<system::PatternStyle>(result);
    // A pattern may yield no style, and then nothing is encoded. The flag is the one the pattern
    // result carries, where the other encode_props calls of this class pass false.
    if (style.style) system::encode_props(system_, state_.sink, *style.style, style.transformed);
  }

  void factory_call(const ExtractedCall& call) {
    // Shifts the argument positions. factory("div", style, options) has lead 0 and reads indexes 1
    // and 2; factory.div(style, options) has lead 1 and reads 0 and 1.
    const size_t lead = call.factory_member ? 1 : 0;
    const LiteralValue* style = argument(call, 1 - lead);
    // Lets a call without a member carry its style in the first place. A tag name found there is
    // harmless, as the is_object test below turns it away.
    if (style == nullptr) style = argument(call, 0);
    const LiteralValue* options = argument(call, 2 - lead);
    const LiteralValue* defaults = options != nullptr && options->is_object() ? options->find("defaultProps") : nullptr;

    // With a named recipe and defaultProps, the call is encoded from those defaults alone: the
    // recipe gets all of them, and what remains without its variant props is encoded as pattern
    // props.
    if (defaults != nullptr && call.recipe_name) {
      const std::string_view names[] = {*call.recipe_name};
      if (std::optional<LiteralValue> rest = system::strip_variant_props(system_.recipe_index, names, *defaults)) {
        system::encode_pattern_props(system_, state_.sink, *rest, {});
      }
      system::encode_recipe_call(system_, state_.usage, *call.recipe_name, *defaults);
      ++state_.jsx_count;
      return;
    }
    if (style != nullptr && style->is_object()) {
      if (system::looks_like_recipe(*style)) {
        // The call is const here, so the style cannot be moved into the parser as css_call does. A
        // failed parse returns before the count is raised.
        std::optional<recipes::Recipe> recipe = recipes::parse_recipe_cloned(*style);
        if (!recipe) return;
        system::encode_recipe_styles(system_, state_.sink, *recipe);
        // Reads recipe->variants, so it must stay ahead of the move on the next line.
        if (defaults != nullptr) system::encode_pattern_props(system_, state_.sink, *defaults, recipe->variants);
        state_.definitions.recipes.emplace_back(call.start, std::move(*recipe));
      } else {
        system::encode_props(system_, state_.sink, *style, false);
        if (defaults != nullptr) system::encode_pattern_props(system_, state_.sink, *defaults, {});
      }
      ++state_.jsx_count;
      return;
    }
    // defaultProps alone still make a JSX usage; a call with neither style nor defaults is not
    // counted.
    if (defaults != nullptr) {
      system::encode_pattern_props(system_, state_.sink, *defaults, {});
      ++state_.jsx_count;
    }
  }

  const system::System& system_;
  EncodingState& state_;
  const extractor::LineIndex& lines_;
  const TransformHooks& hooks_;
};

}  // namespace

// Keeps a reference to the caller's diagnostics list, which must therefore outlive the state.
EncodingState::EncodingState(const system::System& system, std::string file_path, Diagnostics& list)
    : sink(system::system_sink(system)), diagnostics(list), path(std::move(file_path)) {
  usage.smart_compound = system.optimize.smart_compound_variants;
  // A rule too many costs nothing; one too few leaves an element unstyled.
  sink.keep_aliased_values = true;
}

// Path and call start together identify a definition, so two recipes in one file stay apart.
// Taking the definitions by value lets each entry be moved into its store.
void store_definitions(Project& project, std::string_view path, FileDefinitions definitions) {
  for (auto& [start, recipe] : definitions.recipes) project.recipes.define(path, start, std::move(recipe));
  for (auto& [start, recipe] : definitions.slot_recipes) project.slot_recipes.define(path, start, std::move(recipe));
  for (auto& [start, entry] : definitions.keyframes) project.keyframes.define(path, start, std::move(entry));
  for (auto& [start, entry] : definitions.position_try) project.position_try.define(path, start, std::move(entry));
  for (auto& [start, entry] : definitions.view_transitions) {
    project.view_transitions.define(path, start, std::move(entry));
  }
}

void encode_file_usage(const system::System& system, EncodingState& state, std::vector<ExtractedCall>& calls,
                       std::span<const ExtractedJsx> jsx, const extractor::LineIndex& lines,
                       const TransformHooks& hooks, size_t leaves) {
  // Only a capacity hint: a count that is off costs memory or regrowth and changes no result.
  reserve_atoms(state.sink, leaves);
  UsageEncoder encoder(system, state, lines, hooks);
  for (ExtractedCall& call : calls) encoder.call(call);
  for (const ExtractedJsx& usage : jsx) encoder.usage(usage);
  encoder.finish();
}

UtilityStyleMap transform_file_atoms(EncodingState& state, const system::System& system, UtilityTransform& transform) {
  // Sorted, so that the transform's calls and diagnostics come in one order every run.
  std::vector<Atom> atoms = encoder::collect_atoms_from_set(std::move(state.sink.set));
  std::sort(atoms.begin(), atoms.end(), system::atom_total_less);
  // A moved-from set has no specified content; clearing it gives a known empty set to insert into.
  state.sink.set.clear();
  const utility::UtilityRegistry* registry = system.utilities();
  UtilityStyleMap styles;
  for (Atom& atom : atoms) {
    const encoder::AtomValue resolved = system::resolve_atom_value(registry, atom.property, atom.value);
    // The transform sees both the resolved value and the one written. The style is filed under the
    // written one, so it can be found again from the atom.
    system::TransformOutcome outcome = transform.transform(atom.property, resolved, atom.value);
    if (auto* failure = std::get_if<Diagnostic>(&outcome)) {
      const std::string value = system::atom_value_text(atom.value);
      state.diagnostics.push_back(
          system::reword_transform_callback_failed(std::move(*failure), "utility", atom.property, value));
      continue;
    }
    if (auto* style = std::get_if<LiteralValue>(&outcome)) {
      if (style->is_object() && style->entries().empty()) continue;
      // The key copies property and value because the atom itself is moved back into the set
      // below.
      styles.insert_or_assign(UtilityStyleKey{atom.property, atom.value}, std::move(*style));
    }
    // Reached with a recorded style, and also when the transform gave neither a style nor a
    // failure: such an atom stays in the set without an entry in the map.
    state.sink.set.insert(std::move(atom));
  }
  return styles;
}

namespace {

// One run of the pattern for one set of props; pattern_raw_transform calls it once or twice.
extractor::PatternRawResult pattern_raw_style(const system::System& system, PatternTransform* hook,
                                              std::string_view name, const LiteralValue& props) {
  system::PatternCallResult result = system::apply_pattern(system.pattern_table, name, props, hook);
  if (auto* failure = std::get_if<Diagnostic>(&result)) {
    // The diagnostic names the pattern as the table does, not as the call wrote it, and leaves the
    // name empty when the lookup finds no entry.
    const system::PatternTableEntry* entry = system::pattern_table_lookup(system.pattern_table, name);
    return system::reword_transform_callback_failed(
        std::move(*failure), "pattern", entry != nullptr ? std::string_view(entry->name) : "", std::nullopt);
  }
  system::PatternStyle& style = std::get<system::PatternStyle>(result);
  // A pattern whose transform gave nothing has no static style: null adds none.
  if (!style.style) return LiteralValue::null();
  // `style` refers into the local result, so without the explicit move the return would copy it.
  return std::move(*style.style);
}

}  // namespace

extractor::PatternRawResult pattern_raw_transform(const system::System& system, PatternTransform* hook,
                                                  std::string_view name, const LiteralValue& props) {
  const std::optional<LiteralValue> filled = system::pattern_props_for_unset(system.pattern_table, name, props);
  // Nothing to fill means a single possible style, so the hook runs once.
  if (!filled) return pattern_raw_style(system, hook, name, props);
  // A null prop may be undefined, which selects the default where null
  // selects none: the value is one of the two styles, not known which.
  extractor::PatternRawResult written = pattern_raw_style(system, hook, name, props);
  // A failure in either run is the whole result; after a failure here the second run is not made.
  if (std::holds_alternative<Diagnostic>(written)) return written;
  extractor::PatternRawResult defaulted = pattern_raw_style(system, hook, name, *filled);
  if (std::holds_alternative<Diagnostic>(defaulted)) return defaulted;
  std::vector<LiteralValue> styles;
  styles.push_back(std::move(std::get<LiteralValue>(written)));
  styles.push_back(std::move(std::get<LiteralValue>(defaulted)));
  // The style as written comes first and the defaulted one second. For `{gap: null}`, where gap
  // has a default, the pattern has run twice and both outcomes are kept as one choice.
  return LiteralValue::conditional(std::move(styles));
}

std::optional<LiteralValue> recipe_raw_evaluation(const system::System& system, std::string_view kind,
                                                  const LiteralValue& definition, const LiteralValue& props) {
  return system::inline_recipe_class_map(system, kind, definition, props);
}

}  // namespace korvo::project
