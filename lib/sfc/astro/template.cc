/*
 * Finds the frontmatter, then reads the rest of the text as a list of top-level nodes. The
 * top-level loop asks scan_content for one item at a time, hands tags and braces to the parser's
 * readers, and goes on from the offset and mode they return. It stops at the first reader that
 * fails, and the nodes gathered until then are kept. The AstroParser members that report errors,
 * count nesting, scan content and check literals are here too, and the tag readers use them.
 * Diagnostics and the depth flag collect on the parser until the result is returned.
 */
#include <algorithm>

#include "lib/js/token.h"
#include "lib/sfc/astro/parser.h"

namespace korvo::sfc::astro {
namespace {

constexpr size_t npos = std::string_view::npos;

bool is_alnum_word(unsigned char c) { return is_ascii_alpha(c) || is_ascii_digit(c) || c == '_' || c == '$'; }

// The offset of the first "-" of the fence that closes the frontmatter, read as
// script code so that "---" in strings, comments and regexes does not count.
std::optional<size_t> find_closing_fence(std::string_view t, size_t p) {
  enum class State { Code, Single, Double, Template, Line, Block, Regex, Class };
  const size_t n = t.size();
  State state = State::Code;
  // Tells whether a "/" would start a regex or divide; blanks and block comments leave it as it
  // was.
  bool regex = true;
  while (p < n) {
    const char c = t[p];
    const char next = p + 1 < n ? t[p + 1] : '\0';
    switch (state) {
      case State::Code:
        if (c == ' ' || c == '\t') {
        } else if (c == '"' || c == '\'') {
          state = c == '"' ? State::Double : State::Single;
          regex = true;
        } else if (c == '`') {
          state = State::Template;
          regex = true;
        } else if (c == ')' || c == ']') {
          regex = false;
        } else if (c == '/' && next == '/') {
          state = State::Line;
          ++p;
        } else if (c == '/' && next == '*') {
          state = State::Block;
          ++p;
        } else if (c == '/' && regex) {
          state = State::Regex;
        } else if (c == '-' && t.substr(p, 3) == "---") {
          // The fence need not start a line: the first "---" met in code ends the frontmatter.
          return p;
        } else if (is_alnum_word(static_cast<unsigned char>(c))) {
          size_t end = p + 1;
          while (end < n && is_alnum_word(static_cast<unsigned char>(t[end]))) ++end;
          // The whole word is needed: a "/" after `return` starts a regex, one after `x` divides.
          regex = js::regex_may_follow_word(t.substr(p, end - p));
          p = end - 1;
        } else {
          regex = true;
        }
        break;
      case State::Single:
      case State::Double:
        if (c == '\\') {
          ++p;
        } else if (c == (state == State::Double ? '"' : '\'')) {
          state = State::Code;
          regex = false;
        } else if (c == '\n' || c == '\r') {
          // An unclosed quote ends with its line, so a stray apostrophe cannot hide a fence on a
          // later line.
          state = State::Code;
          regex = true;
        }
        break;
      case State::Template:
        if (c == '\\') {
          ++p;
        } else if (c == '`') {
          state = State::Code;
          regex = false;
        }
        break;
      case State::Line:
        if (c == '\n') {
          state = State::Code;
          regex = true;
        }
        break;
      case State::Block:
        if (c == '*' && next == '/') {
          state = State::Code;
          ++p;
        }
        break;
      case State::Regex:
        if (c == '\\') {
          ++p;
        } else if (c == '[') {
          state = State::Class;
        } else if (c == '/') {
          while (p + 1 < n && is_ascii_alpha(static_cast<unsigned char>(t[p + 1]))) ++p;
          state = State::Code;
          regex = false;
        } else if (c == '\n' || c == '\r') {
          state = State::Code;
          regex = true;
        }
        break;
      case State::Class:
        if (c == '\\') {
          ++p;
        } else if (c == ']') {
          state = State::Regex;
        } else if (c == '\n' || c == '\r') {
          state = State::Code;
          regex = true;
        }
        break;
    }
    ++p;
  }
  return std::nullopt;
}

std::optional<Frontmatter> find_frontmatter(std::string_view t) {
  const size_t n = t.size();
  size_t dashes = 0;
  size_t code_start = npos;
  for (size_t i = 0; i < n; ++i) {
    const char c = t[i];
    // Markup or a brace before the fence means that there is no frontmatter; other text may come
    // first.
    if (c == '<' || c == '{' || c == '}') return std::nullopt;
    // The dashes must be adjacent: "--a---" counts 1, 2, 0, 1, 2, 3 and the code starts at 6.
    dashes = c == '-' ? dashes + 1 : 0;
    if (dashes == 3) {
      code_start = i + 1;
      break;
    }
  }
  if (code_start == npos || code_start >= n) return std::nullopt;
  std::optional<size_t> code_end = find_closing_fence(t, code_start);
  // Without a closing fence the whole text is read as template.
  if (!code_end) return std::nullopt;
  Frontmatter f{code_start, *code_end, *code_end + 3};
  // Drops one line break. For "---\na\n---\n<p>" the code is 3 to 6 and the template starts at 9,
  // moved to 10.
  if (t.substr(f.template_start, 2) == "\r\n") {
    f.template_start += 2;
  } else if (t.substr(f.template_start, 1) == "\n") {
    f.template_start += 1;
  }
  return f;
}

class TopLevel {
 public:
  TopLevel(AstroParser& p, std::vector<NodeId>& nodes) : p_(p), nodes_(nodes) {}

  void run(size_t pos) {
    ContentMode mode = ContentMode::Markup;
    for (;;) {
      ContentItem item;
      // After a stray brace or an unclosed comment, text is read as script tokens until a whole
      // "<" or "{" token; "<=" is passed over.
      if (mode == ContentMode::SkipTokens) {
        Token tok = p_.token(pos);
        if (p_.check_skipped_token(pos, tok)) return;
        if (p_.is_punct(tok, "<")) {
          item = {ContentKind::TagStart, tok.start, tok.end, tok};
        } else if (p_.is_punct(tok, "{")) {
          item = {ContentKind::BraceStart, tok.start, tok.end, tok};
        } else {
          pos = tok.end;
          continue;
        }
      } else {
        item = p_.scan_content(pos, mode);
      }
      switch (item.kind) {
        // A stray "}" is not an error at this level, unlike inside an element.
        case ContentKind::StrayBrace:
          mode = ContentMode::SkipTokens;
          pos = item.end;
          break;
        case ContentKind::Text:
          nodes_.push_back(p_.add_skip(item.start));
          pos = item.end;
          mode = ContentMode::Markup;
          break;
        case ContentKind::BraceStart: {
          ReadResult r = p_.parse_brace_expression(item.start);
          if (!r) return;
          nodes_.push_back(r->node);
          pos = r->next;
          mode = ContentMode::Markup;
          break;
        }
        case ContentKind::ScriptToken:
        // The end of the text is a normal way out here and reports nothing.
        case ContentKind::EndOfText: return;
        case ContentKind::TagStart:
          if (!tag(item, pos, mode)) return;
          break;
      }
    }
  }

 private:
  // Sets `pos` and `mode` only when it returns true; on false the run ends.
  bool tag(const ContentItem& item, size_t& pos, ContentMode& mode) {
    Token tok = p_.token(item.end);
    if (tok.start >= p_.len) {
      p_.push_unexpected_eof();
      return false;
    }
    const char c = p_.text[tok.start];
    if (c == '!') {
      if (tok.size() > 1) {
        p_.push_unexpected(tok);
        return false;
      }
      // An unclosed comment falls through to the token loop below; other declarations, such as a
      // doctype, end at the next ">" if there is one.
      if (p_.text.substr(item.end, 3) == "!--") {
        if (CommentEnd ce = p_.find_comment_end(item.end); ce.found) {
          nodes_.push_back(p_.add_skip(item.start));
          pos = ce.after;
          mode = ContentMode::Markup;
          return true;
        }
      } else if (size_t gt = p_.text.find('>', item.end); gt != npos) {
        nodes_.push_back(p_.add_skip(item.start));
        pos = gt + 1;
        mode = ContentMode::Markup;
        return true;
      }
      size_t q = tok.start;
      for (;;) {
        Token t = p_.token(q);
        if (p_.check_skipped_token(q, t)) return false;
        q = t.end;
        if (p_.starts_with(t, '>')) break;
      }
      pos = q;
      mode = ContentMode::SkipTokens;
      return true;
    }
    // A closing tag has nothing to close at this level and ends the run without a diagnostic,
    // unless the "/" is part of a longer token.
    if (c == '/') {
      if (tok.size() > 1) p_.push_unexpected(tok);
      return false;
    }
    ReadResult r;
    if (c == '>') {
      r = p_.parse_fragment(item.start, item.start + 2);
    } else if (tok.kind != TokenKind::Word) {
      p_.push_unexpected(tok);
      return false;
    } else {
      // "script" must be followed by a blank, "/", ">" or the end of the text, so `<scripts>` and
      // `<script-x>` are read as ordinary elements.
      const size_t after = tok.start + 6;
      const bool script = p_.text.substr(tok.start, 6) == "script" &&
                          (after >= p_.len || std::string_view("\t\n\r />").find(p_.text[after]) != npos);
      r = script ? p_.parse_script_element(item.start, tok.start, Context::Markup) : p_.parse_element(item.start, tok);
    }
    if (!r) return false;
    nodes_.push_back(r->node);
    pos = r->next;
    mode = r->mode;
    return true;
  }

  AstroParser& p_;
  std::vector<NodeId>& nodes_;
};

}  // namespace

void AstroParser::push(std::string message, size_t start, size_t end) {
  diagnostics.push_back(splitter_diagnostic(std::move(message), start, end));
}

// A range that starts at the end of the text becomes an end-of-file message, so callers can pass
// an End token as it is.
void AstroParser::push_unexpected(size_t start, size_t end) {
  if (start < len) {
    push("Unexpected token", start, end);
  } else {
    push_unexpected_eof();
  }
}

void AstroParser::push_unexpected_eof() { push("Unexpected end of file", len, len); }

bool AstroParser::enter_nesting(size_t offset) {
  if (depth < nesting_limit) {
    ++depth;
    return true;
  }
  // Clamps the one-character range to the text: offset 4 gives 4 to 5, and an offset equal to len
  // gives an empty range.
  const size_t q = std::min(offset + 1, len);
  const size_t p = std::min(offset, q);
  push("Markup is nested more than " + std::to_string(nesting_limit) +
           " levels deep, so the template from here on is not extracted.",
       p, q);
  depth_exceeded = true;
  return false;
}

ContentItem AstroParser::scan_content(size_t pos, ContentMode mode) {
  if (mode == ContentMode::ScriptTokens) {
    Token t = token(pos);
    if (t.kind == TokenKind::End) return {ContentKind::EndOfText, t.start, t.start, t};
    ContentKind kind = ContentKind::ScriptToken;
    if (text[t.start] == '<') {
      kind = t.size() == 1 ? ContentKind::TagStart : ContentKind::ScriptToken;
    } else if (text[t.start] == '{') {
      kind = ContentKind::BraceStart;
    } else if (text[t.start] == '}') {
      kind = ContentKind::StrayBrace;
    }
    return {kind, t.start, t.end, t};
  }
  if (pos >= len) return {ContentKind::EndOfText, pos, pos, {}};
  const bool math = in_math || mode == ContentMode::RawBraces;
  auto is_tag_start = [&](size_t at) {
    // A "<" that ends the text counts, so the caller reports the end of file instead of taking it
    // for text.
    if (at + 1 >= len) return true;
    const unsigned char next = static_cast<unsigned char>(text[at + 1]);
    return is_ascii_alpha(next) || next == '!' || next == '/' || next == '>';
  };
  const char c = text[pos];
  if (c == '<') {
    if (is_tag_start(pos)) return {ContentKind::TagStart, pos, pos + 1, {}};
    // Text up to a brace or the next "<" that opens markup.
    size_t p = pos + 1;
    // In `< b <i>` the space makes the first "<" text, and the item runs to the "<" of `<i>`.
    for (;;) {
      p = text.find_first_of("<{}", p);
      if (p == npos) return {ContentKind::Text, pos, len, {}};
      if (text[p] != '<' || is_tag_start(p)) return {ContentKind::Text, pos, p, {}};
      ++p;
    }
  }
  if ((c == '{' || c == '}') && !math)
    return {c == '{' ? ContentKind::BraceStart : ContentKind::StrayBrace, pos, pos + 1, {}};
  // Searching from pos + 1 keeps the item from being empty, also when math text starts with a
  // brace.
  size_t e = text.find_first_of(math ? std::string_view("<") : std::string_view("<{}"), pos + 1);
  return {ContentKind::Text, pos, e == npos ? len : e, {}};
}

CommentEnd AstroParser::find_comment_end(size_t o) {
  if (o + 3 > len || text.substr(o, 3) != "!--") return {};
  // The search starts after "!--", so `<!-->` is not closed by its own dashes.
  const size_t s = o + 3;
  // A hit at 50 found from 10 answers a query from 30 but not one from 60; a miss holds for all
  // later starts.
  if (memo_valid_ && s >= memo_from_ && (!memo_found_ || memo_at_ >= s))
    return memo_found_ ? CommentEnd{true, memo_at_ + 3} : CommentEnd{};
  const size_t hit = text.find("-->", s);
  memo_valid_ = true;
  memo_from_ = s;
  memo_found_ = hit != npos;
  memo_at_ = memo_found_ ? hit : len;
  return memo_found_ ? CommentEnd{true, hit + 3} : CommentEnd{};
}

// True means that the literal is unterminated and has been reported.
bool AstroParser::check_literal_token(const Token& t) {
  switch (t.kind) {
    case TokenKind::String: {
      const char quote = text[t.start];
      size_t p = t.start + 1;
      while (p < len) {
        const char c = text[p];
        if (c == '\\') {
          // A backslash before "\r\n" continues the line, so three characters are skipped; with
          // two, the "\n" would end the string as unterminated.
          p += (p + 2 < len && text[p + 1] == '\r' && text[p + 2] == '\n') ? 3 : 2;
          continue;
        }
        if (c == quote) return false;
        if (c == '\n' || c == '\r') break;
        ++p;
      }
      push("Unterminated string", t.start, t.end);
      return true;
    }
    case TokenKind::Template:
      // The size test keeps a lone opening backtick from counting as its own end.
      if (t.size() >= 2 && text[t.end - 1] == text[t.start]) return false;
      push("Unterminated template", t.start, t.end);
      return true;
    case TokenKind::Regex:
      if (scan_regex(text, t.start).closed) return false;
      push("Unterminated regular expression", t.start, t.end);
      return true;
    default: return false;
  }
}

// True tells the caller to stop, either after a diagnostic or at the end of the text.
bool AstroParser::check_skipped_token(size_t from, const Token& t) {
  switch (t.kind) {
    case TokenKind::Number: {
      bool bad = !is_valid_number(slice(t.start, t.end));
      if (!bad && t.end < len) {
        const unsigned char c = static_cast<unsigned char>(text[t.end]);
        if (c == '$' || c == '\\' || c == '_') {
          bad = true;
        } else if (c >= 0x80 && !unicode_whitespace_length(text, t.end) && text.substr(t.end, 3) != "\xEF\xBB\xBF") {
          bad = true;
        }
      }
      if (!bad) return false;
      push("Invalid characters after number", t.start, t.end);
      return true;
    }
    case TokenKind::String:
    case TokenKind::Template: return check_literal_token(t);
    case TokenKind::End: {
      size_t p = from;
      while (p < len) {
        if (size_t w = js_whitespace_length(text, p)) {
          p += w;
        } else if (text.substr(p, 2) == "//") {
          while (p < len && !line_terminator_length(text, p)) ++p;
        } else if (text.substr(p, 2) == "/*") {
          size_t e = text.find("*/", p + 2);
          if (e == npos) {
            push("Unterminated comment", p, len);
            return true;
          }
          p = e + 2;
        } else {
          break;
        }
      }
      return from >= len;
    }
    default: return false;
  }
}

AstroTemplate parse_astro_template(std::string_view text, uint32_t nesting_limit) {
  AstroTemplate result;
  // A guess to save reallocations, not a limit: 3200 bytes reserve 116 nodes.
  result.arena.reserve(text.size() / 32 + 16);
  AstroParser parser(text, nesting_limit, result.arena);
  result.frontmatter = find_frontmatter(text);
  // The parser gets the whole text and a start offset, so node ranges count from the start of the
  // text, frontmatter included.
  TopLevel(parser, result.nodes).run(result.frontmatter ? result.frontmatter->template_start : 0);
  result.diagnostics = std::move(parser.diagnostics);
  result.depth_exceeded = parser.depth_exceeded;
  return result;
}

}  // namespace korvo::sfc::astro
