/*
 * Brings the attributes of a JSX element and the properties of a props object into one JsxAttr
 * form, judges whether the style props can give way to a class, and prints what is left. The two
 * builders at the top fill the list; the predicates, the tag resolver and the split into kept
 * texts and ranges read it; the printers join the results into a tag or an object literal. JsxAttr
 * points at names and shapes inside the extraction instead of owning them, so the extraction must
 * outlive the list and stay unmodified.
 */
#include "lib/transform/jsx_parse.h"

#include <algorithm>

#include "lib/extractor/value_tree.h"
#include "lib/shared/css_properties.h"
#include "lib/shared/str_cat.h"
#include "lib/transform/helper.h"
#include "lib/transform/js.h"
#include "lib/transform/jsx_spread.h"
#include "lib/transform/style_lower.h"

namespace korvo::transform {
namespace {

// A missing shape and a shape whose span yields no text both give nullopt, so a reader of
// attr.value cannot tell the two apart.
std::optional<JsxAttr::Expression> expression_of(const ExprShape* shape, std::string_view source) {
  if (shape == nullptr) return std::nullopt;
  std::optional<std::string_view> text = span_text(source, shape->span);
  if (!text) return std::nullopt;
  return JsxAttr::Expression{*text, shape};
}

bool named(const JsxAttr& attr, std::string_view name) { return attr.name != nullptr && *attr.name == name; }

}  // namespace

std::vector<JsxAttr> jsx_attrs_from_extracted(const extractor::ExtractedJsx& usage, std::string_view source) {
  std::vector<JsxAttr> out;
  out.reserve(usage.attributes.size());
  for (const extractor::JsxAttributeDetail& a : usage.attributes) {
    std::optional<std::string_view> text = span_text(source, a.span);
    // Only the unreadable attribute is skipped here, whereas prop_attrs_from_properties gives up
    // on the whole list.
    if (!text) continue;
    JsxAttr attr;
    attr.text = *text;
    // The address is that of the name inside usage.attributes, which is why the loop must bind by
    // reference: a copy of the element would leave the pointer dangling.
    attr.name = a.name ? &*a.name : nullptr;
    attr.string_value = a.static_value;
    if (!a.has_expression) {
      // A quoted value: its text is the attribute's string value.
    }
    attr.value = expression_of(a.value_shape ? &*a.value_shape : nullptr, source);
    attr.spread = expression_of(a.spread_shape ? &*a.spread_shape : nullptr, source);
    attr.span = a.span;
    attr.is_spread = a.is_spread;
    attr.braces = a.has_expression && !a.is_spread;
    // A braced string literal counts as an expression, not as a quoted value.
    if (attr.braces) attr.string_value.reset();
    out.push_back(std::move(attr));
  }
  return out;
}

std::optional<std::vector<JsxAttr>> prop_attrs_from_properties(const std::vector<ExprShapeProperty>& properties,
                                                               std::string_view source) {
  std::vector<JsxAttr> out;
  out.reserve(properties.size());
  for (const ExprShapeProperty& p : properties) {
    std::optional<std::string_view> text = span_text(source, p.span);
    // One property without readable text voids the list, so a caller never gets a props object
    // with a silent gap.
    if (!text) return std::nullopt;
    JsxAttr attr;
    attr.text = *text;
    // A getter or setter loses its name on purpose of the later checks: attrs_block_rewrite
    // refuses an unnamed property, and kept_prop_texts keeps its text as written.
    attr.name = p.key && !p.accessor ? &*p.key : nullptr;
    attr.value = expression_of(p.value.get(), source);
    attr.spread = expression_of(p.spread.get(), source);
    if (attr.value && attr.value->shape->kind == ExprShapeKind::StringLiteral)
      attr.string_value = attr.value->shape->text;
    attr.span = p.span;
    // Taken from the property itself, not from attr.spread, so a spread whose expression has no
    // readable text still counts as one.
    attr.is_spread = p.spread.has_value();
    attr.property = true;
    out.push_back(std::move(attr));
  }
  return out;
}

std::vector<std::string_view> argument_texts(const std::vector<ExprShape>& arguments, std::string_view source) {
  std::vector<std::string_view> out;
  for (const ExprShape& a : arguments) {
    // An argument without readable text is left out, so a position in the result matches the
    // argument's position only when every span was readable.
    if (std::optional<std::string_view> text = span_text(source, a.span)) out.push_back(*text);
  }
  return out;
}

bool is_reserved_prop(std::string_view name) { return name == "children" || name == "key" || name == "ref"; }

bool jsx_attr_is_style_prop(const JsxAttr& attr, const JsxScope& scope) {
  // A spread may carry any prop, so it is counted as style.
  if (attr.is_spread) return true;
  if (attr.name == nullptr) return false;
  const std::string& name = *attr.name;
  // Class and reserved names are settled before the matchers are asked, so `key` or `ref` is never
  // style, however broad the matchers are.
  if (scope.is_class_attribute(name) || is_reserved_prop(name)) return false;
  return extractor::is_jsx_style_prop(scope.system.extractor.jsx_matchers, scope.usage.name, name);
}

bool prop_is_style_prop(std::string_view name, const JsxScope& scope,
                        const absl::flat_hash_set<std::string_view>* excluded) {
  // An excluded name is refused before any other test; a null set excludes nothing.
  if (excluded != nullptr && excluded->contains(name)) return false;
  if (scope.is_class_attribute(name) || is_reserved_prop(name)) return false;
  return extractor::is_jsx_style_prop(scope.system.extractor.jsx_matchers, scope.usage.name, name);
}

// The accepted forms differ by origin. In a props object `as: 'a'` and `as: Link` both pass, and
// anything else is unusable. On an element a braced value must be an identifier, so `as={Link}`
// passes and `as={'a'}` does not, while a quoted `as="a"` has no braces and passes.
bool has_unusable_as(const std::vector<JsxAttr>& attrs) {
  for (const JsxAttr& attr : attrs) {
    if (attr.is_spread || !named(attr, "as")) continue;
    if (attr.property) {
      if (!attr.value) return true;
      const ExprShapeKind kind = attr.value->shape->kind;
      if (kind != ExprShapeKind::StringLiteral && kind != ExprShapeKind::Identifier) return true;
    } else if (attr.braces && (!attr.value || attr.value->shape->kind != ExprShapeKind::Identifier)) {
      return true;
    }
  }
  return false;
}

namespace {

// Two props for one property: a factory component's base or default props
// under the element's own (which the factory merges as layers, where an
// undefined or null prop keeps the layer below), or a shorthand beside its
// longhand.
bool has_colliding_props(const JsxScope& scope) {
  const auto* object = scope.usage.value ? scope.usage.value->get_if<EvalValue::Object>() : nullptr;
  if (object == nullptr || object->properties.size() < 2) return false;
  const utility::UtilityRegistry* registry = scope.system.utilities();
  absl::flat_hash_set<std::string_view> seen;
  for (const extractor::EvalProperty& p : object->properties) {
    std::string_view key = p.key;
    // With shorthands enabled both spellings reduce to one key: if the registry resolves `p` to
    // `padding`, an object holding both collides on the second insert. With them disabled, keys
    // compare as written.
    if (registry != nullptr && registry->shorthands_enabled) key = utility::resolve_shorthand(*registry, key);
    if (!seen.insert(key).second) return true;
  }
  return false;
}

// A value with a conditional is judged solely by whether lower_style_object can lower it, and the
// lowered result is thrown away. Without a conditional, an open entry is what makes the style
// dynamic.
bool has_dynamic_style(const JsxScope& scope) {
  const extractor::ExtractedJsx& usage = scope.usage;
  if (!usage.value) return false;
  if (extractor::has_conditional_value(*usage.value)) {
    return !lower_style_object(scope.system, scope.source, *usage.value, LowerContext::jsx(usage), scope.invoker);
  }
  return extractor::has_open_entry(*usage.value);
}

}  // namespace

// True means the element has to stay as it is. The checks on the evaluated style as a whole come
// first, then each attribute is examined, and the first objection decides.
bool attrs_block_rewrite(const JsxScope& scope, const std::vector<JsxAttr>& attrs) {
  if (has_colliding_props(scope) || has_dynamic_style(scope)) return true;
  // A value read only in part (a run-time value among static ones, or a
  // prop that overrides a factory component's base) cannot be computed now.
  if (scope.usage.value && extractor::has_unresolved_value(*scope.usage.value, false)) return true;
  const literal::LiteralValue& data = scope.usage.data;
  // When the recorded data is not an object nothing is found in it, so a style prop met in the
  // loop below blocks the rewrite.
  auto in_data = [&](std::string_view name) { return data.is_object() && data.find(name) != nullptr; };
  // Without style props a pattern element passes its own style as the css
  // prop, in place of the one it is given.
  if (scope.usage.kind == extractor::JsxKind::Pattern &&
      scope.system.extractor.jsx_matchers.style_props_mode == extractor::JsxStyleProps::None &&
      (in_data("css") || std::any_of(attrs.begin(), attrs.end(), [](const JsxAttr& a) { return named(a, "css"); }))) {
    return true;
  }
  for (const JsxAttr& attr : attrs) {
    // A false result says nothing about spreads, since they are passed over here.
    if (attr.is_spread) continue;
    if (attr.name == nullptr) return true;
    const std::string& name = *attr.name;
    if (is_reserved_prop(name)) continue;
    if (attr.value && scope.is_class_attribute(name) && is_unmergeable_class_value(*attr.value->shape)) return true;
    const bool style = extractor::is_jsx_style_prop(scope.system.extractor.jsx_matchers, scope.usage.name, name) &&
                       !scope.is_class_attribute(name);
    // A logical expression such as `on && '4'` as a style value blocks the rewrite even if the
    // checks above let the style through.
    if (attr.value && style && attr.value->shape->kind == ExprShapeKind::Logical) return true;
    // A style prop the extraction did not record (an element as its value,
    // a tag rule's filter) would vanish with its classes.
    if (style && !in_data(name)) return true;
  }
  return false;
}

bool runtime_reads_as_style(const system::System& system, std::string_view name) {
  if (name == "css" || extractor::is_custom_or_nested_key(name)) return true;
  // `css` and custom or nested keys have already been accepted in each mode; ordinary property,
  // condition and utility names count only when all style props are allowed.
  if (system.extractor.jsx_matchers.style_props_mode != extractor::JsxStyleProps::All) return false;
  if (is_css_property(name) || system.condition_set.contains(name)) return true;
  const utility::UtilityRegistry* registry = system.utilities();
  return registry != nullptr && utility::find_utility(*registry, name);
}

bool runtime_renames_prop(std::string_view name) {
  return name == "unstyled" || name == "htmlWidth" || name == "htmlHeight" || name == "htmlTranslate" ||
         name == "htmlContent";
}

namespace {

// A plain range test does not depend on the locale and is well defined for bytes above 0x7F, which
// std::islower is not when char is signed.
bool lower_ascii(char c) { return c >= 'a' && c <= 'z'; }

// A lower-case element name, which JSX prints and reads back as the same
// intrinsic tag; any other text stays for the runtime.
bool plain_tag_name(std::string_view tag) {
  // `h1` and `my-tag` pass; an empty name, `Foo` and `svg:a` do not.
  return !tag.empty() && lower_ascii(tag[0]) && std::all_of(tag.begin(), tag.end(), [](char c) {
    return lower_ascii(c) || (c >= '0' && c <= '9') || c == '-';
  });
}

}  // namespace

// The first `as` that can be used wins, then the factory's own tag, then "div". A default TagName
// is returned when the tag cannot be settled.
TagName resolve_tag_name(const JsxScope& scope, const std::vector<JsxAttr>& attrs) {
  // Remembered instead of returned at once, so a usable `as` later in the list still decides. With
  // `as={on ? A : B}` alone, the flag stops the fall through to the factory tag or "div".
  bool unusable = false;
  for (const JsxAttr& attr : attrs) {
    if (attr.is_spread || !named(attr, "as")) continue;
    if (attr.string_value && !attr.braces) {
      // A call takes any text, quoted.
      if (!attr.property && !plain_tag_name(*attr.string_value)) return {};
      return {TagName::Kind::Static, *attr.string_value};
    }
    if (attr.value && attr.value->shape->kind == ExprShapeKind::Identifier) {
      const std::string name = attr.property ? *attr.value->shape->text : std::string(attr.value->text);
      // An element names a variable only from an upper-case first letter on.
      if (!attr.property && (name.empty() || lower_ascii(name[0]))) return {};
      return {TagName::Kind::Expression, name};
    }
    if (attr.braces || attr.property) unusable = true;
  }
  if (unusable) return {};
  if (scope.usage.kind == extractor::JsxKind::Factory && scope.usage.tag) {
    // `styled.Foo` renders an element named Foo; `<Foo>` would name a variable.
    if (!plain_tag_name(*scope.usage.tag)) return {};
    return {TagName::Kind::Static, *scope.usage.tag};
  }
  return {TagName::Kind::Static, "div"};
}

// Texts are the attributes to print again, in source order, because a later JSX prop overrides an
// earlier one of the same name. Ranges is wider: it also takes the tests of conditions and any
// `as` or class attribute that has a value. If `p` is a style prop and `id` is not, `id="x" p="4"
// as="a"` gives the text of `id` and the ranges of `id` and `as`. Nullopt means the split failed.
std::optional<KeptAttrs> split_kept_attrs(const JsxScope& scope, const std::vector<JsxAttr>& attrs,
                                          const ClassAttr& class_attr, const SpreadRewrite* spread) {
  KeptAttrs out;
  if (scope.usage.value) collect_test_spans(*scope.usage.value, out.ranges);
  for (const JsxAttr& attr : attrs) {
    if (!attr.is_spread) {
      if (attr.name == nullptr) return std::nullopt;
      const std::string& name = *attr.name;
      if (name == "as" || scope.is_class_attribute(name)) {
        if (attr.value || attr.string_value) out.ranges.push_back(attr.span);
      } else if (is_reserved_prop(name) || !jsx_attr_is_style_prop(attr, scope)) {
        out.texts.emplace_back(attr.text);
        out.ranges.push_back(attr.span);
      }
      continue;
    }
    // With a null spread rewrite, a spread leaves neither a text nor a range behind.
    if (spread != nullptr) {
      std::optional<std::string> text = print_spread_rewrite(*spread, scope.class_attribute(), class_attr);
      if (!text) return std::nullopt;
      out.texts.push_back(std::move(*text));
      out.ranges.push_back(attr.span);
      // The printed spread already contains the class, and this flag keeps the printers from
      // adding a second one.
      out.spread_took_class = true;
    }
  }
  return out;
}

std::vector<std::string> kept_prop_texts(const std::vector<JsxAttr>& props, const JsxScope& scope,
                                         const absl::flat_hash_set<std::string_view>* excluded) {
  std::vector<std::string> out;
  for (const JsxAttr& p : props) {
    // The class attribute is dropped before the excluded set is consulted, so excluding its name
    // does not bring its text back.
    if (p.name && scope.is_class_attribute(*p.name)) continue;
    if (p.is_spread || p.name == nullptr || !prop_is_style_prop(*p.name, scope, excluded)) out.emplace_back(p.text);
  }
  return out;
}

// Selects the spans matching kept_prop_texts with one difference: the class attribute is included
// here although its text is not kept there.
void kept_prop_ranges(const std::vector<JsxAttr>& props, const JsxScope& scope,
                      const absl::flat_hash_set<std::string_view>* excluded, std::vector<Span>& ranges) {
  for (const JsxAttr& p : props) {
    // The null test on the name has to precede the tests that dereference it.
    const bool keep = p.is_spread || p.name == nullptr || (excluded && excluded->contains(*p.name)) ||
                      scope.is_class_attribute(*p.name) || is_reserved_prop(*p.name) ||
                      !prop_is_style_prop(*p.name, scope, excluded);
    if (keep) ranges.push_back(p.span);
  }
}

// Tag `div`, kept `id="x"` and class text `className="a"`, self-closing, give `<div id="x"
// className="a" />`.
std::string print_opening_tag(std::string_view tag, const std::vector<std::string>& kept, bool self_closing,
                              std::string_view class_attribute_text, bool spread_took_class) {
  std::string out = cat("<", tag);
  for (const std::string& text : kept) out.append(" ").append(text);
  if (!spread_took_class) out.append(" ").append(class_attribute_text);
  out += self_closing ? " />" : ">";
  return out;
}

std::string print_props_object(const std::vector<std::string>& kept, std::string_view class_name,
                               std::string_view class_value, bool spread_took_class) {
  std::vector<std::string> items = kept;
  // The class goes last, so in `{ ...rest, className: 'a' }` it wins over a className inside rest.
  // The name is written unquoted and must be a valid key; the value must already be JavaScript
  // source, quotes included.
  if (!spread_took_class) items.push_back(std::string(class_name) + ": " + std::string(class_value));
  std::string out = "{ ";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i];
  return out + " }";
}

std::optional<Rewrite> closing_tag_rewrite(const extractor::ExtractedJsx& usage, std::string_view tag) {
  // An element without a closing tag has nothing to replace. Otherwise the tag passed in has to
  // equal the one in the opening tag, or the JSX no longer parses.
  if (!usage.closing_span) return std::nullopt;
  Rewrite r;
  r.text = "</" + std::string(tag) + ">";
  r.start = usage.closing_span->start;
  r.end = usage.closing_span->end;
  return r;
}

// An expression names a variable and is printed bare, while any other kind is quoted, so a tag
// that could not be resolved must be ruled out before this call.
std::string tag_argument_text(const TagName& tag) {
  if (tag.kind == TagName::Kind::Expression) return tag.text;
  return single_quote(tag.text);
}

}  // namespace korvo::transform
