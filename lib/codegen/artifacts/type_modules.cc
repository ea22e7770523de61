// The fixed type modules and the token type modules.
#include "lib/codegen/artifacts/type_modules.h"

#include "lib/codegen/artifacts/names.h"
#include "lib/codegen/placeholders.h"

namespace korvo::codegen {
namespace {

// RecipeSelection tests "string extends keyof T" to spot a record with open keys and returns {}
// for it, so the default type does not turn into an index signature. StringToBoolean distributes
// over a union: variant keys 'true' | 'sm' become boolean | 'sm', which lets a caller pass a real
// boolean. Compound selections also take arrays of such values. The Config forms set Raw to Props,
// so their raw returns the variant props, where the other forms return style objects.
// SystemStyleObject, Pretty and DistributiveOmit are used but not declared, so the enclosing
// module must supply them.
constexpr std::string_view kRecipeTypes =
    R"(export type RecipeVariantProps<T> = T extends (props?: infer Props) => unknown ? Props : never

export type RecipeVariant<T> = Required<NonNullable<RecipeVariantProps<T>>>

export type RecipeVariantMap<Variant extends object> = {
  [K in keyof Variant]-?: Array<Exclude<Variant[K], undefined>>
}

export type RecipeConfigVariantMap<T> = {
  [K in keyof T]: Array<keyof T[K]>
}

export interface RecipeRuntimeFn<Props extends object = object, Map extends object = object, Raw = SystemStyleObject> {
  (props?: Props): string
  __type: Props
  variantMap: Map
  variantKeys: Array<keyof Props>
  raw: (props?: Props) => Raw
  splitVariantProps<T extends Props & Record<string, any>>(props: T): [Props, Pretty<DistributiveOmit<T, keyof Props>>]
  getVariantProps: (props?: Props) => Props
  merge(recipe: RecipeRuntimeFn): RecipeRuntimeFn
}

export type ConfigRecipeRuntimeFn<Props extends object = object, Map extends object = object> = RecipeRuntimeFn<Props, Map, Props>

export type SlotRecord<Slot extends string, Value> = Partial<Record<Slot, Value>>

export interface SlotRecipeRuntimeFn<Slot extends string, Props extends object = object, Map extends object = object, Raw = Record<Slot, SystemStyleObject>> {
  (props?: Props): Record<Slot, string>
  __type: Props
  __slot: Slot
  variantMap: Map
  variantKeys: Array<keyof Props>
  raw: (props?: Props) => Raw
  splitVariantProps<T extends Props & Record<string, any>>(props: T): [Props, Pretty<DistributiveOmit<T, keyof Props>>]
  getVariantProps: (props?: Props) => Props
}

export type ConfigSlotRecipeRuntimeFn<Slot extends string, Props extends object = object, Map extends object = object> = SlotRecipeRuntimeFn<Slot, Props, Map, Props>

export type StringToBoolean<T> = T extends 'true' | 'false' ? boolean : T

export type RecipeVariantRecord = Record<string, Record<string, SystemStyleObject>>

export type RecipeSelection<T extends RecipeVariantRecord> = string extends keyof T
  ? {}
  : {
      [K in keyof T]?: StringToBoolean<keyof T[K]> | undefined
    }

export type RecipeCompoundSelection<T> = {
  [K in keyof T]?: StringToBoolean<keyof T[K]> | Array<StringToBoolean<keyof T[K]>> | undefined
}

export interface RecipeDefinition<T extends RecipeVariantRecord = RecipeVariantRecord> {
  base?: SystemStyleObject
  variants?: T
  defaultVariants?: RecipeSelection<T>
  compoundVariants?: Array<RecipeCompoundSelection<T> & { css: SystemStyleObject }>
}

export interface RecipeCreatorFn {
  <T extends RecipeVariantRecord>(config: RecipeDefinition<T>): CvaRuntimeFn<T>
}

export interface CvaRuntimeFn<T extends RecipeVariantRecord> extends RecipeRuntimeFn<RecipeSelection<T>, RecipeConfigVariantMap<T>> {
  config: RecipeDefinition<T>
}

export type SlotRecipeVariantRecord<Slot extends string> = Record<string, Record<string, SlotRecord<Slot, SystemStyleObject>>>

export interface SlotRecipeDefinition<Slot extends string = string, T extends SlotRecipeVariantRecord<Slot> = SlotRecipeVariantRecord<Slot>> {
  className?: string
  slots: readonly Slot[]
  base?: SlotRecord<Slot, SystemStyleObject>
  variants?: T
  defaultVariants?: RecipeSelection<T>
  compoundVariants?: Array<RecipeCompoundSelection<T> & { css: SlotRecord<Slot, SystemStyleObject> }>
}

export interface SlotRecipeCreatorFn {
  <Slot extends string, T extends SlotRecipeVariantRecord<Slot>>(config: SlotRecipeDefinition<Slot, T>): SvaRuntimeFn<Slot, T>
}

export interface SvaRuntimeFn<Slot extends string, T extends SlotRecipeVariantRecord<Slot>> extends SlotRecipeRuntimeFn<Slot, RecipeSelection<T>, RecipeConfigVariantMap<T>> {
  config: SlotRecipeDefinition<Slot, T>
})";

// PatternRuntimeConfig repeats transform without the question mark: a config may leave it out, but
// code that takes the runtime form can call it unchecked. defaultValues may be an object or a
// function of the props. ConditionalValue, SystemProperties and SystemStyleObject have to be in
// scope from outside this text.
constexpr std::string_view kPatternTypes = R"(export type PatternPrimitive = string | number | boolean

export type PatternPropertyValue<Property extends keyof SystemProperties> = SystemProperties[Property]

export type PatternTokenValue<Value> = ConditionalValue<Value>

export interface PatternHelpers {
  map(value: unknown, fn: (value: string) => string | undefined): unknown
  isCssUnit(value: unknown): boolean
  isCssVar(value: unknown): boolean
  isCssFunction(value: unknown): boolean
}

export interface PatternConfig<Props extends object = object> {
  properties?: Props
  defaultValues?: Partial<Props> | ((props: Props) => Partial<Props>)
  transform?: (props: Props, helpers: PatternHelpers) => SystemStyleObject
  strict?: boolean
  blocklist?: Array<keyof SystemProperties>
}

export interface PatternRuntimeConfig<Props extends object = object> extends PatternConfig<Props> {
  transform: (props: Props, helpers: PatternHelpers) => SystemStyleObject
})";

// The three call signatures of JsxFactory, the same in every framework.
constexpr std::string_view kFactorySignatures = R"(export interface JsxFactory {
  <T extends ElementType>(component: T): __COMPONENT__<T, {}>
  <T extends ElementType, P extends RecipeVariantRecord = RecipeVariantRecord, F extends string = never>(component: T, recipe: RecipeDefinition<P>, options?: JsxFactoryOptions<JsxRecipeProps<T, RecipeSelection<P>>, F>): JsxElement<T, WithForwardedProps<RecipeSelection<P>, T, F>>
  <T extends ElementType, P extends RuntimeRecipeFn, F extends string = never>(component: T, recipeFn: P, options?: JsxFactoryOptions<JsxRecipeProps<T, P["__type"]>, F>): JsxElement<T, WithForwardedProps<P["__type"], T, F>>
})";

// AnyProps is the bound for the props parameters in the templates and stays unexported. The index
// signature lets the {} default and arbitrary prop sets satisfy it.
constexpr std::string_view kSharedHead = R"(interface AnyProps {
  [k: string]: unknown
}

export type DataAttrs = Record<`data-${string}`, unknown>

export interface UnstyledProps {
  unstyled?: boolean | undefined
})";

// Kept apart from kSharedHead so that the Vue block VModelProps can go between the two.
// ElementType is declared by the Preact, Solid and Vue preambles; the React template uses it
// without declaring it, so there the enclosing module has to supply it.
constexpr std::string_view kAsProps = R"(export interface AsProps {
  as?: ElementType | undefined
})";

constexpr std::string_view kForwardedComment =
    "// Filters the few forwarded keys; a nested conditional here hits TS2590 on components with many props.";
// The pick is taken per element type (`T extends unknown`): picked from T's
// constraint, the props of every element at once, the constraint checks of
// the types built on it take tens of seconds.
constexpr std::string_view kForwardedDoc =
    "/** Props `S`, with each forwarded prop that shares a style prop's name typed from the component. */";

// `props` is the props type of T in this framework.
std::string factory_options(std::string_view default_props) {
  // The Solid branch of jsx_types_body later searches for the defaultProps line by its exact text,
  // spacing included. A change to this line, or to the string the callers pass, must be repeated
  // there, or the replacement no longer matches.
  return "export interface JsxFactoryOptions<TProps extends AnyProps, F extends string = string> {\n"
         "  dataAttr?: boolean\n"
         "  defaultProps?: " +
         std::string(default_props) +
         "\n"
         "  shouldForwardProp?: (prop: string, variantKeys: string[]) => boolean\n"
         "  forwardProps?: readonly F[]\n"
         "}";
}

// Only forwarded names that are both style props and props of the component count. If F is "color"
// and the component has its own color prop, that prop's type replaces the style prop's in S; if F
// is "icon" and no style prop has that name, S comes back unchanged. The one-element tuples around
// the test matter: a bare conditional distributes over never and would give never in place of S.
std::string forwarded_props(std::string_view props) {
  const std::string p(props);
  return std::string(kForwardedComment) +
         "\ntype ForwardedStyleKeys<T extends ElementType, F extends string> = Extract<Extract<F, keyof "
         "JsxStyleProps>, "
         "keyof " +
         p + ">\n\n" + std::string(kForwardedDoc) +
         "\nexport type WithForwardedProps<S, T extends ElementType, F extends string> = [ForwardedStyleKeys<T, F>] "
         "extends [never]\n  ? S\n  : Assign<S, T extends unknown ? Pick<" +
         p + ", ForwardedStyleKeys<T, F>> : never>";
}

// Puts one blank line between blocks and none at the end. Empty blocks are skipped, so the empty
// vmodel passed for Preact and Solid does not leave a double gap.
std::string join_blocks(std::initializer_list<std::string_view> blocks) {
  std::string out;
  for (std::string_view b : blocks) {
    if (b.empty()) continue;
    if (!out.empty()) out += "\n\n";
    out += b;
  }
  return out;
}

// Runs on the assembled text, so the blocks can be joined first and share their placeholders. With
// the component name "Box", __COMPONENT__Props becomes BoxProps, as the placeholder is also
// replaced inside a longer name.
std::string fill_names(std::string_view text, std::string_view component, std::string_view factory_type,
                       std::string_view html_props) {
  return fill_placeholders(text,
                           {{"__COMPONENT__", component}, {"__UPPER__", factory_type}, {"__HTML_PROPS__", html_props}});
}

// Stands apart from non_react_template because React spells out ComponentProps itself, exports a
// named props type for the component and merges with Assign in JsxElement, where the others use a
// distributive union.
std::string react_template() {
  // The cases are tried in order: an intrinsic tag takes its props from JSX, a function component
  // from its first parameter, a class component from its constructor. Anything else gets {}, which
  // still combines with the style props; never would wipe out the whole intersection.
  const std::string component_props =
      R"(export type ComponentProps<T extends ElementType> = T extends keyof JSX.IntrinsicElements
  ? JSX.IntrinsicElements[T]
  : T extends { (props: infer Props): any }
    ? Props
    : T extends abstract new (props: infer Props) => any
      ? Props
      : {}

type BaseComponentProps<T extends ElementType> = ComponentProps<T> & UnstyledProps & AsProps

export type __COMPONENT__Props<T extends ElementType, P extends AnyProps = {}> = JsxHTMLProps<
  BaseComponentProps<T>,
  Assign<JsxStyleProps, P>
>)";
  const std::string component = R"(export interface __COMPONENT__<T extends ElementType, P extends AnyProps = {}> {
  (props: __COMPONENT__Props<T, P>): JSX.Element
  displayName?: string | undefined
})";
  // The list holds views, some into strings returned by the helpers. Those temporaries live until
  // the return expression is complete, and join_blocks copies their text before that.
  return join_blocks({
      kSharedHead,
      kAsProps,
      component_props,
      component,
      "interface RuntimeRecipeFn {\n  __type: any\n}",
      factory_options("Partial<TProps> & DataAttrs"),
      forwarded_props("ComponentProps<T>"),
      "export type JsxRecipeProps<T extends ElementType, P extends AnyProps> = JsxHTMLProps<BaseComponentProps<T>, "
      "Assign<JsxStyleProps, P>>",
      "export type JsxElement<T extends ElementType, P extends AnyProps> = T extends __COMPONENT__<infer A, infer B>\n"
      "  ? __COMPONENT__<A, Assign<B, P>>\n  : __COMPONENT__<T, P>",
      kFactorySignatures,
      "export type JsxElements = {\n  [K in keyof JSX.IntrinsicElements]: __COMPONENT__<K, {}>\n}",
      "export type __UPPER__ = JsxFactory & JsxElements",
      "export type __HTML_PROPS__<T extends ElementType> = JsxHTMLProps<BaseComponentProps<T>, JsxStyleProps>",
      "export type StyledVariantProps<T extends __COMPONENT__<any, any>> = T extends __COMPONENT__<any, infer Props> "
      "? Props : never",
  });
}

// Preact, Solid and Vue share everything but the preamble, the component
// interface and the intrinsic keys.
std::string non_react_template(std::string_view preamble, std::string_view vmodel, std::string_view component,
                               std::string_view props_of_t, std::string_view element_keys,
                               std::string_view default_props) {
  // A string is needed for the concatenations below, since a string_view cannot be joined to a
  // literal with +.
  const std::string p(props_of_t);
  // The order fixes the layout of the generated module, with the preamble first. TypeScript
  // resolves types regardless of position, so the order serves the reader, not correctness.
  return join_blocks({
      preamble,
      kSharedHead,
      vmodel,
      kAsProps,
      component,
      "interface RuntimeRecipeFn {\n  __type: any\n}",
      factory_options(default_props),
      forwarded_props(p),
      "export type JsxRecipeProps<T extends ElementType, P extends AnyProps> = JsxHTMLProps<" + p +
          " & UnstyledProps & AsProps, Assign<JsxStyleProps, P>>",
      "export type JsxElement<T extends ElementType, P extends AnyProps> = T extends __COMPONENT__<infer A, infer B>\n"
      "  ? __COMPONENT__<A, Pretty<DistributiveUnion<P, B>>>\n  : __COMPONENT__<T, P>",
      kFactorySignatures,
      "export type JsxElements = {\n  [K in " + std::string(element_keys) + "]: __COMPONENT__<K, {}>\n}",
      "export type __UPPER__ = JsxFactory & JsxElements",
      "export type __HTML_PROPS__<T extends ElementType> = JsxHTMLProps<" + p +
          " & UnstyledProps & AsProps, JsxStyleProps>",
      "export type StyledVariantProps<T extends __COMPONENT__<any, any>> = T extends __COMPONENT__<any, infer Props> "
      "? Props : never",
  });
}

// The text shared by Preact and Solid, formatted with a preamble and the
// framework's props of T, element result and intrinsic keys.
std::string shared_jsx_template(std::string_view preamble, std::string_view props_of_t, std::string_view element,
                                std::string_view intrinsic_keys) {
  // Preact and Solid components are plain callable interfaces; Vue extends FunctionalComponent
  // instead, which is why the component text is an argument of non_react_template.
  const std::string component =
      "export interface __COMPONENT__<T extends ElementType, P extends AnyProps = {}> {\n"
      "  (props: JsxHTMLProps<" +
      std::string(props_of_t) + " & UnstyledProps & AsProps, Assign<JsxStyleProps, P>>): " + std::string(element) +
      "\n  displayName?: string\n}";
  return non_react_template(preamble, "", component, props_of_t, intrinsic_keys, "Partial<TProps> & DataAttrs");
}

// Exports ComponentProps again instead of declaring it, so the module around this body must import
// it along with JSX.
constexpr std::string_view kPreactPreamble =
    "export type ElementType = JSX.ElementType\n\nexport type { ComponentProps }";
// MaybeAccessor is declared here for the defaultProps line that jsx_types_body rewrites for Solid.
// Component, Accessor, ComponentProps and JSX come from outside the text.
constexpr std::string_view kSolidPreamble =
    "export type ElementType = keyof JSX.IntrinsicElements | Component<any>\n\nexport type { ComponentProps }\n\n"
    "export type MaybeAccessor<T> = T | Accessor<T>";

// Vue's preamble declares ComponentProps itself, from NativeElements for tags and by inference for
// components. IntrinsicElement is already a union of keys, so it is passed as the element keys
// without a keyof.
std::string vue_template() {
  const std::string_view preamble = R"(export type IntrinsicElement = keyof NativeElements

export type ElementType = IntrinsicElement | Component

export type ComponentProps<T extends ElementType> = T extends IntrinsicElement
  ? NativeElements[T]
  : T extends Component<infer Props>
    ? Props
    : never)";
  const std::string_view vmodel = R"(export interface VModelProps {
  modelValue?: any
  'onUpdate:modelValue'?: (value: any) => void
})";
  const std::string_view component =
      "export interface __COMPONENT__<T extends ElementType, P extends AnyProps = {}> extends FunctionalComponent<"
      "JsxHTMLProps<ComponentProps<T> & UnstyledProps & AsProps, Assign<JsxStyleProps, P>>> {}";
  // The props type passed here must name the ComponentProps declared in the preamble above.
  return non_react_template(preamble, vmodel, component, "ComponentProps<T>", "IntrinsicElement",
                            "Partial<TProps> & DataAttrs");
}

// Inside a template literal type: the backtick, the backslash and "${" would
// end or open something.
std::string template_text(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A dollar sign is escaped only in front of a brace: a$b stays as it is, while a${b gets a
    // backslash before the dollar sign. The length test comes first, so a dollar sign at the very
    // end never reads past the text.
    if (c == '`' || c == '\\' || (c == '$' && i + 1 < text.size() && text[i + 1] == '{')) out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// Wraps a local type in a lookup under its own name: Token with the value string becomes
// Registered<"Token", string>. The name therefore has to match a member of KorvoSystem in
// register_types_body, or a registered system cannot replace the local type.
std::string registered(std::string_view name, std::string_view value) {
  return "export type " + std::string(name) + " = Registered<" + jsgen::quote_js_string(name) + ", " +
         std::string(value) + ">";
}

// Returns a pointer into the caller's span, valid as long as its storage is, or null if no
// category has that name. Both uses below test for null and fall back to a narrower type.
const TokenCategoryTypes* find_category(std::span<const TokenCategoryTypes> categories, std::string_view name) {
  for (const TokenCategoryTypes& c : categories) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

// Starts with a blank line because it is appended directly to the LocalTokens declaration in both
// branches of tokens_types_body. Tokens is an interface, so it cannot be written by registered(),
// which makes aliases.
constexpr std::string_view kTokensInterface =
    "\n\nexport interface Tokens extends Registered<\"Tokens\", LocalTokens> {}";

}  // namespace

std::string recipe_types_body() { return std::string(kRecipeTypes); }
std::string pattern_types_body() { return std::string(kPatternTypes); }

// Serves the two frameworks that share the callable component form; they differ here in nothing
// but the preamble.
std::string fill_jsx_template(std::string_view component, std::string_view factory_type, std::string_view html_props,
                              std::string_view preamble) {
  return fill_names(shared_jsx_template(preamble, "ComponentProps<T>", "JSX.Element", "keyof JSX.IntrinsicElements"),
                    component, factory_type, html_props);
}

// Picks the template for the framework and fills in the three names. A custom framework yields an
// empty string, which the caller must be ready for.
std::string jsx_types_body(config::JsxFrameworkKind framework, std::string_view component,
                           std::string_view factory_type, std::string_view html_props) {
  switch (framework) {
    case config::JsxFrameworkKind::kReact: return fill_names(react_template(), component, factory_type, html_props);
    case config::JsxFrameworkKind::kPreact:
      return fill_jsx_template(component, factory_type, html_props, kPreactPreamble);
    case config::JsxFrameworkKind::kSolid:
      // Solid reuses the shared text, then widens defaultProps so that an accessor is accepted as
      // well as a plain object. This is a match on literal text, not on a named placeholder, so it
      // depends on the wording in factory_options.
      return fill_placeholders(fill_jsx_template(component, factory_type, html_props, kSolidPreamble),
                               {{"defaultProps?: Partial<TProps> & DataAttrs",
                                 "defaultProps?: MaybeAccessor<Partial<TProps> & DataAttrs>"}});
    case config::JsxFrameworkKind::kVue: return fill_names(vue_template(), component, factory_type, html_props);
    case config::JsxFrameworkKind::kCustom: return {};
  }
  return {};
}

// Both branches declare Token, ColorOpacityModifier, ColorOpacityToken, LocalTokens and Tokens,
// and ColorPalette follows for both. register_token_imports lists the exported ones without
// looking at the categories, so a name dropped from one branch would leave a dangling import.
std::string tokens_types_body(std::span<const TokenCategoryTypes> categories, std::span<const std::string> palettes) {
  std::vector<std::string> d;
  if (!categories.empty()) {
    for (const TokenCategoryTypes& c : categories) {
      // A category without tokens falls back to string, since a union needs at least one member.
      d.push_back(registered(c.type_name, c.tokens.empty() ? "string" : quoted_name_union(c.tokens)));
    }
    std::string local = "interface LocalTokens {";
    // Members are keyed by category name and typed by type name, which is what lets
    // TokenValue<"colors"> find the tokens of colors.
    for (const TokenCategoryTypes& c : categories) local += "\n  " + member_key(c.name) + ": " + c.type_name;
    d.push_back(local + "\n}" + std::string(kTokensInterface));
    std::string token;
    for (const TokenCategoryTypes& c : categories) {
      if (!token.empty()) token += " | ";
      // Appended piece by piece: one concatenated expression here trips a
      // false -Wrestrict in GCC 12.
      token += '`';
      // The category name is literal text inside a template literal type, so it is escaped; the
      // type name goes in a ${} hole and is not. Category colors with type name ColorToken gives
      // `colors.${ColorToken}`.
      token += template_text(c.name);
      token += ".${";
      token += c.type_name;
      token += "}`";
    }
    d.push_back(registered("Token", token));
    const TokenCategoryTypes* opacity = find_category(categories, "opacity");
    // A number is accepted as a modifier in either case; opacity tokens are added as names when
    // that category exists.
    d.push_back(registered("ColorOpacityModifier", opacity ? "`${number}` | " + opacity->type_name : "`${number}`"));
    const TokenCategoryTypes* colors = find_category(categories, "colors");
    // With a colors type this covers paths such as colors.red/50, where 50 matches the number form
    // of the modifier. Without colors it is never, which disappears from the TokenPath union
    // below.
    d.push_back(registered("ColorOpacityToken",
                           colors ? "`colors.${" + colors->type_name + "}/${ColorOpacityModifier}`" : "never"));
  } else {
    // With no categories a token path is any string, so the generated functions still accept
    // arguments; never would reject all of them.
    d.push_back(registered("Token", "string"));
    d.push_back(registered("ColorOpacityModifier", "`${number}`"));
    d.push_back(registered("ColorOpacityToken", "never"));
    d.push_back("interface LocalTokens {}" + std::string(kTokensInterface));
  }
  // Not registered itself: both parts already go through Registered, so the union follows a
  // registered system on its own.
  d.push_back("export type TokenPath = Token | ColorOpacityToken");
  d.push_back(registered("ColorPalette", palettes.empty() ? "string" : quoted_name_union(palettes)));
  // The parameter is a category name, not a token path; an unknown category gives never.
  d.push_back("export type TokenValue<T extends string> = T extends keyof Tokens ? Tokens[T] : never");
  // The same joining rule as join_blocks, which takes a fixed initializer list and cannot accept
  // this vector.
  std::string out;
  for (const std::string& s : d) {
    if (!out.empty()) out += "\n\n";
    out += s;
  }
  return out;
}

// Fixed names come first, then one per category in the given order. The list also supplies the
// token members of KorvoSystem, so an import and its use cannot drift apart.
std::vector<std::string> register_token_imports(std::span<const TokenCategoryTypes> categories) {
  std::vector<std::string> names = {"Tokens", "Token", "ColorOpacityModifier", "ColorOpacityToken", "ColorPalette"};
  for (const TokenCategoryTypes& c : categories) names.push_back(c.type_name);
  return names;
}

// Register starts empty, so its test against { system: ... } fails and Registered<K, Local> gives
// Local. Once a declaration merges a system member into Register, the same lookup gives System[K]
// instead, or still Local for a key the system lacks. That switch happens in the type checker
// alone, and the aliases written by registered() need no change.
std::string register_types_body(std::span<const TokenCategoryTypes> categories,
                                const std::optional<std::string>& design_system) {
  std::string out =
      "export interface Register {}\n\n"
      "export type Registered<K extends PropertyKey, Local> = Register extends { system: infer System }\n"
      "  ? K extends keyof System\n    ? System[K]\n    : Local\n  : Local\n\n"
      "export interface KorvoSystem {";
  // Each member has the name of the type it refers to, as in "Conditions: Conditions". These four
  // names are not declared in this body, so the enclosing module has to import them.
  for (std::string_view name : {"Conditions", "Breakpoints", "ContainerName", "SystemProperties"}) {
    out += "\n  " + std::string(name) + ": " + std::string(name);
  }
  for (const std::string& name : register_token_imports(categories)) out += "\n  " + name + ": " + name;
  out += "\n}";
  // Without a design system the interfaces are emitted but nothing is merged into Register, so the
  // lookups stay local.
  if (design_system) {
    // A design system called my-ds gives the module "my-ds/types". The empty type import refers to
    // that module without bringing in a name or any run-time code, and the declaration then adds
    // the system member to the Register interface there, so both must use the same quoted string.
    const std::string module = jsgen::quote_js_string(*design_system + "/types");
    out += "\n\nimport type {} from " + module + "\n\ndeclare module " + module +
           " {\n  interface Register {\n    system: KorvoSystem\n  }\n}";
  }
  return out;
}

}  // namespace korvo::codegen
