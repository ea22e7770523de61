/*
 * Generates the TypeScript that gives code access to themes and token values at run time. Themes
 * are rendered to CSS once, written out as one JSON file each, and then listed in an index whose
 * loaders import those files by the same stems. The token module embeds the path-to-value
 * dictionary and a resolver that turns a path into a CSS variable reference. Function bodies are
 * fixed text that refers to parameters and constants by name, so those names must match the items
 * built around them.
 */
#include "lib/codegen/artifacts/themes_tokens.h"

#include <map>

#include "lib/codegen/json_text.h"
#include "lib/codegen/stems.h"
#include "lib/jsgen/quote.h"
#include "lib/shared/text.h"
#include "lib/stylesheet/outputs.h"
#include "lib/tokens/token.h"
#include "lib/tracing/tracing.h"

namespace korvo::codegen {
namespace {

// The own-property test keeps inherited names such as "constructor" from being taken for a theme.
// An unknown name gives a rejected promise, not a synchronous throw, so callers handle it like a
// failed import.
constexpr std::string_view kGetTheme =
    R"(const load = Object.prototype.hasOwnProperty.call(themes, themeName) ? themes[themeName] : undefined
if (!load) return Promise.reject(new Error(`Unknown theme: ${themeName}`))
return load().then((loaded: any) => loaded.default as ThemeByName[T]))";

// The element is found again by theme.id, so injecting a theme twice reuses one style element.
// appendChild moves an element that is already in the head to its end, so the theme injected last
// comes last in the cascade.
constexpr std::string_view kInjectTheme = R"(const doc = el.ownerDocument || document
let styleEl = doc.getElementById(theme.id) as HTMLStyleElement | null
if (!styleEl) {
  styleEl = doc.createElement('style')
  styleEl.setAttribute('type', 'text/css')
  styleEl.setAttribute('id', theme.id)
}
const head = doc.head || doc.getElementsByTagName('head')[0]
if (!head) throw new Error('No head found in doc')
styleEl.dataset.korvoTheme = theme.name
head.appendChild(styleEl)
styleEl.innerHTML = theme.css
return styleEl)";

// A known path returns its value, or its variable reference if the value is empty. An unknown path
// is tried as a color mix before the fallback is used; token.var skips that step and returns the
// fallback directly. The pure mark lets a bundler drop the Object.assign call when token is not
// used.
constexpr std::string_view kToken = R"(/* @__PURE__ */ Object.assign(
  function token(path: string, fallback?: string): string {
    if (!Object.prototype.hasOwnProperty.call(tokens, path)) return (colorMix(tokens, path, resolveVar) || fallback) as string
    return tokens[path] || resolveVar(path)
  },
  {
    var: function tokenVar(path: string, fallback?: string): string {
      if (!Object.prototype.hasOwnProperty.call(tokens, path)) return fallback as string
      return resolveVar(path)
    },
  },
))";

std::string json_name(std::string_view name) { return jsgen::quote_js_string(name); }

// Builds the name union, the ThemeByName members and the loader table in one pass, so the three
// list the same themes in the same order. A theme "dark" with the stem "dark" gets a loader that
// imports './theme-dark.json'.
CodeModule themes_index(const std::vector<stylesheet::ThemeCss>& themes, const StemTable& stems) {
  std::string names;
  std::string entries;
  std::string loaders;
  for (const stylesheet::ThemeCss& theme : themes) {
    const std::string quoted = json_name(theme.name);
    if (!names.empty()) names += " | ";
    names += quoted;
    if (!entries.empty()) entries += "\n";
    entries += "  " + quoted + ": {\n    id: string\n    name: " + quoted + "\n    css: string\n  }";
    // The path must equal the one theme_files writes, so both take the stem from the same table.
    const std::string file = jsgen::quote_js_string("./theme-" + stem_of(stems, theme.name) + ".json", '\'');
    // Without resolveJsonModule TypeScript cannot type the JSON module; its
    // type is given by ThemeByName instead.
    loaders += "  " + quoted + ": () =>\n    // @ts-ignore\n    import(" + file + ", { with: { type: 'json' } }),\n";
  }
  CodeModule module;
  module.items.push_back(CodeItem::raw(ItemVisibility::kTypes, "export type ThemeName = " + names +
                                                                   "\nexport type ThemeByName = {\n" + entries +
                                                                   "\n}\n\nexport type Theme<T extends ThemeName> = "
                                                                   "ThemeByName[T]"));
  module.items.push_back(CodeItem::raw(ItemVisibility::kRuntime,
                                       "const themes: Record<string, () => Promise<any>> = {\n" + loaders + "}"));
  FunctionItem get;
  get.name = "getTheme";
  get.jsdoc = JsDoc{"Dynamically import a theme by name", std::nullopt, std::nullopt};
  get.type_params = {"T extends ThemeName"};
  get.params.push_back(CodeParam{"themeName", CodeType::raw("T"), false});
  get.return_type = CodeType::raw("Promise<ThemeByName[T]>");
  // The raw body reads themeName, themes and T, so the parameter, the constant above and the type
  // parameter must keep these names.
  get.body = CodeBlock{{CodeStmt{StmtRaw{std::string(kGetTheme)}}}};
  get.exported = true;
  module.items.push_back({ItemVisibility::kBoth, std::move(get)});
  FunctionItem inject;
  inject.name = "injectTheme";
  inject.jsdoc = JsDoc{"Inject a theme stylesheet into the document", std::nullopt, std::nullopt};
  inject.params.push_back(CodeParam{"el", CodeType::raw("HTMLElement"), false});
  inject.params.push_back(CodeParam{"theme", CodeType::raw("Theme<any>"), false});
  inject.return_type = CodeType::raw("HTMLStyleElement");
  // Here the raw body depends on the parameter names el and theme.
  inject.body = CodeBlock{{CodeStmt{StmtRaw{std::string(kInjectTheme)}}}};
  inject.exported = true;
  module.items.push_back({ItemVisibility::kBoth, std::move(inject)});
  return module;
}

}  // namespace

void theme_files(const CodegenContext& context, bool force_import_extension, OutExtension extension,
                 ChangeKeySet dependencies, ArtifactFiles& out) {
  const std::vector<stylesheet::ThemeCss> themes = stylesheet::write_theme_css(context.config, context.tokens, false);
  const StemTable stems = theme_stems(context.config);
  for (const stylesheet::ThemeCss& theme : themes) {
    // These three members are the ones ThemeByName declares for each theme; change them together.
    // The id also becomes the id of the style element in injectTheme.
    Json file = Json::object();
    file["name"] = theme.name;
    file["id"] = "korvo-theme-" + theme.name;
    file["css"] = theme.css;
    out.files.push_back(
        GeneratedFile{dependencies, "themes/theme-" + stem_of(stems, theme.name) + ".json", pretty_json(file)});
  }
  push_module_files(out, "themes/index", themes_index(themes, stems), extension, force_import_extension, dependencies);
}

CodeModule tokens_module(const CodegenContext& context) {
  KORVO_SPAN(span, tracing::Level::Trace, "codegen", "tokens_build_module");
  const config::UserConfig& config = context.config;
  CodeModule module;
  // The imports serve the raw text below: colorMix is called in token, toCssVar in resolveVar.
  module.imports.push_back(named_import_2("colorMix", "toCssVar", helpers_source(context)));
  module.imports.push_back(type_import_2("Token", "TokenPath", "../types/tokens"));
  module.items.push_back(CodeItem::raw(ItemVisibility::kTypes,
                                       "export interface TokenFn {\n"
                                       "  (path: TokenPath, fallback?: string): string\n"
                                       "  var: (path: Token, fallback?: string) => string\n"
                                       "}"));
  Json values = Json::object();
  for (const auto& [path, value] : context.type_data.tokens.values) json_push_member(values, path, value);
  module.items.push_back(
      CodeItem::raw(ItemVisibility::kRuntime, "const tokens: Record<string, string> = " + compact_json(values)));

  // Holds just the exceptions: tokens whose reference differs from the one computed from the path.
  // The generated resolver uses toCssVar for the rest, which keeps the table small.
  Json vars = Json::object();
  if (context.tokens != nullptr) {
    const std::optional<std::string> prefix = css_var_prefix(config);
    const bool hashed = css_var_hashing(config);
    for (const auto& [path, value] : context.type_data.tokens.values) {
      const std::optional<std::string_view> reference =
          context.tokens->token_var_following_negative(path, std::nullopt);
      // A token without a reference gets no entry, so its path also goes through toCssVar.
      if (!reference) continue;
      std::string name = path;
      // For the default name, dots become dashes: colors.red.500 turns into colors-red-500 before
      // the prefix and hashing settings are applied.
      for (char& c : name) {
        if (c == '.') c = '-';
      }
      const std::string fallback =
          "var(" +
          tokens::token_css_var_name(name, prefix ? std::optional<std::string_view>(*prefix) : std::nullopt, hashed) +
          ")";
      // This comparison stands in for what toCssVar gives at run time, so the name computed here
      // and the helper must follow the same naming rule.
      if (*reference != fallback) json_push_member(vars, path, std::string(*reference));
    }
  }
  // With no exceptions resolveVar is a plain alias of toCssVar; otherwise it looks in tokenVars
  // first, again by own property.
  module.items.push_back(CodeItem::raw(
      ItemVisibility::kRuntime, vars.empty() ? std::string("const resolveVar = toCssVar")
                                             : "const tokenVars: Record<string, string> = " + compact_json(vars) +
                                                   "\nconst resolveVar = (path: string): string =>\n"
                                                   "  Object.prototype.hasOwnProperty.call(tokenVars, path) ? "
                                                   "tokenVars[path] : toCssVar(path)"));
  module.items.push_back(exported_const_item("token", "TokenFn", std::string(kToken)));
  return module;
}

}  // namespace korvo::codegen
