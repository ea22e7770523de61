/*
 * Finds the template expressions of a Vue component and lowers them, with its scripts, into a mask
 * that keeps their offsets. vue_template_blocks delimits the templates, and walk_template goes
 * through one block, reporting interpolations and the bound attributes of opening tags to
 * callbacks. Attributes pass from read_attributes, which splits a tag, to classify_vue_attribute,
 * which decides whether a value holds an expression and which part of it. lower_vue writes
 * everything reported into the mask and then restores the scripts, while
 * vue_template_expression_ranges collects only quoted attribute expressions.
 */
#include "lib/sfc/vue.h"

#include <algorithm>
#include <array>

#include "lib/sfc/js.h"

namespace korvo::sfc {
namespace {

constexpr size_t npos = std::string_view::npos;

// These elements have no closing tag, so counting one as open would leave the v-pre depth in
// walk_template too high.
bool is_void_element(std::string_view name) {
  static constexpr std::array<std::string_view, 14> kVoid = {
      "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source", "track", "wbr"};
  for (auto v : kVoid)
    if (equals_ignore_ascii_case(name, v)) return true;
  return false;
}

bool is_line_break(char c) { return c == '\n' || c == '\r'; }

bool starts_at(std::string_view s, size_t p, std::string_view what) { return s.substr(p, what.size()) == what; }

struct RawAttribute {
  size_t name_start = 0, name_end = 0;
  bool has_value = false;
  // walk_template later narrows a copy of this to the expression alone, leaving the delimiters
  // where they are.
  AttributeExpression value;  // start/end are the value's range
};

// The attributes of one opening tag, from the first whitespace up to its `>`.
std::vector<RawAttribute> read_attributes(std::string_view s, size_t p, size_t gt) {
  std::vector<RawAttribute> out;
  for (;;) {
    while (p < gt && is_markup_space(s[p])) ++p;
    if (p >= gt || s[p] == '/' || s[p] == '>') break;
    RawAttribute a;
    a.name_start = p;
    // Inside square brackets, whitespace, "/", "=" and ">" belong to the name, so ':[a=b]="c"' has
    // the name ":[a=b]". Quoted text within a name is likewise taken whole.
    size_t brackets = 0;
    char quote = 0;
    while (p < gt) {
      char c = s[p];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '[') {
        ++brackets;
      } else if (c == ']') {
        if (brackets > 0) --brackets;
      } else if (brackets == 0 && (is_markup_space(c) || c == '/' || c == '=' || c == '>')) {
        break;
      }
      ++p;
    }
    a.name_end = p;
    size_t q = p;
    while (q < gt && is_markup_space(s[q])) ++q;
    // An attribute without a value, such as v-pre, is still recorded because walk_template looks
    // for it by name. Reading resumes after the whitespace already passed.
    if (q >= gt || s[q] != '=') {
      out.push_back(a);
      p = q;
      continue;
    }
    const size_t equals = q++;
    while (q < gt && is_markup_space(s[q])) ++q;
    a.has_value = true;
    AttributeExpression& v = a.value;
    if (q < gt && (s[q] == '"' || s[q] == '\'')) {
      size_t close = s.find(s[q], q + 1);
      // A value whose closing quote is missing or lies beyond the tag ends at the tag's ">".
      if (close == npos || close > gt) close = gt;
      // The delimiters sit on the quotes themselves: ':a="b"' gives the value range 4 to 5 with
      // delimiters at 3 and 5.
      v = AttributeExpression{q + 1, close, q, close, true, s[q]};
      p = close + 1;
    } else {
      size_t e = q;
      while (e < gt && !is_markup_space(s[e])) ++e;
      // The delimiters of an unquoted value must not take the place of a line
      // break, or every later line of the file would be numbered wrongly.
      size_t open = q - 1, close = e;
      while (open > equals && is_line_break(s[open])) --open;
      while (close < gt && is_line_break(s[close])) ++close;
      // In ":a=b" the opening delimiter falls on the "=" at 2. If a line break follows the "=",
      // the search moves back over it but never past the "=". The closing delimiter may land on
      // the tag's ">".
      v = AttributeExpression{q, e, open, close, false, 0};
      p = e;
    }
    out.push_back(a);
  }
  return out;
}

// Walks one template block: `on_interpolation(start, end, open, close)` for every
// "{{ }}", `on_tag(expressions)` for the bound attributes of every opening tag.
template <class OnInterpolation, class OnTag>
void walk_template(std::string_view s, const MarkupBlock& block, OnInterpolation on_interpolation, OnTag on_tag) {
  const size_t n = s.size();
  BraceSkipState braces(s, BraceMode::Mustache);
  // Zero outside v-pre; otherwise the number of elements open from the v-pre element inwards. In
  // "<div v-pre><p>{{a}}</p></div>{{b}}" it goes 1, 2, 1, 0, so only b is reported.
  size_t vpre = 0;
  size_t p = block.content_start;
  std::vector<AttributeExpression> expressions;
  while (p < block.content_end) {
    if (starts_at(s, p, "<!--")) {
      size_t e = p + 7 <= n ? s.find("-->", p + 4) : npos;
      if (e == npos) return;
      p = e + 3;
      continue;
    }
    if (vpre == 0 && starts_at(s, p, "{{")) {
      auto hit = find_mustache_close(braces, p + 2);
      // A close found beyond this block does not count; the opening braces are then passed over as
      // text, one byte at a time.
      if (hit && *hit < block.content_end) {
        // For "{{ a }}" at offset 0 the expression runs from 2 to 5, and the delimiters are the
        // outer opening brace at 0 and the first closing brace at 5.
        on_interpolation(p + 2, *hit, p, *hit);
        p = *hit + 2;
      } else {
        ++p;
      }
      continue;
    }
    // A "<" followed by anything else, as in "a < b", is plain text.
    if (s[p] == '<' && p + 1 < n && (is_ascii_alpha(s[p + 1]) || s[p + 1] == '/' || s[p + 1] == '!')) {
      std::optional<size_t> gt = find_tag_end(s, p + 1, nullptr);
      if (!gt) {
        ++p;
        continue;
      }
      const bool closing = s[p + 1] == '/';
      const size_t name_start = p + (closing ? 2 : 1);
      size_t name_end = name_start;
      while (name_end < *gt && !is_markup_space(s[name_end]) && s[name_end] != '/') ++name_end;
      const size_t next = *gt + 1;
      // Tags without a proper name, such as a doctype or "</>", are stepped over and leave the
      // v-pre depth alone.
      if (name_end == name_start || !is_ascii_alpha(s[name_start])) {
        p = next;
        continue;
      }
      if (closing) {
        if (vpre > 0) --vpre;
        p = next;
        continue;
      }
      const bool leaf = s[*gt - 1] == '/' || is_void_element(s.substr(name_start, name_end - name_start));
      if (vpre > 0) {
        if (!leaf) ++vpre;
        p = next;
        continue;
      }
      size_t ws = p + 1;
      while (ws < *gt && !is_markup_space(s[ws])) ++ws;
      if (ws < *gt) {
        std::vector<RawAttribute> attributes = read_attributes(s, ws, *gt);
        bool has_vpre = std::any_of(attributes.begin(), attributes.end(), [&](const RawAttribute& a) {
          return s.substr(a.name_start, a.name_end - a.name_start) == "v-pre";
        });
        if (has_vpre) {
          // The element's own attributes go unreported too. A leaf has no content, so it opens no
          // v-pre region.
          if (!leaf) vpre = 1;
        } else {
          // The list is reused from tag to tag, so a callback must not keep a reference to it
          // after returning.
          expressions.clear();
          for (const RawAttribute& a : attributes) {
            if (!a.has_value) continue;
            auto range = classify_vue_attribute(s.substr(a.name_start, a.name_end - a.name_start), s, a.value.start,
                                                a.value.end);
            if (!range) continue;
            AttributeExpression e = a.value;
            // Only the expression range shrinks: for 'v-for="x in xs"' it covers "xs", while the
            // delimiters stay on the quotes around the whole value.
            e.start = range->first;
            e.end = range->second;
            expressions.push_back(e);
          }
          if (!expressions.empty()) on_tag(expressions);
        }
      }
      p = next;
      continue;
    }
    ++p;
  }
}

}  // namespace

std::vector<MarkupBlock> vue_script_blocks(std::string_view source) {
  return scan_markup_blocks(source, BraceMode::Mustache, "template").scripts;
}

bool vue_script_is_jsx(std::string_view source, const std::vector<MarkupBlock>& scripts) {
  for (const MarkupBlock& b : scripts) {
    auto lang = find_attribute(source.substr(b.tag_start, b.open_tag_end - b.tag_start), "lang");
    if (lang && (equals_ignore_ascii_case(*lang, "tsx") || equals_ignore_ascii_case(*lang, "jsx"))) return true;
  }
  return false;
}

bool is_foreign_template_lang(std::string_view source, const MarkupBlock& block) {
  size_t end = std::min(block.open_tag_end + 1, source.size());
  auto lang = find_attribute(source.substr(block.tag_start, end - block.tag_start), "lang");
  // A missing or empty lang and "html" in any letter case count as native; a value such as "pug"
  // makes the template foreign.
  return lang && !lang->empty() && !equals_ignore_ascii_case(*lang, "html");
}

std::vector<MarkupBlock> vue_template_blocks(std::string_view s) {
  std::vector<MarkupBlock> blocks;
  const size_t n = s.size();
  MarkupTagScanner scanner(s, BraceMode::Mustache);
  BraceSkipState& braces = scanner.braces();
  size_t pos = 0;
  while (std::optional<MarkupTag> tag = scanner.next(pos)) {
    // Script and style content is jumped over, so a "<template>" inside a string or a CSS comment
    // does not open a block. If the closing tag is missing, the search ends there.
    if (!tag->closing && !tag->self_closing &&
        (equals_ignore_ascii_case(tag->name, "script") || equals_ignore_ascii_case(tag->name, "style"))) {
      auto close = find_closing_tag(s, tag->name, tag->gt + 1);
      pos = close ? close->second : n;
      continue;
    }
    if (tag->closing || !equals_ignore_ascii_case(tag->name, "template")) continue;
    const bool self_closing = tag->self_closing;
    // Content start, content end and block end begin at the same offset, which is already right
    // for a self-closing template.
    MarkupBlock block{tag->start, tag->gt, tag->gt + 1, tag->gt + 1, tag->gt + 1};
    if (self_closing) {
      blocks.push_back(block);
      pos = block.block_end;
      continue;
    }
    bool matched = false;
    // Counts nested templates, so that an inner one with v-if does not end the block: its opening
    // tag raises the depth to 2 and its closing tag brings it back to 1.
    size_t depth = 1;
    size_t q = block.content_start;
    while (q < n) {
      if (starts_at(s, q, "<!--")) {
        size_t e = s.find("-->", q + 4);
        if (e == npos) break;
        q = e + 3;
        continue;
      }
      if (starts_at(s, q, "{{")) {
        // Interpolations are skipped whole, so a "</template>" in a string literal there is not
        // counted.
        auto hit = find_mustache_close(braces, q + 2);
        q = hit ? *hit + 2 : q + 1;
        continue;
      }
      if (s[q] == '<') {
        size_t r = q + 1;
        const bool closes = r < n && s[r] == '/';
        if (closes) ++r;
        if (r < n && is_ascii_alpha(s[r])) {
          std::optional<size_t> tag_gt = find_tag_end(s, r, nullptr);
          if (!tag_gt) break;
          // The byte after the eight letters must end the name, which keeps "<templates>" and
          // "<template-x>" from counting.
          const bool is_template = equals_ignore_ascii_case(s.substr(r, 8), "template") &&
                                   (r + 8 >= n || is_markup_space(s[r + 8]) || s[r + 8] == '"' || s[r + 8] == '\'' ||
                                    s[r + 8] == '/' || s[r + 8] == '>');
          if (is_template) {
            if (closes) {
              if (--depth == 0) {
                block.content_end = q;
                block.block_end = *tag_gt + 1;
                matched = true;
                break;
              }
            } else if (s[*tag_gt - 1] != '/') {
              ++depth;
            }
          }
          q = *tag_gt + 1;
          continue;
        }
      }
      ++q;
    }
    if (!matched) {
      // Reached when the depth never returned to zero, for instance after an unclosed comment or
      // tag. The block then ends at the closing tag found from its content start; with none, it is
      // dropped and the search stops, keeping the earlier blocks.
      auto close = find_closing_tag(s, "template", block.content_start);
      if (!close) break;
      block.content_end = close->first;
      block.block_end = close->second;
    }
    blocks.push_back(block);
    pos = block.block_end;
  }
  // Foreign templates are removed only now, because their extent was needed to step over any
  // templates nested in them.
  std::erase_if(blocks, [&](const MarkupBlock& b) { return is_foreign_template_lang(s, b); });
  return blocks;
}

std::optional<std::pair<size_t, size_t>> classify_vue_attribute(std::string_view name, std::string_view s, size_t vs,
                                                                size_t ve) {
  if (name.empty()) return std::nullopt;
  if (name == "v-for") {
    // The keyword needs whitespace on both sides and at least one byte after it. In "item in
    // items" it is found at offset 5 and the range is 8 to 13, so the loop variable is left out.
    for (size_t w = vs + 1; w + 4 <= ve; ++w) {
      std::string_view word = s.substr(w, 2);
      if ((word != "in" && word != "of") || !is_markup_space(s[w - 1]) || !is_markup_space(s[w + 2])) continue;
      size_t e = w + 2;
      while (e < ve && is_markup_space(s[e])) ++e;
      if (e < ve) return std::make_pair(e, ve);
    }
    return std::nullopt;
  }
  if (name.starts_with("@") || (name.size() >= 4 && name.starts_with("v-on"))) {
    // A handler with a ";" can be a list of statements, as in '@click="a(); b()"', which would not
    // parse as a single expression in parentheses.
    if (s.substr(vs, ve - vs).find(';') != npos) return std::nullopt;
  }
  if (name.starts_with("#") || name.starts_with(":") || name.starts_with("@") ||
      (name.size() >= 2 && name.starts_with("v-")))
    return std::make_pair(vs, ve);
  return std::nullopt;
}

std::string lower_vue(std::string_view source, const std::vector<MarkupBlock>& scripts,
                      const std::vector<MarkupBlock>& templates) {
  SourceMask mask = blank_mask(source);
  for (const MarkupBlock& b : templates) {
    walk_template(
        source, b,
        [&](size_t start, size_t end, size_t open, size_t close) {
          write_expression(mask, source, start, end, open, close);
        },
        [&](const std::vector<AttributeExpression>& expressions) {
          for (const AttributeExpression& e : expressions)
            write_expression(mask, source, e.start, e.end, e.open_delimiter, e.close_delimiter);
        });
  }
  // Scripts are restored separately because the walk covers template blocks only.
  restore_scripts(mask, source, scripts);
  return finish_mask(std::move(mask));
}

std::vector<QuotedExpressionRange> vue_template_expression_ranges(std::string_view source) {
  std::vector<QuotedExpressionRange> out;
  for (const MarkupBlock& b : vue_template_blocks(source)) {
    walk_template(
        source, b, [](size_t, size_t, size_t, size_t) {},
        [&](const std::vector<AttributeExpression>& expressions) {
          // Interpolations and unquoted values are left out, and the quote character goes with
          // each range. For v-for the range is the narrowed one, without the loop variable.
          for (const AttributeExpression& e : expressions)
            if (e.quoted) out.push_back({e.start, e.end, e.quote});
        });
  }
  return out;
}

}  // namespace korvo::sfc
