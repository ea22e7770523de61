/*
 * Recognises pieces of Markdown by offset in the full text, without building a tree. `link_tail`
 * builds on `link_destination`, and `build_inline_code_table` asks `line_prefix` at line starts
 * whether a new block begins, since backtick runs do not pair across blocks.
 * `match_image_brackets` adds its results to a map that the caller owns.
 */
#include "lib/sfc/markdown.h"

#include <array>

#include "lib/sfc/js.h"
#include "lib/sfc/markup.h"

namespace korvo::sfc {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_break(char c) { return c == '\n' || c == '\r'; }
// The end of the text also ends a marker, so a final `-` is an empty list item.
bool ends_marker(std::string_view t, size_t p) {
  return p >= t.size() || t[p] == '\t' || t[p] == ' ' || is_break(t[p]);
}

// Skips whitespace; false when it holds more than `max_breaks` line feeds.
bool skip_space(std::string_view t, size_t& p, int max_breaks) {
  // Only line feeds are counted, so a CRLF pair is one break. With a limit of 1, a second line
  // feed, and thus a blank line, is refused.
  int breaks = 0;
  while (p < t.size() && is_markup_space(t[p])) {
    if (t[p] == '\n' && ++breaks > max_breaks) return false;
    ++p;
  }
  return true;
}

size_t line_end(std::string_view t, size_t p) {
  while (p < t.size() && !is_break(t[p])) ++p;
  return p;
}

// Whether the line at `content` holds a tag alone, which ends inline code.
bool holds_tag_alone(std::string_view t, size_t content) {
  const size_t end = line_end(t, content);
  // Cut at the line's end but not at its start: searches cannot run into the next line, and
  // offsets stay those of `t`.
  std::string_view line = t.substr(0, end);
  size_t p = content + 1;
  while (p < end) {
    char c = t[p];
    if (c == '"' || c == '\'') {
      size_t q = line.find(c, p + 1);
      p = q == std::string_view::npos ? end : q + 1;
      continue;
    }
    if (c == '{') {
      ExpressionEnd e = find_expression_end(line, p);
      p = e.found ? e.pos + 1 : end;
      continue;
    }
    if (c == '>') {
      for (size_t q = p + 1; q < end; ++q)
        if (!is_markup_space(t[q])) return false;
      return true;
    }
    ++p;
  }
  // No `>` on this line: a tag that goes on to the next line counts as alone too.
  return true;
}

}  // namespace

// Takes quote markers in a loop, then at most one list marker. For `> - a` the quote takes two
// bytes, the marker stands at 2 and the content at 4, so `quote_count` is 1, `indent` 0 and
// `list_offset` 2.
LinePrefix line_prefix(std::string_view t, size_t p) {
  const size_t n = t.size();
  LinePrefix r;
  for (;;) {
    size_t columns = 0;
    while (p < n && is_blank(t[p])) columns += t[p++] == ' ' ? 1 : 4;
    r.indent = columns;
    if (p >= n) {
      r.content_start = n;
      return r;
    }
    // From four columns on, `>` is content. The column count starts again after each quote marker.
    if (t[p] == '>' && columns <= 3) {
      ++r.quote_count;
      ++p;
      if (p < n && t[p] == ' ') ++p;
      r.marked = true;
      continue;
    }
    size_t after_marker = 0;
    if ((t[p] == '-' || t[p] == '+' || t[p] == '*') && ends_marker(t, p + 1)) {
      after_marker = p + 1;
    } else {
      size_t d = p;
      while (d < n && d - p < 10 && is_ascii_digit(t[d])) ++d;
      // A number has at most nine digits; the scan reads up to ten so that a longer one is noticed
      // and refused.
      if (d > p && d - p <= 9 && d < n && (t[d] == '.' || t[d] == ')') && ends_marker(t, d + 1)) after_marker = d + 1;
    }
    if (after_marker) {
      size_t q = after_marker;
      if (q < n && is_blank(t[q])) {
        while (q < n && is_blank(t[q])) ++q;
      }
      r.marked = true;
      r.list_offset = columns + (q - p);
      r.content_start = q;
      return r;
    }
    r.content_start = p;
    return r;
  }
}

LinkScan link_destination(std::string_view t, size_t start, size_t limit) {
  limit = std::min(limit, t.size());
  // An empty destination is valid.
  if (start >= limit) return {true, start};
  size_t p = start;
  if (t[p] == '<') {
    ++p;
    while (p < limit) {
      char c = t[p];
      if (c == '\\') {
        // May step past `limit`; the loop then ends and `limit` itself is returned.
        p += 2;
        continue;
      }
      if (c == '>') return {true, p + 1};
      if (is_break(c) || c == '<') return {false, p};
      ++p;
    }
    return {false, limit};
  }
  size_t depth = 0;
  while (p < limit) {
    char c = t[p];
    if (is_markup_space(c)) return {true, p};
    if (c == '(') {
      if (++depth > 32) return {false, p};
    } else if (c == ')') {
      // A `)` without a partner closes the link around the destination: in `a(b)c)` the end is 5.
      if (depth == 0) return {true, p};
      --depth;
    } else if (c == '<') {
      return {false, p};
    } else if (c == '\\') {
      p += 2;
      continue;
    }
    ++p;
  }
  return {depth == 0, limit};
}

// `open` is the offset of the `(`. For `(a "b")` at 0, the destination ends at 2, the title's
// closing quote is at 5 and `end` is 7. A failed scan returns an invalid result with `end` 0.
LinkScan link_tail(std::string_view t, size_t open) {
  const size_t n = t.size();
  size_t p = open + 1;
  if (!skip_space(t, p, 1)) return {};
  LinkScan d = link_destination(t, p, n);
  if (!d.valid) return {};
  p = d.end;
  if (!skip_space(t, p, 1) || p >= n) return {};
  if (t[p] == ')') return {true, p + 1};
  if (t[p] != '"' && t[p] != '\'' && t[p] != '(') return {};
  const char close = t[p] == '(' ? ')' : t[p];
  size_t q = p + 1;
  while (q < n && t[q] != close) {
    if (t[q] == '\\') {
      q += 2;
      continue;
    }
    if (t[q] == '\n') {
      // A blank line inside the title means there is no link.
      size_t r = q + 1;
      while (r < n && (is_blank(t[r]) || t[r] == '\r' || t[r] == '\f')) ++r;
      if (r < n && t[r] == '\n') return {};
    }
    ++q;
  }
  if (q >= n) return {};
  p = q + 1;
  if (!skip_space(t, p, 1) || p >= n || t[p] != ')') return {};
  return {true, p + 1};
}

std::vector<InlineCodeRun> build_inline_code_table(std::string_view t, size_t start) {
  const size_t n = t.size();
  std::vector<InlineCodeRun> runs;
  constexpr size_t kNone = static_cast<size_t>(-1);
  std::array<size_t, 3> short_pending = {kNone, kNone, kNone};
  std::map<size_t, size_t> long_pending;
  auto forget = [&] {
    short_pending = {kNone, kNone, kNone};
    long_pending.clear();
  };
  size_t p = start;
  while (p < n) {
    if (p == 0 || is_break(t[p - 1])) {
      LinePrefix lp = line_prefix(t, p);
      size_t c = lp.content_start;
      // A blank line or the start of another block drops the pending runs. They stay in the table,
      // without a closer.
      if (c >= n || is_break(t[c]) || t[c] == '#' || t[c] == '>' || t[c] == '~' || t.substr(c, 3) == "```" ||
          lp.marked || (t[c] == '<' && holds_tag_alone(t, c)))
        forget();
    }
    if (t[p] != '`') {
      ++p;
      continue;
    }
    size_t e = p;
    while (e < n && t[e] == '`') ++e;
    const size_t len = e - p;
    const size_t index = runs.size();
    runs.push_back({p, e, std::nullopt});
    size_t* pending = nullptr;
    if (len <= 3) {
      pending = &short_pending[len - 1];
    } else {
      auto [it, inserted] = long_pending.try_emplace(len, kNone);
      pending = &it->second;
    }
    // A run's closer is the next run of the same length. The closer becomes pending in turn, so it
    // may also point onwards, and whoever reads the table must skip past a closer once it is used.
    if (*pending != kNone) runs[*pending].closer = index;
    *pending = index;
    p = e;
  }
  return runs;
}

void match_image_brackets(std::string_view t, size_t open, BracketPairs& pairs) {
  const size_t n = t.size();
  std::vector<size_t> stack{open};
  size_t p = open + 1;
  while (p < n && !stack.empty()) {
    char c = t[p];
    if (c == '[') {
      stack.push_back(p);
    } else if (c == ']') {
      // A `]` closes the innermost open bracket; the scan stops once the one at `open` is closed.
      pairs[stack.back()] = p;
      stack.pop_back();
    } else if (c == '\\') {
      p += 2;
      continue;
    } else if (c == '{') {
      ExpressionEnd e = find_expression_end(t, p);
      if (!e.found) break;
      p = e.pos + 1;
      continue;
    } else if (c == '\n' && p + 1 < n && t[p + 1] == '\n') {
      break;
    }
    ++p;
  }
  // Brackets still open are recorded as unmatched, unless the map already has an entry for them.
  // In `[a[b]` the inner pair is 2 to 4, and 0 has none.
  for (size_t s : stack) pairs.try_emplace(s, std::nullopt);
}

}  // namespace korvo::sfc
