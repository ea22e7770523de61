// The class attribute of a rewritten JSX usage: the classes of its style props
// (static, or conditional) merged with the class it already had, written as a
// string attribute, a concatenation, or a call of the "__pcx" join helper.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/transform/jsx_parse.h"
#include "lib/transform/records.h"

namespace korvo::transform {

// What the element already has under the class attribute's name.
struct ExistingClass {
  std::optional<std::string> static_text;
  std::optional<std::string_view> expression;
  bool parenthesize = false;
  std::optional<ExprShapeKind> kind;
};

struct ClassAttr {
  std::string attribute;  // as written into an opening element
  std::string value;      // the same value as a JavaScript expression
  // (condition, consequent, alternate) when the class is one conditional
  // that nothing was merged around.
  struct Branches {
    std::string condition;
    std::string consequent;
    std::string alternate;
  };
  std::optional<Branches> branches;
  bool needs_cx = false;
};

ExistingClass find_existing_class(const std::vector<JsxAttr>& attrs, std::string_view class_name);
// The class attribute joined with the other class prop the framework reads
// (static texts first); none when both are expressions.
std::optional<ExistingClass> find_existing_classes(const std::vector<JsxAttr>& attrs, const JsxScope& scope);
bool is_unmergeable_class_value(const ExprShape& value);

std::optional<ClassAttr> build_class_attribute(const JsxScope& scope, const extractor::ExtractedJsx& usage,
                                               const ExistingClass& existing, HelperCx helper_cx);

}  // namespace korvo::transform
