/*
 * Reads tags, from the "<" to the end of the element, and turns them into arena nodes. An element
 * reader takes the name, then the attributes, then the children, which lead back into the tag
 * reader, so a Nesting guard at each level bounds the recursion. Children are read until a closing
 * tag that matches an open element, so the element's name has to be on open_elements first. A
 * result without a value means that parsing stops; a mismatched closing tag is reported, but
 * parsing goes on. Nodes join the arena once complete, so children come before their parent.
 */
#include <algorithm>
#include <array>

#include "lib/sfc/astro/parser.h"

namespace korvo::sfc::astro {
namespace {

constexpr size_t npos = std::string_view::npos;

// The comparison is exact, so "BR" is not void and needs a closing tag unless it is self-closing.
bool is_void_name(std::string_view name) {
  static constexpr std::array<std::string_view, 14> kVoid = {
      "br", "hr", "col", "img", "wbr", "area", "base", "link", "meta", "embed", "input", "param", "track", "source"};
  return std::find(kVoid.begin(), kVoid.end(), name) != kVoid.end();
}

bool is_javascript_type(std::string_view type) {
  static constexpr std::array<std::string_view, 6> kTypes = {"module",
                                                             "text/javascript",
                                                             "text/ecmascript",
                                                             "application/javascript",
                                                             "application/ecmascript",
                                                             "application/x-javascript"};
  return std::find(kTypes.begin(), kTypes.end(), type) != kTypes.end();
}

bool ends_attribute_name(char c) { return std::string_view("\t\n\r /<=>{}").find(c) != npos; }

bool is_radix_digit(char c, int radix) {
  if (radix == 2) return c == '0' || c == '1';
  if (radix == 8) return c >= '0' && c <= '7';
  return is_ascii_digit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

bool is_valid_number(std::string_view t) {
  // A BigInt suffix is dropped first, so "10n" is checked as "10".
  if (!t.empty() && t.back() == 'n') t.remove_suffix(1);
  // Prefixed numbers are settled before the search for an exponent, because "e" is a digit in
  // "0x1e5".
  if (t.size() >= 2 && t[0] == '0' && std::string_view("bBoOxX").find(t[1]) != npos) {
    const char r = ascii_lower(t[1]);
    const int radix = r == 'b' ? 2 : r == 'o' ? 8 : 16;
    std::string_view digits = t.substr(2);
    if (digits.empty() || digits.front() == '_' || digits.back() == '_') return false;
    return std::all_of(digits.begin(), digits.end(), [&](char c) { return c == '_' || is_radix_digit(c, radix); });
  }
  const size_t e = t.find_first_of("eE");
  std::string_view mantissa = t.substr(0, e);
  bool digit = false;
  for (char c : mantissa) {
    if (is_ascii_digit(static_cast<unsigned char>(c))) {
      digit = true;
    } else if (c != '.' && c != '_') {
      return false;
    }
  }
  if (!digit || mantissa.back() == '_') return false;
  if (e == npos) return true;
  std::string_view exponent = t.substr(e + 1);
  if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) exponent.remove_prefix(1);
  // In "1e+5" the sign is gone by now and "5" is checked; "1e" and "1e+" leave nothing and fail.
  return !exponent.empty() && std::all_of(exponent.begin(), exponent.end(),
                                          [](char c) { return is_ascii_digit(static_cast<unsigned char>(c)); });
}

size_t scan_name_chars(std::string_view t, size_t p) {
  while (p < t.size()) {
    const unsigned char c = static_cast<unsigned char>(t[p]);
    if (c < 0x80) {
      if (!(is_ascii_alpha(c) || is_ascii_digit(c) || c == '$' || c == '-' || c == '_')) break;
      ++p;
    } else {
      if (unicode_whitespace_length(t, p) || t.substr(p, 3) == "\xEF\xBB\xBF") break;
      p += char_length(t, p);
    }
  }
  return p;
}

std::optional<NameRange> AstroParser::parse_tag_name(const Token& word) {
  // The word token may end before the name does: for "my-tag" the scan goes on from the word's end
  // over "-tag".
  NameRange name{word.start, scan_name_chars(text, word.end)};
  for (;;) {
    Token dot = token(name.end);
    if (!is_punct(dot, ".")) return name;
    Token segment = token(dot.end);
    if (segment.kind != TokenKind::Word) {
      push_unexpected(segment);
      return std::nullopt;
    }
    // Extends the same range, so "Foo.Bar.Baz" is one name from the first letter to the last.
    name.end = scan_name_chars(text, segment.end);
  }
}

void AstroParser::push_closing_mismatch(NameRange open, NameRange close) {
  push("Expected corresponding closing tag for '<" + std::string(slice(open.start, open.end)) + ">'", close.start,
       close.end);
}

ReadResult AstroParser::parse_element(size_t lt, const Token& word) {
  // The guard lives to the end of the function, so each return path gives the level back.
  Nesting nesting(*this, lt);
  if (!nesting.ok()) return std::nullopt;
  std::optional<NameRange> name = parse_tag_name(word);
  if (!name) return std::nullopt;
  size_t attributes_start = name->end;
  // Skips type arguments such as `<List<Item> rows>`: attributes_start ends up after the matching
  // ">".
  if (Token open = token(name->end); is_punct(open, "<")) {
    Token first = token(open.end);
    if (starts_with(first, '>')) {
      push("Type argument list cannot be empty.", open.start, first.start + 1);
      // Reported but not fatal: the attributes are read from after the "<>".
      attributes_start = first.start + 1;
    } else {
      // Counts the open "<". If the scan stops before the count gets to zero, attributes_start is
      // still the end of the name, and parse_attributes then meets the "<" and reports it.
      size_t level = 1;
      size_t q = open.end;
      for (bool scanning = true; scanning;) {
        Token t = token(q);
        q = t.end;
        switch (t.kind) {
          case TokenKind::Word:
          case TokenKind::Number: break;
          case TokenKind::String:
          case TokenKind::Template:
            if (check_literal_token(t)) return std::nullopt;
            break;
          case TokenKind::Punct: {
            std::string_view p = slice(t.start, t.end);
            if ((p.size() == 1 && std::string_view("&(),.:;=?[]{|}").find(p[0]) != npos) || p == "=>" || p == "...")
              break;
            if (p == "<") {
              ++level;
              break;
            }
            if (p[0] != '>') {
              scanning = false;
              break;
            }
            // One token may close several levels. In `<A<B<C>>>`, a ">>>" token is met at level 2:
            // its second character brings the level to zero and the third is left to end the tag.
            for (size_t i = 0; i < p.size(); ++i) {
              if (p[i] != '>') {
                scanning = false;
                break;
              }
              if (--level == 0) {
                attributes_start = t.start + i + 1;
                scanning = false;
                break;
              }
            }
            break;
          }
          default: scanning = false;
        }
      }
    }
  }
  std::optional<Attributes> attributes = parse_attributes(attributes_start);
  if (!attributes) return std::nullopt;
  std::string_view tag = slice(name->start, name->end);
  const bool raw =
      tag == "style" || std::any_of(attributes->list.begin(), attributes->list.end(), [&](const TemplateAttribute& a) {
        return a.named && slice(a.name_start, a.name_end) == "is:raw";
      });
  TemplateNode node;
  node.kind = NodeKind::Element;
  node.start = lt;
  node.name_start = name->start;
  node.name_end = name->end;
  node.open_end = node.end = attributes->next;
  node.attributes = std::move(attributes->list);
  ContentMode mode = ContentMode::Markup;
  if (attributes->self_closing) {
  } else if (is_void_name(tag)) {
    // The caller decides what follows: parse_children reports the ">" and an attribute value steps
    // back onto it.
    if (raw) mode = ContentMode::AfterRawVoid;
  } else {
    // Must come before the children are read, or the element's own closing tag would be reported
    // as having no opening tag.
    open_elements.push_back(*name);
    std::optional<Children> children =
        raw ? parse_raw_content(*name, node.open_end) : parse_element_children(*name, node.open_end);
    // Popped before the failure test so that the list stays balanced on that path too.
    open_elements.pop_back();
    if (!children) return std::nullopt;
    node.children = std::move(children->nodes);
    node.end = children->next;
    // After "</math>" the next item still takes braces as text: in `</math>{a}<b>` the "{a}" is
    // text up to "<b>".
    mode = tag == "math" && !raw ? ContentMode::RawBraces : ContentMode::Markup;
  }
  const size_t end = node.end;
  return Read{add(std::move(node)), end, mode};
}

// Starts after the tag name and reads to the closing ">"; `next` is just after it. Each pass
// handles one attribute and moves `pos` past it. Duplicate names are kept.
std::optional<Attributes> AstroParser::parse_attributes(size_t pos) {
  Attributes out;
  for (;;) {
    Token t = token(pos);
    if (t.kind == TokenKind::End) {
      push_unexpected_eof();
      return std::nullopt;
    }
    // There is a character at t.start, because the End token was handled above. Testing it alone
    // lets ">" end the tag even if the lexer joined it to what follows.
    const char c = text[t.start];
    if (c == '/') {
      Token after = token(t.start + 1);
      if (!starts_with(after, '>')) {
        push_unexpected(after);
        return std::nullopt;
      }
      out.self_closing = true;
      out.next = after.start + 1;
      return out;
    }
    if (c == '>') {
      out.next = t.start + 1;
      return out;
    }
    if (c == '<') {
      push_unexpected(t);
      return std::nullopt;
    }
    TemplateAttribute a;
    if (c == '{') {
      Token inner = token(t.end);
      if (is_punct(inner, "}")) {
        pos = inner.end;
        continue;
      }
      if (is_punct(inner, "...")) {
        auto e = scan_template_expression(t.start, inner.end, false);
        if (!e) return std::nullopt;
        a.named = false;
        a.kind = AttributeValueKind::Spread;
        pos = e->close + 1;
        a.expression = std::move(*e);
        out.list.push_back(std::move(a));
        continue;
      }
      if (inner.kind == TokenKind::Word) {
        // Shorthand: `{id}` gives an attribute whose name and expression are both the range of
        // "id", without a full expression scan.
        if (Token close = token(inner.end); starts_with(close, '}')) {
          a.name_start = inner.start;
          a.name_end = inner.end;
          a.kind = AttributeValueKind::Expression;
          a.expression.start = inner.start;
          a.expression.end = inner.end;
          a.expression.close = close.start;
          pos = close.start + 1;
          out.list.push_back(std::move(a));
          continue;
        }
      }
      auto e = scan_template_expression(t.start, t.end, false);
      if (!e) return std::nullopt;
      // The expression's text doubles as the name here, so an empty one cannot be used and is
      // reported at the closing brace.
      if (e->start >= e->end) {
        push_unexpected(e->close, e->close + 1);
        return std::nullopt;
      }
      a.name_start = e->start;
      a.name_end = e->end;
      a.kind = AttributeValueKind::Expression;
      pos = e->close + 1;
      a.expression = std::move(*e);
      out.list.push_back(std::move(a));
      continue;
    }
    if (t.kind == TokenKind::Number && !is_valid_number(slice(t.start, t.end))) {
      push_unexpected(t);
      return std::nullopt;
    }
    // Takes one character at least, so the loop moves on even if that character, such as "=", ends
    // names.
    a.name_start = t.start;
    a.name_end = t.start + 1;
    if (!ends_attribute_name(c)) {
      while (a.name_end < len && !ends_attribute_name(text[a.name_end])) ++a.name_end;
    }
    pos = a.name_end;
    Token eq = token(a.name_end);
    if (!is_punct(eq, "=")) {
      out.list.push_back(std::move(a));
      continue;
    }
    // Blanks are skipped by hand, not with token(), because a value is not script: in `href=//x`
    // the lexer would take "//" for a comment.
    size_t q = eq.end;
    while (q < len && std::string_view("\t\n\r ").find(text[q]) != npos) ++q;
    if (q >= len) {
      push_unexpected_eof();
      return std::nullopt;
    }
    const char v = text[q];
    if (v == '"' || v == '\'') {
      // There are no escapes: the next quote of the same kind ends the value, backslash or not.
      size_t close = text.find(v, q + 1);
      if (close == npos) {
        push_unexpected_eof();
        return std::nullopt;
      }
      a.kind = AttributeValueKind::Literal;
      a.quoted = true;
      // The range includes both quotes; with the value `"a"` at offset 10 it is 10 to 13.
      a.value_start = q;
      a.value_end = close + 1;
      pos = close + 1;
    } else if (v == '<') {
      Nesting nesting(*this, q);
      if (!nesting.ok()) return std::nullopt;
      TagRead r = parse_tag_in_script(q, token(q + 1));
      if (r.status == TagStatus::NotMarkup) {
        push_unexpected(q, q + 1);
        return std::nullopt;
      }
      if (r.status == TagStatus::Failed) return std::nullopt;
      a.kind = AttributeValueKind::Markup;
      a.markup = r.read.node;
      // For a raw void element, steps back so that its ">" is read again and ends the outer tag as
      // well.
      pos = r.read.next - (r.read.mode == ContentMode::AfterRawVoid ? 1 : 0);
    } else if (v == '`') {
      // Scanning starts on the backtick itself and there is no brace to pass, so reading goes on
      // at the end of the expression.
      auto e = scan_template_expression(q, q, true);
      if (!e) return std::nullopt;
      a.kind = AttributeValueKind::Expression;
      pos = e->end;
      a.expression = std::move(*e);
    } else if (v == '{') {
      if (Token inner = token(q + 1); starts_with(inner, '}')) {
        a.kind = AttributeValueKind::Empty;
        pos = inner.start + 1;
      } else {
        auto e = scan_template_expression(q, q + 1, false);
        if (!e) return std::nullopt;
        a.kind = AttributeValueKind::Expression;
        pos = e->close + 1;
        a.expression = std::move(*e);
      }
    } else if (v == '}' || v == '>') {
      push_unexpected(q, q + 1);
      return std::nullopt;
    } else {
      // "/" does not end an unquoted value: in `<a href=x/>` the value is "x/" and the tag is not
      // self-closing.
      size_t e = q;
      while (e < len && std::string_view("\t\n\r <>{}").find(text[e]) == npos) ++e;
      a.kind = AttributeValueKind::Literal;
      a.value_start = q;
      a.value_end = e;
      pos = e;
    }
    out.list.push_back(std::move(a));
  }
}

ReadResult AstroParser::parse_script_element(size_t lt, size_t word_start, Context context) {
  Nesting nesting(*this, lt);
  if (!nesting.ok()) return std::nullopt;
  // 6 is the length of "script"; callers have checked the word at word_start.
  std::optional<Attributes> attributes = parse_attributes(word_start + 6);
  if (!attributes) return std::nullopt;
  TemplateNode node;
  node.kind = NodeKind::Element;
  node.start = lt;
  node.name_start = word_start;
  node.name_end = word_start + 6;
  node.open_end = node.end = attributes->next;
  ContentMode mode = ContentMode::Markup;
  if (!attributes->self_closing) {
    // A plain text search: "</script" inside a string or comment of the body ends it too.
    const size_t body_end = text.find("</script", node.open_end);
    if (body_end == npos) {
      push_unexpected_eof();
      return std::nullopt;
    }
    if (context == Context::Markup) {
      const size_t gt = text.find('>', body_end + 8);
      if (gt == npos) {
        push_unexpected_eof();
        return std::nullopt;
      }
      node.end = gt + 1;
    } else {
      Token word = token(body_end + 2);
      Token after = token(word.end);
      // In script the ">" is optional: without it the element ends after the word.
      node.end = starts_with(after, '>') ? after.start + 1 : word.end;
      mode = ContentMode::ScriptTokens;
    }
    node.children.push_back(add_skip(lt));
    bool javascript = true;
    const TemplateAttribute* type = nullptr;
    for (const TemplateAttribute& a : attributes->list) {
      if (!a.named) continue;
      std::string_view n = slice(a.name_start, a.name_end);
      if (n == "is:inline" || n == "define:vars") javascript = false;
      // The first "type" wins. The pointer stays valid because the list is not moved until the
      // loop and the checks below are done.
      if (n == "type" && !type) type = &a;
    }
    // No type means JavaScript; a type that is not a literal, such as `type={t}`, means not.
    if (javascript && type) {
      javascript = false;
      if (type->kind == AttributeValueKind::Literal) {
        std::string_view v = slice(type->value_start, type->value_end);
        // `"module"` is 8 characters with its quotes; substr(1, 6) leaves "module".
        if (type->quoted && v.size() >= 2) v = v.substr(1, v.size() - 2);
        javascript = is_javascript_type(v);
      }
    }
    if (javascript) {
      // Other scripts stay plain elements and get no body range.
      node.kind = NodeKind::Script;
      node.body_start = node.open_end;
      node.body_end = body_end;
    }
  }
  node.attributes = std::move(attributes->list);
  const size_t end = node.end;
  return Read{add(std::move(node)), end, mode};
}

std::optional<Children> AstroParser::parse_raw_content(NameRange name, size_t open_end) {
  const std::string needle = "</" + std::string(slice(name.start, name.end));
  // The first "</name" wins, even when the raw content holds the same element again.
  const size_t hit = text.find(needle, open_end);
  if (hit == npos) {
    push_unexpected_eof();
    return std::nullopt;
  }
  Children out;
  if (hit > open_end) out.nodes.push_back(add_skip(open_end));
  Token word = token(hit + 2);
  if (word.kind != TokenKind::Word) {
    push_unexpected(word);
    return std::nullopt;
  }
  std::optional<NameRange> closing = parse_tag_name(word);
  if (!closing) return std::nullopt;
  Token gt = token(closing->end);
  if (!starts_with(gt, '>')) {
    push_unexpected(gt);
    return std::nullopt;
  }
  // The search matches a prefix: for `<p is:raw>` it can stop at "</pre>", which is read as "pre"
  // and reported as a mismatch.
  if (slice(closing->start, closing->end) != slice(name.start, name.end)) push_closing_mismatch(name, *closing);
  out.closing = closing;
  out.closing_gt = gt.start;
  out.next = gt.start + 1;
  return out;
}

std::optional<Children> AstroParser::parse_element_children(NameRange name, size_t open_end) {
  const bool math = slice(name.start, name.end) == "math";
  // A nested math must not clear the flag of the outer one, so the old value is put back.
  const bool saved = in_math;
  if (math) in_math = true;
  std::optional<Children> children = parse_children(open_end);
  in_math = saved;
  if (!children) return std::nullopt;
  if (!children->closing) {
    push_unexpected(children->closing_gt, children->closing_gt + 1);
    return std::nullopt;
  }
  // The closing tag is used up: in `<a><b></a>` the "</a>" ends "b", and "a" goes on looking for
  // its own.
  if (slice(children->closing->start, children->closing->end) != slice(name.start, name.end))
    push_closing_mismatch(name, *children->closing);
  return children;
}

std::optional<Children> AstroParser::parse_children(size_t pos) {
  Children out;
  ContentMode mode = ContentMode::Markup;
  for (;;) {
    // `mode` counts for one item; each branch that goes on sets it again.
    ContentItem item = scan_content(pos, mode);
    switch (item.kind) {
      case ContentKind::TagStart: {
        Token t = token(item.end);
        if (t.kind == TokenKind::End) {
          push_unexpected_eof();
          return std::nullopt;
        }
        if (is_punct(t, "!")) {
          // Inside an element only comments may follow "<!"; a doctype is reported.
          CommentEnd ce = find_comment_end(item.end);
          if (!ce.found) {
            push_unexpected(t);
            return std::nullopt;
          }
          out.nodes.push_back(add_skip(item.start));
          pos = ce.after;
          mode = ContentMode::Markup;
          break;
        }
        if (is_punct(t, "/")) {
          Token next = token(t.end);
          if (starts_with(next, '>')) {
            out.closing_gt = next.start;
            out.next = next.start + 1;
            return out;
          }
          if (next.kind != TokenKind::Word) {
            push_unexpected(next);
            return std::nullopt;
          }
          std::optional<NameRange> name = parse_tag_name(next);
          if (!name) return std::nullopt;
          Token gt = token(name->end);
          if (!starts_with(gt, '>')) {
            push_unexpected(gt);
            return std::nullopt;
          }
          std::string_view closing = slice(name->start, name->end);
          // Checks outer elements too, so a forgotten closing tag ends the inner element here and
          // its caller reports the mismatch.
          if (std::any_of(open_elements.begin(), open_elements.end(),
                          [&](const NameRange& r) { return slice(r.start, r.end) == closing; })) {
            out.closing = name;
            out.closing_gt = gt.start;
            out.next = gt.start + 1;
            return out;
          }
          // No open element has the name, so the tag is dropped and reading goes on after its ">".
          push("Closing tag '</" + std::string(closing) + ">' has no matching opening tag.", name->start, name->end);
          pos = gt.start + 1;
          mode = ContentMode::Markup;
          break;
        }
        if (starts_with(t, '/')) {
          push_unexpected(t);
          return std::nullopt;
        }
        TagRead r = parse_tag_in_script(item.start, t);
        if (r.status == TagStatus::NotMarkup) {
          push_unexpected(t);
          return std::nullopt;
        }
        if (r.status == TagStatus::Failed) return std::nullopt;
        if (r.read.mode == ContentMode::AfterRawVoid) {
          push_unexpected(r.read.next - 1, r.read.next);
          return std::nullopt;
        }
        out.nodes.push_back(r.read.node);
        pos = r.read.next;
        mode = r.read.mode;
        break;
      }
      case ContentKind::BraceStart: {
        ReadResult r = parse_brace_expression(item.start);
        if (!r) return std::nullopt;
        out.nodes.push_back(r->node);
        pos = r->next;
        mode = ContentMode::Markup;
        break;
      }
      case ContentKind::StrayBrace: push_unexpected(item.start, item.end); return std::nullopt;
      case ContentKind::ScriptToken:
        // Gives an unterminated literal its own message; other tokens get the general one. Both
        // end the parse.
        if (!check_literal_token(item.token)) push_unexpected(item.start, item.end);
        return std::nullopt;
      case ContentKind::EndOfText: push_unexpected_eof(); return std::nullopt;
      case ContentKind::Text:
        out.nodes.push_back(add_skip(item.start));
        pos = item.end;
        mode = ContentMode::Markup;
        break;
    }
  }
}

ReadResult AstroParser::parse_fragment(size_t lt, size_t after) {
  Nesting nesting(*this, lt);
  if (!nesting.ok()) return std::nullopt;
  std::optional<Children> children = parse_children(after);
  if (!children) return std::nullopt;
  // A fragment is not on open_elements, so a name here belongs to an outer element. It is
  // reported, and the fragment still ends at that tag.
  if (children->closing) {
    push("Expected corresponding closing tag for JSX fragment, found '</" +
             std::string(slice(children->closing->start, children->closing->end)) + ">'",
         children->closing->start, children->closing->end);
  }
  TemplateNode node;
  node.kind = NodeKind::Fragment;
  node.start = lt;
  node.end = children->next;
  node.children = std::move(children->nodes);
  const size_t end = node.end;
  return Read{add(std::move(node)), end, ContentMode::Markup};
}

TagRead AstroParser::parse_tag_in_script(size_t lt, const Token& after_lt) {
  ReadResult r;
  if (starts_with(after_lt, '>')) {
    r = parse_fragment(lt, after_lt.start + 1);
  } else if (after_lt.kind != TokenKind::Word) {
    return {TagStatus::NotMarkup, {}};
  } else if (slice(after_lt.start, after_lt.end) == "script") {
    r = parse_script_element(lt, after_lt.start, Context::Script);
  } else {
    r = parse_element(lt, after_lt);
  }
  if (!r) return {TagStatus::Failed, {}};
  return {TagStatus::Node, *r};
}

}  // namespace korvo::sfc::astro
