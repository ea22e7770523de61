// The CSS value text of each token value shape: numbers printed as JavaScript
// does, fonts and shadow lists joined, shadows, borders, easings and gradients
// written out.
#pragma once

#include <span>
#include <string>

#include "lib/config/token_tree.h"

namespace korvo::tokens {

std::string join_with_commas(std::span<const std::string> texts);

std::string string_or_number_text(const config::StringOrNumber& value);
std::string font_value_text(const config::FontValue& value);
std::string format_shadow(const config::Shadow& shadow);
std::string format_shadow_value(const config::ShadowValue& value);
// A numeric width gets "px"; a text width gets "px" only when it is a bare
// number ("1", "1.5"), so references, units, calc() and var() stay valid.
std::string format_border_value(const config::BorderValue& value);
std::string format_easing_value(const config::EasingValue& value);
std::string format_gradient_value(const config::GradientValue& value);

}  // namespace korvo::tokens
