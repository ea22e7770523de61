/*
 * Describes a design system as JSON: token categories, tokens and their values, conditions,
 * themes, styles, recipes and patterns. build_design_system_spec first fixes the list of token
 * paths through category_token_names, and the token entries, values and references that follow are
 * limited to that list. The file-local helpers each turn one kind of configuration or view into
 * JSON, and those that return an optional leave it empty when there is nothing to write. Walks
 * over nested input carry a depth and stop at a limit, so deep nesting is cut short instead of
 * exhausting the stack.
 */
#include "lib/codegen/artifacts/specs.h"

#include <algorithm>
#include <cmath>

#include "lib/config/model_queries.h"
#include "lib/shared/limits.h"
#include "lib/shared/text.h"

namespace korvo::codegen {
namespace {

using tokens::DesignToken;
using tokens::DesignTokenDictionary;

// A resolved value longer than this keeps its remaining references as written:
// chains of tokens that repeat references would otherwise grow without end.
constexpr size_t kMaxResolvedValueBytes = 64 * 1024;
// Counted on a path that already holds the starting token. Expansion goes on while the path has at
// most 32 entries, so up to 32 tokens can be nested below the first.
constexpr uint32_t kMaxReferenceDepth = 32;

constexpr std::string_view kVarStart = "var(--";

// Calls `each(before, reference)` for every "var(--...)" reference of the
// text, `before` being the text since the previous one; returns the rest,
// which an unclosed reference begins.
template <class F>
std::string_view for_each_reference(std::string_view text, F&& each) {
  // For "1px solid var(--a) x" the callback gets "1px solid " and "var(--a)", and " x" is
  // returned. Callers that rebuild the text must append that rest themselves.
  size_t at = 0;
  while (at < text.size()) {
    const size_t found = text.find(kVarStart, at);
    if (found == std::string_view::npos) break;
    const size_t close = text.find(')', found);
    if (close == std::string_view::npos) break;
    each(text.substr(at, found - at), text.substr(found, close + 1 - found));
    at = close + 1;
  }
  return text.substr(at);
}

// Appends the text to `out` with its references replaced by the values of their tokens,
// recursively. `path` holds the tokens being expanded at this moment, which is how cycles are
// found: if a is "var(--b)" and b is "var(--a)", resolving a enters b, meets a again and yields
// "var(--a)".
void expand(const DesignTokenDictionary& dictionary, std::string_view text, std::vector<const DesignToken*>& path,
            std::string& out) {
  const std::string_view rest = for_each_reference(text, [&](std::string_view before, std::string_view reference) {
    out.append(before);
    const DesignToken* token = dictionary.token_by_var_ref(reference);
    // A reference stays as written when no token has it, when the token's value is that same
    // reference, when the token is already being expanded, or when a limit is reached. The size is
    // tested before a token is expanded, so `out` can still end up somewhat longer than the limit.
    const bool expandable = token != nullptr && token->value.view() != reference &&
                            std::find(path.begin(), path.end(), token) == path.end() &&
                            path.size() <= kMaxReferenceDepth && out.size() < kMaxResolvedValueBytes;
    if (expandable) {
      path.push_back(token);
      expand(dictionary, token->value.view(), path, out);
      // Removing the token again lets it be expanded a second time side by side, as in "var(--a)
      // var(--a)"; only nesting inside itself is refused.
      path.pop_back();
    } else {
      out.append(reference);
    }
  });
  out.append(rest);
}

// The tokens a value refers to directly, in order of occurrence.
std::vector<const DesignToken*> direct_references(const DesignTokenDictionary& dictionary, std::string_view text) {
  std::vector<const DesignToken*> out;
  for_each_reference(text, [&](std::string_view, std::string_view reference) {
    // References without a token are dropped and repeated ones are kept; token_spec_entry removes
    // the duplicates.
    if (const DesignToken* token = dictionary.token_by_var_ref(reference)) out.push_back(token);
  });
  return out;
}

// (theme, condition) of a token's condition: "_theme" + a configured theme's
// capitalised name before the first ":" names the theme.
std::pair<std::optional<std::string>, std::optional<std::string>> theme_and_condition(const config::UserConfig& config,
                                                                                      std::string_view condition) {
  // With a theme "dark" configured, "_themeDark:_hover" gives ("dark", "_hover") and "_themeDark"
  // gives ("dark", none). Without a colon, substr takes the whole text as the head.
  const size_t colon = condition.find(':');
  const std::string_view head = condition.substr(0, colon);
  if (head.starts_with("_theme")) {
    for (const auto& [name, theme] : config.themes) {
      if (head == "_theme" + config::capitalize_first(name)) {
        if (colon == std::string_view::npos) return {name, std::nullopt};
        return {name, std::string(condition.substr(colon + 1))};
      }
    }
  }
  // A condition whose head matches no configured theme is kept whole, including one that starts
  // with "_theme".
  return {std::nullopt, std::string(condition)};
}

// Keeps the type of each value, so 1 stays a number and true a boolean, unlike the texts made for
// compound variants in the recipe modules.
Json selection_json(const config::VariantSelection& selection, uint32_t depth) {
  return std::visit(
      [&](const auto& value) -> Json {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return value;
        } else if constexpr (std::is_same_v<T, double>) {
          // JSON has no form for NaN or infinity, so such a number becomes null.
          return std::isfinite(value) ? Json(value) : Json(nullptr);
        } else if constexpr (std::is_same_v<T, bool>) {
          return value;
        } else {
          Json array = Json::array();
          // A list at the depth limit is written as an empty array, which keeps its place among
          // its siblings.
          if (depth >= kMaxNestingDepth) return array;
          for (const config::VariantSelection& item : value) array.push_back(selection_json(item, depth + 1));
          return array;
        }
      },
      selection.value);
}

Json condition_json(const config::ConditionQuery& query, uint32_t depth) {
  // A query is expected to be either a text or a block: once text() gives null, block() is
  // dereferenced unchecked.
  if (const std::string* text = query.text()) return *text;
  Json out = Json::object();
  if (depth >= kMaxNestingDepth) return out;
  for (const auto& [name, nested] : *query.block()) json_push_member(out, name, condition_json(nested, depth + 1));
  return out;
}

// Collects the styles of a nested object under joined paths. An object with a "value" member is a
// style; any other object is a group to descend into. A group "heading" with the styles DEFAULT
// and lg yields one entry for "heading" itself and one for "heading" joined with "lg".
void flatten_styles(const Json& node, const std::string& parent, std::map<std::string, std::optional<std::string>>& out,
                    uint32_t depth) {
  if (!node.is_object() || depth >= kMaxNestingDepth) return;
  for (auto it = node.begin(); it != node.end(); ++it) {
    // Members that are not objects, such as a description written on a group, are not styles and
    // are passed over.
    if (!it.value().is_object()) continue;
    // DEFAULT stands for its group and takes the group's path; at the top level there is no group,
    // so there it keeps its own name.
    const std::string path = parent.empty()          ? it.key()
                             : it.key() == "DEFAULT" ? parent
                                                     : join_token_path(parent, it.key());
    const Json& entry = it.value();
    // A style is a leaf: whatever is nested beside its "value" is not visited. Should two entries
    // arrive at the same path, the later one replaces the earlier.
    if (entry.contains("value")) {
      const auto description = entry.find("description");
      out[path] = description != entry.end() && description->is_string()
                      ? std::optional<std::string>(description->get<std::string>())
                      : std::nullopt;
    } else {
      flatten_styles(entry, path, out, depth + 1);
    }
  }
}

std::optional<Json> styles_json(const Json& styles) {
  std::map<std::string, std::optional<std::string>> flat;
  flatten_styles(styles, "", flat, 0);
  // No styles gives no value instead of an empty object, and the caller then leaves the section
  // out. Otherwise the map puts the paths in sorted order.
  if (flat.empty()) return std::nullopt;
  Json out = Json::object();
  for (const auto& [path, description] : flat) {
    Json entry = Json::object();
    if (description) entry["description"] = *description;
    json_push_member(out, path, std::move(entry));
  }
  return out;
}

// A flag becomes true and a message becomes its text. An empty message gives nothing, so the entry
// carries no "deprecated" member.
std::optional<Json> deprecation_json(const config::Deprecation& deprecation) {
  if (deprecation.kind == config::Deprecation::Kind::kFlag) return Json(true);
  if (deprecation.kind == config::Deprecation::Kind::kMessage && !deprecation.message.empty()) {
    return Json(deprecation.message);
  }
  return std::nullopt;
}

std::optional<std::string> extra_description(const config::JsonMap& extra) {
  const Json* description = extra.get("description");
  if (description != nullptr && description->is_string()) return description->get<std::string>();
  return std::nullopt;
}

Json variants_json(const config::OrderedMap<config::VariantView>& variants) {
  Json out = Json::object();
  for (const auto& [name, variant] : variants) {
    Json entry = Json::object();
    entry["values"] = variant.options;
    entry["allowsBoolean"] = variant.boolean;
    json_push_member(out, name, std::move(entry));
  }
  return out;
}

// The variants and the deprecation come from the view, the rest from the configuration.
// `configured` may be null when the configuration has no recipe of that name; class name, defaults
// and description are then left out. `slots` is null for a plain recipe, which therefore gets no
// "slots" member.
Json recipe_json(const config::RecipeView& view, const config::RecipeConfig* configured,
                 const std::vector<std::string>* slots) {
  Json out = Json::object();
  if (configured != nullptr && configured->class_name) out["className"] = *configured->class_name;
  if (slots != nullptr) out["slots"] = *slots;
  out["variants"] = variants_json(view.variants);
  if (configured != nullptr && !configured->default_variants.empty()) {
    out["defaultVariants"] = variant_selections_to_json(configured->default_variants);
  }
  if (std::optional<Json> deprecated = deprecation_json(view.deprecated)) out["deprecated"] = std::move(*deprecated);
  if (configured != nullptr) {
    if (std::optional<std::string> description = extra_description(configured->extra))
      out["description"] = *description;
  }
  return out;
}

// The "kind" member tells a reader which other members to expect. For tokens and properties a
// missing property is written as null and not left out, so the member is present for both kinds.
Json property_json(const config::PatternPropertyView& property) {
  Json out = Json::object();
  std::visit(
      [&](const auto& kind) {
        using T = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<T, config::TokenKind>) {
          out["kind"] = "token";
          out["category"] = kind.category;
          out["property"] = kind.property ? Json(*kind.property) : Json(nullptr);
        } else if constexpr (std::is_same_v<T, config::PropertyKind>) {
          out["kind"] = "property";
          out["property"] = kind.property ? Json(*kind.property) : Json(nullptr);
        } else if constexpr (std::is_same_v<T, config::PrimitiveKind>) {
          out["kind"] = "primitive";
          out["primitive"] = config::primitive_type_name(kind.type);
        } else if constexpr (std::is_same_v<T, config::EnumKind>) {
          out["kind"] = "enum";
          out["values"] = kind.values;
        } else {
          out["kind"] = "unknown";
        }
      },
      property.kind);
  if (property.description) out["description"] = *property.description;
  return out;
}

Json pattern_json(const config::PatternView& view, const config::PatternConfig* configured) {
  Json out = Json::object();
  // A configured JSX name wins over the type name of the view.
  out["jsxName"] = configured != nullptr && configured->jsx_name ? *configured->jsx_name : view.type_name;
  if (configured != nullptr) {
    Json names = Json::array();
    for (const config::JsxSpecifier& entry : configured->jsx) {
      // Only specifiers given as strings can be listed; the other forms are skipped, and "jsx" is
      // left out when none remain.
      if (const auto* name = std::get_if<std::string>(&entry)) names.push_back(*name);
    }
    if (!names.empty()) out["jsx"] = std::move(names);
  }
  Json properties = Json::object();
  for (const auto& [name, property] : view.properties) json_push_member(properties, name, property_json(property));
  out["properties"] = std::move(properties);
  // Default values are written only when they are an object; any other form is left out.
  if (configured != nullptr && configured->default_values && configured->default_values->is_object()) {
    out["defaultValues"] = *configured->default_values;
  }
  out["strict"] = view.strict;
  if (!view.blocklist.empty()) out["blocklist"] = view.blocklist;
  if (std::optional<Json> deprecated = deprecation_json(view.deprecated)) out["deprecated"] = std::move(*deprecated);
  if (configured != nullptr) {
    if (std::optional<std::string> description = extra_description(configured->extra))
      out["description"] = *description;
  }
  return out;
}

// Returns a pointer into the map, or null for an unknown key. It stays valid only as long as the
// map keeps that element, so the map must not be a temporary.
template <class Map>
const typename Map::mapped_type* find_in(const Map& map, std::string_view key) {
  const auto it = map.find(key);
  return it != map.end() ? &it->second : nullptr;
}

}  // namespace

// Lists the token paths of each category, with the categories sorted by name and the paths in the
// dictionary's order. build_design_system_spec numbers its paths by this order.
std::vector<std::pair<std::string, std::vector<std::string>>> category_token_names(
    const DesignTokenDictionary& dictionary) {
  std::vector<std::pair<std::string, std::vector<std::string>>> out;
  // Pointers are sorted instead of the categories themselves, which leaves the dictionary's own
  // order alone.
  std::vector<const tokens::CategoryIndex*> categories;
  for (const tokens::CategoryIndex& category : dictionary.categories()) categories.push_back(&category);
  std::sort(categories.begin(), categories.end(), [](const tokens::CategoryIndex* a, const tokens::CategoryIndex* b) {
    return tokens::token_category_name(a->category) < tokens::token_category_name(b->category);
  });
  const std::span<const DesignToken> all = dictionary.tokens();
  for (const tokens::CategoryIndex* category : categories) {
    std::vector<std::string> paths;
    for (const uint32_t index : dictionary.category_token_indices(category->category)) {
      const DesignToken& token = all[index];
      // A path is listed through a token without a condition; a path that exists only under
      // conditions does not appear.
      if (token.condition) continue;
      const std::string_view path = token.path.view();
      // The colorPalette test needs the name within the category; where no such key can be
      // derived, the full path is tested instead.
      const std::string_view name = tokens::token_category_key(token.category, path).value_or(path);
      if (name == "colorPalette" || name.starts_with("colorPalette.")) continue;
      // Keeps the first occurrence of a path. The search is linear in the paths gathered so far
      // for this category.
      if (std::find(paths.begin(), paths.end(), path) != paths.end()) continue;
      paths.emplace_back(path);
    }
    // A category whose tokens were all skipped gets no entry.
    if (!paths.empty())
      out.emplace_back(std::string(tokens::token_category_name(category->category)), std::move(paths));
  }
  return out;
}

std::string resolve_token_references(const DesignTokenDictionary& dictionary, const DesignToken& token) {
  std::string out;
  // The token itself starts the path, so a chain of references that leads back to it stops there.
  std::vector<const DesignToken*> path = {&token};
  expand(dictionary, token.value.view(), path, out);
  return out;
}

// Describes one value of a token, for its theme and condition if it has any. The "value" has its
// references expanded all the way down, while "refs" names only the tokens that the value mentions
// directly.
Json token_spec_entry(const DesignToken& token, const config::UserConfig& config,
                      const DesignTokenDictionary& dictionary,
                      const std::map<std::string_view, bool, std::less<>>& listed) {
  Json entry = Json::object();
  entry["token"] = token.path.view();
  if (token.condition) {
    auto [theme, condition] = theme_and_condition(config, token.condition->view());
    if (theme) entry["theme"] = *theme;
    if (condition) entry["condition"] = *condition;
  }
  entry["value"] = resolve_token_references(dictionary, token);
  Json refs = Json::array();
  std::vector<std::string_view> seen;
  for (const DesignToken* target : direct_references(dictionary, token.value.view())) {
    const std::string_view path = target->path.view();
    // A reference is kept only if its path is in the spec's own list, so that a reader can look up
    // each one. A value "var(--a) var(--b) var(--a)" gives the paths of a and b, once each and in
    // that order.
    if (!listed.contains(path) || std::find(seen.begin(), seen.end(), path) != seen.end()) continue;
    seen.push_back(path);
    refs.push_back(path);
  }
  if (!refs.empty()) entry["refs"] = std::move(refs);
  return entry;
}

// The recipe modules use this as well, for the default variants in the configuration that the
// runtime reads.
Json variant_selections_to_json(const config::SortedMap<config::VariantSelection>& selections) {
  Json out = Json::object();
  for (const auto& [name, selection] : selections) json_push_member(out, name, selection_json(selection, 0));
  return out;
}

Json variant_selection_list_to_json(const std::vector<config::VariantSelection>& selections) {
  Json out = Json::array();
  for (const config::VariantSelection& selection : selections) out.push_back(selection_json(selection, 0));
  return out;
}

Json condition_query_to_json(const config::ConditionQuery& query) { return condition_json(query, 0); }

Json build_design_system_spec(const config::UserConfig& config, const system::TypeData& type_data,
                              const DesignTokenDictionary& dictionary) {
  Json spec = Json::object();
  spec["schemaVersion"] = 1;

  // `listed` and `path_categories` hold views into the strings of this list, so it must stay alive
  // and unchanged until the spec is built.
  const auto listed_categories = category_token_names(dictionary);
  Json categories = Json::object();
  Json paths = Json::array();
  std::map<std::string_view, bool, std::less<>> listed;
  std::vector<std::pair<std::string_view, std::string_view>> path_categories;
  for (const auto& [category, category_paths] : listed_categories) {
    const size_t start = paths.size();
    for (const std::string& path : category_paths) {
      paths.push_back(path);
      listed.emplace(path, true);
      path_categories.emplace_back(path, category);
    }
    // A category is stored as a half-open range of indices into "paths". If the first category has
    // 3 paths and the second 2, they get [0,3] and [3,5]. This works because the paths of one
    // category are appended without a gap.
    json_push_member(categories, category, Json::array({start, paths.size()}));
  }
  spec["categories"] = std::move(categories);
  spec["paths"] = std::move(paths);

  Json token_entries = Json::object();
  for (const auto& [path, category] : path_categories) {
    const DesignToken* token = dictionary.token_at_path(path);
    Json entry = Json::object();
    entry["category"] = category;
    // A path without a token at this lookup still gets an entry, holding only its category.
    if (token != nullptr) {
      const std::string_view var = token->var_ref.view();
      // Strips "var(" and the closing parenthesis: for "var(--x)", 8 characters long, it takes 3
      // characters from position 4, which gives "--x".
      if (var.size() > 5 && var.starts_with("var(") && var.ends_with(")"))
        entry["cssVar"] = var.substr(4, var.size() - 5);
      if (token->raw_value) entry["originalValue"] = token->raw_value->view();
      if (token->description) entry["description"] = token->description->view();
      if (token->deprecated) entry["deprecated"] = true;
      if (token->deprecated_message) entry["deprecatedReason"] = token->deprecated_message->view();
      if (token->raw_value) {
        const std::string_view raw = trim(token->raw_value->view());
        // A token counts as semantic when its raw value is one reference in braces and nothing
        // else. "{colors.red}" qualifies; "{a} {b}" does not, since a second opening brace is
        // found inside, and "{}" is too short.
        if (raw.size() >= 3 && raw.front() == '{' && raw.back() == '}' &&
            raw.substr(1, raw.size() - 2).find('{') == std::string_view::npos) {
          entry["semantic"] = true;
        }
      }
    }
    json_push_member(token_entries, std::string(path), std::move(entry));
  }
  spec["tokens"] = std::move(token_entries);

  Json conditions = Json::object();
  for (const auto& [name, query] : config.conditions) {
    // Conditions are listed under the name with a leading underscore, and one with an empty name
    // is skipped.
    if (!name.empty()) json_push_member(conditions, "_" + name, condition_query_to_json(query));
  }
  spec["conditions"] = std::move(conditions);

  Json themes = Json::object();
  for (const auto& [name, theme] : config.themes) {
    Json entry = Json::object();
    entry["id"] = "korvo-theme-" + name;
    entry["selector"] = "[data-korvo-theme=" + name + "]";
    json_push_member(themes, name, std::move(entry));
  }
  spec["themes"] = std::move(themes);

  std::vector<Json> values;
  if (!listed.empty()) {
    for (const DesignToken& token : dictionary.tokens()) {
      // Tokens with a condition are included here, so one path can have several values: the plain
      // one and one for each theme or condition.
      if (listed.contains(token.path.view())) values.push_back(token_spec_entry(token, config, dictionary, listed));
    }
  }
  // A missing member reads as empty text, which sorts first. The members asked for must be
  // strings, because get_ref throws on any other type.
  const auto text_of = [](const Json& entry, const char* key) -> std::string_view {
    const auto it = entry.find(key);
    return it != entry.end() ? std::string_view(it->get_ref<const std::string&>()) : std::string_view();
  };
  // Orders by path, then theme, then condition, so the plain value of a token comes before its
  // themed ones; full ties keep the dictionary's order. The key is built anew in each comparison,
  // since its views point into entries that the sort moves around.
  std::stable_sort(values.begin(), values.end(), [&](const Json& a, const Json& b) {
    const auto key = [&](const Json& e) {
      return std::make_tuple(text_of(e, "token"), text_of(e, "theme"), text_of(e, "condition"));
    };
    return key(a) < key(b);
  });
  spec["values"] = Json(std::move(values));

  // Takes the names by value, so sorting leaves the type data unchanged.
  auto sorted_names = [](std::vector<std::string> names) {
    std::stable_sort(names.begin(), names.end());
    return names;
  };
  // From here on a section without content is left out, whereas the sections above, from
  // "categories" to "values", are present even when empty.
  if (!type_data.tokens.color_palettes.empty()) spec["colorPalettes"] = sorted_names(type_data.tokens.color_palettes);
  if (!type_data.keyframe_names.empty()) spec["keyframes"] = sorted_names(type_data.keyframe_names);
  if (std::optional<Json> styles = styles_json(config.theme.text_styles)) spec["textStyles"] = std::move(*styles);
  if (std::optional<Json> styles = styles_json(config.theme.layer_styles)) spec["layerStyles"] = std::move(*styles);
  if (std::optional<Json> styles = styles_json(config.theme.animation_styles)) {
    spec["animationStyles"] = std::move(*styles);
  }
  if (!type_data.recipes.recipes.empty()) {
    Json recipes = Json::object();
    for (const auto& [name, view] : type_data.recipes.recipes) {
      // The type data decides which recipes are listed; the configuration only adds details, and
      // find_in gives null where it has none.
      json_push_member(recipes, name, recipe_json(view, find_in(config.theme.recipes, name), nullptr));
    }
    spec["recipes"] = std::move(recipes);
  }
  if (!type_data.recipes.slot_recipes.empty()) {
    Json recipes = Json::object();
    for (const auto& [name, view] : type_data.recipes.slot_recipes) {
      // Passing the slots makes recipe_json write a "slots" member, even if the list is empty.
      json_push_member(recipes, name, recipe_json(view, find_in(config.theme.slot_recipes, name), &view.slots));
    }
    spec["slotRecipes"] = std::move(recipes);
  }
  if (!type_data.patterns.empty()) {
    Json patterns = Json::object();
    for (const auto& [name, view] : type_data.patterns) {
      json_push_member(patterns, name, pattern_json(view, find_in(config.patterns, name)));
    }
    spec["patterns"] = std::move(patterns);
  }
  return spec;
}

}  // namespace korvo::codegen
