// The JSX component module of one pattern ("jsx/{stem}") for each framework.
#pragma once

#include <string>

#include "lib/codegen/artifacts/jsx_templates.h"

namespace korvo::codegen {

struct PatternJsxNames {
  std::string stem;             // "box"
  std::string raw_function;     // "boxRaw"
  std::string component;        // "Box", or the configured jsxName
  std::string element;          // "div"
  std::string properties_type;  // "BoxProperties"
  std::string props_type;       // "BoxProps"
  std::string html_props_type;  // "HTMLStyledProps"
  std::string omitted_keys;     // "keyof BoxProperties | \"color\""
  std::string function_name;    // "box"
  std::string property_keys;    // ["align","gap"]
};

// F[\"element\"], the factory's element of that tag.
std::string factory_element(std::string_view factory, std::string_view element);

// `merge_source`: where `mergeCss` comes from ("../css/css" unless the css is
// elsewhere).
TemplateModule pattern_jsx_template(config::JsxFrameworkKind framework, const PatternJsxNames& names,
                                    std::string_view factory, config::JsxStyleProps style_props,
                                    const JsxSources& sources, std::string_view merge_source);

}  // namespace korvo::codegen
