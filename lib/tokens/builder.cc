// Assembly of the token dictionary from its records.
#include <algorithm>
#include <limits>

#include "lib/shared/text.h"
#include "lib/tokens/dictionary.h"

namespace korvo::tokens {
namespace {

// Marks "no token" or "not visited" in the index arrays below, so it must never be a real token
// position.
constexpr uint32_t kUnset = std::numeric_limits<uint32_t>::max();

// The minimum length of 5 keeps the prefix and the closing bracket from overlapping and lets
// derive_palettes subtract 5 from the size without wrapping.
bool is_virtual_var(std::string_view text) {
  return text.size() >= 5 && text.starts_with("var(") && text.ends_with(")");
}

// Palettes of a dictionary that came without them (from JavaScript): each
// colour token marked with a palette is paired with the virtual tokens.
ColorPalettes derive_palettes(const std::vector<DesignToken>& tokens) {
  ColorPalettes palettes;
  // Path to variable text of the virtual tokens. Both are views into `tokens`, which must stay
  // unchanged while the map is used.
  absl::flat_hash_map<std::string_view, std::string_view> virtual_vars;
  for (const DesignToken& t : tokens) {
    if (t.category.is(TokenCategoryId::kColors) && token_flag(t, kExtIsVirtual)) {
      virtual_vars.insert_or_assign(t.path.view(), t.var_ref.view());
    }
  }
  if (virtual_vars.empty()) return palettes;
  for (const DesignToken& t : tokens) {
    if (!t.category.is(TokenCategoryId::kColors) || token_flag(t, kExtIsVirtual) ||
        !token_extension(t, kExtColorPalette) || t.var_ref.empty()) {
      continue;
    }
    const std::vector<std::string_view> segments = split_token_path(t.path.view());
    if (segments.size() < 2 || segments[0] != "colors" || segments[1] == "colorPalette") continue;
    // The number of leading groups that act as palettes. Three segments, as in colors.red.500,
    // give 1 (red); four, as in colors.a.b.c, give 2 (a and a.b), so the last segment is left out.
    const size_t depth = segments.size() < 4 ? 1 : segments.size() - 2;
    for (size_t g = 1; g <= depth; ++g) {
      const auto it = virtual_vars.find(color_palette_path(segments, g));
      if (it == virtual_vars.end() || !is_virtual_var(it->second)) continue;
      // Strips the wrapper: "var(--x)" has 8 characters, so 3 are taken from position 4, giving
      // "--x".
      const std::string_view variable = it->second.substr(4, it->second.size() - 5);
      const std::string name = join_with_dots(std::span(segments).subspan(1, g));
      // When two tokens map to the same variable of a palette, the later one wins.
      palettes[name].insert_or_assign(std::string(variable), t.var_ref.str());
    }
  }
  return palettes;
}

// Ranks tokens sharing a value: unconditional first, then aliases, then the shorter key, then by
// text. With the flags equal, "brand" (5 characters) goes before "accent" (6).
bool suggestion_less(const TokenSuggestion& a, const TokenSuggestion& b) {
  if (a.conditional != b.conditional) return !a.conditional;
  if (a.semantic != b.semantic) return a.semantic;
  if (a.token.size() != b.token.size()) return a.token.size() < b.token.size();
  return a.token.view() < b.token.view();
}

}  // namespace

// Gives the inside of a text that is one reference and nothing else: "{colors.red}" yields
// colors.red. "{a} {b}" is refused because its inside holds another brace, and "{}" because it is
// too short. The result borrows from `text`.
std::optional<std::string_view> single_reference(std::string_view text) {
  const std::string_view t = trim(text);
  if (t.size() < 3 || t.front() != '{' || t.back() != '}') return std::nullopt;
  const std::string_view inner = t.substr(1, t.size() - 2);
  if (inner.find('{') != std::string_view::npos) return std::nullopt;
  return inner;
}

bool is_alias_token(const DesignToken& token) {
  return token.raw_value && single_reference(token.raw_value->view()) && !token_flag(token, kExtIsNegative);
}

// Finds or creates the entry of a category. The map stores positions rather than pointers, so they
// stay right as the list grows; use the returned reference before asking for another category.
CategoryIndex& DesignTokenDictionary::category_slot(const TokenCategory& category) {
  const auto [it, inserted] = category_slots_.try_emplace(category, static_cast<uint32_t>(categories_.size()));
  if (inserted) categories_.emplace_back().category = category;
  return categories_[it->second];
}

DesignTokenDictionary assemble_token_dictionary(std::vector<DesignToken> tokens,
                                                std::optional<ColorPalettes> palettes) {
  DesignTokenDictionary d;
  // Moved in before any indexing, because the indexes below hold positions in this vector. Adding,
  // removing or reordering tokens later would make them wrong.
  d.tokens_ = std::move(tokens);
  const std::vector<DesignToken>& all = d.tokens_;
  // Palettes passed in are taken as they are, even when empty; only their absence leads to
  // deriving them.
  d.color_palettes_ = palettes ? std::move(*palettes) : derive_palettes(all);
  d.path_index_.reserve(all.size());
  d.var_index_.reserve(all.size());

  // Indexes per token: the last token without a condition owns its path,
  // variable and key; one with a condition only claims what is still free.
  for (uint32_t i = 0; i < all.size(); ++i) {
    const DesignToken& t = all[i];
    CategoryIndex& cat = d.category_slot(t.category);
    cat.tokens.push_back(i);
    const std::optional<std::string_view> key = token_category_key(t.category, t.path.view());
    if (t.condition) {
      const std::string_view c = t.condition->view();
      auto [ct, new_condition] = d.condition_tokens_.try_emplace(c);
      if (new_condition) d.conditions_.push_back(*t.condition);
      ct->second.push_back(i);
      auto& variants = d.conditional_variants_[t.path.view()];
      // The slot remembers where this path and condition pair sits in the path's variant list,
      // namely at the current end if the pair is new.
      auto [vs, new_variant] = d.variant_slots_.try_emplace(
          std::pair(t.path.view(), c), DesignTokenDictionary::VariantSlot{i, static_cast<uint32_t>(variants.size())});
      if (new_variant) {
        variants.push_back(ConditionalVariant{c, i});
      } else {
        // A repeated pair keeps its place and takes the later token. If tokens 3 and 7 share path
        // and condition, one variant remains, pointing at 7, while the condition's token list
        // holds both.
        vs->second.index = i;
        variants[vs->second.slot].index = i;
      }
      // For tokens 0 (plain), 1 (conditional) and 2 (plain) on one path, the owner is 0, stays 0,
      // then becomes 2. With conditional tokens alone, the first keeps the path.
      d.path_index_.try_emplace(t.path.view(), i);
      if (!t.var_ref.empty()) d.var_index_.try_emplace(t.var_ref.view(), i);
      if (key) cat.key_index.try_emplace(*key, i);
    } else {
      if (key) cat.key_index.insert_or_assign(*key, i);
      d.path_index_.insert_or_assign(t.path.view(), i);
      if (!t.var_ref.empty()) d.var_index_.insert_or_assign(t.var_ref.view(), i);
    }
    if (t.deprecated) d.deprecated_paths_.push_back(t.path);
    if (is_alias_token(t)) cat.has_alias_tokens = true;
  }

  // One token per path, in token order. The sort removes any dependence on the map's iteration
  // order, which would otherwise decide ties between suggestions and which CSS text wins.
  std::vector<uint32_t> owners;
  owners.reserve(d.path_index_.size());
  for (const auto& [path, i] : d.path_index_) owners.push_back(i);
  std::sort(owners.begin(), owners.end());

  // Tokens by resolved value. An alias resolves through the chain of single
  // references; the walk is memoised, so a long chain costs one pass and a
  // cycle ends at the first token met again.
  const auto next = [&](uint32_t i) -> uint32_t {
    const DesignToken& t = all[i];
    if (!t.raw_value || token_flag(t, kExtIsNegative)) return kUnset;
    const std::optional<std::string_view> ref = single_reference(t.raw_value->view());
    if (!ref) return kUnset;
    const auto it = d.path_index_.find(*ref);
    return it == d.path_index_.end() ? kUnset : it->second;
  };
  std::vector<uint32_t> resolved(all.size(), kUnset);
  std::vector<uint32_t> stack_pos(all.size(), kUnset);
  std::vector<uint32_t> stack;
  const auto resolve = [&](uint32_t start) {
    uint32_t cur = start, end = kUnset;
    stack.clear();
    while (true) {
      // Must come before the stack_pos check: positions from earlier walks are never cleared, but
      // each token that has one was also given a result when its walk ended.
      if (resolved[cur] != kUnset) {
        end = resolved[cur];
        break;
      }
      // For 0 -> 1 -> 2 -> 1 the stack is [0, 1, 2] when 1 comes up again. Tokens 1 and 2 resolve
      // to themselves, the stack shrinks to [0], and 0 then resolves to 1.
      if (stack_pos[cur] != kUnset) {
        // Every token on the cycle ends at itself.
        for (size_t k = stack_pos[cur]; k < stack.size(); ++k) resolved[stack[k]] = stack[k];
        stack.resize(stack_pos[cur]);
        end = cur;
        break;
      }
      const uint32_t n = next(cur);
      if (n == kUnset) {
        resolved[cur] = cur;
        end = cur;
        break;
      }
      stack_pos[cur] = static_cast<uint32_t>(stack.size());
      stack.push_back(cur);
      cur = n;
    }
    // The tokens that led here share the end found: for 0 -> 1 -> 2, both 0 and 1 get 2.
    for (const uint32_t s : stack) resolved[s] = end;
    return resolved[start];
  };
  for (const uint32_t i : owners) {
    const DesignToken& t = all[i];
    const std::optional<std::string_view> key = token_category_key(t.category, t.path.view());
    if (!key) continue;
    const std::string_view value = all[resolve(i)].value.view();
    // An empty value or a variable reference offers no literal text to look a token up by.
    if (value.empty() || value.starts_with("var(")) continue;
    std::string normalized = normalize_token_value(t.category, value);
    if (normalized.empty()) continue;
    CategoryIndex& cat = d.category_slot(t.category);
    // The key is the tail of the path, so it can be sliced from the token's own text:
    // colors.red.500 has 14 characters and its key 7, so the slice starts at 7.
    cat.values[std::move(normalized)].push_back(TokenSuggestion{
        t.path.slice(t.path.size() - key->size()), is_alias_token(t), d.conditional_variants_.contains(t.path.view())});
  }
  for (CategoryIndex& cat : d.categories_) {
    for (auto& [value, list] : cat.values) {
      if (list.size() > 1) std::stable_sort(list.begin(), list.end(), suggestion_less);
    }
  }

  // CSS text -> token; among paths with one text the later token wins.
  for (const uint32_t i : owners) {
    const std::string_view css = token_css_text(all[i]);
    if (!css.empty()) d.css_value_index_.insert_or_assign(css, i);
  }
  return d;
}

}  // namespace korvo::tokens
