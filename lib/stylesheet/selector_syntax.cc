/*
 * Decides by recursive descent whether a text is a well-formed selector list. One cursor, i_,
 * moves forward over the text: list() reads complex selectors, these read compounds, and compounds
 * read their parts. pseudo() calls list() again for arguments that are selectors, which is the
 * only recursion. A method that returns false ends the whole parse, apart from ident(), which
 * leaves the cursor where it was so that a caller can try something else, and skip_space(), whose
 * false may just mean that there was no space.
 */
#include "lib/stylesheet/selector_syntax.h"

#include <array>
#include <cstdint>

#include "lib/shared/limits.h"
#include "lib/stylesheet/css_syntax.h"

namespace korvo::stylesheet {
namespace {

// Names that may stand without parentheses. "host" and "current" are also in kPseudoFunctions
// because they are valid both ways, while "not" or "nth-child" are absent here, so a bare ":not"
// is refused. The four old pseudo-elements, such as "before", are listed because they may be
// written with one colon.
constexpr std::array<std::string_view, 62> kPseudoClasses = {"active",
                                                             "after",
                                                             "any-link",
                                                             "autofill",
                                                             "before",
                                                             "blank",
                                                             "buffering",
                                                             "checked",
                                                             "current",
                                                             "default",
                                                             "defined",
                                                             "disabled",
                                                             "empty",
                                                             "enabled",
                                                             "first",
                                                             "first-child",
                                                             "first-letter",
                                                             "first-line",
                                                             "first-of-type",
                                                             "focus",
                                                             "focus-visible",
                                                             "focus-within",
                                                             "fullscreen",
                                                             "future",
                                                             "host",
                                                             "hover",
                                                             "in-range",
                                                             "indeterminate",
                                                             "invalid",
                                                             "last-child",
                                                             "last-of-type",
                                                             "left",
                                                             "link",
                                                             "local-link",
                                                             "modal",
                                                             "muted",
                                                             "only-child",
                                                             "only-of-type",
                                                             "open",
                                                             "optional",
                                                             "out-of-range",
                                                             "past",
                                                             "paused",
                                                             "picture-in-picture",
                                                             "placeholder-shown",
                                                             "playing",
                                                             "popover-open",
                                                             "read-only",
                                                             "read-write",
                                                             "required",
                                                             "right",
                                                             "root",
                                                             "scope",
                                                             "seeking",
                                                             "stalled",
                                                             "target",
                                                             "target-within",
                                                             "user-invalid",
                                                             "user-valid",
                                                             "valid",
                                                             "visited",
                                                             "volume-locked"};

// Chooses how pseudo() reads what is in the parentheses: as a list, as a list whose items may
// start with a combinator, or as balanced text that is not parsed as selectors.
enum class Argument : uint8_t { SelectorList, RelativeList, Other };
struct PseudoFunction {
  std::string_view name;
  Argument argument;
};
constexpr std::array<PseudoFunction, 16> kPseudoFunctions = {{
    {"is", Argument::SelectorList},
    {"where", Argument::SelectorList},
    {"not", Argument::SelectorList},
    {"has", Argument::RelativeList},
    {"host", Argument::SelectorList},
    {"host-context", Argument::SelectorList},
    {"current", Argument::SelectorList},
    {"nth-child", Argument::Other},
    {"nth-last-child", Argument::Other},
    {"nth-of-type", Argument::Other},
    {"nth-last-of-type", Argument::Other},
    {"nth-col", Argument::Other},
    {"nth-last-col", Argument::Other},
    {"lang", Argument::Other},
    {"dir", Argument::Other},
    {"state", Argument::Other},
}};

// Bytes from 0x80 up count as letters, so each byte of a UTF-8 character passes, as in ".é". The
// cast is needed because plain char may be signed, which would make those bytes negative.
bool is_name_start(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || u >= 0x80;
}

class SelectorParser {
 public:
  explicit SelectorParser(std::string_view text) : s_(text) {}

  // list() stops without an error at a character it cannot use, so the end has to be checked too:
  // for ".a)" it succeeds with the cursor on ")".
  bool parse() { return list(false) && at_end(); }

 private:
  bool at_end() const { return i_ >= s_.size(); }
  // Past the end this gives a NUL, so callers can compare characters without a bounds check of
  // their own. Loops still test at_end(), since a NUL may also be part of the text.
  char peek(size_t ahead = 0) const { return i_ + ahead < s_.size() ? s_[i_ + ahead] : '\0'; }
  // A backslash before a newline, or as the last character, starts no escape.
  bool escape_at(size_t at) const {
    return at < s_.size() && s_[at] == '\\' && at + 1 < s_.size() && s_[at + 1] != '\n';
  }

  // White space and comments; true when there was any.
  bool skip_space() {
    const size_t start = i_;
    while (!at_end()) {
      if (is_css_whitespace(peek())) {
        ++i_;
      } else if (peek() == '/' && peek(1) == '*') {
        // The search starts after the opening two characters, so the star of the opener cannot
        // also serve as the star of the closer.
        const size_t close = s_.find("*/", i_ + 2);
        // The false returned here looks the same as "no space found", so the error is also kept in
        // failed_, which complex() and list() test.
        if (close == std::string_view::npos) return fail();
        i_ = close + 2;
      } else {
        break;
      }
    }
    return i_ > start;
  }

  bool fail() {
    failed_ = true;
    return false;
  }

  // The characters of a name that follow its start, escapes included.
  void name_rest() {
    // May consume nothing. The caller has to check that when at least one character is required,
    // as compound() does after "#".
    while (!at_end()) {
      if (escape_at(i_)) {
        i_ += css_escape_length(s_, i_);
      } else if (is_ident_char(peek())) {
        ++i_;
      } else {
        break;
      }
    }
  }

  bool ident() {
    // Works on a copy of the cursor so that a failed try consumes nothing; compound() depends on
    // this when it tests for an optional type name. Two dashes are enough of a start, so ".--a" is
    // a name, but after a single dash a letter or an escape must follow, which refuses ".-1".
    size_t at = i_;
    if (at < s_.size() && s_[at] == '-') ++at;
    if (at < s_.size() && s_[at] == '-') {
      ++at;
    } else if (!(at < s_.size() && (is_name_start(s_[at]) || escape_at(at)))) {
      return false;
    }
    i_ = at;
    name_rest();
    return true;
  }

  std::string_view ident_text() {
    // An empty result means that no name was found, and the cursor has not moved.
    const size_t start = i_;
    if (!ident()) return {};
    return s_.substr(start, i_ - start);
  }

  bool string() {
    // The cursor must be on the opening quote, which also decides the closing one.
    const char quote = peek();
    ++i_;
    while (!at_end()) {
      const char c = peek();
      if (c == quote) {
        ++i_;
        return true;
      }
      if (c == '\n' || c == '\r' || c == '\f') return false;
      // An escape is stepped over whole, so an escaped quote does not end the string.
      i_ += c == '\\' ? css_escape_length(s_, i_) : 1;
    }
    return false;
  }

  // [name], [ns|name], [name op value flag]
  bool attribute() {
    ++i_;  // [
    skip_space();
    if (peek() == '*' && peek(1) == '|') {
      i_ += 2;
    } else if (peek() == '|') {
      ++i_;
    } else {
      if (!ident()) return false;
      // A bar followed by "=" is the start of the "|=" operator and not a namespace separator, so
      // "lang|=en" leaves it for the operator step below.
      if (peek() == '|' && peek(1) != '=') {
        ++i_;
        if (!ident()) return false;
      }
    }
    if (peek() == '|' && peek(1) != '=') return false;
    skip_space();
    if (peek() == ']') {
      ++i_;
      return true;
    }
    const char op = peek();
    if (op == '=') {
      ++i_;
    } else if ((op == '~' || op == '|' || op == '^' || op == '$' || op == '*') && peek(1) == '=') {
      i_ += 2;
    } else {
      return false;
    }
    skip_space();
    if (peek() == '"' || peek() == '\'') {
      if (!string()) return false;
    } else if (!ident()) {
      return false;
    }
    skip_space();
    if (peek() != ']') {
      // Only "i" or "s" may follow the value. At the end of the text the flag is empty and matches
      // neither, so an unclosed bracket fails here as well.
      const std::string_view flag = ident_text();
      if (!equals_ascii_ci(flag, "i") && !equals_ascii_ci(flag, "s")) return false;
      skip_space();
    }
    if (peek() != ']') return false;
    ++i_;
    return true;
  }

  // The argument of a functional pseudo class that takes no selector: anything
  // up to the matching ")", brackets balanced, no block or statement of its own.
  bool other_argument() {
    uint32_t open = 0;
    // The scanner runs ahead on its own position, and i_ changes only on success.
    CssScanner scan(s_, i_);
    while (!scan.done()) {
      const size_t at = scan.pos();
      const int c = scan.next();
      if (scan.state() != LexState::Normal && c == -1) continue;
      if (c == '{' || c == '}' || c == ';') return false;
      if (c == '(' || c == '[') ++open;
      if (c == ']' || (c == ')' && open > 0)) {
        if (open == 0) return false;
        --open;
        continue;
      }
      if (c == ')') {
        // Puts the cursor on the closing bracket and not behind it, because pseudo() checks and
        // consumes that bracket for both kinds of argument.
        i_ = at;
        return true;
      }
    }
    return false;
  }

  bool pseudo() {
    ++i_;  // :
    const bool element = peek() == ':';
    if (element) ++i_;
    const bool vendor = peek() == '-';
    const std::string_view name = ident_text();
    if (name.empty()) return false;
    if (peek() != '(') {
      // An unknown name after one colon, as in ":hovera", fails the whole text. Pseudo-elements
      // and names with a leading dash pass without a lookup.
      return element || vendor || is_known_pseudo_class(name);
    }
    ++i_;  // (
    Argument argument = Argument::Other;
    bool known = element || vendor;
    for (const PseudoFunction& f : kPseudoFunctions) {
      // Pseudo-elements skip the table, so the argument of "::part(label)" is read as plain
      // balanced text even if a function of the same name exists.
      if (!element && equals_ascii_ci(name, f.name)) {
        argument = f.argument;
        known = true;
      }
    }
    if (!known) return false;
    if (argument == Argument::Other) {
      if (!other_argument()) return false;
    } else {
      // Every cycle of the recursion passes through this block, so this one guard bounds the stack
      // depth for the whole parser.
      DepthGuard guard(depth_);
      if (guard.exceeded()) return false;
      skip_space();
      if (!list(argument == Argument::RelativeList)) return false;
    }
    skip_space();
    // list() also stops at the end of the text, so this is what refuses ":is(.a".
    if (peek() != ')') return false;
    ++i_;
    return true;
  }

  bool compound() {
    bool any = false;
    // The type name can only come first, which is why it is tried once before the loop. With a
    // namespace, the name just read is the prefix: "ns|*" reads "ns", then the bar, then the star.
    if (peek() == '*' || peek() == '|' || ident()) {
      if (peek() == '*') ++i_;
      if (peek() == '|') {
        ++i_;
        if (peek() == '*') {
          ++i_;
        } else if (!ident()) {
          return false;
        }
      }
      any = true;
    }
    while (!at_end()) {
      const char c = peek();
      if (c == '&') {
        ++i_;
      } else if (c == '#') {
        ++i_;
        const size_t start = i_;
        name_rest();
        if (i_ == start) return false;
      } else if (c == '.') {
        ++i_;
        if (!ident()) return false;
      } else if (c == '[') {
        if (!attribute()) return false;
      } else if (c == ':') {
        if (!pseudo()) return false;
      } else {
        break;
      }
      any = true;
    }
    // False when nothing was read. That refuses the empty item in "a,,b" and the missing right
    // side in "a >".
    return any;
  }

  bool complex(bool relative) {
    if (relative && (peek() == '>' || peek() == '+' || peek() == '~')) {
      ++i_;
      skip_space();
    }
    if (!compound()) return false;
    while (true) {
      // White space is itself the descendant combinator, so it has to be remembered. In "a b" it
      // permits the second compound, while "a!b" has neither space nor combinator and fails. A
      // comment counts as space here too.
      const bool space = skip_space();
      if (failed_) return false;
      const char c = peek();
      // Tested before the combinators, so space in front of a comma, a bracket or the end is not
      // taken for a combinator with its right side missing.
      if (at_end() || c == ',' || c == ')') return true;
      if (c == '>' || c == '+' || c == '~') {
        ++i_;
        skip_space();
      } else if (!space) {
        return false;
      }
      if (!compound()) return false;
    }
  }

  bool list(bool relative) {
    while (true) {
      skip_space();
      // Runs again after each comma, so a trailing comma, as in "a ,", leaves an empty item and
      // fails.
      if (!complex(relative)) return false;
      skip_space();
      if (peek() != ',') return !failed_;
      ++i_;
    }
  }

  std::string_view s_;
  size_t i_ = 0;
  uint32_t depth_ = 0;
  // Never reset, so one parser serves one text.
  bool failed_ = false;
};

}  // namespace

bool parses_as_selector_list(std::string_view text) { return SelectorParser(text).parse(); }

bool is_known_pseudo_class(std::string_view name) {
  for (std::string_view known : kPseudoClasses) {
    if (equals_ascii_ci(name, known)) return true;
  }
  return false;
}

}  // namespace korvo::stylesheet
