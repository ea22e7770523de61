#include "lib/stylesheet/selector.h"

#include "lib/stylesheet/css_syntax.h"

namespace korvo::stylesheet {
namespace {

// Calls `fn(pos, byte)` for every top-level byte with the bracket depth before it.
template <class Fn>
void walk_depth(std::string_view text, Fn&& fn) {
  CssScanner s(text);
  size_t depth = 0;
  while (!s.done()) {
    size_t at = s.pos();
    int c = s.next();
    if (c < 0) continue;
    if (c == ')' || c == ']') {
      if (depth > 0) --depth;
      fn(at, c, depth);
      continue;
    }
    fn(at, c, depth);
    if (c == '(' || c == '[') ++depth;
  }
}

// A selector with a combinator at depth 0 must be wrapped before "&" is replaced
// inside a longer compound, or the replacement would change what it matches.
bool has_depth0_combinator(std::string_view item) {
  bool found = false;
  walk_depth(item, [&](size_t, int c, size_t depth) {
    if (depth == 0 && (is_css_whitespace(static_cast<char>(c)) || c == '+' || c == '>' || c == '~')) {
      found = true;
    }
  });
  return found;
}

// Makes the text that `write(put)` gives piece by piece: counted first, so that it
// is reserved once, and cut one byte past the selector bound, so that a result
// that would fill the memory is never made.
template <class Write>
std::string bounded_text(Write&& write) {
  size_t total = 0;
  write([&](std::string_view piece) { total += piece.size(); });
  std::string out;
  if (total <= kMaxSelectorLength) {
    out.reserve(total);
    write([&](std::string_view piece) { out += piece; });
    return out;
  }
  out.reserve(kMaxSelectorLength + 1);
  write([&](std::string_view piece) {
    if (out.size() <= kMaxSelectorLength) out.append(piece.substr(0, kMaxSelectorLength + 1 - out.size()));
  });
  return out;
}

void join_into(std::string& out, std::string_view item) {
  if (!out.empty()) out += ", ";
  out += item;
}

bool is_pseudo_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// True when the text up to `end` is balanced, ends outside strings and comments,
// and `end` is not inside an escape.
bool balanced_prefix(std::string_view text, size_t end) {
  CssScanner s(text.substr(0, end));
  size_t depth = 0;
  while (!s.done()) {
    int c = s.next();
    if (c == '(' || c == '[') ++depth;
    if ((c == ')' || c == ']') && depth > 0) --depth;
  }
  if (depth != 0 || s.state() != LexState::Normal) return false;
  // An odd run of backslashes before the colon escapes it.
  size_t backslashes = 0;
  while (backslashes < end && text[end - 1 - backslashes] == '\\') ++backslashes;
  return backslashes % 2 == 0;
}

// The common case of nest_selector: one compound parent and one child with no
// string, comment or escape. No byte of the parent can split it or combine, and
// every byte of the child is read at the top level, so the general path would
// replace each "&" by the parent with no wrapping; None when that is not known.
std::optional<std::string> nest_single_selector(std::string_view child, std::string_view parent) {
  if (parent.empty()) return std::nullopt;
  for (char c : parent) {
    if (c == ',' || c == '+' || c == '>' || c == '~' || is_css_whitespace(c)) return std::nullopt;
  }
  for (char c : child) {
    if (c == ',' || c == '\\' || c == '"' || c == '\'' || c == '/') return std::nullopt;
  }
  std::string_view item = trim_css(child);
  if (item.empty()) return std::nullopt;
  return bounded_text([&](auto&& put) {
    size_t copied = 0;
    for (size_t amp = item.find('&'); amp != std::string_view::npos; amp = item.find('&', copied)) {
      put(item.substr(copied, amp - copied));
      put(parent);
      copied = amp + 1;
    }
    if (copied == 0) {
      put(parent);
      put(" ");
    }
    put(item.substr(copied));
  });
}

}  // namespace

std::vector<std::string_view> split_selector_list(std::string_view text) {
  std::vector<std::string_view> items;
  size_t start = 0;
  auto push = [&](size_t end) {
    std::string_view item = trim_css(text.substr(start, end - start));
    if (!item.empty()) items.push_back(item);
  };
  walk_depth(text, [&](size_t at, int c, size_t depth) {
    if (c == ',' && depth == 0) {
      push(at);
      start = at + 1;
    }
  });
  push(text.size());
  return items;
}

std::string nest_selector(std::string_view child, std::string_view parent) {
  if (std::optional<std::string> quick = nest_single_selector(child, parent)) return std::move(*quick);
  std::vector<std::string_view> parents = split_selector_list(parent);
  std::vector<std::string_view> children = split_selector_list(child);
  if (parents.empty() || children.empty()) return std::string();

  struct ChildItem {
    std::string_view text;
    std::vector<size_t> amps;
  };
  std::vector<ChildItem> items;
  items.reserve(children.size());
  for (std::string_view c : children) {
    ChildItem item{c, {}};
    CssScanner s(c);
    while (!s.done()) {
      size_t at = s.pos();
      if (s.next() == '&') item.amps.push_back(at);
    }
    items.push_back(std::move(item));
  }

  std::vector<bool> complex;
  complex.reserve(parents.size());
  for (std::string_view p : parents) complex.push_back(has_depth0_combinator(p));
  return bounded_text([&](auto&& put) {
    bool first = true;
    for (size_t i = 0; i < parents.size(); ++i) {
      const std::string_view p = parents[i];
      for (const ChildItem& c : items) {
        if (!first) put(", ");
        first = false;
        if (c.amps.empty()) {
          put(p);
          put(" ");
          put(c.text);
          continue;
        }
        bool wrap = complex[i] && (c.text.front() != '&' || c.amps.size() > 1);
        size_t copied = 0;
        for (size_t amp : c.amps) {
          put(c.text.substr(copied, amp - copied));
          if (wrap) put(":is(");
          put(p);
          if (wrap) put(")");
          copied = amp + 1;
        }
        put(c.text.substr(copied));
      }
    }
  });
}

std::optional<std::pair<std::string_view, std::string>> split_pseudo_element_suffix(std::string_view item) {
  std::string_view rest = item;
  while (!rest.empty() && is_css_whitespace(rest.back())) rest.remove_suffix(1);
  std::string suffix;
  bool found = false;
  while (true) {
    size_t name_start = rest.size();
    while (name_start > 0 && is_pseudo_name_char(rest[name_start - 1])) --name_start;
    if (name_start == rest.size() || name_start < 2 || rest[name_start - 1] != ':' || rest[name_start - 2] != ':') {
      break;
    }
    size_t colons = name_start - 2;
    if (!balanced_prefix(rest, colons)) break;
    std::string_view head = rest.substr(0, colons);
    while (!head.empty() && is_css_whitespace(head.back())) head.remove_suffix(1);
    bool single_colon = !head.empty() && head.back() == ':' && !(head.size() >= 2 && head[head.size() - 2] == ':');
    if (single_colon) break;
    suffix.insert(0, rest.substr(colons));
    found = true;
    rest = head;
  }
  if (!found) return std::nullopt;
  return std::make_pair(rest, std::move(suffix));
}

std::string scope_selector_list(std::string_view list, std::string_view scope, bool element_level) {
  if (list == "html, :host") return std::string(scope);
  std::string out;
  for (std::string_view item : split_selector_list(list)) {
    if (!element_level) {
      join_into(out, scope);
      out += ' ';
      out += item;
      continue;
    }
    if (!out.empty()) out += ", ";
    auto split = split_pseudo_element_suffix(item);
    if (!split) {
      out += item;
      out += scope;
    } else if (split->first.empty()) {
      out += scope;
      out += ' ';
      out += item;
    } else {
      // The pseudo-element has to stay last for the selector to remain valid.
      out += split->first;
      out += scope;
      out += split->second;
    }
  }
  return out;
}

bool is_selector_text(std::string_view key) {
  if (key.empty()) return false;
  if (has_top_level(key, '&')) return true;
  if (key.find_first_of(", >+~") != std::string_view::npos) return true;
  char c = key.front();
  return c == '#' || c == '*' || c == '.' || c == ':' || c == '[';
}

}  // namespace korvo::stylesheet
