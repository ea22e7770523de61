/*
 * Assembles three generated modules: the helpers behind patterns, the runtime behind recipes, and
 * the index of the JSX folder. The first two consist largely of fixed TypeScript held in raw
 * strings, which the module functions combine with imports and, for recipes, with settings taken
 * from the configuration. The raw texts call imported functions by name, so a change to a text
 * usually needs a matching change to the import list of its module. The JSX index holds nothing
 * but re-exports, with patterns owned by the overlay taken from there instead of from local files.
 */
#include "lib/codegen/artifacts/runtimes.h"

#include <algorithm>

#include "lib/codegen/artifacts/index_modules.h"
#include "lib/codegen/artifacts/jsx.h"
#include "lib/codegen/placeholders.h"
#include "lib/codegen/stems.h"
#include "lib/jsgen/quote.h"
#include "lib/shared/text.h"

namespace korvo::codegen {
namespace {

// The unit expression needs a unit and covers the whole string: "10px" and "-1.5e3rem" match, a
// bare "10" does not. The function expression is anchored only at its start, so text after the
// closing parenthesis is accepted. Like the other raw strings here, this one ends at the first
// closing parenthesis followed by a double quote, so the TypeScript inside must not contain that
// pair.
constexpr std::string_view kPatternRegexes = R"(const CSS_FUNCTION_REGEX = /^(min|max|clamp|calc)\(.*\)/
const CSS_VAR_REGEX = /^var\(--.+\)$/
const CSS_UNIT_REGEX = /^[+-]?[0-9]*.?[0-9]+(?:[eE][+-]?[0-9]+)?(?:cm|mm|Q|in|pc|pt|px|em|ex|ch|rem|lh|rlh|vw|vh|vmin|vmax|vb|vi|svw|svh|lvw|lvh|dvw|dvh|cqw|cqh|cqi|cqb|cqmin|cqmax|%)$/)";

// The body of getPatternStyles, written against its parameters `pattern` and `styles`. Default
// values may be an object or a function of the styles; a pattern without them hands back the very
// object it was given.
constexpr std::string_view kPatternStyles = R"(if (!pattern?.defaultValues) return styles
const defaults = typeof pattern.defaultValues === 'function' ? pattern.defaultValues(styles) : pattern.defaultValues
return withDefaults(defaults, styles))";

// createRecipe adds the recipe's class name to the props with the value '__ignore__', which
// `transform` turns into the bare base class; other props become className--property, separator,
// value. With class name "button" and separator "_", size "sm" gives "button--size_sm" before
// prefix and hashing. Compound classes are appended unless the second argument is false.
// createSlotRecipe builds one createRecipe per slot, named like "card__root", and returns an
// object of class strings by slot. mergeRecipes calls both recipes with the same props and joins
// their results. The names __PREFIX__, __SEPARATOR__ and __HASH__ are filled in by
// recipe_runtime_module.
constexpr std::string_view kRecipeRuntime = R"(type Props = Record<string, unknown>

interface RecipeFields {
  __name__: string
  raw: (props?: Props) => Props
  variantKeys: string[]
  variantMap: Record<string, any>
  splitVariantProps: (props: Props) => any[]
  getVariantProps: (props?: Props) => Props
  __recipe__?: boolean
  classNameMap?: Record<string, string>
  __getCompoundVariantClasses__?: (props?: Props) => string
  merge?: (other: RuntimeRecipe) => RuntimeRecipe | undefined
}

type RuntimeRecipe = ((props?: Props, withCompoundVariants?: boolean) => string) & RecipeFields

type SlotRecipeRuntime = ((props?: Props) => Record<string, string>) & Partial<RecipeFields>

const classPrefix: string | null = __PREFIX__
const separator: string = __SEPARATOR__
const hashing: boolean = __HASH__

function normalize(config: Record<string, any>) {
  const variantMap: Record<string, any> = config.variantMap ?? {}
  return {
    name: config.name as string,
    className: withoutWhitespace((config.className ?? config.name) as string),
    slots: (config.slots ?? []) as string[],
    variantMap,
    variantKeys: Object.keys(variantMap),
    defaults: (config.defaultVariants ?? {}) as Props,
    compounds: (config.compoundVariants ?? []) as Array<Record<string, any>>,
  }
}

function attach<T extends (...args: any[]) => any>(
  recipe: T,
  name: string,
  variantKeys: string[],
  variantMap: Record<string, any>,
  getVariantProps: (props?: Props) => Props,
): T & RecipeFields {
  return Object.assign(recipe, {
    __name__: name,
    raw: (props?: Props): Props => props as Props,
    variantKeys,
    variantMap,
    splitVariantProps: (props: Props) => splitProps(props, variantKeys),
    getVariantProps,
  })
}

function mergeRecipes(recipeA?: RuntimeRecipe, recipeB?: RuntimeRecipe): RuntimeRecipe | undefined {
  if (!recipeA || !recipeB) return recipeA || recipeB
  const merged = (props?: Props, withCompoundVariants?: boolean): string => {
    const a = recipeA(props, withCompoundVariants)
    const b = recipeB(props, withCompoundVariants)
    return a && b ? a + ' ' + b : a || b
  }
  const variantKeys: string[] = uniq(recipeA.variantKeys, recipeB.variantKeys)
  const variantMap: Record<string, any> = {}
  for (const key of variantKeys) variantMap[key] = uniq(recipeA.variantMap[key], recipeB.variantMap[key])
  const name = recipeA.__name__ + ' ' + recipeB.__name__
  return Object.assign(attach(merged, name, variantKeys, variantMap, (props?: Props): Props => props as Props), {
    __recipe__: true,
  })
}

// Generic in what it returns, so that a recipe module can type its recipe
// with the declarations it exports.
export function createRecipe<T = RuntimeRecipe>(config: Record<string, any>): T {
  const { name, className, variantMap, variantKeys, defaults, compounds } = normalize(config)
  const recipeCss = /* @__PURE__ */ createSerializeCss({
    hash: hashing,
    conditions: {
      shift: sortConditions,
      finalize: finalizeConditions,
      breakpoints: { keys: breakpointKeys },
    },
    utility: {
      prefix: classPrefix,
      toHash: (path: string[], hashFn: (value: string) => string): string => hashFn(path.join(':')),
      transform: (property: string, value: unknown) => {
        if (value === '__ignore__') return { className }
        return { className: `${className}--${withoutWhitespace(property)}${separator}${withoutSpace(value as string)}` }
      },
    },
  })
  const formatClassName = (text: string): string => {
    const formatted = hashing ? toHash(text) : text
    return classPrefix ? classPrefix + '-' + formatted : formatted
  }
  const resolve = (props?: Props): Props => ({ [className]: '__ignore__', ...withDefaults(defaults, props || {}) })
  const assertNoConditions = (props: Props): void => {
    if (!compounds.length) return
    for (const key of variantKeys) {
      const value = props[key]
      if (value !== null && typeof value === 'object') {
        throw new Error(`[recipe:${className}:${key}] Conditions are not supported when using compound variants.`)
      }
    }
  }
  const compoundClasses = (props?: Props): string =>
    getCompoundVariantClassNames(compounds, resolve(props), formatClassName)
  const recipeFn = (props: Props = {}, withCompoundVariants = true): string => {
    assertNoConditions(props)
    const base = recipeCss(resolve(props))
    if (!withCompoundVariants) return base
    return cx(base, compoundClasses(props))
  }
  const recipe: RuntimeRecipe = attach(memo(recipeFn), name, variantKeys, variantMap, resolve)
  return Object.assign(recipe, {
    __recipe__: true,
    __getCompoundVariantClasses__: compoundClasses,
    merge: (other: RuntimeRecipe) => mergeRecipes(recipe, other),
  }) as unknown as T
}

export function createSlotRecipe<T = SlotRecipeRuntime>(config: Record<string, any>): T {
  const { name, className, slots, variantMap, variantKeys, defaults, compounds } = normalize(config)
  const slotFns = slots.map((slot): [string, RuntimeRecipe] => [
    slot,
    createRecipe<RuntimeRecipe>({
      name,
      className: className + '__' + withoutWhitespace(slot),
      variantMap,
      defaultVariants: defaults,
      compoundVariants: getSlotCompoundVariant(compounds, slot),
    }),
  ])
  const slotRecipeFn = (props: Props = {}): Record<string, string> => {
    const result: Record<string, string> = {}
    for (const [slot, fn] of slotFns) result[slot] = fn(props)
    return result
  }
  const getVariantProps = (props?: Props): Props => withDefaults(defaults, props || {})
  const recipe = attach(memo(slotRecipeFn), name, variantKeys, variantMap, getVariantProps)
  return Object.assign(recipe, { __recipe__: false, classNameMap: {} }) as unknown as T
})";

}  // namespace

CodeModule pattern_runtime_module(const CodegenContext& context) {
  CodeModule module;
  // mapObject is used by patternFns and withDefaults by the body in kPatternStyles.
  module.imports.push_back(named_import_2("mapObject", "withDefaults", helpers_source(context)));
  module.imports.push_back(type_import_1("PatternHelpers", "../types/pattern"));
  module.items.push_back(CodeItem::raw(ItemVisibility::kRuntime, std::string(kPatternRegexes)));
  // Each pair becomes one exported test function. The second name must be a constant declared in
  // kPatternRegexes, and the first is repeated in the patternFns object further down.
  const std::pair<const char*, const char*> tests[] = {
      {"isCssFunction", "CSS_FUNCTION_REGEX"}, {"isCssVar", "CSS_VAR_REGEX"}, {"isCssUnit", "CSS_UNIT_REGEX"}};
  for (const auto& [name, regex] : tests) {
    FunctionItem test;
    test.name = name;
    test.params.push_back(CodeParam{"v", CodeType{TypeUnknown{}}, false});
    test.return_type = CodeType{TypeBoolean{}};
    // The typeof check comes first because `v` is unknown and RegExp.test would convert a number
    // or an object to text; anything but a string is therefore false.
    test.body = CodeBlock{{CodeStmt{StmtRaw{std::string("return typeof v === 'string' && ") + regex + ".test(v)"}}}};
    test.exported = true;
    module.items.push_back({ItemVisibility::kRuntime, std::move(test)});
  }
  module.items.push_back(exported_const_item("patternFns", "PatternHelpers",
                                             "{ map: mapObject, isCssFunction, isCssVar, isCssUnit }",
                                             ItemVisibility::kRuntime));
  // The parameter names are part of the contract with kPatternStyles, which refers to both.
  module.items.push_back(raw_function_item("getPatternStyles",
                                           {{"pattern", "Record<string, any>"}, {"styles", "Record<string, any>"}},
                                           "Record<string, any>", std::string(kPatternStyles)));
  return module;
}

CodeModule recipe_runtime_module(const CodegenContext& context) {
  const bool virtual_css = css_virtualized(context);
  // The overlay is dereferenced without a check of its own, so css_virtualized may be true only
  // when the context has an overlay. In that case conditions and cx are both imported from the
  // overlay's folder instead of the generated one.
  const std::string css_folder = virtual_css ? context.overlay->css : std::string("../css");
  CodeModule module;
  // These are the helpers that kRecipeRuntime calls without declaring them.
  module.imports.push_back(
      named_import_list({"createSerializeCss", "getCompoundVariantClassNames", "getSlotCompoundVariant", "memo",
                         "splitProps", "toHash", "uniq", "withDefaults", "withoutSpace", "withoutWhitespace"},
                        helpers_source(context)));
  module.imports.push_back(
      named_import_3("breakpointKeys", "finalizeConditions", "sortConditions", css_folder + "/conditions"));
  module.imports.push_back(named_import_1("cx", css_folder + "/cx"));
  // The three values are pasted into the text as they are, so each must already be a TypeScript
  // literal: the prefix a quoted string or null, as its declared type demands, the separator a
  // quoted string, and the hash flag a bare true or false.
  const std::string prefix = class_prefix_json(context.config);
  const std::string separator = jsgen::quote_js_string(class_separator(context.config));
  const std::string hash = class_hashing(context.config) ? "true" : "false";
  module.items.push_back(CodeItem::raw(
      ItemVisibility::kRuntime,
      fill_placeholders(kRecipeRuntime, {{"__PREFIX__", prefix}, {"__SEPARATOR__", separator}, {"__HASH__", hash}})));
  return module;
}

CodeModule jsx_index_module(const CodegenContext& context) {
  const config::UserConfig& config = context.config;
  CodeModule module;
  // An empty list to bind to when there is no overlay. It has to be declared before `owned` and
  // live as long, since `owned` is a reference to one list or the other.
  const std::vector<std::string> no_owned;
  const std::vector<std::string>& owned = context.overlay != nullptr ? context.overlay->owned_patterns : no_owned;
  if (context.overlay != nullptr) {
    // The overlay's paths are built from the owned patterns, and the loop over the configured
    // patterns skips those same names, so that an owned pattern is not also exported from a local
    // file.
    for (std::string& path : overlay_owned_paths(context.overlay->jsx, owned)) {
      module.items.push_back(CodeItem::reexport_all(std::move(path)));
    }
  }
  for (const char* file : {"./factory", "./is-valid-prop", "./create-recipe-context", "./create-slot-recipe-context"}) {
    module.items.push_back(CodeItem::reexport_all(file));
  }
  // The table is built from the whole configuration, owned patterns included, so leaving some out
  // below does not alter the file names of the rest.
  const StemTable stems = pattern_stems(config);
  for (const auto& [name, pattern] : config.patterns) {
    if (std::find(owned.begin(), owned.end(), name) != owned.end()) continue;
    module.items.push_back(CodeItem::reexport_all("./" + stem_of(stems, name)));
  }
  // The factory's name shapes the exported type names: a factory called "box" gives HTMLBoxProps
  // and Box. They must match the names declared in "../types/jsx", because this export lists its
  // types one by one.
  const std::string pascal = pascal_case(factory_name(config));
  module.items.push_back(
      CodeItem::reexport(ItemVisibility::kTypes, ReExportKind::kTypeNamed,
                         {"HTML" + pascal + "Props", factory_component_name(config), pascal, "StyledVariantProps",
                          "JsxFactoryOptions", "ComponentProps", "DataAttrs", "AsProps"},
                         "../types/jsx"));
  return module;
}

}  // namespace korvo::codegen
