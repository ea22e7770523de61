// The texts of "jsx/create-recipe-context" and
// "jsx/create-slot-recipe-context" for each framework.
#pragma once

#include "lib/codegen/artifacts/jsx_templates.h"

namespace korvo::codegen {

// Empty for a custom framework.
TemplateModule recipe_context_template(config::JsxFrameworkKind framework, std::string_view factory);
TemplateModule slot_recipe_context_template(config::JsxFrameworkKind framework, std::string_view factory,
                                            config::JsxStyleProps style_props, const JsxSources& sources);

}  // namespace korvo::codegen
