// The Markdown an MDX file needs recognised so that "<" and "{" in it stay text:
// line prefixes, link destinations and tails, inline code and image brackets.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace korvo::sfc {

struct LinePrefix {
  size_t content_start = 0;
  size_t quote_count = 0;
  size_t indent = 0;       // columns before the content or the list marker
  size_t list_offset = 0;  // 0 without a list marker
  bool marked = false;
};

struct LinkScan {
  bool valid = false;
  size_t end = 0;
};

struct InlineCodeRun {
  size_t start = 0;
  size_t end = 0;
  std::optional<size_t> closer;  // index of the closing run
};

// "[" offset -> matching "]" offset, or none when unmatched.
using BracketPairs = std::map<size_t, std::optional<size_t>>;

LinePrefix line_prefix(std::string_view text, size_t line_start);
LinkScan link_destination(std::string_view text, size_t start, size_t limit);
// The "(destination title)" after a link's "]"; `end` is the offset after its ")".
LinkScan link_tail(std::string_view text, size_t open);
std::vector<InlineCodeRun> build_inline_code_table(std::string_view text, size_t start);
void match_image_brackets(std::string_view text, size_t open, BracketPairs& pairs);

}  // namespace korvo::sfc
