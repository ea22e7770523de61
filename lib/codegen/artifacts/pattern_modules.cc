/*
 * Builds the code module of one pattern: a runtime configuration, the property and style types, a
 * raw function that returns a style object, and the public function that passes this object to
 * css. Property types are written first, and each one records the type names it mentions in a
 * shared set; the type imports are then made from that set, so the members must be complete before
 * the imports. The configuration text comes from the codegen source when there is one, else from
 * the default values.
 */
#include "lib/codegen/artifacts/pattern_modules.h"

#include <set>

#include "lib/codegen/artifacts/names.h"
#include "lib/codegen/json_text.h"
#include "lib/codegen/placeholders.h"
#include "lib/shared/text.h"
#include "lib/system/pattern_source.h"

namespace korvo::codegen {
namespace {

struct PropertyType {
  std::string text;
  std::optional<std::string> description;
};

// Turns one property of the type data into TypeScript text. Each branch must also put the type
// names it writes into `used`, or the module would mention a type that it does not import.
std::string property_type_text(const config::PatternPropertyView& view, std::set<std::string>& used) {
  return std::visit(
      [&](const auto& kind) -> std::string {
        using T = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<T, config::EnumKind>) {
          used.insert("ConditionalValue");
          // The values "a" and "b" give ConditionalValue<"a" | "b">; an empty list gives
          // ConditionalValue<string>.
          return "ConditionalValue<" + string_literal_union(kind.values, "string") + ">";
        } else if constexpr (std::is_same_v<T, config::TokenKind>) {
          used.insert("ConditionalValue");
          used.insert("TokenValue");
          const std::string token = "TokenValue<" + jsgen::quote_js_string(kind.category) + ">";
          if (!kind.property) return "ConditionalValue<" + token + ">";
          used.insert("SystemProperties");
          // Category "spacing" with property "gap" gives ConditionalValue<TokenValue<"spacing"> |
          // SystemProperties["gap"]>.
          return "ConditionalValue<" + token + " | SystemProperties[" + jsgen::quote_js_string(*kind.property) + "]>";
        } else if constexpr (std::is_same_v<T, config::PropertyKind>) {
          if (!kind.property) {
            used.insert("ConditionalValue");
            return "ConditionalValue<unknown>";
          }
          used.insert("SystemProperties");
          // Written without the ConditionalValue wrapper, so that name is not recorded here.
          return "SystemProperties[" + jsgen::quote_js_string(*kind.property) + "]";
        } else if constexpr (std::is_same_v<T, config::PrimitiveKind>) {
          used.insert("ConditionalValue");
          switch (kind.type) {
            case config::PrimitiveType::kString: return "ConditionalValue<string>";
            case config::PrimitiveType::kNumber: return "ConditionalValue<number>";
            case config::PrimitiveType::kBoolean: return "ConditionalValue<boolean>";
          }
          // Reached only by a value outside the three enumerators; it also gives the lambda a
          // return on every path.
          return "ConditionalValue<unknown>";
        } else {
          used.insert("ConditionalValue");
          return "ConditionalValue<unknown>";
        }
      },
      view.kind);
}

// The counterpart of property_type_text for a pattern without type data. The three primitive names
// win over `property`; a different type name is ignored, and then `property` decides, or unknown
// when that is missing too.
std::string property_config_text(const config::PatternPropertyConfig& property, std::set<std::string>& used) {
  if (property.type && (*property.type == "string" || *property.type == "number" || *property.type == "boolean")) {
    used.insert("ConditionalValue");
    return "ConditionalValue<" + *property.type + ">";
  }
  if (property.property) {
    used.insert("SystemProperties");
    return "SystemProperties[" + jsgen::quote_js_string(*property.property) + "]";
  }
  used.insert("ConditionalValue");
  return "ConditionalValue<unknown>";
}

std::vector<std::string> names_in_set(const std::set<std::string>& set, std::initializer_list<std::string_view> list) {
  std::vector<std::string> out;
  // Walks the list and not the set, so the caller fixes the order of the imported names.
  for (std::string_view name : list) {
    if (set.contains(std::string(name))) out.emplace_back(name);
  }
  return out;
}

}  // namespace

// Fills exactly one of the two results, text or problem; generate_pattern_module relies on this
// when it reads the problem unasked.
PatternConfigText pattern_config_text(std::string_view name, const std::optional<Json>& default_values,
                                      std::optional<std::string_view> source) {
  // A source of blanks only counts as no source and takes the default path.
  if (source && !trim(*source).empty()) {
    // The expression as written, by its span: a text inside it that looks
    // like anything else stays what it is.
    if (const std::optional<std::string_view> expression = system::pattern_source_expression(*source)) {
      // The parentheses keep the text a single initializer even if it holds a comma at its top
      // level.
      return {"(" + std::string(*expression) + ")", std::nullopt};
    }
    return {std::nullopt, "the codegen source of pattern " + jsgen::quote_js_string(name) +
                              " is not one JavaScript expression (a configuration object)"};
  }
  // With default values {"gap":"4"} the result is {"transform":(s) =>
  // s,"defaultValues":{"gap":"4"}}.
  std::string out = "{\"transform\":(s) => s";
  if (default_values) out += ",\"defaultValues\":" + compact_json(*default_values);
  out += "}";
  return {out, std::nullopt};
}

std::optional<CodeModule> generate_pattern_module(const CodegenContext& context, std::string_view name,
                                                  const ModuleNames& names, const config::PatternConfig& pattern,
                                                  const config::PatternView* type_entry,
                                                  std::optional<std::string_view> codegen_source) {
  // The exported function uses the binding and its companions the identifier: a pattern named
  // "delete" exports delete_ next to deleteRaw and deleteConfig.
  const std::string& identifier = names.binding;
  const std::string raw_function = names.identifier + "Raw";
  const std::string config_name = names.identifier + "Config";
  const std::string& base = names.type;
  const std::string properties_type = base + "Properties";
  const std::string styles_type = base + "Styles";
  // Every "Styles" in the name: textStyles gives TextRestStylesRestStyles.
  const std::string rest_styles_type = fill_placeholders(styles_type, {{"Styles", "RestStyles"}});
  const std::string function_type = base + "PatternFn";

  // These two are needed whatever the properties are: the configuration constant is typed with the
  // first and the raw function returns the second.
  std::set<std::string> used = {"PatternRuntimeConfig", "SystemStyleObject"};
  std::vector<CodeMember> members;
  const auto member = [&](std::string_view key, std::string type, const std::optional<std::string>& description) {
    CodeMember m;
    if (description) m.jsdoc = JsDoc{*description, std::nullopt, std::nullopt};
    if (jsgen::is_plain_identifier(key)) {
      m.key = KeyPlain{std::string(key)};
    } else {
      m.key = KeyQuoted{std::string(key)};
    }
    // Optional for each property, so a call may leave out any of them.
    m.optional = true;
    m.type = CodeType::raw(std::move(type));
    members.push_back(std::move(m));
  };
  // The type data replaces the configured properties entirely here; the two are not merged.
  if (type_entry != nullptr) {
    for (const auto& [key, view] : type_entry->properties)
      member(key, property_type_text(view, used), view.description);
  } else {
    for (const auto& [key, property] : pattern.properties) {
      member(key, property_config_text(property, used), property.description);
    }
  }
  // Strictness and blocklist follow the same source as the members, so the types don't mix two
  // descriptions of the pattern.
  const bool strict = type_entry != nullptr ? type_entry->strict : pattern.strict;
  const std::vector<std::string>& blocklist = type_entry != nullptr ? type_entry->blocklist : pattern.blocklist;
  Json keys = Json::array();
  // The runtime keys come from the configuration even when the types come from the type data. They
  // end up in propKeys, by which the JSX components split their props.
  for (const auto& [key, property] : pattern.properties) keys.push_back(key);

  CodeModule module;
  module.imports.push_back(named_import_2("getPatternStyles", "patternFns", "./runtime"));
  module.imports.push_back(named_import_1("memo", helpers_source(context)));
  // The overlay is read only when the css entry is virtualized; otherwise the fixed relative path
  // is used.
  module.imports.push_back(named_import_1("css", css_virtualized(context) ? context.overlay->css : "../css/index"));
  for (auto [names, source] :
       {std::pair{names_in_set(used, {"PatternRuntimeConfig"}), "../types/pattern"},
        std::pair{names_in_set(used, {"TokenValue"}), "../types/tokens"},
        std::pair{names_in_set(used, {"ConditionalValue", "SystemProperties", "SystemStyleObject"}),
                  "../types/system"}}) {
    // Skips a source from which nothing was used, such as the tokens file for a pattern without
    // token properties.
    if (!names.empty()) module.imports.push_back(type_import_list(names, source));
  }
  module.ts_header = "// @ts-nocheck";

  const PatternConfigText config = pattern_config_text(name, pattern.default_values, codegen_source);
  // A source that is not one expression must not become module code (the
  // configuration's diagnostics name it): the pattern says what is wrong
  // when it is called, and the others in the index still load.
  const std::string config_value =
      config.text ? *config.text
                  : "{ transform() { throw new Error(" + jsgen::quote_js_string(*config.problem) + ") } }";
  module.items.push_back(
      {ItemVisibility::kRuntime,
       ConstItem{config_name, std::nullopt, CodeType::raw("PatternRuntimeConfig<" + properties_type + ">"),
                 CodeExpr::raw(config_value), false}});
  module.items.push_back({ItemVisibility::kTypes, InterfaceItem{properties_type, std::nullopt, {}, {}, members, true}});
  std::string styles;
  if (strict) {
    // A strict pattern accepts its own properties and no other style.
    styles = "interface " + styles_type + " extends " + properties_type + " {}";
  } else {
    // With the blocklist entry "color", box gets Omit<SystemStyleObject, keyof BoxProperties |
    // "color">. Its own keys are removed as well, so that the interface can extend both types
    // without conflicting declarations.
    std::string omitted = "keyof " + properties_type;
    for (const std::string& b : blocklist) omitted += " | " + jsgen::quote_js_string(b);
    styles = "type " + rest_styles_type + " = Omit<SystemStyleObject, " + omitted + ">\n\ninterface " + styles_type +
             " extends " + properties_type + ", " + rest_styles_type + " {}";
  }
  module.items.push_back(CodeItem::raw(ItemVisibility::kTypes, std::move(styles)));
  std::vector<CodeMember> fn_members;
  // The key is a call signature instead of a name, which makes the interface describe a function
  // that returns a string; raw and propKeys are then properties on that function.
  fn_members.push_back({std::nullopt, KeyPlain{"(styles?: " + styles_type + ")"}, false, CodeType::raw("string")});
  fn_members.push_back(
      {std::nullopt, KeyPlain{"raw"}, false, CodeType::raw("(styles?: " + styles_type + ") => SystemStyleObject")});
  fn_members.push_back(
      {std::nullopt, KeyPlain{"propKeys"}, false, CodeType::raw("Array<keyof " + properties_type + ">")});
  module.items.push_back(
      {ItemVisibility::kTypes, InterfaceItem{function_type, std::nullopt, {}, {}, std::move(fn_members), false}});
  // Merges the given styles with the configuration through getPatternStyles, then hands the result
  // to the configured transform. `styles || {}` lets the function be called with nothing.
  module.items.push_back(
      {ItemVisibility::kBoth, function_item(raw_function, {{"styles", styles_type, true}}, "SystemStyleObject",
                                            "const s = getPatternStyles(" + config_name + ", styles || {})\nreturn " +
                                                config_name + ".transform(s, patternFns)")});
  const std::string key_text = compact_json(keys);
  // Object.assign attaches raw and propKeys to the memoized function itself. Both calls carry the
  // pure mark, since a bundler can drop the unused constant only if neither counts as a side
  // effect. The cast is needed because a literal array of names would be typed as string[].
  module.items.push_back({ItemVisibility::kBoth,
                          ConstItem{identifier, std::nullopt, CodeType::raw(function_type),
                                    CodeExpr::raw("/* @__PURE__ */ Object.assign(/* @__PURE__ */ memo(function " +
                                                  identifier + "(styles = {}) {\n  return css(" + raw_function +
                                                  "(styles))\n}), { raw: " + raw_function + ", propKeys: " + key_text +
                                                  " as Array<keyof " + properties_type + "> })"),
                                    true}});
  return module;
}

}  // namespace korvo::codegen
