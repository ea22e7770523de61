/*
 * Builds the generated cva and sva runtime modules, each as a list of imports plus an exported
 * constant whose body is a fixed TypeScript function text. The builders only assemble: recipe
 * behaviour lives in the two raw string texts, and the context is used just to find where the
 * helpers are imported from. The sva text calls cva once per slot, so the second module imports
 * the first and relies on the raw, config and call behaviour of what cva returns. A helper or type
 * named in a text has to be in its builder's import list, since nothing here checks the two
 * against each other.
 */
#include "lib/codegen/artifacts/recipe_functions.h"

namespace korvo::codegen {
namespace {

// Styles are collected as base, then the chosen variants, then the compound result, and mergeCss
// receives them in that order. With computed props {size: "sm"} the list is base,
// variants.size.sm, compound css; a key or value the recipe lacks is skipped by the optional
// lookup. merge reads config and variantKeys from its argument, so that must itself be a cva
// result, and it builds a new recipe rather than changing either one. The C++ raw literal ends at
// the first parenthesis followed by a double quote, so the text must not contain that pair.
constexpr std::string_view kCva =
    R"(function cva<T extends RecipeVariantRecord>(config: RecipeDefinition<T>): CvaRuntimeFn<T> {
  const defaults = (conf: any): any => ({ base: {}, variants: {}, defaultVariants: {}, compoundVariants: [], ...conf })
  const { base, variants, defaultVariants, compoundVariants } = defaults(config)

  const getVariantProps = (props?: Record<string, any>): Record<string, any> => withDefaults(defaultVariants, props || {})

  const resolve = (props: Record<string, any> = {}): any => {
    const computed = getVariantProps(props)
    const styles: any[] = [base]
    for (const key of Object.keys(computed)) {
      const entry = variants[key]?.[computed[key]]
      if (entry) styles.push(entry)
    }
    styles.push(getCompoundVariantCss(compoundVariants, computed))
    return mergeCss(...styles)
  }

  const variantKeys = Object.keys(variants)
  const variantMap = toVariantMap(variants)
  const resolveMemo = memo(resolve)

  const merge = (other: any): any => {
    const override = defaults(other.config)
    const keys: string[] = uniq(other.variantKeys, variantKeys)
    const mergedVariants: Record<string, any> = {}
    for (const key of keys) mergedVariants[key] = mergeCss(variants[key], override.variants[key])
    return cva({
      base: mergeCss(base, override.base),
      variants: mergedVariants,
      defaultVariants: mergeProps(defaultVariants, override.defaultVariants),
      compoundVariants: [...compoundVariants, ...override.compoundVariants],
    } as any)
  }

  const cvaFn = memo(function cvaFn(props?: Record<string, any>): string {
    return css(resolve(props))
  })

  return Object.assign(cvaFn, {
    __cva__: true,
    variantMap,
    variantKeys,
    raw: resolve,
    __memoizedRaw__: resolveMemo,
    config,
    merge,
    splitVariantProps: (props: Record<string, any>) => splitProps(props, variantKeys),
    getVariantProps,
  }) as unknown as CvaRuntimeFn<T>
})";

// The per-slot recipes are created once, when sva is called, and each later call passes the full
// props to every one of them. For slots root and label the result is {root: ..., label: ...}, one
// class string each. classNameMap stays empty unless the config has a className, in which case cx
// gets undefined as its second argument. Variant keys come from the whole config, not from a
// single slot.
constexpr std::string_view kSva = R"(function sva<Slot extends string, T extends SlotRecipeVariantRecord<Slot>>(
  config: SlotRecipeDefinition<Slot, T>,
): SvaRuntimeFn<Slot, T> {
  const conf: any = config
  const slotRecipes: Record<string, any> = getSlotRecipes(conf)
  const slots = Object.keys(slotRecipes).map((slot): [string, any] => [slot, cva(slotRecipes[slot])])
  const defaultVariants: Record<string, any> = conf.defaultVariants ?? {}

  const classNameMap: Record<string, string> = {}
  if (conf.className) {
    for (const [slot, recipe] of slots) classNameMap[slot] = recipe.config.className
  }

  const variants: Record<string, any> = conf.variants ?? {}
  const variantKeys = Object.keys(variants)
  const variantMap = toVariantMap(variants)

  function svaFn(props?: Record<string, any>): Record<string, string> {
    const result: Record<string, string> = {}
    for (const [slot, recipe] of slots) result[slot] = cx(recipe(props), classNameMap[slot])
    return result
  }

  function raw(props?: Record<string, any>): Record<string, any> {
    const result: Record<string, any> = {}
    for (const [slot, recipe] of slots) result[slot] = recipe.raw(props)
    return result
  }

  const rawMemo = memo(raw)

  return Object.assign(memo(svaFn), {
    __cva__: false,
    raw,
    __memoizedRaw__: rawMemo,
    config,
    variantMap,
    variantKeys,
    classNameMap,
    splitVariantProps: (props: Record<string, any>) => splitProps(props, variantKeys),
    getVariantProps: (props?: Record<string, any>) => withDefaults(defaultVariants, props || {}),
  }) as unknown as SvaRuntimeFn<Slot, T>
})";

}  // namespace

CodeModule cva_module(const CodegenContext& context) {
  CodeModule module;
  // The digit in the helper's name matches the number of imported names; the last argument is the
  // module source. Adding a name means switching to another helper.
  module.imports.push_back(named_import_7("getCompoundVariantCss", "memo", "mergeProps", "splitProps", "toVariantMap",
                                          "uniq", "withDefaults", helpers_source(context)));
  module.imports.push_back(named_import_2("css", "mergeCss", "./css"));
  module.imports.push_back(
      type_import_4("CvaRuntimeFn", "RecipeCreatorFn", "RecipeDefinition", "RecipeVariantRecord", "../types/recipe"));
  // RecipeCreatorFn annotates the constant, which is why it is imported although the function text
  // never mentions it.
  module.items.push_back(exported_const_item("cva", "RecipeCreatorFn", std::string(kCva)));
  // These two types are not used by the function text; they are passed on so that users can import
  // them from the cva module.
  module.items.push_back(CodeItem::reexport(ItemVisibility::kTypes, ReExportKind::kTypeNamed,
                                            {"RecipeVariant", "RecipeVariantProps"}, "../types/recipe"));
  return module;
}

CodeModule sva_module(const CodegenContext& context) {
  CodeModule module;
  module.imports.push_back(
      named_import_5("getSlotRecipes", "memo", "splitProps", "toVariantMap", "withDefaults", helpers_source(context)));
  // Supplies the function that the text applies to each slot's recipe.
  module.imports.push_back(named_import_1("cva", "./cva"));
  module.imports.push_back(named_import_1("cx", "./cx"));
  module.imports.push_back(type_import_4("SlotRecipeCreatorFn", "SlotRecipeDefinition", "SlotRecipeVariantRecord",
                                         "SvaRuntimeFn", "../types/recipe"));
  module.items.push_back(exported_const_item("sva", "SlotRecipeCreatorFn", std::string(kSva)));
  return module;
}

}  // namespace korvo::codegen
