# What the profile-guided build compiles without the profile, once: the
# libraries and files that the training (scripts/pgo_train.js) runs too little
# for its counts to change their code, each under 10,000 of the 90 million
# branches it counts (`node scripts/profile_counts.js` lists them). Code the
# training never runs is optimised as if there were no profile anyway. A file
# that the main road comes to spend its time in belongs off this list; a new
# file takes the profile until it is listed.
set(KORVO_UNPROFILED_AREAS codegen compiler config jsgen recipes sfc sourcemap tokens tracing transform)
set(KORVO_UNPROFILED_SOURCES
  bindings/node/env_data.cc
  bindings/node/instance.cc
  bindings/node/js_error.cc
  bindings/node/json_text.cc
  bindings/node/module.cc
  bindings/node/project/build_info.cc
  bindings/node/project/codegen.cc
  bindings/node/project/compiler.cc
  bindings/node/project/css.cc
  bindings/node/project/design_system.cc
  bindings/node/project/introspect.cc
  bindings/node/project/recipes.cc
  bindings/node/project/transforms.cc
  bindings/node/registry.cc
  bindings/node/session.cc
  lib/extractor/arg_shapes.cc
  lib/extractor/binding_value.cc
  lib/extractor/call_bindings.cc
  lib/extractor/design_system_imports.cc
  lib/extractor/destructure.cc
  lib/extractor/matcher_settings.cc
  lib/extractor/module_exports.cc
  lib/extractor/property_sites.cc
  lib/extractor/pure_function_compile.cc
  lib/extractor/pure_function_eval.cc
  lib/extractor/template_attributes.cc
  lib/extractor/template_markup.cc
  lib/extractor/template_sites.cc
  lib/extractor/token_calls.cc
  lib/project/batch_atoms.cc
  lib/project/build_info_apply.cc
  lib/project/build_info_json.cc
  lib/project/build_info_modules.cc
  lib/project/build_info_reader.cc
  lib/project/build_info_writer.cc
  lib/project/inspect.cc
  lib/project/manifest.cc
  lib/project/snapshots.cc
  lib/project/utility_styles.cc
  lib/resolver/package_json.cc
  lib/resolver/tsconfig.cc
  lib/shared/case_mapping.cc
  lib/shared/css_properties.cc
  lib/shared/diagnostic.cc
  lib/shared/hashed_names.cc
  lib/shared/js_regex.cc
  lib/shared/json_record.cc
  lib/shared/parallel.cc
  lib/shared/unique_names.cc
  lib/stylesheet/conditions.cc
  lib/stylesheet/layers.cc
  lib/stylesheet/manifest.cc
  lib/stylesheet/outputs.cc
  lib/stylesheet/polyfill.cc
  lib/stylesheet/recipe_merge.cc
  lib/stylesheet/sections.cc
  lib/stylesheet/selector.cc
  lib/stylesheet/selector_parts.cc
  lib/stylesheet/selector_rank.cc
  lib/stylesheet/selector_syntax.cc
  lib/stylesheet/static_css.cc
  lib/stylesheet/usage.cc
  lib/system/inline_recipe.cc
  lib/system/recipe_literal.cc
  lib/system/system.cc
  lib/system/type_data.cc
  lib/system/usage_transform.cc
  lib/utility/token_references.cc
  lib/utility/type_data.cc)
