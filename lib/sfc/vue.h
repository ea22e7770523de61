// Vue single-file components: the script blocks and every template expression
// (interpolations and bound attributes) kept at their offsets in the mask.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/sfc/markup.h"

namespace korvo::sfc {

struct AttributeExpression {
  size_t start = 0;
  size_t end = 0;
  size_t open_delimiter = 0;
  size_t close_delimiter = 0;
  bool quoted = false;
  char quote = 0;
};

struct QuotedExpressionRange {
  size_t start = 0;
  size_t end = 0;
  char quote = '"';
  bool operator==(const QuotedExpressionRange&) const = default;
};

std::vector<MarkupBlock> vue_script_blocks(std::string_view source);
bool vue_script_is_jsx(std::string_view source, const std::vector<MarkupBlock>& scripts);
std::vector<MarkupBlock> vue_template_blocks(std::string_view source);
bool is_foreign_template_lang(std::string_view source, const MarkupBlock& block);
std::string lower_vue(std::string_view source, const std::vector<MarkupBlock>& scripts,
                      const std::vector<MarkupBlock>& templates);
// The expression range of a bound attribute, or none for a plain attribute.
std::optional<std::pair<size_t, size_t>> classify_vue_attribute(std::string_view name, std::string_view source,
                                                                size_t value_start, size_t value_end);
// Quoted attribute expressions, inside which rewritten code must be escaped for HTML.
std::vector<QuotedExpressionRange> vue_template_expression_ranges(std::string_view source);

}  // namespace korvo::sfc
