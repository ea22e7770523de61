// Placeholder answers of the evaluation unit until it lands: nothing has a
// static value.
#include "lib/extractor/later_stages.h"

namespace korvo::extractor {

// SiteWalk passes over a property whose value has no answer, so with nothing evaluated it records
// no sites.
std::optional<EvalValue> evaluate_expression(const js::Node*, ScopeTables*) { return std::nullopt; }
// Both output parameters stay as the caller passed them.
void spread_into_object(EvalProperties&, std::vector<DynamicEntry>&, const js::Node*, ScopeTables*) {}
std::optional<literal::LiteralValue> evaluate_in_scope(const js::Node*, ScopeTables*) { return std::nullopt; }
ExprShape describe_expr_shape(const js::Node* expression) {
  ExprShape shape;
  // The span is real even here; a null expression keeps the span that ExprShape starts with.
  if (expression) shape.span = Span{expression->start, expression->end};
  return shape;
}
void collect_dynamic_sites(const EvalValue&, std::vector<std::string>&, std::vector<DynamicSite>&) {}
void collect_array_property_sites(const js::Node*, ScopeTables*, const SiteOrigin&, std::vector<std::string>&,
                                  std::vector<PropertySite>&) {}

}  // namespace korvo::extractor
