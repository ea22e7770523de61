// The JSX components of patterns.
#include "lib/codegen/artifacts/pattern_jsx_templates.h"

#include "lib/codegen/artifacts/names.h"

namespace korvo::codegen {
namespace {

using config::JsxFrameworkKind;
using config::JsxStyleProps;

TemplateImport value(std::vector<std::string> names, std::string source) {
  return {std::move(names), std::move(source), false};
}
TemplateImport type(std::vector<std::string> names, std::string source) {
  return {std::move(names), std::move(source), true};
}

// Writes the React and Preact component, which differ only in the element call and the closing
// cast. The generated code splits the props by the pattern's propKeys, turns the pattern's share
// into styles with raw, and merges these with the rest under the rule of `mode`.
std::string react_like(const PatternJsxNames& n, std::string_view factory, JsxStyleProps mode, bool preact) {
  const std::string& p = n.props_type;
  const std::string element = factory_element(factory, n.element);
  std::string merge;
  switch (mode) {
    // Styles go in as separate props. The rest is spread last, so a style prop given by the user
    // replaces the pattern's value of the same name.
    case JsxStyleProps::kAll: merge = "const mergedProps = { ref, ...styleProps, ...restProps }"; break;
    case JsxStyleProps::kMinimal:
      // Here css must follow restProps: the user's css is still inside restProps, and a later
      // spread would put it back over the merged object.
      merge = "const mergedProps = { ref, ...restProps, css: mergeCss(styleProps, props.css) }";
      break;
    // The pattern's styles become the css prop and replace a css left in restProps.
    case JsxStyleProps::kNone: merge = "const mergedProps = { ref, ...restProps, css: styleProps }"; break;
  }
  // The pure mark lets a bundler drop the forwardRef call when the component is not used. The
  // inner function repeats the component's name, so it is not anonymous in stack traces.
  return "export const " + n.component + ": FunctionComponent<" + p + "> = /* @__PURE__ */ forwardRef<unknown, " + p +
         ">(function " + n.component + "(props, ref) {\n" + "  const [patternProps, restProps] = splitProps(props, " +
         n.function_name + ".propKeys)\n" + "  const styleProps = " + n.function_name + ".raw(patternProps)\n  " +
         merge + "\n" + "  return " + (preact ? "h(" : "createElement(") + element + ", mergedProps)\n" +
         (preact ? "}) as FunctionComponent<" + p + ">" : "})");
}

// Writes the Vue component. It needs no splitProps: the keys declared under `props` arrive in
// props, and what is not declared arrives in attrs.
std::string vue(const PatternJsxNames& n, std::string_view factory, JsxStyleProps mode) {
  const std::string& p = n.props_type;
  const std::string raw = n.raw_function + "(props as Parameters<typeof " + n.raw_function + ">[0])";
  std::string setup;
  if (mode == JsxStyleProps::kAll) {
    // The raw call sits in computed, so styles are worked out again when a pattern prop changes.
    // attrs is spread last and wins over the pattern's styles.
    setup = "    const styleProps = computed(() => " + raw +
            ")\n    return () => {\n      const mergedProps = { ...styleProps.value, ...attrs }\n";
  } else {
    // For boxRaw in minimal mode this gives mergeCss(boxRaw(...), attrs.css); otherwise the raw
    // result alone is the css.
    const std::string css = mode == JsxStyleProps::kMinimal ? "mergeCss(" + raw + ", attrs.css)" : raw;
    // The order is the reverse of the branch above: cssProps comes last, so its css replaces the
    // one in attrs.
    setup = "    const cssProps = computed(() => ({ css: " + css +
            " }))\n    return () => {\n      const mergedProps = { ...attrs, ...cssProps.value }\n";
  }
  // inheritAttrs is false because the render function passes attrs on by hand; Vue would otherwise
  // apply them to the root a second time.
  return "export const " + n.component + ": FunctionalComponent<" + p + "> = /* @__PURE__ */ defineComponent({\n" +
         "  name: " + jsgen::quote_js_string(n.component) + ",\n  inheritAttrs: false,\n  props: " + n.property_keys +
         ",\n" + "  setup(props, { attrs, slots }) {\n" + setup + "      return h(" +
         factory_element(factory, n.element) +
         ", mergedProps, slots)\n    }\n  },\n}) as unknown as FunctionalComponent<" + p + ">";
}

// Writes the Solid component. The props go through splitProps and mergeProps rather than
// destructuring and spreading, since plain copies of Solid props lose their reactivity.
std::string solid(const PatternJsxNames& n, std::string_view factory, JsxStyleProps mode) {
  const std::string& p = n.props_type;
  std::string merge;
  // In mergeProps the later source wins, so restProps overrides the pattern's styles here, while
  // in the other branch the css built from the pattern overrides restProps.
  if (mode == JsxStyleProps::kAll) {
    merge = "  const styleProps = " + n.raw_function +
            "(patternProps)\n  const mergedProps = mergeProps(styleProps, restProps as Record<string, unknown>)\n";
  } else {
    const std::string raw = n.raw_function + "(patternProps)";
    const std::string css = mode == JsxStyleProps::kMinimal ? "mergeCss(" + raw + ", props.css)" : raw;
    // cssProps is passed as the memo itself, not as its value; mergeProps accepts such a function
    // as a source and reads it when a prop is read.
    merge = "  const cssProps = createMemo(() => ({ css: " + css +
            " }))\n  const mergedProps = mergeProps(restProps as Record<string, unknown>, cssProps)\n";
  }
  return "export const " + n.component + ": Component<" + p + "> = /* @__PURE__ */ function " + n.component +
         "(props: " + p + ") {\n  const [patternProps, restProps] = splitProps(props, " + n.property_keys + ")\n" +
         merge + "  return createComponent(" + factory_element(factory, n.element) +
         " as Component<Record<string, unknown>>, mergedProps)\n}";
}

}  // namespace

std::string factory_element(std::string_view factory, std::string_view element) {
  // Bracket access with a quoted key works for tags that are not identifiers too: styled and "div"
  // give styled["div"].
  return std::string(factory) + "[" + jsgen::quote_js_string(element) + "]";
}

// Picks the imports and the component text of one framework, then puts the props interface before
// the component. The imports of a case must match the names its text uses: the React and Preact
// texts read propKeys and raw from the pattern function, while Vue and Solid import the raw
// function and carry the keys as a literal.
TemplateModule pattern_jsx_template(JsxFrameworkKind framework, const PatternJsxNames& n, std::string_view factory,
                                    JsxStyleProps style_props, const JsxSources& sources,
                                    std::string_view merge_source) {
  TemplateModule out;
  const std::string f(factory);
  const std::string patterns = "../patterns/" + n.stem;
  const TemplateImport html = type({n.html_props_type}, "../types/jsx");
  const TemplateImport omit = type({"DistributiveOmit"}, "../types/system");
  const TemplateImport properties = type({n.properties_type}, patterns);
  std::string component;
  switch (framework) {
    case JsxFrameworkKind::kReact:
      out.imports = {value({"createElement", "forwardRef"}, "react"),
                     value({n.function_name}, patterns),
                     value({"splitProps"}, sources.helpers),
                     value({f}, "./factory"),
                     type({"FunctionComponent"}, "react"),
                     properties,
                     html,
                     omit};
      component = react_like(n, f, style_props, false);
      break;
    case JsxFrameworkKind::kPreact:
      // Preact has h in its core package but forwardRef only in preact/compat, hence two imports
      // where React needs one.
      out.imports = {value({"h"}, "preact"),
                     value({"forwardRef"}, "preact/compat"),
                     value({n.function_name}, patterns),
                     value({"splitProps"}, sources.helpers),
                     value({f}, "./factory"),
                     type({"FunctionComponent"}, "preact"),
                     properties,
                     html,
                     omit};
      component = react_like(n, f, style_props, true);
      break;
    case JsxFrameworkKind::kVue:
      out.imports = {value({"computed", "defineComponent", "h"}, "vue"),
                     value({n.raw_function}, patterns),
                     value({f}, "./factory"),
                     type({"FunctionalComponent"}, "vue"),
                     properties,
                     html,
                     omit};
      component = vue(n, f, style_props);
      break;
    case JsxFrameworkKind::kSolid:
      out.imports = {value({"createMemo", "mergeProps", "splitProps"}, "solid-js"),
                     value({"createComponent"}, "solid-js/web"),
                     value({n.raw_function}, patterns),
                     value({f}, "./factory"),
                     type({"Component"}, "solid-js"),
                     properties,
                     html,
                     omit};
      component = solid(n, f, style_props);
      break;
    // Returns before the shared steps below, so a custom framework gets a module with no imports
    // and no text.
    case JsxFrameworkKind::kCustom: return out;
  }
  // Only the minimal texts call mergeCss; importing it in the other modes would leave an unused
  // name.
  if (style_props == JsxStyleProps::kMinimal) out.imports.push_back(value({"mergeCss"}, std::string(merge_source)));
  // The pattern's keys are taken out of the HTML props first, because an interface cannot extend
  // two types that declare one property with types that don't match. For box this reads: BoxProps
  // extends BoxProperties, DistributiveOmit<HTMLStyledProps<"div">, ...>.
  out.text = "export interface " + n.props_type + " extends " + n.properties_type + ", DistributiveOmit<" +
             n.html_props_type + "<" + jsgen::quote_js_string(n.element) + ">, " + n.omitted_keys + "> {}\n\n" +
             component;
  return out;
}

}  // namespace korvo::codegen
