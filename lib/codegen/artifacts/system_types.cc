// The body of "types/system".
#include "lib/codegen/artifacts/system_types.h"

#include <map>
#include <string_view>
#include <vector>

#include "lib/codegen/artifacts/names.h"
#include "lib/codegen/artifacts/property_value_table.h"
#include "lib/shared/css_properties.h"

namespace korvo::codegen {
namespace {

using utility::PropertyTypeInfo;

// Each name becomes one literal of CssNamedColor. CssColor also accepts any string, so a name left
// out here would still type-check there and would only be lacking from CssNamedColor and from
// editor completion. `currentColor` and `transparent` are not listed because CssColorGlobals
// supplies them.
constexpr std::string_view kNamedColors[] = {"aliceblue",
                                             "antiquewhite",
                                             "aqua",
                                             "aquamarine",
                                             "azure",
                                             "beige",
                                             "bisque",
                                             "black",
                                             "blanchedalmond",
                                             "blue",
                                             "blueviolet",
                                             "brown",
                                             "burlywood",
                                             "cadetblue",
                                             "chartreuse",
                                             "chocolate",
                                             "coral",
                                             "cornflowerblue",
                                             "cornsilk",
                                             "crimson",
                                             "cyan",
                                             "darkblue",
                                             "darkcyan",
                                             "darkgoldenrod",
                                             "darkgray",
                                             "darkgreen",
                                             "darkgrey",
                                             "darkkhaki",
                                             "darkmagenta",
                                             "darkolivegreen",
                                             "darkorange",
                                             "darkorchid",
                                             "darkred",
                                             "darksalmon",
                                             "darkseagreen",
                                             "darkslateblue",
                                             "darkslategray",
                                             "darkslategrey",
                                             "darkturquoise",
                                             "darkviolet",
                                             "deeppink",
                                             "deepskyblue",
                                             "dimgray",
                                             "dimgrey",
                                             "dodgerblue",
                                             "firebrick",
                                             "floralwhite",
                                             "forestgreen",
                                             "fuchsia",
                                             "gainsboro",
                                             "ghostwhite",
                                             "gold",
                                             "goldenrod",
                                             "gray",
                                             "green",
                                             "greenyellow",
                                             "grey",
                                             "honeydew",
                                             "hotpink",
                                             "indianred",
                                             "indigo",
                                             "ivory",
                                             "khaki",
                                             "lavender",
                                             "lavenderblush",
                                             "lawngreen",
                                             "lemonchiffon",
                                             "lightblue",
                                             "lightcoral",
                                             "lightcyan",
                                             "lightgoldenrodyellow",
                                             "lightgray",
                                             "lightgreen",
                                             "lightgrey",
                                             "lightpink",
                                             "lightsalmon",
                                             "lightseagreen",
                                             "lightskyblue",
                                             "lightslategray",
                                             "lightslategrey",
                                             "lightsteelblue",
                                             "lightyellow",
                                             "lime",
                                             "limegreen",
                                             "linen",
                                             "magenta",
                                             "maroon",
                                             "mediumaquamarine",
                                             "mediumblue",
                                             "mediumorchid",
                                             "mediumpurple",
                                             "mediumseagreen",
                                             "mediumslateblue",
                                             "mediumspringgreen",
                                             "mediumturquoise",
                                             "mediumvioletred",
                                             "midnightblue",
                                             "mintcream",
                                             "mistyrose",
                                             "moccasin",
                                             "navajowhite",
                                             "navy",
                                             "oldlace",
                                             "olive",
                                             "olivedrab",
                                             "orange",
                                             "orangered",
                                             "orchid",
                                             "palegoldenrod",
                                             "palegreen",
                                             "paleturquoise",
                                             "palevioletred",
                                             "papayawhip",
                                             "peachpuff",
                                             "peru",
                                             "pink",
                                             "plum",
                                             "powderblue",
                                             "purple",
                                             "rebeccapurple",
                                             "red",
                                             "rosybrown",
                                             "royalblue",
                                             "saddlebrown",
                                             "salmon",
                                             "sandybrown",
                                             "seagreen",
                                             "seashell",
                                             "sienna",
                                             "silver",
                                             "skyblue",
                                             "slateblue",
                                             "slategray",
                                             "slategrey",
                                             "snow",
                                             "springgreen",
                                             "steelblue",
                                             "tan",
                                             "teal",
                                             "thistle",
                                             "tomato",
                                             "turquoise",
                                             "violet",
                                             "wheat",
                                             "white",
                                             "whitesmoke",
                                             "yellow",
                                             "yellowgreen"};

// The capitals matter to the generated type: CSS compares these keywords without regard to case,
// but TypeScript string literals match only in the exact spelling.
constexpr std::string_view kSystemColors[] = {
    "AccentColor", "AccentColorText", "ActiveText",   "ButtonBorder",     "ButtonFace", "ButtonText",    "Canvas",
    "CanvasText",  "Field",           "FieldText",    "GrayText",         "Highlight",  "HighlightText", "LinkText",
    "Mark",        "MarkText",        "SelectedItem", "SelectedItemText", "VisitedText"};

// The relative sizes "larger" and "smaller" don't belong here; CssFontSize adds them itself, so
// CssAbsoluteSize stays free of them.
constexpr std::string_view kAbsoluteSizes[] = {"large",   "medium",   "small",    "x-large",
                                               "x-small", "xx-large", "xx-small", "xxx-large"};

constexpr std::string_view kGenericFamilies[] = {
    "-apple-system", "cursive", "emoji",     "fangsong",     "fantasy",    "math",          "monospace",
    "sans-serif",    "serif",   "system-ui", "ui-monospace", "ui-rounded", "ui-sans-serif", "ui-serif"};

std::string q(std::span<const std::string_view> list) { return quoted_name_union(list); }
// Takes the braced lists, as in `q({"auto", "contain", "cover"})`, which the span overload isn't
// meant for. The span only points into the list's backing array; that array lives until the call
// has finished, and the result is a string of its own.
std::string q(std::initializer_list<std::string_view> list) {
  return quoted_name_union(std::span<const std::string_view>(list.begin(), list.size()));
}
// Reads the same shared lists that the property table uses for this kind, so the named type and
// the rows that refer to it cannot drift apart.
std::string q_shared(PropertyValueKind kind) { return quoted_name_union(shared_keywords(kind)); }

// The 29 CSS value types; the last is PropertyValueMap.
std::vector<std::string> css_value_types() {
  // TypeScript resolves type aliases in whatever order they are declared, so the order here fixes
  // only the output text. The names do matter: `kind_value`, the property map and the strict types
  // refer to them as plain text, and a rename has to be made in each of those places.
  std::vector<std::string> out;
  out.push_back(R"(export type CssGlobals = "inherit" | "initial" | "revert" | "revert-layer" | "unset")");
  out.push_back(R"(export type CssColorGlobals = CssGlobals | "currentColor" | "transparent")");
  out.push_back(
      R"(export type CssDimensionGlobals = CssGlobals | "auto" | "fit-content" | "max-content" | "min-content")");
  out.push_back(R"(export type CssAutoGlobals = CssGlobals | "auto")");
  // `(string & {})` accepts any string, like `string`, but plain `string` would absorb the
  // literals beside it in the union, and editors would then stop suggesting them. The open types
  // below use the same form.
  out.push_back("export type CssLength = CssDimensionGlobals | (string & {}) | number");
  out.push_back("export type CssNamedColor = " + q(kNamedColors));
  out.push_back("export type CssSystemColor = " + q(kSystemColors));
  out.push_back("export type CssColor = CssColorGlobals | CssNamedColor | CssSystemColor | (string & {})");
  out.push_back("export type CssAbsoluteSize = " + q(kAbsoluteSizes));
  // "auto" already arrives through CssLength, which includes CssDimensionGlobals. A repeated
  // member doesn't change a TypeScript union.
  out.push_back("export type CssBgSize = CssLength | " + q({"auto", "contain", "cover"}));
  out.push_back(R"(export type CssFontSize = CssLength | CssAbsoluteSize | "larger" | "smaller" | "math")");
  out.push_back("export type CssFontWeight = CssGlobals | " + q({"bold", "normal"}) + " | (string & {}) | number");
  out.push_back("export type CssLineWidth = CssLength | " + q({"medium", "thick", "thin"}));
  out.push_back("export type CssLineStyle = CssGlobals | " + q_shared(PropertyValueKind::kLineStyle));
  // The closed type and its Open twin are both needed: `kind_value` picks one by the row's `open`
  // flag, and the Open form only adds the arbitrary string, so the keyword list is written once.
  // CssOverflow and CssOverscrollBehavior are paired in the same way.
  out.push_back("export type CssLineStyleOpen = CssLineStyle | (string & {})");
  out.push_back("export type CssRepeatStyle = CssGlobals | " + q_shared(PropertyValueKind::kRepeatStyle) +
                " | (string & {})");
  out.push_back("export type CssFontStretch = CssGlobals | " + q_shared(PropertyValueKind::kFontStretch) +
                " | (string & {})");
  out.push_back("export type CssOverflow = CssGlobals | " + q_shared(PropertyValueKind::kOverflow));
  out.push_back("export type CssOverflowOpen = CssOverflow | (string & {})");
  out.push_back("export type CssOverflowShort = CssGlobals | " + q_shared(PropertyValueKind::kOverflowShort));
  out.push_back("export type CssOverscrollBehavior = CssGlobals | " + q_shared(PropertyValueKind::kOverscrollBehavior));
  out.push_back("export type CssOverscrollBehaviorOpen = CssOverscrollBehavior | (string & {})");
  out.push_back("export type CssPosition = CssLength | " + q({"bottom", "center", "left", "right", "top"}));
  out.push_back("export type CssGenericFamily = " + q(kGenericFamilies));
  out.push_back("export type CssFontFamily = CssGlobals | CssGenericFamily | (string & {})");
  out.push_back("export type CssNumeric = CssGlobals | (string & {}) | number");
  out.push_back("export type CssZIndex = CssAutoGlobals | (string & {}) | number");
  // The fallback for properties without a table row: `property_value_map_ref` yields this name,
  // and utilities without a row or a token category get it added to their own type.
  out.push_back("export type CssAny = CssGlobals | (string & {}) | number");
  out.push_back(property_value_map_type());
  return out;
}

// Names the type of a row whose kind isn't kKeywords. Kinds with one fixed type are answered
// first; the switch then handles those that share a keyword list, some of which have an open and a
// closed form. A new kind needs a fixed type or a case here, because the empty result would leave
// its member in PropertyValueMap without a type.
std::string_view kind_value(const PropertyValueRow& row) {
  if (const std::string_view fixed = fixed_kind_type(row.kind); !fixed.empty()) return fixed;
  switch (row.kind) {
    case PropertyValueKind::kLineStyle: return row.open ? "CssLineStyleOpen" : "CssLineStyle";
    // The row's `open` flag isn't consulted for this kind or for kFontStretch, because both of
    // their types already accept any string.
    case PropertyValueKind::kRepeatStyle: return "CssRepeatStyle";
    case PropertyValueKind::kFontStretch: return "CssFontStretch";
    case PropertyValueKind::kOverflow: return row.open ? "CssOverflowOpen" : "CssOverflow";
    case PropertyValueKind::kOverflowShort: return "CssOverflowShort";
    case PropertyValueKind::kOverscrollBehavior:
      return row.open ? "CssOverscrollBehaviorOpen" : "CssOverscrollBehavior";
    default: return {};
  }
}

std::string conditions_block(const SystemTypesInput& input) {
  // Lines are separated, not terminated, since the caller adds the newline before the closing
  // brace. An empty list gives an interface with a blank line in it, which is still valid
  // TypeScript.
  const auto members = [](std::span<const std::string> names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
      if (i) out += '\n';
      out += "  " + jsgen::quote_js_string(names[i]) + ": string";
    }
    return out;
  };
  // AnyString keeps container names that aren't configured acceptable while the configured ones
  // are still suggested: one container `card` gives `"card" | AnyString`. Without containers
  // AnyString stands alone.
  std::string containers =
      input.containers.empty() ? "AnyString" : quoted_name_union(input.containers) + " | AnyString";
  std::string out;
  out += "interface LocalConditions {\n" + members(input.conditions) + "\n}\n\n";
  // The generated names sit in an interface that isn't exported, and the exported one extends it
  // through Registered under a string key. Condition is taken from the exported interface, so it
  // follows whatever Registered resolves to, not only the names listed here.
  out += "export interface Conditions extends Registered<\"Conditions\", LocalConditions> {}\n\n";
  out += "interface LocalBreakpoints {\n" + members(input.breakpoints) + "\n}\n\n";
  out += "export interface Breakpoints extends Registered<\"Breakpoints\", LocalBreakpoints> {}\n\n";
  out += "export type ContainerName = Registered<\"ContainerName\", " + containers + ">\n";
  out +=
      "export type CssContainer = ContainerName | `${ContainerName} / inline-size` | "
      "`${ContainerName} / size` | AnyString\n\n";
  out += "export type Condition = keyof Conditions\n\n";
  // The type refers to itself in its object branch, so conditions can be nested to any depth. The
  // array branch holds plain values only. With strictTokens its elements may be null but not
  // undefined, so under strictNullChecks `["a", undefined, "b"]` is accepted only when that flag
  // is off.
  out += "export type ConditionalValue<T> =\n  | T\n  | ";
  out += input.flags.strict_tokens ? "Array<T | null>" : "Array<T | null | undefined>";
  out += "\n  | { [K in Condition]?: ConditionalValue<T> }\n  | undefined";
  return out;
}

// Both forms declare WithEscapeHatch under the same name, because the strict property and alias
// types refer to it by text. With both flags off only the bracket form `[...]` is added. With
// either flag on the modifiers have to be spelled out as well, since a closed type would otherwise
// reject them: for "none" that admits "none/50", "none!" and "none !important".
std::string escape_hatch(ValueTypeFlags flags) {
  if (!flags.any()) return "export type WithEscapeHatch<T> = T | `[${string}]`";
  // The tuple in `[T] extends [string]` stops the conditional type from distributing over a union.
  // The test therefore applies to T as a whole, and a union that also contains `number` gives
  // `never` here, not a modifier for its string members.
  return "type WithColorOpacityModifier<T> = [T] extends [string] ? `${T}/${string}` & { __colorOpacityModifier?: "
         "true } : never\n\n"
         "type ImportantMark = \"!\" | \"!important\"\n"
         "type WhitespaceImportant = ` ${ImportantMark}`\n"
         "type Important = ImportantMark | WhitespaceImportant\n"
         "type WithImportant<T> = [T] extends [string] ? `${T}${Important}` & { __important?: true } : never\n\n"
         "export type WithEscapeHatch<T> = T | `[${string}]` | WithColorOpacityModifier<T> | WithImportant<T>";
}

// The SystemProperties member lines: the known properties in table order,
// then every other utility in byte order.
std::string system_property_members(const SystemTypesInput& input) {
  // Works in two stages. First `pv` collects the member text of each utility and of the special
  // names. Then the known CSS properties are written in table order, each taking its text from
  // `pv` or, failing that, from `property_value_type`, and what is left in `pv` follows.
  const ValueTypeFlags flags = input.flags;
  // The transparent comparator allows the lookup by string_view below without building a string,
  // and the map's own order gives the byte order of the trailing members.
  std::map<std::string, std::string, std::less<>> pv;
  if (input.utilities != nullptr) {
    for (const auto& [name, entry] : input.utilities->property_types) {
      // Both names get fixed types after the loop, tied to ContainerName, so a utility with either
      // name must not supply its own.
      if (name == "container" || name == "containerName") continue;
      const std::string_view property = effective_property(entry);
      const bool has_row = strict_property_value_type(property) != nullptr;
      // With both flags off, a plain entry adds nothing to its table row, so a utility `color`
      // ends up as `PropertyValueMap["color"]` through the fallback below. `alias_context` treats
      // the aliases of such entries as unused and they are not emitted, so the two conditions must
      // stay in step; otherwise a member would name an alias that doesn't exist.
      if (!flags.any() && is_plain_entry(entry) && has_row) continue;
      std::string text;
      if (flags.strict_tokens) {
        text = escape_keyword_type(entry, input.utilities->shorthands);
      } else if (entry.token_category) {
        // A token utility also accepts the ordinary values of its CSS property: an entry
        // `boxShadow` of type BoxShadowValue gives `BoxShadowValue |
        // PropertyValueMap["boxShadow"]`. A CSS property without a row gets CssAny from the same
        // call. For something that isn't a CSS property, such as `--tint`, there are no ordinary
        // values to add.
        text = is_css_property(property) ? union_type_pair(entry.type_name, property_value_map_ref(property))
                                         : entry.type_name;
      } else {
        // Without a token category, an alias backed by a table row already carries the property's
        // values and is used alone. Without a row nothing else would admit ordinary values, hence
        // CssAny.
        text = has_row ? entry.type_name : union_type_pair(entry.type_name, "CssAny");
      }
      pv[name] = std::move(text);
    }
  }
  // Set outside the null check, so both members exist even when no utilities are given.
  pv["container"] = "CssContainer";
  pv["containerName"] = "ContainerName";
  if (input.utilities != nullptr) {
    // Adds the keyword-only properties that no entry covers, with their closed types. The list is
    // empty when both flags are off. It is a temporary that lives until the loop ends, so its
    // texts can be moved out.
    for (auto& [property, text] : strict_properties_without_utility(*input.utilities, flags)) {
      pv[std::string(property)] = std::move(text);
    }
  }
  std::string out;
  // Puts the newline before each line but the first, because the caller closes the interface with
  // a newline of its own. The wrapper makes each member accept conditional objects and arrays as
  // well as plain values.
  const auto line = [&](std::string_view name, std::string_view text) {
    if (!out.empty()) out += '\n';
    out += "  " + member_key(name) + "?: ConditionalValue<" + std::string(text) + ">";
  };
  for (std::string_view name : known_css_properties()) {
    const auto it = pv.find(name);
    if (it != pv.end()) {
      line(name, it->second);
      // Erasing marks the member as written; without it the last loop would declare the same
      // property a second time. It has to come after `line`, which still reads the text through
      // the iterator.
      pv.erase(it);
    } else {
      line(name, property_value_type(name, flags));
    }
  }
  for (const auto& [name, text] : pv) line(name, text);
  return out;
}

// The mode decides two things: which style props a component takes, and how its HTML props are
// merged with them. The other declarations are emitted in each mode, so the exported names exist
// whichever one is configured.
std::string jsx_style_prop_block(config::JsxStyleProps mode) {
  const bool all = mode == config::JsxStyleProps::kAll;
  std::string out = "interface WithCss {\n  css?: SystemStyleObject | SystemStyleObject[]\n}\n\n";
  out += "export type JsxStyleProps = ";
  // kAll exposes each style property along with `css`, kMinimal only `css`, and any other mode
  // nothing.
  out += all ? "SystemStyleObject & WithCss" : mode == config::JsxStyleProps::kMinimal ? "WithCss" : "{}";
  out += "\n\n";
  out +=
      "export interface PatchedHTMLProps {\n"
      "  htmlWidth?: string | number\n"
      "  htmlHeight?: string | number\n"
      "  htmlTranslate?: \"yes\" | \"no\" | undefined\n"
      "  htmlContent?: string\n"
      "}\n\n";
  // These HTML attributes share their names with style properties, so WithHTMLProps removes them
  // from the element's own props. PatchedHTMLProps gives four of them back under an `html` prefix,
  // for example `htmlWidth` for `width`. A new name in this list needs a patched counterpart if
  // the attribute is to stay reachable.
  out +=
      "export type OmittedHTMLProps = \"color\" | \"translate\" | \"transition\" | \"width\" | \"height\" | "
      "\"content\"\n\n";
  out += "type WithHTMLProps<T> = DistributiveOmit<T, OmittedHTMLProps> & PatchedHTMLProps\n\n";
  out += "export type JsxHTMLProps<T extends Record<string, any>, P extends Record<string, any> = {}> = ";
  // In both forms P wins where a key occurs in T and P. Only kAll goes through WithHTMLProps,
  // because only there do style properties take over names such as `width`; the other modes leave
  // the element's attributes as they are.
  out += all ? "Assign<WithHTMLProps<T>, P>" : "Omit<T, keyof P> & P";
  return out;
}

// FontfaceRule leaves out `fontFamily` because GlobalFontface files its rules under a name, and
// the array form lets one name hold several rules. The text ends without a newline, as
// `system_types_body` puts the blank line between blocks.
constexpr std::string_view kFontFace =
    "export interface GlobalFontfaceRule {\n"
    "  fontFamily: string\n"
    "  src: string\n"
    "  fontStyle?: string\n"
    "  fontWeight?: string | number\n"
    "  fontDisplay?: \"auto\" | \"block\" | \"swap\" | \"fallback\" | \"optional\"\n"
    "  unicodeRange?: string\n"
    "  fontFeatureSettings?: string\n"
    "  fontVariationSettings?: string\n"
    "  fontStretch?: string\n"
    "  ascentOverride?: string\n"
    "  descentOverride?: string\n"
    "  lineGapOverride?: string\n"
    "  sizeAdjust?: string\n"
    "}\n\n"
    "export type FontfaceRule = Omit<GlobalFontfaceRule, \"fontFamily\">\n\n"
    "export interface GlobalFontface {\n"
    "  [name: string]: FontfaceRule | FontfaceRule[]\n"
    "}";

}  // namespace

std::string property_value_map_type() {
  // Maps a keyword list to the first property that has it, so later rows with the same list can
  // refer to that property and the list is printed once. The values are views into the table rows,
  // which must outlive this map.
  std::map<std::string, std::string_view> first_with_list;  // keywords NUL-joined + open flag
  std::string out = "export type PropertyValueMap = {";
  for (const PropertyValueRow& row : property_value_rows()) {
    out += "\n  " + member_key(row.property) + ": ";
    // Rows of other kinds are named types and never enter the map of lists, so a reference always
    // leads to a member with its list written out.
    if (row.kind != PropertyValueKind::kKeywords) {
      out += kind_value(row);
      continue;
    }
    std::string key;
    for (std::string_view k : row.keywords) {
      key += k;
      // The terminator keeps lists apart that would otherwise join to the same text: "ab", "c" and
      // "a", "bc" both give "abc" without it.
      key.push_back('\0');
    }
    // Part of the key because an open and a closed row with equal keywords have different types;
    // sharing one entry would open the closed row or close the open one.
    key.push_back(row.open ? '1' : '0');
    // `emplace` leaves an existing entry alone and returns it, so `it->second` is the earliest
    // property with this list. If `p1` and `p2` both have "a" and "b" and are closed, `p1` prints
    // `CssGlobals | "a" | "b"` and `p2` prints `PropertyValueMap["p1"]`.
    const auto [it, fresh] = first_with_list.emplace(std::move(key), row.property);
    if (!fresh) {
      out += "PropertyValueMap[" + jsgen::quote_js_string(it->second) + "]";
      continue;
    }
    out += "CssGlobals";
    // The check avoids a separator with no member after it when a row has no keywords; such a row
    // is just CssGlobals, plus any string if it is open.
    if (!row.keywords.empty()) out += " | " + quoted_name_union(row.keywords);
    if (row.open) out += " | (string & {})";
  }
  out += "\n}";
  return out;
}

std::string system_types_body(const SystemTypesInput& input) {
  // Each element is one block of declarations, and some hold several types. The blocks refer to
  // each other by name and TypeScript doesn't mind the order, so moving one changes the text but
  // not the meaning.
  std::vector<std::string> d;
  d.push_back("export type Pretty<T> = { [K in keyof T]: T[K] } & {}");
  // `T extends unknown` is always true and serves only to apply Omit to each member of a union
  // separately. A plain Omit on a union would keep just the keys that all its members share.
  d.push_back("export type DistributiveOmit<T, K extends keyof any> = T extends unknown ? Omit<T, K> : never");
  d.push_back(
      "export type DistributiveUnion<T, U> = {\n  [K in keyof T]: K extends keyof U ? U[K] | T[K] : T[K]\n} & "
      "DistributiveOmit<U, keyof T>");
  d.push_back("export type Assign<T, U> = {\n  [K in keyof T]: K extends keyof U ? U[K] : T[K]\n} & U");
  d.push_back(conditions_block(input));
  d.push_back("export type AnyString = string & {}");
  d.push_back("export type AnyNumber = number & {}");
  d.push_back("export type CssVars = `var(--${string})`");
  d.push_back(escape_hatch(input.flags));
  // Filters a union member by member and keeps booleans and string literals: `"a" | number`
  // becomes `"a"`. The strict keyword types wrap their literals in it.
  d.push_back(
      "export type OnlyKnown<Value> = Value extends boolean ? Value : Value extends `${infer _}` ? Value : never");
  if (input.utilities != nullptr) {
    const AliasContext context = alias_context(*input.utilities, input.keyframes, input.flags);
    for (const auto& [name, alias] : input.utilities->value_types) {
      // An alias that no member refers to is left out. The test matches the skipping of plain
      // entries in `system_property_members`, so each alias named there has to count as used here.
      if (!context.is_used(name)) continue;
      d.push_back("export type " + name + " = " + value_alias_type(alias, context));
    }
  }
  d.push_back(
      "export type AtRuleType = \"media\" | \"layer\" | \"container\" | \"supports\" | \"page\" | \"scope\" | "
      "\"starting-style\"");
  // A nested selector must start or end with `&`, or be one of the at-rules above: `&:hover` and
  // `.dark &` fit, while a bare `.dark` doesn't.
  d.push_back("export type Selector = `${string}&` | `&${string}` | `@${AtRuleType}${string}`");
  d.push_back("export type AnySelector = Selector | string");
  for (std::string& t : css_value_types()) d.push_back(std::move(t));
  d.push_back("interface LocalSystemProperties {\n" + system_property_members(input) + "\n}");
  d.push_back("export interface SystemProperties extends Registered<\"SystemProperties\", LocalSystemProperties> {}");
  d.push_back("export type CssVarValue = ConditionalValue<CssVars | AnyString | AnyNumber>");
  d.push_back("export type CssVarProperties = {\n  [K in `--${string}`]?: CssVarValue\n}");
  d.push_back("export type NestedStyles = {\n  [K in Selector | Condition]?: SystemStyleObject\n}");
  // SystemStyleObject and NestedStyles refer to each other, which is what lets style objects nest
  // without limit under selectors and conditions.
  d.push_back("export interface SystemStyleObject extends SystemProperties, CssVarProperties, NestedStyles {}");
  // Picking the keys at the top level alone would let the excluded ones back in under a condition,
  // so the nested objects repeat the restriction with the same K. SystemStyleObjectWithout inverts
  // the key set and so inherits this behaviour.
  d.push_back(
      "export type SystemStyleObjectWith<K extends keyof SystemProperties> = Pick<SystemProperties, K> & {\n"
      "  [S in Selector | Condition]?: SystemStyleObjectWith<K>\n}");
  d.push_back(
      "export type SystemStyleObjectWithout<K extends keyof SystemProperties> = "
      "SystemStyleObjectWith<Exclude<keyof SystemProperties, K>>");
  d.push_back("export interface GlobalStyleObject {\n  [selector: string]: SystemStyleObject\n}");
  d.push_back("export interface CssKeyframes {\n  [name: string]: {\n    [time: string]: SystemStyleObject\n  }\n}");
  d.push_back(std::string(kFontFace));
  d.push_back(jsx_style_prop_block(input.jsx_style_props));
  std::string out;
  // One blank line goes between blocks and none at the end, so the caller decides how the module
  // text finishes.
  for (size_t i = 0; i < d.size(); ++i) {
    if (i) out += "\n\n";
    out += d[i];
  }
  return out;
}

}  // namespace korvo::codegen
