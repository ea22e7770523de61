#include "lib/codegen/artifacts/index_modules.h"

#include <algorithm>

#include "lib/shared/text.h"

namespace korvo::codegen {

std::vector<std::string> overlay_owned_paths(std::string_view prefix, const std::vector<std::string>& names) {
  std::vector<std::string> out;
  if (prefix.empty()) return out;
  out.reserve(names.size());
  for (const std::string& name : names) out.push_back(std::string(prefix) + "/" + kebab_case(name));
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

CodeModule build_index_module(const std::vector<std::string>& owned_paths, const std::vector<std::string>& names) {
  CodeModule module;
  module.items.reserve(owned_paths.size() + names.size());
  for (const std::string& path : owned_paths) module.items.push_back(CodeItem::reexport_all(path));
  for (const std::string& name : names) module.items.push_back(CodeItem::reexport_all("./" + name));
  return module;
}

}  // namespace korvo::codegen
