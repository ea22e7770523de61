/*
 * Recognises and takes apart "!important" markers and firstThatWorks lists. Both splitters work on
 * views of the caller's text and copy nothing but the list of views, so that text must outlive the
 * results. A text that does not fit a notation yields none or comes back unchanged, and callers
 * can go on with it as an ordinary value.
 */
#include "lib/shared/css_value.h"

#include "lib/shared/text.h"

namespace korvo {
namespace {

// Only `text` is folded, so `lower_word` must be given in lower case.
bool equals_ascii_ci(std::string_view text, std::string_view lower_word) {
  if (text.size() != lower_word.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    if (c != lower_word[i]) return false;
  }
  return true;
}

template <class Text>
std::string print_args(std::span<const Text> args) {
  // "firstThatWorks(" and ")" take 16 bytes, and 2 more per argument cover the separators, so the
  // string never has to grow.
  size_t size = 16;
  for (const auto& a : args) size += a.size() + 2;
  std::string out;
  out.reserve(size);
  out += "firstThatWorks(";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) out += ", ";
    out += args[i];
  }
  out += ')';
  return out;
}

}  // namespace

std::optional<ImportantMarker> split_important(std::string_view value) {
  const size_t bang = value.rfind('!');
  if (bang == std::string_view::npos) return std::nullopt;
  size_t head_end = bang;
  while (head_end > 0 && is_ascii_whitespace(value[head_end - 1])) --head_end;
  size_t marker_end = bang + 1;
  // For "red !important" the "!" is at 4, so marker_end goes from 5 to 14. After a bare final "!"
  // substr starts at the very end, which is allowed and gives an empty text.
  if (equals_ascii_ci(value.substr(marker_end, 9), "important")) marker_end += 9;
  if (!trim(value.substr(marker_end)).empty()) return std::nullopt;
  return ImportantMarker{head_end, marker_end};
}

std::string_view strip_important(std::string_view value) {
  const auto marker = split_important(value);
  if (!marker) return value;
  // Only white space can follow the marker, so what remains is the head.
  return trim(value.substr(0, marker->head_end));
}

bool is_first_that_works(std::string_view text) {
  const std::string_view t = trim_start(text);
  // "firstThatWorks" has 14 characters, so a text no longer than that has no room for "(".
  if (t.size() <= 14 || !equals_ascii_ci(t.substr(0, 14), "firstthatworks")) return false;
  return trim_start(t.substr(14)).starts_with('(');
}

std::optional<std::vector<std::string_view>> split_first_that_works_args(std::string_view text) {
  const std::string_view t = trim(text);
  const size_t open = t.find('(');
  if (open == std::string_view::npos || !t.ends_with(')')) return std::nullopt;
  // The last character is ")", so "(" stands at least one place before it and the length cannot go
  // below zero.
  const std::string_view inner = t.substr(open + 1, t.size() - open - 2);
  std::vector<std::string_view> args;
  auto add = [&](std::string_view arg) {
    arg = trim(arg);
    if (!arg.empty()) args.push_back(arg);
  };
  int depth = 0;
  char quote = 0;
  bool escaped = false;
  size_t start = 0;
  // Byte by byte: every character that matters is ASCII, and the bytes of a
  // multi-byte character are never one of them.
  for (size_t i = 0; i < inner.size(); ++i) {
    const char c = inner[i];
    if (escaped) {
      escaped = false;
    } else if (quote != 0) {
      if (c == '\\') {
        escaped = true;
      } else if (c == quote) {
        quote = 0;
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(' || c == '[' || c == '{') {
      ++depth;
    } else if (c == ')' || c == ']' || c == '}') {
      // A closing bracket without an opening one ends the split: "f(a, b))" leaves "a, b)" as the
      // inner text, which drops to -1.
      if (--depth < 0) return std::nullopt;
    } else if (c == ',' && depth == 0) {
      add(inner.substr(start, i - start));
      start = i + 1;
    } else if (c == '\\') {
      escaped = true;
    }
  }
  if (depth != 0 || quote != 0) return std::nullopt;
  add(inner.substr(start));
  for (std::string_view arg : args) {
    // One nested list rejects the whole text, even when everything balances.
    if (is_first_that_works(arg)) return std::nullopt;
  }
  if (args.size() < 2) return std::nullopt;
  return args;
}

std::pair<std::string_view, bool> split_first_that_works_important(std::string_view text) {
  // Only the end is trimmed, so offsets in `t` are also valid in `text`, and leading white space
  // survives in the result.
  const std::string_view t = trim_end(text);
  const size_t close = t.rfind(')');
  if (close == std::string_view::npos) return {text, false};
  const std::string_view rest = t.substr(close + 1);
  if (trim(rest).empty() || !split_important(rest)) return {text, false};
  return {text.substr(0, close + 1), true};
}

std::string print_first_that_works(std::span<const std::string_view> args) { return print_args(args); }
std::string print_first_that_works(std::span<const std::string> args) { return print_args(args); }

}  // namespace korvo
