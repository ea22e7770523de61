#include "lib/transform/js.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "absl/container/flat_hash_set.h"

#include "lib/shared/json.h"
#include "lib/shared/str_cat.h"
#include "lib/shared/text.h"
#include "lib/shared/utf8.h"
#include "lib/system/inline_recipe.h"
#include "lib/system/recipe_index.h"
#include "lib/system/style_encoding.h"
#include "lib/transform/style_lower.h"
#include "lib/utility/registry.h"

namespace korvo::transform {
namespace {

using recipes::DefaultVariants;
using recipes::VariantSelections;

void push_unique(std::vector<std::string>& names, std::string_view name) {
  for (const std::string& n : names) {
    if (n == name) return;
  }
  names.emplace_back(name);
}

// The variables of the generated function: the variant names, then every
// compound key, then every default-variant name, each once.
template <class Variants, class Compounds>
std::vector<std::string> variant_variables(const Variants& variants, const Compounds& compounds,
                                           const DefaultVariants& defaults) {
  std::vector<std::string> names;
  for (const auto& variant : variants) push_unique(names, variant.first);
  for (const auto& compound : compounds) {
    for (const auto& selection : compound.selections) push_unique(names, selection.first);
  }
  for (const auto& entry : defaults) push_unique(names, entry.first);
  return names;
}

std::optional<size_t> variable_index(const std::vector<std::string>& variables, std::string_view name) {
  for (size_t i = 0; i < variables.size(); ++i) {
    if (variables[i] == name) return i;
  }
  return std::nullopt;
}

std::string emit_default_variant_prelude(const std::vector<std::string>& variables, const DefaultVariants& defaults) {
  std::string out;
  for (size_t i = 0; i < variables.size(); ++i) {
    std::string fallback = "void 0";
    for (const auto& [name, value] : defaults) {
      if (name == variables[i]) {
        fallback = js_variant_value(value);
        break;
      }
    }
    const std::string p = "_p" + std::to_string(i);
    if (i > 0) out += ' ';
    out += "const " + p + " = p[" + json_quote(variables[i]) + "], v" + std::to_string(i) + " = " + p +
           " === void 0 ? " + fallback + " : " + p + ";";
  }
  return out;
}

std::optional<std::string> emit_compound_condition(const VariantSelections& selections,
                                                   const std::vector<std::string>& variables) {
  if (selections.empty()) return "true";
  std::vector<std::string> parts;
  for (const auto& [name, values] : selections) {
    const std::optional<size_t> i = variable_index(variables, name);
    if (!i) return std::nullopt;
    // By text, as the stylesheet matches: level 1 is the option "1" whether written 1 or '1'.
    const std::string v = cat("String(v", std::to_string(*i), ")");
    const auto text = [](const recipes::VariantValue& value) {
      return single_quote(recipes::variant_value_to_string(value));
    };
    if (values.empty()) {
      parts.emplace_back("false");
    } else if (values.size() == 1) {
      parts.push_back(v + " === " + text(values[0]));
    } else {
      std::vector<std::string> alternatives;
      for (const auto& value : values) alternatives.push_back(v + " === " + text(value));
      parts.push_back(cat("(", join(alternatives, " || "), ")"));
    }
  }
  return join(parts, " && ");
}

std::string variant_keys(const std::vector<std::string>& names) {
  std::vector<std::string> quoted;
  for (const std::string& n : names) quoted.push_back(json_quote(n));
  return cat("[", join(quoted, ", "), "]");
}

template <class Variants>
std::string variant_map(const Variants& variants) {
  std::vector<std::string> entries;
  for (const auto& [name, options] : variants) {
    std::vector<std::string> values;
    for (const auto& option : options) values.push_back(json_quote(option.first));
    entries.push_back(cat(js_property_key(name), ": [", join(values, ", "), "]"));
  }
  return js_object_from_entries(entries);
}

template <class Variants>
std::vector<std::string> variant_names(const Variants& variants) {
  std::vector<std::string> names;
  for (const auto& variant : variants) names.push_back(variant.first);
  return names;
}

// The function around the result expression (a class string, or an object
// of them for a slot recipe).
std::string recipe_arrow(const std::string& prelude, const std::string& result, bool object) {
  if (!prelude.empty()) return cat("(p = {}) => { p ??= {}; ", prelude, " return ", result, "; }");
  return object ? "(p = {}) => (" + result + ")" : "(p = {}) => " + result;
}

bool is_empty_object(const LiteralValue& value) { return value.is_object() && value.entries().empty(); }

void append_static_text(std::string& out, const LiteralValue& value) {
  switch (value.kind()) {
    case LiteralValue::Kind::String: append_json_string(out, value.as_string()); break;
    case LiteralValue::Kind::TokenValue: append_json_string(out, value.token_value()); break;
    case LiteralValue::Kind::Number:
      if (std::isfinite(value.as_number())) {
        push_number(out, value.as_number());
      } else {
        out += "null";
      }
      break;
    case LiteralValue::Kind::Bool: out += value.as_bool() ? "true" : "false"; break;
    case LiteralValue::Kind::Null: out += "null"; break;
    case LiteralValue::Kind::Object: {
      out.push_back('{');
      bool first = true;
      for (const LiteralEntry& e : value.entries()) {
        if (!first) out.push_back(',');
        first = false;
        append_json_string(out, e.key);
        out.push_back(':');
        append_static_text(out, e.value);
      }
      out.push_back('}');
      break;
    }
    case LiteralValue::Kind::Array:
    case LiteralValue::Kind::Conditional: {
      out.push_back('[');
      const auto items = value.is_array() ? value.items() : value.branches();
      for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out.push_back(',');
        append_static_text(out, items[i]);
      }
      out.push_back(']');
      break;
    }
  }
}

const LiteralValue* slot_style(const std::vector<recipes::SlotStyle>& styles, std::string_view slot) {
  for (const auto& [name, style] : styles) {
    if (name == slot) return &style;
  }
  return nullptr;
}

// The part of one variant: the classes of its options keyed by value name,
// picked by the variant's variable; false when an option's classes cannot
// be computed. `style_of` gives an option's style, or null to leave it out.
template <class Options, class StyleOf>
bool push_variant_part(const system::System& system, const Options& options, size_t index, StyleOf style_of,
                       std::vector<ClassPart>& parts) {
  std::vector<std::string> entries;
  for (const auto& option : options) {
    const LiteralValue* style = style_of(option);
    if (style == nullptr) continue;
    std::optional<std::string> classes = style_class_text(system, *style);
    if (!classes) return false;
    if (!classes->empty()) entries.push_back(cat(js_property_key(option.first), ": ", json_quote(*classes)));
  }
  if (!entries.empty()) parts.push_back({cat(js_object_from_entries(entries), "[v", std::to_string(index), "]"), true});
  return true;
}

// The part of one compound variant: the classes of its style (none: no
// part), as the runtime merges the style and reads no className; false when
// those cannot be computed.
bool push_compound_part(const system::System& system, const LiteralValue* style, const VariantSelections& selections,
                        const std::vector<std::string>& variables, std::vector<ClassPart>& parts) {
  std::string classes;
  if (style != nullptr) {
    std::optional<std::string> text = style_class_text(system, *style);
    if (!text) return false;
    classes = std::move(*text);
  }
  if (classes.empty()) return true;
  if (std::optional<std::string> condition = emit_compound_condition(selections, variables)) {
    parts.push_back({cat(*condition, " && ", json_quote(classes)), true});
  }
  return true;
}

// The pieces of one recipe (or of one slot) that the runtime merges into the
// style it writes classes for: the base, one option of each variant, the
// matching compounds. When no two pieces that can apply together touch the
// same declaration or path, the classes of the merge are those of each
// piece, which the function joins.
class RecipePieces {
 public:
  explicit RecipePieces(const system::System& system) : system_(system) {}

  void add_keys(std::optional<StyleKeys> keys) { ok_ = ok_ && keys && insert_disjoint_keys(all_, *keys); }

  // Styles of which at most one applies at a time (null ones are left out).
  void add_choice(std::span<const LiteralValue* const> styles) {
    StyleKeys group;
    for (const LiteralValue* style : styles) {
      if (!ok_ || style == nullptr) continue;
      std::optional<StyleKeys> keys = literal_style_keys(system_, *style);
      if (!keys) {
        ok_ = false;
        return;
      }
      group.declarations.insert(keys->declarations.begin(), keys->declarations.end());
      group.values.insert(keys->values.begin(), keys->values.end());
      group.objects.insert(keys->objects.begin(), keys->objects.end());
    }
    add_keys(std::move(group));
  }

  // The runtime joins the matching compounds' styles key by key before it
  // resolves shorthands, so two compounds must not share a first key either.
  void add_compound(const LiteralValue* style) {
    if (!ok_ || style == nullptr) return;
    if (style->is_object()) {
      for (const LiteralEntry& e : style->entries()) {
        const std::string top(encoder_top_key(e.key));
        if (!compound_keys_.insert(top).second) ok_ = false;
      }
    }
    add_keys(literal_style_keys(system_, *style));
  }

  bool independent() const { return ok_; }

 private:
  std::string_view encoder_top_key(std::string_view key) const {
    const utility::UtilityRegistry* utilities = system_.utilities();
    return utilities ? utility::resolve_shorthand(*utilities, key) : key;
  }

  const system::System& system_;
  StyleKeys all_;
  absl::flat_hash_set<std::string> compound_keys_;
  bool ok_ = true;
};

bool slot_pieces_independent(const system::System& system, const recipes::SlotRecipe& recipe, std::string_view slot) {
  RecipePieces pieces(system);
  if (const LiteralValue* base = slot_style(recipe.base, slot)) pieces.add_choice(std::span(&base, 1));
  for (const auto& [name, options] : recipe.variants) {
    std::vector<const LiteralValue*> styles;
    for (const auto& option : options) styles.push_back(slot_style(option.second, slot));
    pieces.add_choice(styles);
  }
  for (const recipes::SlotCompoundVariant& compound : recipe.compound_variants) {
    pieces.add_compound(slot_style(compound.css, slot));
  }
  return pieces.independent();
}

bool has_entry(const LiteralValue& value, std::string_view key) {
  return value.is_object() && std::any_of(value.entries().begin(), value.entries().end(),
                                          [&](const LiteralEntry& e) { return e.key == key; });
}

}  // namespace

bool recipe_pieces_independent(const system::System& system, const recipes::Recipe& recipe,
                               std::optional<StyleKeys> base) {
  RecipePieces pieces(system);
  if (recipe.base) pieces.add_keys(std::move(base));
  for (const auto& [name, options] : recipe.variants) {
    std::vector<const LiteralValue*> styles;
    for (const auto& option : options) styles.push_back(&option.second);
    pieces.add_choice(styles);
  }
  for (const recipes::CompoundVariant& compound : recipe.compound_variants) pieces.add_compound(&compound.css);
  return pieces.independent();
}

bool recipe_texts_are_plain(std::string_view source, Span span) {
  if (span.start > span.end || span.end > source.size()) return false;
  const std::string_view text = source.substr(span.start, span.end - span.start);
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '/' && i + 1 < text.size() && (text[i + 1] == '/' || text[i + 1] == '*')) {
      const bool line = text[i + 1] == '/';
      const size_t end = text.find(line ? "\n" : "*/", i + 2);
      if (end == std::string_view::npos) return line;
      i = end + (line ? 1 : 2);
      continue;
    }
    if (c != '\'' && c != '"' && c != '`') {
      ++i;
      continue;
    }
    // One string literal: its text must read back as it would after white
    // space is collapsed and trimmed.
    const char quote = c;
    bool after_space = true;
    for (++i;; ) {
      if (i >= text.size()) return false;
      const char d = text[i];
      if (d == quote) {
        if (after_space && text[i - 1] != quote) return false;
        ++i;
        break;
      }
      if (d == '\\') {
        if (i + 1 >= text.size() || (text[i + 1] != '\'' && text[i + 1] != '"' && text[i + 1] != '\\')) return false;
        i += 2;
        after_space = false;
        continue;
      }
      if (quote == '`' && d == '$' && i + 1 < text.size() && text[i + 1] == '{') return false;
      bool valid = true;
      const char32_t decoded = utf8_decode(text, i, valid);
      if (!valid) return false;
      if (decoded == U' ') {
        if (after_space) return false;
        after_space = true;
      } else if (is_unicode_whitespace(decoded)) {
        return false;
      } else {
        after_space = false;
      }
    }
  }
  return true;
}

std::string static_object_text(const LiteralValue& value) {
  std::string out;
  append_static_text(out, value);
  return out;
}

std::string single_quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('\'');
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\'': out += "\\'"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        // U+2028 and U+2029 end a line inside older engines' string literals.
        if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
            (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
          out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
          i += 2;
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('\'');
  return out;
}

std::string js_property_key(std::string_view name) {
  auto identifier_char = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '$' || c == '_';
  };
  bool bare = !name.empty() && !(name[0] >= '0' && name[0] <= '9');
  for (const char c : name) bare = bare && identifier_char(c);
  return bare ? std::string(name) : single_quote(name);
}

std::string js_variant_value(const recipes::VariantValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return single_quote(*text);
  if (const auto* number = std::get_if<double>(&value)) {
    if (std::isnan(*number)) return "NaN";
    if (std::isinf(*number)) return *number > 0 ? "Infinity" : "-Infinity";
  }
  return recipes::variant_value_to_string(value);
}

std::string js_object_from_entries(const std::vector<std::string>& entries) {
  if (entries.empty()) return "{}";
  return cat("{ ", join(entries, ", "), " }");
}

JoinedClasses join_class_parts(const std::vector<ClassPart>& parts) {
  if (parts.empty()) return {"''", false};
  if (parts.size() == 1) {
    if (parts[0].may_be_falsy) return {"(" + parts[0].text + ") || ''", false};
    return {parts[0].text, false};
  }
  std::string out(kJoinHelper);
  out += '(';
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += ", ";
    out += parts[i].text;
  }
  out += ')';
  return {std::move(out), true};
}

std::optional<std::string> style_class_text(const system::System& system, const LiteralValue& style) {
  if (is_empty_object(style)) return std::string();
  std::optional<std::vector<std::string>> names = system::style_to_class_names(system, style);
  if (!names) return std::nullopt;
  return join(*names, " ");
}

std::optional<RecipeFunction> emit_recipe_function(const system::System& system, const recipes::Recipe& recipe,
                                                   const std::optional<std::string>& base) {
  const std::vector<std::string> variables =
      variant_variables(recipe.variants, recipe.compound_variants, recipe.default_variants);
  const std::string prelude = emit_default_variant_prelude(variables, recipe.default_variants);
  std::vector<ClassPart> parts;
  if (base) parts.push_back({*base, false});
  for (const auto& [name, options] : recipe.variants) {
    auto style_of = [](const recipes::VariantOption& option) { return &option.second; };
    if (!push_variant_part(system, options, *variable_index(variables, name), style_of, parts)) return std::nullopt;
  }
  for (const recipes::CompoundVariant& compound : recipe.compound_variants) {
    if (!push_compound_part(system, &compound.css, compound.selections, variables, parts)) {
      return std::nullopt;
    }
  }
  JoinedClasses expression = join_class_parts(parts);
  return RecipeFunction{recipe_arrow(prelude, expression.text, false), expression.needs_cx};
}

std::string emit_recipe_variant_map(const recipes::Recipe& recipe) { return variant_map(recipe.variants); }
std::string emit_slot_recipe_variant_map(const recipes::SlotRecipe& recipe) { return variant_map(recipe.variants); }

std::string recipe_config_text(std::string_view source, Span span, const LiteralValue& first_argument) {
  std::optional<std::string_view> text = span_text(source, span);
  if (!text) return "{}";
  if (!system::looks_like_recipe(first_argument)) return "{ base: " + std::string(*text) + " }";
  return std::string(*text);
}

std::string emit_memo_recipe_call(std::string_view function, std::string_view variant_map, bool has_compounds) {
  return cat(kPureAnnotation, kMemoHelper, "(", function, ", ", variant_map, has_compounds ? ", 1" : "", ")");
}

std::string emit_recipe_attach_call(std::string_view function, std::string_view configuration,
                                    const recipes::Recipe& recipe) {
  return cat(kPureAnnotation, kAttachHelper, "(", function, ", ", configuration, ", ",
             variant_keys(variant_names(recipe.variants)), ", ", emit_recipe_variant_map(recipe), ")");
}

namespace {

std::string emit_slot_recipe_attach_call(std::string_view function, std::string_view configuration,
                                         const recipes::SlotRecipe& recipe) {
  std::vector<std::string> slots = recipe.slots;
  if (slots.empty()) {
    for (const auto& entry : recipe.base) slots.push_back(entry.first);
  }
  std::vector<std::string> class_names;
  if (recipe.class_name) {
    for (const std::string& slot : slots) {
      const std::string name = system::slot_class_name(system::recipe_class_name(*recipe.class_name), slot);
      class_names.push_back(js_property_key(slot) + ": " + json_quote(name));
    }
  }
  return cat(kPureAnnotation, kAttachHelper, "(", function, ", ", configuration, ", ",
             variant_keys(variant_names(recipe.variants)), ", ", emit_slot_recipe_variant_map(recipe), ", ",
             js_object_from_entries(class_names), ")");
}

bool compound_keys_are_variants(const recipes::SlotRecipe& recipe) {
  for (const auto& compound : recipe.compound_variants) {
    for (const auto& selection : compound.selections) {
      bool known = false;
      for (const auto& variant : recipe.variants) known = known || variant.first == selection.first;
      if (!known) return false;
    }
  }
  return true;
}

}  // namespace

std::optional<Rewrite> emit_slot_recipe_function(const system::System& system, const LiteralValue* first_argument,
                                                 const std::vector<Span>& argument_spans, std::string_view source,
                                                 Span call, BindingKind kind) {
  // The runtime reads the slots from the definition alone, and every style
  // as it stands.
  if (first_argument == nullptr || !has_entry(*first_argument, "slots") ||
      literal::literal_has_conditional(*first_argument)) {
    return std::nullopt;
  }
  std::optional<recipes::SlotRecipe> parsed = recipes::parse_slot_recipe_cloned(*first_argument);
  if (!parsed || !compound_keys_are_variants(*parsed)) return std::nullopt;
  const recipes::SlotRecipe& recipe = *parsed;
  for (const std::string& slot : recipe.slots) {
    if (!slot_pieces_independent(system, recipe, slot)) return std::nullopt;
  }
  const std::vector<std::string> variables =
      variant_variables(recipe.variants, recipe.compound_variants, recipe.default_variants);
  const std::string prelude = emit_default_variant_prelude(variables, recipe.default_variants);

  Rewrite rewrite;
  std::vector<std::string> slot_entries;
  for (const std::string& slot : recipe.slots) {
    std::vector<ClassPart> parts;
    if (const LiteralValue* base = slot_style(recipe.base, slot); base && !is_empty_object(*base)) {
      std::optional<std::string> classes = style_class_text(system, *base);
      if (!classes) return std::nullopt;
      if (!classes->empty()) parts.push_back({json_quote(*classes), false});
    }
    if (recipe.class_name) {
      parts.push_back(
          {json_quote(system::slot_class_name(system::recipe_class_name(*recipe.class_name), slot)), false});
    }
    for (const auto& [name, options] : recipe.variants) {
      auto style_of = [&](const recipes::SlotVariantOption& option) { return slot_style(option.second, slot); };
      if (!push_variant_part(system, options, *variable_index(variables, name), style_of, parts)) return std::nullopt;
    }
    for (const recipes::SlotCompoundVariant& compound : recipe.compound_variants) {
      if (!push_compound_part(system, slot_style(compound.css, slot), compound.selections, variables, parts)) {
        return std::nullopt;
      }
    }
    JoinedClasses expression = join_class_parts(parts);
    rewrite.needs_cx = rewrite.needs_cx || expression.needs_cx;
    slot_entries.push_back(js_property_key(slot) + ": " + expression.text);
  }
  const std::string function = recipe_arrow(prelude, js_object_from_entries(slot_entries), true);

  switch (kind) {
    case BindingKind::Memo:
      if (!recipe.variants.empty()) {
        rewrite.text =
            emit_memo_recipe_call(function, emit_slot_recipe_variant_map(recipe), !recipe.compound_variants.empty());
        rewrite.needs_memo_recipe = true;
      } else {
        rewrite.text = function;
      }
      break;
    case BindingKind::Bare: rewrite.text = function; break;
    case BindingKind::Attach: {
      if (argument_spans.empty()) return std::nullopt;
      std::optional<std::string_view> configuration = span_text(source, argument_spans[0]);
      if (!configuration) return std::nullopt;
      rewrite.text = emit_slot_recipe_attach_call(function, *configuration, recipe);
      rewrite.kept_ranges.push_back(argument_spans[0]);
      rewrite.needs_attach_recipe = true;
      break;
    }
  }
  rewrite.start = call.start;
  rewrite.end = call.end;
  return rewrite;
}

}  // namespace korvo::transform
