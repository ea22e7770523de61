/*
 * Turns one artifact id into its generated files. generate_artifact fills a Dispatch with the
 * context and output settings, run picks the case for the id, and that case builds code modules
 * and prints them into the shared list out, or hands out to a generator that appends by itself.
 * When an overlay supplies the css modules, the local ones are skipped and the index and runtime
 * files can re-export the overlay's instead. An artifact that does not apply to the configuration
 * simply ends with no files.
 */
#include "lib/codegen/generate.h"

#include <algorithm>

#include "lib/codegen/artifacts/conditions.h"
#include "lib/codegen/artifacts/css_function.h"
#include "lib/codegen/artifacts/cx.h"
#include "lib/codegen/artifacts/hashed_helpers.h"
#include "lib/codegen/artifacts/helpers.h"
#include "lib/codegen/artifacts/index_modules.h"
#include "lib/codegen/artifacts/jsx.h"
#include "lib/codegen/artifacts/pattern_modules.h"
#include "lib/codegen/artifacts/recipe_functions.h"
#include "lib/codegen/artifacts/recipe_modules.h"
#include "lib/codegen/artifacts/runtimes.h"
#include "lib/codegen/artifacts/specs.h"
#include "lib/codegen/artifacts/themes_tokens.h"
#include "lib/codegen/artifacts/types.h"
#include "lib/codegen/json_text.h"
#include "lib/codegen/stems.h"
#include "lib/config/model_queries.h"
#include "lib/config/range_conditions.h"
#include "lib/tracing/tracing.h"

namespace korvo::codegen {
namespace {

// Given to patterns/runtime in place of the artifact's own set. If the runtime module comes to
// read another configuration value, the key of that value has to be added here.
constexpr ChangeKeySet kPatternRuntimeKeys =
    ChangeKeySet::of({ChangeKey::kOutExtension, ChangeKey::kForceImportExtension});
// Leaves out kRecipes: the runtime is marked as depending on how class names and conditions are
// formed, not on which recipes exist. The recipe modules and their index use the next set, which
// is the other way round.
constexpr ChangeKeySet kRecipeRuntimeKeys =
    ChangeKeySet::of({ChangeKey::kOutExtension, ChangeKey::kForceImportExtension, ChangeKey::kConditions,
                      ChangeKey::kHash, ChangeKey::kPrefix, ChangeKey::kSeparator});
constexpr ChangeKeySet kRecipeFileKeys =
    ChangeKeySet::of({ChangeKey::kOutExtension, ChangeKey::kForceImportExtension, ChangeKey::kRecipes});

// Lives for one generate_artifact call and only refers to the context, which must outlive it. It
// is an aggregate filled by position, so reordering the first five fields means changing that
// initializer as well.
struct Dispatch {
  const CodegenContext& context;
  ChangeKeySet dependencies;
  bool force;
  OutExtension extension;
  ArtifactFiles out;

  void push(std::string_view stem, const CodeModule& module, ChangeKeySet keys) {
    push_module_files(out, stem, module, extension, force, keys);
  }
  // Lets a builder answer "no file" by returning nullopt. What it does return is marked with the
  // whole dependency set of the artifact.
  void push(std::string_view stem, const std::optional<CodeModule>& module) {
    if (module) push(stem, *module, dependencies);
  }
  // The framework is checked before the builder is called, so builders never run for a
  // configuration without a known one.
  void jsx_file(std::string_view stem, JsxBuilder builder) {
    if (known_jsx_framework(context.config)) push(stem, generate_jsx_file(context, stem, builder));
  }

  // The list is chosen by member pointer so that patterns and recipes share one search. Without an
  // overlay nothing is owned and every module is generated locally.
  bool owned(const std::vector<std::string> CodegenOverlay::*list, std::string_view name) const {
    if (context.overlay == nullptr) return false;
    const std::vector<std::string>& names = context.overlay->*list;
    return std::find(names.begin(), names.end(), name) != names.end();
  }

  // Modules go into a list of their own first, because only after the loop is it known whether any
  // was made and the runtime is needed. The output order is runtime, modules, index. With ts
  // output, an overlay that owns pattern a and a local pattern b, the files are
  // patterns/runtime.ts, patterns/b.ts and patterns/index.ts.
  void patterns() {
    const config::UserConfig& config = context.config;
    const StemTable stems = pattern_stems(config);
    const ModuleNameTable exported = pattern_module_names(config, stems);
    std::vector<std::string> names;
    ArtifactFiles modules;
    for (const auto& [name, pattern] : config.patterns) {
      if (owned(&CodegenOverlay::owned_patterns, name)) continue;
      const auto entry = context.type_data.patterns.find(name);
      const auto source = context.pattern_sources.find(name);
      std::optional<CodeModule> module = generate_pattern_module(
          context, name, module_names_of(exported, name), pattern,
          entry != context.type_data.patterns.end() ? &entry->second : nullptr,
          source != context.pattern_sources.end() ? std::optional<std::string_view>(source->second) : std::nullopt);
      // Skipping before the name is recorded keeps the index from exporting a file that was never
      // written.
      if (!module) continue;
      const std::string stem = stem_of(stems, name);
      names.push_back(stem);
      push_module_files(modules, "patterns/" + stem, *module, extension, force, dependencies);
    }
    // The null check has to come first. Later uses of the overlay in this method rely on owns
    // being true.
    const bool owns = context.overlay != nullptr && !context.overlay->owned_patterns.empty();
    if (!names.empty()) {
      push("patterns/runtime",
           css_virtualized(context) && owns ? reexport_all_module(context.overlay->patterns + "/runtime")
                                            : pattern_runtime_module(context),
           kPatternRuntimeKeys);
    }
    for (GeneratedFile& file : modules.files) out.files.push_back(std::move(file));
    for (std::string& problem : modules.problems) out.problems.push_back(std::move(problem));
    // With no local module and no owned pattern there is no index either. With owned ones alone,
    // the index is written without a local runtime.
    if (!names.empty() || owns) {
      const std::vector<std::string> owned_paths =
          owns ? overlay_owned_paths(context.overlay->patterns, context.overlay->owned_patterns)
               : std::vector<std::string>{};
      push("patterns/index", build_index_module(owned_paths, names), dependencies);
    }
  }

  // Works like patterns, with two differences: the index is always written, and the files carry
  // the fixed recipe key sets instead of the artifact's dependencies.
  void recipes() {
    const config::UserConfig& config = context.config;
    const RecipeStems stems = recipe_stems(config);
    const RecipeNameTables exported = recipe_module_names(context, stems);
    std::vector<std::string> names;
    ArtifactFiles modules;
    // Called for recipes and then for slot recipes. Both append to the same names and modules, so
    // slot recipes follow the plain ones in the output and in the index.
    auto each = [&](const config::SortedMap<config::RecipeConfig>& recipes, const StemTable& table,
                    const ModuleNameTable& names_of, bool slot) {
      for (const auto& [name, recipe] : recipes) {
        if (owned(&CodegenOverlay::owned_recipes, name)) continue;
        const std::string stem = stem_of(table, name);
        std::optional<CodeModule> module =
            generate_recipe_module(context, name, module_names_of(names_of, name), recipe, slot);
        if (!module) continue;
        names.push_back(stem);
        push_module_files(modules, "recipes/" + stem, *module, extension, force, kRecipeFileKeys);
      }
    };
    each(config.theme.recipes, stems.recipes, exported.recipes, false);
    each(config.theme.slot_recipes, stems.slot_recipes, exported.slot_recipes, true);
    const bool owns = context.overlay != nullptr && !context.overlay->owned_recipes.empty();
    // Without an overlay the runtime is written even when there are no recipes. With one it needs
    // at least one local recipe, so an overlay that owns them all leaves just the index.
    if (context.overlay == nullptr || !names.empty()) {
      push("recipes/runtime",
           css_virtualized(context) && owns ? reexport_all_module(context.overlay->recipes + "/runtime")
                                            : recipe_runtime_module(context),
           kRecipeRuntimeKeys);
    }
    for (GeneratedFile& file : modules.files) out.files.push_back(std::move(file));
    for (std::string& problem : modules.problems) out.problems.push_back(std::move(problem));
    const std::vector<std::string> owned_paths =
        context.overlay != nullptr ? overlay_owned_paths(context.overlay->recipes, context.overlay->owned_recipes)
                                   : std::vector<std::string>{};
    push("recipes/index", build_index_module(owned_paths, names), kRecipeFileKeys);
  }

  void css_index() {
    CodeModule module;
    const bool virtual_css = css_virtualized(context);
    // These names must match the stems pushed under css/ in run, because each becomes a re-export
    // of "./name". With virtual css those files are not written, so the sources point into the
    // overlay instead. The conditions module is left out of the index.
    for (const char* name :
         {"css", "cva", "cx", "sva", "view-transition", "position-try", "keyframes", "first-that-works"}) {
      module.items.push_back(
          CodeItem::reexport_all(virtual_css ? context.overlay->css + "/" + name : std::string("./") + name));
    }
    push("css/index", module, dependencies);
  }

  void run(ArtifactId id) {
    const bool virtual_css = css_virtualized(context);
    const config::UserConfig& config = context.config;
    using enum ArtifactId;
    // Every case returns and there is no default, so a compiler that checks enum switches can
    // point out an id added without a case here.
    switch (id) {
      case kConditions:
        if (!virtual_css) {
          push("css/conditions",
               generate_conditions_module(context.overlay, config::condition_names(config),
                                          config::sorted_condition_names(config.theme)),
               dependencies);
        }
        return;
      case kCss:
        if (!virtual_css) push("css/css", css_function_module(context), dependencies);
        return;
      case kCssIndex: return css_index();
      case kCva:
        if (!virtual_css) push("css/cva", cva_module(context), dependencies);
        return;
      case kCx:
        if (!virtual_css) push("css/cx", print_cx_helper());
        return;
      case kHelpers:
        // Has its own test, separate from that of the css modules, and a re-export takes the place
        // of the helpers instead of leaving the file out.
        if (helpers_virtualized(context))
          return push("helpers", reexport_all_module(context.overlay->helpers), dependencies);
        return push("helpers", print_helpers_file(config));
      case kJsxCreateRecipeContext: return jsx_file("jsx/create-recipe-context", generate_create_recipe_context);
      case kJsxCreateSlotRecipeContext:
        return jsx_file("jsx/create-slot-recipe-context", generate_create_slot_recipe_context);
      case kJsxFactory: return jsx_file("jsx/factory", generate_jsx_factory);
      case kJsxHelper: return jsx_file("jsx/helper", generate_jsx_helper);
      case kJsxIndex:
        if (known_jsx_framework(config)) push("jsx/index", jsx_index_module(context), dependencies);
        return;
      case kJsxIsValidProp: return jsx_file("jsx/is-valid-prop", generate_is_valid_prop);
      case kJsxPatterns:
        if (known_jsx_framework(config)) generate_jsx_patterns(context, force, extension, dependencies, out);
        return;
      case kPatterns: return patterns();
      case kRecipes: return recipes();
      case kSpecs:
        // The design system needs the tokens, so without them the artifact is empty. The result is
        // JSON and not a module, so it bypasses push and names its extension itself; the output
        // extension has no effect on it.
        if (context.tokens != nullptr) {
          out.files.push_back(
              GeneratedFile{dependencies, "specs/design-system.json",
                            pretty_json(build_design_system_spec(config, context.type_data, *context.tokens))});
        }
        return;
      case kSva:
        if (!virtual_css) push("css/sva", sva_module(context), dependencies);
        return;
      case kThemes:
        if (!config.themes.empty()) theme_files(context, force, extension, dependencies, out);
        return;
      case kTokens: {
        // Built before the span opens, so the span leaves out the building and covers the
        // printing. The braces around the case are needed because the switch may not jump past
        // these initialized variables into a later case.
        CodeModule module = tokens_module(context);
        KORVO_SPAN(span, tracing::Level::Trace, "codegen", "tokens_emit_module");
        return push("tokens/index", module, dependencies);
      }
      // This generator is not handed the dependencies, unlike the others that append to out, so
      // the keys of its files are settled there.
      case kTypes: return generate_types_artifact(context, force, extension, out);
      case kViewTransition:
        if (!virtual_css) push("css/view-transition", view_transition_module(context), dependencies);
        return;
      case kPositionTry:
        if (!virtual_css) push("css/position-try", position_try_module(context), dependencies);
        return;
      case kKeyframes:
        if (!virtual_css) push("css/keyframes", keyframes_module(context), dependencies);
        return;
      case kFirstThatWorks:
        if (!virtual_css) push("css/first-that-works", first_that_works_module(), dependencies);
        return;
    }
  }
};

}  // namespace

GeneratedArtifact generate_artifact(const CodegenContext& context, ChangeKeySet dependencies, ArtifactId id,
                                    bool force_import_extension, OutExtension extension) {
  Dispatch dispatch{context, dependencies, force_import_extension, extension, {}};
  dispatch.run(id);
  // The artifact carries the full dependency set even where single files, such as the runtimes,
  // carry a different one. The lists are moved out, so the dispatch is not used afterwards.
  return GeneratedArtifact{dependencies, std::move(dispatch.out.files), id, std::move(dispatch.out.problems)};
}

GeneratedArtifact generate_artifact_traced(const CodegenContext& context, ChangeKeySet dependencies, ArtifactId id,
                                           bool force_import_extension, OutExtension extension) {
  KORVO_SPAN(span, tracing::Level::Trace, "codegen", "artifact", {"id", artifact_id_name(id)});
  GeneratedArtifact artifact = generate_artifact(context, dependencies, id, force_import_extension, extension);
  // The sizes are summed only when the span is recorded, so an untraced run skips the loop. The
  // count covers the code and not the paths: files of 120 and 80 bytes report 200.
  if (span.active()) {
    size_t bytes = 0;
    for (const GeneratedFile& file : artifact.files) bytes += file.code.size();
    KORVO_EVENT(tracing::Level::Trace, "codegen", "artifact_done", {"id", artifact_id_name(id)},
                {"file_count", artifact.files.size()}, {"byte_count", bytes});
  }
  return artifact;
}

}  // namespace korvo::codegen
