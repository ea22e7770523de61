/*
 * Cuts JavaScript text into tokens and uses them to find the `}` closing an embedded expression
 * and the tokens outside brackets. The lexer keeps just an offset, so its driver must say whether
 * a `/` may start a regular expression and must resume a template at the `}` of a substitution.
 * Both driving scans get the first from DivisionRule, fed token by token, and the second from a
 * stack of depths. find_expression_end tries a byte scan before the lexer scan, and ExpressionEnds
 * repeats the latter with recording on when a brace stays open.
 */
#include "lib/sfc/js.h"

#include <algorithm>

#include "lib/js/token.h"

namespace korvo::sfc {
namespace {

constexpr size_t npos = std::string_view::npos;

inline unsigned char byte_at(std::string_view t, size_t p) { return static_cast<unsigned char>(t[p]); }

bool is_continuation(std::string_view t, size_t p) { return p < t.size() && (byte_at(t, p) & 0xC0) == 0x80; }

bool one_of(std::string_view word, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// The `)` that closes the head of one of these is followed by a statement, so a `/` there starts a
// regular expression: `if (x) /}/.test(y)`.
bool is_control_keyword(std::string_view w) { return one_of(w, {"if", "for", "while", "with"}); }

std::string_view token_text(std::string_view t, const Token& tok) { return t.substr(tok.start, tok.end - tok.start); }

bool is_punct(std::string_view t, const Token& tok, std::string_view p) {
  return tok.kind == TokenKind::Punct && token_text(t, tok) == p;
}

// The longest punctuator at `p`, by its first byte.
size_t scan_punct(std::string_view t, size_t p) {
  auto at = [&](size_t i) { return p + i < t.size() ? t[p + i] : '\0'; };
  const char c = t[p], c1 = at(1), c2 = at(2);
  switch (c) {
    case '>':
      if (c1 == '>') {
        if (c2 == '>') return at(3) == '=' ? 4 : 3;
        return c2 == '=' ? 3 : 2;
      }
      return c1 == '=' ? 2 : 1;
    case '<':
      if (c1 == '<') return c2 == '=' ? 3 : 2;
      return c1 == '=' ? 2 : 1;
    case '.': return c1 == '.' && c2 == '.' ? 3 : 1;
    case '=':
      if (c1 == '=') return c2 == '=' ? 3 : 2;
      return c1 == '>' ? 2 : 1;
    case '!':
      if (c1 == '=') return c2 == '=' ? 3 : 2;
      return 1;
    case '*':
    case '&':
    case '|':
      if (c1 == c) return c2 == '=' ? 3 : 2;
      return c1 == '=' ? 2 : 1;
    case '?':
      if (c1 == '?') return c2 == '=' ? 3 : 2;
      // "?." before a digit is a conditional followed by a number.
      return c1 == '.' && !is_ascii_digit(static_cast<unsigned char>(c2)) ? 2 : 1;
    case '+':
    case '-': return c1 == c || c1 == '=' ? 2 : 1;
    case '/':
    case '%':
    case '^': return c1 == '=' ? 2 : 1;
    default: return 1;
  }
}

size_t scan_number(std::string_view t, size_t p) {
  const size_t n = t.size();
  auto word_byte = [&](size_t i) {
    unsigned char c = byte_at(t, i);
    return is_ascii_alpha(c) || is_ascii_digit(c) || c == '_';
  };
  if (t[p] == '0' && p + 1 < n && std::string_view("bBoOxX").find(t[p + 1]) != npos) {
    p += 2;
    while (p < n && word_byte(p)) ++p;
    return p;
  }
  bool dot = false, exponent = false;
  while (p < n) {
    char c = t[p];
    if (c == '.') {
      if (dot || exponent) break;
      dot = true;
      ++p;
    } else if ((c == 'e' || c == 'E') && !exponent) {
      exponent = true;
      ++p;
      // A sign belongs to the number only right after the first exponent letter, so `1.5e-3` is
      // one token while `1-3` is three.
      if (p < n && (t[p] == '+' || t[p] == '-')) ++p;
    } else if (word_byte(p)) {
      ++p;
    } else {
      break;
    }
  }
  return p;
}

size_t scan_string(std::string_view t, size_t p) {
  const size_t n = t.size();
  const char quote = t[p++];
  while (p < n) {
    char c = t[p];
    if (c == quote) return p + 1;
    if (c == '\\') {
      // An escaped CR LF counts as one line break; skipping two bytes would leave the LF to end
      // the string early. With a backslash as the last byte `p` passes `n` and the loop ends.
      p += (p + 2 < n && t[p + 1] == '\r' && t[p + 2] == '\n') ? 3 : 2;
      continue;
    }
    if (c == '\n' || c == '\r') return p;
    ++p;
  }
  return n;
}

// Scans template text after a backtick or a substitution's `}`; returns the end and
// whether it stopped at "${".
std::pair<size_t, bool> scan_template_text(std::string_view t, size_t p) {
  const size_t n = t.size();
  while (p < n) {
    char c = t[p];
    if (c == '\\') {
      p += 2;
    } else if (c == '`') {
      return {p + 1, false};
    } else if (c == '$' && p + 1 < n && t[p + 1] == '{') {
      return {p + 2, true};
    } else {
      ++p;
    }
  }
  return {n, false};
}

// The regex-or-division rule shared by the expression-end and top-level scans.
struct DivisionRule {
  bool regex_allowed = true;
  bool after_dot = false;

  void update(std::string_view t, const Token& tok) {
    bool dot = false;
    switch (tok.kind) {
      // After a dot a keyword is a property name, so `x.return / 2` divides where `return /2/`
      // does not.
      case TokenKind::Word: regex_allowed = !after_dot && js::regex_may_follow_word(token_text(t, tok)); break;
      case TokenKind::Number:
      case TokenKind::String:
      case TokenKind::Template:
      case TokenKind::Regex:
      case TokenKind::TemplateTail: regex_allowed = false; break;
      case TokenKind::TemplateHead:
      case TokenKind::TemplateMiddle: regex_allowed = true; break;
      case TokenKind::Punct: {
        std::string_view p = token_text(t, tok);
        // A closing bracket ends an operand, so `/` divides. `!`, `++` and `--` keep the flag as
        // it stood: `a++ / b` divides because `a` cleared it, and `= !/x/` stays a regular
        // expression.
        if (p == "]" || p == ")" || p == "}") {
          regex_allowed = false;
        } else if (p == "!" || p == "++" || p == "--") {
        } else {
          regex_allowed = true;
        }
        dot = p == "." || p == "?.";
        break;
      }
      case TokenKind::End: break;
    }
    after_dot = dot;
  }
};

// Replaces an unclosed regular expression by its "/" and returns where the scan stopped.
bool demote_unclosed_regex(ScriptLexer& lx, Token& tok, size_t* stopped) {
  if (tok.kind != TokenKind::Regex) return false;
  RegexScan r = scan_regex(lx.text, tok.start);
  if (r.closed) return false;
  tok = Token{TokenKind::Punct, tok.start, tok.start + 1};
  // Rewinding to just after the `/` makes the swallowed text come back as ordinary tokens, so a
  // `}` in it can still close a brace.
  lx.pos = tok.end;
  if (stopped) *stopped = r.end;
  return true;
}

}  // namespace

size_t to_char_boundary(std::string_view text, size_t pos) {
  while (pos < text.size() && (byte_at(text, pos) & 0xC0) == 0x80) ++pos;
  return std::min(pos, text.size());
}

size_t char_length(std::string_view t, size_t p) {
  unsigned char b = byte_at(t, p);
  size_t len = b < 0x80 ? 1 : b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b <= 0xDF ? 2 : 1;
  for (size_t i = 1; i < len; ++i)
    if (!is_continuation(t, p + i)) return 1;
  return len;
}

size_t js_whitespace_length(std::string_view t, size_t p) {
  if (p >= t.size()) return 0;
  unsigned char b = byte_at(t, p);
  if (b < 0x80) return (b == ' ' || (b >= 0x09 && b <= 0x0D)) ? 1 : 0;
  auto at = [&](size_t i) -> unsigned { return p + i < t.size() ? byte_at(t, p + i) : 0u; };
  unsigned b1 = at(1), b2 = at(2);
  if (b == 0xC2) return b1 == 0xA0 ? 2 : 0;
  if (b == 0xE1) return b1 == 0x9A && b2 == 0x80 ? 3 : 0;
  if (b == 0xE2) {
    if (b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF)) return 3;
    if (b1 == 0x81 && b2 == 0x9F) return 3;
    return 0;
  }
  if (b == 0xE3) return b1 == 0x80 && b2 == 0x80 ? 3 : 0;
  if (b == 0xEF) return b1 == 0xBB && b2 == 0xBF ? 3 : 0;
  return 0;
}

size_t unicode_whitespace_length(std::string_view t, size_t p) {
  if (p >= t.size()) return 0;
  unsigned char b = byte_at(t, p);
  // U+0085 is White_Space but not JavaScript whitespace, so it must be caught before the shared
  // test.
  if (b == 0xC2 && p + 1 < t.size() && byte_at(t, p + 1) == 0x85) return 2;
  if (b == 0xEF) return 0;  // U+FEFF is not White_Space
  return js_whitespace_length(t, p);
}

size_t line_terminator_length(std::string_view t, size_t p) {
  if (p >= t.size()) return 0;
  char c = t[p];
  if (c == '\n' || c == '\r') return 1;
  if (byte_at(t, p) == 0xE2 && p + 2 < t.size() && byte_at(t, p + 1) == 0x80 &&
      (byte_at(t, p + 2) == 0xA8 || byte_at(t, p + 2) == 0xA9))
    return 3;
  return 0;
}

bool is_identifier_char(std::string_view t, size_t p) {
  if (p >= t.size()) return false;
  unsigned char c = byte_at(t, p);
  if (c < 0x80) return is_ascii_alpha(c) || is_ascii_digit(c) || c == '$' || c == '_' || c == '\\';
  return js_whitespace_length(t, p) == 0;
}

RegexScan scan_regex(std::string_view t, size_t slash) {
  const size_t n = t.size();
  size_t p = slash + 1;
  bool in_class = false;
  while (p < n) {
    if (line_terminator_length(t, p)) return {p, false};
    char c = t[p];
    if (c == '\\') {
      ++p;
      if (p >= n) return {n, false};
      // A backslash cannot carry a regular expression over a line break, so this is checked before
      // the escaped character is skipped.
      if (line_terminator_length(t, p)) return {p, false};
      p += char_length(t, p);
      continue;
    }
    if (c == '[') {
      in_class = true;
    } else if (c == ']') {
      in_class = false;
    } else if (c == '/' && !in_class) {
      ++p;
      while (p < n && is_ascii_alpha(byte_at(t, p))) ++p;
      return {p, true};
    }
    ++p;
  }
  return {n, false};
}

Token next_token(ScriptLexer& lx, bool regex_allowed) {
  std::string_view t = lx.text;
  const size_t n = t.size();
  size_t p = to_char_boundary(t, lx.pos);
  while (p < n) {
    if (t[p] == '/' && p + 1 < n && t[p + 1] == '*') {
      size_t e = t.find("*/", p + 2);
      p = e == npos ? n : e + 2;
    } else if (t[p] == '/' && p + 1 < n && t[p + 1] == '/') {
      p += 2;
      while (p < n && !line_terminator_length(t, p)) ++p;
    } else if (size_t w = js_whitespace_length(t, p)) {
      p += w;
    } else {
      break;
    }
  }
  if (p >= n) {
    lx.pos = n;
    return Token{TokenKind::End, n, n};
  }
  const size_t start = p;
  const unsigned char c = byte_at(t, p);
  TokenKind kind = TokenKind::Punct;
  if (c == '\\' || c == '$' || c == '_' || c >= 0x80 || is_ascii_alpha(c)) {
    kind = TokenKind::Word;
    p += c >= 0x80 ? char_length(t, p) : 1;
    while (p < n && is_identifier_char(t, p)) p += char_length(t, p);
  } else if (c == '#' && p + 1 < n && is_identifier_char(t, p + 1) && !is_ascii_digit(byte_at(t, p + 1))) {
    kind = TokenKind::Word;
    ++p;
    while (p < n && is_identifier_char(t, p)) p += char_length(t, p);
  } else if (is_ascii_digit(c) || (c == '.' && p + 1 < n && is_ascii_digit(byte_at(t, p + 1)))) {
    kind = TokenKind::Number;
    p = scan_number(t, p);
  } else if (c == '"' || c == '\'') {
    kind = TokenKind::String;
    p = scan_string(t, p);
  } else if (c == '/' && regex_allowed) {
    kind = TokenKind::Regex;
    p = scan_regex(t, p).end;
  } else if (c == '`') {
    auto [end, head] = scan_template_text(t, p + 1);
    kind = head ? TokenKind::TemplateHead : TokenKind::Template;
    p = end;
  } else {
    p += scan_punct(t, p);
  }
  p = to_char_boundary(t, std::min(p, n));
  lx.pos = p;
  return Token{kind, start, p};
}

Token continue_template(ScriptLexer& lx) {
  std::string_view t = lx.text;
  const size_t start = std::min(lx.pos, t.size());
  size_t p = start;
  // The `}` becomes part of the token when the offset is on it, so a middle piece reads `}b${`.
  if (p < t.size() && t[p] == '}') ++p;
  auto [end, head] = scan_template_text(t, p);
  end = to_char_boundary(t, std::min(end, t.size()));
  lx.pos = end;
  return Token{head ? TokenKind::TemplateMiddle : TokenKind::TemplateTail, start, end};
}

namespace {

// The braces met by a lexer scan that did not close, with the answer a scan of
// their own would give; empty unless the scan records.
struct BraceRecord {
  std::vector<BraceFrame>* frames = nullptr;
  // The open frames, innermost last, each with the number of open parentheses
  // when it opened.
  std::vector<std::pair<size_t, size_t>> open;
  // The open frames not yet tainted, whose parenthesis counts never decrease.
  std::vector<std::pair<size_t, size_t>> clean;
};

// The lexer scan of find_expression_end. Recording, a brace met inside keeps the
// answer of its own scan, which reads the same tokens with the depth shifted,
// unless something before it changes how its part reads: a `)` closing a
// parenthesis opened before it, a control keyword directly inside it (the scan
// of its own would not see it as one) or a regex bound reaching past it.
template <bool kRecord>
ExpressionEnd lexer_scan(std::string_view t, size_t open, BraceRecord* record) {
  const size_t n = t.size();
  ScriptLexer lx{t, to_char_boundary(t, open + 1)};
  // The brace at `open` counts as 1. Only braces move this depth; parentheses have their own stack
  // and square brackets are not tracked.
  size_t depth = 1;
  // A regular expression begun earlier was found unclosed up to here, so slashes before this
  // offset are read as operators. Without it, each slash on a long line could be scanned to the
  // line's end again.
  size_t regex_bound = 0;
  bool previous_control = false;
  DivisionRule rule;
  std::vector<size_t> templates;
  std::vector<bool> parens;
  auto taint = [&](size_t frame) {
    if constexpr (kRecord) (*record->frames)[frame].tainted = true;
  };
  for (;;) {
    const bool allow = rule.regex_allowed && lx.pos >= regex_bound;
    Token tok = next_token(lx, allow);
    // Skipped blanks can carry the read from before the bound to a `/` past it. In `= /[= \n/}/`
    // the bound is the line break and the read starts at the blank before it; the second line's
    // `/` must be tried as a regular expression, or its `}` would count.
    if (rule.regex_allowed && !allow && tok.kind != TokenKind::End && tok.start >= regex_bound && t[tok.start] == '/') {
      lx.pos = tok.start;
      tok = next_token(lx, true);
    }
    size_t stopped = 0;
    if (demote_unclosed_regex(lx, tok, &stopped)) regex_bound = stopped;
    if (tok.kind == TokenKind::End) return {false, n};

    bool control = false;
    if (tok.kind == TokenKind::Word) {
      std::string_view w = token_text(t, tok);
      // At depth 1 the text is an expression, so `{if (x) /}/.test(y)}` ends at offset 9, while
      // inside a nested block the same `/}/` is a regular expression. `await` takes over from the
      // keyword before it, for `for await (...)`.
      control = (!rule.after_dot && depth >= 2 && is_control_keyword(w)) || (w == "await" && previous_control);
      if constexpr (kRecord) {
        // Frames further out need no mark: in their own scans the keyword is at depth 2 or more as
        // well.
        if (control && !record->open.empty()) taint(record->open.back().first);
      }
    }
    // The depth at the head tells a substitution's `}` from others. With `${ {b: 1} }` opened at
    // depth 1, the inner `}` comes at depth 2 and closes a brace, the outer at depth 1 and resumes
    // the template.
    if (tok.kind == TokenKind::TemplateHead) templates.push_back(depth);
    if (tok.kind == TokenKind::Punct && tok.size() == 1) {
      char p = t[tok.start];
      if (p == '{') {
        ++depth;
        if constexpr (kRecord) {
          const size_t frame = record->frames->size();
          // A scan of this brace alone would start with a bound of 0 and might read a `/` here as
          // a regular expression, so a bound past it taints the frame at once.
          record->frames->push_back(BraceFrame{tok.start, npos, regex_bound > tok.end});
          record->open.emplace_back(frame, parens.size());
          if (regex_bound <= tok.end) record->clean.emplace_back(frame, parens.size());
        }
      } else if (p == '(') {
        parens.push_back(previous_control);
      } else if (p == ')') {
        bool remembered = !parens.empty() && parens.back();
        if (!parens.empty()) {
          parens.pop_back();
          if constexpr (kRecord) {
            // In `( { )` the frame was opened with one parenthesis open; the `)` leaves none, and
            // 1 > 0 taints it. Counts never fall toward the back, so the loop may stop at the
            // first frame that passes.
            while (!record->clean.empty() && record->clean.back().second > parens.size()) {
              taint(record->clean.back().first);
              record->clean.pop_back();
            }
          }
        }
        // The update treats `)` as the end of an operand, so the remembered answer must be written
        // after it, and `continue` must skip the second update below.
        rule.update(t, tok);
        rule.regex_allowed = remembered;
        previous_control = false;
        continue;
      } else if (p == '}') {
        if (!templates.empty() && templates.back() == depth) {
          // next_token has already consumed the `}`, so the offset goes back for continue_template
          // to take it in. A middle piece leaves the depth on the stack for the next substitution.
          lx.pos = tok.start;
          tok = continue_template(lx);
          if (tok.kind == TokenKind::TemplateTail) templates.pop_back();
        } else {
          if (depth == 1) return {true, tok.start};
          --depth;
          if constexpr (kRecord) {
            // `open` cannot be empty here: while recording, each step above depth 1 has pushed one
            // frame.
            const size_t frame = record->open.back().first;
            (*record->frames)[frame].close = tok.start;
            record->open.pop_back();
            if (!record->clean.empty() && record->clean.back().first == frame) record->clean.pop_back();
          }
        }
      }
    }
    rule.update(t, tok);
    previous_control = control;
  }
}

}  // namespace

ExpressionEnd find_expression_end(std::string_view t, size_t open) {
  const size_t n = t.size();
  if (open >= n) return {false, n};
  // Byte scan first: it settles almost every expression without decoding.
  {
    size_t depth = 1;
    size_t p = open + 1;
    bool undecided = false;
    while (p < n && !undecided) {
      char c = t[p];
      if (c == '{') {
        ++depth;
      } else if (c == '}') {
        if (depth == 1) return {true, p};
        --depth;
      } else if (c == '"' || c == '\'') {
        ++p;
        while (p < n) {
          char s = t[p];
          if (s == '\n' || s == '\r') break;
          if (s == '\\') {
            if (p + 1 < n && (t[p + 1] == '\n' || t[p + 1] == '\r')) break;
            p += 2;
            continue;
          }
          if (s == c) break;
          ++p;
        }
        if (p >= n || t[p] != c) undecided = true;
      } else if (c == '/' || c == '`') {
        // A `/` may divide or start a comment or a regular expression, and a backtick may hold
        // substitutions; the bytes alone do not tell.
        undecided = true;
      }
      if (!undecided) ++p;
    }
  }
  // The scan starts over from `open`, since what a `/` means depends on the tokens before it.
  return lexer_scan<false>(t, open, nullptr);
}

ExpressionEnd ExpressionEnds::find(size_t open) {
  auto it = std::lower_bound(frames_.begin(), frames_.end(), open,
                             [](const BraceFrame& f, size_t at) { return f.open < at; });
  if (it != frames_.end() && it->open == open && !it->tainted) {
    if (it->close == npos) return {false, text_.size()};
    return {true, it->close};
  }
  ExpressionEnd e = find_expression_end(text_, open);
  // A scan that finds its brace leaves the older frames in place; they depend on the text alone
  // and still hold.
  if (!e.found) {
    // Scanned to the end: once more, keeping what each brace inside would answer.
    frames_.clear();
    BraceRecord record{&frames_, {}, {}};
    lexer_scan<true>(text_, open, &record);
  }
  return e;
}

std::vector<Token> top_level_tokens(std::string_view t, size_t from, size_t to) {
  std::vector<Token> out;
  ScriptLexer lx{t, to_char_boundary(t, from)};
  size_t depth = 0;
  DivisionRule rule;
  std::vector<size_t> templates;
  for (;;) {
    Token tok = next_token(lx, rule.regex_allowed);
    // A token that starts before `to` is kept whole even when it ends past it.
    if (tok.kind == TokenKind::End || tok.start >= to) break;
    demote_unclosed_regex(lx, tok, nullptr);
    if (is_punct(t, tok, "}") && !templates.empty() && templates.back() == depth) {
      lx.pos = tok.start;
      tok = continue_template(lx);
      if (tok.kind == TokenKind::TemplateTail) templates.pop_back();
      rule.update(t, tok);
      continue;
    }
    // An opening bracket is listed because the depth rises after this line; its partner is met at
    // depth 1 and is not: `f(a)` gives `f` and `(`. A template without substitutions is listed
    // whole, one with them not at all.
    if (templates.empty() && depth == 0 && tok.kind != TokenKind::TemplateHead) out.push_back(tok);
    if (tok.kind == TokenKind::TemplateHead) {
      templates.push_back(depth);
    } else if (tok.kind == TokenKind::Punct && tok.size() == 1) {
      char p = t[tok.start];
      if (p == '(' || p == '[' || p == '{') ++depth;
      // The guard keeps an unmatched closer from wrapping the unsigned depth; such a closer is
      // listed like other tokens.
      if ((p == ')' || p == ']' || p == '}') && depth > 0) --depth;
    }
    rule.update(t, tok);
  }
  return out;
}

}  // namespace korvo::sfc
