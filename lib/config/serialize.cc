/*
 * Turns the typed configuration records into JSON objects with their members in a fixed order.
 * Builder functions return the Json for one record, and the exported functions either store such a
 * value under a key of the caller's object or return it. Walks whose nesting depends on the data
 * (token trees, semantic values, conditions, variant selections) share a Writer: past the depth
 * bound they put null in place, mark the Writer as failed and go on. The exported function must
 * therefore check the mark before it hands out the value. Extra members of a record are written
 * after its declared ones, and an extra with a declared name replaces that value where it stands.
 */
#include "lib/config/serialize.h"

#include <algorithm>
#include <utility>

#include "lib/config/read_rules.h"
#include "lib/config/token_value_json.h"
#include "lib/shared/limits.h"

namespace korvo::config {
namespace {

// One write: the nesting depth of the typed walk, and whether it went past the
// bound (the value built then is discarded by the caller).
struct Writer {
  uint32_t depth = 0;
  // Goes from false to true and is not reset, so one branch that went too deep fails the whole
  // write, even when its siblings succeed afterwards.
  bool failed = false;
};

// Counts one level of typed nesting; false (and the write failed) past the bound.
class Level {
 public:
  // Keep a Level as a named local until the nested values are built, as the walks below do: the
  // level it counts belongs to that scope. The body runs after guard_ is set up, so the mark is
  // made as soon as the bound is passed.
  explicit Level(Writer& w) : w_(w), guard_(w.depth) {
    if (guard_.exceeded()) w_.failed = true;
  }
  // A walk must ask this right after creating the Level and return without descending when it is
  // false; otherwise the recursion would go on past the bound.
  bool ok() const { return !guard_.exceeded(); }

 private:
  Writer& w_;
  DepthGuard guard_;
};

// The mark wins over the value, so the nulls put in place of refused branches do not reach the
// caller.
template <class T>
Result<T> finish(const Writer& w, T value) {
  if (w.failed) return recursion_limit_exceeded();
  return value;
}

Result<void> finish(const Writer& w) {
  if (w.failed) return recursion_limit_exceeded();
  return {};
}

// The members as the vector they are stored in, for positional access.
std::vector<std::pair<const std::string, Json>>& members_of(Json& object) {
  // Anything other than an object, such as null or an array, is replaced by an empty object and
  // its content is lost; get_ref would throw on it. Keys are const in the stored pairs, so only
  // the second half of a member can be assigned.
  if (!object.is_object()) object = Json::object();
  return object.get_ref<Json::object_t&>();
}

// An empty object with room for its members: a growing object copies (does
// not move) the members it holds, whole subtrees included, so every object
// is sized before it is filled.
Json object_of(size_t capacity) {
  // The capacity is not a limit: pushing more members works but brings the copying back. The copy
  // comes from the const key in each pair, which keeps a vector from moving its elements when it
  // grows.
  Json out = Json::object();
  out.get_ref<Json::object_t&>().reserve(capacity);
  return out;
}

// Sets `key` among the first `limit` members, else appends it: the declared
// members of a record are few, so the extra members after them stay linear.
void put_member(Json& object, std::string_view key, Json value, size_t limit) {
  auto& members = members_of(object);
  limit = std::min(limit, members.size());
  for (size_t i = 0; i < limit; ++i) {
    if (members[i].first == key) {
      members[i].second = std::move(value);
      return;
    }
  }
  // Reached when no compared name is equal. Names past `limit` are not looked at, so callers that
  // pass a smaller limit must bring names that are unique among themselves.
  members.emplace_back(std::string(key), std::move(value));
}

void set_member(Json& object, std::string_view key, Json value) {
  // The cast gives the largest size_t, so every member is compared, and a second call with the
  // same key replaces the first value in place.
  put_member(object, key, std::move(value), static_cast<size_t>(-1));
}

Json string_list_json(const std::vector<std::string>& list) {
  Json out = Json::array();
  out.get_ref<Json::array_t&>().reserve(list.size());
  for (const auto& s : list) out.push_back(s);
  return out;
}

// A text that is not set is written as null, so its key stays in the output; an empty text is
// written as "".
Json optional_str_json(const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); }

Json string_map_json(const SortedMap<std::string>& map) {
  Json out = object_of(map.size());
  for (const auto& [name, value] : map) json_push_member(out, name, value);
  return out;
}

Json deprecated_json(const std::optional<Deprecated>& value) {
  if (!value) return nullptr;
  // A flag of false is written as false and not as null, which keeps it apart from a mark that is
  // not set.
  if (const bool* flag = std::get_if<bool>(&*value)) return *flag;
  return std::get<std::string>(*value);
}

Json jsx_specifier_list_json(const std::vector<JsxSpecifier>& list) {
  Json out = Json::array();
  for (const auto& s : list) out.push_back(serialize_jsx_specifier(s));
  return out;
}

Json callback_ref_json(const std::optional<CallbackRef>& value) {
  if (!value) return nullptr;
  Json out = object_of(2);
  json_push_member(out, "kind", value->kind);
  json_push_member(out, "id", optional_str_json(value->id));
  return out;
}

// ---- Token trees.

Json plain_json(const std::string& v) { return v; }
// With the string overload above, these give the templates below one name for turning a leaf into
// JSON, chosen by the value's type. A further leaf type needs an overload of its own here.
Json plain_json(const StringOrNumber& v) { return string_or_number_to_json(v); }
Json plain_json(const FontValue& v) { return font_value_to_json(v); }
Json plain_json(const ShadowValue& v) { return serialize_shadow_value(v); }
Json plain_json(const BorderValue& v) { return serialize_border_value(v); }
Json plain_json(const EasingValue& v) { return serialize_easing_value(v); }
Json plain_json(const GradientValue& v) { return serialize_gradient_value(v); }
Json plain_json(const AssetValue& v) { return serialize_asset_value(v); }

// Plain values add no typed nesting, so the Writer is unused; it is in the signature so that
// entry_json can call value_json the same way for plain and semantic values. The overload below is
// more specialized and is picked for SemanticValue.
template <class T>
Json value_json(const T& value, Writer&) {
  return plain_json(value);
}

template <class T>
Json value_json(const SemanticValue<T>& value, Writer& w) {
  // A plain value counts no level. A value with `dark` holding a map with `hover` holding a plain
  // value counts two, one for each map, on top of the token groups around it.
  if (const T* plain = value.plain()) return plain_json(*plain);
  Level level(w);
  if (!level.ok()) return nullptr;
  Json out = object_of(value.conditions()->size());
  for (const auto& [condition, nested] : *value.conditions()) json_push_member(out, condition, value_json(nested, w));
  return out;
}

template <class V>
Json entry_json(const TokenEntry<V>& entry, Writer& w) {
  Json out = object_of(5);
  json_push_member(out, "value", value_json(entry.value, w));
  json_push_member(out, "description", optional_str_json(entry.description));
  json_push_member(out, "type", optional_str_json(entry.type));
  json_push_member(out, "deprecated", deprecated_json(entry.deprecated));
  // Extensions that are not set give null, while a set but empty map gives {}. The key is written
  // in both cases.
  Json extensions = nullptr;
  if (entry.extensions) {
    extensions = object_of(entry.extensions->size());
    for (const auto& [key, value] : *entry.extensions) json_push_member(extensions, key, value);
  }
  json_push_member(out, "extensions", std::move(extensions));
  return out;
}

template <class V>
Json token_tree_json(const TokenMap<V>& tree, Writer& w) {
  // The category map itself is a level: a category with the group `red` that holds the entry `500`
  // counts two. Entries count none of their own.
  Level level(w);
  if (!level.ok()) return nullptr;
  Json out = object_of(tree.size());
  for (const auto& [name, node] : tree) {
    if (const auto* entry = node.entry()) {
      json_push_member(out, name, entry_json(*entry, w));
    } else {
      json_push_member(out, name, token_tree_json(*node.group(), w));
    }
  }
  return out;
}

template <template <class> class W>
Json token_categories_json(const TokenCategories<W>& record, Writer& w) {
  Json out = object_of(kTokenCategoryKeys.size() + record.custom_categories.size());
  for_each_category(record, [&](std::string_view key, const auto& category) {
    json_push_member(out, std::string(key), token_tree_json(category, w));
  });
  // Taken after the declared categories and before the custom ones. put_member then compares a
  // custom name with the declared names alone: one that matches replaces that category in place,
  // and the cost per custom category does not grow with their number.
  const size_t declared = out.size();
  for (const auto& [name, category] : record.custom_categories) {
    put_member(out, name, token_tree_json(category, w), declared);
  }
  return out;
}

Json themes_json(const SortedMap<ThemeVariant>& themes, Writer& w) {
  Json out = object_of(themes.size());
  for (const auto& [name, variant] : themes) {
    // The theme object and the record of categories have a fixed depth and count no level;
    // counting starts inside the token trees.
    Json theme = object_of(2);
    json_push_member(theme, "tokens", token_categories_json(variant.tokens, w));
    json_push_member(theme, "semanticTokens", token_categories_json(variant.semantic_tokens, w));
    json_push_member(out, name, std::move(theme));
  }
  return out;
}

// ---- Conditions.

Json condition_map_json(const SortedMap<ConditionQuery>& conditions, Writer& w) {
  // Each block of conditions is one level: {"a": "x", "b": {"c": "y"}} counts two, the outer map
  // and `b`.
  Level level(w);
  if (!level.ok()) return nullptr;
  Json out = object_of(conditions.size());
  for (const auto& [name, query] : conditions) {
    if (const std::string* text = query.text()) {
      json_push_member(out, name, *text);
    } else {
      json_push_member(out, name, condition_map_json(*query.block(), w));
    }
  }
  return out;
}

// ---- Utilities, patterns and recipes.

Json utility_json(const UtilityConfig& u) {
  // Seven declared members plus the extras, matching the pushes below; the number has to follow
  // when a member is added, or the object grows and copies what it holds.
  Json out = object_of(7 + u.extra.size());
  json_push_member(out, "className", optional_str_json(u.class_name));
  json_push_member(out, "layer", optional_str_json(u.layer));
  json_push_member(out, "deprecated", u.deprecated);
  Json shorthand = nullptr;
  if (u.shorthand) {
    if (const auto* text = std::get_if<std::string>(&*u.shorthand)) {
      shorthand = *text;
    } else {
      shorthand = string_list_json(std::get<std::vector<std::string>>(*u.shorthand));
    }
  }
  json_push_member(out, "shorthand", std::move(shorthand));
  Json values = nullptr;
  if (u.values) {
    // The cases follow the order of the variant's alternatives, so reordering those means changing
    // these numbers. Case 1 is a list of strings and the default is a map of JSON values.
    switch (u.values->index()) {
      case 0: values = std::get<0>(*u.values); break;
      case 1: values = string_list_json(std::get<1>(*u.values)); break;
      default: values = serialize_json_map_json(std::get<2>(*u.values)); break;
    }
  }
  json_push_member(out, "values", std::move(values));
  json_push_member(out, "transform", callback_ref_json(u.transform));
  json_push_member(out, "property", optional_str_json(u.property));
  // Must come last: the members present at this point count as the declared ones. An extra named
  // `layer` then replaces the value above instead of adding a second `layer`.
  serialize_entry_list_json(out, u.extra);
  return out;
}

Json pattern_property_json(const PatternPropertyConfig& p) {
  Json out = object_of(4 + p.extra.size());
  json_push_member(out, "type", optional_str_json(p.type));
  // A value that is not set and a stored null come out alike.
  json_push_member(out, "value", p.value ? *p.value : Json(nullptr));
  json_push_member(out, "property", optional_str_json(p.property));
  json_push_member(out, "description", optional_str_json(p.description));
  serialize_entry_list_json(out, p.extra);
  return out;
}

Json pattern_json(const PatternConfig& p) {
  // No Writer is passed down to patterns or utilities: their typed nesting is fixed, and free-form
  // values are copied in whole.
  Json out = object_of(9 + p.extra.size());
  json_push_member(out, "jsxName", optional_str_json(p.jsx_name));
  json_push_member(out, "jsx", jsx_specifier_list_json(p.jsx));
  Json properties = object_of(p.properties.size());
  for (const auto& [name, property] : p.properties) json_push_member(properties, name, pattern_property_json(property));
  json_push_member(out, "properties", std::move(properties));
  json_push_member(out, "defaultValues", p.default_values ? *p.default_values : Json(nullptr));
  json_push_member(out, "transform", callback_ref_json(p.transform));
  json_push_member(out, "codegenSource", optional_str_json(p.codegen_source));
  json_push_member(out, "strict", p.strict);
  json_push_member(out, "blocklist", string_list_json(p.blocklist));
  json_push_member(out, "deprecated", deprecated_json(p.deprecated));
  serialize_entry_list_json(out, p.extra);
  return out;
}

Json variant_selection_json(const VariantSelection& selection, Writer& w) {
  switch (selection.value.index()) {
    // The numbers follow the variant's alternatives. Just the list form, index 3, nests and counts
    // a level: ["a", ["b"]] counts two. The other forms enter no Level.
    case 0: return std::get<0>(selection.value);
    case 1: return float_to_json(std::get<1>(selection.value));
    case 2: return std::get<2>(selection.value);
    default: {
      Level level(w);
      if (!level.ok()) return nullptr;
      Json out = Json::array();
      for (const auto& element : std::get<3>(selection.value)) out.push_back(variant_selection_json(element, w));
      return out;
    }
  }
}

Json compound_variants_json(const std::vector<CompoundVariantConfig>& variants, Writer& w) {
  Json out = Json::array();
  for (const auto& compound : variants) {
    Json c = object_of(2 + compound.selections.size());
    json_push_member(c, "css", compound.css);
    json_push_member(c, "className", optional_str_json(compound.class_name));
    for (const auto& [name, selection] : compound.selections) {
      // The limit of 2 covers `css` and `className`, pushed just before. A selection named `size`
      // is appended without a look at earlier selections, while one named `css` would replace the
      // style.
      put_member(c, name, variant_selection_json(selection, w), 2);
    }
    out.push_back(std::move(c));
  }
  return out;
}

Json recipe_json(const RecipeConfig& r, Writer& w) {
  Json out = object_of(9 + r.extra.size());
  json_push_member(out, "className", optional_str_json(r.class_name));
  json_push_member(out, "jsx", jsx_specifier_list_json(r.jsx));
  json_push_member(out, "slots", string_list_json(r.slots));
  json_push_member(out, "base", r.base ? *r.base : Json(nullptr));
  // Variant name, then option name, then style: two fixed layers, so no Level is needed. A variant
  // without options is written as {}.
  Json variants = object_of(r.variants.size());
  for (const auto& [name, options] : r.variants) {
    Json o = object_of(options.size());
    for (const auto& [option, style] : options) json_push_member(o, option, style);
    json_push_member(variants, name, std::move(o));
  }
  json_push_member(out, "variants", std::move(variants));
  Json defaults = object_of(r.default_variants.size());
  // Unlike the styles, selections may hold nested lists, which is why recipes need the Writer.
  for (const auto& [name, selection] : r.default_variants) {
    json_push_member(defaults, name, variant_selection_json(selection, w));
  }
  json_push_member(out, "defaultVariants", std::move(defaults));
  json_push_member(out, "compoundVariants", compound_variants_json(r.compound_variants, w));
  json_push_member(out, "deprecated", deprecated_json(r.deprecated));
  json_push_member(out, "staticCss", r.static_css);
  serialize_entry_list_json(out, r.extra);
  return out;
}

Json recipes_json(const SortedMap<RecipeConfig>& recipes, Writer& w) {
  Json out = object_of(recipes.size());
  for (const auto& [name, recipe] : recipes) json_push_member(out, name, recipe_json(recipe, w));
  return out;
}

// ---- Theme and the small top-level records.

Json theme_json(const Theme& t, Writer& w) {
  // Room for 14 members, counting `positionTry`, which may be left out, and `colorPalette`, which
  // its own writer adds at the end.
  Json out = object_of(14);
  json_push_member(out, "breakpoints", string_map_json(t.breakpoints));
  json_push_member(out, "containers", string_map_json(t.containers));
  json_push_member(out, "containerNames", string_list_json(t.container_names));
  json_push_member(out, "keyframes", t.keyframes);
  json_push_member(out, "tokens", token_categories_json(t.tokens, w));
  json_push_member(out, "semanticTokens", token_categories_json(t.semantic_tokens, w));
  json_push_member(out, "textStyles", t.text_styles);
  json_push_member(out, "layerStyles", t.layer_styles);
  json_push_member(out, "animationStyles", t.animation_styles);
  json_push_member(out, "viewTransitions", serialize_json_map_json(t.view_transitions));
  // The other maps here are written even when empty; this one then leaves no key.
  if (!t.position_try.empty()) json_push_member(out, "positionTry", serialize_json_map_json(t.position_try));
  json_push_member(out, "recipes", recipes_json(t.recipes, w));
  json_push_member(out, "slotRecipes", recipes_json(t.slot_recipes, w));
  serialize_color_palette_json(out, t.color_palette);
  return out;
}

Json jsx_match_rule_json(const JsxMatchTagRule& rule) {
  Json out = object_of(4);
  json_push_member(out, "tag", rule.tag ? serialize_jsx_specifier(*rule.tag) : Json(nullptr));
  json_push_member(out, "from", rule.from ? serialize_jsx_specifier(*rule.from) : Json(nullptr));
  json_push_member(out, "props", rule.props ? string_list_json(*rule.props) : Json(nullptr));
  json_push_member(out, "ignore", rule.ignore);
  return out;
}

std::string_view jsx_framework_text(const JsxFramework& f) {
  switch (f.kind) {
    case JsxFrameworkKind::kReact: return "react";
    case JsxFrameworkKind::kSolid: return "solid";
    case JsxFrameworkKind::kPreact: return "preact";
    case JsxFrameworkKind::kVue: return "vue";
    // Any other kind carries its own text. The view points at the text of `f`, so it must be
    // copied while `f` lives, as serialize_jsx_framework_json does.
    default: return f.name;
  }
}

}  // namespace

// ---- Field writers.

void serialize_str_field_json(Json& object, std::string_view key, const std::string& value) {
  // Like the other field writers, this goes through set_member: an existing key gets the new value
  // in place, and a Json that is not an object first becomes an empty one.
  set_member(object, key, value);
}
void serialize_optional_str_json(Json& object, std::string_view key, const std::optional<std::string>& value) {
  set_member(object, key, optional_str_json(value));
}
void serialize_bool_field_json(Json& object, std::string_view key, bool value) { set_member(object, key, value); }
void serialize_optional_bool_json(Json& object, std::string_view key, const std::optional<bool>& value) {
  set_member(object, key, value ? Json(*value) : Json(nullptr));
}
void serialize_string_list_json(Json& object, std::string_view key, const std::vector<std::string>& value) {
  set_member(object, key, string_list_json(value));
}
void serialize_value_field_json(Json& object, std::string_view key, const Json& value) {
  set_member(object, key, value);
}
void serialize_optional_value_json(Json& object, std::string_view key, const std::optional<Json>& value) {
  set_member(object, key, value ? *value : Json(nullptr));
}
void serialize_string_map_field_json(Json& object, std::string_view key, const SortedMap<std::string>& value) {
  set_member(object, key, string_map_json(value));
}
void serialize_json_map_field_json(Json& object, std::string_view key, const SortedMap<Json>& value) {
  set_member(object, key, serialize_json_map_json(value));
}
Json serialize_json_map_json(const SortedMap<Json>& value) {
  Json out = object_of(value.size());
  for (const auto& [name, v] : value) json_push_member(out, name, v);
  return out;
}
void serialize_entry_list_json(Json& object, const JsonMap& extra) {
  auto& members = members_of(object);
  // Fixed before the loop so that it does not count the extras as they are added. With members a
  // and b and extras b = 1 and c = 2, the result is a, b = 1, c = 2.
  const size_t declared = members.size();
  members.reserve(declared + extra.size());
  for (const auto& [name, value] : extra) put_member(object, name, value, declared);
}

// ---- Shared writers.

void serialize_deprecated_field(Json& object, const std::optional<Deprecated>& value) {
  set_member(object, "deprecated", deprecated_json(value));
}

Json serialize_jsx_specifier(const JsxSpecifier& value) {
  if (const auto* name = std::get_if<std::string>(&value)) return *name;
  const auto& regex = std::get<SerializedRegex>(value);
  Json out = object_of(3);
  json_push_member(out, "kind", regex.kind);
  json_push_member(out, "source", regex.source);
  json_push_member(out, "flags", regex.flags);
  return out;
}

void serialize_jsx_field(Json& object, const std::vector<JsxSpecifier>& value) {
  set_member(object, "jsx", jsx_specifier_list_json(value));
}

Json serialize_jsx_style_props(JsxStyleProps value) { return std::string(jsx_style_props_name(value)); }

void serialize_jsx_style_props(Json& object, const std::optional<JsxStyleProps>& value) {
  set_member(object, "jsxStyleProps", value ? serialize_jsx_style_props(*value) : Json(nullptr));
}

void serialize_import_map_field(Json& object, const std::optional<ImportMap>& value) {
  Json out = nullptr;
  // With a value, all five lists are written, empty ones as []; without one, the whole member is
  // null.
  if (value) {
    out = object_of(5);
    json_push_member(out, "css", string_list_json(value->css));
    json_push_member(out, "recipe", string_list_json(value->recipe));
    json_push_member(out, "pattern", string_list_json(value->pattern));
    json_push_member(out, "jsx", string_list_json(value->jsx));
    json_push_member(out, "tokens", string_list_json(value->tokens));
  }
  set_member(object, "importMap", std::move(out));
}

void serialize_kind_tag(Json& object, std::string_view kind) { set_member(object, "kind", std::string(kind)); }

void serialize_callback_ref_json(Json& object, const std::optional<CallbackRef>& value) {
  set_member(object, "transform", callback_ref_json(value));
}

// ---- Top-level records.

void serialize_jsx_framework_json(Json& object, const std::optional<JsxFramework>& value) {
  set_member(object, "jsxFramework", value ? Json(std::string(jsx_framework_text(*value))) : Json(nullptr));
}

void serialize_jsx_match_json(Json& object, const std::vector<JsxMatchTagRule>& rules) {
  Json out = Json::array();
  for (const auto& rule : rules) out.push_back(jsx_match_rule_json(rule));
  set_member(object, "jsxMatchTag", std::move(out));
}

Result<void> serialize_theme_json(Json& object, const Theme& theme) {
  Writer w;
  Json value = theme_json(theme, w);
  // Checked before set_member, so on failure the caller's object is left as it was. The other
  // writers that return Result<void> keep the same order.
  if (w.failed) return finish(w);
  set_member(object, "theme", std::move(value));
  return {};
}

Result<Json> serialize_condition_map_json(const SortedMap<ConditionQuery>& conditions) {
  Writer w;
  Json value = condition_map_json(conditions, w);
  return finish(w, std::move(value));
}

Result<void> serialize_conditions_json(Json& object, const SortedMap<ConditionQuery>& conditions) {
  auto value = serialize_condition_map_json(conditions);
  if (!value.ok()) return std::move(value).error();
  set_member(object, "conditions", std::move(value).value());
  return {};
}

void serialize_prefix_json(Json& object, const PrefixConfig& value) {
  // Stays null when the value holds neither a text nor options. With options, both keys are
  // written, and a part that is not set is null.
  Json out = nullptr;
  if (const auto* text = std::get_if<std::string>(&value)) {
    out = *text;
  } else if (const auto* options = std::get_if<PrefixOptions>(&value)) {
    out = object_of(2);
    json_push_member(out, "className", optional_str_json(options->class_name));
    json_push_member(out, "cssVar", optional_str_json(options->css_var));
  }
  set_member(object, "prefix", std::move(out));
}

void serialize_hash_json(Json& object, const HashConfig& value) {
  Json out = nullptr;
  if (const bool* flag = std::get_if<bool>(&value)) {
    out = *flag;
  } else if (const auto* options = std::get_if<HashOptions>(&value)) {
    out = object_of(2);
    json_push_member(out, "cssVar", options->css_var);
    json_push_member(out, "className", options->class_name);
  }
  set_member(object, "hash", std::move(out));
}

void serialize_cascade_layers_json(Json& object, const CascadeLayers& value) {
  Json out = object_of(5);
  json_push_member(out, "reset", value.reset);
  json_push_member(out, "base", value.base);
  json_push_member(out, "tokens", value.tokens);
  json_push_member(out, "recipes", value.recipes);
  json_push_member(out, "utilities", value.utilities);
  set_member(object, "layers", std::move(out));
}

void serialize_preflight_json(Json& object, const PreflightConfig& value) {
  Json out;
  if (const bool* flag = std::get_if<bool>(&value)) {
    out = *flag;
  } else {
    const auto& options = std::get<PreflightOptions>(value);
    out = object_of(2);
    // Parts that are not set are left out rather than written as null, unlike in the prefix above,
    // so options with neither part give {}.
    if (options.scope) json_push_member(out, "scope", *options.scope);
    if (options.level) json_push_member(out, "level", std::string(preflight_level_name(*options.level)));
  }
  set_member(object, "preflight", std::move(out));
}

void serialize_optimize_json(Json& object, const OptimizeConfig& value) {
  Json out = object_of(5);
  json_push_member(out, "removeUnusedTokens", value.remove_unused_tokens);
  json_push_member(out, "removeUnusedKeyframes", value.remove_unused_keyframes);
  json_push_member(out, "smartCompoundVariants", value.smart_compound_variants);
  json_push_member(out, "treeshakeDesignSystem", value.treeshake_design_system);
  json_push_member(out, "propertyFallback", value.property_fallback);
  set_member(object, "optimize", std::move(out));
}

void serialize_out_extension_json(Json& object, OutExtension value) {
  set_member(object, "outExtension", std::string(out_extension_name(value)));
}

void serialize_validation_json(Json& object, ValidationMode value) {
  set_member(object, "validation", std::string(validation_mode_name(value)));
}

void serialize_color_palette_json(Json& object, const ColorPaletteOptions& value) {
  Json out = object_of(3);
  json_push_member(out, "enabled", value.enabled ? Json(*value.enabled) : Json(nullptr));
  json_push_member(out, "include", string_list_json(value.include));
  json_push_member(out, "exclude", string_list_json(value.exclude));
  set_member(object, "colorPalette", std::move(out));
}

// ---- Utilities, patterns and recipes.

void serialize_utilities_json(Json& object, const SortedMap<UtilityConfig>& utilities) {
  Json out = object_of(utilities.size());
  for (const auto& [name, utility] : utilities) json_push_member(out, name, utility_json(utility));
  set_member(object, "utilities", std::move(out));
}

void serialize_patterns_json(Json& object, const SortedMap<PatternConfig>& patterns) {
  Json out = object_of(patterns.size());
  for (const auto& [name, pattern] : patterns) json_push_member(out, name, pattern_json(pattern));
  set_member(object, "patterns", std::move(out));
}

Result<void> serialize_recipes_json(Json& object, std::string_view key, const SortedMap<RecipeConfig>& recipes) {
  Writer w;
  Json value = recipes_json(recipes, w);
  if (w.failed) return finish(w);
  set_member(object, key, std::move(value));
  return {};
}

Result<void> serialize_compound_variants_json(Json& object, const std::vector<CompoundVariantConfig>& variants) {
  Writer w;
  Json value = compound_variants_json(variants, w);
  if (w.failed) return finish(w);
  set_member(object, "compoundVariants", std::move(value));
  return {};
}

// A selection that is not a list enters no Level, so the write can fail only for nested lists.
Result<Json> serialize_variant_selection_json(const VariantSelection& value) {
  Writer w;
  Json out = variant_selection_json(value, w);
  return finish(w, std::move(out));
}

// ---- Token trees.

Result<void> serialize_tokens_json(Json& object, const Tokens& tokens) {
  Writer w;
  Json value = token_categories_json(tokens, w);
  if (w.failed) return finish(w);
  set_member(object, "tokens", std::move(value));
  return {};
}

Result<void> serialize_semantic_tokens_json(Json& object, const SemanticTokens& tokens) {
  Writer w;
  // The same walk as for plain tokens; here conditions inside the values add to the depth reached
  // in the groups.
  Json value = token_categories_json(tokens, w);
  if (w.failed) return finish(w);
  set_member(object, "semanticTokens", std::move(value));
  return {};
}

Result<void> serialize_themes_json(Json& object, const SortedMap<ThemeVariant>& themes) {
  Writer w;
  // One Writer covers the themes together, so a single theme nested too deep fails them all and
  // `themes` is not set.
  Json value = themes_json(themes, w);
  if (w.failed) return finish(w);
  set_member(object, "themes", std::move(value));
  return {};
}

// ---- The whole configuration.

Result<Json> serialize_user_config(const UserConfig& c) {
  // One Writer serves the theme, the conditions and the themes, and is asked once at the end.
  // Their builders are called directly instead of the exported writers, which would each start a
  // Writer of their own.
  Writer w;
  // 33 counts every declared member, including `designSystem` and `jsxMatchTag`, which may be left
  // out. Members appear in the order of the calls below: the writers that use set_member find no
  // such key yet and append.
  Json out = object_of(33 + c.extra.size());
  json_push_member(out, "cwd", c.cwd);
  json_push_member(out, "outdir", c.outdir);
  json_push_member(out, "include", string_list_json(c.include));
  json_push_member(out, "exclude", string_list_json(c.exclude));
  serialize_import_map_field(out, c.import_map);
  // Left out when not set, while other optional members such as `importMap` are written as null.
  if (c.design_system) json_push_member(out, "designSystem", *c.design_system);
  serialize_jsx_framework_json(out, c.jsx_framework);
  json_push_member(out, "jsxFactory", c.jsx_factory);
  serialize_jsx_style_props(out, c.jsx_style_props);
  if (!c.jsx_match_tag.empty()) serialize_jsx_match_json(out, c.jsx_match_tag);
  json_push_member(out, "theme", theme_json(c.theme, w));
  json_push_member(out, "conditions", condition_map_json(c.conditions, w));
  serialize_utilities_json(out, c.utilities);
  json_push_member(out, "utilityGlobalVars", string_map_json(c.utility_global_vars));
  serialize_patterns_json(out, c.patterns);
  serialize_prefix_json(out, c.prefix);
  serialize_hash_json(out, c.hash);
  json_push_member(out, "shorthands", c.shorthands);
  json_push_member(out, "separator", c.separator);
  json_push_member(out, "staticCss", c.static_css);
  json_push_member(out, "globalCss", c.global_css);
  json_push_member(out, "globalVars", c.global_vars);
  json_push_member(out, "cssVarRoot", c.css_var_root);
  json_push_member(out, "globalFontface", c.global_fontface);
  json_push_member(out, "themes", themes_json(c.themes, w));
  serialize_cascade_layers_json(out, c.layers);
  serialize_preflight_json(out, c.preflight);
  serialize_optimize_json(out, c.optimize);
  serialize_out_extension_json(out, c.out_extension);
  json_push_member(out, "forceImportExtension", c.force_import_extension);
  json_push_member(out, "strictTokens", c.strict_tokens);
  json_push_member(out, "strictPropertyValues", c.strict_property_values);
  serialize_validation_json(out, c.validation);
  // Last, so that the declared members are complete when the extras are compared with them; an
  // extra named `cwd` replaces the value written above.
  serialize_entry_list_json(out, c.extra);
  // A failure does not stop the work early: the object is completed and then dropped here in
  // favour of the error.
  return finish(w, std::move(out));
}

}  // namespace korvo::config
