// The JSX helper, the prop test and the styled factories.
#include "lib/codegen/artifacts/jsx_templates.h"

#include "lib/codegen/artifacts/names.h"
#include "lib/codegen/placeholders.h"
#include "lib/shared/json.h"

namespace korvo::codegen {
namespace {

// Runtime text shared by the factories. splitJsxProps files a prop under the first test that
// matches: html map, forward rule, variant, "css", style prop, then element. A custom rule that
// accepts a variant key therefore keeps it out of variantProps. With variant "size", "color" a
// listed property and the default rule, {htmlWidth: 10, id: 'x', size: 'lg', color: 'red'} gives
// htmlProps {width: 10}, forwardedProps {id: 'x'}, variantProps {size: 'lg'} and propStyles
// {color: 'red'}. The raw string has no delimiter, so a closing parenthesis directly followed by a
// double quote would end it.
constexpr std::string_view kJsxHelper = R"(export type Props = Record<string, unknown>

export type ShouldForwardProp = (prop: string, variantKeys?: string[]) => boolean

/** A `cva` or config recipe function, as the JSX runtime reads it. */
export interface JsxRecipeFn {
  (props?: Props, withCompoundVariants?: boolean): string
  raw: (props?: Props) => SystemStyleObject
  merge: (other: JsxRecipeFn, cvaFn: RecipeCreatorFn) => JsxRecipeFn
  variantKeys: string[]
  __cva__?: boolean
  __recipe__?: boolean
  __name__?: string
  __memoizedRaw__?: (props?: Props) => SystemStyleObject
  __getCompoundVariantClasses__?: (props: Props) => string
}

/** Markers the factory sets on the components it creates. */
export interface StyledMarkers {
  __cva__?: JsxRecipeFn
  __base__?: unknown
  __shouldForwardProps__?: ShouldForwardProp
}

export const composeShouldForwardProps = <T extends ShouldForwardProp | undefined>(
  tag: unknown,
  shouldForwardProp: T,
): T | ShouldForwardProp => {
  const tagRule = tag ? (tag as StyledMarkers).__shouldForwardProps__ : undefined
  if (!tagRule || !shouldForwardProp) return shouldForwardProp
  const own: ShouldForwardProp = shouldForwardProp
  return (prop: string) => tagRule(prop) && own(prop)
}

export const composeCvaFn = (cvaA: JsxRecipeFn | undefined, cvaB: JsxRecipeFn | undefined): JsxRecipeFn => {
  if (cvaA && !cvaB) return cvaA
  if (!cvaA) return cvaB as JsxRecipeFn
  if (!cvaB) return cvaA
  if ((cvaA.__cva__ && cvaB.__cva__) || (cvaA.__recipe__ && cvaB.__recipe__)) {
    return cvaA.merge(cvaB, cva as unknown as RecipeCreatorFn)
  }
  const error = new TypeError('Cannot merge cva with recipe. Please use either cva or recipe.')
  const withCapture = TypeError as unknown as { captureStackTrace?: (error: Error) => void }
  if (typeof withCapture.captureStackTrace === 'function') withCapture.captureStackTrace(error)
  throw error
}

// Like React's defaultProps: an explicit `undefined` keeps the default.
export function mergeDefaultProps(defaultProps: Props, props: Props): Props {
  const out: Props = { ...defaultProps }
  for (const key of Object.keys(props)) {
    if (props[key] !== undefined) out[key] = props[key]
  }
  return out
}

export const getDisplayName = (Component: unknown): string => {
  if (typeof Component === 'string') return Component
  const named = Component as { displayName?: string; name?: string } | null | undefined
  return (named && (named.displayName || named.name)) || 'Component'
}

const htmlPropsMap: Record<string, string> = {
  htmlWidth: 'width',
  htmlHeight: 'height',
  htmlTranslate: 'translate',
  htmlContent: 'content',
}

const hasOwn = (object: object, key: string): boolean => Object.prototype.hasOwnProperty.call(object, key)

export type SplitJsxProps = [
  htmlProps: Props | undefined,
  forwardedProps: Props | undefined,
  variantProps: Props,
  propStyles: SystemStyleObject | undefined,
  cssStyles: SystemStyleObject | undefined,
  elementProps: Props | undefined,
]

export function splitJsxProps(
  props: Props,
  shouldForwardProp: ShouldForwardProp,
  variantSet: Set<string>,
  isCssProperty: (prop: string) => boolean,
  skipClass?: boolean,
): SplitJsxProps {
  let htmlProps: Props | undefined
  let forwardedProps: Props | undefined
  let variantProps: Props | undefined
  let propStyles: Record<string, unknown> | undefined
  let cssStyles: SystemStyleObject | undefined
  let elementProps: Props | undefined
  for (const key of Object.keys(props)) {
    const value = props[key]
    if (value === undefined) continue
    if (key === 'className' || key === 'as' || key === 'unstyled' || key === 'children') continue
    if (key === 'class' && skipClass) continue
    if (hasOwn(htmlPropsMap, key)) {
      ;(htmlProps || (htmlProps = Object.create(null) as Props))[htmlPropsMap[key]] = value
    } else if (shouldForwardProp(key)) {
      ;(forwardedProps || (forwardedProps = Object.create(null) as Props))[key] = value
    } else if (variantSet.has(key)) {
      ;(variantProps || (variantProps = Object.create(null) as Props))[key] = value
    } else if (key === 'css') {
      cssStyles = value as SystemStyleObject
    } else if (isCssProperty(key)) {
      ;(propStyles || (propStyles = {}))[key] = value
    } else {
      ;(elementProps || (elementProps = Object.create(null) as Props))[key] = value
    }
  }
  return [htmlProps, forwardedProps, variantProps || {}, propStyles as SystemStyleObject | undefined, cssStyles, elementProps]
}

export function serializeSplitStyles(
  propStyles: SystemStyleObject | undefined,
  cssStyles: SystemStyleObject | undefined,
  baseStyles?: SystemStyleObject,
): string {
  const styles: Array<SystemStyleObject | undefined> = baseStyles !== undefined ? [baseStyles] : []
  if (cssStyles === undefined) styles.push(propStyles)
  else if (!propStyles) styles.push(cssStyles)
  else styles.push(propStyles, cssStyles)
  return (css as unknown as (...styles: Array<SystemStyleObject | undefined>) => string)(...styles)
}

export function splitStyleProps(styleProps: Props): [SystemStyleObject | undefined, SystemStyleObject | undefined] {
  let propStyles: Record<string, unknown> | undefined
  let cssStyles: SystemStyleObject | undefined
  for (const key of Object.keys(styleProps)) {
    const value = styleProps[key]
    if (value === undefined) continue
    if (key === 'css') cssStyles = value as SystemStyleObject
    else (propStyles || (propStyles = {}))[key] = value
  }
  return [propStyles as SystemStyleObject | undefined, cssStyles]
})";

// Starts with the parenthesis that closes "new Set<string>(", which is_valid_prop_template writes
// just before it, so the two pieces must change together. isCssProperty accepts a listed name, a
// custom property such as "--brand", or a key with "&" or "@" anywhere in it, such as "&:hover" or
// "@media print"; "id" fails unless it is listed. The regular expression has no "g" flag, so
// test() keeps no position between calls; with the flag, the same key could pass once and fail the
// next time.
constexpr std::string_view kIsValidPropRest = R"()

const cssPropertySelectorRe: RegExp = /&|@/

export type CssPropKey = keyof JsxStyleProps

export type OmittedCssProps<T> = DistributiveOmit<T, CssPropKey>

export function isCssProperty(value: string): boolean {
  return cssPropertySet.has(value) || value.startsWith('--') || cssPropertySelectorRe.test(value)
}

export function splitCssProps<T extends Record<string, any>>(props: T): [JsxStyleProps, OmittedCssProps<T>] {
  return splitProps(props, isCssProperty as (key: keyof T) => boolean) as [JsxStyleProps, OmittedCssProps<T>]
})";

// Shared by React and Preact; Preact's text says "h" for every
// "createElement", and reads `class` beside `className` (Preact users write
// `class`, and would lose it to the `className` written here).
constexpr std::string_view kReactFactory = R"(type Props = Record<string, unknown>

interface StyledProps {
  as?: ElementType
  unstyled?: boolean
  children?: ReactNode
  className?: string
}

interface StyledOptions {
  shouldForwardProp?: ShouldForwardProp
  forwardProps?: readonly string[]
  dataAttr?: boolean
  defaultProps?: Props
}

type StyledBase = ElementType & StyledMarkers & { __base__?: ElementType }

type StyledComponentFn = ForwardRefExoticComponent<StyledProps & RefAttributes<unknown>> & StyledMarkers

type RecipeInput = JsxRecipeFn | Props

function styledFn(BaseComponent: StyledBase, recipeOrConfig: RecipeInput = {}, options: StyledOptions = {}): StyledComponentFn {
  const given = recipeOrConfig as JsxRecipeFn
  const recipeFn: JsxRecipeFn = given.__cva__ || given.__recipe__ ? given : (cva(recipeOrConfig as RecipeDefinition) as unknown as JsxRecipeFn)
  const composedRecipeFn = composeCvaFn(BaseComponent.__cva__, recipeFn)
  const getRaw = composedRecipeFn.__memoizedRaw__ || composedRecipeFn.raw
  const variantKeys = composedRecipeFn.variantKeys
  const variantSet = new Set(variantKeys)
  const forwardFn: ShouldForwardProp =
    options.shouldForwardProp || ((prop: string) => !variantSet.has(prop) && !isCssProperty(prop))
  const forwardProps = options.forwardProps
  const shouldForwardProp: ShouldForwardProp =
    forwardProps && forwardProps.length > 0
      ? (prop: string) => forwardProps.includes(prop) || forwardFn(prop, variantKeys)
      : (prop: string) => forwardFn(prop, variantKeys)
  const dataProps: Props = options.dataAttr && recipeFn.__name__ ? { 'data-recipe': recipeFn.__name__ } : {}
  const defaultProps: Props = Object.assign(dataProps, options.defaultProps)
  const hasDefaultProps = Object.keys(defaultProps).length > 0
  const shouldForward = composeShouldForwardProps(BaseComponent, shouldForwardProp)
  const DefaultElement: ElementType = BaseComponent.__base__ || BaseComponent

  const __COMPONENT__ = /* @__PURE__ */ forwardRef(function __COMPONENT__(props: StyledProps & Props, ref: unknown) {
    const Element: ElementType = props.as !== undefined ? props.as : DefaultElement
    const { unstyled, children } = props
    let combinedProps: Props = props
    if (hasDefaultProps) {
      const { as: _as, unstyled: _unstyled, children: _children, ...rest } = props
      combinedProps = mergeDefaultProps(defaultProps, rest)
    }
    const [htmlProps, forwardedProps, variantProps, propStyles, cssStyles, elementProps] = splitJsxProps(
      combinedProps,
      shouldForward,
      variantSet,
      isCssProperty,@SKIP_CLASS@
    )
    const hasStyles = !!propStyles || cssStyles !== undefined
    const ownClass = @OWN_CLASS@
    let className: string
    if (unstyled) {
      className = cx(hasStyles ? serializeSplitStyles(propStyles, cssStyles) : undefined, ownClass)
    } else if (recipeFn.__recipe__) {
      const compound = composedRecipeFn.__getCompoundVariantClasses__
      className = cx(
        composedRecipeFn(variantProps, false),
        compound ? compound(variantProps) : undefined,
        hasStyles ? serializeSplitStyles(propStyles, cssStyles) : undefined,
        ownClass,
      )
    } else {
      className = cx(
        hasStyles ? serializeSplitStyles(propStyles, cssStyles, getRaw(variantProps)) : composedRecipeFn(variantProps),
        ownClass,
      )
    }
    return createElement(
      Element,
      { ref, ...forwardedProps, ...elementProps, ...htmlProps, className },
      (children !== undefined ? children : combinedProps.children) as ReactNode,
    )
  }) as unknown as StyledComponentFn

  __COMPONENT__.displayName = '__FACTORY__.' + getDisplayName(DefaultElement)
  __COMPONENT__.__cva__ = composedRecipeFn
  __COMPONENT__.__base__ = DefaultElement
  __COMPONENT__.__shouldForwardProps__ = shouldForwardProp
  return __COMPONENT__
})";

// React, Preact and Solid: the factory is a proxy that makes (and keeps) one
// component per element name.
constexpr std::string_view kProxyFactory = R"(function createJsxFactory(): __UPPER__ {
  const cache = new Map<PropertyKey, StyledComponentFn>()
  return new Proxy(styledFn, {
    apply(_target, _self, args: Parameters<typeof styledFn>) {
      return styledFn(...args)
    },
    get(_target, element) {
      let component = cache.get(element)
      if (!component) {
        component = styledFn(element as unknown as StyledBase)
        cache.set(element, component)
      }
      return component
    },
  }) as unknown as __UPPER__
}

export const __FACTORY__: __UPPER__ = /* @__PURE__ */ createJsxFactory())";

// The component declares only modelValue, unstyled and as, so variants, style props and classes
// arrive in attrs. inheritAttrs is off because the render function places them itself; otherwise
// Vue would also put the raw attrs on the root element. In the h() call later spreads win:
// forwarded, element, html, v-model, and last the computed class. splitJsxProps gets true for
// skipClass, since "class" is read from combinedProps and joined through cx. For v-model, a
// checkbox or radio input emits its boolean "checked", while other inputs, textarea and select
// emit the string value; a different tag gets no model props.
constexpr std::string_view kVueFactory = R"(type Props = Record<string, unknown>

interface StyledOptions {
  shouldForwardProp?: ShouldForwardProp
  forwardProps?: readonly string[]
  dataAttr?: boolean
  defaultProps?: Props
}

type StyledBase = string | (Component & StyledMarkers & { __base__?: string | Component })

type StyledComponentFn = Component & StyledMarkers & { displayName?: string }

interface ModelEvent {
  currentTarget: { checked: boolean; value: string }
}

type RecipeInput = JsxRecipeFn | Props

function styledFn(Dynamic: StyledBase, configOrCva: RecipeInput = {}, options: StyledOptions = {}): StyledComponentFn {
  const given = configOrCva as JsxRecipeFn
  const cvaFn: JsxRecipeFn = given.__cva__ || given.__recipe__ ? given : (cva(configOrCva as RecipeDefinition) as unknown as JsxRecipeFn)
  const markers: StyledMarkers = typeof Dynamic === 'string' ? {} : Dynamic
  const __cvaFn__ = composeCvaFn(markers.__cva__, cvaFn)
  const getRaw = __cvaFn__.__memoizedRaw__ || __cvaFn__.raw
  const variantKeys = __cvaFn__.variantKeys
  const variantSet = new Set(variantKeys)
  const forwardFn: ShouldForwardProp =
    options.shouldForwardProp || ((prop: string) => !variantSet.has(prop) && !isCssProperty(prop))
  const forwardProps = options.forwardProps
  const shouldForwardProp: ShouldForwardProp =
    forwardProps && forwardProps.length > 0
      ? (prop: string) => forwardProps.includes(prop) || forwardFn(prop, variantKeys)
      : (prop: string) => forwardFn(prop, variantKeys)
  const dataProps: Props = options.dataAttr && cvaFn.__name__ ? { 'data-recipe': cvaFn.__name__ } : {}
  const defaultProps: Props = Object.assign(dataProps, options.defaultProps)
  const __shouldForwardProps__ = composeShouldForwardProps(Dynamic, shouldForwardProp)
  const __base__ = (markers.__base__ as string | Component | undefined) || Dynamic
  const name = getDisplayName(__base__)

  const __COMPONENT__ = defineComponent({
    name: '__FACTORY__.' + name,
    inheritAttrs: false,
    props: {
      modelValue: null,
      unstyled: { type: Boolean, default: false },
      as: { type: [String, Object], default: __base__ },
    },
    setup(props, { slots, attrs, emit }: SetupContext) {
      const combinedProps = computed(() => mergeDefaultProps(defaultProps, attrs as Props))
      const splittedProps = computed(() =>
        splitJsxProps(combinedProps.value, __shouldForwardProps__, variantSet, isCssProperty, true),
      )
      const classes = computed(() => {
        const [, , variantProps, propStyles, cssStyles] = splittedProps.value
        const hasStyles = !!propStyles || cssStyles !== undefined
        const own = combinedProps.value
        if (props.unstyled) {
          return cx(hasStyles ? serializeSplitStyles(propStyles, cssStyles) : undefined, own.className as string, own.class as string)
        }
        if (cvaFn.__recipe__) {
          const compound = __cvaFn__.__getCompoundVariantClasses__
          return cx(
            __cvaFn__(variantProps, false),
            compound ? compound(variantProps) : undefined,
            hasStyles ? serializeSplitStyles(propStyles, cssStyles) : undefined,
            own.className as string,
            own.class as string,
          )
        }
        return cx(
          hasStyles ? serializeSplitStyles(propStyles, cssStyles, getRaw(variantProps)) : __cvaFn__(variantProps),
          own.className as string,
          own.class as string,
        )
      })
      // On "change" a box's `checked` already holds its new state.
      const vModelProps = computed((): Props => {
        const type = combinedProps.value.type
        if (props.as === 'input' && (type === 'checkbox' || type === 'radio')) {
          return {
            checked: props.modelValue,
            onChange(event: ModelEvent) {
              const checked = event.currentTarget.checked
              emit('change', checked, event)
              emit('update:modelValue', checked, event)
            },
          }
        }
        if (props.as === 'input' || props.as === 'textarea' || props.as === 'select') {
          return {
            value: props.modelValue,
            onInput(event: ModelEvent) {
              const value = event.currentTarget.value
              emit('input', value, event)
              emit('update:modelValue', value, event)
            },
          }
        }
        return {}
      })
      return () => {
        const [htmlProps, forwardedProps, , , , elementProps] = splittedProps.value
        return h(
          props.as as string,
          { ...forwardedProps, ...elementProps, ...htmlProps, ...vModelProps.value, class: classes.value },
          slots,
        )
      }
    },
  }) as unknown as StyledComponentFn

  __COMPONENT__.displayName = '__FACTORY__.' + name
  __COMPONENT__.__cva__ = __cvaFn__
  __COMPONENT__.__base__ = __base__
  __COMPONENT__.__shouldForwardProps__ = shouldForwardProp
  return __COMPONENT__
}

const tags = '@TAGS@'

export const __FACTORY__: __UPPER__ = /* @__PURE__ */ styledFn.bind(undefined) as unknown as __UPPER__

for (const tag of tags.split(', ')) {
  ;(__FACTORY__ as unknown as Record<string, StyledComponentFn>)[tag] = (__FACTORY__ as unknown as typeof styledFn)(tag)
})";

// Pasted into a single-quoted string in the generated module and split there on a comma and a
// space, so "a, abbr" becomes the properties "a" and "abbr" of the factory. A piece that ends
// without ", " would fuse its last tag with the first of the next piece. Case is kept, as SVG
// names like "clipPath" need it. The tags become properties of a bound function, so "name" or
// "length" can't be added: those are read-only on functions, and assigning them in a module
// throws. A tag that isn't listed is still reachable by calling the factory with it.
constexpr std::string_view kVueTags =
    "a, abbr, address, area, article, aside, audio, b, base, bdi, bdo, big, blockquote, body, br, button, canvas, "
    "caption, cite, code, col, colgroup, data, datalist, dd, del, details, dfn, dialog, div, dl, dt, em, embed, "
    "fieldset, figcaption, figure, footer, form, h1, h2, h3, h4, h5, h6, head, header, hgroup, hr, html, i, iframe, "
    "img, input, ins, kbd, keygen, label, legend, li, link, main, map, mark, marquee, menu, menuitem, meta, meter, "
    "nav, noscript, object, ol, optgroup, option, output, p, param, picture, pre, progress, q, rp, rt, ruby, s, samp, "
    "script, section, select, small, source, span, strong, style, sub, summary, sup, table, tbody, td, textarea, "
    "tfoot, th, thead, time, title, tr, track, u, ul, var, video, wbr, circle, clipPath, defs, ellipse, "
    "foreignObject, g, image, line, linearGradient, mask, path, pattern, polygon, polyline, radialGradient, rect, "
    "stop, svg, text, tspan";

// Works on Solid's own mergeProps and splitProps instead of the helper's splitJsxProps, because
// Solid props are read through getters and copying their values out would lose reactivity. The
// successive splits keep the helper's order: html props, forwarded, variants, style props, and the
// rest for the element. "component" and "class" are getters for the same reason: classes() runs
// when the value is read, so a changed variant yields a new class without running the component
// again. defaultProps may be a function, which is called once per component instance, and its
// result can override "data-recipe".
constexpr std::string_view kSolidFactory = R"(type Props = Record<string, unknown>

interface StyledOptions {
  shouldForwardProp?: ShouldForwardProp
  forwardProps?: readonly string[]
  dataAttr?: boolean
  defaultProps?: Props | (() => Props)
}

type StyledBase = ValidComponent & StyledMarkers & { __base__?: ValidComponent }

type StyledComponentFn = Component<Props> & StyledMarkers & { displayName?: string }

type RecipeInput = JsxRecipeFn | Props

function styledFn(element: StyledBase, configOrCva: RecipeInput = {}, options: StyledOptions = {}): StyledComponentFn {
  const given = configOrCva as JsxRecipeFn
  const cvaFn: JsxRecipeFn = given.__cva__ || given.__recipe__ ? given : (cva(configOrCva as RecipeDefinition) as unknown as JsxRecipeFn)
  const markers: StyledMarkers = typeof element === 'string' ? {} : element
  const __cvaFn__ = composeCvaFn(markers.__cva__, cvaFn)
  const getRaw = __cvaFn__.__memoizedRaw__ || __cvaFn__.raw
  const variantKeys = __cvaFn__.variantKeys
  const variantSet = new Set(variantKeys)
  const forwardFn: ShouldForwardProp =
    options.shouldForwardProp || ((prop: string) => !variantSet.has(prop) && !isCssProperty(prop))
  const forwardProps = options.forwardProps
  const shouldForwardProp: ShouldForwardProp =
    forwardProps && forwardProps.length > 0
      ? (prop: string) => forwardProps.includes(prop) || forwardFn(prop, variantKeys)
      : (prop: string) => forwardFn(prop, variantKeys)
  const getDefaultProps = (): Props => {
    const dataProps: Props = options.dataAttr && cvaFn.__name__ ? { 'data-recipe': cvaFn.__name__ } : {}
    const given = typeof options.defaultProps === 'function' ? options.defaultProps() : options.defaultProps
    return Object.assign(dataProps, given)
  }
  const __shouldForwardProps__ = composeShouldForwardProps(element, shouldForwardProp)
  const __base__: ValidComponent = (markers.__base__ as ValidComponent | undefined) || element

  const __COMPONENT__ = ((props: Props) => {
    const mergedProps = mergeProps({ as: __base__ }, getDefaultProps(), props)
    const [localProps, restProps] = splitProps(mergedProps, ['as', 'unstyled', 'class', 'className'])
    const [htmlProps, aProps] = splitProps(restProps as Props, normalizeHTMLProps.keys as string[])
    const forwardedKeys = createMemo(() => Object.keys(aProps).filter((prop) => __shouldForwardProps__(prop)))
    const [forwardedProps, variantProps, bProps] = splitProps(aProps as Props, forwardedKeys(), variantKeys)
    const cssPropKeys = createMemo(() => Object.keys(bProps).filter((prop) => isCssProperty(prop)))
    const [styleProps, elementProps] = splitProps(bProps as Props, cssPropKeys())
    const classes = () => {
      const [propStyles, cssStyles] = splitStyleProps(styleProps)
      const hasStyles = !!propStyles || cssStyles !== undefined
      const own = localProps as Props
      if (own.unstyled) {
        return cx(hasStyles ? serializeSplitStyles(propStyles, cssStyles) : undefined, own.class as string, own.className as string)
      }
      if (cvaFn.__recipe__) {
        const compound = __cvaFn__.__getCompoundVariantClasses__
        return cx(
          __cvaFn__(variantProps, false),
          compound ? compound(variantProps) : undefined,
          hasStyles ? serializeSplitStyles(propStyles, cssStyles) : undefined,
          own.class as string,
          own.className as string,
        )
      }
      return cx(
        hasStyles ? serializeSplitStyles(propStyles, cssStyles, getRaw(variantProps)) : __cvaFn__(variantProps),
        own.class as string,
        own.className as string,
      )
    }
    if ('className' in forwardedProps) delete (forwardedProps as Props).className
    return createComponent(
      Dynamic,
      mergeProps(forwardedProps, elementProps, normalizeHTMLProps(htmlProps), {
        get component() {
          return (localProps as Props).as as ValidComponent
        },
        get class() {
          return classes()
        },
      }),
    )
  }) as StyledComponentFn

  __COMPONENT__.displayName = '__FACTORY__.' + getDisplayName(__base__)
  __COMPONENT__.__cva__ = __cvaFn__
  __COMPONENT__.__base__ = __base__
  __COMPONENT__.__shouldForwardProps__ = shouldForwardProp
  return __COMPONENT__
})";

// Imported by the React, Preact and Vue factories; the names must match exports of kJsxHelper.
// Solid has its own list, since it replaces mergeDefaultProps and splitJsxProps with library
// functions and needs splitStyleProps instead.
const std::vector<std::string> kHelperSix = {"composeCvaFn",         "composeShouldForwardProps", "getDisplayName",
                                             "serializeSplitStyles", "mergeDefaultProps",         "splitJsxProps"};

// Import of names that exist at run time; the last field, false, sets it apart from the imports
// built by type(). The arguments are taken by value and moved on, so passing the shared kHelperSix
// copies it and leaves the constant intact.
TemplateImport value(std::vector<std::string> names, std::string source) {
  return {std::move(names), std::move(source), false};
}
// Import of names used only as TypeScript types. A name that the text calls or constructs must go
// through value() instead, because a type import leaves nothing behind at run time.
TemplateImport type(std::vector<std::string> names, std::string source) {
  return {std::move(names), std::move(source), true};
}

// The proxy text relies on the text before it to define styledFn, StyledBase and
// StyledComponentFn, so it only fits a factory with those three names. Its cache gives an element
// name a stable component: reading "button" twice yields the same object. A fresh component on
// each read would make React treat it as another type and remount the subtree on each render. Both
// parts still hold placeholders, so fill has to run on the joined text.
std::string with_proxy(std::string_view factory) { return std::string(factory) + "\n\n" + std::string(kProxyFactory); }

// Puts the configured names into a factory text. With factory "styled", the display name prefix
// '__FACTORY__.' becomes 'styled.', so a button shows as "styled.button". The names are also used
// as declared identifiers and type names, so they must be valid ones in TypeScript. Markers such
// as __cva__, __base__ and __shouldForwardProps__ look alike but are not placeholders: they are
// real property names that the helper reads back, and must stay spelled as they are there.
std::string fill(std::string_view text, const JsxNames& names) {
  return fill_placeholders(
      text,
      {{"__FACTORY__", names.factory}, {"__COMPONENT__", names.component_type}, {"__UPPER__", names.factory_type}});
}

}  // namespace

// Takes no names, unlike the factory template: the helper text holds none of the placeholders that
// fill replaces, so its output depends only on the css module path in sources.
TemplateModule jsx_helper_template(const JsxSources& sources) {
  TemplateModule out;
  // css is called by serializeSplitStyles, and cva is handed to merge in composeCvaFn as the
  // function that creates the combined recipe, so both have to be value imports. The type paths
  // are relative, which requires the printed module to sit in a folder beside "types".
  out.imports = {value({"css", "cva"}, sources.css), type({"RecipeCreatorFn"}, "../types/recipe"),
                 type({"SystemStyleObject"}, "../types/system")};
  out.text = std::string(kJsxHelper);
  return out;
}

// Builds the prop test from the given property names. The list should include "css": the default
// forward rule in the factories forwards whatever is neither a variant nor accepted by
// isCssProperty, and that check comes before the "css" branch of splitJsxProps. Without the entry,
// a css prop would go to the element as an attribute instead of becoming styles.
TemplateModule is_valid_prop_template(const JsxSources& sources, std::span<const std::string> names) {
  TemplateModule out;
  // This splitProps takes a predicate, as splitCssProps passes isCssProperty to it. It is a
  // different function from the splitProps that the Solid factory imports from "solid-js", which
  // takes lists of keys.
  out.imports = {value({"splitProps"}, sources.helpers),
                 type({"DistributiveOmit", "JsxStyleProps"}, "../types/system")};
  // Created explicitly as an array so that an empty span prints as [], giving an empty Set; a
  // default-constructed Json would print as null.
  Json list = Json::array();
  for (const std::string& name : names) list.push_back(name);
  // JSON strings are also valid TypeScript literals, so dump does the quoting and escaping: the
  // names "color" and "margin" give new Set<string>(["color","margin"]). An indent of -1 keeps the
  // list on one line, false leaves non-ASCII characters unescaped, and the replace handler writes
  // U+FFFD for invalid UTF-8 where the default handler would throw.
  out.text = "const cssPropertySet: Set<string> = new Set<string>(" +
             list.dump(-1, ' ', false, Json::error_handler_t::replace) + std::string(kIsValidPropRest);
  return out;
}

// Pairs a framework's factory text with the imports it uses; the two must be edited together, as
// nothing here checks one against the other. The four texts share one scheme. styledFn composes
// the new recipe with the __cva__ marker of its base and renders the base's __base__, so styling a
// styled button again yields one "button" element with a merged recipe, not nested wrappers.
// Recipe classes are joined with the style classes, while a cva's raw styles go into a single css
// call ahead of the style props and the css prop. "unstyled" drops the recipe part but keeps style
// props and own classes.
TemplateModule jsx_factory_template(config::JsxFrameworkKind framework, const JsxNames& names,
                                    const JsxSources& sources) {
  using config::JsxFrameworkKind;
  TemplateModule out;
  const TemplateImport recipe_type = type({"RecipeDefinition"}, "../types/recipe");
  // Uses the same names.factory_type that fill writes for __UPPER__, so the imported type and its
  // uses in the text can't drift apart.
  const TemplateImport factory_type = type({names.factory_type}, "../types/jsx");
  // Kept apart from the value import of "./helper" because these three are interfaces or type
  // aliases and don't exist at run time.
  const TemplateImport helper_types = type({"JsxRecipeFn", "ShouldForwardProp", "StyledMarkers"}, "./helper");
  switch (framework) {
    case JsxFrameworkKind::kReact:
      out.imports = {value({"createElement", "forwardRef"}, "react"),
                     value({"cx", "cva"}, sources.css),
                     value(kHelperSix, "./helper"),
                     value({"isCssProperty"}, "./is-valid-prop"),
                     type({"ElementType", "ForwardRefExoticComponent", "ReactNode", "RefAttributes"}, "react"),
                     helper_types,
                     recipe_type,
                     factory_type};
      // The inner call settles the places where React and Preact differ, and the outer one writes
      // the configured names. With @SKIP_CLASS@ empty, splitJsxProps is called with four arguments
      // and skipClass stays undefined, so a "class" prop is sorted like an ordinary key and only
      // className feeds the own class.
      out.text = fill(
          fill_placeholders(with_proxy(kReactFactory),
                            {{"@SKIP_CLASS@", ""}, {"@OWN_CLASS@", "combinedProps.className as string | undefined"}}),
          names);
      break;
    case JsxFrameworkKind::kPreact:
      // React's names come from two modules here: h from the core package, forwardRef and the
      // React-style types from "preact/compat". The value import of h must match the replacement
      // for "createElement" made below.
      out.imports = {value({"h"}, "preact"),
                     value({"forwardRef"}, "preact/compat"),
                     value({"cx", "cva"}, sources.css),
                     value(kHelperSix, "./helper"),
                     value({"isCssProperty"}, "./is-valid-prop"),
                     type({"ElementType", "ForwardRefExoticComponent", "ReactNode", "RefAttributes"}, "preact/compat"),
                     helper_types,
                     recipe_type,
                     factory_type};
      // "createElement" is replaced as plain text, so the word can't be used in kReactFactory for
      // anything that should survive in Preact. @SKIP_CLASS@ adds true as the fifth argument of
      // splitJsxProps, which keeps "class" out of the split props, and @OWN_CLASS@ then joins it
      // after className: className "a" with class "b" passes cx("a", "b"). The two replacements
      // depend on each other, since skipping "class" without reading it here would drop it.
      out.text = fill(
          fill_placeholders(with_proxy(kReactFactory),
                            {{"createElement", "h"},
                             {"@SKIP_CLASS@", "\n      true,"},
                             {"@OWN_CLASS@", "cx(combinedProps.className as string, combinedProps.class as string)"}}),
          names);
      break;
    case JsxFrameworkKind::kVue:
      out.imports = {value({"computed", "defineComponent", "h"}, "vue"),
                     value({"cx", "cva"}, sources.css),
                     value(kHelperSix, "./helper"),
                     value({"isCssProperty"}, "./is-valid-prop"),
                     type({"Component", "SetupContext"}, "vue"),
                     helper_types,
                     recipe_type,
                     factory_type};
      // No with_proxy here: the Vue text exports the factory itself and creates a component per
      // listed tag when the module loads, rather than on first access.
      out.text = fill(fill_placeholders(kVueFactory, {{"@TAGS@", kVueTags}}), names);
      break;
    case JsxFrameworkKind::kSolid:
      // mergeProps and splitProps keep props reactive, and createComponent with Dynamic renders
      // whatever "as" currently names, be it a tag or a component. normalizeHTMLProps is used
      // twice: its keys pick out the html props, and the call converts them before they are merged
      // in.
      out.imports = {value({"createMemo", "mergeProps", "splitProps"}, "solid-js"),
                     value({"Dynamic", "createComponent"}, "solid-js/web"),
                     value({"cx", "cva"}, sources.css),
                     value({"normalizeHTMLProps"}, sources.helpers),
                     value({"composeCvaFn", "composeShouldForwardProps", "getDisplayName", "serializeSplitStyles",
                            "splitStyleProps"},
                           "./helper"),
                     value({"isCssProperty"}, "./is-valid-prop"),
                     type({"Component", "ValidComponent"}, "solid-js"),
                     helper_types,
                     recipe_type,
                     factory_type};
      // kSolidFactory holds no @ markers, so the names are the only replacements. It defines the
      // three names the proxy text needs, which lets it share that text with React and Preact.
      out.text = fill(with_proxy(kSolidFactory), names);
      break;
    // Has no built-in factory text, so the module goes back as default-constructed, without
    // imports. The case is spelled out rather than covered by a default label, so compilers that
    // warn about unhandled enum values can still point here when a framework is added.
    case JsxFrameworkKind::kCustom: break;
  }
  return out;
}

}  // namespace korvo::codegen
