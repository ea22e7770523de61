/*
 * Turns a utility property and a value into the CSS it writes, the class name it gets and a record
 * of where the value came from. For CSS, the value is unwrapped from its brackets, its token
 * references are expanded, and the result is looked up in the utility's static values, then in its
 * token category; if neither knows it, it stands as text. Class names take a separate path built
 * from the written text, so `atom_declaration` does no value lookup. The registry is only read,
 * and nothing is kept between calls.
 */
#include "lib/utility/resolution.h"

#include <algorithm>
#include <utility>

#include "absl/container/inlined_vector.h"
#include "lib/shared/css_value.h"
#include "lib/shared/limits.h"
#include "lib/shared/text.h"
#include "lib/tokens/token.h"
#include "lib/utility/token_references.h"

namespace korvo::utility {
namespace {

using literal::LiteralEntry;
using literal::LiteralValue;
using tokens::DesignToken;

// Matches full utility names only, so a shorthand has to go through `resolved` first. The pointer
// refers into the registry's map, and null means the utility is not configured.
const UtilityEntry* find_entry(const UtilityRegistry& registry, std::string_view name) {
  const auto it = registry.utilities.find(name);
  return it == registry.utilities.end() ? nullptr : &it->second;
}

// Applies the flag that `resolve_shorthand` ignores: with "m" standing for margin, "m" becomes
// "margin" when shorthands are on and stays "m" when they are off. The view borrows from the
// registry or from `property`.
std::string_view resolved(const UtilityRegistry& registry, std::string_view property) {
  return registry.shorthands_enabled ? resolve_shorthand(registry, property) : property;
}

// The unwrapped value with its token references expanded (when there is a
// dictionary), collecting the tokens it names.
CowText css_text_of(const UtilityRegistry& registry, std::string_view value, TokenCollector* collector) {
  const std::string_view unwrapped = unwrap_arbitrary_value(value);
  // Without a dictionary the references stay as written and the result borrows from `value`, which
  // must therefore outlive it.
  if (!registry.tokens) return CowText::borrowed(unwrapped);
  return expand_token_references(unwrapped, *registry.tokens, false, collector);
}

bool is_scalar(const LiteralValue& v) { return !v.is_container(); }

// Besides the known conditions, a raw at-rule such as "@media print" or a selector containing "&"
// counts as a condition.
bool is_condition_key(const ConditionSet& conditions, std::string_view name) {
  if (conditions.contains(name)) return true;
  return !name.empty() && (name.starts_with('@') || name.find('&') != std::string_view::npos);
}

// A known "_hover" becomes "hover", and a raw "& > p" becomes "[&_>_p]". The known set is asked
// first, so a condition listed there is never bracketed. Trimming comes before the replacement, so
// outer spaces do not turn into underscores.
void append_class_part(std::string& out, const ConditionSet& conditions, std::string_view name) {
  if (conditions.contains(name)) {
    out.append(name.starts_with('_') ? name.substr(1) : name);
  } else if (name.find('&') != std::string_view::npos || name.starts_with('@')) {
    std::string_view t = trim(name);
    out.push_back('[');
    for (const char c : t) out.push_back(c == ' ' ? '_' : c);
    out.push_back(']');
  } else {
    out.append(name);
  }
}

// The important flag and the text without its marker, as class names see them.
struct MarkedText {
  // A view, so the string passed to `split_marked` must outlive it.
  std::string_view text;
  bool important = false;
};
// The flag is set by the caller or by a marker in the text. The marker is stripped in both cases,
// so the class name can add its own "!" exactly once.
MarkedText split_marked(std::string_view text, bool important) {
  return MarkedText{strip_important(text), important || split_important(text).has_value()};
}

// Rebuilds the value recursively with the references in its strings expanded; object keys and the
// order of items are kept. It has no depth limit of its own and relies on
// `expand_token_references_deep` to check that first.
LiteralValue expand_deep(const UtilityRegistry& registry, const LiteralValue& value) {
  switch (value.kind()) {
    case LiteralValue::Kind::String:
      if (!registry.tokens) return value;
      return LiteralValue::string(expand_token_references(value.as_string(), *registry.tokens, false).str());
    case LiteralValue::Kind::TokenValue: {
      const std::string_view text = value.token_value();
      // A token value becomes a plain string even when there is no dictionary to expand it.
      if (!registry.tokens) return LiteralValue::string(std::string(text));
      return LiteralValue::string(expand_token_references(text, *registry.tokens, false).str());
    }
    case LiteralValue::Kind::Object: {
      std::vector<LiteralEntry> out;
      out.reserve(value.entries().size());
      for (const LiteralEntry& e : value.entries()) out.push_back(LiteralEntry{e.key, expand_deep(registry, e.value)});
      return LiteralValue::object(std::move(out));
    }
    case LiteralValue::Kind::Array:
    case LiteralValue::Kind::Conditional: {
      // Arrays and conditionals differ only in where their children are stored, so one loop serves
      // both and the original kind is restored at the end.
      const auto items = value.is_array() ? value.items() : value.branches();
      std::vector<LiteralValue> out;
      out.reserve(items.size());
      for (const LiteralValue& item : items) out.push_back(expand_deep(registry, item));
      return value.is_array() ? LiteralValue::array(std::move(out)) : LiteralValue::conditional(std::move(out));
    }
    default: return value;
  }
}

}  // namespace

// Containers and any other kind without a case here give none. Callers take that to mean the value
// cannot be written as one piece of text.
std::optional<std::string> literal_value_text(const LiteralValue& value) {
  switch (value.kind()) {
    case LiteralValue::Kind::String: return std::string(value.as_string());
    case LiteralValue::Kind::TokenValue: return std::string(value.token_value());
    case LiteralValue::Kind::Number: return number_to_string(value.as_number());
    case LiteralValue::Kind::Bool: return std::string(value.as_bool() ? "true" : "false");
    default: return std::nullopt;
  }
}

// Removes one pair of brackets that encloses the whole text: "[ 4px ]" gives "4px" and "[a[b]]"
// gives "a[b]". In "[a] [b]" the first bracket closes at index 2 of 7 characters, so the text is
// kept. The result is trimmed in every case.
std::string_view unwrap_arbitrary_value(std::string_view text) {
  const std::string_view t = trim(text);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return t;
  size_t depth = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '[') {
      ++depth;
    } else if (t[i] == ']') {
      if (depth == 0) return t;
      // The bracket opened first must be the one closed last.
      if (--depth == 0 && i + 1 != t.size()) return t;
    }
  }
  // Unbalanced text such as "[[a]" ends with depth 1 and stays as it was.
  if (depth != 0) return t;
  return trim(t.substr(1, t.size() - 2));
}

// With the stem "p" and the separator "_", padding and "4" give "p_4". An unknown property, or a
// utility without a stem, uses its hyphenated name. The value is appended as given, so callers
// replace its whitespace beforehand.
std::string utility_class_fragment(const UtilityRegistry& registry, std::string_view property, std::string_view value) {
  property = resolved(registry, property);
  const UtilityEntry* entry = find_entry(registry, property);
  std::string out = entry != nullptr && entry->class_name ? *entry->class_name : hyphenate_property(property);
  out.append(registry.separator);
  out.append(value);
  return out;
}

// Expects a property whose shorthand is already resolved and a value already unwrapped and
// expanded. Static values come first, then the token category, then the text itself. The token in
// the result is null when no token is known for the value.
StaticValueMatch resolve_utility_static_value(const UtilityRegistry& registry, std::string_view property,
                                              std::string_view value) {
  const UtilityEntry* entry = find_entry(registry, property);
  if (entry == nullptr) return {LiteralValue::string(std::string(value)), nullptr};
  if (const auto it = entry->values.find(value); it != entry->values.end()) {
    const DesignToken* token = nullptr;
    if (it->second.is_string() && registry.tokens) {
      // Trimming affects only the lookup; the returned value keeps its spaces.
      token = registry.tokens->token_by_css_value(trim(it->second.as_string()));
    }
    return {it->second, token};
  }
  if (entry->token_category) {
    // Only the colour category tries a colour with alpha, and it does so before the plain lookup.
    // When that gives nothing, the value goes on to the lookup by key.
    if (*entry->token_category == "colors") {
      if (std::optional<ColorWithAlpha> mixed = resolve_color_with_alpha(registry, value)) {
        return {LiteralValue::string(std::move(mixed->css)), mixed->token};
      }
    }
    if (registry.tokens) {
      if (const DesignToken* t = registry.tokens->token_by_category_key(*entry->token_category, value)) {
        // The CSS text comes from the token that `token_at_path` gives for this path, or from the
        // found token when it gives none. The match still reports the token found by key.
        const DesignToken* owner = registry.tokens->token_at_path(t->path);
        const DesignToken& css_token = owner != nullptr ? *owner : *t;
        return {LiteralValue::string(std::string(tokens::token_css_text(css_token))), t};
      }
      // Text shaped like a token path that names no token in the category is escaped instead of
      // being passed through raw.
      if (looks_like_token_path(value)) return {LiteralValue::string(css_escape(value)), nullptr};
    }
  }
  return {LiteralValue::string(std::string(value)), nullptr};
}

std::string resolve_utility_css_value(const UtilityRegistry& registry, std::string_view property,
                                      std::string_view value) {
  property = resolved(registry, property);
  CowText css = css_text_of(registry, value, nullptr);
  StaticValueMatch match = resolve_utility_static_value(registry, property, css.view());
  // A static value that is a container, such as a text style, has no single text, so the expanded
  // input is returned instead.
  if (std::optional<std::string> text = literal_value_text(match.value)) return std::move(*text);
  return std::move(css).str();
}

UtilityResolution resolve_utility_entry(const UtilityRegistry& registry, std::string_view property,
                                        std::string_view value, std::optional<std::string_view> class_value) {
  property = resolved(registry, property);
  // Taken from the text before unwrapping and expansion, so "[1px solid]" keeps its brackets in
  // the class name. `class_value` lets the class show a different text from the one that is
  // resolved.
  const std::string class_text = underscore_whitespace(class_value.value_or(value));
  const CowText css = css_text_of(registry, value, nullptr);
  const UtilityEntry* entry = find_entry(registry, property);
  // Unknown utilities and entries without a property write under the utility's own name. This
  // matters only for scalar values, since a container brings its own properties.
  const std::string_view css_property = entry != nullptr && entry->property ? *entry->property : property;
  StaticValueMatch match = resolve_utility_static_value(registry, property, css.view());

  UtilityResolution out;
  if (is_scalar(match.value)) {
    LiteralValue v = std::move(match.value);
    // A custom property given a token path takes the token's CSS text.
    if (css_property.starts_with("--") && registry.tokens) {
      if (const std::optional<std::string_view> text = v.string_text()) {
        // For example "colors.red.500" becomes "var(--colors-red-500)"; text that is not a token's
        // path stays unchanged.
        if (const DesignToken* t = registry.tokens->token_at_path(*text)) {
          v = LiteralValue::string(std::string(tokens::token_css_text(*t)));
        }
      }
    }
    out.style = LiteralValue::object({LiteralEntry{std::string(css_property), std::move(v)}});
  } else {
    // Only the input was expanded so far, so references inside the stored object still have to be
    // resolved here.
    out.style = expand_token_references_deep(registry, match.value);
  }
  if (entry != nullptr) out.layer = entry->layer;
  out.fragment = utility_class_fragment(registry, property, class_text);
  return out;
}

// The result is the full class name, conditions included, not CSS text. It is none when the value
// is a container.
std::optional<std::string> atom_declaration(const UtilityRegistry& registry, const ConditionSet& conditions,
                                            std::string_view property, std::span<const std::string> atom_conditions,
                                            const LiteralValue& value, bool important) {
  std::optional<std::string> fragment = atom_class_fragment(registry, property, value, important);
  if (!fragment) return std::nullopt;
  return conditioned_atom_class(registry, conditions, atom_conditions, *fragment);
}

std::optional<std::string> atom_class_fragment(const UtilityRegistry& registry, std::string_view property,
                                               const LiteralValue& value, bool important) {
  const std::optional<std::string> text = literal_value_text(value);
  if (!text) return std::nullopt;
  const MarkedText marked = split_marked(*text, important);
  // Only the fragment of the utility's resolution names the class.
  std::string fragment =
      utility_class_fragment(registry, resolved(registry, property), underscore_whitespace(marked.text));
  // For padding with the stem "p", an important "4" gives "p_4!".
  if (marked.important) fragment.push_back('!');
  return fragment;
}

namespace {

// Hashing takes the condition parts and the fragment with its important
// "!" together; the prefix goes in front of the fragment or of the hash.
std::string finished_class_name(const UtilityRegistry& registry, std::string parts, std::string_view fragment) {
  // With the prefix "x", the parts "hover:" and the fragment "p_4" give "hover:x-p_4" unhashed.
  // Hashed, they give "x-" followed by the hash of "hover:p_4", so the prefix never enters the
  // hash and the conditions are no longer readable.
  if (registry.hash) {
    parts.append(fragment);
    return prefixed_class_name(registry, to_hash(parts));
  }
  parts.append(prefixed_class_name(registry, fragment));
  return parts;
}

}  // namespace

std::string conditioned_atom_class(const UtilityRegistry& registry, const ConditionSet& conditions,
                                   std::span<const std::string> atom_conditions, std::string_view fragment) {
  std::string parts;
  if (!atom_conditions.empty()) {
    // Two passes put names that are not conditions first and conditions after them: "_hover" then
    // "md", with only "_hover" known, gives "md:hover:". Within each group the caller's order is
    // kept, so the same conditions in another order give another class name. The views borrow from
    // `atom_conditions`.
    absl::InlinedVector<std::string_view, 4> ordered;
    for (const std::string& c : atom_conditions) {
      if (!is_condition_key(conditions, c)) ordered.push_back(c);
    }
    for (const std::string& c : atom_conditions) {
      if (is_condition_key(conditions, c)) ordered.push_back(c);
    }
    for (std::string_view c : ordered) {
      append_class_part(parts, conditions, c);
      parts.push_back(':');
    }
  }
  return finished_class_name(registry, std::move(parts), fragment);
}

// Gives none when the input is a container, and also when the static value it matches is one, as
// with composition styles.
std::optional<ResolvedUtilityValue> resolve_utility_value(const UtilityRegistry& registry, std::string_view property,
                                                          const LiteralValue& value, bool important) {
  const std::optional<std::string> text = literal_value_text(value);
  if (!text) return std::nullopt;
  const MarkedText marked = split_marked(*text, important);
  ResolvedUtilityValue out;
  out.utility = std::string(resolved(registry, property));
  out.important = marked.important;

  TokenCollector collected;
  const CowText css = css_text_of(registry, marked.text, &collected);
  StaticValueMatch match = resolve_utility_static_value(registry, out.utility, css.view());
  // Copied out before the value is moved on, because the alias searches below still need the text.
  const std::optional<std::string> css_value_text = literal_value_text(match.value);
  if (!css_value_text) return std::nullopt;
  out.css_value = std::move(match.value);

  for (const DesignToken* t : collected) out.tokens.push_back(t->path.str());
  // The matched token may already have been collected from a reference in the text, so it is added
  // only if its path is not listed yet.
  if (match.token != nullptr &&
      std::find(out.tokens.begin(), out.tokens.end(), match.token->path.view()) == out.tokens.end()) {
    out.tokens.push_back(match.token->path.str());
  }

  // The fragment is missing only when the value has no text, which was ruled out above, so it can
  // be dereferenced. No conditions are known here, so the name has no condition parts.
  out.class_name =
      finished_class_name(registry, std::string(), *atom_class_fragment(registry, property, value, important));

  const UtilityEntry* entry = find_entry(registry, out.utility);
  const std::string_view trimmed = trim(marked.text);
  // Looks up the expanded text, so "[sm]" counts as a value-map hit when "sm" is a static value.
  // The later branches look at the text as written.
  if (entry != nullptr && entry->values.contains(css.view())) {
    out.source.kind = UtilityValueSourceKind::ValueMap;
    out.source.key = std::string(css.view());
    out.source.aliases = utility_value_aliases(registry, out.utility, *css_value_text);
    // The key's own value matches the text being searched for, so the key is taken out of its own
    // aliases.
    std::erase(out.source.aliases, out.source.key);
  } else if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
    out.source.kind = UtilityValueSourceKind::Arbitrary;
  } else if (marked.text.find("token(") != std::string_view::npos ||
             (marked.text.find('{') != std::string_view::npos && marked.text.find('}') != std::string_view::npos)) {
    // Decided by the spelling alone, whether or not the reference names a known token.
    out.source.kind = UtilityValueSourceKind::TokenReference;
  } else {
    out.source.kind = UtilityValueSourceKind::Literal;
    // A value written out in full can still have names: "1px solid" lists "two_words" when a
    // static value called "two words" holds that text.
    out.source.aliases = utility_value_aliases(registry, out.utility, *css_value_text);
  }
  return out;
}

LiteralValue expand_token_references_deep(const UtilityRegistry& registry, const LiteralValue& value) {
  // Values nested too deeply are returned unchanged, references included, which bounds the
  // recursion in `expand_deep`.
  if (value.depth() > kMaxNestingDepth) return value;
  return expand_deep(registry, value);
}

Json utility_value_source_json(const UtilityValueSource& source) {
  Json out = Json::object();
  // Only the value-map and literal kinds carry aliases. There is no default branch, so a new kind
  // needs its own case or the object stays empty.
  switch (source.kind) {
    case UtilityValueSourceKind::ValueMap:
      out["type"] = "value-map";
      out["key"] = source.key;
      out["aliases"] = source.aliases;
      break;
    case UtilityValueSourceKind::Literal:
      out["type"] = "literal";
      out["aliases"] = source.aliases;
      break;
    case UtilityValueSourceKind::TokenReference: out["type"] = "token-reference"; break;
    case UtilityValueSourceKind::Arbitrary: out["type"] = "arbitrary"; break;
  }
  return out;
}

}  // namespace korvo::utility
