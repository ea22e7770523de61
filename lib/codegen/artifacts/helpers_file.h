// The runtime helpers module "helpers" that the css function, the recipe and
// pattern runtimes and the JSX modules import, and the class-name join helper
// "css/cx".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/codegen/code_model.h"

namespace korvo::codegen {

// One item of a helpers-like module, before it becomes a code item.
struct HelperItem {
  enum class Kind : uint8_t { kFunction, kRaw, kTsSource, kTypeAlias };
  Kind kind = Kind::kFunction;
  std::string name;
  std::string type_params;  // one type-parameter text, or empty
  struct Param {
    std::string name;
    std::string type;
    bool optional = false;
  };
  std::vector<Param> params;
  std::optional<std::string> return_type;
  std::string body;  // function body, raw text or alias type
  std::optional<std::string> doc;
  bool exported = true;
  bool runtime_only = false;  // else in every output
};

struct CssVarNaming {
  bool hashed = false;
  std::string prefix;  // empty: none
};

// The JavaScript string literal that begins every `toCssVar` result:
// "var(--" and the prefix with its "-", written as CSS, then quoted.
std::string css_var_start_literal(const CssVarNaming& naming);

std::vector<HelperItem> helpers_file_items(const CssVarNaming& naming);
std::vector<HelperItem> cx_helper_items();

// The module of such items, in their order.
CodeModule helper_items_module(std::vector<HelperItem> items);

}  // namespace korvo::codegen
