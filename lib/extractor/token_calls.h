// The calls that the styling engine gives a static meaning: `token()` and
// `token.var()` of the tokens module, `firstThatWorks()`, `keyframes()` and
// `positionTry()` of the css module, with the token references and the
// diagnostics they record.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/js/ast.h"
#include "lib/literal/literal_value.h"

namespace korvo::tokens {
class DesignTokenDictionary;
}

namespace korvo::extractor {

class ScopeTables;

enum class TokenCallMode : uint8_t { Token = 0, Var = 1 };

struct TokenResolution {
  std::string value;                        // the CSS text the call stands for
  std::string path;                         // the resolved token's path (without an opacity suffix)
  std::optional<std::string> written_path;  // as written, when the dictionary knows the token
  bool is_var = false;
};

std::optional<TokenResolution> resolve_token_call(const tokens::DesignTokenDictionary& dictionary,
                                                  std::string_view path, TokenCallMode mode,
                                                  std::optional<std::string_view> fallback);

struct TokenCall {
  std::string path;
  bool var_form = false;
  std::optional<std::string> fallback;
};

// A call of the matched tokens import (`token(...)` or `token.var(...)`) whose
// first argument is a static text; no dictionary needed.
std::optional<TokenCall> parse_token_call(ScopeTables& tables, const js::CallExpression& call);
// The resolved CSS text of such a call; none without a dictionary.
std::optional<std::string> token_call_value(ScopeTables& tables, const js::CallExpression& call);
bool token_call_is_var(ScopeTables& tables, const js::CallExpression& call);

// The value that a recognised engine call gives, recording its token
// reference and diagnostics; none lets the caller try the other call forms.
std::optional<literal::LiteralValue> evaluate_engine_call(ScopeTables& tables, const js::CallExpression& call);

}  // namespace korvo::extractor
