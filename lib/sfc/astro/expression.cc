/*
 * Finds where a JavaScript expression embedded in an Astro template ends and gathers the markup
 * inside it as nodes. parse_brace_expression looks at the first token after "{" and hands over
 * either to scan_template_expression, for script that may contain markup, or to
 * parse_markup_first, for braces that open with a tag. The scanner keeps a bracket stack plus a
 * short memory of the previous token, since the meaning of "/", "<" and "{" depends on what came
 * before. Both paths add finished nodes to the parser and return nullopt on failure.
 */
#include <algorithm>

#include "lib/js/token.h"
#include "lib/sfc/astro/parser.h"

namespace korvo::sfc::astro {
namespace {

// Curly, FunctionBody and Substitution are all closed by "}" but differ in what may follow: a
// statement after a block, an operator after an object or function value, more template text after
// a substitution.
enum class BracketKind : uint8_t { Paren, Square, Curly, FunctionBody, Substitution };

// The flags are set when the bracket opens and read when it closes, because only the opener knows
// its context: "/" starts a regex after "if (x)" but divides after "(x)".
struct Bracket {
  BracketKind kind;
  bool control = false;   // Paren opened after a control keyword
  bool function = false;  // Paren opened after a function keyword
  bool block = false;     // Curly that is a block, not an object literal
};

// What the last token means for the next one. It is reset on each token, so a state that must
// survive longer has to be set again.
enum class Previous : uint8_t { Plain, AfterDot, Control, Prefix, AfterMarkup, Function };
// What the last token says about a "{" that follows: block, function body or object literal. Comma
// also serves to reject a "}" straight after a trailing comma.
enum class BraceClass : uint8_t {
  Other,
  CloseParen,
  Arrow,
  Semicolon,
  BlockOpen,
  BlockClose,
  BlockKeyword,
  FunctionParams,
  Comma
};

bool one_of(std::string_view w, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), w) != words.end();
}

// FunctionParams is left out on purpose: the body of a function expression ends a value, so it
// gets its own bracket kind instead of being treated as a block.
bool opens_block(BraceClass c) {
  return c == BraceClass::CloseParen || c == BraceClass::Arrow || c == BraceClass::Semicolon ||
         c == BraceClass::BlockOpen || c == BraceClass::BlockClose || c == BraceClass::BlockKeyword;
}

bool is_whitespace_text(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; });
}

}  // namespace

// With template_mode false the scan ends at the unmatched "}", whose offset goes into close. With
// it true the scan covers one template literal and ends when its last substitution is closed, so
// close equals end.
std::optional<TemplateExpression> AstroParser::scan_template_expression(size_t nesting_offset, size_t start,
                                                                        bool template_mode) {
  Nesting nesting(*this, nesting_offset);
  if (!nesting.ok()) return std::nullopt;
  TemplateExpression e;
  bool started = false;
  std::vector<Bracket> brackets;
  // True while an operand is expected. It decides whether "/" starts a regex, whether "<" starts
  // markup and whether a sign is a prefix, so each token must leave it correct for the next.
  bool regex = true;
  Previous previous = Previous::Plain;
  BraceClass previous_class = BraceClass::Other;
  ScriptLexer lx{text, start};
  for (;;) {
    Token tok = next_token(lx, regex);
    if (tok.kind == TokenKind::End) {
      push_unexpected_eof();
      return std::nullopt;
    }
    if (check_literal_token(tok)) return std::nullopt;
    // The expression's own level: no open bracket, or in template mode only the literal's current
    // "${". Semicolons and closing braces deeper down belong to nested code.
    const bool outer =
        template_mode ? brackets.size() == 1 && brackets[0].kind == BracketKind::Substitution : brackets.empty();
    const bool one_byte = tok.kind == TokenKind::Punct && tok.size() == 1;
    const char c = text[tok.start];
    if (outer && one_byte) {
      // A semicolon cannot occur at the top of an expression, and "{a,}" lacks the operand after
      // its comma.
      if (c == ';' || (c == '}' && previous_class == BraceClass::Comma)) {
        push_unexpected(tok);
        return std::nullopt;
      }
      if (c == '}' && !template_mode) {
        // With no token before the brace, start and end collapse onto it. Callers recognise an
        // empty expression by start >= end.
        if (!started) e.start = e.end = tok.start;
        e.close = tok.start;
        return e;
      }
    }
    if (!started) {
      e.start = tok.start;
      started = true;
    }
    e.end = tok.end;
    // Taken before the reset below, so the cases can read what the preceding token left while they
    // set the state for the following one.
    const Previous prev = previous;
    const BraceClass prev_class = previous_class;
    previous = Previous::Plain;
    previous_class = BraceClass::Other;
    switch (tok.kind) {
      case TokenKind::Word: {
        std::string_view w = slice(tok.start, tok.end);
        // After a dot, a keyword is just a property name: in "a.if / 2" the slash divides.
        if (prev == Previous::AfterDot) {
          regex = false;
        } else if (prev == Previous::Function) {
          // The mark passes over the function's name, so the "(" in "function f(" is still
          // recognised as opening parameters.
          previous = Previous::Function;
          regex = false;
        } else if (one_of(w, {"if", "for", "while", "with", "switch", "catch"}) ||
                   (w == "await" && prev == Previous::Control)) {
          // Keeping Control across "await" lets "for await (x of y)" close its parenthesis as a
          // control header, after which "{" opens a block.
          previous = Previous::Control;
          regex = true;
        } else if (one_of(w, {"do", "else", "try", "finally"})) {
          regex = js::regex_may_follow_word(w);
          previous_class = BraceClass::BlockKeyword;
        } else if (one_of(w, {"new", "void", "await", "yield", "typeof", "delete"})) {
          previous = Previous::Prefix;
          regex = true;
        } else if (w == "function") {
          regex = false;
          // In statement position "function" starts a declaration. Leaving the mark off makes its
          // body an ordinary block, so a "/" after it starts a regex rather than dividing.
          if (!(prev_class == BraceClass::Semicolon || prev_class == BraceClass::BlockOpen ||
                prev_class == BraceClass::BlockClose || prev_class == BraceClass::BlockKeyword))
            previous = Previous::Function;
        } else {
          regex = js::regex_may_follow_word(w);
        }
        break;
      }
      case TokenKind::Number:
      case TokenKind::String:
      case TokenKind::Template:
      case TokenKind::Regex: regex = false; break;
      case TokenKind::TemplateHead:
        // The token ran up to and including "${", so the code after it is scanned under its own
        // bracket.
        brackets.push_back({BracketKind::Substitution});
        regex = true;
        break;
      case TokenKind::Punct: {
        std::string_view p = slice(tok.start, tok.end);
        if (!one_byte) {
          if (p == "?.") {
            previous = Previous::AfterDot;
            regex = true;
          } else if (p == "=>") {
            regex = true;
            previous_class = BraceClass::Arrow;
          } else if (p == "++" || p == "--") {
            // The regex state is left alone either way: before an operand, as in "++a", one is
            // still expected, and after one, as in "a++ / 2", the slash must divide.
            if (regex) previous = Previous::Prefix;
          } else {
            regex = true;
          }
          break;
        }
        switch (c) {
          case '(':
            brackets.push_back({BracketKind::Paren, prev == Previous::Control, prev == Previous::Function});
            regex = true;
            break;
          case ')': {
            if (brackets.empty() || brackets.back().kind != BracketKind::Paren) {
              push_unexpected(tok);
              return std::nullopt;
            }
            Bracket b = brackets.back();
            brackets.pop_back();
            // Only a control header such as "if (x)" is followed by a fresh operand; any other
            // closing parenthesis ends a value.
            regex = b.control;
            previous_class = b.function ? BraceClass::FunctionParams : BraceClass::CloseParen;
            break;
          }
          case '[':
            brackets.push_back({BracketKind::Square});
            regex = true;
            break;
          case ']':
            if (brackets.empty() || brackets.back().kind != BracketKind::Square) {
              push_unexpected(tok);
              return std::nullopt;
            }
            brackets.pop_back();
            regex = false;
            break;
          case '{':
            // Three readings of "{": a block after tokens such as "=>" or ")", a function body
            // after function parameters, otherwise an object literal as in "f({a: 1})".
            if (opens_block(prev_class)) {
              brackets.push_back({BracketKind::Curly, false, false, true});
              previous_class = BraceClass::BlockOpen;
            } else if (prev_class == BraceClass::FunctionParams) {
              brackets.push_back({BracketKind::FunctionBody});
              previous_class = BraceClass::BlockOpen;
            } else {
              brackets.push_back({BracketKind::Curly});
            }
            regex = true;
            break;
          case '}': {
            if (brackets.empty()) {
              push_unexpected(tok);
              return std::nullopt;
            }
            Bracket b = brackets.back();
            brackets.pop_back();
            if (b.kind == BracketKind::Curly && b.block) {
              regex = true;
              previous_class = BraceClass::BlockClose;
            } else if (b.kind == BracketKind::Curly || b.kind == BracketKind::FunctionBody) {
              regex = false;
            } else if (b.kind == BracketKind::Substitution) {
              // The lexer took "}" as punctuation, so step back and read it again as the start of
              // the next stretch of template text. If that stretch ends in another "${", a new
              // substitution is pushed; otherwise the bracket stays popped and the template counts
              // as a finished value.
              lx.pos = tok.start;
              Token rest = continue_template(lx);
              e.end = rest.end;
              if (rest.kind == TokenKind::TemplateMiddle) {
                brackets.push_back({BracketKind::Substitution});
                regex = true;
              } else {
                regex = false;
              }
            } else {
              push_unexpected(tok);
              return std::nullopt;
            }
            break;
          }
          case ';':
            regex = true;
            previous_class = BraceClass::Semicolon;
            break;
          case ',':
            regex = true;
            previous_class = BraceClass::Comma;
            break;
          case '.':
            previous = Previous::AfterDot;
            regex = true;
            break;
          case '!':
            // Where an operand is expected this is negation. After one, as in "a! / 2", the state
            // stays unchanged so that the slash divides.
            if (regex) previous = Previous::Prefix;
            break;
          case '+':
          case '-':
          case '~':
            if (regex) {
              previous = Previous::Prefix;
            } else {
              regex = true;
            }
            break;
          case '*':
            // In "function* g(" the star must hand the mark on, or the parameters would be taken
            // for a plain parenthesis.
            if (prev == Previous::Function) {
              previous = Previous::Function;
            } else {
              regex = true;
            }
            break;
          case '<':
            if (regex) {
              // Type parameters of a generic arrow function are not markup.
              ScriptLexer look{text, tok.end};
              Token name = next_token(look, false);
              if (name.kind == TokenKind::Word && slice(name.start, name.end) == "const")
                name = next_token(look, false);
              bool type_parameters = false;
              if (name.kind == TokenKind::Word) {
                Token after = next_token(look, false);
                if (is_punct(after, "=") || is_punct(after, ",")) {
                  type_parameters = true;
                } else if (after.kind == TokenKind::Word && slice(after.start, after.end) == "extends") {
                  Token bound = next_token(look, false);
                  // In "<T extends />", "<T extends=..." and "<T extends>" the word is an
                  // attribute name, so these remain markup.
                  type_parameters = !(starts_with(bound, '/') || starts_with(bound, '=') || starts_with(bound, '>'));
                }
              }
              // Only the "<" is consumed here; the parameter list then passes through the loop as
              // ordinary tokens, and its ">" leaves an operand expected for the arrow's "(".
              if (type_parameters) break;
              TagRead r = parse_tag_in_script(tok.start, token(tok.end));
              // An operand was due, so a "<" that opens neither type parameters nor markup has no
              // valid reading.
              if (r.status == TagStatus::NotMarkup) {
                push_unexpected(tok);
                return std::nullopt;
              }
              if (r.status == TagStatus::Failed) return std::nullopt;
              if (r.read.mode == ContentMode::AfterRawVoid) {
                push_unexpected(r.read.next - 1, r.read.next);
                return std::nullopt;
              }
              e.pieces.push_back({r.read.node, r.read.next});
              regex = false;
              // After a prefix, as in "!<a/>", the markup belongs to the operator. Keeping Prefix
              // stops the next "<" from joining it as a sibling.
              previous = prev == Previous::Prefix ? Previous::Prefix : Previous::AfterMarkup;
              // Jump past the whole element, so that its text is not tokenized as script.
              lx.pos = r.read.next;
              e.end = r.read.next;
              break;
            }
            // A "<" directly after markup may open a sibling or mean less-than. It counts as a
            // sibling if ">", a word or a closed comment follows.
            if (prev == Previous::AfterMarkup && !e.pieces.empty()) {
              Token after = token(tok.end);
              const bool markup = starts_with(after, '>') || after.kind == TokenKind::Word ||
                                  (text.substr(tok.end, 3) == "!--" && find_comment_end(tok.end).found);
              if (markup) {
                // Neighbouring markup siblings read as one fragment.
                MarkupPiece removed = e.pieces.back();
                // The earlier piece is taken back to become the first child of the group. For
                // "<a/> <b/> <c/>" the first pass left a as a piece; this loop collects b and c,
                // and one fragment of three children replaces it.
                e.pieces.pop_back();
                std::vector<NodeId> collected;
                size_t q = tok.start;
                size_t group_end = q;
                for (;;) {
                  if (text.substr(q + 1, 3) == "!--") {
                    CommentEnd ce = find_comment_end(q + 1);
                    if (!ce.found) break;
                    collected.push_back(add_skip(q));
                    group_end = ce.after;
                  } else {
                    TagRead r = parse_tag_in_script(q, token(q + 1));
                    if (r.status == TagStatus::Failed) return std::nullopt;
                    // The run ends here but keeps what it has collected. Scanning resumes at
                    // group_end, where this "<" is then read as less-than.
                    if (r.status == TagStatus::NotMarkup) break;
                    if (r.read.mode == ContentMode::AfterRawVoid) {
                      push_unexpected(r.read.next - 1, r.read.next);
                      return std::nullopt;
                    }
                    collected.push_back(r.read.node);
                    group_end = r.read.next;
                  }
                  Token next = token(group_end);
                  if (!is_punct(next, "<")) break;
                  q = next.start;
                }
                // No sibling was found after all: put the piece back and treat the "<" as an
                // operator, which needs an operand next.
                if (collected.empty()) {
                  e.pieces.push_back(removed);
                  regex = true;
                  break;
                }
                TemplateNode fragment;
                fragment.kind = NodeKind::Fragment;
                // The range runs from the first sibling to the last, so the whitespace between
                // them lies inside the one piece.
                fragment.start = node(removed.node).start;
                fragment.end = group_end;
                fragment.children.push_back(removed.node);
                fragment.children.insert(fragment.children.end(), collected.begin(), collected.end());
                e.pieces.push_back({add(std::move(fragment)), group_end});
                regex = false;
                lx.pos = group_end;
                e.end = group_end;
                break;
              }
            }
            regex = true;
            break;
          default: regex = true;
        }
        break;
      }
      default: break;
    }
    // A literal without substitutions gets here on its first token; one with them gets here when
    // the text after the last "}" closes it.
    if (template_mode && brackets.empty()) {
      e.close = e.end;
      return e;
    }
  }
}

// lb is the offset of "{". The returned position is just past the matching "}".
ReadResult AstroParser::parse_brace_expression(size_t lb) {
  Nesting nesting(*this, lb);
  if (!nesting.ok()) return std::nullopt;
  Token first = token(lb + 1, true);
  TemplateNode node;
  node.start = lb;
  if (is_punct(first, "...")) {
    auto e = scan_template_expression(lb, first.end, false);
    if (!e) return std::nullopt;
    // "{...}" spreads nothing and is an error, whereas "{}" below is accepted as a skipped node.
    if (e->start >= e->end) {
      push_unexpected(e->close, e->close + 1);
      return std::nullopt;
    }
    node.kind = NodeKind::Spread;
    node.end = e->close + 1;
    node.expression = std::move(*e);
  } else if (starts_with(first, '<')) {
    return parse_markup_first(lb, first.start);
  } else if (starts_with(first, '}')) {
    node.kind = NodeKind::Skip;
    node.end = first.start + 1;
  } else {
    auto e = scan_template_expression(lb, lb + 1, false);
    if (!e) return std::nullopt;
    node.kind = NodeKind::Expression;
    node.end = e->close + 1;
    node.expression = std::move(*e);
  }
  // Saved first because node is moved from in the next statement.
  const size_t end = node.end;
  return Read{add(std::move(node)), end, ContentMode::Markup};
}

// Braces whose content starts with markup, such as "{<a/><b/>}", read like
// children up to the closing brace.
ReadResult AstroParser::parse_markup_first(size_t lb, size_t lt) {
  // markup is set only for real tags, not for comments, text or nested braces. blank_text marks
  // whitespace that may be dropped at the end.
  struct Item {
    NodeId node;
    bool markup = false;
    bool blank_text = false;
  };
  std::vector<Item> items;
  ContentMode mode = ContentMode::Markup;
  size_t pos = lt;
  bool at_tag = true;
  size_t close = 0;
  // Alternates between reading a tag at pos and scanning the content after it. The mode left by
  // the last tag governs how the next stretch of content is read.
  for (;;) {
    if (at_tag) {
      at_tag = false;
      Token t = token(pos + 1);
      if (starts_with(t, '!')) {
        if (CommentEnd ce = find_comment_end(pos + 1); ce.found) {
          items.push_back({add_skip(pos)});
          pos = ce.after;
        } else {
          // Without a comment end, step over the "<" alone and let the rest be scanned as content.
          pos = pos + 1;
        }
        mode = ContentMode::Markup;
      } else if (starts_with(t, '/')) {
        push_unexpected(t);
        return std::nullopt;
      } else {
        TagRead r = parse_tag_in_script(pos, t);
        if (r.status == TagStatus::Failed) return std::nullopt;
        if (r.status == TagStatus::NotMarkup) {
          push_unexpected(t);
          return std::nullopt;
        }
        items.push_back({r.read.node, true});
        pos = r.read.next;
        mode = r.read.mode;
      }
    }
    ContentItem item = scan_content(pos, mode);
    switch (item.kind) {
      case ContentKind::TagStart:
        pos = item.start;
        at_tag = true;
        continue;
      case ContentKind::BraceStart: {
        Token t = token(item.end);
        const bool spread = is_punct(t, "...");
        auto e = scan_template_expression(item.start, spread ? t.end : item.end, false);
        if (!e) return std::nullopt;
        // Unlike "{}" on its own, empty braces among these siblings are rejected, as is a bare
        // "{...}".
        if (e->start >= e->end) {
          push_unexpected(e->close, e->close + 1);
          return std::nullopt;
        }
        TemplateNode n;
        n.kind = spread ? NodeKind::Spread : NodeKind::Expression;
        n.start = item.start;
        n.end = e->close + 1;
        n.expression = std::move(*e);
        pos = n.end;
        items.push_back({add(std::move(n))});
        mode = ContentMode::Markup;
        continue;
      }
      case ContentKind::Text:
        items.push_back({add_skip(item.start), false, is_whitespace_text(slice(item.start, item.end))});
        pos = item.end;
        mode = ContentMode::Markup;
        continue;
      case ContentKind::ScriptToken:
        if (check_literal_token(item.token)) return std::nullopt;
        pos = item.end;
        mode = ContentMode::Markup;
        continue;
      case ContentKind::EndOfText: push_unexpected_eof(); return std::nullopt;
      // The first unpaired "}" closes the whole expression. This break leaves only the switch; the
      // one below it leaves the loop, which the other non-returning cases avoid with continue.
      case ContentKind::StrayBrace: close = item.start; break;
    }
    break;
  }
  // In "{<a/> }" the trailing space would otherwise count as a second item and force a fragment
  // around a single tag.
  if (!items.empty() && items.back().blank_text) items.pop_back();
  TemplateNode node;
  node.kind = NodeKind::Expression;
  node.start = lb;
  node.end = close + 1;
  node.expression.close = close;
  // A lone tag becomes the expression itself. Anything else is wrapped in a fragment that runs
  // through the closing brace: "{<a/><b/>}" has close 9 and gives the range 1 to 10, whose last
  // byte is the "}".
  if (items.size() == 1 && items[0].markup) {
    const TemplateNode& piece = this->node(items[0].node);
    node.expression.start = piece.start;
    node.expression.end = piece.end;
    node.expression.pieces.push_back({items[0].node, piece.end});
  } else {
    TemplateNode fragment;
    fragment.kind = NodeKind::Fragment;
    fragment.start = lb + 1;
    fragment.end = close + 1;
    for (const Item& item : items) fragment.children.push_back(item.node);
    NodeId id = add(std::move(fragment));
    node.expression.start = lb + 1;
    node.expression.end = close + 1;
    node.expression.pieces.push_back({id, close + 1});
  }
  const size_t end = node.end;
  return Read{add(std::move(node)), end, ContentMode::Markup};
}

}  // namespace korvo::sfc::astro
