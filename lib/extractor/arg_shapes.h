// Facts about the syntax of style arguments and about where their values are
// not static, for the stages that rewrite source files and report inspection
// sites: argument shapes, statement starts, dynamic sites, member chains.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/extractor/eval_value.h"
#include "lib/extractor/expr_shape.h"
#include "lib/extractor/sites.h"
#include "lib/js/ast.h"

namespace korvo::extractor {

class ScopeTables;

// A syntactic summary of one argument; needs no scope tables.
ExprShape describe_expr_shape(const js::Node* expression);
// Whether the text of the call would begin an expression statement or the
// expression body of an arrow function: where a "{" would open a block.
bool starts_expression_statement(const js::Node* call);
// Whether the expression stands where any expression but a sequence fits
// (an argument, an initialiser, a statement, a property value, ...), so that
// a conditional or an arrow function may replace it without parentheses.
bool takes_any_expression(const js::Node* expression);

// The places inside a value tree whose value is not static, under `path`
// (pushed and popped during the walk, restored on return).
void collect_dynamic_sites(const EvalValue& value, std::vector<std::string>& path, std::vector<DynamicSite>& out);
// The same for a value merged into an object by a spread: its properties are
// reported under the path of the object that receives them.
void collect_spread_dynamic_sites(const EvalValue& value, std::vector<std::string>& path,
                                  std::vector<DynamicSite>& out);
// The dynamic places of an object or array literal, read from the syntax.
void collect_literal_dynamic_sites(const js::Node* expression, ScopeTables* scope, std::vector<std::string>& path,
                                   std::vector<DynamicSite>& out);
void push_dynamic_site(DynamicSiteKind kind, const std::vector<std::string>& path, uint32_t start, uint32_t end,
                       std::vector<DynamicSite>& out);

// `a.b.c` gives the identifier a with b, c; computed members, calls and
// wrappers stop the chain.
struct MemberChain {
  const js::Identifier* root = nullptr;
  std::vector<std::string_view> names;
};
std::optional<MemberChain> static_member_chain(const js::Node* expression);
// The base followed by "." and each name.
std::string join_dotted_path(std::string_view base, const std::vector<std::string>& names);

}  // namespace korvo::extractor
