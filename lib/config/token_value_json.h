// Writes token value shapes back as JSON, so that reading the written value
// gives the same shape again (numbers as floating-point JSON numbers, a
// number that is not finite as null, every record key always present).
#pragma once

#include "lib/config/token_tree.h"
#include "lib/shared/json.h"

namespace korvo::config {

// A floating-point JSON number, or null when not finite.
Json float_to_json(double value);
Json string_or_number_to_json(const StringOrNumber& value);
Json font_value_to_json(const FontValue& value);

Json serialize_shadow(const Shadow& shadow);
Json serialize_shadow_value(const ShadowValue& value);
Json serialize_border_value(const BorderValue& value);
Json serialize_easing_value(const EasingValue& value);
Json serialize_gradient_value(const GradientValue& value);
Json serialize_asset_value(const AssetValue& value);

}  // namespace korvo::config
