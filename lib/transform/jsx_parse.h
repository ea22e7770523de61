// The attributes of a JSX usage, or the properties of a compiled element
// call's props object, read as text: classified (style prop or not, reasons
// to leave the element alone), the element's tag resolved, split into what
// is kept and printed back around a new class attribute.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/system/pattern_table.h"
#include "lib/system/system.h"
#include "lib/transform/records.h"

namespace korvo::transform {

struct SpreadRewrite;

// One attribute of an element, or one property of a props object literal.
struct JsxAttr {
  struct Expression {
    std::string_view text;
    const ExprShape* shape = nullptr;
  };
  std::string_view text;              // the whole attribute or property
  const std::string* name = nullptr;  // none for a spread or a computed key
  std::optional<std::string> string_value;
  std::optional<Expression> value;
  std::optional<Expression> spread;
  Span span;
  bool is_spread = false;
  bool braces = false;    // an attribute whose value is written in braces
  bool property = false;  // a property of an object literal
};

// What the predicates read of the usage and the settings.
struct JsxScope {
  const system::System& system;
  std::string_view source;
  const extractor::ExtractedJsx& usage;
  system::PatternTransformHost* invoker = nullptr;
  const std::string& class_attribute() const { return system.extractor.class_attribute; }
  // The class attribute, or the other class prop the framework reads beside it.
  bool is_class_attribute(std::string_view name) const {
    const std::string& joined = system.extractor.joined_class_attribute;
    return name == class_attribute() || (!joined.empty() && name == joined);
  }
};

// Attributes whose span cuts a character are skipped.
std::vector<JsxAttr> jsx_attrs_from_extracted(const extractor::ExtractedJsx& usage, std::string_view source);
// None when a property's span cuts a character.
std::optional<std::vector<JsxAttr>> prop_attrs_from_properties(const std::vector<ExprShapeProperty>& properties,
                                                               std::string_view source);
std::vector<std::string_view> argument_texts(const std::vector<ExprShape>& arguments, std::string_view source);

bool is_reserved_prop(std::string_view name);
bool jsx_attr_is_style_prop(const JsxAttr& attr, const JsxScope& scope);
bool prop_is_style_prop(std::string_view name, const JsxScope& scope,
                        const absl::flat_hash_set<std::string_view>* excluded);

// What the generated factory's prop test reads as style: a prop the
// rewrite and the runtime read differently stays for the runtime.
bool runtime_reads_as_style(const system::System& system, std::string_view name);
// Props the factory drops or renames before the element sees them.
bool runtime_renames_prop(std::string_view name);

bool has_unusable_as(const std::vector<JsxAttr>& attrs);
bool attrs_block_rewrite(const JsxScope& scope, const std::vector<JsxAttr>& attrs);

struct TagName {
  enum class Kind : uint8_t { Static, Expression, Unresolved };
  Kind kind = Kind::Unresolved;
  std::string text;
};
TagName resolve_tag_name(const JsxScope& scope, const std::vector<JsxAttr>& attrs);

struct ClassAttr;
struct KeptAttrs {
  std::vector<std::string> texts;
  std::vector<Span> ranges;
  bool spread_took_class = false;
};
std::optional<KeptAttrs> split_kept_attrs(const JsxScope& scope, const std::vector<JsxAttr>& attrs,
                                          const ClassAttr& class_attr, const SpreadRewrite* spread);

std::vector<std::string> kept_prop_texts(const std::vector<JsxAttr>& props, const JsxScope& scope,
                                         const absl::flat_hash_set<std::string_view>* excluded);
void kept_prop_ranges(const std::vector<JsxAttr>& props, const JsxScope& scope,
                      const absl::flat_hash_set<std::string_view>* excluded, std::vector<Span>& ranges);

std::string print_opening_tag(std::string_view tag, const std::vector<std::string>& kept, bool self_closing,
                              std::string_view class_attribute_text, bool spread_took_class);
std::string print_props_object(const std::vector<std::string>& kept, std::string_view class_name,
                               std::string_view class_value, bool spread_took_class);
std::optional<Rewrite> closing_tag_rewrite(const extractor::ExtractedJsx& usage, std::string_view tag);
// A static tag single-quoted (escaped), an expression tag as it stands.
std::string tag_argument_text(const TagName& tag);

}  // namespace korvo::transform
