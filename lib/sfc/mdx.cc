/*
 * Turns an MDX document into a text of blanks in which ESM statements and expressions keep their
 * offsets, and lists the JSX tags met on the way. One scanner makes a single forward pass: after
 * the frontmatter, each line start is classified first, then the rest is stepped through construct
 * by construct. Expressions from running text and from tag attributes go through the same array
 * writer, which relies on being called in source order because it remembers the last closing
 * brace. A syntax error ends the pass, but the array is still closed and the mask, elements and
 * diagnostics gathered so far are returned.
 */
#include "lib/sfc/mdx.h"

#include <optional>

#include "lib/sfc/extraction_source.h"
#include "lib/sfc/js.h"
#include "lib/sfc/markdown.h"

namespace korvo::sfc {
namespace {

constexpr size_t npos = std::string_view::npos;

bool is_break(char c) { return c == '\n' || c == '\r'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// These ranges are the characters a backslash can escape in Markdown; a backslash before anything
// else is plain text.
bool is_ascii_punctuation(unsigned char c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

size_t line_end(std::string_view t, size_t p) {
  while (p < t.size() && !is_break(t[p])) ++p;
  return p;
}

// The offset after the line break at `p` (CR, LF or CR LF).
size_t after_break(std::string_view t, size_t p) {
  if (p >= t.size()) return t.size();
  if (t[p] == '\r' && p + 1 < t.size() && t[p + 1] == '\n') return p + 2;
  return p + 1;
}

std::string_view trim_end(std::string_view s) {
  while (!s.empty() && is_markup_space(s.back())) s.remove_suffix(1);
  return s;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so the two bytes C3 A9 count
// as one character.
size_t utf8_chars(std::string_view s) {
  size_t count = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

// What the next expression has to write in front of itself: "[" when no array is open, "," when
// one is, and after an ESM statement a ";" as well, since "[" directly after a statement could be
// parsed as an index into it.
enum class ArrayState { Empty, Open, AfterEsm };

struct Range {
  size_t start, end;
};

class MdxScanner {
 public:
  explicit MdxScanner(std::string_view source)
      : s_(source), n_(source.size()), mask_(blank_mask(source)), jsx_budget_{4 * source.size() + 65536} {}

  MdxLowering run() {
    size_t start = s_.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    pos_ = skip_frontmatter(start);
    // Marks this offset as a line start even when no line break precedes it, as after a byte order
    // mark.
    scan_start_ = pos_;
    scan();
    // Only the innermost open tag is reported, at its name rather than at "<". This also runs
    // after an error stopped the scan, so "<A><C></B>" yields the mismatch and then the unclosed
    // A.
    if (!tags_.empty()) fail("Unclosed MDX JSX element", tags_.back().start, tags_.back().end, /*stop=*/false);
    // Must come before the mask is moved out, because it still writes the final "]".
    close_array();
    return MdxLowering{finish_mask(std::move(mask_)), std::move(elements_), std::move(diagnostics_)};
  }

 private:
  // Returns the offset after the closing line, or `start` when there is none, so unclosed
  // frontmatter is scanned as ordinary text. A "---" block may end with "---" or "...", a "+++"
  // block only with "+++".
  size_t skip_frontmatter(size_t start) {
    size_t end = line_end(s_, start);
    std::string_view first = trim_end(s_.substr(start, end - start));
    if (first != "---" && first != "+++") return start;
    size_t line = after_break(s_, end);
    while (line < n_) {
      size_t e = line_end(s_, line);
      std::string_view text = trim_end(s_.substr(line, e - line));
      if (text == first || (first == "---" && text == "...")) return after_break(s_, e);
      if (e >= n_) break;
      line = after_break(s_, e);
    }
    return start;
  }

  void fail(std::string message, size_t start, size_t end, bool stop = true) {
    diagnostics_.push_back(splitter_diagnostic(std::move(message), start, end));
    if (stop) stopped_ = true;
  }

  // The closing bracket is delayed until it is known that no further expression follows: each "}"
  // stays blank in the mask and only the last one is turned into "]". "{a} {b}" thus becomes "[a
  // ,b]".
  void close_array() {
    if (state_ == ArrayState::Open && last_close_ < mask_.size()) mask_[last_close_] = ']';
    if (state_ == ArrayState::Open) state_ = ArrayState::Empty;
  }

  // Keeps the bytes from `from` up to `to` as one array element, with `brace` taking the "[" or
  // "," and `close` remembered as the place for a later "]".
  void write_array_element(size_t brace, size_t from, size_t to, size_t close) {
    mask_[brace] = state_ == ArrayState::Open ? ',' : '[';
    // The first blank after the statement takes the semicolon. A line break is given up only when
    // there is no blank before the brace, as in "import a from 'a'\n\n{x}".
    if (state_ == ArrayState::AfterEsm) {
      size_t space = npos, line_break = npos;
      for (size_t i = last_close_; i < brace && space == npos; ++i) {
        if (mask_[i] == ' ') space = i;
        else if (line_break == npos && is_break(mask_[i])) line_break = i;
      }
      if (space != npos) mask_[space] = ';';
      else if (line_break != npos) mask_[line_break] = ';';
    }
    restore_range(mask_, s_, from, to);
    state_ = ArrayState::Open;
    last_close_ = close;
    // The range was restored verbatim, so in a block quote its later lines still carry their ">"
    // markers, which would read as operators. They are blanked again on lines with the same quote
    // depth: "> {a +\n> b}" keeps "a +" and "b".
    if (quote_depth_ > 0) {
      for (size_t i = from; i < to; ++i) {
        if (!is_break(s_[i])) continue;
        LinePrefix lp = line_prefix(s_, i + 1);
        if (lp.quote_count != quote_depth_) continue;
        for (size_t j = i + 1; j < lp.content_start && j < to; ++j)
          if (!is_break(mask_[j])) mask_[j] = ' ';
      }
    }
  }

  // Attributes may continue on the next line; inside a block quote that line's prefix is stepped
  // over too, so its ">" does not end the tag.
  size_t skip_jsx_space(size_t p) {
    while (p < n_) {
      if (is_blank(s_[p])) {
        ++p;
      } else if (is_break(s_[p])) {
        p = after_break(s_, p);
        if (quote_depth_ > 0) p = line_prefix(s_, p).content_start;
      } else {
        break;
      }
    }
    return p;
  }

  // A fenced code block opened on the line whose prefix is `lp`; returns where
  // scanning goes on, or none when the line opens no fence.
  std::optional<size_t> fence_end(const LinePrefix& lp) {
    const size_t c = lp.content_start;
    if (c >= n_ || (s_[c] != '`' && s_[c] != '~')) return std::nullopt;
    const char fence = s_[c];
    size_t e = c;
    while (e < n_ && s_[e] == fence) ++e;
    const size_t count = e - c;
    if (count < 3) return std::nullopt;
    size_t end = line_end(s_, e);
    // With a backtick fence, a further backtick on the line means inline code, as in "```a``` b".
    // Tilde fences have no such limit.
    if (fence == '`' && s_.substr(e, end - e).find('`') != npos) return std::nullopt;
    size_t line = after_break(s_, end);
    while (line < n_) {
      LinePrefix inner = line_prefix(s_, line);
      size_t ic = inner.content_start;
      size_t le = line_end(s_, line);
      bool blank = ic >= n_ || is_break(s_[ic]);
      // A non-blank line that leaves the quote or list item holding the fence ends the block
      // without a closing fence. The start of that line is returned, so it is scanned as a normal
      // line.
      if (!blank && (inner.quote_count < lp.quote_count || (lp.list_offset != 0 && inner.indent < lp.list_offset)))
        return line;
      size_t r = ic;
      while (r < le && s_[r] == fence) ++r;
      // The closing run must be at least as long as the opening one and have only blanks after it:
      // for "```", "````" closes, while "``" and "``` x" do not.
      if (r - ic >= count) {
        bool rest_blank = true;
        for (size_t q = r; q < le; ++q)
          if (!is_markup_space(s_[q])) rest_blank = false;
        if (rest_blank) return after_break(s_, le);
      }
      if (le >= n_) break;
      line = after_break(s_, le);
    }
    // An unclosed fence takes in the rest of the document.
    return n_;
  }

  bool is_link_reference_definition(size_t c, size_t end) {
    size_t p = c + 1;
    while (p < end) {
      if (s_[p] == '\\') {
        // Skipping the escaped byte can step past `end`; the check after the loop covers that.
        p += 2;
        continue;
      }
      if (s_[p] == '[') return false;
      if (s_[p] == ']') break;
      ++p;
    }
    if (p >= end) return false;
    std::string_view label = s_.substr(c + 1, p - c - 1);
    bool blank = true;
    for (char ch : label)
      if (!is_markup_space(ch)) blank = false;
    if (blank || utf8_chars(label) > 999) return false;
    if (p + 1 >= end || s_[p + 1] != ':') return false;
    size_t q = p + 2;
    while (q < end && is_markup_space(s_[q])) ++q;
    LinkScan d = link_destination(s_, q, end);
    // An empty destination counts as valid for the link scanner, so a definition without one is
    // rejected by its zero length.
    if (!d.valid || d.end <= q) return false;
    size_t r = d.end;
    while (r < end && is_markup_space(s_[r])) ++r;
    if (r >= end) return true;
    // A title needs whitespace between itself and the destination, and one of the three opening
    // delimiters.
    if (r == d.end || (s_[r] != '"' && s_[r] != '\'' && s_[r] != '(')) return false;
    const char close = s_[r] == '(' ? ')' : s_[r];
    size_t t = r + 1;
    while (t < end && s_[t] != close) t += s_[t] == '\\' ? 2 : 1;
    if (t >= end) return false;
    for (size_t u = t + 1; u < end; ++u)
      if (!is_markup_space(s_[u])) return false;
    return true;
  }

  // Handles a line start; returns false when the position moved to another line start.
  bool line_start() {
    LinePrefix lp = line_prefix(s_, pos_);
    quote_depth_ = lp.quote_count;
    const size_t c = lp.content_start;
    // Tested before the paragraph check because a fence may interrupt a paragraph, while ESM
    // statements and link definitions may not.
    if (auto after = fence_end(lp)) {
      paragraph_ = false;
      pos_ = *after;
      return false;
    }
    if (!paragraph_) {
      // ESM counts only outside lists, quotes and open tags, indented by at most three, and with
      // whitespace after the keyword; "important" or a bare "import" at the end of the source is
      // text.
      if (!lp.marked && lp.indent <= 3 && tags_.empty() &&
          (s_.substr(c, 6) == "import" || s_.substr(c, 6) == "export") && c + 6 < n_ && is_markup_space(s_[c + 6])) {
        size_t end = scan_esm_statement(s_, c, jsx_budget_);
        // Has to run before the state and `last_close_` change, since it needs both to place the
        // "]" of the array in front of the statement.
        close_array();
        restore_range(mask_, s_, c, end);
        state_ = ArrayState::AfterEsm;
        last_close_ = end;
        pos_ = end;
        line_content_ = c;
        return true;
      }
      size_t le = line_end(s_, c);
      if (c < n_ && s_[c] == '[' && is_link_reference_definition(c, le)) {
        pos_ = after_break(s_, le);
        return false;
      }
    }
    // A blank line or a heading leaves no paragraph open, so the next line may hold ESM again.
    // Other content opens one, which makes the second line of "Some text\nimport a from 'a'" text.
    paragraph_ = !(c >= n_ || is_break(s_[c]) || s_[c] == '#');
    pos_ = c;
    line_content_ = c;
    return true;
  }

  void scan() {
    // The last offset treated as a line start. A line without a prefix leaves the position
    // unchanged, and without this check it would be classified again forever.
    size_t handled = npos;
    while (!stopped_) {
      if ((pos_ == scan_start_ || (pos_ > 0 && pos_ <= n_ && is_break(s_[pos_ - 1]))) && pos_ != handled) {
        handled = pos_;
        if (!line_start()) continue;
        handled = pos_;
      }
      if (pos_ >= n_) return;
      inline_step();
    }
  }

  void inline_step() {
    const char c = s_[pos_];
    switch (c) {
      case '!':
        if (pos_ + 1 < n_ && s_[pos_ + 1] == '[') {
          const size_t open = pos_ + 1;
          // One matching call can record nested brackets too, so the results are kept by offset
          // and reused for images inside the alt text.
          if (!brackets_.contains(open)) match_image_brackets(s_, open, brackets_);
          std::optional<size_t> close = brackets_[open];
          if (close && *close + 1 < n_ && s_[*close + 1] == '(') {
            LinkScan tail = link_tail(s_, *close + 1);
            if (tail.valid) {
              pos_ = tail.end;
              return;
            }
          }
        }
        ++pos_;
        return;
      case '[':
        // Link text is still scanned, so expressions in it are written; only the destination after
        // the matching "]" is skipped.
        ++link_depth_;
        ++pos_;
        return;
      case ']':
        if (link_depth_ > 0) {
          --link_depth_;
          if (pos_ + 1 < n_ && s_[pos_ + 1] == '(') {
            LinkScan tail = link_tail(s_, pos_ + 1);
            if (tail.valid) {
              pos_ = tail.end;
              return;
            }
          }
        }
        ++pos_;
        return;
      case '\\':
        // Stepping over both bytes keeps an escaped "{", "<" or backtick from opening anything.
        pos_ += pos_ + 1 < n_ && is_ascii_punctuation(static_cast<unsigned char>(s_[pos_ + 1])) ? 2 : 1;
        return;
      case '`': {
        // Built once, at the first backtick reached; the index then only moves forward, as the
        // position does.
        if (!code_built_) {
          code_ = build_inline_code_table(s_, pos_);
          code_built_ = true;
        }
        while (code_index_ < code_.size() && code_[code_index_].start < pos_) ++code_index_;
        if (code_index_ >= code_.size()) {
          ++pos_;
          return;
        }
        const InlineCodeRun& run = code_[code_index_];
        // A closed span is skipped whole, hiding braces and tags in it. An unclosed run skips just
        // its own backticks, so an expression after it still counts.
        pos_ = run.closer ? code_[*run.closer].end : run.end;
        return;
      }
      case '{': {
        ExpressionEnd e = find_expression_end(s_, pos_);
        if (!e.found) return fail("Unclosed MDX expression", pos_, n_);
        write_array_element(pos_, pos_ + 1, e.pos, e.pos);
        pos_ = e.pos + 1;
        return;
      }
      case '<': {
        // Only these bytes can follow "<" in a tag, so "a < b" and "<3" stay text.
        unsigned char next = pos_ + 1 < n_ ? static_cast<unsigned char>(s_[pos_ + 1]) : 0;
        if (pos_ + 1 < n_ &&
            (is_ascii_alpha(next) || next == '$' || next == '_' || next == '/' || next == '>' || next >= 0x80))
          return jsx_tag();
        ++pos_;
        return;
      }
      default: ++pos_;
    }
  }

  // A tag alone on its line does not open a paragraph, which lets an import or a link definition
  // follow on the next line.
  void after_tag(size_t tag_start, size_t end) {
    if (tag_start == line_content_) {
      size_t q = end;
      while (q < n_ && (is_blank(s_[q]) || s_[q] == '\f')) ++q;
      if (q >= n_ || is_break(s_[q])) paragraph_ = false;
    }
    pos_ = end;
  }

  void jsx_tag() {
    const size_t tag_start = pos_;
    const bool closing = s_[pos_ + 1] == '/';
    const size_t name_start = pos_ + (closing ? 2 : 1);
    size_t name_end = name_start;
    while (name_end < n_ && !is_markup_space(s_[name_end]) && s_[name_end] != '/' && s_[name_end] != '>') ++name_end;
    std::string_view name = s_.substr(name_start, name_end - name_start);
    if (closing) {
      size_t q = skip_jsx_space(name_end);
      size_t end;
      if (q < n_ && s_[q] == '>') {
        end = q + 1;
      } else if (q + 1 < n_ && s_[q] == '/' && s_[q + 1] == '>') {
        end = q + 2;
      } else {
        return fail("Unclosed JSX tag", tag_start, n_);
      }
      if (tags_.empty()) return fail("Mismatched JSX closing tag", tag_start, end);
      Range open = tags_.back();
      // The tag is popped before the names are compared, so "<A></B>" reports the mismatch without
      // also reporting A as unclosed.
      tags_.pop_back();
      if (s_.substr(open.start, open.end - open.start) != name)
        return fail("Mismatched JSX closing tag", tag_start, end);
      return after_tag(tag_start, end);
    }
    MdxJsxElement element;
    element.name_start = saturate_u32(name_start);
    element.name_end = saturate_u32(name_end);
    element.tag_start = saturate_u32(tag_start);
    size_t p = skip_jsx_space(name_end);
    size_t end = 0;
    for (;;) {
      if (p >= n_) return fail("Unclosed JSX tag", tag_start, n_);
      if (s_[p] == '/' && p + 1 < n_ && s_[p + 1] == '>') {
        end = p + 2;
        break;
      }
      if (s_[p] == '>') {
        end = p + 1;
        // Self-closing tags are not pushed. A fragment pushes an empty name, which the empty name
        // of "</>" matches.
        tags_.push_back({name_start, name_end});
        break;
      }
      MdxJsxAttribute a;
      if (s_[p] == '{') {
        ExpressionEnd e = find_expression_end(s_, p);
        if (!e.found) return fail("Unclosed JSX spread", p, n_);
        size_t q = p + 1;
        while (q < e.pos && is_markup_space(s_[q])) ++q;
        if (s_.substr(q, 3) != "...") return fail("Expected a JSX spread attribute", p, e.pos + 1);
        // The element starts after the three dots, so "{...rest}" puts plain "rest" in the array.
        write_array_element(p, q + 3, e.pos, e.pos);
        a.named = false;
        a.kind = MdxAttributeKind::Spread;
        a.value_start = saturate_u32(q + 3);
        a.value_end = saturate_u32(e.pos);
        p = e.pos + 1;
      } else {
        size_t ae = p;
        while (ae < n_ && !is_markup_space(s_[ae]) && std::string_view("/=>{}").find(s_[ae]) == npos) ++ae;
        // Reached for a byte that cannot begin a name, such as "=" or a "/" not followed by ">".
        if (ae == p) return fail("Invalid JSX attribute", p, p + 1);
        a.name_start = saturate_u32(p);
        a.name_end = saturate_u32(ae);
        size_t q = skip_jsx_space(ae);
        if (q < n_ && s_[q] == '=') {
          q = skip_jsx_space(q + 1);
          if (q < n_ && (s_[q] == '"' || s_[q] == '\'')) {
            // JSX strings have no backslash escapes, so the next quote of the same kind ends the
            // value.
            size_t close = s_.find(s_[q], q + 1);
            if (close == npos) return fail("Unclosed JSX attribute string", q + 1, n_);
            a.kind = MdxAttributeKind::Quoted;
            a.value_start = saturate_u32(q + 1);
            a.value_end = saturate_u32(close);
            p = close + 1;
          } else if (q < n_ && s_[q] == '{') {
            ExpressionEnd e = find_expression_end(s_, q);
            if (!e.found) return fail("Unclosed JSX attribute expression", q, n_);
            write_array_element(q, q + 1, e.pos, e.pos);
            a.kind = MdxAttributeKind::Expression;
            a.value_start = saturate_u32(q + 1);
            a.value_end = saturate_u32(e.pos);
            p = e.pos + 1;
          } else {
            return fail("Expected a quoted value or JSX expression", q, q);
          }
        } else {
          a.kind = MdxAttributeKind::Boolean;
          p = q;
        }
      }
      element.attributes.push_back(a);
      p = skip_jsx_space(p);
    }
    element.tag_end = saturate_u32(end);
    // Fragments are left out by their empty name. A tag that fails midway is not listed either,
    // although expressions already written from it stay in the mask.
    if (name_end > name_start) elements_.push_back(std::move(element));
    after_tag(tag_start, end);
  }

  // A view, not a copy: the source must outlive the scanner.
  std::string_view s_;
  size_t n_;
  SourceMask mask_;
  size_t pos_ = 0;
  size_t scan_start_ = 0;
  size_t line_content_ = npos;
  bool stopped_ = false;
  ArrayState state_ = ArrayState::Empty;
  // While an array is open, the offset of the latest "}"; after an ESM statement, the offset where
  // that statement ends.
  size_t last_close_ = 0;
  std::vector<Range> tags_;
  bool paragraph_ = false;
  size_t quote_depth_ = 0;
  size_t link_depth_ = 0;
  BracketPairs brackets_;
  std::vector<InlineCodeRun> code_;
  bool code_built_ = false;
  size_t code_index_ = 0;
  std::vector<MdxJsxElement> elements_;
  std::vector<SplitterDiagnostic> diagnostics_;
  JsxUnitBudget jsx_budget_;
};

}  // namespace

MdxLowering lower_mdx(std::string_view source) { return MdxScanner(source).run(); }

}  // namespace korvo::sfc
