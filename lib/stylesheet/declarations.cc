/*
 * Turns resolved style values into CSS declarations and finds the variables and token paths that
 * value texts name. literal_css_value gives a value its text, styles_declarations filters and
 * merges the results, and first_that_works_declarations runs that once per argument to build its
 * fallback chains. On the scanning side, for_each_token_path finds the paths, and
 * track_token_references looks them up and adds their variables to the caller's set. A value
 * without a CSS form becomes an empty optional or a skipped entry.
 */
#include "lib/stylesheet/declarations.h"

#include <charconv>
#include <cmath>

#include "lib/shared/css_value.h"
#include "lib/shared/text.h"
#include "lib/stylesheet/css_syntax.h"
#include "lib/tokens/token.h"
#include "lib/utility/resolution.h"

namespace korvo::stylesheet {
namespace {

bool is_path_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

bool is_bare_path(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!is_path_char(c)) return false;
  }
  return true;
}

// Drops the modifier and the space before it: "colors.red /50" gives "colors.red".
std::string_view cut_alpha(std::string_view path) {
  size_t slash = path.find('/');
  return slash == std::string_view::npos ? path : trim_end(path.substr(0, slash));
}

// Whether the argument of a fallback chain is handed over as the atom's number.
bool counts_as_number(std::string_view arg) {
  // A zero before another digit keeps the argument a text: "010" is refused, while "0" and "0.5"
  // pass.
  if (arg.size() >= 2 && arg[0] == '0' && arg[1] >= '0' && arg[1] <= '9') return false;
  double value = 0;
  auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), value);
  // The parse must use up the whole argument, so "12px" is no number. from_chars also reads "inf"
  // and "nan", which isfinite turns away.
  return ec == std::errc() && end == arg.data() + arg.size() && std::isfinite(value);
}

// The views point into the strings of the JSON value, which must outlive the list and stay
// unchanged. What is nested deeper than the guard allows is left out without a report.
void json_strings(const Json& value, std::vector<std::string_view>& out, uint32_t& depth) {
  DepthGuard guard(depth);
  if (guard.exceeded()) return;
  if (value.is_string()) {
    out.push_back(value.get_ref<const std::string&>());
  } else if (value.is_array()) {
    for (const Json& item : value) json_strings(item, out, depth);
  } else if (value.is_object()) {
    for (const auto& [key, item] : value.items()) json_strings(item, out, depth);
  }
}

}  // namespace

std::optional<encoder::AtomValue> json_scalar_value(const Json& value) {
  if (value.is_null()) return encoder::AtomValue::null();
  if (value.is_boolean()) return encoder::AtomValue::boolean(value.get<bool>());
  if (value.is_number()) {
    // An infinity or NaN has no CSS form.
    if (!std::isfinite(value.get<double>())) return std::nullopt;
    // No unit is added, because the property is not known here.
    return encoder::AtomValue::num(number_to_string(value.get<double>()));
  }
  if (value.is_string()) return encoder::AtomValue::str(value.get<std::string>());
  return std::nullopt;
}

std::optional<std::string_view> atom_value_text(const encoder::AtomValue& value) {
  switch (value.kind()) {
    case encoder::AtomValueKind::Null: return std::nullopt;
    case encoder::AtomValueKind::Bool: return value.as_bool() ? "true" : "false";
    default: return value.text();
  }
}

std::optional<std::string> literal_css_value(std::string_view property, const literal::LiteralValue& value,
                                             std::optional<std::string_view> raw_number) {
  switch (value.kind()) {
    case literal::LiteralValue::Kind::String:
    case literal::LiteralValue::Kind::TokenValue: {
      std::string_view text = value.is_string() ? value.as_string() : value.token_value();
      // A text equal to the atom's own number is treated as that number, so it goes through the
      // unit rules of the property; other texts are copied as they are.
      if (raw_number && *raw_number == text) return css_number_value(property, text);
      return std::string(text);
    }
    case literal::LiteralValue::Kind::Number:
      if (!std::isfinite(value.as_number())) return std::nullopt;
      return css_number_value(property, number_to_string(value.as_number()));
    case literal::LiteralValue::Kind::Bool:
      if (value.as_bool()) return std::string("true");
      return std::nullopt;
    case literal::LiteralValue::Kind::Array: {
      std::optional<std::string> out;
      for (const literal::LiteralValue& item : value.items()) {
        // The raw number is not passed down, so a text inside an array never gets a unit, even
        // when it equals that number. Elements without a text leave no extra space, and an array
        // with no usable element gives none rather than an empty string.
        std::optional<std::string> text = literal_css_value(property, item);
        if (!text) continue;
        if (out) {
          *out += ' ';
          *out += *text;
        } else {
          out = std::move(text);
        }
      }
      return out;
    }
    default: return std::nullopt;
  }
}

std::vector<PendingDeclaration> styles_declarations(const WriterContext& context, const literal::LiteralValue& list,
                                                    bool important, std::optional<std::string_view> raw_number) {
  std::vector<PendingDeclaration> out;
  for (const literal::LiteralEntry& entry : list.entries()) {
    std::optional<std::string> text = literal_css_value(entry.key, entry.value, raw_number);
    if (!text) continue;
    // Read before the marker is stripped below, since the value keeps no trace of it afterwards.
    bool marked = split_important(*text).has_value();
    PendingDeclaration d;
    d.property = hyphenate_property(entry.key);
    d.value = std::string(strip_important(*text));
    d.important = important || marked;
    // A text that held nothing but the importance marker is empty by now and makes no declaration.
    if (d.value.empty()) continue;
    // The guard sees the hyphenated name before it is escaped. Escaping then comes before the
    // merge, so that the list holds and compares names in their final form.
    if (!context.guard.accept_name(d.property, "property") || !context.guard.accept(d.value, "value")) continue;
    escape_property_name(d.property);
    merge_declaration_run(out, std::span<const PendingDeclaration>(&d, 1));
  }
  return out;
}

std::optional<std::vector<PendingDeclaration>> first_that_works_declarations(const WriterContext& context,
                                                                             std::string_view property,
                                                                             std::span<const std::string_view> args,
                                                                             bool important) {
  if (args.empty()) return std::nullopt;
  // Arguments must all carry the marker or all lack it: "red !important" next to "blue" gives
  // none. When the caller sets the flag, every declaration becomes important and the difference no
  // longer matters.
  if (!important) {
    bool first = split_important(args.front()).has_value();
    for (std::string_view arg : args) {
      if (split_important(arg).has_value() != first) return std::nullopt;
    }
  }
  std::vector<std::vector<PendingDeclaration>> chains;
  // Walks backwards because a browser keeps the last declaration it understands: for the arguments
  // a, b the sheet must list b first and a last.
  for (size_t i = args.size(); i-- > 0;) {
    std::string_view arg = args[i];
    utility::UtilityResolution resolution = utility::resolve_utility_entry(context.registry, property, arg);
    if (!resolution.style.is_object()) return std::nullopt;
    std::optional<std::string_view> raw;
    if (counts_as_number(arg)) raw = arg;
    std::vector<PendingDeclaration> decls = styles_declarations(context, resolution.style, important, raw);
    // One argument without declarations fails the whole call, so that no chain lacks one of its
    // fallbacks.
    if (decls.empty()) return std::nullopt;
    // The last argument sets the shape, with one chain for each of its declarations. The other
    // arguments must then give the same number of declarations for the same properties in the same
    // order, as they are matched by position.
    if (chains.empty()) {
      for (PendingDeclaration& d : decls) chains.push_back({std::move(d)});
      continue;
    }
    if (decls.size() != chains.size()) return std::nullopt;
    for (size_t k = 0; k < decls.size(); ++k) {
      if (decls[k].property != chains[k].front().property) return std::nullopt;
      chains[k].push_back(std::move(decls[k]));
    }
  }
  std::vector<PendingDeclaration> out;
  // Each chain is merged as one run, so its values for one property arrive together instead of one
  // by one as in styles_declarations.
  for (const auto& chain : chains) merge_declaration_run(out, chain);
  if (out.empty()) return std::nullopt;
  return out;
}

FirstThatWorksFault first_that_works_fault(std::string_view text) {
  // Probes through the one splitter, so that both agree on what balances.
  std::string_view t = trim(text);
  size_t open = t.find('(');
  if (open == std::string_view::npos || !t.ends_with(')')) return FirstThatWorksFault::Unbalanced;
  std::string_view inner = t.substr(open + 1, t.size() - open - 2);
  // Extra parentheses turn the inner text into a single argument, and two more follow it, so
  // neither its commas nor the argument count can cause a refusal. What still fails is unbalanced.
  std::string probe = "firstThatWorks((";
  probe += inner;
  probe += "), a, b)";
  if (!split_first_that_works_args(probe)) return FirstThatWorksFault::Unbalanced;
  // The same text without the extra parentheses: if only this probe fails, the arguments
  // themselves are at fault. If it splits too, as for firstThatWorks(a), only the count was wrong.
  probe = "firstThatWorks(";
  probe += inner;
  probe += ", a, b)";
  if (!split_first_that_works_args(probe)) return FirstThatWorksFault::Nested;
  return FirstThatWorksFault::Arity;
}

bool is_composition_key(std::string_view property) {
  return property == "textStyle" || property == "layerStyle" || property == "animationStyle";
}

// The result points at the argument itself, not at a copy, and is valid only as long as that is.
const literal::LiteralValue* composition_styles(std::string_view property, const literal::LiteralValue& styles) {
  if (!is_composition_key(property) || !styles.is_object()) return nullptr;
  auto entries = styles.entries();
  if (entries.size() == 1 && entries[0].key == property) return nullptr;
  return &styles;
}

std::optional<std::string_view> var_reference_name(std::string_view text) {
  std::string_view t = trim(text);
  if (t.size() <= 4 || !t.starts_with("var(") || !t.ends_with(")")) return std::nullopt;
  // Takes off the four characters of "var(" and the final ")": for "var(--x, 1px)", 13 characters
  // long, this leaves the 8 of "--x, 1px", and the comma then cuts it to "--x".
  std::string_view inside = trim(t.substr(4, t.size() - 5));
  size_t comma = inside.find(',');
  if (comma != std::string_view::npos) inside = trim(inside.substr(0, comma));
  if (inside.size() < 2 || !inside.starts_with("--")) return std::nullopt;
  return inside;
}

void collect_var_references(std::string_view text, TextSet& out) {
  // Nested calls are found as well, so "var(--a, var(--b))" adds both names; each name ends at the
  // first comma or parenthesis.
  for (size_t at : find_top_level(text, "var(")) {
    std::string_view rest = text.substr(at + 4);
    size_t end = rest.find_first_of(",)");
    std::string_view name = trim(rest.substr(0, end));
    if (name.size() >= 2 && name.starts_with("--")) out.emplace(name);
  }
}

std::optional<std::string_view> token_variable(const tokens::DesignToken& token) {
  std::string_view css = tokens::token_flag(token, tokens::kExtIsNegative) ? token.value.view() : token.var_ref.view();
  return var_reference_name(css);
}

void track_token_reference(std::string_view path, const tokens::DesignTokenDictionary* dictionary, TextSet& out) {
  if (dictionary == nullptr || path.empty()) return;
  const tokens::DesignToken* token = dictionary->token_at_path(path);
  if (token == nullptr) return;
  if (auto name = token_variable(*token)) out.emplace(*name);
}

// Runs three passes: braces, token() calls, then the whole text. The callback may receive an empty
// path, as for "{}", which track_token_reference ignores.
void for_each_token_path(std::string_view text, const std::function<void(std::string_view)>& fn) {
  for (size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
    size_t close = text.find('}', open + 1);
    if (close == std::string_view::npos) break;
    fn(cut_alpha(trim(text.substr(open + 1, close - open - 1))));
    open = close;
  }
  // The search goes on just after the start of each match, not after its end, so calls in a
  // fallback are found too: "token(a, token(b))" reports a and then b. An unclosed call ends this
  // pass.
  for (size_t at = text.find("token("); at != std::string_view::npos; at = text.find("token(", at + 1)) {
    std::string_view rest = text.substr(at + 6);
    size_t depth = 1, end = 0;
    for (; end < rest.size(); ++end) {
      if (rest[end] == '(') ++depth;
      if (rest[end] == ')' && --depth == 0) break;
    }
    if (end >= rest.size()) break;
    std::string_view argument = rest.substr(0, end);
    fn(cut_alpha(trim(argument.substr(0, argument.find(',')))));
  }
  std::string_view whole = trim(text);
  // Plain words such as "red" or "12" pass this test too; the dictionary lookup in
  // track_token_reference drops those that name no token.
  if (is_bare_path(whole)) fn(whole);
}

void track_token_references(std::string_view text, const tokens::DesignTokenDictionary* dictionary, TextSet& out) {
  if (dictionary == nullptr) return;
  for_each_token_path(text, [&](std::string_view path) { track_token_reference(path, dictionary, out); });
}

// Offsets count from the start of the text given, after "var(". For "--x, f(a, b)) c" the comma is
// at 3 and the closing parenthesis at 12; the comma inside f() is at depth 1 and does not count.
std::optional<VarCallExtent> var_call_extent(std::string_view text) {
  CssScanner s(text);
  size_t depth = 0;
  std::optional<size_t> comma;
  while (!s.done()) {
    size_t at = s.pos();
    int c = s.next();
    if (c == '(' || c == '[') ++depth;
    if (c == ']' && depth > 0) --depth;
    if (c == ')') {
      if (depth == 0) return VarCallExtent{at, comma};
      --depth;
    }
    if (c == ',' && depth == 0 && !comma) comma = at;
  }
  return std::nullopt;
}

std::optional<std::string> declaration_value_text(std::string_view property, const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return std::string(value.get<bool>() ? "true" : "false");
  if (value.is_number()) {
    if (!std::isfinite(value.get<double>())) return std::nullopt;
    return css_number_value(property, number_to_string(value.get<double>()));
  }
  if (value.is_array()) {
    std::optional<std::string> out;
    // Elements without a text are passed over without a comma: ["a", null, ["b"], "c"] gives
    // "a,c".
    for (const Json& item : value) {
      if (item.is_array()) continue;  // one level, so that a deep list costs no deep recursion
      std::optional<std::string> text = declaration_value_text(property, item);
      if (!text) continue;
      if (out) {
        *out += ',';
        *out += *text;
      } else {
        out = std::move(text);
      }
    }
    return out;
  }
  return std::nullopt;
}

void collect_json_strings(const Json& value, std::vector<std::string_view>& out) {
  uint32_t depth = 0;
  json_strings(value, out, depth);
}

}  // namespace korvo::stylesheet
