// Style props passed through a conditional spread (`{...(on ? {...} : {...})}`
// or `{...(on && {...})}`): such a spread vanishes when it holds style props
// only, and otherwise stays, with the class written into each of its branches.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lib/transform/jsx_parse.h"

namespace korvo::transform {

struct ClassAttr;

struct SpreadRewrite {
  bool logical = false;  // `test && {...}`, else `test ? {...} : {...}`
  std::string condition;
  std::vector<std::string> consequent;  // the kept property texts; the AND operand's
  std::vector<std::string> alternate;
  bool inside_object = false;  // a spread property of a props object, not an attribute
};

// What the matching gives: nothing to rewrite, one spread, or a refusal of
// the element.
struct SpreadMatch {
  bool refused = false;
  std::optional<SpreadRewrite> rewrite;
};
SpreadMatch match_conditional_spreads(const JsxScope& scope, const std::vector<JsxAttr>& attrs, bool inside_object);

std::optional<std::string> print_spread_rewrite(const SpreadRewrite& spread, std::string_view class_name,
                                                const ClassAttr& class_attr);

}  // namespace korvo::transform
