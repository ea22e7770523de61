// A syntactic summary of one argument expression, which the source transform
// reads to decide how a call can be rewritten.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/extractor/box.h"
#include "lib/shared/diagnostic.h"

namespace korvo::extractor {

// Taken after parentheses and the TypeScript wrappers are removed.
enum class ExprShapeKind : uint8_t {
  Identifier = 0,
  StringLiteral = 1,
  OtherLiteral = 2,  // boolean, null, number, BigInt, regular expression, template without interpolation
  Object = 3,
  Array = 4,
  Conditional = 5,
  Logical = 6,
  Template = 7,  // with interpolation
  Call = 8,
  Other = 9,
};

enum class LogicalShapeOperator : uint8_t { And = 0, Or = 1, Coalesce = 2 };

struct ExprShapeProperty;

struct ExprShape {
  ExprShapeKind kind = ExprShapeKind::Other;
  Span span;  // as written, wrappers included
  std::optional<std::string> static_text;
  bool binds_looser_than_add = false;
  bool binds_looser_than_and = false;
  // Identifier: its name. String literal: its text. Template without
  // interpolation: the cooked text of its quasi. Call: the callee name.
  std::optional<std::string> text;
  std::vector<ExprShapeProperty> properties;  // Object, in source order
  // Array: where an element can be inserted.
  uint32_t insert_offset = 0;
  bool has_elements = false;
  bool can_insert = false;
  // Conditional: test, consequent, alternate. Logical: left, right.
  std::vector<ExprShape> operands;
  LogicalShapeOperator logical_operator = LogicalShapeOperator::And;
};

struct ExprShapeProperty {
  std::optional<std::string> key;  // the static name; none for a spread or a computed key
  Box<ExprShape> value;            // empty for a spread
  Box<ExprShape> spread;           // the spread's argument
  Span span;
  bool accessor = false;  // getter, setter or method
};

}  // namespace korvo::extractor
