// The value types of "types/system" and the effects of the strict flags.
#include "lib/codegen/artifacts/strict_props.h"

#include <algorithm>

#include "lib/codegen/artifacts/names.h"
#include "lib/shared/css_properties.h"

namespace korvo::codegen {
namespace {

using utility::PropertyTypeInfo;
using utility::TypeAlternative;
using utility::TypeAlternativeKind;
using utility::ValueKind;

// The keyword list is only a view of a backing array. Brace-initializing the table at namespace
// scope keeps those arrays alive for the whole program; an entry built as a local must not be
// returned by value, since its list would dangle.
struct EscapeKeywords {
  std::string_view property;
  std::initializer_list<std::string_view> keywords;
};

// Keywords that a token-limited property still accepts under strictTokens.
const EscapeKeywords kEscapeKeywords[] = {
    {"animationName", {"none"}},
    {"backdropFilter", {"none"}},
    {"boxShadow", {"none"}},
    {"fill", {"none"}},
    {"filter", {"none"}},
    {"flexBasis", {"auto", "content", "fit-content", "max-content", "min-content"}},
    {"float", {"inline-end", "inline-start", "left", "none", "right"}},
    {"gridAutoColumns", {"auto", "max-content", "min-content"}},
    {"gridAutoRows", {"auto", "max-content", "min-content"}},
    {"maxBlockSize", {"none"}},
    {"maxHeight", {"none"}},
    {"maxInlineSize", {"none"}},
    {"maxWidth", {"none"}},
    {"rotate", {"none"}},
    {"scale", {"none"}},
    {"stroke", {"none"}},
    {"textShadow", {"none"}},
    {"transitionProperty", {"all", "none"}},
    {"translate", {"none"}},
};

// Matches the exact property name and returns a pointer into the static table, or null when the
// property has no extra keywords.
const EscapeKeywords* find_escape_keywords(std::string_view property) {
  for (const EscapeKeywords& e : kEscapeKeywords) {
    if (e.property == property) return &e;
  }
  return nullptr;
}

// Relies on the declaration order of the enum: a kind placed at or after kLineStyle counts as
// having a shared list, and strict_property_type will then ask shared_keywords for it.
bool has_shared_list(PropertyValueKind kind) { return kind >= PropertyValueKind::kLineStyle; }

std::string join(std::span<const std::string> items, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += sep;
    out += items[i];
  }
  return out;
}

bool is_tag(const TypeAlternative& p, TypeAlternativeKind kind) { return p.kind == kind; }
bool is_primitive(const TypeAlternative& p, utility::PrimitiveType t) {
  return p.kind == TypeAlternativeKind::Primitive && p.primitive == t;
}

}  // namespace

// The three narrower names take the place of CssGlobals in a union. union_type_list tests for them
// by name, so a name added here has to be added there as well.
std::string_view global_keywords_type_name(std::string_view category) {
  if (category == "sizes") return "CssDimensionGlobals";
  if (category == "colors") return "CssColorGlobals";
  if (category == "spacing" || category == "zIndex" || category == "aspectRatios") return "CssAutoGlobals";
  return "CssGlobals";
}

// A property without a row falls back to CssAny instead of indexing the map with its name.
std::string property_value_map_ref(std::string_view property) {
  if (strict_property_value_type(property) == nullptr) return "CssAny";
  return "PropertyValueMap[" + jsgen::quote_js_string(property) + "]";
}

std::string print_type_part(const TypeAlternative& part) {
  switch (part.kind) {
    case TypeAlternativeKind::CategoryTokens: return "TokenValue<" + jsgen::quote_js_string(part.text) + ">";
    case TypeAlternativeKind::PropertyValues: return property_value_map_ref(part.text);
    case TypeAlternativeKind::Literal: return jsgen::quote_js_string(part.text);
    case TypeAlternativeKind::Primitive:
      switch (part.primitive) {
        case utility::PrimitiveType::String: return "string";
        case utility::PrimitiveType::Number: return "number";
        default: return "boolean";
      }
    case TypeAlternativeKind::CssVars: return "CssVars";
    case TypeAlternativeKind::AnyString: return "AnyString";
  }
  return "AnyString";
}

// Merges unions by cutting them into members, keeping the first occurrence of each. The split
// looks for " | " alone and does not track brackets, so the inputs must be flat unions. For
// example, "number | CssGlobals" with "CssAutoGlobals | AnyNumber" gives "number |
// CssAutoGlobals".
std::string union_type_list(std::span<const std::string> texts) {
  // These views point into `texts`, which must stay unchanged until the result is built.
  std::vector<std::string_view> pieces;
  for (std::string_view text : texts) {
    size_t pos = 0;
    // Equality is allowed so that an empty text or a trailing separator ends through the normal
    // path: the piece is empty and skipped, and the missing bar breaks the loop.
    while (pos <= text.size()) {
      const size_t bar = text.find(" | ", pos);
      const std::string_view piece =
          text.substr(pos, bar == std::string_view::npos ? std::string_view::npos : bar - pos);
      if (!piece.empty() && std::find(pieces.begin(), pieces.end(), piece) == pieces.end()) pieces.push_back(piece);
      if (bar == std::string_view::npos) break;
      pos = bar + 3;
    }
  }
  const auto has = [&](std::string_view p) { return std::find(pieces.begin(), pieces.end(), p) != pieces.end(); };
  // The absorbed names are removed after all texts are split, so it makes no difference which text
  // brought the narrower name.
  if (has("CssAutoGlobals") || has("CssDimensionGlobals") || has("CssColorGlobals")) {
    std::erase(pieces, std::string_view("CssGlobals"));
  }
  if (has("number")) std::erase(pieces, std::string_view("AnyNumber"));
  std::string out;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i) out += " | ";
    out += pieces[i];
  }
  return out;
}

std::string union_type_pair(std::string_view a, std::string_view b) {
  const std::string both[] = {std::string(a), std::string(b)};
  return union_type_list(both);
}

std::string token_globals_type(std::span<const TypeAlternative> parts) {
  std::vector<std::string_view> names;
  for (const TypeAlternative& p : parts) {
    if (p.kind == TypeAlternativeKind::CategoryTokens) names.push_back(global_keywords_type_name(p.text));
  }
  // With no token category among the parts, the general keywords are the fallback.
  if (names.empty()) return "CssGlobals";
  // Sorting lets unique drop all duplicates and makes the result independent of the order of the
  // parts.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  // More than one distinct name means a narrower one is present, so the general name goes.
  // Categories sizes, spacing and an unlisted one give "CssAutoGlobals | CssDimensionGlobals".
  if (names.size() > 1) std::erase(names, std::string_view("CssGlobals"));
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) out += " | ";
    out += names[i];
  }
  return out;
}

// Extras replace the keywords, they do not add to them, and are already printed types, so they are
// not quoted again. The property's map entry, if given, comes last.
std::string keyword_value_type(std::span<const std::string_view> keywords, std::span<const std::string> extras,
                               std::optional<std::string_view> property) {
  std::vector<std::string> items;
  if (!extras.empty()) {
    items.assign(extras.begin(), extras.end());
  } else {
    for (std::string_view k : keywords) items.push_back(jsgen::quote_js_string(k));
  }
  if (property) items.push_back(property_value_map_ref(*property));
  // Without this case the result would contain OnlyKnown with an empty argument list.
  if (items.empty()) return "WithEscapeHatch<CssGlobals | CssVars>";
  return "WithEscapeHatch<CssGlobals | CssVars | OnlyKnown<" + join(items, " | ") + ">>";
}

// A kind with a fixed type ignores both extras and property. With neither given, an open keyword
// row spells out its own words and other rows point to their map entry. Otherwise the list comes
// from the shared keywords of the kind or from the row itself, and keyword_value_type lets extras
// override it.
std::string strict_property_type(const PropertyValueRow& row, std::span<const std::string> extras,
                                 std::optional<std::string_view> property) {
  const std::string_view fixed = fixed_kind_type(row.kind);
  if (!fixed.empty()) return "WithEscapeHatch<" + std::string(fixed) + ">";
  if (extras.empty() && !property) {
    if (row.kind == PropertyValueKind::kKeywords && row.open) return keyword_value_type(row.keywords, {}, std::nullopt);
    return "WithEscapeHatch<" + property_value_map_ref(row.property) + ">";
  }
  if (has_shared_list(row.kind)) return keyword_value_type(shared_keywords(row.kind), extras, property);
  return keyword_value_type(row.keywords, extras, property);
}

std::string property_value_type(std::string_view property, ValueTypeFlags flags) {
  const PropertyValueRow* row = strict_property_value_type(property);
  if (row == nullptr) return "CssAny";
  const bool keyword_only = is_keyword_only_property(property);
  // strict_property_values closes any keyword-only property, while strict_tokens closes only those
  // whose row is closed. value_alias_type and strict_properties_without_utility apply the same
  // test, so the three must change together.
  if (keyword_only && (flags.strict_property_values || (flags.strict_tokens && is_closed_row(*row)))) {
    return strict_property_type(*row, {}, std::nullopt);
  }
  std::string ref = property_value_map_ref(property);
  // Outside the strict case a closed row still has to accept other text, hence the added
  // AnyString.
  if (is_closed_row(*row)) ref += " | AnyString";
  return ref;
}

// The view points into `entry`, so it must not outlive it.
std::string_view effective_property(const PropertyTypeInfo& entry) {
  return entry.property ? std::string_view(*entry.property) : std::string_view(entry.name);
}

// Plain means the entry adds nothing to the property it is named after: no values, no token
// category, and no other target property. alias_context uses this to decide which type texts need
// an alias.
bool is_plain_entry(const PropertyTypeInfo& entry) {
  return entry.values.empty() && !entry.token_category && entry.value_kind == ValueKind::List &&
         effective_property(entry) == entry.name;
}

std::string escape_keyword_type(const PropertyTypeInfo& entry, const std::map<std::string, std::string>& shorthands) {
  const auto shorthand = shorthands.find(entry.name);
  const std::string_view resolved = shorthand != shorthands.end() ? std::string_view(shorthand->second) : entry.name;
  const EscapeKeywords* escape = find_escape_keywords(resolved);
  // An entry that explicitly targets a different property than the resolved name keeps its type
  // unchanged, since the keywords belong to the resolved one.
  if (escape == nullptr || (entry.property && *entry.property != resolved)) return entry.type_name;
  std::string out = entry.type_name + " | WithEscapeHatch<";
  bool first = true;
  for (std::string_view k : escape->keywords) {
    if (!first) out += " | ";
    first = false;
    jsgen::append_quoted_js_string(out, k);
  }
  out += ">";
  // CSS accepts comma-separated lists of property names here, which the two keywords cannot cover.
  if (resolved == "transitionProperty") out += " | AnyString";
  return out;
}

AliasContext alias_context(const utility::UtilityTypeData& data, std::span<const std::string> keyframe_names,
                           ValueTypeFlags flags) {
  AliasContext context;
  context.flags = flags;
  context.keyframes.assign(keyframe_names.begin(), keyframe_names.end());
  std::sort(context.keyframes.begin(), context.keyframes.end());
  // unique removes neighbours only, so it depends on the sort just before it.
  context.keyframes.erase(std::unique(context.keyframes.begin(), context.keyframes.end()), context.keyframes.end());
  for (const auto& [name, entry] : data.property_types) {
    const PropertyValueRow* row = strict_property_value_type(effective_property(entry));
    // With no flag set, a plain entry whose property has a row does not mark its type text as
    // used. Any flag makes all texts count.
    if (flags.any() || row == nullptr || !is_plain_entry(entry)) context.used_type_texts.insert(entry.type_name);
    // Entries with a token category register no row. If several entries share a type text, the
    // last one visited decides the row.
    if (row != nullptr && !entry.token_category) context.rows_by_type_text[entry.type_name] = row;
  }
  return context;
}

// The numbered cases are tried in order and the first match returns, so later cases may rely on
// earlier ones having failed: under strict_tokens, for instance, no token category gets past case
// 1. The row is found through the alias name, which has to equal the type text stored by
// alias_context; without a row, cases 2, 3 and 5 are skipped.
std::string value_alias_type(const utility::ValueType& alias, const AliasContext& context) {
  const ValueTypeFlags flags = context.flags;
  std::vector<TypeAlternative> parts;
  for (const TypeAlternative& p : alias.alternatives) {
    if (p.kind == TypeAlternativeKind::CategoryTokens && p.text == "keyframes") {
      // Keyframe names become literals before any case is tested, so keyframes alone do not count
      // as a token category. With no keyframes the part disappears.
      for (const std::string& name : context.keyframes) parts.push_back({TypeAlternativeKind::Literal, name});
    } else {
      parts.push_back(p);
    }
  }
  const auto row_it = context.rows_by_type_text.find(alias.name);
  const PropertyValueRow* row = row_it != context.rows_by_type_text.end() ? row_it->second : nullptr;
  std::optional<std::string_view> value_property;
  for (const TypeAlternative& p : parts) {
    if (p.kind == TypeAlternativeKind::PropertyValues) {
      // The first property-values part wins. The view refers to `parts`, which is not modified
      // after this point.
      value_property = p.text;
      break;
    }
  }
  const auto has_tag = [&](TypeAlternativeKind k) {
    return std::any_of(parts.begin(), parts.end(), [&](const TypeAlternative& p) { return is_tag(p, k); });
  };
  const auto expressions = [&](auto keep) {
    std::vector<std::string> out;
    for (const TypeAlternative& p : parts) {
      if (keep(p)) out.push_back(print_type_part(p));
    }
    return out;
  };

  // 1. Token values under strictTokens: tokens, literals and variables only.
  if (flags.strict_tokens && has_tag(TypeAlternativeKind::CategoryTokens)) {
    // Primitives, AnyString and property values are dropped here. Spacing tokens with CssVars and
    // a string primitive keep the tokens and CssVars, preceded by CssAutoGlobals. The list cannot
    // be empty, because the condition requires a category.
    const std::vector<std::string> items = expressions([](const TypeAlternative& p) {
      return p.kind == TypeAlternativeKind::CategoryTokens || p.kind == TypeAlternativeKind::Literal ||
             p.kind == TypeAlternativeKind::CssVars;
    });
    return "WithEscapeHatch<" + token_globals_type(parts) + " | " + join(items, " | ") + ">";
  }
  // 2. A keyword-only property that the flags close.
  if (row != nullptr && (row->kind == PropertyValueKind::kKeywords || has_shared_list(row->kind)) &&
      is_keyword_only_property(row->property) &&
      (flags.strict_property_values || (flags.strict_tokens && is_closed_row(*row)))) {
    const std::vector<std::string> literals =
        expressions([](const TypeAlternative& p) { return p.kind == TypeAlternativeKind::Literal; });
    // The alias's own literals, if any, replace the row's keywords. Under strict_tokens the
    // property's map entry is withheld, so it cannot widen the list again.
    return strict_property_type(*row, literals, flags.strict_tokens ? std::nullopt : value_property);
  }
  // 3. Any string or number: the property's own value type.
  if (row != nullptr && !parts.empty()) {
    bool all_open = true;
    bool has_string = false;
    bool has_number = false;
    for (const TypeAlternative& p : parts) {
      has_string |= is_primitive(p, utility::PrimitiveType::String);
      has_number |= is_primitive(p, utility::PrimitiveType::Number);
      all_open &= p.kind == TypeAlternativeKind::CssVars || p.kind == TypeAlternativeKind::AnyString ||
                  is_primitive(p, utility::PrimitiveType::String) || is_primitive(p, utility::PrimitiveType::Number);
    }
    // Both primitives are required. String, number and CssVars together qualify; string alone
    // falls through to the later cases, as does any list with a literal.
    if (all_open && has_string && has_number) return property_value_type(row->property, flags);
  }
  // 4. Closed literals under strictTokens.
  if (flags.strict_tokens) {
    const bool has_string = std::any_of(parts.begin(), parts.end(), [](const TypeAlternative& p) {
      return is_primitive(p, utility::PrimitiveType::String);
    });
    const auto closing = [](const TypeAlternative& p) {
      return p.kind != TypeAlternativeKind::PropertyValues && p.kind != TypeAlternativeKind::AnyString;
    };
    // A string primitive means the alias is open, so it is not closed here. At least one remaining
    // part is needed too, or the union would end in an empty member.
    if (!has_string && std::any_of(parts.begin(), parts.end(), closing)) {
      return "WithEscapeHatch<CssGlobals | " + join(expressions(closing), " | ") + ">";
    }
  }
  const auto add_any_number = [](std::vector<std::string>& items) {
    if (std::none_of(items.begin(), items.end(),
                     [](const std::string& i) { return i == "number" || i == "AnyNumber"; })) {
      items.push_back("AnyNumber");
    }
  };
  // 5. Open values backed by the property's value type.
  if (!flags.any() && row != nullptr) {
    std::vector<std::string> items = expressions([](const TypeAlternative& p) {
      return p.kind != TypeAlternativeKind::PropertyValues && p.kind != TypeAlternativeKind::Primitive &&
             p.kind != TypeAlternativeKind::AnyString;
    });
    // The map entry stands in for the primitives and property values filtered out above, and
    // AnyString returns only for a closed row.
    items.push_back(property_value_map_ref(row->property));
    if (is_closed_row(*row)) items.push_back("AnyString");
    if (std::find(items.begin(), items.end(), "CssVars") == items.end()) items.push_back("CssVars");
    add_any_number(items);
    return union_type_list(items);
  }
  // 6. Everything the parts say.
  std::vector<std::string> items = expressions(
      [&](const TypeAlternative& p) { return !flags.strict_tokens || p.kind != TypeAlternativeKind::PropertyValues; });
  // This test must come before the globals and AnyNumber are added, since after that the list is
  // never empty.
  if (items.empty()) return "unknown";
  if (!flags.strict_tokens && has_tag(TypeAlternativeKind::CategoryTokens)) {
    items.insert(items.begin(), token_globals_type(parts));
  }
  add_any_number(items);
  return union_type_list(items);
}

// Lists the properties that a flag closes but that no utility entry handles, with their strict
// types. Without flags there is nothing to close and the list is empty.
std::vector<std::pair<std::string_view, std::string>> strict_properties_without_utility(
    const utility::UtilityTypeData& data, ValueTypeFlags flags) {
  std::vector<std::pair<std::string_view, std::string>> out;
  if (!flags.any()) return out;
  std::set<std::string_view> covered;
  // Coverage goes by target property, not by entry name, so a utility with a different name still
  // covers the property it sets.
  for (const auto& [name, entry] : data.property_types) covered.insert(effective_property(entry));
  for (const PropertyValueRow& row : property_value_rows()) {
    if (covered.contains(row.property) || !is_keyword_only_property(row.property)) continue;
    if (flags.strict_property_values || (flags.strict_tokens && is_closed_row(row))) {
      out.emplace_back(row.property, strict_property_type(row, {}, std::nullopt));
    }
  }
  return out;
}

}  // namespace korvo::codegen
