/*
 * Turns configuration and encoded style data into the CSS text of a stylesheet's sections, sending
 * it piece by piece to a SheetWriter, whose open and close calls must pair up. JSON from the
 * config goes through context.guard before it is written, and an entry that is refused or
 * malformed is skipped while its neighbours are still written. Style objects are first expanded
 * into a RuleGroup and then written as a whole, whereas variables, font faces and registrations go
 * straight to the writer. Token variables take two steps: token_condition_blocks resolves
 * condition texts to selectors and conditions, then write_token_variable_rules builds selectors
 * from them. Output order matters throughout, because later CSS rules of equal weight win.
 */
#include "lib/stylesheet/sections.h"

#include "lib/shared/css_value.h"
#include "lib/shared/text.h"
#include "lib/stylesheet/css_syntax.h"
#include "lib/stylesheet/declarations.h"
#include "lib/stylesheet/rule_cache.h"
#include "lib/stylesheet/selector.h"
#include "lib/stylesheet/selector_parts.h"
#include "lib/tokens/token.h"

namespace korvo::stylesheet {
namespace {

// Both views point at string literals of the table below, so they stay valid for the whole run.
struct ResetDeclaration {
  std::string_view property;
  std::string_view value;
};
struct ResetRule {
  std::string_view selector;
  std::initializer_list<ResetDeclaration> declarations;
};

// The order is part of the data. write_preflight puts the last entry, and only that one, inside
// the @supports block, so a new rule must go before it. That entry repeats "::placeholder" with
// another --placeholder-fallback and has to come later than the first one to override it.
const ResetRule kPreflightRules[] = {
    {"html, :host",
     {{"line-height", "1.5"},
      {"--font-fallback",
       "ui-sans-serif, system-ui, -apple-system, BlinkMacSystemFont, 'Segoe UI', Roboto, 'Helvetica Neue', Arial, "
       "'Noto Sans', sans-serif, 'Apple Color Emoji', 'Segoe UI Emoji', 'Segoe UI Symbol', 'Noto Color Emoji'"},
      {"-webkit-text-size-adjust", "100%"},
      {"-webkit-font-smoothing", "antialiased"},
      {"-moz-osx-font-smoothing", "grayscale"},
      {"-moz-tab-size", "4"},
      {"tab-size", "4"},
      {"font-family", "var(--global-font-body, var(--font-fallback))"},
      {"-webkit-tap-highlight-color", "transparent"}}},
    {"*, ::before, ::after, ::backdrop, ::file-selector-button",
     {{"margin", "0px"},
      {"padding", "0px"},
      {"box-sizing", "border-box"},
      {"border-width", "0px"},
      {"border-style", "solid"},
      {"border-color", "var(--global-color-border, currentcolor)"}}},
    {"hr", {{"height", "0px"}, {"color", "inherit"}, {"border-top-width", "1px"}}},
    {"body", {{"height", "100%"}, {"line-height", "inherit"}}},
    {"img", {{"border-style", "none"}}},
    {"img, svg, video, canvas, audio, iframe, embed, object", {{"display", "block"}, {"vertical-align", "middle"}}},
    {"img, video", {{"max-width", "100%"}, {"height", "auto"}}},
    {"h1, h2, h3, h4, h5, h6", {{"font-size", "inherit"}, {"font-weight", "inherit"}, {"text-wrap", "balance"}}},
    {"p, h1, h2, h3, h4, h5, h6", {{"overflow-wrap", "break-word"}}},
    {"ol, ul, menu", {{"list-style", "none"}}},
    {"button, input:where([type='button'], [type='reset'], [type='submit']), ::file-selector-button",
     {{"appearance", "button"}}},
    {"button, input, optgroup, select, textarea, ::file-selector-button",
     {{"font", "inherit"},
      {"font-feature-settings", "inherit"},
      {"font-variation-settings", "inherit"},
      {"letter-spacing", "inherit"},
      {"color", "inherit"},
      {"background", "transparent"}}},
    {"::placeholder",
     {{"opacity", "1"},
      {"--placeholder-fallback", "rgba(0, 0, 0, 0.5)"},
      {"color", "var(--global-color-placeholder, var(--placeholder-fallback))"}}},
    {"::selection", {{"background-color", "var(--global-color-selection, rgba(0, 115, 255, 0.3))"}}},
    {"textarea", {{"resize", "vertical"}}},
    {"table", {{"text-indent", "0px"}, {"border-color", "inherit"}, {"border-collapse", "collapse"}}},
    {"summary", {{"display", "list-item"}}},
    {"small", {{"font-size", "80%"}}},
    {"sub, sup",
     {{"font-size", "75%"}, {"line-height", "0"}, {"position", "relative"}, {"vertical-align", "baseline"}}},
    {"sub", {{"bottom", "-0.25em"}}},
    {"sup", {{"top", "-0.5em"}}},
    {"dialog", {{"padding", "0px"}}},
    {"a", {{"color", "inherit"}, {"text-decoration", "inherit"}}},
    {"abbr:where([title])", {{"text-decoration", "underline dotted"}}},
    {"b, strong", {{"font-weight", "bolder"}}},
    {"code, kbd, samp, pre",
     {{"--font-mono-fallback",
       "ui-monospace, SFMono-Regular, Menlo, Monaco, Consolas, 'Liberation Mono', 'Courier New'"},
      {"font-family", "var(--global-font-mono, var(--font-mono-fallback))"},
      {"font-size", "1em"},
      {"font-feature-settings", "normal"},
      {"font-variation-settings", "normal"}}},
    {"progress", {{"vertical-align", "baseline"}}},
    {"::-webkit-search-decoration, ::-webkit-search-cancel-button", {{"-webkit-appearance", "none"}}},
    {"::-webkit-inner-spin-button, ::-webkit-outer-spin-button", {{"height", "auto"}}},
    {":-moz-ui-invalid", {{"box-shadow", "none"}}},
    {":-moz-focusring", {{"outline", "auto"}}},
    {"[hidden]:where(:not([hidden='until-found']))", {{"display", "none !important"}}},
    {"::placeholder", {{"--placeholder-fallback", "color-mix(in oklab, currentcolor 50%, transparent)"}}},
};

constexpr std::string_view kPreflightSupports =
    "@supports (not (-webkit-appearance: -apple-pay-button)) or (contain-intrinsic-size: 1px)";

// The marker that tells a sheet was written here.
constexpr std::string_view kMarkerProperty = "--made-with-korvo";
constexpr std::string_view kMarkerValue = "'\xF0\x9F\x8E\xA8'";

// Without a scope the table's selector list is written unchanged; with one, scope_selector_list
// rewrites it item by item, and the whole "html, :host" list becomes the scope itself.
void write_reset_rule(SheetWriter& writer, const ResetRule& rule, std::optional<std::string_view> scope,
                      bool element_level) {
  std::string selector = scope ? scope_selector_list(rule.selector, *scope, element_level) : std::string(rule.selector);
  writer.open_rule(selector);
  for (const ResetDeclaration& d : rule.declarations) {
    std::string_view value = d.value;
    bool important = false;
    // The writer takes importance as a flag, so the suffix is cut from the value: "none
    // !important" loses its last 10 characters, then the trailing space, and goes out as "none"
    // with important set.
    if (value.ends_with("!important")) {
      value = trim_end(value.substr(0, value.size() - 10));
      important = true;
    }
    writer.write_declaration(d.property, value, important);
  }
  writer.close_rule();
}

// The @property syntax goes between single quotes; its own quotes and backslashes
// are escaped so that it stays one string.
std::string quoted_syntax(std::string_view syntax) {
  std::string out = "'";
  for (char c : syntax) {
    if (c == '\'' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n' || c == '\r' || c == '\f') {
      // A raw line break would end a CSS string early. It is written as the hex escape for a
      // newline, and the space after it closes the escape, so that a following character such as
      // "b" is not read as another hex digit.
      out += "\\a ";
    } else {
      out += c;
    }
  }
  out += '\'';
  return out;
}

bool is_syntax_ident(std::string_view name) {
  // Refusing the empty name is what rejects "<>", a doubled "|" and a leading or trailing "|" in
  // is_property_syntax.
  if (name.empty()) return false;
  for (char c : name) {
    if (!is_ident_char(c)) return false;
  }
  return true;
}

// "*", or alternatives joined by "|", each a "<type>" or an identifier with an
// optional "+" or "#" multiplier: anything else would make the @property invalid.
bool is_property_syntax(std::string_view syntax) {
  // For "<length>+ | auto" the first part loses "+", then its angle brackets, and "length" is
  // checked; start then moves past the bar, "auto" is checked, and with no bar left the result is
  // true.
  std::string_view s = trim(syntax);
  if (s == "*") return true;
  size_t start = 0;
  while (true) {
    size_t bar = s.find('|', start);
    std::string_view part = trim(s.substr(start, bar == std::string_view::npos ? bar : bar - start));
    // The multiplier has to go first, since it stands after the ">" that the next step looks for.
    // Only one is removed.
    if (part.ends_with('+') || part.ends_with('#')) part.remove_suffix(1);
    if (part.size() >= 2 && part.front() == '<' && part.back() == '>') part = part.substr(1, part.size() - 2);
    if (!is_syntax_ident(part)) return false;
    if (bar == std::string_view::npos) return true;
    start = bar + 1;
  }
}

// One @property rule that passed the checks. The name is an owned string because escaping makes
// new text, while syntax and initial_value are views into the config's JSON, which must outlive
// the registration.
struct Registration {
  std::string name;  // as CSS writes it
  std::string_view syntax;
  bool inherits = false;
  std::optional<std::string_view> initial_value;
};

// Walks a globalCss entry whose key is a condition. Keys inside may be further conditions, which
// recurse, or selectors, which are expanded under the whole chain of conditions gathered so far,
// outermost first.
void expand_global_condition(const WriterContext& context, RuleGroup& group, const Json& value,
                             std::vector<const Condition*>& chain, const Condition* condition, uint32_t& depth) {
  DepthGuard guard(depth);
  // This return comes before the push, so a value that is too deep or no object leaves the chain
  // as it was.
  if (guard.exceeded() || !value.is_object()) return;
  chain.push_back(condition);
  for (const auto& [key, entry] : value.items()) {
    if (const Condition* inner = context.resolve_condition(key)) {
      expand_global_condition(context, group, entry, chain, inner, depth);
    } else if (context.guard.accept(key, "selector")) {
      expand_style_rules(context, group, key, entry, chain);
    }
  }
  // Undoes the push above, so that the next sibling key does not inherit this condition.
  chain.pop_back();
}

// Splits globalVars by value type: a string becomes a plain variable on the root, an object
// becomes an @property registration. A null usage means that nothing is filtered out.
void write_global_vars(const WriterContext& context, const SheetUsage* usage, SheetWriter& writer) {
  const Json& vars = context.config.global_vars;
  if (!vars.is_object()) return;
  std::vector<std::pair<std::string, std::string_view>> plain;
  std::vector<Registration> registrations;
  for (const auto& [name, value] : vars.items()) {
    if (value.is_string()) {
      const std::string& text = value.get_ref<const std::string&>();
      if (context.guard.accept_name(name, "global variable name") && context.guard.accept(text, "value")) {
        plain.emplace_back(css_property_name(name), text);
      }
      continue;
    }
    if (!value.is_object()) continue;
    // Uses are read from CSS text, where the name stands escaped.
    std::string css_name = css_property_name(name);
    // Only registrations are filtered by use. Plain variables were handled above and are written
    // whether or not something refers to them.
    if (usage != nullptr && !usage->used_variables.contains(css_name) &&
        !usage->declared_properties.contains(css_name)) {
      continue;
    }
    auto syntax = value.find("syntax");
    if (syntax == value.end() || !syntax->is_string()) continue;
    Registration r{std::move(css_name), syntax->get_ref<const std::string&>(), false, std::nullopt};
    if (!is_property_syntax(r.syntax)) {
      context.guard.report("globalVars `" + name + "` registers the syntax `" + std::string(r.syntax) +
                           "`, which is no CSS syntax string, so its `@property` rule was left out.");
      continue;
    }
    auto inherits = value.find("inherits");
    // An @property rule without an inherits descriptor is invalid in CSS, so a registration that
    // lacks it is dropped rather than given a default.
    if (inherits == value.end()) continue;
    if (inherits->is_boolean()) {
      r.inherits = inherits->get<bool>();
    } else if (inherits->is_string() && (*inherits == "true" || *inherits == "false")) {
      // The texts "true" and "false" count as booleans too; other strings and types drop the
      // registration.
      r.inherits = *inherits == "true";
    } else {
      continue;
    }
    auto initial = value.find("initialValue");
    if (initial != value.end() && initial->is_string()) r.initial_value = initial->get_ref<const std::string&>();
    // CSS lets initial-value be left out only for the universal syntax "*". A registration such as
    // "<length>" without a string initialValue would be ignored by the browser, so it is not
    // written.
    if (!r.initial_value && r.syntax != "*") continue;
    if (!context.guard.accept_name(name, "global variable name")) continue;
    if (r.initial_value && !context.guard.accept(*r.initial_value, "value")) continue;
    registrations.push_back(std::move(r));
  }
  std::vector<DeclarationPair> root(plain.begin(), plain.end());
  std::string_view root_selector = variable_root(context);
  if (!root.empty()) writer.write_plain_rule(root_selector, root);
  // Gives the initial values as ordinary declarations too, for browsers that do not know
  // @property. Inheriting variables are set once on the root and flow down; the others are set on
  // every element and on the listed pseudo-elements, so that a value set on a parent does not
  // reach its children. A registration without an initial value gets "initial", which leaves a
  // custom property unset.
  if (context.config.optimize.property_fallback) {
    std::vector<DeclarationPair> inheriting, others;
    for (const Registration& r : registrations) {
      (r.inherits ? inheriting : others).emplace_back(r.name, r.initial_value.value_or("initial"));
    }
    if (!inheriting.empty()) writer.write_plain_rule(root_selector, inheriting);
    if (!others.empty()) writer.write_plain_rule("*, ::before, ::after, ::backdrop", others);
  }
  for (const Registration& r : registrations) {
    std::string prelude = "@property ";
    prelude += r.name;
    writer.open_at_rule(prelude);
    writer.write_declaration("syntax", quoted_syntax(r.syntax), false);
    writer.write_declaration("inherits", r.inherits ? "true" : "false", false);
    if (r.initial_value) writer.write_declaration("initial-value", *r.initial_value, false);
    writer.close_at_rule();
  }
}

// A family maps to one face object or to an array of them, and each object gives its own
// @font-face rule with the same family name. Array items that are no objects are passed over.
void write_font_faces(const WriterContext& context, SheetWriter& writer) {
  const Json& fonts = context.config.global_fontface;
  if (!fonts.is_object()) return;
  for (const auto& [family, value] : fonts.items()) {
    std::vector<const Json*> faces;
    if (value.is_array()) {
      for (const Json& face : value) {
        if (face.is_object()) faces.push_back(&face);
      }
    } else if (value.is_object()) {
      faces.push_back(&value);
    }
    // Tested before a rule is opened, so a family with no usable face leaves no empty @font-face
    // behind.
    if (faces.empty() || !context.guard.accept(family, "font family")) continue;
    for (const Json* face : faces) {
      writer.open_at_rule("@font-face");
      writer.write_declaration("font-family", family, false);
      write_object_declarations(context, writer, *face);
      writer.close_at_rule();
    }
  }
}

// Items of a part that put "&" after an ancestor (".dark &"): the ancestors alone.
std::vector<std::string> detached_items(std::string_view part) {
  std::vector<std::string> out;
  for (std::string_view item : split_selector_list(part)) {
    if (auto ancestor = ancestor_context_selector(std::span<const std::string_view>(&item, 1))) {
      out.push_back(std::move(*ancestor));
    }
  }
  return out;
}

// Callers must pass at least one item. A single item comes back bare and keeps its specificity;
// several, such as ".dark" and ".night", become ":where(.dark, .night)", which can be joined to
// other text as one unit but adds no specificity.
std::string where_list(const std::vector<std::string>& items) {
  if (items.size() == 1) return items.front();
  std::string out = ":where(";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    out += items[i];
  }
  out += ')';
  return out;
}

std::string join_items(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) {
    if (!out.empty()) out += ", ";
    out += item;
  }
  return out;
}

// A part of a group that starts from the root selector.
void apply_root_part(RuleScope& target, std::string_view part, std::string_view root) {
  // The target starts out as the root selector, and the branches below depend on whether an
  // earlier part has already replaced it. With root ":where(:root, :host)", the part ".dark &"
  // gives ".dark", so the variables are declared on the ancestor itself.
  std::vector<std::string> detached = detached_items(part);
  std::string& s = target.selector;
  if (!detached.empty()) {
    std::string x = where_list(detached);
    if (s == root) {
      s = std::move(x);
    } else if (has_top_level(x, '&')) {
      s = nest_selector(x, s);
    } else {
      // A second detached part is appended without a space, so both must match the same element:
      // ".dark" followed by "[data-wide]" becomes ".dark[data-wide]".
      s += x;
    }
  } else if (has_top_level(part, '&')) {
    std::string nested = nest_selector(part, s);
    // A part that is just "&" nests to the root again and needs no stripping.
    if (nested != root) {
      std::vector<std::string_view> items = split_selector_list(nested);
      std::vector<std::string> left = strip_reference_selector(items, root);
      // The items are views into nested, so nested may be moved only now that left holds strings
      // of its own. If stripping the root leaves nothing, the nested selector is kept whole.
      s = left.empty() ? std::move(nested) : join_items(left);
    } else {
      s = std::move(nested);
    }
  } else if (s == root) {
    s = std::string(part);
  } else {
    // With the root already replaced, a part without "&" is a descendant: ".a" and then ".b" give
    // ".a .b".
    s = s + " " + std::string(part);
  }
}

// A part of a group with a selector of its own (a theme's).
void apply_scoped_part(RuleScope& target, std::string_view part) {
  // Gathers the ancestors if every item of the part has the form "ancestor &". One item that does
  // not fit sends the whole part to nest_selector instead, so a list is never treated half one way
  // and half the other.
  std::vector<std::string> prefixes;
  bool all_detached = true;
  for (std::string_view item : split_selector_list(part)) {
    if (!item.ends_with('&')) {
      all_detached = false;
      break;
    }
    std::string_view prefix = trim_end(item.substr(0, item.size() - 1));
    // These items cannot be reduced to a bare ancestor: "&" alone has no prefix, "> &" style
    // endings tie the ancestor to the element by a combinator other than a space, and a second "&"
    // needs real nesting.
    if (prefix.empty() || prefix.ends_with('+') || prefix.ends_with('>') || prefix.ends_with('~') ||
        has_top_level(prefix, '&')) {
      all_detached = false;
      break;
    }
    prefixes.emplace_back(prefix);
  }
  if (!all_detached || prefixes.empty()) {
    target.selector = nest_selector(part, target.selector);
    return;
  }
  std::string x = where_list(prefixes);
  std::vector<std::string_view> items = split_selector_list(target.selector);
  // The items view the old selector text, so the joined result is built completely before it
  // replaces that text.
  target.selector = join_items(scoped_selector_variants(x, items));
}

}  // namespace

void write_preflight(SheetWriter& writer, std::optional<std::string_view> scope, bool element_level) {
  constexpr size_t kRules = sizeof(kPreflightRules) / sizeof(kPreflightRules[0]);
  // The bound stops one short of the end: the last table entry is left for the @supports block
  // that follows.
  for (size_t i = 0; i + 1 < kRules; ++i) write_reset_rule(writer, kPreflightRules[i], scope, element_level);
  writer.open_at_rule(kPreflightSupports);
  write_reset_rule(writer, kPreflightRules[kRules - 1], scope, element_level);
  writer.close_at_rule();
}

// An empty cssVarRoot, or one the guard refuses, falls back to the default root. The result is a
// view, into the config in the first case and a constant in the other, so the config must outlive
// it.
std::string_view variable_root(const WriterContext& context) {
  std::string_view root = context.config.css_var_root;
  if (root.empty() || !context.guard.accept(root, "cssVarRoot")) return kDefaultVarRoot;
  return root;
}

void write_object_declarations(const WriterContext& context, SheetWriter& writer, const Json& object) {
  if (!object.is_object()) return;
  for (const auto& [key, value] : object.items()) {
    std::optional<std::string> text = declaration_value_text(key, value);
    if (!text) continue;
    std::string property = hyphenate_property(key);
    // The guard sees the hyphenated name before escaping changes it in place.
    if (!context.guard.accept_name(property, "property")) continue;
    escape_property_name(property);
    if (is_first_that_works(*text)) {
      auto args = split_first_that_works_args(*text);
      if (!args) continue;
      // Browsers drop a declaration they cannot parse and keep the last one they can, so the
      // preferred argument goes last: for arguments a, b, c the output is c, b, a. A refused
      // argument is left out without dropping the others.
      for (size_t i = args->size(); i-- > 0;) {
        if (context.guard.accept((*args)[i], "value")) writer.write_declaration(property, (*args)[i], false);
      }
      continue;
    }
    if (context.guard.accept(*text, "value")) writer.write_declaration(property, *text, false);
  }
}

// The marker rule comes first and does not depend on the config. The globalCss rules are collected
// in one group and written together before the variables, font faces and position-try rules.
void write_global_base(const WriterContext& context, const SheetUsage* usage,
                       std::span<const PositionTryEntry> position_try, SheetWriter& writer) {
  DeclarationPair marker{kMarkerProperty, kMarkerValue};
  writer.write_plain_rule(":root", std::span<const DeclarationPair>(&marker, 1));

  const Json& global_css = context.config.global_css;
  if (global_css.is_object()) {
    RuleGroup group;
    std::vector<const Condition*> chain;
    uint32_t depth = 0;
    for (const auto& [key, value] : global_css.items()) {
      // A key is tried as a condition before it is taken as a selector, the same order as in
      // expand_global_condition. At this level the chain is empty, so a selector key gets no
      // conditions.
      if (const Condition* condition = context.resolve_condition(key)) {
        expand_global_condition(context, group, value, chain, condition, depth);
      } else if (context.guard.accept(key, "selector")) {
        expand_style_rules(context, group, key, value, chain);
      }
    }
    write_group(writer, group);
  }
  write_global_vars(context, usage, writer);
  write_font_faces(context, writer);
  for (const PositionTryEntry& entry : position_try) {
    // Checked before opening, so that no empty @position-try block is written.
    if (!entry.descriptors.is_object() || entry.descriptors.empty()) continue;
    if (!context.guard.accept(entry.ident, "position-try name")) continue;
    writer.open_at_rule("@position-try " + entry.ident);
    write_object_declarations(context, writer, entry.descriptors);
    writer.close_at_rule();
  }
}

std::optional<std::vector<const Condition*>> resolve_condition_path(const WriterContext& context,
                                                                    std::string_view path) {
  // An empty vector and no value mean different things: "base" gives an empty vector, that is, no
  // conditions, while an unknown or empty segment makes the whole path fail. For
  // "_themeBlue:base:_dark" only the condition of "_dark" is returned, and an empty path fails
  // because its single piece is empty.
  std::vector<const Condition*> out;
  size_t start = 0;
  while (true) {
    size_t colon = path.find(':', start);
    std::string_view piece =
        trim(path.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
    if (!(piece.size() >= 6 && piece.starts_with("_theme")) && piece != "base") {
      if (piece.empty()) return std::nullopt;
      const Condition* c = context.resolve_condition(piece);
      if (c == nullptr) return std::nullopt;
      out.push_back(c);
    }
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  return out;
}

std::vector<TokenVariableGroup> token_condition_blocks(const WriterContext& context,
                                                       std::span<const TokenConditionGroup> groups) {
  std::vector<TokenVariableGroup> out;
  for (const TokenConditionGroup& g : groups) {
    // Only the first segment can supply the theme selector. Without a colon the find gives npos
    // and the whole text is the first segment.
    std::string_view first = g.condition.substr(0, g.condition.find(':'));
    std::optional<std::string> selector;
    if (first.size() >= 6 && first.starts_with("_theme")) {
      if (auto theme = context.conditions.theme_for_condition(first)) selector = theme_attribute_selector(*theme);
    }
    std::optional<std::vector<const Condition*>> conditions = resolve_condition_path(context, g.condition);
    if (!conditions) continue;
    // With neither a selector nor a condition the declarations would land on the bare root and
    // override the base values everywhere. This drops "base" groups and groups whose theme is not
    // found.
    if (!selector && conditions->empty()) continue;
    out.push_back(TokenVariableGroup{std::move(selector), std::move(*conditions), g.declarations});
  }
  return out;
}

// Writes the base variables first, so that conditional groups come later and can override them.
// Each group becomes one rule per combination of its conditions' alternatives, all with the same
// declarations.
void write_token_variable_rules(SheetWriter& writer, const TokenVariableSet& set, std::string_view root) {
  auto pairs = [](const std::vector<VariableDeclaration>& declarations) {
    std::vector<DeclarationPair> out;
    out.reserve(declarations.size());
    for (const VariableDeclaration& d : declarations) out.emplace_back(d.name, d.value);
    return out;
  };
  if (!set.base.empty()) writer.write_plain_rule(root, pairs(set.base));
  for (const TokenVariableGroup& group : set.groups) {
    // Starts with a single scope, the theme's selector or the root. Each condition then replaces
    // the list with every target combined with every alternative, so conditions of 2 and 3
    // alternatives end in 6 rules.
    std::vector<RuleScope> targets{seed_scope(group.selector ? *group.selector : std::string(root))};
    for (const Condition* condition : group.conditions) {
      std::vector<RuleScope> next;
      for (const RuleScope& target : targets) {
        for (const ConditionAlternative& alternative : *condition) {
          // Each alternative works on its own copy, so its selector changes and at-rules do not
          // leak into the next one.
          RuleScope copy = target;
          for (const std::string& part : alternative) {
            // Parts that begin with "@" wrap the rule and leave the selector alone; the at-rules
            // keep the order of the conditions, outermost first.
            if (!part.empty() && part.front() == '@') {
              copy.at_rules.push_back(part);
              continue;
            }
            if (group.selector) {
              apply_scoped_part(copy, part);
            } else {
              apply_root_part(copy, part, root);
            }
            // Once false, the flag stays false for the scopes derived from this one, even if a
            // later selector looks plain again.
            copy.plain = copy.plain && selector_is_plain(copy.selector);
          }
          next.push_back(std::move(copy));
        }
      }
      targets = std::move(next);
    }
    std::vector<DeclarationPair> declarations = pairs(group.declarations);
    for (const RuleScope& target : targets) {
      writer.write_nested_at_rules(target.at_rules, target.selector, declarations);
    }
  }
}

std::optional<std::string_view> token_declaration_name(const tokens::DesignToken& token) {
  std::string_view ref = token.var_ref.view();
  // The length test counts "var(" plus ")". For "var(--a)", 8 characters long, the name starts at
  // 4 and has 8 - 5 = 3 characters, "--a"; "var()" passes and gives an empty name, not a missing
  // one.
  if (ref.size() < 5 || !ref.starts_with("var(") || !ref.ends_with(")")) return std::nullopt;
  return ref.substr(4, ref.size() - 5);
}

namespace {

void write_recipe_sublayer(const WriterContext& context, SheetWriter& writer, std::string_view name,
                           std::span<const EncodedRecipeGroup* const> groups, bool slots) {
  bool any = false;
  RuleGroup rules;
  for (const EncodedRecipeGroup* g : groups) {
    if (g->slot.has_value() != slots) continue;
    // Set before the targets are checked, so a group of the wanted kind opens the sublayer even if
    // it yields no rules.
    any = true;
    std::vector<RuleScope> targets = class_rule_targets(context, g->class_name, g->conditions);
    if (targets.empty()) continue;
    atom_rules(context, rules, g->entries, targets, false);
  }
  if (!any) return;
  writer.open_layer(name);
  write_group(writer, rules);
  writer.close_layer();
}

}  // namespace

void write_recipe_rules(const WriterContext& context, SheetWriter& writer, std::string_view layer_name,
                        std::span<const EncodedRecipeGroup* const> base,
                        std::span<const EncodedRecipeGroup* const> variants,
                        std::span<const EncodedRecipeGroup* const> compounds) {
  auto has = [&](bool slots) {
    for (auto list : {base, variants, compounds}) {
      for (const EncodedRecipeGroup* g : list) {
        if (g->slot.has_value() == slots) return true;
      }
    }
    return false;
  };
  // Groups without a slot go to the named layer, those with one to its ".slots" layer, and a kind
  // with no groups opens nothing. Unless an earlier @layer statement sets another order, later
  // layers win, so compound variants override variants, and variants override the base.
  for (bool slots : {false, true}) {
    if (!has(slots)) continue;
    std::string name(layer_name);
    if (slots) name += ".slots";
    writer.open_layer(name);
    write_recipe_sublayer(context, writer, "base", base, slots);
    write_recipe_sublayer(context, writer, "variants", variants, slots);
    write_recipe_sublayer(context, writer, "compound_variants", compounds, slots);
    writer.close_layer();
  }
}

// A null filter writes all definitions; otherwise only the names it contains.
void write_keyframes(const WriterContext& context, SheetWriter& writer, const KeyframeDefinitions& definitions,
                     const TextSet* filter) {
  for (const auto& [name, stops] : definitions.entries()) {
    if (filter != nullptr && !filter->contains(name)) continue;
    if (!stops->is_object() || stops->empty()) continue;
    if (!context.guard.accept(name, "keyframes name")) continue;
    writer.open_at_rule("@keyframes " + std::string(name));
    for (const auto& [stop, style] : stops->items()) {
      if (!context.guard.accept(stop, "keyframe selector")) continue;
      // Each stop has a group of its own, written before the next stop is expanded, so stops come
      // out in the order the definition lists them. A refused stop is skipped and the rest of the
      // animation stays.
      RuleGroup group;
      std::vector<const Condition*> chain;
      expand_style_rules(context, group, stop, style, chain);
      write_group(writer, group);
    }
    writer.close_at_rule();
  }
}

void write_view_transitions(const WriterContext& context, UtilitiesTail& tail, SheetWriter& writer) {
  if (tail.has_view_transitions) {
    for (const ViewTransitionEntry& vt : tail.view_transitions) {
      // An entry with none of the four parts has nothing to style, so its class rule is left out
      // as well.
      if (!vt.group && !vt.image_pair && !vt.old && !vt.new_) continue;
      // The selectors need the escaped class name, while the view-transition-class declaration
      // below carries the name as given.
      std::string name = css_escape(vt.cls);
      DeclarationPair cls{"view-transition-class", vt.cls};
      if (context.guard.accept(vt.cls, "view transition class")) {
        writer.write_plain_rule("." + name, std::span<const DeclarationPair>(&cls, 1));
      }
      const std::pair<const std::optional<Json>*, std::string_view> parts[] = {
          {&vt.group, "group"}, {&vt.image_pair, "image-pair"}, {&vt.old, "old"}, {&vt.new_, "new"}};
      // The table holds pointers to avoid copying the JSON: one dereference reaches the optional,
      // the second its value. For class "card" and the part "old" the selector is
      // "::view-transition-old(.card)".
      for (const auto& [value, part] : parts) {
        if (!*value) continue;
        std::string selector = "::view-transition-" + std::string(part) + "(." + name + ")";
        RuleGroup group;
        std::vector<const Condition*> chain;
        expand_style_rules(context, group, selector, **value, chain);
        write_group(writer, group);
      }
    }
  }
  // A cached tree replaces the main group completely; when it is set, main_group is not written.
  if (tail.main_tree != nullptr) {
    tail.main_tree->write(writer);
  } else {
    write_group(writer, tail.main_group);
  }
  // Rules placed directly in a layer beat those in its nested layers for normal declarations, so
  // the utilities written above still win although these blocks come after them.
  for (auto& [layer, group] : tail.layer_groups) {
    writer.open_layer(layer);
    write_group(writer, group);
    writer.close_layer();
  }
}

}  // namespace korvo::stylesheet
