// The recipe and atom methods of `Compiler`.
#include <string>
#include <utility>
#include <vector>

#include "bindings/node/from_js.h"
#include "bindings/node/project/compiler.h"
#include "bindings/node/project/compiler_state.h"
#include "bindings/node/to_js.h"
#include "lib/compiler/recipe_json.h"
#include "lib/encoder/atom_listing.h"
#include "lib/system/static_css.h"
#include "lib/system/usage_index.h"
#include "lib/tracing/setup.h"
#include "lib/tracing/tracing.h"

namespace korvo::node {
namespace {

JsResult<napi_value> atoms_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<0>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  const tracing::TracedCall traced;
  std::vector<encoder::AtomRecord> records;
  {
    const project::AtomCounts& index = state->project.atom_counts;
    KORVO_SPAN(span, tracing::Level::Trace, "css", "snapshot_atoms", {"atom_count", index.size()});
    encoder::AtomSet atoms;
    atoms.reserve(index.size());
    for (const auto& [atom, count] : index) atoms.insert(atom);
    records = encoder::collect_sorted_entries(atoms);
  }
  return atom_records_to_js(env, std::move(records));
}

// The configured definitions first, then those of the files, each in key order.
template <bool kSlots>
JsResult<napi_value> recipes_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<0>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  const tracing::TracedCall traced;
  std::vector<compiler::RecipeUsage> usages;
  const project::Project& project = state->project;
  if constexpr (kSlots) {
    KORVO_SPAN(span, tracing::Level::Trace, "css", "snapshot_slot_recipes",
               {"recipe_count", project.config_slot_recipes.size() + project.slot_recipes.size()});
    usages = compiler::list_slot_recipes(project);
  } else {
    KORVO_SPAN(span, tracing::Level::Trace, "css", "snapshot_recipes",
               {"recipe_count", project.config_recipes.size() + project.recipes.parsed().size()});
    usages = compiler::list_recipes(project);
  }
  return recipe_usages_to_js(env, std::move(usages));
}

JsResult<napi_value> encoded_recipes_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<0>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  const tracing::TracedCall traced;
  Json json;
  {
    KORVO_SPAN(span, tracing::Level::Trace, "css", "snapshot_encoded_recipes");
    json = system::encoded_recipe_snapshot_json(system::encoded_recipe_snapshot(state->project.recipe_usage.merged));
  }
  return json_value_to_js(env, json);
}

JsResult<napi_value> static_pattern_atoms_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<0>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  const tracing::TracedCall traced;
  CallTransforms transforms(env, *state);
  Diagnostics diagnostics;
  std::vector<encoder::Atom> found =
      system::static_css_patterns(*state->project.system, state->config, transforms.pattern(), diagnostics);
  encoder::AtomSet atoms(std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  KORVO_JS_ASSIGN(napi_value atom_values, atom_records_to_js(env, encoder::collect_sorted_entries(atoms)));
  KORVO_JS_ASSIGN(napi_value diagnostic_values, diagnostics_to_js(env, std::move(diagnostics)));
  return ObjectBuilder(env).add("atoms", atom_values).add("diagnostics", diagnostic_values).build();
}

constexpr ClassProperty kProperties[] = {
    {"atoms", js_callback<atoms_body>},
    {"encodedRecipes", js_callback<encoded_recipes_body>},
    {"recipes", js_callback<recipes_body<false>>},
    {"slotRecipes", js_callback<recipes_body<true>>},
    {"staticPatternAtoms", js_callback<static_pattern_atoms_body>},
};

}  // namespace

std::span<const ClassProperty> compiler_recipes_properties() { return kProperties; }

}  // namespace korvo::node
