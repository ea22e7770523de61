/*
 * Turns a theme configuration into one flat list of design tokens and, from that, a read-only
 * dictionary. Template walkers go down the config trees depth first, with the current path,
 * condition and nesting depth held in one scope per category, and append records to a vector that
 * the whole build shares. The later steps work on that same vector, so their order counts:
 * negative spacing tokens are derived from records already read, and references are replaced only
 * after the records they may name exist. The first error ends the build, and no dictionary is
 * made.
 */
#include "lib/tokens/from_config.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "absl/container/flat_hash_map.h"
#include "lib/config/range_conditions.h"
#include "lib/shared/limits.h"
#include "lib/shared/text.h"
#include "lib/tokens/svg.h"
#include "lib/tokens/transform.h"
#include "lib/tracing/tracing.h"

namespace korvo::tokens {
namespace {

// ---- Value texts by shape.

std::string value_text(const std::string& v) { return v; }
// The tree readers below are templates and pick one of these overloads by the value type of the
// tree. An overload for a further type has to stand above those templates: argument-dependent
// lookup searches the namespaces of the argument's type, not this one.
std::string value_text(const config::StringOrNumber& v) { return string_or_number_text(v); }
std::string value_text(const config::FontValue& v) { return font_value_text(v); }
std::string value_text(const config::ShadowValue& v) { return format_shadow_value(v); }
std::string value_text(const config::BorderValue& v) { return format_border_value(v); }
std::string value_text(const config::EasingValue& v) { return format_easing_value(v); }
std::string value_text(const config::GradientValue& v) { return format_gradient_value(v); }
std::string value_text(const config::AssetValue& v) { return svg_to_data_uri(v); }

// What one tree walk carries. For plain tokens `condition` is every record's
// condition; for semantic tokens it is the theme condition.
struct ReaderScope {
  // The list and the context outlive the scope: a new scope is made for each category, while these
  // two run through the whole build.
  std::vector<DesignToken>& tokens;
  TokenBuildContext& context;
  TokenCategory category;
  std::optional<SharedText> condition;
  // Keys are viewed, not copied, so the configuration must stay unchanged while the walk runs.
  std::vector<std::string_view> segments;
  // One counter for groups and for conditions nested inside a semantic value, so both together
  // count against the same bound.
  uint32_t depth = 0;
};

// The first few segments, enough to find the place in the configuration.
std::string place_of(const std::vector<std::string_view>& segments) {
  constexpr size_t kShown = 4;
  // The min keeps first() within the span when the path is short. The path colors.g.g.g.g comes
  // out as `colors.g.g.g.…`.
  std::string out = join_with_dots(std::span(segments).first(std::min(segments.size(), kShown)));
  if (segments.size() > kShown) out.append(".…");
  return out;
}

// The path names the group or token only. Condition keys are never pushed to the segments, so a
// value nested too deeply is reported by its token.
TokenError too_deep(const std::vector<std::string_view>& segments) {
  return TokenError{"Token group `" + place_of(segments) + "` is nested deeper than " +
                    std::to_string(kMaxNestingDepth) + " levels"};
}

// A deprecation is either a flag or a message. A message that isn't empty also sets the flag,
// while an empty one leaves the token not deprecated, just as false does.
template <class V>
TokenMeta meta_of(const config::TokenEntry<V>& entry, bool is_default) {
  TokenMeta meta;
  if (entry.description) meta.description.emplace(*entry.description);
  if (entry.deprecated) {
    if (const bool* flag = std::get_if<bool>(&*entry.deprecated)) {
      meta.deprecated = *flag;
    } else if (const auto& message = std::get<std::string>(*entry.deprecated); !message.empty()) {
      meta.deprecated = true;
      meta.deprecated_message.emplace(message);
    }
  }
  meta.is_default = is_default;
  return meta;
}

// Walks one category in configuration order and recurses into groups. A leaf becomes one record
// under the scope's condition; the first error stops the walk.
template <class V>
std::optional<TokenError> read_token_tree(const config::TokenMap<V>& tree, ReaderScope& scope) {
  for (const auto& [key, node] : tree) {
    // Pushed and popped once per node, so a leaf sees its full path. A return on error skips the
    // pop, which does no harm because the scope is dropped with the failed walk.
    scope.segments.push_back(key);
    if (const auto* group = node.group()) {
      // The guard lives to the end of this branch and so covers the recursive call.
      DepthGuard guard(scope.depth);
      if (guard.exceeded()) return too_deep(scope.segments);
      if (auto error = read_token_tree(*group, scope)) return error;
    } else {
      const auto& entry = *node.entry();
      // The name is joined from all segments at once, and a DEFAULT key adds nothing to the path:
      // colors, red, DEFAULT gives colors.red, with had_default kept for the metadata.
      const JoinedTokenName name = join_token_segments(scope.segments);
      const TokenMeta meta = meta_of(entry, name.had_default);
      push_prepared_token(scope.tokens, scope.context, prepare_token_name(name, scope.context),
                          SharedText(value_text(entry.value)), scope.category, scope.condition, &meta);
    }
    scope.segments.pop_back();
  }
  return std::nullopt;
}

// What all records of one semantic token have in common. It holds references only, so the name and
// the metadata must outlive the walk through the value.
struct SemanticLeaf {
  const PreparedTokenName& name;
  const TokenMeta& meta;
};

// `condition` is the semantic condition so far (none at the top).
template <class T>
std::optional<TokenError> read_semantic_value(const config::SemanticValue<T>& value,
                                              const std::optional<std::string>& condition, const SemanticLeaf& leaf,
                                              ReaderScope& scope) {
  // A plain value ends the recursion and gives one record. Its condition is the theme condition,
  // then the semantic one: _themeDark and _osDark give _themeDark:_osDark, and with neither the
  // record has no condition.
  if (const T* plain = value.plain()) {
    std::optional<SharedText> full;
    if (scope.condition && condition) {
      full.emplace(scope.condition->str() + ":" + *condition);
    } else if (scope.condition) {
      full = scope.condition;
    } else if (condition) {
      full.emplace(*condition);
    }
    // The same prepared name is passed for each condition, which is why the records of one token
    // share a variable.
    push_prepared_token(scope.tokens, scope.context, leaf.name, SharedText(value_text(*plain)), scope.category,
                        std::move(full), &leaf.meta);
    return std::nullopt;
  }
  DepthGuard guard(scope.depth);
  if (guard.exceeded()) return too_deep(scope.segments);
  for (const auto& [key, nested] : *value.conditions()) {
    std::optional<std::string> next;
    // `base` adds no condition while none has been collected, so {"base": {"_hover": …}} gives
    // _hover. Below another condition it's kept like any other key: {"_dark": {"base": …}} gives
    // _dark:base. An empty condition map yields no record.
    if (condition) {
      next = *condition + ":" + key;
    } else if (key != "base") {
      next = key;
    }
    if (auto error = read_semantic_value(nested, next, leaf, scope)) return error;
  }
  return std::nullopt;
}

template <class T>
std::optional<TokenError> read_semantic_token_tree(const config::TokenMap<config::SemanticValue<T>>& tree,
                                                   ReaderScope& scope) {
  for (const auto& [key, node] : tree) {
    scope.segments.push_back(key);
    if (const auto* group = node.group()) {
      DepthGuard guard(scope.depth);
      if (guard.exceeded()) return too_deep(scope.segments);
      if (auto error = read_semantic_token_tree(*group, scope)) return error;
    } else {
      const auto& entry = *node.entry();
      const JoinedTokenName joined = join_token_segments(scope.segments);
      const TokenMeta meta = meta_of(entry, joined.had_default);
      // Prepared once per token, before its value is walked, and not once per condition.
      const PreparedTokenName name = prepare_token_name(joined, scope.context);
      if (auto error = read_semantic_value(entry.value, std::nullopt, SemanticLeaf{name, meta}, scope)) return error;
    }
    scope.segments.pop_back();
  }
  return std::nullopt;
}

// Category order: the 23 named trees in declaration order, then the further
// categories under their own names.
template <class R, class Walk>
std::optional<TokenError> read_categories(R& record, std::vector<DesignToken>& tokens, TokenBuildContext& context,
                                          std::optional<std::string_view> condition, Walk&& walk) {
  std::optional<TokenError> error;
  const auto visit = [&](std::string_view name, const auto& tree, TokenCategory category) {
    // The category loop can't be left early, so after an error the remaining visits return at once
    // and the first error is kept.
    if (error || tree.empty()) return;
    ReaderScope scope{tokens, context, std::move(category), std::nullopt, {}, 0};
    if (condition) scope.condition.emplace(*condition);
    // The category name is the first path segment, and the readers append the keys below it.
    scope.segments.push_back(name);
    error = walk(tree, scope);
  };
  config::for_each_category(record, [&](std::string_view name, const auto& tree) {
    // containerNames is no fixed category; every other named tree is.
    visit(name, tree, parse_token_category(name));
  });
  // A further category whose name is a known one gets the known category: `transitions` listed
  // here is still kTransitions, while `motion` becomes a custom category.
  for (const auto& [name, tree] : record.custom_categories) visit(name, tree, parse_token_category(name));
  return error;
}

// ---- Breakpoints.

void add_breakpoint_tokens(const config::Theme& theme, std::vector<DesignToken>& tokens, TokenBuildContext& context) {
  // "base" stands first, and again among the others when it is a breakpoint.
  for (const std::string& name : config::sorted_condition_names(theme)) {
    if (name == "base") continue;
    // Apart from base, the sorted names have to be keys of the breakpoints map, because the result
    // of find is used directly.
    const std::string_view value = theme.breakpoints.find(name)->second;
    // Each breakpoint gives two tokens of equal value: sm gives breakpoints.sm and
    // sizes.breakpoint-sm. The array below views this string, so it must live until both are
    // pushed.
    const std::string sized = "breakpoint-" + std::string(name);
    const std::string_view bp[] = {"breakpoints", name};
    const std::string_view sz[] = {"sizes", sized};
    push_token(tokens, context, join_token_segments(bp), value, TokenCategoryId::kBreakpoints, std::nullopt, nullptr);
    push_token(tokens, context, join_token_segments(sz), value, TokenCategoryId::kSizes, std::nullopt, nullptr);
  }
}

// ---- Negative spacing tokens.

bool is_zero_length(std::string_view value) {
  // Zero means a leading number equal to 0 followed by nothing but letters or percent signs.
  // `0.0rem` splits into 0.0 and rem and is zero; in `0 1px` the rest holds a space and a digit,
  // so it isn't.
  const std::string_view t = trim(value);
  size_t run = 0;
  while (run < t.size() && ((t[run] >= '0' && t[run] <= '9') || t[run] == '.')) ++run;
  // A text without leading digits, such as auto, has an empty run that doesn't read as a number,
  // so it isn't zero.
  const std::optional<double> n = parse_number_text(t.substr(0, run));
  if (!n || *n != 0) return false;
  return std::all_of(t.begin() + static_cast<std::ptrdiff_t>(run), t.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '%'; });
}

// Gives spacing tokens a counterpart of opposite sign: spacing.4 yields spacing.-4. Records under
// a condition get their own, so one semantic token can yield several.
void add_negative_spacing_tokens(std::vector<DesignToken>& tokens) {
  // Collected apart, since appending to the list while iterating over it could invalidate the
  // loop's iterators.
  std::vector<DesignToken> negatives;
  for (const DesignToken& t : tokens) {
    if (!t.category.is(TokenCategoryId::kSpacing) || is_zero_length(t.value.view()) || token_flag(t, kExtIsNegative)) {
      continue;
    }
    const std::optional<std::string_view> key = token_category_key(t.category, t.path.view());
    // A key that already starts with a minus, like -2, would otherwise turn into --2.
    if (!key || key->starts_with("-")) continue;
    DesignToken& n = negatives.emplace_back();
    n.category = TokenCategoryId::kSpacing;
    n.path = SharedText("spacing.-" + std::string(*key));
    n.value = SharedText("calc(" + t.var_ref.str() + " * -1)");
    n.condition = t.condition;
    n.description = t.description;
    n.deprecated = t.deprecated;
    // The source's value as written, with references still in it, because this step runs before
    // they are resolved.
    n.raw_value = t.value;
    n.extensions = t.extensions;
    // The extensions come from the source, so these marks are set after the copy. The flag also
    // keeps the resolver away from the calc() value.
    set_token_extension(n, kExtIsNegative, "true");
    set_token_extension(n, kExtProp, SharedText("-" + std::string(*key)));
    set_token_extension(n, kExtOriginalPath, t.path);
  }
  tokens.reserve(tokens.size() + negatives.size());
  for (DesignToken& n : negatives) tokens.push_back(std::move(n));
}

// ---- References.

// The text a reference to the token stands for: its variable, or for a
// negative token (which has none) its calc() value.
std::string_view reference_text(const DesignToken& t) { return t.var_ref.empty() ? t.value.view() : t.var_ref.view(); }

TokenError invalid_color_mix(std::string_view at, std::string_view what) {
  return TokenError{"Invalid color mix at " + std::string(at) + ": " + std::string(what)};
}

std::optional<TokenError> resolve_token_references(std::vector<DesignToken>& tokens) {
  // Path -> the first record without a condition, else the first with one.
  absl::flat_hash_map<std::string_view, std::pair<uint32_t, bool>> index;
  // The keys view the paths inside the records, so the list must not grow or be reordered while
  // the index is in use.
  index.reserve(tokens.size());
  for (uint32_t i = 0; i < tokens.size(); ++i) {
    const bool plain = !tokens[i].condition;
    auto [it, inserted] = index.try_emplace(tokens[i].path.view(), i, plain);
    // A record with a condition gives way to the first one without. If _dark comes before base,
    // the index ends up at base; a second unconditioned record changes nothing.
    if (!inserted && plain && !it->second.second) it->second = {i, true};
  }
  const auto lookup = [&](std::string_view path) -> const DesignToken* {
    const auto it = index.find(path);
    return it == index.end() ? nullptr : &tokens[it->second.first];
  };

  std::string out;
  for (DesignToken& t : tokens) {
    // Negative and virtual values are made here from variable names, which
    // may hold escaped braces; they never carry references.
    if (token_flag(t, kExtIsNegative) || token_flag(t, kExtIsVirtual)) continue;
    const std::string_view v = t.value.view();
    // Without a `{` that has a `}` somewhere after it there is nothing to replace, and the token
    // keeps its value with no raw_value set.
    const size_t first = v.find('{');
    if (first == std::string_view::npos || v.find('}', first) == std::string_view::npos) continue;
    out.clear();
    size_t pos = 0;
    while (true) {
      const size_t open = v.find('{', pos);
      if (open == std::string_view::npos) {
        out.append(v.substr(pos));
        break;
      }
      out.append(v.substr(pos, open - pos));
      const size_t close = v.find('}', open + 1);
      // An unclosed brace is plain text: the rest is copied with the brace, so `{y` at the end
      // stays `{y`.
      if (close == std::string_view::npos) {
        out.append(v.substr(open));
        break;
      }
      const std::string_view x = trim(v.substr(open + 1, close - open - 1));
      // The whole text is tried as a path before a slash is looked for, so a path that itself
      // contains a slash wins over a colour mix.
      if (const DesignToken* target = lookup(x)) {
        out.append(reference_text(*target));
      } else if (const size_t slash = x.find('/'); slash != std::string_view::npos) {
        const std::string_view colour = x.substr(0, slash);
        const std::string_view alpha = x.substr(slash + 1);
        if (colour.empty() || alpha.empty()) return invalid_color_mix(x, x);
        const DesignToken* colour_token = lookup(colour);
        std::string percent;
        // An opacity token goes before a plain number, so /50 means opacity.50 if that token
        // exists and 50% if not. A token holding 0.5 gives 0.5 * 100, thus 50%.
        if (const DesignToken* opacity = lookup("opacity." + std::string(alpha))) {
          const std::optional<double> n = parse_number_text(opacity->value.view());
          if (!n) return invalid_color_mix(x, colour);
          percent = number_to_string(*n * 100) + "%";
        } else if (parse_number_text(alpha)) {
          percent = percent_text(alpha);
        } else {
          return invalid_color_mix(x, colour);
        }
        // A colour that is no token path is used as written, which lets #ff0000/25 work.
        out.append(color_mix_with_opacity(colour_token ? reference_text(*colour_token) : colour, percent));
      } else {
        // An unknown path loses its braces and stays as text. An empty pair `{}` leaves nothing,
        // and a value that ends up empty is dropped later by the build.
        out.append(x);
      }
      pos = close + 1;
    }
    // The written text moves to raw_value before the new one is stored. `v` views the moved text,
    // so it's not to be read past this point.
    t.raw_value = std::move(t.value);
    t.value = SharedText(out);
  }
  return std::nullopt;
}

// Variant names that give one condition (dark and Dark both give
// _themeDark) would mix their tokens silently.
void report_theme_condition_conflicts(const std::vector<std::pair<std::string_view, std::string>>& variants,
                                      Diagnostics& diagnostics) {
  absl::flat_hash_map<std::string_view, std::string_view> first_of;
  for (const auto& [name, condition] : variants) {
    // The first variant stays the one named, so a third variant with the same condition is
    // reported against the first, not the second.
    const auto [it, inserted] = first_of.try_emplace(condition, name);
    if (inserted) continue;
    diagnostics.push_back(Diagnostic::warning(std::string(kThemeConditionConflict),
                                              "Themes `" + std::string(it->second) + "` and `" + std::string(name) +
                                                  "` both give the condition `" + condition +
                                                  "`, so their tokens mix; rename one of them"));
  }
}

}  // namespace

std::string TokenError::display() const { return "Token error: " + message; }

std::optional<TokenError> read_token_categories(std::vector<DesignToken>& tokens, TokenBuildContext& context,
                                                const config::Tokens& record,
                                                std::optional<std::string_view> condition) {
  // A function template can't be passed as an argument without fixing its type, so a generic
  // lambda picks the reader for each category's value type.
  return read_categories(record, tokens, context, condition,
                         [](const auto& tree, ReaderScope& scope) { return read_token_tree(tree, scope); });
}

std::optional<TokenError> read_semantic_token_categories(std::vector<DesignToken>& tokens, TokenBuildContext& context,
                                                         const config::SemanticTokens& record,
                                                         std::optional<std::string_view> theme_condition) {
  return read_categories(record, tokens, context, theme_condition,
                         [](const auto& tree, ReaderScope& scope) { return read_semantic_token_tree(tree, scope); });
}

TokenBuildOutcome tokens_from_config(const TokenBuildInput& input) {
  TokenBuildOutcome outcome;
  // Only the error is filled in; warnings gathered before the failure stay in the outcome.
  const auto fail = [&](TokenError error) {
    outcome.error = std::move(error);
    return std::move(outcome);
  };
  TokenBuildContext context;
  context.css_var_prefix = input.css_var_prefix;
  context.hash_css_vars = input.hash_css_vars;
  std::vector<DesignToken> tokens;

  if (auto error = read_token_categories(tokens, context, input.theme.tokens, std::nullopt)) return fail(*error);
  add_breakpoint_tokens(input.theme, tokens, context);
  if (auto error = read_semantic_token_categories(tokens, context, input.theme.semantic_tokens, std::nullopt)) {
    return fail(*error);
  }
  std::vector<std::pair<std::string_view, std::string>> variants;
  // Within a variant, plain tokens come before semantic ones, as in the base theme. Both use the
  // condition made from the name: dark gives _themeDark.
  for (const auto& [name, variant] : input.themes) {
    std::string condition = "_theme" + capitalize(name).str();
    if (auto error = read_token_categories(tokens, context, variant.tokens, condition)) return fail(*error);
    if (auto error = read_semantic_token_categories(tokens, context, variant.semantic_tokens, condition)) {
      return fail(*error);
    }
    // Moved only now, since both reads above still view the string.
    variants.emplace_back(name, std::move(condition));
  }
  report_theme_condition_conflicts(variants, outcome.diagnostics);

  // Has to run before references are resolved: raw values are then taken as written, and a
  // reference such as {spacing.-4} finds its target.
  add_negative_spacing_tokens(tokens);
  std::optional<ColorPalettes> palettes;
  // Palettes are on unless switched off; an unset option counts as on.
  if (input.color_palette.enabled.value_or(true)) {
    palettes = build_color_palettes(tokens, input.color_palette, context);
  }
  if (auto error = resolve_token_references(tokens)) return fail(*error);
  // Done after resolving, because a value can become empty only there. It also shifts records,
  // which would break the resolver's index.
  std::erase_if(tokens, [](const DesignToken& t) { return t.value.empty(); });
  // Neither error nor dictionary is set here, which tells the caller that the theme defines no
  // token.
  if (tokens.empty() || context.token_count == 0) return outcome;
  outcome.dictionary =
      std::make_shared<const DesignTokenDictionary>(assemble_token_dictionary(std::move(tokens), std::move(palettes)));
  return outcome;
}

TokenBuildOutcome load_tokens(const TokenBuildInput& input) {
  KORVO_SPAN(span, tracing::Level::Debug, "config", "load_tokens");
  TokenBuildOutcome outcome = tokens_from_config(input);
  // Spans take their fields when opened; the count is known only now.
  if (outcome.dictionary) {
    KORVO_EVENT(tracing::Level::Debug, "config", "tokens loaded", {"token_count", outcome.dictionary->tokens().size()});
  }
  return outcome;
}

// Only the css_var part of the prefix and hash options matters for tokens. A plain string or flag
// applies as it is; with nothing set, variables have no prefix and aren't hashed.
TokenBuildOutcome token_dictionary_from_config(const config::UserConfig& config) {
  std::optional<std::string> prefix;
  if (const auto* text = std::get_if<std::string>(&config.prefix)) {
    prefix = *text;
  } else if (const auto* options = std::get_if<config::PrefixOptions>(&config.prefix)) {
    prefix = options->css_var;
  }
  bool hashed = false;
  if (const bool* flag = std::get_if<bool>(&config.hash)) {
    hashed = *flag;
  } else if (const auto* options = std::get_if<config::HashOptions>(&config.hash)) {
    hashed = options->css_var;
  }
  // The input refers to the theme, the variants and the palette options instead of copying them,
  // so the configuration must live until the call returns.
  return load_tokens(
      TokenBuildInput{config.theme, config.themes, config.theme.color_palette, std::move(prefix), hashed});
}

}  // namespace korvo::tokens
