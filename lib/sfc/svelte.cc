/*
 * Turns a Svelte component into a mask in which script code and the expression part of braces
 * survive at their offsets. lower_svelte walks the source once, tracking whether it is inside a
 * tag or a quoted value and stepping over scripts, styles and comments. For a brace it finds the
 * closing brace first, then lets classify_brace choose the part to write. That choice rests on
 * word and punctuation searches that look at top-level tokens. Scripts are restored after the
 * walk, just before the mask is finished.
 */
#include "lib/sfc/svelte.h"

#include <algorithm>

#include "lib/sfc/js.h"

namespace korvo::sfc {
namespace {

constexpr size_t npos = std::string_view::npos;

struct Range {
  size_t start, end;
};

bool starts_at(std::string_view s, size_t p, std::string_view what) { return s.substr(p, what.size()) == what; }

// A "/" that closes a block, such as "{/if}", rather than starting a comment.
bool is_block_close_slash(std::string_view s, size_t p) {
  return p < s.size() && s[p] == '/' && !(p + 1 < s.size() && (s[p + 1] == '/' || s[p + 1] == '*'));
}

// The part of the brace expression [open, close] that is an expression, if any.
std::optional<Range> classify_brace(std::string_view s, size_t open, size_t w, bool in_tag) {
  size_t c = open + 1;
  while (c < w && is_markup_space(s[c])) ++c;
  if (starts_at(s, c, "...")) return Range{c + 3, w};
  if (c < w && s[c] == '#') {
    auto [word, after] = read_block_word(s, c + 1, w);
    if (word == "if" || word == "key") return Range{after, w};
    if (word == "each") {
      // The last top-level "as" introduces the item name, so "{#each rows as Row[] as row}" keeps
      // "rows as Row[]". Without one, a top-level comma starts the index name, and "{#each rows,
      // i}" keeps "rows".
      auto as = top_level_word_positions(s, after, w, {"as"});
      if (!as.empty()) return Range{after, as.back()};
      if (auto comma = find_top_level_punct(s, after, w, ',')) return Range{after, *comma};
      return Range{after, w};
    }
    if (word == "await") {
      auto split = top_level_word_positions(s, after, w, {"then", "catch"});
      return Range{after, split.empty() ? w : split.front()};
    }
    return std::nullopt;
  }
  // Inside a tag a leading slash can open a regular expression, as in "<div {/re/.test(x)}>", so
  // it counts as a block close only in text.
  if (!in_tag && is_block_close_slash(s, c)) return std::nullopt;
  if (c < w && s[c] == ':') {
    auto [word, after] = read_block_word(s, c + 1, w);
    if (word != "else") return std::nullopt;
    auto [second, after_second] = read_block_word(s, after, w);
    if (second == "if") return Range{after_second, w};
    return std::nullopt;
  }
  if (c < w && s[c] == '@') {
    auto [word, after] = read_block_word(s, c + 1, w);
    if (word == "html" || word == "debug" || word == "render" || word == "attach") return Range{after, w};
    if (word == "const") {
      if (auto eq = find_top_level_punct(s, after, w, '=')) return Range{*eq + 1, w};
    }
    return std::nullopt;
  }
  auto [word, after] = read_block_word(s, c, w);
  // The whitespace test limits this to declarations: "{let v = 2}" keeps "2", while "{letter}" and
  // "{let.x}" are kept whole.
  if ((word == "let" || word == "const") && after < w && is_markup_space(s[after])) {
    if (auto eq = find_top_level_punct(s, after, w, '=')) return Range{*eq + 1, w};
  }
  return Range{c, w};
}

}  // namespace

std::pair<std::string_view, size_t> read_block_word(std::string_view s, size_t p, size_t to) {
  to = std::min(to, s.size());
  // Returning here also keeps substr below from throwing when p lies beyond the end of the text.
  if (p >= to) return {std::string_view(), p};
  while (p < to && is_markup_space(s[p])) ++p;
  size_t e = p;
  while (e < to && (is_ascii_alpha(s[e]) || is_ascii_digit(s[e]) || s[e] == '_')) ++e;
  return {s.substr(p, e - p), e};
}

std::vector<size_t> top_level_word_positions(std::string_view s, size_t from, size_t to,
                                             std::initializer_list<std::string_view> words) {
  std::vector<size_t> out;
  const Token* previous = nullptr;
  std::vector<Token> tokens = top_level_tokens(s, from, to);
  for (const Token& t : tokens) {
    std::string_view text = s.substr(t.start, t.size());
    // A word after "." or "?." is a property name, so "list.as as x" matches only the second "as".
    bool after_dot =
        previous && previous->kind == TokenKind::Punct &&
        (s.substr(previous->start, previous->size()) == "." || s.substr(previous->start, previous->size()) == "?.");
    if (t.kind == TokenKind::Word && !after_dot && std::find(words.begin(), words.end(), text) != words.end())
      out.push_back(t.start);
    previous = &t;
  }
  return out;
}

std::optional<size_t> find_top_level_punct(std::string_view s, size_t from, size_t to, char punct) {
  // The size test keeps longer operators out: in "a == b = c" a search for '=' gives offset 7, not
  // 2.
  for (const Token& t : top_level_tokens(s, from, to))
    if (t.kind == TokenKind::Punct && t.size() == 1 && s[t.start] == punct) return t.start;
  return std::nullopt;
}

std::string lower_svelte(std::string_view s, const MarkupBlockLists& blocks) {
  const size_t n = s.size();
  SourceMask mask = blank_mask(s);
  std::vector<Range> skips;
  for (const MarkupBlock& b : blocks.scripts) skips.push_back({b.tag_start, b.block_end});
  for (const MarkupBlock& b : blocks.styles) skips.push_back({b.tag_start, b.block_end});
  // Only the content is skipped here, so the tags around an inner script are still walked as
  // markup.
  for (const MarkupBlock& b : blocks.inner_scripts) skips.push_back({b.content_start, b.content_end});
  // The walk moves through the ranges with a single index, which works only if the three lists are
  // merged in start order.
  std::sort(skips.begin(), skips.end(),
            [](const Range& a, const Range& b) { return a.start != b.start ? a.start < b.start : a.end < b.end; });

  size_t pos = 0, next_skip = 0;
  bool in_tag = false;
  char quote = 0;
  while (pos < n) {
    while (next_skip < skips.size() && skips[next_skip].end <= pos) ++next_skip;
    if (next_skip < skips.size() && skips[next_skip].start <= pos) {
      pos = skips[next_skip].end;
      continue;
    }
    if (starts_at(s, pos, "<!--")) {
      // Seven bytes is the shortest complete comment, "<!---->".
      size_t e = pos + 7 <= n ? s.find("-->", pos + 4) : npos;
      if (e == npos) break;
      pos = e + 3;
      continue;
    }
    const char c = s[pos];
    // Braces are tested before quotes, so the expression in "title='{a}'" is found too.
    if (c == '{') {
      std::optional<size_t> close;
      size_t first = pos + 1;
      while (first < n && is_markup_space(s[first])) ++first;
      if (!in_tag && is_block_close_slash(s, first)) {
        if (size_t e = s.find('}', pos); e != npos) close = e;
      } else if (ExpressionEnd e = find_expression_end(s, pos); e.found) {
        close = e.pos;
      }
      if (!close) break;
      if (auto part = classify_brace(s, pos, *close, in_tag))
        write_expression(mask, s, part->start, part->end, pos, *close);
      // Jumping past the whole brace keeps a quote or ">" inside the expression from changing the
      // tag state.
      pos = *close + 1;
      continue;
    }
    if (!in_tag) {
      if (c == '<') in_tag = true;
    } else if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      // Reached only outside quotes, so "//" within a quoted attribute value does not start a
      // comment.
      quote = c;
    } else if (starts_at(s, pos, "//")) {
      size_t e = s.find('\n', pos + 2);
      if (e == npos) break;
      pos = e + 1;
      continue;
    } else if (starts_at(s, pos, "/*")) {
      size_t e = s.find("*/", pos + 2);
      if (e == npos) break;
      pos = e + 2;
      continue;
    } else if (c == '>') {
      in_tag = false;
    }
    ++pos;
  }
  // This runs even when an unclosed construct ended the walk early, so scripts survive wherever
  // they stand.
  restore_scripts(mask, s, blocks.scripts);
  return finish_mask(std::move(mask));
}

}  // namespace korvo::sfc
