// Resolved style values as CSS declarations: value texts with their units, the
// declarations of a utility's styles, firstThatWorks fallback chains, recipe class
// names, and the scans that find the variables, tokens and keyframes a value uses.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/encoder/atom.h"
#include "lib/literal/literal_value.h"
#include "lib/shared/json.h"
#include "lib/shared/text_map.h"
#include "lib/stylesheet/context.h"
#include "lib/stylesheet/css_syntax.h"
#include "lib/stylesheet/style_rules.h"

namespace korvo::stylesheet {

// The text of a scalar as an atom value; none for arrays, objects and numbers without
// a CSS form (an infinity or NaN).
std::optional<encoder::AtomValue> json_scalar_value(const Json& value);

// "true"/"false", the token's value text, or the text; none for null.
std::optional<std::string_view> atom_value_text(const encoder::AtomValue& value);

// The CSS text of one value of a declaration list: numbers get their unit, as does a
// text equal to `raw_number` (the atom's own number); false, null and containers
// give none; an array joins its elements with a space.
std::optional<std::string> literal_css_value(std::string_view property, const literal::LiteralValue& value,
                                             std::optional<std::string_view> raw_number = std::nullopt);

// The declarations of a resolved declaration list ({property: value, ...}). A later
// declaration of one property replaces an earlier one unless that was important.
// Texts that would break the sheet are left out (reported through the guard).
std::vector<PendingDeclaration> styles_declarations(const WriterContext& context, const literal::LiteralValue& list,
                                                    bool important,
                                                    std::optional<std::string_view> raw_number = std::nullopt);

// The fallback chains of a firstThatWorks(...) value whose arguments are split: per
// property, the last argument first and the first argument last. None when the
// arguments disagree on importance (unless `important`), when one resolves to no
// declaration list, or when they lower to different properties.
std::optional<std::vector<PendingDeclaration>> first_that_works_declarations(const WriterContext& context,
                                                                             std::string_view property,
                                                                             std::span<const std::string_view> args,
                                                                             bool important);

enum class FirstThatWorksFault : uint8_t { Unbalanced = 0, Arity = 1, Nested = 2 };
// Why split_first_that_works_args refused the text.
FirstThatWorksFault first_that_works_fault(std::string_view text);

// The declaration list of a composition's resolved styles, none when the property is
// no composition key or the styles only name the composition itself.
const literal::LiteralValue* composition_styles(std::string_view property, const literal::LiteralValue& styles);
bool is_composition_key(std::string_view property);

// The custom property that a whole "var(--x, ...)" text names.
std::optional<std::string_view> var_reference_name(std::string_view text);
// Every "--x" read through var() in the text.
void collect_var_references(std::string_view text, TextSet& out);
// The variables of the tokens that "{path}", "token(path, ...)" or a bare path name.
void track_token_references(std::string_view text, const tokens::DesignTokenDictionary* tokens, TextSet& out);
void track_token_reference(std::string_view path, const tokens::DesignTokenDictionary* tokens, TextSet& out);
// The variable a token's CSS text names: its var(), or the value of a negative token.
std::optional<std::string_view> token_variable(const tokens::DesignToken& token);

// For the text after "var(": the closing ")" and the first top-level comma before it.
struct VarCallExtent {
  size_t close = 0;
  std::optional<size_t> comma;
};
std::optional<VarCallExtent> var_call_extent(std::string_view text);

// Cuts an animation value into words and calls `found` for every word (quotes
// removed) that `is_keyframe` accepts.
template <class IsKeyframe, class Found>
void scan_keyframe_words(std::string_view text, IsKeyframe&& is_keyframe, Found&& found) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (is_css_whitespace(text[i]) || text[i] == ',')) ++i;
    size_t start = i;
    while (i < text.size() && !is_css_whitespace(text[i]) && text[i] != ',') ++i;
    std::string_view word = text.substr(start, i - start);
    while (!word.empty() && (word.front() == '"' || word.front() == '\'')) word.remove_prefix(1);
    while (!word.empty() && (word.back() == '"' || word.back() == '\'')) word.remove_suffix(1);
    if (!word.empty() && is_keyframe(word)) found(word);
  }
}

// The text of a configuration value as one declaration value: numbers with their
// unit, booleans as words, arrays joined by ","; none for null and objects.
std::optional<std::string> declaration_value_text(std::string_view property, const Json& value);

// Calls `found` for every keyframe name an animation value names, in its plain text
// and in the fallbacks of its var() calls; `on_variable(name, work)` may push further
// texts to scan (the values of the variable's tokens). An unterminated var() ends the
// scan of its text.
template <class IsKeyframe, class Found, class OnVariable>
void scan_animation_value(std::string_view value, IsKeyframe&& is_keyframe, Found&& found, OnVariable&& on_variable) {
  std::vector<std::string_view> work{value};
  while (!work.empty()) {
    std::string_view text = work.back();
    work.pop_back();
    size_t cursor = 0;
    bool finished = true;
    for (size_t at : find_top_level(text, "var(")) {
      if (at < cursor) continue;
      scan_keyframe_words(text.substr(cursor, at - cursor), is_keyframe, found);
      std::string_view args = text.substr(at + 4);
      std::optional<VarCallExtent> extent = var_call_extent(args);
      if (!extent) {
        finished = false;
        break;
      }
      if (extent->comma) {
        std::string_view fallback = trim_css(args.substr(*extent->comma + 1, extent->close - *extent->comma - 1));
        if (!fallback.empty()) work.push_back(fallback);
      }
      on_variable(trim_css(args.substr(0, extent->comma.value_or(extent->close))), work);
      cursor = at + 4 + extent->close + 1;
    }
    if (finished && cursor < text.size()) scan_keyframe_words(text.substr(cursor), is_keyframe, found);
  }
}

// Every token path a value names: "{path}", "token(path, fallback)" and the whole
// value when it is a bare path; an opacity modifier ("/50") is cut off.
void for_each_token_path(std::string_view value, const std::function<void(std::string_view)>& fn);

// The texts of every string leaf of a JSON value, depth first.
void collect_json_strings(const Json& value, std::vector<std::string_view>& out);

}  // namespace korvo::stylesheet
