// Whether a selector list parses as CSS. A browser drops a rule whose list holds
// one selector it cannot read, so such a selector must never share a list.
#pragma once

#include <string_view>

namespace korvo::stylesheet {

// Compound selectors (type, universal, "&", id, class, attribute and pseudo
// parts, with escapes) joined by combinators, the lists separated by commas;
// a pseudo-class must be one CSS defines, and the lists inside :is(), :where(),
// :not() and :has() parse in turn. Pseudo-elements and vendor-prefixed names
// are taken as written: they never share a list anyway.
bool parses_as_selector_list(std::string_view text);

// A pseudo-class without arguments that CSS defines, in any case.
bool is_known_pseudo_class(std::string_view name);

}  // namespace korvo::stylesheet
