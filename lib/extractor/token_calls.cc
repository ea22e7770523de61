/*
 * Turns recognised styling calls into constant literals at extraction time. A callee is first tied
 * to a matched import, then its arguments are evaluated in scope, and the result is built from the
 * token dictionary or from the argument values. evaluate_engine_call tries the call forms in turn
 * and is the entry that records token references and deprecation warnings. The two token_call
 * queries share the parsing and resolving steps but add no such records themselves. An empty
 * result can mean either that a call is not of that form or that its value is not known
 * statically.
 */
#include "lib/extractor/token_calls.h"

#include <utility>
#include <vector>

#include "lib/extractor/evaluate.h"
#include "lib/extractor/scope.h"
#include "lib/shared/css_value.h"
#include "lib/shared/hashed_names.h"
#include "lib/shared/text.h"
#include "lib/tokens/dictionary.h"

namespace korvo::extractor {
namespace {

using literal::LiteralValue;
using literal::Tristate;

// The matched import an identifier names, unless a local declaration shadows it.
const MatchedImport* matched_import_of(ScopeTables& tables, const js::Node* node) {
  // Declarations and other identifier kinds are refused; only a plain reference can name an
  // import.
  const auto* id = js::dyn_cast<js::Identifier>(node);
  if (!id || id->kind != js::NodeKind::IdentifierReference) return nullptr;
  const MatchedImport* m = tables.import_by_local(id->name);
  if (!m) return nullptr;
  // The lookup above goes by name alone. In function f(token) { token('a') } the name matches the
  // import, but its symbol is the parameter, so the match is rejected here. An identifier without
  // a symbol keeps the match.
  if (std::optional<uint32_t> symbol = tables.symbol_of(id); symbol && !tables.is_import(*symbol)) return nullptr;
  return m;
}

// Tests only the start of the trimmed text: " var(--x)" passes, while "calc(var(--x))" does not.
bool looks_like_var(std::string_view text) {
  const std::string_view t = trim(text);
  return t.size() > 3 && t.substr(0, 4) == "var(";
}

// The text of a String or a TokenValue argument.
std::optional<std::string> text_argument(ScopeTables& tables, const js::Node* argument) {
  // A spread has no single value of its own, so it cannot serve as a path or fallback.
  if (!argument || argument->kind == js::NodeKind::SpreadElement) return std::nullopt;
  std::optional<LiteralValue> value = evaluate_in_scope(argument, &tables);
  if (!value) return std::nullopt;
  // The text is a view and value is local to this function, so it is copied before returning.
  if (std::optional<std::string_view> text = value->string_text()) return std::string(*text);
  return std::nullopt;
}

std::optional<LiteralValue> token_call(ScopeTables& tables, const js::CallExpression& call) {
  const tokens::DesignTokenDictionary* dictionary = tables.token_dictionary();
  // Without a dictionary the call is left unresolved and nothing is recorded.
  if (!dictionary) return std::nullopt;
  std::optional<TokenCall> parsed = parse_token_call(tables, call);
  if (!parsed) return std::nullopt;
  const TokenCallMode mode = parsed->var_form ? TokenCallMode::Var : TokenCallMode::Token;
  std::optional<std::string_view> fallback;
  // This view points into parsed, which therefore has to stay alive and unchanged until the
  // resolution is done.
  if (parsed->fallback) fallback = *parsed->fallback;
  std::optional<TokenResolution> found = resolve_token_call(*dictionary, parsed->path, mode, fallback);
  if (!found) {
    // An unknown token without a usable fallback is still recorded, with no value, so the
    // reference is not lost even though the call gives no literal.
    tables.push_token_reference({parsed->path, std::nullopt, call.start, call.end, parsed->var_form, parsed->var_form});
    return std::nullopt;
  }
  if (dictionary->token_flag_by_path(found->path)) {
    // The same call can be evaluated more than once. The code together with the exact span
    // identifies an earlier warning, so one call is reported once while two calls of the same
    // token are reported separately.
    bool seen = false;
    for (const Diagnostic& d : tables.diagnostics()) {
      if (d.code == "deprecated_token_used" && d.span && d.span->start == call.start && d.span->end == call.end) {
        seen = true;
        break;
      }
    }
    if (!seen) {
      Diagnostic d = Diagnostic::warning("deprecated_token_used", "token \"" + found->path + "\" is deprecated");
      d.span = Span{call.start, call.end};
      // The span is always set, but line and column need the line index and are left out when
      // there is none.
      if (tables.line_index()) d.location = source_range_at(*tables.line_index(), *d.span);
      tables.push_diagnostic(std::move(d));
    }
  }
  // The last two flags can differ: token('colors.red') that resolves to a var() text is a variable
  // by value but was not written as token.var(). This must run before the return below moves the
  // value away.
  tables.push_token_reference({found->path, found->value, call.start, call.end, found->is_var, parsed->var_form});
  // A token the dictionary knows keeps its written path beside the text; a fallback has no written
  // path and becomes a plain string.
  if (found->written_path) return LiteralValue::token(*found->written_path, found->value);
  return LiteralValue::string(std::move(found->value));
}

std::optional<LiteralValue> first_that_works_call(ScopeTables& tables, const js::CallExpression& call) {
  const js::Node* callee = js::skip_parens_and_type_wrappers(call.callee);
  bool matched = false;
  if (const MatchedImport* m = matched_import_of(tables, callee)) {
    // Compares the import's own name, not the identifier's text at the call.
    matched = m->category == MatchCategory::Css && m->kind == ImportSpecifierKind::Named && m->name == "firstThatWorks";
  } else if (const auto* member = js::dyn_cast<js::StaticMemberExpression>(callee);
             member && !member->optional && member->property && member->property->name == "firstThatWorks") {
    // The member form needs a namespace import of the css module as its object; an optional access
    // such as ns?.firstThatWorks has already been refused.
    const MatchedImport* ns = matched_import_of(tables, member->object);
    matched = ns && ns->category == MatchCategory::Css && ns->kind == ImportSpecifierKind::Namespace;
  }
  if (!matched) return std::nullopt;
  // The arity is checked before any argument is evaluated, so a single value is reported even when
  // it is not static.
  if (call.arguments.size() < 2) {
    push_scope_diagnostic(tables, call.start, call.end, "first_that_works_arity_invalid",
                          "`firstThatWorks()` needs at least 2 values; one value has nothing to fall back to.");
    return std::nullopt;
  }
  std::vector<std::string> texts;
  texts.reserve(call.arguments.size());
  for (const js::Node* argument : call.arguments) {
    // A spread or an argument with no static value ends the call silently, since its value may
    // exist only at run time. A value that is known but has no scalar text is reported below.
    // Either way one bad argument voids the whole call.
    if (argument->kind == js::NodeKind::SpreadElement) return std::nullopt;
    std::optional<LiteralValue> value = evaluate_in_scope(argument, &tables);
    if (!value) return std::nullopt;
    std::optional<std::string> text = literal::literal_scalar_to_string(*value);
    if (!text) {
      push_scope_diagnostic(tables, call.start, call.end, "first_that_works_member_invalid",
                            "Every `firstThatWorks()` value must be a single CSS value. Objects, arrays, booleans, "
                            "and null have no declaration form.");
      return std::nullopt;
    }
    texts.push_back(std::move(*text));
  }
  // Argument order is kept up to this point, as it carries the order of preference.
  return LiteralValue::string(print_first_that_works(std::span<const std::string>(texts)));
}

std::optional<LiteralValue> generated_name_call(ScopeTables& tables, const js::CallExpression& call) {
  // Only a plain identifier can match here, so keyframes called as a member of a namespace import
  // is not recognised.
  const MatchedImport* m = matched_import_of(tables, js::skip_parens_and_type_wrappers(call.callee));
  if (!m || m->category != MatchCategory::Css) return std::nullopt;
  const bool keyframes = m->name == "keyframes";
  if (!keyframes && m->name != "positionTry") return std::nullopt;
  // Only the first argument is read; further ones are ignored.
  if (call.arguments.empty() || call.arguments[0]->kind == js::NodeKind::SpreadElement) return std::nullopt;
  std::optional<LiteralValue> value = evaluate_in_scope(call.arguments[0], &tables);
  if (!value) return std::nullopt;
  const std::string_view prefix = tables.name_prefix().value_or(std::string_view());
  // A string is accepted for positionTry alone. A string passed to keyframes reaches the end and
  // gives no value.
  if (!keyframes && value->is_string()) return LiteralValue::string(position_try_named(value->as_string(), prefix));
  if (value->is_object()) {
    const HashedNameKind kind = keyframes ? HashedNameKind::Keyframes : HashedNameKind::PositionTry;
    // The name is built from the kind, the evaluated object as JSON and the prefix, so the object
    // must be fully static before a name can be given.
    return LiteralValue::string(hashed_name_for_kind(kind, literal::literal_to_json_value(*value), prefix));
  }
  return std::nullopt;
}

}  // namespace

std::optional<TokenResolution> resolve_token_call(const tokens::DesignTokenDictionary& dictionary,
                                                  std::string_view path, TokenCallMode mode,
                                                  std::optional<std::string_view> fallback) {
  if (mode == TokenCallMode::Var) {
    // In this mode the dictionary receives the fallback and applies it itself, so the text found
    // may not belong to a known token.
    std::optional<std::string_view> text = dictionary.token_var_following_negative(path, fallback);
    if (!text) return std::nullopt;
    TokenResolution r{std::string(*text), std::string(path), std::nullopt, true};
    // Because of that, the written path is set only when the dictionary has the path; otherwise
    // token_call returns a plain string. The result counts as a variable in both cases.
    if (dictionary.path_index(path)) r.written_path = std::string(path);
    return r;
  }
  // The fallback is withheld here on purpose of order: passing it would let token('colors.red/50',
  // 'blue') settle for blue before the opacity form below is tried. An exact match on the full
  // path, slash included, comes first.
  if (std::optional<std::string_view> text = dictionary.token_var_or_value(path, std::nullopt)) {
    return TokenResolution{std::string(*text), std::string(path), std::string(path), looks_like_var(*text)};
  }
  const size_t slash = path.find('/');
  // For "colors.red/50" the slash is at 10 and the base is "colors.red". The base must be an
  // existing color token, so a slash in another category goes on to the fallback.
  if (slash != std::string_view::npos) {
    const std::string_view base = path.substr(0, slash);
    const tokens::DesignToken* token = dictionary.token_at_path(base);
    if (token && token->category == tokens::TokenCategory(tokens::TokenCategoryId::kColors)) {
      if (std::optional<std::string> mixed = dictionary.resolve_color_opacity_modifier(path)) {
        // The path is the base, so the deprecation check and the reference concern the real token,
        // while the written path keeps the "/50".
        return TokenResolution{std::move(*mixed), std::string(base), std::string(path), true};
      }
    }
  }
  if (fallback)
    return TokenResolution{std::string(*fallback), std::string(path), std::nullopt, looks_like_var(*fallback)};
  return std::nullopt;
}

std::optional<TokenCall> parse_token_call(ScopeTables& tables, const js::CallExpression& call) {
  const js::Node* callee = js::skip_parens_and_type_wrappers(call.callee);
  bool var_form = false;
  const js::Node* root = callee;
  if (const auto* member = js::dyn_cast<js::StaticMemberExpression>(callee)) {
    // The only member form is token.var(...); another property or an optional access is not a
    // token call.
    if (member->optional || !member->property || member->property->name != "var") return std::nullopt;
    root = member->object;
    var_form = true;
  }
  const MatchedImport* m = matched_import_of(tables, root);
  if (!m || m->category != MatchCategory::Tokens) return std::nullopt;
  if (call.arguments.empty()) return std::nullopt;
  // The path must be static text, or the whole call is rejected.
  std::optional<std::string> path = text_argument(tables, call.arguments[0]);
  if (!path) return std::nullopt;
  TokenCall result{std::move(*path), var_form, std::nullopt};
  // A fallback that is not static is treated as absent and does not reject the call, so a known
  // token still resolves.
  if (call.arguments.size() > 1) result.fallback = text_argument(tables, call.arguments[1]);
  return result;
}

namespace {

// Resolves as token_call does but pushes no reference or deprecation warning. The choice of mode
// and fallback is repeated in both, so a change to one has to be made in the other for their
// answers to agree.
std::optional<TokenResolution> resolve_call(ScopeTables& tables, const js::CallExpression& call) {
  if (!tables.token_dictionary()) return std::nullopt;
  std::optional<TokenCall> parsed = parse_token_call(tables, call);
  if (!parsed) return std::nullopt;
  std::optional<std::string_view> fallback;
  if (parsed->fallback) fallback = *parsed->fallback;
  return resolve_token_call(*tables.token_dictionary(), parsed->path,
                            parsed->var_form ? TokenCallMode::Var : TokenCallMode::Token, fallback);
}

}  // namespace

std::optional<std::string> token_call_value(ScopeTables& tables, const js::CallExpression& call) {
  std::optional<TokenResolution> r = resolve_call(tables, call);
  if (!r) return std::nullopt;
  return std::move(r->value);
}

// False covers both a resolved value that is not a variable and a call that could not be resolved.
bool token_call_is_var(ScopeTables& tables, const js::CallExpression& call) {
  std::optional<TokenResolution> r = resolve_call(tables, call);
  return r && r->is_var;
}

// A form that recognises a call but fails returns none too, so the later forms are still asked;
// they turn it down by its callee, and no second meaning is given to it.
std::optional<LiteralValue> evaluate_engine_call(ScopeTables& tables, const js::CallExpression& call) {
  if (std::optional<LiteralValue> v = token_call(tables, call)) return v;
  if (std::optional<LiteralValue> v = first_that_works_call(tables, call)) return v;
  return generated_name_call(tables, call);
}

}  // namespace korvo::extractor
