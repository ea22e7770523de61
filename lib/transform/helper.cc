/*
 * Builds an element's class attribute from its style props and the class it already has. The
 * existing class is looked up first and handed in as static text, an expression or both; the
 * styles are lowered to class names or, when they hold conditions, to a class expression. Both
 * become a list of parts, existing ones first. The number and sort of parts then decide the
 * printed form: a plain string, a lone expression, a call of the join helper or a sum with "+".
 */
#include "lib/transform/helper.h"

#include "lib/extractor/value_tree.h"
#include "lib/shared/json.h"
#include "lib/shared/str_cat.h"
#include "lib/shared/text.h"
#include "lib/system/inline_recipe.h"
#include "lib/transform/class_expr.h"
#include "lib/transform/static_class_names.h"
#include "lib/transform/style_lower.h"

namespace korvo::transform {
namespace {

struct ClassPart {
  std::string text;
  // Decides how text is read: as JavaScript source when set, else as raw class names that are
  // quoted on printing.
  bool expression = false;
  bool parenthesize = false;
  bool existing = false;  // the element's own class, which may be empty at run time
};

bool has_any(std::string_view text, std::string_view chars) {
  return text.find_first_of(chars) != std::string_view::npos;
}

std::string class_attr_text(std::string_view name, std::string_view classes) {
  // A quoted JSX attribute has no backslash escapes, so text with a quote, line break or backslash
  // goes into braces as a JavaScript string.
  if (has_any(classes, "\n\r\"\\")) return std::string(name) + "={" + json_quote(classes) + "}";
  return std::string(name) + "=\"" + std::string(classes) + "\"";
}

std::string class_value_text(std::string_view classes) {
  if (has_any(classes, "\n\r\"'\\")) return json_quote(classes);
  return "'" + std::string(classes) + "'";
}

std::string expression_attr(std::string_view name, std::string_view expression) {
  return std::string(name) + "={" + std::string(expression) + "}";
}

// An operand of "+": the element's own class may be undefined or false at
// run time, which the join helper skips and a concatenation would print.
std::string concat_operand(const ClassPart& part) {
  std::string text = part.parenthesize ? "(" + part.text + ")" : part.text;
  if (part.existing) return "(" + text + " || \"\")";
  return text;
}

ClassAttr print_class_attribute(std::string_view name, HelperCx helper_cx, const std::vector<ClassPart>& parts) {
  ClassAttr out;
  if (parts.empty()) {
    out.attribute = std::string(name) + "=\"\"";
    out.value = "\"\"";
    return out;
  }
  size_t expressions = 0;
  for (const ClassPart& p : parts) expressions += p.expression;
  if (expressions == 0) {
    std::string classes;
    for (size_t i = 0; i < parts.size(); ++i) classes += (i ? " " : "") + parts[i].text;
    out.attribute = class_attr_text(name, classes);
    out.value = class_value_text(classes);
    return out;
  }
  // A lone expression is used as it is, without the helper even when helper_cx is True, and
  // without a fallback for a missing class, as nothing is concatenated to it.
  if (parts.size() == 1) {
    out.attribute = expression_attr(name, parts[0].text);
    out.value = parts[0].text;
    return out;
  }
  // Left unset, the choice falls on the helper for two or more expressions or three or more parts.
  // Static "card" with the expression cls is one expression in two parts, so it becomes "card" + "
  // " + (cls || "").
  const bool helper =
      helper_cx == HelperCx::True || (helper_cx == HelperCx::Unset && (expressions > 1 || parts.size() >= 3));
  if (helper) {
    std::string call(kJoinHelper);
    call += '(';
    for (size_t i = 0; i < parts.size(); ++i) {
      if (i > 0) call += ", ";
      // Commas separate the arguments, so the parentheses an operand of "+" may need are left out.
      call += parts[i].expression ? parts[i].text : json_quote(parts[i].text);
    }
    call += ')';
    out.attribute = expression_attr(name, call);
    out.value = std::move(call);
    out.needs_cx = true;
    return out;
  }
  std::string sum;
  for (size_t i = 0; i < parts.size(); ++i) {
    const ClassPart& p = parts[i];
    if (i == 0) {
      sum += p.expression ? concat_operand(p) : json_quote(p.text);
    } else if (!p.expression) {
      // A static part carries the space inside its own literal: cls followed by p_4 gives (cls ||
      // "") + " p_4".
      sum += " + " + json_quote(" " + p.text);
    } else {
      sum += " + " + json_quote(" ") + " + " + concat_operand(p);
    }
  }
  out.attribute = expression_attr(name, sum);
  out.value = std::move(sum);
  return out;
}

std::vector<ClassPart> existing_class_parts(const ExistingClass& existing) {
  std::vector<ClassPart> parts;
  if (existing.static_text && !existing.static_text->empty()) parts.push_back({*existing.static_text});
  if (existing.expression) parts.push_back({std::string(*existing.expression), true, existing.parenthesize, true});
  return parts;
}

}  // namespace

ExistingClass find_existing_class(const std::vector<JsxAttr>& attrs, std::string_view class_name) {
  ExistingClass out;
  for (const JsxAttr& attr : attrs) {
    if (attr.is_spread || attr.name == nullptr || *attr.name != class_name) continue;
    // A property is static only when its value is a string literal; a JSX attribute counts as an
    // expression whenever it has braces, even around a string.
    const bool expression =
        attr.property ? attr.value && attr.value->shape->kind != ExprShapeKind::StringLiteral : attr.braces;
    if (attr.property && attr.value && !expression) {
      out.static_text = attr.value->shape->text;
    } else if (expression) {
      if (!attr.value) return out;
      const ExprShape& shape = *attr.value->shape;
      out.expression = attr.value->text;
      out.kind = shape.kind;
      out.parenthesize = shape.binds_looser_than_add;
    } else if (!attr.property) {
      out.static_text = attr.string_value;
    }
    return out;
  }
  return out;
}

std::optional<ExistingClass> find_existing_classes(const std::vector<JsxAttr>& attrs, const JsxScope& scope) {
  ExistingClass out = find_existing_class(attrs, scope.class_attribute());
  const std::string& joined_name = scope.system.extractor.joined_class_attribute;
  if (joined_name.empty()) return out;
  ExistingClass joined = find_existing_class(attrs, joined_name);
  // An empty string counts as no class, so it neither adds a stray space nor keeps the other
  // attribute from being used alone.
  const auto absent = [](const ExistingClass& c) {
    return (!c.static_text || c.static_text->empty()) && !c.expression;
  };
  if (absent(joined)) return out;
  if (absent(out)) return joined;
  // Two expressions make no one value here: the runtime joins them.
  if (out.expression && joined.expression) return std::nullopt;
  const std::optional<std::string> text = out.static_text && !out.static_text->empty() ? out.static_text : std::nullopt;
  if (joined.expression) {
    // Nothing is overwritten here: find_existing_class fills either the text or the expression,
    // and joined has the expression.
    joined.static_text = text;
    return joined;
  }
  // What is left of joined is non-empty text. "card" and "wide" give "card wide"; if out holds an
  // expression, the text is stored beside it and later printed before it.
  out.static_text = text ? *text + " " + *joined.static_text : *joined.static_text;
  return out;
}

bool is_unmergeable_class_value(const ExprShape& value) {
  switch (value.kind) {
    case ExprShapeKind::Logical:
    case ExprShapeKind::Template: return true;
    case ExprShapeKind::Call:
      // Calls are matched on this exact text; any other call counts as mergeable.
      return value.text && (*value.text == "cn" || *value.text == "clsx" || *value.text == "classNames" ||
                            *value.text == "classnames");
    default: return false;
  }
}

std::optional<ClassAttr> build_class_attribute(const JsxScope& scope, const extractor::ExtractedJsx& usage,
                                               const ExistingClass& existing, HelperCx helper_cx) {
  const std::string& name = scope.class_attribute();
  // The factories join class props with cx, which drops anything but a
  // string: an array or object class renders nothing there, and would
  // render its items once merged into the element's own attribute.
  if (existing.kind == ExprShapeKind::Array || existing.kind == ExprShapeKind::Object) return std::nullopt;
  std::optional<ClassExpr> lowered;
  if (usage.value && extractor::has_conditional_value(*usage.value)) {
    lowered = lower_style_object(scope.system, scope.source, *usage.value, LowerContext::jsx(usage), scope.invoker);
    if (!lowered) return std::nullopt;
  } else {
    std::optional<std::vector<std::string>> names =
        system::inline_jsx_style_element(scope.system, usage, scope.invoker);
    if (!names) return std::nullopt;
    lowered = ClassExpr::text(join(*names, " "));
  }

  if (const ClassText* text = lowered->as_text()) {
    const std::string classes(trim(text->classes));
    std::vector<ClassPart> parts = existing_class_parts(existing);
    if (!classes.empty()) parts.push_back({classes});
    return print_class_attribute(name, helper_cx, parts);
  }

  const std::string printed(trim(class_expr_to_js(*lowered)));
  std::vector<ClassPart> parts = existing_class_parts(existing);
  // A conditional has to be wrapped beside "+", but a concatenation does not, since joining
  // strings gives the same result however it is grouped. The lowered expression yields a string,
  // so unlike the element's own class it gets no fallback.
  if (!printed.empty()) parts.push_back({printed, true, lowered->as_cond() != nullptr});
  ClassAttr out = print_class_attribute(name, helper_cx, parts);
  // The value equals the printed conditional only when that is the sole part. With an existing
  // class beside it, the two branches would not be the whole class value, so they are not
  // reported.
  if (const ClassCond* cond = lowered->as_cond(); cond && out.value == printed) {
    out.branches =
        ClassAttr::Branches{cond->test, class_expr_to_js(*cond->consequent), class_expr_to_js(*cond->alternate)};
  }
  return out;
}

}  // namespace korvo::transform
