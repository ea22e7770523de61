/*
 * Turns a config and its encoded atoms into CSS text: one whole sheet, the keyframes alone, the
 * theme variables, or a set of files with an entry stylesheet. The sheet, keyframe and split paths
 * first run prepare, which fills a Front with the token dictionary, utility registry, atoms and
 * recipes. The whole sheet and the split both go through write_sheet; the split then cuts layers
 * out of that text by byte range and writes recipes and themes separately. A Front holds pointers
 * into itself and into the inputs, so both must outlive the writing.
 */
#include "lib/stylesheet/outputs.h"

#include <utility>

#include "lib/shared/text.h"
#include "lib/stylesheet/context.h"
#include "lib/stylesheet/polyfill.h"
#include "lib/stylesheet/recipe_merge.h"
#include "lib/stylesheet/sections.h"
#include "lib/stylesheet/sheet.h"
#include "lib/stylesheet/static_css.h"
#include "lib/stylesheet/usage.h"
#include "lib/tokens/from_config.h"
#include "lib/tokens/token.h"
#include "lib/tracing/tracing.h"

namespace korvo::stylesheet {
namespace {

// The default target of Front::recipes, so that pointer can be dereferenced without a null check
// when the inputs bring no recipes.
const EncodedRecipes kNoRecipes;

// What every entry point gathers before it writes anything.
struct Front {
  Diagnostics diagnostics;
  TokenDictionaryRef tokens;
  utility::UtilityRegistry registry;
  std::vector<encoder::Atom> static_atoms;
  // Owns the merged recipes when there is a static snapshot to merge. The recipes pointer below
  // then points into this same object, so a copied or moved Front would still point at the old
  // one.
  std::optional<EncodedRecipes> merged;
  const EncodedRecipes* recipes = &kNoRecipes;
  // Borrowed pointers into inputs.atoms, static_atoms and inputs.static_pattern_atoms. Growing
  // static_atoms after these are collected could leave them dangling.
  std::vector<const encoder::Atom*> atoms;
};

// Whether prepare reports static recipes that have no snapshot. The full and split sheets warn;
// the keyframe output stays silent.
enum class SnapshotCheck : uint8_t { Warn, Silent };

// The steps build on each other: the registry needs the dictionary, and static expansion needs
// both. inputs.config must not be null. A dictionary that failed to build leaves front.tokens null
// and an error in the diagnostics, and the work goes on.
void prepare(Front& front, const StylesheetInputs& inputs, const StylesheetOptions& options, SnapshotCheck check) {
  const config::UserConfig& config = *inputs.config;
  front.tokens = sheet_token_dictionary(config, inputs.token_dictionary, front.diagnostics);
  front.registry = utility_registry_for_sheet(config, front.tokens);
  if (inputs.recipes != nullptr) front.recipes = inputs.recipes;
  if (options.static_css) {
    front.static_atoms = expand_static_css(config, front.registry, front.tokens.get(), front.diagnostics);
  }
  front.atoms.reserve(inputs.atoms.size() +
                      (options.static_css ? front.static_atoms.size() + inputs.static_pattern_atoms.size() : 0));
  for (const encoder::Atom& a : inputs.atoms) front.atoms.push_back(&a);
  // With static CSS off, the recipe snapshot is neither merged nor reported as absent.
  if (!options.static_css) return;
  for (const encoder::Atom& a : front.static_atoms) front.atoms.push_back(&a);
  for (const encoder::Atom& a : inputs.static_pattern_atoms) front.atoms.push_back(&a);
  if (inputs.static_recipe_snapshot != nullptr) {
    // An empty snapshot differs from a null one: it leaves the recipes as they are and gives no
    // warning, while a null one warns if the config uses static recipes.
    if (!recipes_empty(*inputs.static_recipe_snapshot)) {
      // The merge reads the recipes the pointer names now, and the pointer moves to the result
      // only afterwards.
      front.merged = merge_static_recipe_snapshot(*front.recipes, *inputs.static_recipe_snapshot);
      front.recipes = &*front.merged;
    }
  } else if (check == SnapshotCheck::Warn && uses_static_recipes(config)) {
    front.diagnostics.push_back(missing_recipe_snapshot());
  }
}

uint32_t sheet_flags(const StylesheetOptions& options) {
  uint32_t flags = 0;
  if (options.minify) flags |= kSheetMinify;
  // Polyfill wins over the layer declaration. With minify, emit_layer_declaration and polyfill all
  // set, the result is kSheetMinify | kSheetPolyfill.
  if (options.emit_layer_declaration && !options.polyfill) flags |= kSheetLayerDeclaration;
  if (options.polyfill) flags |= kSheetPolyfill;
  return flags;
}

// Passes on addresses of members of both arguments, so neither may be a temporary that ends before
// write_sheet returns.
SheetInput sheet_input(const StylesheetInputs& inputs, const Front& front) {
  SheetInput input;
  input.atoms = front.atoms;
  input.config = inputs.config;
  input.registry = &front.registry;
  input.token_references = inputs.token_refs;
  input.tokens = front.tokens.get();
  input.token_dictionary = front.tokens;
  input.rule_cache = inputs.rule_cache;
  input.threads = inputs.threads;
  input.atom_file = &inputs.atom_file;
  input.recipes = front.recipes;
  input.utility_styles = inputs.utility_styles;
  input.view_transitions = inputs.view_transitions;
  input.position_try = inputs.position_try;
  input.file_keyframes = inputs.keyframes;
  return input;
}

// Returns a view into the given text, which must stay alive: "a\n\n" gives "a", and "\n" gives an
// empty view.
std::string_view strip_trailing_newlines(std::string_view text) {
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  return text;
}

// Empty text also gets a newline, so an empty file body becomes "\n".
void ensure_newline(std::string& css) {
  if (css.empty() || css.back() != '\n') css += '\n';
}

}  // namespace

// Warns once for each name that several layers share. If positions 1 and 3 hold the same name, i =
// 1 reports both keys and i = 3 is skipped because an earlier equal name exists.
void validate_layer_names(const config::CascadeLayers& layers, Diagnostics& diagnostics) {
  const LayerNames names = configured_layer_names(layers);
  for (size_t i = 0; i < names.size(); ++i) {
    bool earlier = false;
    for (size_t k = 0; k < i; ++k) earlier = earlier || names[k] == names[i];
    if (earlier) continue;
    std::string keys;
    size_t count = 0;
    for (size_t k = i; k < names.size(); ++k) {
      if (names[k] != names[i]) continue;
      if (count++ > 0) keys += ", ";
      keys += "layers.";
      // The position is cast straight to the enum, so configured_layer_names must keep its entries
      // in CascadeLayer order.
      keys += cascade_layer_key(static_cast<CascadeLayer>(k));
    }
    if (count > 1) {
      diagnostics.push_back(Diagnostic::warning("layer_name_collision", "layer name \"" + std::string(names[i]) +
                                                                            "\" is shared by " + keys +
                                                                            "; the cascade order becomes ambiguous"));
    }
  }
}

TokenDictionaryRef sheet_token_dictionary(const config::UserConfig& config, TokenDictionaryRef given,
                                          Diagnostics& diagnostics) {
  // A dictionary supplied by the caller wins, and the config's prefix and hash settings are then
  // not read.
  if (given) return given;
  // The prefix is either one string or an object with a css_var part; hash below has the same two
  // shapes with a bool. If neither shape is held, the prefix stays unset and hash stays false.
  std::optional<std::string> prefix;
  if (const auto* text = std::get_if<std::string>(&config.prefix)) {
    prefix = *text;
  } else if (const auto* object = std::get_if<config::PrefixOptions>(&config.prefix)) {
    prefix = object->css_var;
  }
  bool hash = false;
  if (const auto* flag = std::get_if<bool>(&config.hash)) {
    hash = *flag;
  } else if (const auto* object = std::get_if<config::HashOptions>(&config.hash)) {
    hash = object->css_var;
  }
  tokens::TokenBuildInput input{config.theme, config.themes, config.theme.color_palette, std::move(prefix), hash};
  tokens::TokenBuildOutcome outcome = tokens::load_tokens(input);
  if (outcome.error) {
    diagnostics.push_back(Diagnostic::error("token_dictionary_build_failed",
                                            "Failed to build token dictionary: " + outcome.error->display()));
    return nullptr;
  }
  return outcome.dictionary;
}

// The composition utilities come from the theme and are added to the registry already built from
// config.utilities. The dictionary arrives by value, so moving it on leaves the caller's reference
// intact.
utility::UtilityRegistry utility_registry_for_sheet(const config::UserConfig& config, TokenDictionaryRef tokens) {
  utility::UtilityRegistry registry =
      utility::build_utility_registry(config.utilities, utility::utility_registry_options(config, std::move(tokens)));
  utility::register_composition_utilities(registry, config.theme);
  return registry;
}

// Only null counts as not set. One recipe or slot recipe with its own static_css is enough, even
// when the config has none at the top level.
bool uses_static_css(const config::UserConfig& config) {
  if (!config.static_css.is_null()) return true;
  for (const auto* recipes : {&config.theme.recipes, &config.theme.slot_recipes}) {
    for (const auto& [name, recipe] : *recipes) {
      if (!recipe.static_css.is_null()) return true;
    }
  }
  return false;
}

CssOutput emit_css(const StylesheetInputs& inputs, const StylesheetOptions& options) {
  KORVO_SPAN(span, tracing::Level::Trace, "css", "emit_css", {"atom_count", inputs.atoms.size()});
  Front front;
  // Runs before prepare so that name collisions come first in the diagnostics; those of the sheet
  // writer are appended last.
  validate_layer_names(inputs.config->layers, front.diagnostics);
  prepare(front, inputs, options, SnapshotCheck::Warn);
  SheetOutput sheet = write_sheet(sheet_input(inputs, front), sheet_flags(options));
  CssOutput out;
  out.css = std::move(sheet.css);
  out.layer_ranges = sheet.ranges;
  out.diagnostics = std::move(front.diagnostics);
  for (Diagnostic& d : sheet.diagnostics) out.diagnostics.push_back(std::move(d));
  return out;
}

CssOutput emit_keyframe_css(const StylesheetInputs& inputs, const StylesheetOptions& options) {
  const config::UserConfig& config = *inputs.config;
  Front front;
  prepare(front, inputs, options, SnapshotCheck::Silent);
  WriterContext context = build_writer_context(config, front.registry, inputs.utility_styles, front.tokens.get());
  // Polyfill alone does not select the recording writer: without a layer block around the
  // keyframes the native writer is used. The same flag goes to finish_sheet, which must match the
  // writer's mode.
  bool record = options.emit_layer_declaration && options.polyfill;
  SheetWriter writer = record ? SheetWriter::record(options.minify) : SheetWriter::native(options.minify, 256);
  std::vector<const encoder::Atom*> refs = front.atoms;
  // Recipe atoms join the usage scan too, so that an animation named only in a recipe can keep its
  // keyframes.
  for (const encoder::Atom& a : front.recipes->atomic) refs.push_back(&a);
  std::vector<const encoder::Atom*> atoms = collect_unique_atoms(refs);
  std::optional<KeyframeDefinitions> definitions = merge_keyframes(config.theme.keyframes, inputs.keyframes);

  CssOutput out;
  out.diagnostics = std::move(front.diagnostics);
  if (!definitions) return out;
  std::optional<SheetUsage> usage;
  if (config.optimize.remove_unused_keyframes) {
    UsageSources sources{inputs.token_refs,   atoms,        front.recipes, inputs.view_transitions,
                         inputs.position_try, &*definitions};
    usage = scan_sheet_usage(context, sources);
    bool any = false;
    for (const auto& [name, stops] : definitions->entries()) any = any || usage->used_keyframes.contains(name);
    // Leaves before a layer is opened, so no empty block is written. With fade and spin defined
    // and only pulse in use, the CSS stays empty and the diagnostics are still returned.
    if (!any) return out;
  }
  // Points into usage, which must live until write_keyframes is done. It is null when unused
  // keyframes are not being removed.
  const TextSet* filter = usage ? &usage->used_keyframes : nullptr;
  if (options.emit_layer_declaration) {
    writer.open_layer(layer_name(configured_layer_names(config.layers), CascadeLayer::Tokens));
    write_keyframes(context, writer, *definitions, filter);
    writer.close_layer();
  } else {
    write_keyframes(context, writer, *definitions, filter);
  }
  SheetOutput finished =
      finish_sheet(std::move(writer), record, configured_layer_names(config.layers), options.minify, LayerRanges{}, {});
  out.css = std::move(finished.css);
  return out;
}

// Returns one entry per configured theme, in config order, even when nothing is written for it;
// its css is then empty. A null dictionary gives only such empty entries.
std::vector<ThemeCss> write_theme_css(const config::UserConfig& config, const tokens::DesignTokenDictionary* tokens,
                                      bool minify) {
  std::vector<ThemeCss> out;
  utility::UtilityRegistry no_utilities;
  WriterContext context = build_writer_context(config, no_utilities, nullptr, tokens);
  for (const auto& [name, theme] : config.themes) {
    ThemeCss entry{name, {}};
    if (tokens == nullptr) {
      out.push_back(std::move(entry));
      continue;
    }
    std::string selector = theme_attribute_selector(name);
    // The theme "dark" is matched by the condition "_themeDark".
    std::string condition = "_theme" + capitalize(name).str();
    std::vector<TokenConditionGroup> groups;
    // Maps a full condition path to its position in groups, so groups keep the order in which
    // their conditions first appear among the tokens.
    TextMap<size_t> index;
    for (const tokens::DesignToken& token : tokens->tokens()) {
      std::optional<std::string_view> variable = token_declaration_name(token);
      if (!variable || !token.condition) continue;
      if (tokens::token_flag(token, tokens::kExtIsNegative) || tokens::token_flag(token, tokens::kExtIsVirtual)) {
        continue;
      }
      std::string_view text = token.condition->view();
      // Compares just the first segment: "_themeDark:_hover" gives "_themeDark". Without a colon,
      // find returns npos and substr keeps the whole text. The match is exact, so "_themeDarker"
      // does not count as "dark".
      std::string_view first = text.substr(0, text.find(':'));
      if (first != condition) continue;
      // A refused value or variable name drops this one declaration, and the rest of the theme is
      // still written.
      if (!context.guard.accept(token.value.view(), "token value") ||
          !context.guard.accept_identifier(*variable, "token variable")) {
        continue;
      }
      // groups.size() is the position a new group will take. The first path gets 0 and the next
      // different one 1; a repeated path finds its old position and adds to that group.
      auto [it, inserted] = index.try_emplace(text, groups.size());
      if (inserted) groups.push_back(TokenConditionGroup{text, {}});
      groups[it->second].declarations.push_back(VariableDeclaration{*variable, token.value.view()});
    }
    TokenVariableSet set;
    for (const TokenConditionGroup& g : groups) {
      std::optional<std::vector<const Condition*>> conditions = resolve_condition_path(context, g.condition);
      // A path that does not resolve drops its whole group, since its declarations would otherwise
      // lose their condition.
      if (!conditions) continue;
      set.groups.push_back(TokenVariableGroup{selector, std::move(*conditions), g.declarations});
    }
    if (!set.groups.empty()) {
      SheetWriter writer = SheetWriter::native(minify, 512);
      write_token_variable_rules(writer, set, selector);
      if (Result<std::string> css = std::move(writer).finish()) entry.css = std::string(strip_trailing_newlines(*css));
    }
    out.push_back(std::move(entry));
  }
  return out;
}

SplitCssOutput split_css(const StylesheetInputs& inputs, const StylesheetOptions& options) {
  KORVO_SPAN(span, tracing::Level::Trace, "css", "split_css", {"atom_count", inputs.atoms.size()});
  const config::UserConfig& config = *inputs.config;
  SplitCssOutput out;
  Front front;
  validate_layer_names(config.layers, front.diagnostics);
  prepare(front, inputs, options, SnapshotCheck::Warn);
  out.diagnostics = std::move(front.diagnostics);
  // The whole sheet is written even when options.layers picks a few layers, because the steps
  // below need its byte ranges and, for polyfill, its layer order.
  SheetOutput sheet = write_sheet(sheet_input(inputs, front), sheet_flags(options));
  for (Diagnostic& d : sheet.diagnostics) out.diagnostics.push_back(std::move(d));

  auto selected = [&](CascadeLayer layer) {
    // No list selects every layer, whereas an empty list selects none.
    if (!options.layers) return true;
    for (CascadeLayer l : *options.layers) {
      if (l == layer) return true;
    }
    return false;
  };
  const LayerNames names = configured_layer_names(config.layers);
  std::vector<CssFile> files;
  std::vector<std::string> imports;
  // The order here is also the order of the imports. Recipes are not in the table because they are
  // split further below, one file per recipe.
  const std::pair<CascadeLayer, std::string_view> layer_files[] = {{CascadeLayer::Reset, "reset.css"},
                                                                   {CascadeLayer::Base, "global.css"},
                                                                   {CascadeLayer::Tokens, "tokens.css"},
                                                                   {CascadeLayer::Utilities, "utilities.css"}};
  for (const auto& [layer, file] : layer_files) {
    const std::optional<ByteRange>& range = sheet.ranges[static_cast<size_t>(layer)];
    // The end is exclusive, so a range from 10 to 25 cuts 15 bytes. Absent, empty or out-of-bounds
    // ranges produce neither a file nor an import.
    if (!selected(layer) || !range || range->end <= range->start || range->end > sheet.css.size()) continue;
    std::string css = sheet.css.substr(range->start, range->end - range->start);
    ensure_newline(css);
    files.push_back(CssFile{"styles/" + std::string(file), std::move(css)});
    imports.push_back("@import './styles/" + std::string(file) + "';");
  }

  if (selected(CascadeLayer::Recipes)) {
    // The recipe files are written with the same dictionary and transform styles as
    // the whole sheet, so that both expand the same references.
    WriterContext context = build_writer_context(config, front.registry, inputs.utility_styles, front.tokens.get());
    struct RecipeLists {
      // Indexed like sources below: 0 for base, 1 for variants, 2 for compounds.
      std::vector<const EncodedRecipeGroup*> lists[3];
    };
    std::vector<std::pair<std::string_view, RecipeLists>> recipes;
    TextMap<size_t> index;
    const std::vector<EncodedRecipeGroup>* sources[3] = {&front.recipes->base, &front.recipes->variants,
                                                         &front.recipes->compounds};
    for (size_t i = 0; i < 3; ++i) {
      for (const EncodedRecipeGroup& g : *sources[i]) {
        // Stores a position, not a pointer, because recipes may reallocate as it grows. A recipe
        // found only among the variants still gets an entry, with an empty base list.
        auto [it, inserted] = index.try_emplace(g.recipe, recipes.size());
        if (inserted) recipes.emplace_back(g.recipe, RecipeLists{});
        recipes[it->second].second.lists[i].push_back(&g);
      }
    }
    FileStems stems;
    std::vector<std::string> recipe_imports;
    for (const auto& [name, lists] : recipes) {
      SheetWriter writer =
          options.polyfill ? SheetWriter::record(options.minify) : SheetWriter::native(options.minify, 256);
      write_recipe_rules(context, writer, layer_name(names, CascadeLayer::Recipes), lists.lists[0], lists.lists[1],
                         lists.lists[2]);
      std::string css;
      if (!options.polyfill) {
        Result<std::string> text = std::move(writer).finish();
        if (text) css = std::move(*text);
      } else if (!sheet.layer_order) {
        // The recorded ops cannot be printed without the full sheet's layer order, so this recipe
        // gets an error and neither a file nor an import.
        out.diagnostics.push_back(
            Diagnostic::error("stylesheet_internal_error", "polyfill recipe split needs full-sheet analyze"));
        continue;
      } else if (Result<std::vector<SheetOp>> ops = std::move(writer).into_ops()) {
        css = print_polyfilled_ops(*ops, *sheet.layer_order, names, options.minify).css;
      }
      for (Diagnostic& d : context.guard.take()) out.diagnostics.push_back(std::move(d));
      std::string stem = stems.stem(name);
      ensure_newline(css);
      files.push_back(CssFile{"styles/recipes/" + stem + ".css", std::move(css)});
      // Relative to styles/recipes.css, hence "./recipes/", while the entry file one level up uses
      // "./styles/".
      recipe_imports.push_back("@import './recipes/" + stem + ".css';");
    }
    if (!recipe_imports.empty()) {
      std::string index_css;
      for (const std::string& line : recipe_imports) {
        index_css += line;
        index_css += '\n';
      }
      files.push_back(CssFile{"styles/recipes.css", std::move(index_css)});
      imports.push_back("@import './styles/recipes.css';");
    }
  }

  if (selected(CascadeLayer::Tokens)) {
    FileStems stems;
    // Theme files are added without an import, so loading styles.css does not bring them in.
    for (ThemeCss& theme : write_theme_css(config, front.tokens.get(), options.minify)) {
      if (trim(theme.css).empty()) continue;
      ensure_newline(theme.css);
      files.push_back(CssFile{"styles/themes/" + stems.stem(theme.name) + ".css", std::move(theme.css)});
    }
  }

  std::string statement;
  if (options.emit_layer_declaration && !options.polyfill) {
    std::optional<std::span<const CascadeLayer>> selection;
    if (options.layers) selection = std::span<const CascadeLayer>(*options.layers);
    statement = layer_order_statement(names, selection);
    if (!statement.empty()) statement += '\n';
  }
  if (!options.polyfill && selected(CascadeLayer::Recipes)) {
    auto [recipes_statement, slots_statement] = recipe_sublayer_statements(names, options.minify);
    // Goes in front because CSS fixes layer order at first appearance: the sublayer statements
    // must load before the recipe rules. It is written even when there are no recipes.
    files.insert(files.begin(), CssFile{"styles/layers.css", recipes_statement + "\n" + slots_statement + "\n"});
    imports.insert(imports.begin(), "@import './styles/layers.css';");
  }
  // The layer statement has to lead: CSS allows an @layer statement before @import, but ignores an
  // @import that follows ordinary rules.
  std::string entry = std::move(statement);
  for (size_t i = 0; i < imports.size(); ++i) {
    entry += imports[i];
    entry += '\n';
  }
  // Inserted last at the front, so styles.css is the first file in the output.
  files.insert(files.begin(), CssFile{"styles.css", std::move(entry)});
  out.files = std::move(files);
  return out;
}

}  // namespace korvo::stylesheet
