/*
 * Generates the module that tells condition keys from property names at run time. The configured
 * names go into a Set, which isCondition and finalizeConditions consult before they look at a
 * key's shape. The class serializer first calls sortConditions to bring the property to the front
 * of a path, then finalizeConditions to turn the remaining keys into class name parts.
 */
#include "lib/codegen/artifacts/conditions.h"

#include "lib/codegen/json_text.h"

namespace korvo::codegen {
namespace {

// Starts from an explicit array so that no names give [] and not null.
std::string json_array(const std::vector<std::string>& names) {
  Json array = Json::array();
  for (const std::string& name : names) array.push_back(name);
  return compact_json(array);
}

}  // namespace

CodeModule generate_conditions_module(const CodegenOverlay* overlay, const std::vector<std::string>& condition_names,
                                      const std::vector<std::string>& breakpoint_keys) {
  const bool virtual_helpers = overlay != nullptr && !overlay->helpers.empty() && overlay->virtualize_helpers;
  CodeModule module;
  module.imports.push_back(named_import_1("withoutSpace", virtual_helpers ? overlay->helpers : "../helpers"));
  // The names as one JSON array, so that any configured name reads back as itself.
  module.items.push_back(CodeItem::raw(ItemVisibility::kRuntime, "const conditions = /* @__PURE__ */ new Set<string>(" +
                                                                     json_array(condition_names) +
                                                                     ")\n"
                                                                     "const conditionRe = /^@|&/\n"
                                                                     "const underscoreRe = /^_/\n"
                                                                     "const selectorRe = /&|@/"));
  module.items.push_back(exported_const_item("breakpointKeys", "string[]", json_array(breakpoint_keys)));
  // Beyond the Set, a key counts when it starts with "@" or holds "&" anywhere, as "@media print"
  // and ".dark &" do.
  module.items.push_back(exported_function_item("isCondition", {{"v", "string"}}, "boolean",
                                                "return conditions.has(v) || conditionRe.test(v)"));
  // The Set is asked first: a configured "_hover" loses its underscore and becomes "hover", while
  // a raw "& > p" becomes "[&_>_p]", since a space would split the class name.
  module.items.push_back(exported_function_item("finalizeConditions", {{"paths", "string[]"}}, "string[]",
                                                "return paths.map((p) => {\n"
                                                "  if (conditions.has(p)) return p.replace(underscoreRe, '')\n"
                                                "  if (selectorRe.test(p)) return `[${withoutSpace(p.trim())}]`\n"
                                                "  return p\n"
                                                "})"));
  // Sorts a copy, and relies on the sort being stable: ["_hover", "color", "md"] becomes ["color",
  // "_hover", "md"] when _hover and md are configured, so conditions keep their order.
  module.items.push_back(exported_function_item("sortConditions", {{"paths", "string[]"}}, "string[]",
                                                "return paths.slice().sort((a, b) => {\n"
                                                "  const aa = isCondition(a)\n"
                                                "  const bb = isCondition(b)\n"
                                                "  if (aa && !bb) return 1\n"
                                                "  if (!aa && bb) return -1\n"
                                                "  return 0\n"
                                                "})"));
  return module;
}

}  // namespace korvo::codegen
