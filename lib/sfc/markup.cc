/*
 * Finds tags, script and style blocks and attributes in component markup, and builds masks that
 * keep script text at its source offsets. `MarkupTagScanner` steps from tag to tag and
 * `scan_markup_blocks` sorts what it yields into lists. A mask starts as `blank_mask`, takes the
 * template's expressions through `write_expression`, and gets the scripts last through
 * `restore_scripts`, which looks at what is already written to place separators.
 * `find_mask_violation` checks a finished text against its source.
 */
#include "lib/sfc/markup.h"

#include <algorithm>

#include "lib/sfc/js.h"
#include "lib/shared/utf8.h"

namespace korvo::sfc {
namespace {

constexpr size_t npos = std::string_view::npos;

bool is_tag_name_end(char c) { return is_markup_space(c) || c == '/' || c == '>'; }

}  // namespace

bool equals_ignore_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

SplitterDiagnostic splitter_diagnostic(std::string message, size_t start, size_t end) {
  return SplitterDiagnostic{std::move(message), Span{saturate_u32(start), saturate_u32(end)}};
}

SourceMask blank_mask(std::string_view source) {
  SourceMask mask(source.size(), ' ');
  const char* in = source.data();
  char* out = mask.data();
  for (size_t i = 0, n = source.size(); i < n; ++i) {
    char c = in[i];
    if (c == '\n' || c == '\r') out[i] = c;
  }
  return mask;
}

void restore_range(SourceMask& mask, std::string_view source, size_t start, size_t end) {
  // An empty or out-of-range request changes nothing; it is not clamped.
  if (start >= end || end > source.size() || end > mask.size()) return;
  std::copy(source.begin() + start, source.begin() + end, mask.begin() + start);
}

std::string finish_mask(SourceMask&& mask) { return std::move(mask); }

void write_expression(SourceMask& mask, std::string_view source, size_t start, size_t end, size_t open_pos,
                      size_t close_pos) {
  end = std::min(end, source.size());
  while (start < end && is_markup_space(source[start])) ++start;
  while (end > start && is_markup_space(source[end - 1])) --end;
  // An expression of white space alone leaves the mask blank, without an empty pair of
  // parentheses.
  if (start >= end) return;
  // Looks back over line breaks to the nearest other byte. A blank there becomes `;`, ending
  // whatever came before. A `)` there belongs to the previous expression and becomes `,`, so both
  // share one pair of parentheses: `{a}{b}` gives `(a)` first and then `(a, b)`, still six bytes
  // long.
  if (open_pos < mask.size()) {
    size_t i = open_pos;
    bool found = false;
    while (i > 0) {
      --i;
      if (mask[i] != '\n' && mask[i] != '\r') {
        found = true;
        break;
      }
    }
    if (found && mask[i] == ' ') {
      mask[i] = ';';
      mask[open_pos] = '(';
    } else if (found && mask[i] == ')') {
      mask[i] = ',';
    } else {
      mask[open_pos] = '(';
    }
  }
  // `close_pos` may lie past the end of the mask; then no bracket is written.
  if (close_pos < mask.size()) mask[close_pos] = ')';
  restore_range(mask, source, start, end);
}

void restore_scripts(SourceMask& mask, std::string_view source, const std::vector<MarkupBlock>& scripts) {
  // All contents go in first, because the separators below depend on the text that stands before
  // and after each script.
  for (const MarkupBlock& b : scripts) restore_range(mask, source, b.content_start, b.content_end);
  const size_t n = mask.size();
  // Linear: the text before the first kept byte is read once, and after each
  // script only up to the next kept byte or line break.
  bool kept_before = false;
  size_t scanned = 0;
  for (const MarkupBlock& b : scripts) {
    if (b.content_start >= b.content_end || b.content_end > n) continue;
    size_t first = b.content_start;
    while (first < b.content_end && is_markup_space(mask[first])) ++first;
    // A blank script needs no separators and does not count as kept text for the scripts after it.
    if (first == b.content_end) continue;
    // `scanned` carries over between scripts, which must come in source order for it to cover the
    // text before each one.
    for (; !kept_before && scanned < b.open_tag_end; ++scanned) kept_before = !is_markup_space(mask[scanned]);
    if (kept_before) mask[b.open_tag_end] = ';';
    kept_before = true;
    // Line breaks end this search: text on a later line is already apart from a line comment at
    // the script's end.
    size_t after = b.content_end;
    while (after < n && (mask[after] == ' ' || mask[after] == '\t' || mask[after] == '\f')) ++after;
    if (after < n && mask[after] != '\n' && mask[after] != '\r') mask[b.content_end] = '\r';
  }
}

std::optional<size_t> find_mustache_close(BraceSkipState& st, size_t from) {
  const size_t n = st.text.size();
  // A cached hit answers for any start between the search's origin and the hit, and a cached miss
  // for any start after the origin. After a search from 2 that hit 10, a start at 5 reuses it and
  // one at 11 searches again.
  if (st.cache_valid && from >= st.cache_from && (!st.cache_found || st.cache_at >= from)) {
    if (st.cache_found) return st.cache_at;
    return std::nullopt;
  }
  size_t hit = from < n ? st.text.find("}}", from) : npos;
  st.cache_valid = true;
  st.cache_from = from;
  st.cache_found = hit != npos;
  st.cache_at = hit != npos ? hit : (n >= 2 ? n - 2 : 0);
  if (st.cache_found) return hit;
  return std::nullopt;
}

// On success `next` is the offset after the closing brace. On failure the callers here ignore
// `next` and treat the brace as plain text, moving on by one byte.
BraceSkip skip_brace_expression(BraceSkipState& st, size_t pos) {
  std::string_view t = st.text;
  const size_t n = t.size();
  if (st.mode == BraceMode::Mustache) {
    if (pos + 1 >= n || t[pos] != '{' || t[pos + 1] != '{') return {false, pos};
    if (auto hit = find_mustache_close(st, pos + 2)) return {true, *hit + 2};
    return {false, n};
  }
  if (pos >= n || !st.enabled || t[pos] != '{') return {false, pos};
  size_t q = pos + 1;
  while (q < n && is_markup_space(t[q])) ++q;
  std::optional<size_t> close;
  if (q < n && t[q] == '/' && !(q + 1 < n && (t[q + 1] == '/' || t[q + 1] == '*'))) {
    size_t e = t.find('}', pos);
    if (e != npos) close = e;
  } else if (ExpressionEnd e = find_expression_end(t, pos); e.found) {
    close = e.pos;
  }
  if (!close) {
    // One unclosed brace turns brace skipping off for the rest of this state's life, so later
    // braces are text and do not each cause another read to the end.
    st.enabled = false;
    return {false, pos};
  }
  return {true, *close + 1};
}

std::optional<size_t> find_tag_end(std::string_view source, size_t pos, BraceSkipState* braces) {
  const size_t n = source.size();
  char quote = 0;
  size_t p = pos;
  while (p < n) {
    char c = source[p];
    // Tested before quotes, so an expression inside a quoted value is skipped whole. In `a="{x >
    // '1'}">` neither the inner `>` nor the inner quotes count.
    if (braces && c == '{') {
      BraceSkip r = skip_brace_expression(*braces, p);
      if (r.found) {
        if (r.next >= n) return std::nullopt;
        p = r.next;
        continue;
      }
    } else if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return p;
    }
    ++p;
  }
  return std::nullopt;
}

std::optional<std::pair<size_t, size_t>> find_closing_tag(std::string_view source, std::string_view name, size_t from) {
  const size_t n = source.size();
  size_t p = from;
  while (p < n) {
    size_t hit = source.find("</", p);
    if (hit == npos) break;
    size_t q = hit + 2;
    if (q + name.size() <= n && equals_ignore_ascii_case(source.substr(q, name.size()), name)) {
      q += name.size();
      while (q < n && is_markup_space(source[q])) ++q;
      // Only white space may stand between the name and `>`, so `</scripts>` does not close
      // `script`.
      if (q < n && source[q] == '>') return std::make_pair(hit, q + 1);
    }
    p = hit + 1;
  }
  return std::nullopt;
}

std::optional<MarkupTag> MarkupTagScanner::next(size_t& pos) {
  const std::string_view source = braces_.text;
  const size_t n = source.size();
  while (pos < n) {
    size_t p = source.find_first_of("<{", pos);
    if (p == npos) return std::nullopt;
    if (source[p] == '{') {
      BraceSkip r = skip_brace_expression(braces_, p);
      // Without a closing brace only the `{` is passed, and tags after it are still found.
      pos = r.found ? r.next : p + 1;
      continue;
    }
    if (source.substr(p + 1, 3) == "!--") {
      // An unclosed comment hides nothing, and is searched past only once.
      size_t q = p + 4;
      if (q < n && q < comment_bound_ && q + 3 <= n) {
        size_t e = source.find("-->", q);
        if (e != npos) {
          pos = e + 3;
          continue;
        }
      }
      // Remembers the lowest offset from which no `-->` was found. A later comment start cannot
      // find one either, so a file with many unclosed comments is not searched again for each.
      comment_bound_ = std::min(comment_bound_, q);
      pos = q;
      continue;
    }
    MarkupTag tag;
    tag.start = p;
    tag.closing = p + 1 < n && source[p + 1] == '/';
    tag.name_start = p + (tag.closing ? 2 : 1);
    tag.name_end = tag.name_start;
    while (tag.name_end < n && !is_tag_name_end(source[tag.name_end])) ++tag.name_end;
    // A `<` followed by white space, as in `a < b`, is text.
    if (!tag.closing && tag.name_end == tag.name_start) {
      pos = p + 1;
      continue;
    }
    if (tag.name_end >= n) return std::nullopt;
    std::optional<size_t> gt =
        find_tag_end(source, tag.name_end, braces_.mode == BraceMode::Brace ? &braces_ : nullptr);
    if (!gt) return std::nullopt;
    tag.gt = *gt;
    tag.self_closing = source[*gt - 1] == '/';
    tag.name = source.substr(tag.name_start, tag.name_end - tag.name_start);
    pos = *gt + 1;
    return tag;
  }
  return std::nullopt;
}

MarkupBlockLists scan_markup_blocks(std::string_view source, BraceMode mode, std::string_view named_element) {
  MarkupBlockLists lists;
  const size_t n = source.size();
  MarkupTagScanner scanner(source, mode);
  size_t pos = 0;
  size_t depth = 0;
  while (std::optional<MarkupTag> tag = scanner.next(pos)) {
    if (equals_ignore_ascii_case(tag->name, named_element)) {
      if (tag->closing) {
        // A stray closing tag is ignored, so `depth` cannot wrap below zero.
        if (depth > 0) --depth;
      } else if (!tag->self_closing) {
        ++depth;
      }
      continue;
    }
    const bool is_style = equals_ignore_ascii_case(tag->name, "style");
    if (tag->closing || !(is_style || equals_ignore_ascii_case(tag->name, "script"))) continue;
    // A self-closing element keeps these values: empty content right after its `>`. For
    // `<script>a</script>` the block becomes tag 0, `>` at 7, content [8, 9) and end 18.
    MarkupBlock block{tag->start, tag->gt, tag->gt + 1, tag->gt + 1, tag->gt + 1};
    if (!tag->self_closing) {
      // The content of a script or style element is never scanned for tags.
      if (auto close = find_closing_tag(source, tag->name, tag->gt + 1)) {
        block.content_end = close->first;
        block.block_end = close->second;
      } else {
        // An unclosed element takes the rest of the text, which also ends the scan.
        block.content_end = block.block_end = n;
      }
      pos = block.block_end;
    }
    if (is_style) {
      lists.styles.push_back(block);
    } else {
      (depth > 0 ? lists.inner_scripts : lists.scripts).push_back(block);
    }
  }
  return lists;
}

std::optional<size_t> find_ignore_ascii_case(std::string_view text, std::string_view needle, size_t start) {
  const size_t n = text.size(), m = needle.size();
  // An empty needle is never found.
  if (start >= n || m == 0 || m > n) return std::nullopt;
  const char first = ascii_lower(needle[0]);
  for (size_t i = start; i + m <= n; ++i) {
    if (ascii_lower(text[i]) != first) continue;
    if (equals_ignore_ascii_case(text.substr(i, m), needle)) return i;
  }
  return std::nullopt;
}

// Returns the raw value of the first attribute with this name in any ASCII case, as a view into
// `tag`. A bare attribute gives an empty view, and an absent one gives none, so callers test for
// presence and not for length. Values are stepped over whole: `lang="setup"` does not count as
// `setup`.
std::optional<std::string_view> find_attribute(std::string_view tag, std::string_view name) {
  const size_t n = tag.size();
  size_t p = 0;
  if (p < n && tag[p] == '<') ++p;
  while (p < n && !is_tag_name_end(tag[p])) ++p;
  for (;;) {
    while (p < n && is_markup_space(tag[p])) ++p;
    if (p >= n) return std::nullopt;
    const size_t s = p;
    while (p < n && !is_tag_name_end(tag[p]) && tag[p] != '=') ++p;
    if (p == s) {
      // A lone `/` is passed over; `>` or a `=` without a name ends the search.
      if (tag[p] == '/') {
        ++p;
        continue;
      }
      return std::nullopt;
    }
    const bool match = equals_ignore_ascii_case(tag.substr(s, p - s), name);
    size_t q = p;
    while (q < n && is_markup_space(tag[q])) ++q;
    if (q >= n || tag[q] != '=') {
      if (match) return std::string_view();
      continue;
    }
    ++q;
    while (q < n && is_markup_space(tag[q])) ++q;
    std::string_view value;
    if (q < n && (tag[q] == '"' || tag[q] == '\'')) {
      size_t close = tag.find(tag[q], q + 1);
      // An unclosed quote takes the rest of the tag as the value.
      if (close == npos) close = n;
      value = tag.substr(q + 1, close - q - 1);
      p = close < n ? close + 1 : n;
    } else {
      // An unquoted value runs to white space or `>`, so a `/` belongs to it, as in a path.
      size_t e = q;
      while (e < n && !is_markup_space(tag[e]) && tag[e] != '>') ++e;
      value = tag.substr(q, e - q);
      p = e;
    }
    if (match) return value;
  }
}

std::optional<size_t> find_mask_violation(std::string_view source, std::string_view text, MaskCheck rules) {
  const size_t n = source.size();
  if (text.size() != n) {
    // With the one extra `]` allowed, the loop below still compares just the source's length.
    if (!(rules.allow_trailing_bracket && text.size() == n + 1 && text.back() == ']')) return std::min(n, text.size());
  }
  static constexpr std::string_view kWritten = "()[],;0\r";
  for (size_t i = 0; i < n; ++i) {
    const char s = source[i], m = text[i];
    if (s == m) continue;
    // Comes before the blank test, so a line break turned into a space is a violation.
    if (s == '\n' || s == '\r') {
      if (rules.allow_semicolon_over_break && m == ';') continue;
      return i;
    }
    if (m == ' ') continue;
    if (kWritten.find(m) != npos) continue;
    return i;
  }
  // Catches a character blanked only in part: a two-byte character with one byte replaced by a
  // space passes the loop above. A source that is itself invalid is exempt, since kept bytes may
  // carry its errors over.
  if (is_valid_utf8(source)) return first_invalid_utf8(text);
  return std::nullopt;
}

}  // namespace korvo::sfc
