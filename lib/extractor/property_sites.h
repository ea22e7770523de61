// Where the statically known properties of a style argument sit in the
// source, and how a symbol bound in a destructuring pattern is reached from
// the declarator's initialiser.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lib/extractor/binding_value.h"
#include "lib/extractor/sites.h"
#include "lib/js/ast.h"

namespace korvo::extractor {

class ScopeTables;

// Appends one site per property whose value is known, in pre-order; `path`
// comes back as it was given.
void collect_object_property_sites(const js::ObjectExpression& object, ScopeTables* scope, const SiteOrigin& origin,
                                   std::vector<std::string>& path, std::vector<PropertySite>& sites);
// Objects go to collect_object_property_sites, arrays are walked, anything
// else adds nothing.
void collect_array_property_sites(const js::Node* expression, ScopeTables* scope, const SiteOrigin& origin,
                                  std::vector<std::string>& path, std::vector<PropertySite>& sites);

// Empty when the pattern is the symbol's own identifier; none when the symbol
// is not bound there or a key on the way has no static text.
std::optional<std::vector<BindingPathStep>> binding_path_of_symbol(const js::Node* pattern, uint32_t symbol,
                                                                   ScopeTables& tables);

}  // namespace korvo::extractor
