// The recipe and slot-recipe context components of each framework.
#include "lib/codegen/artifacts/recipe_context_templates.h"

#include "lib/codegen/artifacts/names.h"
#include "lib/codegen/placeholders.h"

namespace korvo::codegen {
namespace {

using config::JsxFrameworkKind;

// Builds an import of run-time names: the last field is false here and true in type(). The two
// helpers let the import lists below read like the statements they stand for. Both take their
// arguments by value and move them into the result.
TemplateImport value(std::vector<std::string> names, std::string source) {
  return {std::move(names), std::move(source), false};
}
// Builds an import of names that serve as types only. A name that a body calls or passes around at
// run time has to come through value() instead, since a type-only import leaves nothing behind
// once the types are gone.
TemplateImport type(std::vector<std::string> names, std::string source) {
  return {std::move(names), std::move(source), true};
}

// ---- createRecipeContext

constexpr std::string_view kRecipeTypesHead = R"(export type AnyRecipeDefinition = RecipeDefinition<RecipeVariantRecord>

export interface RuntimeRecipeFn {
  __type: unknown
  (props?: never): string
}

export type RecipeContextRecipe = RecipeRuntimeFn<any, any, any> | RuntimeRecipeFn | AnyRecipeDefinition

export type RecipePropsOf<R> = R extends RuntimeRecipeFn
  ? R['__type']
  : R extends RecipeRuntimeFn<infer P, any, any>
    ? P
    : R extends RecipeDefinition<infer T>
      ? RecipeSelection<T>
      : never)";

// React, Preact and Solid share this type. Vue spells out its own props in recipe_types() because
// it adds VModelProps. A change to the props accepted here usually has to be made there too.
constexpr std::string_view kRecipeComponentProps =
    R"(export type RecipeContextComponentProps<T extends ElementType, R, F extends string> = JsxHTMLProps<
  ComponentProps<T> & UnstyledProps & AsProps,
  WithForwardedProps<Assign<RecipePropsOf<R>, JsxStyleProps>, T, F>
>)";

// Writes the RecipeContext interface around the two members whose types differ between frameworks.
// The text refers to RecipeContextComponent, which the caller must declare in the same module. The
// views are turned into strings because a literal cannot be joined to a string_view with +. The
// result ends at the closing brace, without a line break, so the caller adds the spacing.
std::string recipe_context_interface(std::string_view provider, std::string_view use_props) {
  return "export interface RecipeContext<R> {\n"
         "  withContext: <T extends ElementType, F extends string = never>(\n"
         "    Component: T,\n"
         "    options?: JsxFactoryOptions<ComponentProps<T>, F>,\n"
         "  ) => RecipeContextComponent<T, R, F>\n"
         "  PropsProvider: " +
         std::string(provider) + "\n  usePropsContext: " + std::string(use_props) + "\n}";
}

// Joins the shared type head, the framework's component type and its RecipeContext interface, with
// a blank line between them. Each type name used here has to be in the head, in the text added
// below, or in the import list that recipe_context_template() builds for the same framework; a new
// name needs an import there.
std::string recipe_types(JsxFrameworkKind framework) {
  std::string out(kRecipeTypesHead);
  out += "\n\n";
  // The provider may set some of the recipe's props and leave out the rest, hence Partial. Data
  // attributes may travel with them.
  const std::string partial = "Partial<RecipePropsOf<R>> & DataAttrs";
  switch (framework) {
    // React writes the component as a plain function signature. usePropsContext may give undefined
    // because the body creates the context with no default and does not require a provider.
    case JsxFrameworkKind::kReact:
      out += std::string(kRecipeComponentProps) +
             "\n\nexport type RecipeContextComponent<T extends ElementType, R, F extends string = never> = (\n"
             "  props: RecipeContextComponentProps<T, R, F>,\n) => JSX.Element\n\n" +
             recipe_context_interface("Provider<" + partial + ">", "() => RecipePropsOf<R> | undefined");
      break;
    // Preact differs from React in the component type alone, as both use the same body.
    case JsxFrameworkKind::kPreact:
      out += std::string(kRecipeComponentProps) +
             "\n\nexport type RecipeContextComponent<T extends ElementType, R, F extends string = never> = "
             "ComponentType<\n  RecipeContextComponentProps<T, R, F>\n>\n\n" +
             recipe_context_interface("Provider<" + partial + ">", "() => RecipePropsOf<R> | undefined");
      break;
    // In Vue the provider is a component with an optional value prop, and the context carries a
    // computed ref instead of the props themselves. usePropsContext is typed to match, so callers
    // read .value and stay up to date when the provider's props change.
    case JsxFrameworkKind::kVue:
      out +=
          "export type RecipeContextComponent<T extends ElementType, R, F extends string = never> = "
          "FunctionalComponent<\n"
          "  JsxHTMLProps<\n    ComponentProps<T> & UnstyledProps & AsProps & VModelProps,\n"
          "    WithForwardedProps<Assign<RecipePropsOf<R>, JsxStyleProps>, T, F>\n  >\n>\n\n" +
          recipe_context_interface("FunctionalComponent<{ value?: " + partial + " }>",
                                   "() => ComputedRef<" + partial + "> | undefined");
      break;
    // Solid's context hands out the props object itself, not an accessor, so usePropsContext has
    // the same type as in React. Only the component and provider types come from Solid.
    case JsxFrameworkKind::kSolid:
      out +=
          std::string(kRecipeComponentProps) +
          "\n\nexport type RecipeContextComponent<T extends ElementType, R, F extends string = never> = Component<\n"
          "  RecipeContextComponentProps<T, R, F>\n>\n\n" +
          recipe_context_interface("ContextProviderComponent<" + partial + ">", "() => RecipePropsOf<R> | undefined");
      break;
    // recipe_context_template() returns before it gets here for kCustom, so this case adds
    // nothing.
    case JsxFrameworkKind::kCustom: break;
  }
  return out;
}

// Body for React and Preact. resolveRecipe() runs when the context is created, so a bad recipe
// throws at once and not at first render: null and {} throw, while { base: {...} } or a value with
// __cva__ set to true passes. withContext() calls the factory once, outside the render function,
// which keeps the component's identity stable between renders. ref is spread last so that no ref
// from the context props can replace it. The generated code has no semicolons, so the one before
// "(WithContext" keeps that line from being parsed as a call on the expression above.
constexpr std::string_view kRecipeBodyReact = R"(type Props = Record<string, unknown>

type RecipeShape = Partial<
  Record<'__recipe__' | '__cva__' | 'base' | 'variants' | 'defaultVariants' | 'compoundVariants', unknown>
>

function resolveRecipe(input: unknown): unknown {
  if (input != null) {
    const shape = input as RecipeShape
    if (
      shape.__recipe__ === true ||
      shape.__cva__ === true ||
      shape.base ||
      shape.variants ||
      shape.defaultVariants ||
      shape.compoundVariants
    ) {
      return input
    }
  }
  throw new Error('createRecipeContext requires a recipe')
}

export function createRecipeContext<R extends RecipeContextRecipe>(recipeInput: R): RecipeContext<R> {
  const recipe = resolveRecipe(recipeInput)
  const PropsContext = createContext<Props | undefined>(undefined)
  const usePropsContext = () => useContext(PropsContext)

  const withContext = (Component: ElementType, options?: Record<string, unknown>) => {
    const StyledComponent = (__FACTORY__ as unknown as (...args: unknown[]) => ElementType)(Component, recipe, options)
    const componentName = getDisplayName(Component)
    const WithContext = forwardRef(function WithContext(inProps: Props, ref: unknown) {
      const contextProps = useContext(PropsContext)
      const props = contextProps ? mergeDefaultProps(contextProps, inProps) : inProps
      return createElement(StyledComponent, { ...props, ref })
    })
    ;(WithContext as { displayName?: string }).displayName = 'withContext(' + componentName + ')'
    return WithContext
  }

  return { withContext, PropsProvider: PropsContext.Provider, usePropsContext } as unknown as RecipeContext<R>
})";

// Vue body. Each call makes its own Symbol, so two recipes never see each other's props. inject()
// gets an explicit undefined as its default, which makes a missing provider legal and silent, and
// it has to run during setup. PropsProvider takes its value prop, or its attributes when value is
// null or undefined. WithContext declares no props, so what it is given arrives in attrs;
// inheritAttrs is off because those attributes are already merged into the props handed to h() and
// would otherwise be applied a second time.
constexpr std::string_view kRecipeBodyVue = R"(type Props = Record<string, unknown>

function resolveRecipe(input: unknown): unknown {
  if (typeof input === 'function') return input
  throw new Error('createRecipeContext requires a recipe')
}

export function createRecipeContext<R extends RecipeContextRecipe>(recipeInput: R): RecipeContext<R> {
  const recipe = resolveRecipe(recipeInput)
  const PropsContext: InjectionKey<ComputedRef<Props>> = Symbol('PropsContext')
  const usePropsContext = () => inject(PropsContext, undefined)
  const PropsProvider = defineComponent({
    props: ['value'],
    setup(props, { slots, attrs }) {
      const value = computed(() => (props.value ?? attrs) as Props)
      provide(PropsContext, value)
      return () => (slots.default ? slots.default() : null)
    },
  })

  const withContext = (Component: ElementType, options?: Record<string, unknown>) => {
    const StyledComponent = (__FACTORY__ as unknown as (...args: unknown[]) => Component)(Component, recipe, options)
    const componentName = getDisplayName(Component)
    const WithContext = defineComponent({
      inheritAttrs: false,
      setup(inProps, { attrs, slots }) {
        const context = inject(PropsContext, undefined)
        const props = computed(() => {
          const own = { ...inProps, ...attrs } as Props
          return context ? mergeDefaultProps(context.value, own) : own
        })
        return () => h(StyledComponent, props.value, slots)
      },
    })
    ;(WithContext as { displayName?: string }).displayName = 'withContext(' + componentName + ')'
    return WithContext
  }

  return { withContext, PropsProvider, usePropsContext } as unknown as RecipeContext<R>
})";

// Solid body. A component function runs once, so props must not be copied by spreading, which
// would read them a single time. mergeProps() keeps the reads lazy and lets later sources win:
// with size "sm" in the context and size "lg" on the component, the result reads "lg". For this
// reason the body needs no mergeDefaultProps, and its import list leaves that helper out.
constexpr std::string_view kRecipeBodySolid = R"(type Props = Record<string, unknown>

function resolveRecipe(input: unknown): unknown {
  if (typeof input === 'function') return input
  throw new Error('createRecipeContext requires a recipe')
}

export function createRecipeContext<R extends RecipeContextRecipe>(recipeInput: R): RecipeContext<R> {
  const recipe = resolveRecipe(recipeInput)
  const PropsContext = createContext<Props | undefined>(undefined)
  const usePropsContext = () => useContext(PropsContext)

  const withContext = (Component: ElementType, options?: Record<string, unknown>) => {
    const StyledComponent = (__FACTORY__ as unknown as (...args: unknown[]) => Component<Props>)(Component, recipe, options)
    const componentName = getDisplayName(Component)
    const WithContext = (inProps: Props) => {
      const contextProps = useContext(PropsContext)
      const props = contextProps ? mergeProps(contextProps, inProps) : inProps
      return createComponent(StyledComponent, props)
    }
    ;(WithContext as { displayName?: string }).displayName = 'withContext(' + componentName + ')'
    return WithContext
  }

  return { withContext, PropsProvider: PropsContext.Provider, usePropsContext } as unknown as RecipeContext<R>
})";

// ---- createSlotRecipeContext

constexpr std::string_view kSlotTypesHead =
    R"(export type AnySlotRecipeDefinition = SlotRecipeDefinition<string, SlotRecipeVariantRecord<string>>

export interface RuntimeSlotRecipeFn {
  __type: unknown
  __slot: string
  (props?: never): unknown
}

export type SlotRecipeContextInput = SlotRecipeRuntimeFn<string, any, any, any> | RuntimeSlotRecipeFn | AnySlotRecipeDefinition

export type SlotNameOf<R> = R extends RuntimeSlotRecipeFn
  ? R['__slot']
  : R extends SlotRecipeRuntimeFn<infer S, any, any, any>
    ? S
    : R extends SlotRecipeDefinition<infer S, any>
      ? S
      : string

export type SlotRecipePropsOf<R> = R extends RuntimeSlotRecipeFn
  ? R['__type']
  : R extends SlotRecipeRuntimeFn<string, infer P, any, any>
    ? P
    : R extends SlotRecipeDefinition<string, infer T>
      ? RecipeSelection<T>
      : never)";

// Builds the type half of the slot module in a fixed sequence: the shared head, the provider
// options, the three component types and the SlotRecipeContext interface that ties them together.
// The pieces differ by framework only in small parts, so they are put together from strings here
// instead of being kept as four full copies. The text has no placeholders and is not passed
// through fill_placeholders().
std::string slot_types(JsxFrameworkKind framework) {
  std::string out(kSlotTypesHead);
  out += "\n\n";
  const bool solid = framework == JsxFrameworkKind::kSolid;
  const bool vue = framework == JsxFrameworkKind::kVue;
  // Solid also accepts an accessor for defaultProps, which its body turns into a memo. This has to
  // agree with the type given for @DEFAULTS@ in slot_recipe_context_template(): one is what
  // callers see, the other what the body works with.
  out += solid ? "export interface WithProviderOptions<P> {\n  defaultProps?: MaybeAccessor<Partial<P> & DataAttrs> | "
                 "undefined\n}"
               : "export interface WithProviderOptions<P = {}> {\n  defaultProps?: (Partial<P> & DataAttrs) | "
                 "undefined\n}";
  out += "\n\n";
  // Vue components also take v-model props. The provider and consumer types get this part, the
  // root provider does not.
  const std::string as = vue ? "AsProps & VModelProps" : "AsProps";
  // Props of the component made by withProvider(). It takes the recipe's variants as well as style
  // props, because this component both picks the variants and renders a slot through the factory.
  const std::string provider_props = "JsxHTMLProps<\n  ComponentProps<T> & UnstyledProps & " + as +
                                     ",\n  WithForwardedProps<Assign<SlotRecipePropsOf<R>, JsxStyleProps>, T, F>\n>";
  // withRootProvider() renders the given component directly, not through the factory. Its props
  // therefore offer no "as" and no style props, only the component's own props, unstyled and the
  // variants.
  const std::string root_props = "ComponentProps<T> & UnstyledProps & SlotRecipePropsOf<R>";
  // A consumer takes style props but no variants: those were settled by the provider above it, and
  // the consumer only reads the resulting slot styles from the context.
  const std::string consumer_props =
      "JsxHTMLProps<ComponentProps<T> & UnstyledProps & " + as + ", WithForwardedProps<JsxStyleProps, T, F>>";
  // How each framework writes a component of some props.
  const auto component_of = [&](const std::string& props) {
    // For props "P" this gives "(props: P) => JSX.Element" in React, "ComponentType<P>" in Preact
    // and "FunctionalComponent<P>" in Vue. The default is Solid's "Component<P>", since kCustom
    // never reaches this function.
    switch (framework) {
      case JsxFrameworkKind::kReact: return "(props: " + props + ") => JSX.Element";
      case JsxFrameworkKind::kPreact: return "ComponentType<" + props + ">";
      case JsxFrameworkKind::kVue: return "FunctionalComponent<" + props + ">";
      default: return "Component<" + props + ">";
    }
  };
  // React alone exports the provider's props under a name. The next statement refers to that name
  // under the same condition, so the two checks must change together or the generated type would
  // point at nothing.
  if (framework == JsxFrameworkKind::kReact) {
    out +=
        "export type SlotRecipeProviderProps<T extends ElementType, R, F extends string> = " + provider_props + "\n\n";
  }
  out += "export type SlotRecipeProviderComponent<T extends ElementType, R, F extends string = never> = " +
         component_of(framework == JsxFrameworkKind::kReact ? "SlotRecipeProviderProps<T, R, F>" : provider_props) +
         "\n\n";
  // There is no F parameter here because the root provider's options are plain default props, with
  // no list of forwarded names.
  out += "export type SlotRecipeRootProviderComponent<T extends ElementType, R> = " + component_of(root_props) + "\n\n";
  out += "export type SlotRecipeConsumerComponent<T extends ElementType, F extends string = never> = " +
         component_of(consumer_props) + "\n\n";
  const std::string partial = "Partial<SlotRecipePropsOf<R>> & DataAttrs";
  // These three defaults suit React and Preact, where a hook gives plain values and a change
  // arrives by rendering again.
  std::string provider = "Provider<" + partial + ">";
  std::string use_props = "() => SlotRecipePropsOf<R> | undefined";
  std::string class_names = "() => Record<SlotNameOf<R>, string>";
  // Vue replaces all three: its contexts hold computed refs, and useClassNames() in the body
  // returns a computed as well.
  if (vue) {
    provider = "FunctionalComponent<{ value?: " + partial + " }>";
    use_props = "() => ComputedRef<" + partial + "> | undefined";
    class_names = "() => ComputedRef<Record<SlotNameOf<R>, string>>";
  } else if (solid) {
    // Solid keeps the default for usePropsContext, as its context holds the props object itself.
    // Class names come from createMemo() in the body, so that type becomes an accessor.
    provider = "ContextProviderComponent<" + partial + ">";
    class_names = "() => Accessor<Record<SlotNameOf<R>, string>>";
  }
  // withProvider and withContext name the slot they render, and SlotNameOf<R> limits it to the
  // recipe's slots. withRootProvider takes no slot because it renders no slot element of its own,
  // only the context around the component. These signatures describe what the bodies return
  // through a cast to unknown, so TypeScript will not notice if the two drift apart.
  out +=
      "export interface SlotRecipeContext<R> {\n"
      "  withRootProvider: <T extends ElementType>(\n    Component: T,\n"
      "    options?: WithProviderOptions<ComponentProps<T>>,\n  ) => SlotRecipeRootProviderComponent<T, R>\n"
      "  withProvider: <T extends ElementType, F extends string = never>(\n    Component: T,\n"
      "    slot: SlotNameOf<R>,\n    options?: JsxFactoryOptions<ComponentProps<T>, F>,\n"
      "  ) => SlotRecipeProviderComponent<T, R, F>\n"
      "  withContext: <T extends ElementType, F extends string = never>(\n    Component: T,\n"
      "    slot: SlotNameOf<R>,\n    options?: JsxFactoryOptions<ComponentProps<T>, F>,\n"
      "  ) => SlotRecipeConsumerComponent<T, F>\n"
      "  PropsProvider: " +
      provider + "\n  usePropsContext: " + use_props + "\n  useClassNames: " + class_names + "\n}";
  return out;
}

// The locals every body declares before createSlotRecipeContext.
constexpr std::string_view kSlotLocals = R"(type Props = Record<string, unknown>

type SlotStyles = Record<string, unknown> & { _classNameMap?: Record<string, string>; _variantProps?: Props }

interface SlotRecipeShape {
  splitVariantProps?: unknown
  slots?: unknown
  config?: AnySlotRecipeDefinition
  __recipe__?: unknown
  __name__?: string
}

interface SlotRecipeRuntime {
  (props?: Props): SlotStyles
  raw: (props?: Props) => SlotStyles
  splitVariantProps: (props: Props) => [Props, Props]
  classNameMap?: Record<string, string>
  variantKeys?: string[]
}

interface SlotOptions {
  defaultProps?: @DEFAULTS@
  forwardProps?: readonly string[]
}

function resolveSlotRecipe(input: unknown): SlotRecipeShape {
  if (input != null) {
    const shape = input as SlotRecipeShape
    if (typeof shape.splitVariantProps === 'function' || shape.slots) return shape
  }
  throw new Error('createSlotRecipeContext requires a slot recipe')
}

function missingProvider(contextName: string, componentName: string, slot: string): Error {
  const component = componentName ? 'Component "' + componentName + '"' : 'A component'
  const slotPart = slot ? ' (slot: "' + slot + '")' : ''
  return new Error(component + slotPart + ' cannot access ' + contextName + " because it's missing its Provider.")
})";

// The recipe resolution shared by every body's createSlotRecipeContext.
constexpr std::string_view kSlotResolve = R"(  const recipe = resolveSlotRecipe(recipeInput)
  const isRuntimeRecipe = typeof recipe.splitVariantProps === 'function'
  const isConfigRecipe = isRuntimeRecipe && recipe.__recipe__ !== undefined
  const recipeName = isRuntimeRecipe ? recipe.__name__ : undefined
  const contextName = recipeName ? 'createSlotRecipeContext("' + recipeName + '")' : 'createSlotRecipeContext'
  const slotRecipeFn = (isRuntimeRecipe
    ? recipe
    : (sva as unknown as (config: unknown) => unknown)(recipe.config || recipe)) as unknown as SlotRecipeRuntime

  const resolveProps = (props: Props, slotStyles: unknown): Props => {
    const { unstyled, ...restProps } = props
    if (unstyled) return restProps
    if (isConfigRecipe) return { ...restProps, @CLASS@: cx(slotStyles as string, restProps.@CLASS@ as string) }
    __RESOLVE_PROPS__
  }

  const resolveSlots = (variantProps: Props): SlotStyles => {
    if (isConfigRecipe) return slotRecipeFn(variantProps)
    return { ...slotRecipeFn.raw(variantProps), _classNameMap: slotRecipeFn.classNameMap, _variantProps: variantProps }
  }

  const toClassNames = (slots: SlotStyles): Record<string, string> =>
    (isConfigRecipe ? slots : slotRecipeFn(slots._variantProps)) as Record<string, string>

  const slotClass = (slots: SlotStyles, slot: string): string | undefined =>
    slots._classNameMap ? slots._classNameMap[slot] : undefined

  const withDefaultClass = (props: Props, options: SlotOptions | undefined): Props => {
    const defaults = options && (options.defaultProps as Props | undefined)
    if (props.@CLASS@ != null || !defaults || defaults.@CLASS@ == null) return props
    return { ...props, @CLASS@: defaults.@CLASS@ }
  }

  const forwardVariants = (target: Props, variantProps: Props, options: SlotOptions | undefined): Props => {
    for (const key of (options && options.forwardProps) || []) {
      if (key in variantProps) target[key] = variantProps[key]
    }
    return target
  })";

// Slot body for React and Preact. A provider splits off the variants, resolves all slots from them
// and puts the result in a context; withContext() components read their slot there and throw
// without a provider. The factory gets an empty recipe because the styles come from the slots.
// withDefaultClass() runs before cx() because className is then set on the element: default "a"
// applies when no class is given, and "b" replaces it. forwardVariants() puts back the variants
// named in forwardProps, which the split had removed. ref comes last so nothing replaces it.
constexpr std::string_view kSlotBodyReact = R"(function createSafeContext(
  contextName: string,
): [Context<SlotStyles | undefined>, (componentName: string, slot: string) => SlotStyles] {
  const SafeContext = createContext<SlotStyles | undefined>(undefined)
  const useSafeContext = (componentName: string, slot: string): SlotStyles => {
    const context = useContext(SafeContext)
    if (context === undefined) throw missingProvider(contextName, componentName, slot)
    return context
  }
  return [SafeContext, useSafeContext]
}

export function createSlotRecipeContext<R extends SlotRecipeContextInput>(recipeInput: R): SlotRecipeContext<R> {
@RESOLVE@
  const [SlotStylesContext, useSlotStylesContext] = createSafeContext(contextName)
  const PropsContext = createContext<Props | undefined>(undefined)
  const usePropsContext = () => useContext(PropsContext)
  const withPropsContext = (props: Props, contextValue: Props | undefined): Props =>
    contextValue ? mergeDefaultProps(contextValue, props) : props
  const factory = __FACTORY__ as unknown as (...args: unknown[]) => ElementType

  const withRootProvider = (Component: ElementType, options?: SlotOptions) => {
    const WithRootProvider = (inProps: Props) => {
      const props = withPropsContext(inProps, usePropsContext())
      const [variantProps, otherProps] = slotRecipeFn.splitVariantProps(props)
      const slots = resolveSlots(variantProps)
      const merged = options && options.defaultProps ? mergeDefaultProps(options.defaultProps, otherProps) : otherProps
      return createElement(SlotStylesContext.Provider, { value: slots, children: createElement(Component, merged) })
    }
    WithRootProvider.displayName = 'withRootProvider(' + getDisplayName(Component) + ')'
    return WithRootProvider
  }

  const withProvider = (Component: ElementType, slot: string, options?: SlotOptions) => {
    const StyledComponent = factory(Component, {}, options)
    const WithProvider = forwardRef(function WithProvider(inProps: Props, ref: unknown) {
      const props = withPropsContext(inProps, usePropsContext())
      const [variantProps, restProps] = slotRecipeFn.splitVariantProps(props)
      const slots = resolveSlots(variantProps)
      const resolved = forwardVariants(resolveProps(withDefaultClass(restProps, options), slots[slot]), variantProps, options)
      return createElement(SlotStylesContext.Provider, {
        value: slots,
        children: createElement(StyledComponent, {
          ...resolved,
          className: cx(resolved.className as string, slotClass(slots, slot)),
          'data-slot': slot,
          ref,
        }),
      })
    })
    ;(WithProvider as { displayName?: string }).displayName = 'withProvider(' + getDisplayName(Component) + ')'
    return WithProvider
  }

  const withContext = (Component: ElementType, slot: string, options?: SlotOptions) => {
    const StyledComponent = factory(Component, {}, options)
    const componentName = getDisplayName(Component)
    const WithContext = forwardRef(function WithContext(props: Props, ref: unknown) {
      const slots = useSlotStylesContext(componentName, slot)
      const resolved = resolveProps(withDefaultClass(props, options), slots[slot])
      return createElement(StyledComponent, {
        ...resolved,
        className: cx(resolved.className as string, slotClass(slots, slot)),
        'data-slot': slot,
        ref,
      })
    })
    ;(WithContext as { displayName?: string }).displayName = 'withContext(' + componentName + ')'
    return WithContext
  }

  const useClassNames = () => toClassNames(useSlotStylesContext('', ''))

  return {
    withRootProvider,
    withProvider,
    withContext,
    PropsProvider: PropsContext.Provider,
    usePropsContext,
    useClassNames,
  } as unknown as SlotRecipeContext<R>
})";

// Slot body for Vue. Declared props that were not given arrive as undefined, so givenProps() drops
// them before merging; false and null stay. The variants are declared as props, and unstyled too
// where a slot is rendered. inject() and provide() run in setup, while .value is read in the
// render function or in a computed, which is how a changed variant reaches provider and consumers.
// inheritAttrs is off because attrs are merged by hand. The default class is added before the
// split here, not after it.
constexpr std::string_view kSlotBodyVue = R"(// Props that were given; Vue fills every declared prop, given or not.
function givenProps(...sources: object[]): Props {
  const out: Props = {}
  for (const source of sources) {
    for (const [key, value] of Object.entries(source)) {
      if (value !== undefined) out[key] = value
    }
  }
  return out
}

export function createSlotRecipeContext<R extends SlotRecipeContextInput>(recipeInput: R): SlotRecipeContext<R> {
@RESOLVE@
  const SlotStylesContext: InjectionKey<ComputedRef<SlotStyles>> = Symbol('SlotStylesContext')
  const PropsContext: InjectionKey<ComputedRef<Props>> = Symbol('PropsContext')
  const usePropsContext = () => inject(PropsContext, undefined)
  const withPropsContext = (props: Props, context: ComputedRef<Props> | undefined): Props =>
    context ? mergeDefaultProps(context.value, props) : props
  const useSlotStylesContext = (componentName: string, slot: string): ComputedRef<SlotStyles> => {
    const context = inject(SlotStylesContext, undefined)
    if (!context) throw missingProvider(contextName, componentName, slot)
    return context
  }
  const PropsProvider = defineComponent({
    props: ['value'],
    setup(props, { slots, attrs }) {
      const value = computed(() => (props.value ?? attrs) as Props)
      provide(PropsContext, value)
      return () => (slots.default ? slots.default() : null)
    },
  })
  const variantKeys: string[] = slotRecipeFn.variantKeys || []
  const factory = __FACTORY__ as unknown as (...args: unknown[]) => Component

  const withRootProvider = (Component: ElementType, options?: SlotOptions) => {
    const WithRootProvider = defineComponent({
      inheritAttrs: false,
      props: variantKeys,
      setup(inProps, { attrs, slots }) {
        const context = usePropsContext()
        const split = computed(() =>
          slotRecipeFn.splitVariantProps(withPropsContext(givenProps(inProps, attrs), context)),
        )
        provide(
          SlotStylesContext,
          computed(() => resolveSlots(split.value[0])),
        )
        return () => {
          const other = split.value[1]
          const merged = options && options.defaultProps ? mergeDefaultProps(options.defaultProps, other) : other
          return h(Component as Component, merged, slots)
        }
      },
    })
    ;(WithRootProvider as { displayName?: string }).displayName = 'withRootProvider(' + getDisplayName(Component) + ')'
    return WithRootProvider
  }

  const withProvider = (Component: ElementType, slot: string, options?: SlotOptions) => {
    const StyledComponent = factory(Component, {}, options)
    const WithProvider = defineComponent({
      inheritAttrs: false,
      props: ['unstyled', ...variantKeys],
      setup(inProps, { attrs, slots }) {
        const context = usePropsContext()
        const split = computed(() =>
          slotRecipeFn.splitVariantProps(withDefaultClass(withPropsContext(givenProps(inProps, attrs), context), options)),
        )
        const resolvedSlots = computed(() => resolveSlots(split.value[0]))
        provide(SlotStylesContext, resolvedSlots)
        return () => {
          const [variantProps, restProps] = split.value
          const styles = resolvedSlots.value
          const resolved = forwardVariants(resolveProps(restProps, styles[slot]), variantProps, options)
          return h(
            StyledComponent,
            { ...resolved, class: cx(resolved.class as string, slotClass(styles, slot)), 'data-slot': slot },
            slots,
          )
        }
      },
    })
    ;(WithProvider as { displayName?: string }).displayName = 'withProvider(' + getDisplayName(Component) + ')'
    return WithProvider
  }

  const withContext = (Component: ElementType, slot: string, options?: SlotOptions) => {
    const StyledComponent = factory(Component, {}, options)
    const componentName = getDisplayName(Component)
    const WithContext = defineComponent({
      inheritAttrs: false,
      props: ['unstyled'],
      setup(inProps, { attrs, slots }) {
        const slotStyles = useSlotStylesContext(componentName, slot)
        const props = computed(() => withDefaultClass(givenProps(inProps, attrs), options))
        return () => {
          const styles = slotStyles.value
          const resolved = resolveProps(props.value, styles[slot])
          return h(
            StyledComponent,
            { ...resolved, class: cx(resolved.class as string, slotClass(styles, slot)), 'data-slot': slot },
            slots,
          )
        }
      },
    })
    ;(WithContext as { displayName?: string }).displayName = 'withContext(' + componentName + ')'
    return WithContext
  }

  const useClassNames = () => {
    const slotStyles = useSlotStylesContext('', '')
    return computed(() => toClassNames(slotStyles.value))
  }

  return { withRootProvider, withProvider, withContext, PropsProvider, usePropsContext, useClassNames } as unknown as SlotRecipeContext<R>
})";

// Slot body for Solid. The context holds an accessor, so consumers call slots() inside memos and
// follow variant changes. children is split off first because resolveProps() spreads its props and
// would read it outside the provider; the getters create children only once the provider is in
// place. A missing child falls back to defaultProps().children. Forwarded variants are getters, so
// their values stay live, but which keys are forwarded is decided once, when the component is
// created. mergeProps() puts the defaults first so that given props win.
constexpr std::string_view kSlotBodySolid = R"(function createSafeContext(
  contextName: string,
): [Context<Accessor<SlotStyles> | undefined>, (componentName: string, slot: string) => Accessor<SlotStyles>] {
  const SafeContext = createContext<Accessor<SlotStyles> | undefined>(undefined)
  const useSafeContext = (componentName: string, slot: string): Accessor<SlotStyles> => {
    const context = useContext(SafeContext)
    if (context === undefined) throw missingProvider(contextName, componentName, slot)
    return context
  }
  return [SafeContext, useSafeContext]
}

export function createSlotRecipeContext<R extends SlotRecipeContextInput>(recipeInput: R): SlotRecipeContext<R> {
@RESOLVE@
  const [SlotStylesContext, useSlotStylesContext] = createSafeContext(contextName)
  const PropsContext = createContext<Props | undefined>(undefined)
  const usePropsContext = () => useContext(PropsContext)
  const withPropsContext = (props: Props): Props => {
    const context = useContext(PropsContext)
    return context ? mergeProps(context, props) : props
  }
  const createDefaultProps = (options?: SlotOptions): Accessor<Props> => {
    const defaults = options && options.defaultProps
    if (typeof defaults === 'function') return createMemo(defaults)
    return () => defaults || {}
  }
  const factory = __FACTORY__ as unknown as (...args: unknown[]) => Component<Props>

  const withRootProvider = (Component: ElementType, options?: SlotOptions) => {
    const WithRootProvider = (inProps: Props) => {
      const [local, others] = splitProps(withPropsContext(inProps), ['children'])
      const defaultProps = createDefaultProps(options)
      const split = createMemo(() => slotRecipeFn.splitVariantProps(others))
      const slots = createMemo(() => resolveSlots(split()[0]))
      const merged = createMemo(() => mergeProps(defaultProps(), split()[1]))
      return createComponent(SlotStylesContext.Provider, {
        value: slots,
        get children() {
          return createComponent(
            Component as Component<Props>,
            mergeProps(merged(), {
              get children() {
                return local.children ?? defaultProps().children
              },
            }),
          )
        },
      })
    }
    ;(WithRootProvider as { displayName?: string }).displayName = 'withRootProvider(' + getDisplayName(Component) + ')'
    return WithRootProvider
  }

  const withProvider = (Component: ElementType, slot: string, options?: SlotOptions) => {
    const StyledComponent = factory(Component, {}, options)
    const WithProvider = (inProps: Props) => {
      const [local, others] = splitProps(withPropsContext(inProps), ['children'])
      const defaultProps = createDefaultProps(options)
      const split = createMemo(() => slotRecipeFn.splitVariantProps(others))
      const slots = createMemo(() => resolveSlots(split()[0]))
      const forwardedProps: Props = {}
      for (const key of (options && options.forwardProps) || []) {
        if (key in split()[0]) {
          Object.defineProperty(forwardedProps, key, { enumerable: true, get: () => split()[0][key] })
        }
      }
      const resolved = createMemo((): Props => {
        const props = resolveProps(mergeProps(defaultProps(), split()[1]) as Props, slots()[slot])
        return { ...props, class: cx(props.class as string, slotClass(slots(), slot)), 'data-slot': slot }
      })
      return createComponent(SlotStylesContext.Provider, {
        value: slots,
        get children() {
          return createComponent(
            StyledComponent,
            mergeProps(resolved(), forwardedProps, {
              get children() {
                return local.children ?? defaultProps().children
              },
            }),
          )
        },
      })
    }
    ;(WithProvider as { displayName?: string }).displayName = 'withProvider(' + getDisplayName(Component) + ')'
    return WithProvider
  }

  const withContext = (Component: ElementType, slot: string, options?: SlotOptions) => {
    const StyledComponent = factory(Component, {}, options)
    const componentName = getDisplayName(Component)
    const WithContext = (inProps: Props) => {
      const [local, others] = splitProps(inProps, ['children'])
      const defaultProps = createDefaultProps(options)
      const slots = useSlotStylesContext(componentName, slot)
      const resolved = createMemo((): Props => {
        const props = resolveProps(mergeProps(defaultProps(), others) as Props, slots()[slot])
        return { ...props, class: cx(props.class as string, slotClass(slots(), slot)), 'data-slot': slot }
      })
      return createComponent(
        StyledComponent,
        mergeProps(resolved(), {
          get children() {
            return local.children ?? defaultProps().children
          },
        }),
      )
    }
    ;(WithContext as { displayName?: string }).displayName = 'withContext(' + componentName + ')'
    return WithContext
  }

  const useClassNames = () => {
    const slots = useSlotStylesContext('', '')
    return createMemo(() => toClassNames(slots()))
  }

  return {
    withRootProvider,
    withProvider,
    withContext,
    PropsProvider: PropsContext.Provider,
    usePropsContext,
    useClassNames,
  } as unknown as SlotRecipeContext<R>
})";

// Gives the last statement of resolveProps() in the generated code, where it replaces
// __RESOLVE_PROPS__. It runs only for slots that hold style objects: the unstyled case and config
// recipes, whose slots are class names already, have returned before it. class_attribute picks
// class or className and matters for kNone alone, since the other modes write no class.
std::string resolve_props_statement(config::JsxStyleProps mode, bool class_attribute) {
  switch (mode) {
    // The slot styles become style props. They are spread first so that a prop given on the
    // component overrides the slot: a slot color of "red" gives way to a color prop of "blue".
    case config::JsxStyleProps::kAll: return "return { ...slotStyles as SystemStyleObject, ...restProps }";
    // Style props other than css are not available in this mode, so the slot styles go into css,
    // combined with the caller's own css. That key comes after the spread, otherwise the caller's
    // css would replace the combined value.
    case config::JsxStyleProps::kMinimal:
      return "return { ...restProps, css: css.raw(slotStyles as SystemStyleObject, restProps.css as "
             "SystemStyleObject) }";
    case config::JsxStyleProps::kNone:
      // Without style props the styles have to be turned into a class name right here. The
      // caller's class follows in the joined string, and the key again comes after the spread so
      // that it is not overwritten.
      return class_attribute ? "return { ...restProps, class: cx(css(slotStyles as SystemStyleObject), restProps.class "
                               "as string) }"
                             : "return { ...restProps, className: cx(css(slotStyles as SystemStyleObject), "
                               "restProps.className as string) }";
  }
  // Reached only for a mode that the switch does not list; the result is then an empty string.
  return {};
}

// These shared imports are copied into each module's list. They are built during static
// initialization, so the template functions must not be called from another file's static
// initializers, which may run earlier.
const TemplateImport kRecipeFour =
    type({"RecipeDefinition", "RecipeRuntimeFn", "RecipeSelection", "RecipeVariantRecord"}, "../types/recipe");
// The types the recipe context module uses from the system file. Nothing in that module casts to
// SystemStyleObject, so the name is left out.
const TemplateImport kSystemThree = type({"Assign", "JsxHTMLProps", "JsxStyleProps"}, "../types/system");
const TemplateImport kSlotRecipeFour = type(
    {"RecipeSelection", "SlotRecipeDefinition", "SlotRecipeRuntimeFn", "SlotRecipeVariantRecord"}, "../types/recipe");
// Adds SystemStyleObject, to which the statements of resolve_props_statement() cast the slot
// styles in each mode.
const TemplateImport kSystemFour =
    type({"Assign", "JsxHTMLProps", "JsxStyleProps", "SystemStyleObject"}, "../types/system");

}  // namespace

// Builds the createRecipeContext module. The switch chooses two things that have to fit each
// other, the import list and the body; the types are added at the end. factory is the exported
// name of the JSX factory: with "styled", the module imports styled from "./factory" and the body
// calls it where __FACTORY__ stood. The name is inserted as it is, so it has to be a valid
// identifier.
TemplateModule recipe_context_template(JsxFrameworkKind framework, std::string_view factory) {
  TemplateModule out;
  const std::string f(factory);
  std::string_view body;
  switch (framework) {
    case JsxFrameworkKind::kReact:
      // createContext and the hooks do not work in React server components, so the module has to
      // be marked as client code. The other frameworks get no directive.
      out.directive = "use client";
      // ComponentProps comes from the generated jsx types here, while ElementType comes from
      // react. The other frameworks divide these names differently, so an entry cannot simply be
      // copied from one list to another.
      out.imports = {
          value({"createContext", "useContext", "createElement", "forwardRef"}, "react"),
          value({f}, "./factory"),
          value({"getDisplayName", "mergeDefaultProps"}, "./helper"),
          kRecipeFour,
          kSystemThree,
          type({"AsProps", "ComponentProps", "DataAttrs", "JsxFactoryOptions", "UnstyledProps", "WithForwardedProps"},
               "../types/jsx"),
          type({"ElementType", "JSX", "Provider"}, "react")};
      body = kRecipeBodyReact;
      break;
    case JsxFrameworkKind::kPreact:
      // Supplies the same run-time names as the React list, gathered from three Preact entry
      // points: hooks live in "preact/hooks", and forwardRef exists only in "preact/compat".
      // ElementType comes from the generated types and ComponentProps from Preact, the reverse of
      // React.
      out.imports = {
          value({"createContext"}, "preact"),
          type({"Provider"}, "preact"),
          value({"useContext"}, "preact/hooks"),
          value({"createElement", "forwardRef"}, "preact/compat"),
          value({f}, "./factory"),
          value({"getDisplayName", "mergeDefaultProps"}, "./helper"),
          kRecipeFour,
          kSystemThree,
          type({"AsProps", "DataAttrs", "ElementType", "JsxFactoryOptions", "UnstyledProps", "WithForwardedProps"},
               "../types/jsx"),
          type({"ComponentProps", "ComponentType", "JSX"}, "preact/compat")};
      // The React body works unchanged because preact/compat offers createElement and forwardRef
      // with the same call forms. An edit to that body therefore affects both frameworks, and a
      // new name in it needs an import in both lists.
      body = kRecipeBodyReact;
      break;
    case JsxFrameworkKind::kVue:
      // The body builds components with defineComponent() and h(), so no createElement or
      // forwardRef is needed. VModelProps is imported for the component type that recipe_types()
      // writes for Vue only.
      out.imports = {
          value({"computed", "defineComponent", "h", "inject", "provide"}, "vue"),
          value({f}, "./factory"),
          value({"getDisplayName", "mergeDefaultProps"}, "./helper"),
          kRecipeFour,
          kSystemThree,
          type({"AsProps", "ComponentProps", "DataAttrs", "ElementType", "IntrinsicElement", "JsxFactoryOptions",
                "UnstyledProps", "VModelProps", "WithForwardedProps"},
               "../types/jsx"),
          type({"Component", "ComputedRef", "FunctionalComponent", "InjectionKey", "NativeElements"}, "vue")};
      body = kRecipeBodyVue;
      break;
    case JsxFrameworkKind::kSolid:
      // createComponent and mergeProps are taken from "solid-js/web", the context functions from
      // "solid-js". From the helper only getDisplayName is needed, as mergeProps does the merging.
      out.imports = {
          value({"createComponent", "mergeProps"}, "solid-js/web"),
          value({"createContext", "useContext"}, "solid-js"),
          value({f}, "./factory"),
          value({"getDisplayName"}, "./helper"),
          kRecipeFour,
          kSystemThree,
          type({"AsProps", "DataAttrs", "ElementType", "JsxFactoryOptions", "UnstyledProps", "WithForwardedProps"},
               "../types/jsx"),
          type({"Component", "ComponentProps", "ContextProviderComponent", "JSX"}, "solid-js")};
      body = kRecipeBodySolid;
      break;
    // A custom framework gets an empty module, without directive, imports or text. Callers have to
    // expect that.
    case JsxFrameworkKind::kCustom: return out;
  }
  // Types come before the body. Only the body is filled, and the factory name is its single
  // placeholder.
  out.text = recipe_types(framework) + "\n\n" + fill_placeholders(body, {{"__FACTORY__", f}});
  return out;
}

// Builds the createSlotRecipeContext module in two stages: the switch picks imports, body and
// class attribute, then the text is put together and its placeholders are filled. style_props
// decides how slot styles reach the element and whether css is imported. sources.css is the path
// from which the css functions are imported.
TemplateModule slot_recipe_context_template(JsxFrameworkKind framework, std::string_view factory,
                                            config::JsxStyleProps style_props, const JsxSources& sources) {
  TemplateModule out;
  const std::string f(factory);
  // cx and sva appear in the resolving block in every mode. css is called only by the kMinimal and
  // kNone statements, so importing it for kAll would leave an unused name in the generated file.
  const TemplateImport css_names = style_props == config::JsxStyleProps::kAll
                                       ? value({"cx", "sva"}, sources.css)
                                       : value({"cx", "css", "sva"}, sources.css);
  std::string_view body;
  // False stands for className, as React and Preact use it; Vue and Solid set it to true. The flag
  // feeds both @CLASS@ and resolve_props_statement(), so the whole module agrees on one attribute.
  bool class_attribute = false;
  switch (framework) {
    case JsxFrameworkKind::kReact:
      out.directive = "use client";
      // Compared with the recipe context, this list adds the css functions, SystemStyleObject and
      // the Context type. The last is needed by createSafeContext(), which names the context in
      // its return type.
      out.imports = {
          value({"createContext", "useContext", "createElement", "forwardRef"}, "react"),
          css_names,
          value({f}, "./factory"),
          value({"getDisplayName", "mergeDefaultProps"}, "./helper"),
          kSlotRecipeFour,
          kSystemFour,
          type({"AsProps", "ComponentProps", "DataAttrs", "JsxFactoryOptions", "UnstyledProps", "WithForwardedProps"},
               "../types/jsx"),
          type({"Context", "ElementType", "JSX", "Provider"}, "react")};
      body = kSlotBodyReact;
      break;
    case JsxFrameworkKind::kPreact:
      // Context is imported from "preact" next to Provider, since the shared body names that type.
      out.imports = {
          value({"createContext"}, "preact"),
          type({"Context", "Provider"}, "preact"),
          value({"useContext"}, "preact/hooks"),
          value({"createElement", "forwardRef"}, "preact/compat"),
          css_names,
          value({f}, "./factory"),
          value({"getDisplayName", "mergeDefaultProps"}, "./helper"),
          kSlotRecipeFour,
          kSystemFour,
          type({"AsProps", "DataAttrs", "ElementType", "JsxFactoryOptions", "UnstyledProps", "WithForwardedProps"},
               "../types/jsx"),
          type({"ComponentProps", "ComponentType", "JSX"}, "preact/compat")};
      body = kSlotBodyReact;
      break;
    case JsxFrameworkKind::kVue:
      // No Context type is needed: the Vue body keys its contexts with symbols typed as
      // InjectionKey.
      out.imports = {
          value({"computed", "defineComponent", "h", "inject", "provide"}, "vue"),
          css_names,
          value({f}, "./factory"),
          value({"getDisplayName", "mergeDefaultProps"}, "./helper"),
          kSlotRecipeFour,
          kSystemFour,
          type({"AsProps", "ComponentProps", "DataAttrs", "ElementType", "IntrinsicElement", "JsxFactoryOptions",
                "UnstyledProps", "VModelProps", "WithForwardedProps"},
               "../types/jsx"),
          type({"Component", "ComputedRef", "FunctionalComponent", "InjectionKey", "NativeElements"}, "vue")};
      body = kSlotBodyVue;
      class_attribute = true;
      break;
    case JsxFrameworkKind::kSolid:
      // createMemo and splitProps are needed beyond the recipe context's list: the first keeps the
      // split, the slots and the resolved props up to date, the second separates children from the
      // rest. MaybeAccessor and Accessor serve the option and context types that only Solid has.
      out.imports = {
          value({"createComponent", "mergeProps"}, "solid-js/web"),
          value({"createContext", "createMemo", "splitProps", "useContext"}, "solid-js"),
          css_names,
          value({f}, "./factory"),
          value({"getDisplayName"}, "./helper"),
          kSlotRecipeFour,
          kSystemFour,
          type({"AsProps", "DataAttrs", "ElementType", "JsxFactoryOptions", "MaybeAccessor", "UnstyledProps",
                "WithForwardedProps"},
               "../types/jsx"),
          type({"Accessor", "Component", "ComponentProps", "Context", "ContextProviderComponent", "JSX"}, "solid-js")};
      body = kSlotBodySolid;
      class_attribute = true;
      break;
    // Returning here means that slot_types() and the fills below deal with the four built-in
    // frameworks only.
    case JsxFrameworkKind::kCustom: return out;
  }
  // The locals also hold the run-time check of the recipe: a function with splitVariantProps
  // passes, as does an object with slots, and anything else throws when the context is created.
  // Solid's defaultProps may be a function, which createDefaultProps() tells apart with typeof.
  const std::string locals = fill_placeholders(
      kSlotLocals, {{"@DEFAULTS@", framework == JsxFrameworkKind::kSolid ? "Props | (() => Props)" : "Props"}});
  // The resolving block holds placeholders of its own: it goes in first.
  const std::string joined = locals + "\n\n" + fill_placeholders(body, {{"@RESOLVE@", kSlotResolve}});
  // This statement already contains the right class attribute and has no placeholder of its own,
  // so it does not matter in which order the final fill handles its entries.
  const std::string resolve_props = resolve_props_statement(style_props, class_attribute);
  // @CLASS@ and __RESOLVE_PROPS__ come from the resolving block, __FACTORY__ from the body, so the
  // fill has to cover the joined text. For Vue, "props.@CLASS@ != null" becomes "props.class !=
  // null"; for React it becomes "props.className != null".
  const std::string text = fill_placeholders(
      joined,
      {{"@CLASS@", class_attribute ? "class" : "className"}, {"__FACTORY__", f}, {"__RESOLVE_PROPS__", resolve_props}});
  // The types go in front after the filling. A placeholder added to slot_types() would therefore
  // reach the generated file as it stands.
  out.text = slot_types(framework) + "\n\n" + text;
  return out;
}

}  // namespace korvo::codegen
