// Takes declarations apart for symbol resolution: the value one destructuring
// pattern binds to one symbol, the default written for it, destructuring key
// texts, the object of an enum and the object a parameter's type literal spells.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "lib/extractor/eval_value.h"
#include "lib/js/ast.h"
#include "lib/literal/literal_value.h"

namespace korvo::extractor {

class ScopeTables;

std::optional<literal::LiteralValue> destructure_literal(const js::Node* pattern, const literal::LiteralValue& value,
                                                         uint32_t symbol, ScopeTables* tables);
std::optional<EvalValue> destructure_eval_value(const js::Node* pattern, const EvalValue& value, uint32_t symbol,
                                                ScopeTables* tables);
// The default expression written for the symbol inside the pattern.
const js::Node* pattern_default_for(const js::Node* pattern, uint32_t symbol, ScopeTables* tables);
// Numbers print in plain decimal (1e21 as 22 digits), unlike object keys.
std::optional<std::string> binding_key_text(const js::Node* key, bool computed, ScopeTables* tables);
literal::LiteralValue enum_members_object(const js::TSEnumDeclaration& declaration);
std::optional<literal::LiteralValue> typed_parameter_object(const js::FormalParameter& parameter, uint32_t symbol,
                                                            ScopeTables* tables);

// The number printed in plain decimal notation, shortest round trip, no exponent.
std::string plain_decimal(double value);

}  // namespace korvo::extractor
