/*
 * Finds where a run of module statements ends in text that may also hold JSX. The scanner reads
 * tokens and tracks whether an operand is expected, jumping over balanced braces and whole JSX
 * units so that their contents cannot end the run. One brace-matching helper is shared through a
 * scan, and a budget limits the bytes spent on JSX attempts that fail.
 */
#include "lib/sfc/extraction_source.h"

#include <algorithm>
#include <vector>

#include "lib/js/token.h"
#include "lib/sfc/js.h"

namespace korvo::sfc {
namespace {

// Line feeds in the run of JavaScript whitespace at `p`, counted up to two.
int blank_run_breaks(std::string_view t, size_t p) {
  int breaks = 0;
  while (size_t w = js_whitespace_length(t, p)) {
    // Only line feeds count, so a CRLF pair adds one break.
    if (t[p] == '\n' && ++breaks >= 2) break;
    p += w;
  }
  return breaks;
}

// Returns the offset just past the unit that starts at `open`, or nothing if it never closes.
// Depth counts open tags without comparing names: `<a><b/></a>` goes to 1, stays there for `<b/>`,
// and returns 11 at depth 0.
std::optional<size_t> skip_jsx_unit(ExpressionEnds& ends, std::string_view t, size_t open, size_t* scanned) {
  const size_t n = t.size();
  size_t farthest = open;
  struct Report {
    size_t* out;
    size_t open;
    size_t& farthest;
    // Writes the scanned length on every return path. `farthest` is declared earlier, so it still
    // exists when this runs.
    ~Report() {
      if (out) *out = farthest - open;
    }
  } report{scanned, open, farthest};
  size_t depth = 0;
  size_t p = open;
  while (p < n) {
    if (t[p] == '{') {
      ExpressionEnd e = ends.find(p);
      if (!e.found) {
        // An unclosed brace is charged as a scan to the end of the text.
        farthest = n;
        return std::nullopt;
      }
      p = e.pos + 1;
      continue;
    }
    if (t[p] != '<') {
      if (p == open) return std::nullopt;
      ++p;
      continue;
    }
    const bool closing = p + 1 < n && t[p + 1] == '/';
    size_t q = p + 1;
    char quote = 0;
    for (; q < n; ++q) {
      char c = t[q];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '{') {
        ExpressionEnd e = ends.find(q);
        if (!e.found) {
          farthest = n;
          return std::nullopt;
        }
        // Lands on the closing brace; the loop's own increment steps past it.
        q = e.pos;
      } else if (c == '>') {
        break;
      }
    }
    farthest = std::min(q + 1, n);
    if (q >= n) return std::nullopt;
    if (closing) {
      if (depth == 0) return std::nullopt;
      --depth;
    } else if (t[q - 1] != '/') {
      ++depth;
    }
    p = q + 1;
    if (depth == 0) return p;
  }
  farthest = n;
  return std::nullopt;
}

}  // namespace

std::optional<size_t> skip_jsx_unit(std::string_view t, size_t open, size_t* scanned) {
  ExpressionEnds ends(t);
  return skip_jsx_unit(ends, t, open, scanned);
}

size_t scan_esm_statement(std::string_view t, size_t start) {
  JsxUnitBudget unlimited;
  return scan_esm_statement(t, start, unlimited);
}

size_t scan_esm_statement(std::string_view t, size_t start, JsxUnitBudget& budget) {
  const size_t n = t.size();
  ScriptLexer lx{t, start};
  size_t depth = 0;
  std::vector<size_t> templates;
  bool operand = true;
  bool import_pending = false;
  ExpressionEnds ends(t);
  for (;;) {
    // Two line feeds end the run only when nothing is left open. `import a from 'b'` followed by a
    // blank line returns 17, while a blank line after `x =` does not, since an operand is still
    // due.
    if (depth == 0 && templates.empty() && !import_pending && !operand && blank_run_breaks(t, lx.pos) >= 2)
      return lx.pos;
    Token tok = next_token(lx, operand);
    if (tok.kind == TokenKind::End) return n;
    std::string_view text = t.substr(tok.start, tok.size());
    switch (tok.kind) {
      case TokenKind::Word:
        operand = js::regex_may_follow_word(text);
        if (text == "import" && depth == 0) {
          size_t q = tok.end;
          while (size_t w = js_whitespace_length(t, q)) q += w;
          // `import(` and `import.meta` are expressions; any other import waits for its module
          // string, even across blank lines.
          if (q >= n || (t[q] != '.' && t[q] != '(')) import_pending = true;
        }
        break;
      case TokenKind::String:
        if (depth == 0) import_pending = false;
        operand = false;
        break;
      case TokenKind::Number:
      case TokenKind::Template:
      case TokenKind::Regex: operand = false; break;
      case TokenKind::TemplateHead:
        // Remembers the bracket depth outside the substitution, so that only a `}` at that same
        // depth resumes the template.
        templates.push_back(depth);
        operand = true;
        break;
      default: {
        if (text == "{") {
          ExpressionEnd e = ends.find(tok.start);
          if (e.found) {
            lx.pos = e.pos + 1;
            operand = false;
            break;
          }
        }
        if (text == "<" && operand && budget.remaining > 0) {
          size_t scanned = 0;
          if (auto end = skip_jsx_unit(ends, t, tok.start, &scanned)) {
            lx.pos = *end;
            operand = false;
            break;
          }
          // Only failed attempts cost budget. The subtraction is clamped so it cannot wrap, and at
          // zero each later `<` is taken as an operator.
          budget.remaining -= std::min(budget.remaining, scanned);
        }
        if (text == "}" && !templates.empty() && templates.back() == depth) {
          // Steps back onto the brace, where the template continues. A middle part opens another
          // substitution, so the stack entry stays.
          lx.pos = tok.start;
          Token cont = continue_template(lx);
          if (cont.kind == TokenKind::TemplateMiddle) {
            operand = true;
          } else {
            templates.pop_back();
            operand = false;
          }
          break;
        }
        if (text == "(" || text == "[" || text == "{") {
          ++depth;
          operand = true;
        } else if (text == ")" || text == "]" || text == "}") {
          // A surplus closer leaves depth at 0 instead of wrapping around.
          if (depth > 0) --depth;
          operand = false;
        } else if (text == ";") {
          operand = false;
        } else if (text != "!" && text != "++" && text != "--") {
          operand = true;
        }
        break;
      }
    }
  }
}

}  // namespace korvo::sfc
