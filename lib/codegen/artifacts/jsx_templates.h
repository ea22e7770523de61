// The TypeScript texts of the JSX modules: "jsx/helper", "jsx/is-valid-prop"
// and the styled factory of each framework, with their imports.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/config/user_config.h"

namespace korvo::codegen {

struct TemplateImport {
  std::vector<std::string> names;
  std::string source;
  bool type_only = false;
};

// One module of imports and one TypeScript code item.
struct TemplateModule {
  std::vector<TemplateImport> imports;
  std::string text;
  std::optional<std::string> directive;
};

struct JsxNames {
  std::string factory;         // F: "styled"
  std::string factory_type;    // U: "Styled"
  std::string component_type;  // C: "StyledComponent"
};

// Where the css entry and the helpers come from (the overlay may move them).
struct JsxSources {
  std::string css = "../css/index";
  std::string helpers = "../helpers";
};

TemplateModule jsx_helper_template(const JsxSources& sources);

// `names`: the sorted, distinct prop names that count as style props ("css"
// at least).
TemplateModule is_valid_prop_template(const JsxSources& sources, std::span<const std::string> names);

// Empty for a custom framework.
TemplateModule jsx_factory_template(config::JsxFrameworkKind framework, const JsxNames& names,
                                    const JsxSources& sources);

}  // namespace korvo::codegen
