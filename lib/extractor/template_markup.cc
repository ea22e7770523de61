// The tolerant scanner of Vue and Svelte markup: start tags and their
// attributes, read straight from the source; end tags, text and anything it
// does not recognise are passed over.
#include <algorithm>

#include "lib/extractor/template_styles.h"
#include "lib/sfc/js.h"
#include "lib/sfc/markup.h"
#include "lib/shared/text.h"

namespace korvo::extractor {
namespace {

using sfc::is_markup_space;

// Spans hold 32-bit offsets; a larger position is pinned to the maximum where a plain cast would
// wrap to a small, wrong one.
uint32_t saturate(size_t n) { return n > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(n); }

bool is_ascii_alpha(char c) { return sfc::is_ascii_alpha(static_cast<unsigned char>(c)); }
// The dot keeps styled.div one name and the dash does the same for my-box.
bool is_name_char(char c) {
  return is_ascii_alpha(c) || sfc::is_ascii_digit(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}
// UTF-8 continuation bytes have the form 10xxxxxx. In é, stored as C3 A9, the place before C3 is a
// boundary and the place before A9 is not.
bool is_char_boundary(std::string_view text, size_t at) {
  return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

// Walks the text in run, handles one tag at a time in start_tag, and hands each attribute to the
// Vue or the brace rules by brace_mode. It holds references to the scan and the usage list, so
// both must outlive it.
class TagScanner {
 public:
  TagScanner(std::string_view source, size_t to, MarkupScan& scan, std::vector<ExtractedJsx>& usages)
      : source_(source),
        to_(to),
        scan_(scan),
        usages_(usages),
        braces_(source, scan.brace_mode ? sfc::BraceMode::Brace : sfc::BraceMode::Mustache) {}

  // The position only moves forward, and after a tag it continues behind the closing >, so
  // attribute text is never searched for further tags.
  void run(size_t from) {
    size_t p = from;
    while (p < to_) {
      if (source_.compare(p, 4, "<!--") == 0) {
        // Fewer than three characters cannot hold the closing mark. An unclosed comment swallows
        // the rest, so the scan stops.
        if (source_.size() - (p + 4) < 3) return;
        const size_t close = source_.find("-->", p + 4);
        if (close == std::string_view::npos) return;
        p = close + 3;
      } else if (source_[p] == '{') {
        // Expressions in the text are stepped over whole, so a < inside them is not taken for a
        // tag. A brace that opens no expression counts as one ordinary character.
        const sfc::BraceSkip skip = sfc::skip_brace_expression(braces_, p);
        p = skip.found ? skip.next : p + 1;
      } else if (source_[p] == '<' && p + 1 < source_.size() && is_ascii_alpha(source_[p + 1])) {
        const std::optional<size_t> gt = start_tag(p);
        if (!gt) return;
        p = *gt + 1;
      } else {
        ++p;
      }
    }
  }

 private:
  // The `>` of a start tag; none ends the whole scan.
  std::optional<size_t> tag_end(size_t lt) {
    size_t i = lt + 1;
    // Holds the open quote character, so the > in title="a>b" does not end the tag and a ' inside
    // double quotes does not close them.
    char quote = 0;
    while (i < source_.size()) {
      const char c = source_[i];
      // Tested before the quote state, so in brace mode an expression inside a quoted value is
      // skipped as well.
      if (scan_.brace_mode && c == '{') {
        const sfc::BraceSkip skip = sfc::skip_brace_expression(braces_, i);
        if (skip.found) {
          // An expression that runs to the end of the source leaves no room for a closing >.
          if (skip.next >= source_.size()) return std::nullopt;
          i = skip.next;
          continue;
        }
      }
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        return i;
      }
      ++i;
    }
    return std::nullopt;
  }

  // Returns the position of > for every complete tag, style element or not, so that run can step
  // past it. A tag that closes at or after to_ counts as incomplete and ends the scan.
  std::optional<size_t> start_tag(size_t lt) {
    const std::optional<size_t> gt = tag_end(lt);
    if (!gt || *gt >= to_) return std::nullopt;
    size_t name_end = lt + 1;
    while (name_end < *gt && is_name_char(source_[name_end])) ++name_end;
    const std::string_view name = source_.substr(lt + 1, name_end - lt - 1);

    // The element has to be resolved before its attributes are read, since its name decides which
    // of them are style props.
    std::optional<JsxMatch> match = resolve_template_element(name, scan_.matched, *scan_.config, scan_.brace_mode);
    if (!apply_tag_rules(name, match) || !match) return gt;

    TemplateContext& context = *scan_.context;
    // The site lists are shared by the whole scan. Their sizes at this point mark where this
    // element's sites begin: with a mark of 3 and two sites added, entries 3 and 4 are the ones
    // the finish calls filter or drop.
    const size_t dynamic_mark = context.dynamic_sites ? context.dynamic_sites->size() : 0;
    const size_t property_mark = context.property_sites ? context.property_sites->size() : 0;
    TemplateProps props;
    read_attributes(name_end, *gt, match->name, props);
    // There are two levels of null here: no filter pointer keeps every prop, while a pointer to an
    // empty set pointer removes them all.
    if (match->props_filter) {
      const SharedNameSet& filter = *match->props_filter;
      std::erase_if(props.entries(),
                    [&](const literal::LiteralEntry& e) { return !filter || !filter->contains(e.key); });
    }
    finish_template_dynamic_sites(context, *match, dynamic_mark);
    finish_template_usage(usages_, *scan_.config, context, name, *match, std::move(props), saturate(lt),
                          saturate(*gt + 1), property_mark);
    return gt;
  }

  // False when an ignoring rule drops the element.
  bool apply_tag_rules(std::string_view name, std::optional<JsxMatch>& match) const {
    const JsxMatchers& block = scan_.config->jsx_matchers;
    // Rules are consulted only for names that begin with A to Z; other names go on with the match
    // they already have.
    if (block.tag_rules.empty() || name.empty() || name[0] < 'A' || name[0] > 'Z') return true;
    std::optional<std::string_view> module;
    // The import is looked up by the first segment, so Card.Header asks for Card.
    if (auto it = scan_.import_sources.find(name.substr(0, name.find('.'))); it != scan_.import_sources.end()) {
      module = it->second;
    }
    const std::optional<TagRuleMatch> rule = find_tag_rule(block, name, module);
    if (!rule) return true;
    if (!rule->keep) return false;
    // A rule that names no props becomes a null filter, which means no filtering.
    const SharedNameSet* filter = rule->props && *rule->props ? rule->props : nullptr;
    // A keeping rule makes a usage out of a name that resolved to nothing; style_element stays
    // false to mark that it was not recognised by itself.
    if (!match) match = JsxMatch{.name = std::string(name), .alias = std::string(name), .style_element = false};
    match->props_filter = filter;
    return true;
  }

  void read_attributes(size_t cursor, size_t gt, std::string_view element, TemplateProps& props) {
    // Starts at offset 0 so that positions in it equal positions in the source, and stops at gt so
    // that a search for the end of an expression cannot leave the tag.
    const std::string_view tag = source_.substr(0, gt);
    while (cursor < gt) {
      skip_tag_space(source_, cursor, gt);
      if (cursor >= gt) return;
      const char c = source_[cursor];
      // Comments have been skipped by now, so a slash here belongs to the end of the tag.
      if (c == '/' || c == '>') return;
      if (scan_.brace_mode && c == '{') {
        const sfc::ExpressionEnd e = sfc::find_expression_end(tag, cursor);
        if (e.found) {
          size_t q = cursor + 1;
          while (q < e.pos && is_markup_space(source_[q])) ++q;
          // Only a spread is applied, with space allowed before the dots; braces around anything
          // else are stepped over.
          if (q + 3 <= e.pos && source_.compare(q, 3, "...") == 0) {
            apply_template_spread(trim(source_.substr(q + 3, e.pos - q - 3)), *scan_.context, element, props);
          }
          cursor = e.pos + 1;
          continue;
        }
      }

      const size_t name_start = cursor;
      char quote = 0;
      // Counts Vue's square brackets, so a dynamic name such as :[a=b] is not cut at the equals
      // sign. The lower bound of 0 keeps a stray ] from upsetting the count.
      int depth = 0;
      while (cursor < gt) {
        const char ch = source_[cursor];
        if (quote) {
          if (ch == quote) quote = 0;
        } else if (ch == '"' || ch == '\'') {
          quote = ch;
        } else if (!scan_.brace_mode && ch == '[') {
          ++depth;
        } else if (!scan_.brace_mode && ch == ']') {
          depth = std::max(0, depth - 1);
        } else if (depth == 0 && (is_markup_space(ch) || ch == '/' || ch == '=' || ch == '>')) {
          break;
        }
        ++cursor;
      }
      // A slice that splits a UTF-8 character is not taken; the rest of this tag's attributes are
      // given up.
      if (!is_char_boundary(source_, name_start) || !is_char_boundary(source_, cursor)) return;
      const std::string_view name = source_.substr(name_start, cursor - name_start);

      skip_tag_space(source_, cursor, gt);
      bool has_value = false;
      if (cursor < gt && source_[cursor] == '=') {
        ++cursor;
        skip_tag_space(source_, cursor, gt);
        // With nothing between = and >, the attribute counts as having no value, and read_value
        // can rely on a character being there.
        has_value = cursor < gt;
      }
      AttributeValue value;
      if (has_value) value = read_value(tag, cursor, gt);
      if (scan_.brace_mode) {
        apply_brace_attribute(name, value, *scan_.context, element, props);
      } else {
        apply_vue_attribute(name, value, *scan_.context, element, props);
      }
    }
  }

  // Returns a slice of the source, not a copy, because caches and sites find the value again by
  // its position. The cursor is left behind the value and its closing quote or brace.
  AttributeValue read_value(std::string_view tag, size_t& cursor, size_t gt) {
    auto slice = [&](size_t start, size_t end) {
      if (!is_char_boundary(source_, start) || !is_char_boundary(source_, end)) return std::string_view();
      return source_.substr(start, end - start);
    };
    const char c = source_[cursor];
    if (c == '"' || c == '\'') {
      // For an unclosed quote find gives npos, the largest size_t, so the minimum ends the value
      // at gt.
      const size_t close = std::min(source_.find(c, cursor + 1), gt);
      const std::string_view text = slice(cursor + 1, close);
      cursor = close < gt ? close + 1 : gt;
      return {AttributeValueKind::Text, text};
    }
    if (scan_.brace_mode && c == '{') {
      const sfc::ExpressionEnd e = sfc::find_expression_end(tag, cursor);
      if (e.found) {
        const std::string_view text = slice(cursor + 1, e.pos);
        cursor = e.pos + 1;
        return {AttributeValueKind::Expression, text};
      }
    }
    size_t end = cursor;
    while (end < gt && !is_markup_space(source_[end]) && source_[end] != '>') ++end;
    const std::string_view text = slice(cursor, end);
    cursor = end;
    return {AttributeValueKind::Text, text};
  }

  std::string_view source_;
  size_t to_;
  MarkupScan& scan_;
  std::vector<ExtractedJsx>& usages_;
  sfc::BraceSkipState braces_;
};

}  // namespace

// Loops because space can follow a comment and another comment can follow that. An unclosed block
// comment moves to the limit. The end of a comment may lie beyond the limit, so callers must
// compare with < or >= and not with equality.
void skip_tag_space(std::string_view source, size_t& cursor, size_t limit) {
  for (;;) {
    while (cursor < limit && is_markup_space(source[cursor])) ++cursor;
    if (cursor + 1 < source.size() && source[cursor] == '/' && source[cursor + 1] == '/') {
      const size_t line_end = source.find('\n', cursor + 2);
      cursor = line_end == std::string_view::npos ? limit : line_end + 1;
    } else if (cursor + 1 < source.size() && source[cursor] == '/' && source[cursor + 1] == '*') {
      const size_t close = source.find("*/", cursor + 2);
      cursor = close == std::string_view::npos ? limit : close + 2;
    } else {
      return;
    }
  }
}

void scan_template_markup(std::string_view source, size_t from, size_t to, MarkupScan& scan,
                          std::vector<ExtractedJsx>& usages) {
  // After this, run can index any position below to without a check of its own. An empty or
  // reversed range yields nothing.
  to = std::min(to, source.size());
  if (from >= to) return;
  TagScanner(source, to, scan, usages).run(from);
}

}  // namespace korvo::extractor
