/*
 * Reads selector text part by part and builds the selectors of flattened rules. next_selector_part
 * deals with white space, combinators and commas and leaves the rest to scan_simple_selector; both
 * advance the one cursor in SelectorParts, so parts come out in text order. Closing brackets are
 * looked up in a BracketIndex when the caller supplies one and scanned for otherwise. The list
 * functions below them work on whole selectors with CssScanner, and expand_scopes multiplies base
 * scopes by condition levels, handing selectors with "&" to nest_selector.
 */
#include "lib/stylesheet/selector_parts.h"

#include <cstdint>

#include "lib/shared/text.h"
#include "lib/stylesheet/css_syntax.h"
#include "lib/stylesheet/selector.h"

namespace korvo::stylesheet {
namespace {

// End of the run of identifier characters and escapes that starts at `pos`.
size_t ident_run(std::string_view text, size_t pos) {
  while (pos < text.size()) {
    if (is_ident_char(text[pos])) {
      ++pos;
    } else if (text[pos] == '\\') {
      pos += css_escape_length(text, pos);
    } else {
      break;
    }
  }
  // Clamped, so that a step over an escape at the very end cannot give callers a position outside
  // the text.
  return pos < text.size() ? pos : text.size();
}

size_t skip_whitespace(std::string_view text, size_t pos) {
  while (pos < text.size() && is_css_whitespace(text[pos])) ++pos;
  return pos;
}

// These four names are pseudo-elements even after a single colon, so ":after" counts as an element
// while ":hover" does not.
bool is_legacy_pseudo_element(std::string_view name) {
  return equals_ascii_ci(name, "after") || equals_ascii_ci(name, "before") || equals_ascii_ci(name, "first-line") ||
         equals_ascii_ci(name, "first-letter");
}

// Whether `reference` at `pos` stands as a whole simple selector, not as part of a
// longer name: ".dark" in ".darker" or "html" in "xhtml" is no occurrence.
bool whole_occurrence(std::string_view text, size_t pos, std::string_view reference) {
  size_t end = pos + reference.size();
  // The right edge matters only when the reference ends in a name character; after ":where(:root)"
  // anything may follow. The reference must not be empty, since back() and front() are read.
  if (is_ident_char(reference.back()) && end < text.size() && (is_ident_char(text[end]) || text[end] == '\\')) {
    return false;
  }
  // Likewise only a reference that starts like a type name needs its left edge checked: "html" is
  // refused in ".html", while ".dark" is accepted in ".a.dark".
  if (is_ident_char(reference.front()) && pos > 0) {
    char before = text[pos - 1];
    if (is_ident_char(before) || before == '.' || before == '#' || before == ':') return false;
  }
  return true;
}

std::optional<size_t> matching_bracket(const SelectorParts& parts, size_t pos) {
  // The outer optional says whether the index knows the bracket. An inner none is a real answer,
  // "never closed", and is returned without another scan.
  if (parts.brackets) {
    if (auto known = parts.brackets->lookup(parts.text, pos)) return *known;
  }
  return find_matching_bracket(parts.text, pos);
}

}  // namespace

BracketIndex::BracketIndex(std::string_view root) : root_(root) {
  // Positions are stored in 32 bits with the two top values kept as marks. A root too large for
  // that leaves match_ empty, so lookup gives no answer and the caller scans.
  if (root.size() >= kUnmatched) return;
  match_.assign(root.size(), kUnknown);
  std::vector<uint32_t> open;
  CssScanner s(root);
  while (!s.done()) {
    auto at = static_cast<uint32_t>(s.pos());
    int c = s.next();
    if (c == '(' || c == '[') {
      // Marked unmatched on opening and overwritten on closing, so brackets still open at the end
      // of the root keep the mark.
      match_[at] = kUnmatched;
      open.push_back(at);
    } else if ((c == ')' || c == ']') && !open.empty()) {
      // Either closer ends the innermost open bracket, whatever its kind: in "(a]b" the "]" closes
      // the "(".
      match_[open.back()] = at;
      open.pop_back();
    }
  }
}

std::optional<std::optional<size_t>> BracketIndex::lookup(std::string_view view, size_t pos) const {
  // Addresses are compared as integers because ordering pointers into different strings is not
  // defined; a view from elsewhere just gets no answer.
  auto base = reinterpret_cast<uintptr_t>(root_.data());
  auto at = reinterpret_cast<uintptr_t>(view.data());
  if (match_.empty() || at < base || at + view.size() > base + root_.size()) return std::nullopt;
  size_t offset = at - base;
  uint32_t m = match_[offset + pos];
  if (m == kUnknown) return std::nullopt;
  // A scan of the view reads the same units as the scan of the root up to the view's end.
  if (m == kUnmatched || m >= offset + view.size()) return std::optional<size_t>();
  // Root positions become view positions. In ":not(:is(.a))" the argument starts at 5, and its "("
  // at view position 3 is root position 8, matched at 11, so the answer is 6.
  return std::optional<size_t>(m - offset);
}

SelectorPart scan_simple_selector(SelectorParts& parts) {
  std::string_view text = parts.text;
  size_t p = parts.pos;
  SelectorPart part;
  part.start = p;
  if (p >= text.size()) {
    part.end = p;
    return part;
  }
  size_t end = p;
  char c = text[p];
  // A "#" with no name after it is not an id and falls through to the Simple branch.
  if (c == '#' && p + 1 < text.size() && (is_ident_char(text[p + 1]) || text[p + 1] == '\\')) {
    part.kind = SelectorPartKind::Id;
    end = ident_run(text, p + 1);
  } else if (c == '(' || c == '[') {
    part.kind = SelectorPartKind::Simple;
    auto close = matching_bracket(parts, p);
    // An unclosed bracket takes the rest of the text.
    end = close ? *close + 1 : text.size();
  } else if (c == ':') {
    part.kind = SelectorPartKind::Pseudo;
    bool is_double = p + 1 < text.size() && text[p + 1] == ':';
    size_t name_start = p + (is_double ? 2 : 1);
    size_t name_end = ident_run(text, name_start);
    part.name = text.substr(name_start, name_end - name_start);
    if (name_end < text.size() && text[name_end] == '(') {
      auto close = matching_bracket(parts, name_end);
      size_t arg_end = close ? *close : text.size();
      part.argument = text.substr(name_end + 1, arg_end - name_end - 1);
      end = close ? *close + 1 : text.size();
      // With parentheses only the double colon makes an element; the legacy names count only
      // without an argument.
      part.is_element = is_double;
    } else {
      end = name_end;
      part.is_element = is_double || is_legacy_pseudo_element(part.name);
    }
  } else {
    part.kind = SelectorPartKind::Simple;
    // Steps over the first character whole, be it "." or a multi-byte letter, before the name run.
    // A backslash is left in place so that ident_run consumes the escape as a unit.
    end = c == '\\' ? p : p + utf8_length(static_cast<unsigned char>(c));
    end = ident_run(text, end < text.size() ? end : text.size());
  }
  parts.pos = end;
  part.end = end;
  return part;
}

std::optional<SelectorPart> next_selector_part(SelectorParts& parts) {
  std::string_view text = parts.text;
  if (parts.pos >= text.size()) return std::nullopt;
  size_t saved = parts.pos;
  size_t p = skip_whitespace(text, saved);
  if (p >= text.size()) {
    // Trailing white space is swallowed and does not become a descendant combinator.
    parts.pos = text.size();
    return std::nullopt;
  }
  char c = text[p];
  SelectorPart part;
  if (c == '+' || c == '>' || c == '~') {
    parts.pos = skip_whitespace(text, p + 1);
    part.kind = SelectorPartKind::Combinator;
    // The white space on both sides belongs to the combinator, so in ".a > .b" the part is " > ".
    part.start = saved;
    part.end = parts.pos;
    parts.after_separator = true;
    return part;
  }
  if (c == ',') {
    parts.pos = p + 1;
    part.kind = SelectorPartKind::Comma;
    part.start = p;
    part.end = p + 1;
    parts.after_separator = true;
    return part;
  }
  // White space is a descendant combinator only between two compounds. After a comma, a combinator
  // or at the start, after_separator is set and the space is skipped, so ".a, .b" yields no
  // combinator.
  if (p > saved && !parts.after_separator) {
    parts.pos = p;
    part.kind = SelectorPartKind::Combinator;
    part.start = saved;
    part.end = p;
    parts.after_separator = true;
    return part;
  }
  parts.pos = p;
  part = scan_simple_selector(parts);
  parts.after_separator = false;
  return part;
}

std::optional<std::string> ancestor_context_selector(std::span<const std::string_view> selectors) {
  for (std::string_view raw : selectors) {
    std::string_view sel = trim(raw);
    if (sel.empty()) continue;
    std::string out;
    size_t copy_start = 0;
    bool met = false;
    CssScanner s(sel);
    while (!s.done()) {
      size_t at = s.pos();
      // Only an "&" with white space before it counts as detached; the one in "&:hover" is copied
      // like other text.
      if (s.next() != '&' || at == 0 || !is_css_whitespace(sel[at - 1])) continue;
      size_t run = at;
      while (run > copy_start && is_css_whitespace(sel[run - 1])) --run;
      // The white space before the "&" goes with it, so ".a &:hover" becomes ".a:hover". Stopping
      // at copy_start keeps text already copied from being taken twice.
      out += sel.substr(copy_start, run - copy_start);
      copy_start = at + 1;
      met = true;
    }
    if (!met) continue;
    out += sel.substr(copy_start);
    std::string_view trimmed = trim_end(out);
    if (!trimmed.empty()) return std::string(trimmed);
  }
  return std::nullopt;
}

std::vector<std::string> scoped_selector_variants(std::string_view scope, std::span<const std::string_view> items) {
  std::vector<std::string> out;
  // Only scopes that open with one of these characters can be appended directly to an item; a type
  // name would fuse with it, "a" and "html" giving "ahtml".
  bool same_element = !scope.empty() && (scope[0] == '#' || scope[0] == '.' || scope[0] == ':' || scope[0] == '[');
  for (std::string_view item : items) {
    out.push_back(std::string(scope) + " " + std::string(item));
    if (scope == "*") continue;
    if (same_element) out.push_back(std::string(item) + std::string(scope));
    out.push_back(std::string(item) + " " + std::string(scope));
  }
  return out;
}

std::vector<std::string> strip_reference_selector(std::span<const std::string_view> items, std::string_view reference) {
  std::vector<std::string> out;
  for (std::string_view raw : items) {
    std::string_view item = trim(raw);
    if (item == reference) continue;
    // An empty reference would match at every position and has no first or last character to test,
    // so items are only trimmed.
    if (reference.empty()) {
      if (!item.empty()) out.emplace_back(item);
      continue;
    }
    std::string kept;
    size_t copy_start = 0;
    CssScanner s(item);
    while (!s.done()) {
      size_t at = s.pos();
      // The state test keeps quoted text intact: in "[data-x='.dark'] .dark" only the second
      // ".dark" is removed.
      if (s.state() == LexState::Normal && item.substr(at).starts_with(reference) &&
          whole_occurrence(item, at, reference)) {
        kept += item.substr(copy_start, at - copy_start);
        copy_start = at + reference.size();
        // The scanner must jump past the reference together with copy_start, or the removed text
        // would be searched again.
        s.skip(reference.size());
        continue;
      }
      s.next();
    }
    kept += item.substr(copy_start);
    std::string_view result = trim(kept);
    if (!result.empty()) out.emplace_back(result);
  }
  return out;
}

namespace {

// Levels are applied one after another, each building a new list from the last. `get` turns an
// entry into a Condition reference, so one body serves levels held by value and by pointer. A
// level without alternatives leaves no scopes.
template <class Levels, class Get>
std::vector<RuleScope> expand_scopes(std::vector<RuleScope> work, const Levels& levels, Get&& get,
                                     std::vector<std::string>* too_long) {
  for (const auto& entry : levels) {
    const Condition& level = get(entry);
    std::vector<RuleScope> next;
    next.reserve(work.size() * level.size());
    for (const RuleScope& scope : work) {
      for (const ConditionAlternative& alternative : level) {
        RuleScope copy = scope;
        bool dropped = false;
        for (const std::string& key : alternative) {
          if (!key.empty() && key[0] == '@') {
            copy.at_rules.push_back(key);
            continue;
          }
          // A key with "&" wraps the current selector; one without is put in front as an ancestor.
          // Keys see the result of those before them, so "&:hover" then ".dark" on "&" gives
          // ".dark &:hover".
          if (has_top_level(key, '&')) {
            copy.selector = nest_selector(key, copy.selector);
          } else {
            copy.selector = key + " " + copy.selector;
          }
          // Every level below holds this selector whole, so none of them is made.
          if (is_too_long_selector(copy.selector)) {
            // The selector may be moved out because this copy is dropped right after.
            if (too_long != nullptr) too_long->push_back(std::move(copy.selector));
            dropped = true;
            break;
          }
          // Once false it stays false, even if a later selector is plain.
          copy.plain = copy.plain && selector_is_plain(copy.selector);
        }
        if (!dropped) next.push_back(std::move(copy));
      }
    }
    work = std::move(next);
  }
  return work;
}

}  // namespace

std::vector<RuleScope> expand_rule_scopes(const RuleScope& base, std::span<const Condition> levels,
                                          std::vector<std::string>* too_long) {
  return expand_scopes(
      {base}, levels, [](const Condition& c) -> const Condition& { return c; }, too_long);
}

std::vector<RuleScope> expand_shared_rule_scopes(std::vector<RuleScope> bases, std::span<const Condition* const> levels,
                                                 std::vector<std::string>* too_long) {
  // The pointers are dereferenced unchecked, so none may be null.
  return expand_scopes(
      std::move(bases), levels, [](const Condition* c) -> const Condition& { return *c; }, too_long);
}

}  // namespace korvo::stylesheet
