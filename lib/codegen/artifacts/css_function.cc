/*
 * Generates the runtime css function by pasting configuration into TypeScript templates. The C++
 * side reduces the utilities to a table of rows; the generated context turns that table into
 * lookup maps, and the imported helpers build the serializer, the merger and assignCss around that
 * one context. A call to css either serializes a single style object directly or merges its
 * arguments first, and css.raw stops after the merge.
 */
#include "lib/codegen/artifacts/css_function.h"

#include <map>
#include <vector>

#include "lib/codegen/json_text.h"
#include "lib/codegen/placeholders.h"
#include "lib/jsgen/quote.h"
#include "lib/shared/text.h"

namespace korvo::codegen {
namespace {

// The single-style signature stands first and again last: TypeScript tries overloads in order, but
// infers from the last one, as Parameters<CssFunction> does.
constexpr std::string_view kTypes = R"(export type Styles = SystemStyleObject | undefined | null | false
export type StyleList = Styles | StyleList[]

export interface CssRawFunction {
  (styles: Styles): SystemStyleObject
  (styles: StyleList[]): SystemStyleObject
  (...styles: Array<StyleList>): SystemStyleObject
  (styles: Styles): SystemStyleObject
}

export interface CssFunction {
  (styles: Styles): string
  (styles: StyleList[]): string
  (...styles: Array<StyleList>): string
  (styles: Styles): string
  raw: CssRawFunction
})";

// Each placeholder is replaced by JavaScript source text. With separator "_" and the row
// ["margin", "m", "mg"], the shorthand mg with value "0 auto" resolves to margin, finds class m
// and gives "m_0_auto". A property without its own class falls back to its hyphenated name.
constexpr std::string_view kContext = R"(const utilities: string[][] = __UTILITIES__
const separator: string = __SEPARATOR__

function createCssContext() {
  const classNames = new Map<string, string>()
  const shorthands = new Map<string, string>()
  for (const [property, className, ...aliases] of utilities) {
    if (className) classNames.set(property, className)
    for (const alias of aliases) shorthands.set(alias, property)
  }
  const resolveShorthand = (name: string): string => shorthands.get(name) || name
  return {
    hash: __HASH__,
    conditions: {
      shift: sortConditions,
      finalize: finalizeConditions,
      breakpoints: { keys: breakpointKeys },
    },
    utility: {
      prefix: __PREFIX__ as string | null,
      hasShorthand: __HAS_SHORTHAND__,
      toHash: (path: string[], hashFn: (value: string) => string): string => hashFn(path.join(':')),
      transform: (property: string, value: unknown) => {
        const key = resolveShorthand(property)
        const className = classNames.get(key) || hypenateProperty(key)
        return { className: `${className}${separator}${toValueText(withoutSpace(value as string))}` }
      },
      resolveShorthand,
    },
  }
}

const cssContext = /* @__PURE__ */ createCssContext()
const serializeCss = /* @__PURE__ */ createSerializeCss(cssContext)
export const mergeCss = /* @__PURE__ */ createMergeCss(cssContext)
const serializeCssArgs = /* @__PURE__ */ createSerializeCssArgs(serializeCss, mergeCss))";

// Only one plain object skips the merge; a list, several arguments or a falsy style takes the
// merging path, which flattens lists and drops empty styles. The pure marks let a bundler remove
// an unused css.
constexpr std::string_view kCss = R"(/* @__PURE__ */ Object.assign(
  function css(...styles: any[]): string {
    if (styles.length === 1 && isObject(styles[0])) return serializeCss(styles[0])
    return serializeCssArgs(...styles)
  },
  {
    raw: function cssRaw(...styles: any[]): any {
      return mergeCss(...styles)
    },
  },
))";

}  // namespace

// Turns the shorthand-to-property map round, then writes one row per property that needs it.
// marginTop with class "margin-top" and no shorthand gets no row; with shorthand mt it gets
// ["marginTop", "", "mt"].
std::string utility_class_entries(const system::TypeData& type_data) {
  std::map<std::string_view, std::vector<std::string_view>> shorthands_of;
  for (const auto& [shorthand, property] : type_data.utilities.shorthands) shorthands_of[property].push_back(shorthand);
  Json out = Json::array();
  for (const auto& [property, class_name] : type_data.utilities.class_names) {
    // A dropped class name is rebuilt at run time by hypenateProperty, so hyphenate_property must
    // give the same text, or the classes would differ from the stylesheet's.
    const bool own = class_name != hyphenate_property(property);
    const auto found = shorthands_of.find(property);
    if (!own && found == shorthands_of.end()) continue;
    Json entry = Json::array({property, own ? class_name : std::string()});
    if (found != shorthands_of.end()) {
      for (std::string_view shorthand : found->second) entry.push_back(shorthand);
    }
    out.push_back(std::move(entry));
  }
  return compact_json(out);
}

CodeModule css_function_module(const CodegenContext& context) {
  const config::UserConfig& config = context.config;
  CodeModule module;
  module.imports.push_back(
      named_import_list({"createAssignCss", "createMergeCss", "createSerializeCss", "createSerializeCssArgs",
                         "hypenateProperty", "isObject", "toValueText", "withoutSpace"},
                        helpers_source(context)));
  module.imports.push_back(named_import_3("breakpointKeys", "finalizeConditions", "sortConditions", "./conditions"));
  module.imports.push_back(type_import_1("SystemStyleObject", "../types/system"));

  module.items.push_back(CodeItem::raw(ItemVisibility::kTypes, std::string(kTypes)));
  const std::string utilities = utility_class_entries(context.type_data);
  const std::string prefix = class_prefix_json(config);
  const std::string separator = jsgen::quote_js_string(class_separator(config));
  const std::string shorthand = context.type_data.utilities.shorthands.empty() ? "false" : "true";
  const std::string hash = class_hashing(config) ? "true" : "false";
  module.items.push_back(
      CodeItem::raw(ItemVisibility::kRuntime, fill_placeholders(kContext, {{"__UTILITIES__", utilities},
                                                                           {"__PREFIX__", prefix},
                                                                           {"__SEPARATOR__", separator},
                                                                           {"__HAS_SHORTHAND__", shorthand},
                                                                           {"__HASH__", hash}})));
  module.items.push_back(exported_const_item("css", "CssFunction", std::string(kCss)));
  // Runs when the module loads, so it must come after the item that defines cssContext.
  module.items.push_back(
      CodeItem::raw(ItemVisibility::kRuntime, "export const assignCss = /* @__PURE__ */ createAssignCss(cssContext)"));
  return module;
}

}  // namespace korvo::codegen
