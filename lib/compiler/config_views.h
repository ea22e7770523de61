// The configuration as tooling sees it: the CSS names of the five cascade
// layers and the description of the whole design system that `spec` returns.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lib/config/user_config.h"
#include "lib/shared/json.h"
#include "lib/stylesheet/layers.h"
#include "lib/system/system.h"
#include "lib/system/type_data.h"

namespace korvo::compiler {

// The names the stylesheet writes, in the order reset, base, tokens,
// recipes, utilities; views into the configuration.
stylesheet::LayerNames layer_names(const config::UserConfig& config);

struct SpecView {
  system::TypeData type_data;
  std::vector<std::string> property_order;  // the utility properties in declaration order
  std::string jsx_factory;                  // "styled" when the configured one is empty
  std::optional<config::ImportMap> import_map;
};

SpecView spec_view(const system::System& system, const config::UserConfig& config);

// {options, conditions, selectors, tokens, utilities, keyframes, patterns,
// recipes, slotRecipes, propertyOrder, jsxFactory, importMap}.
Json spec_json(const SpecView& view);

}  // namespace korvo::compiler
