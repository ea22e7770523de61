/*
 * Replaces the token references in a value, written as {path} or token(path, fallback), with CSS
 * text or raw token values, and reports where such references stand. Expansion makes two passes,
 * braces first and then calls over the result, and both look paths up through resolve_token_path.
 * Tokens met on the way go to an optional collector, once each. Work nested past the limit is
 * undone as a whole, so a caller gets a full expansion or its own text back. Results may borrow
 * from the input text or the dictionary and must not outlive either. The last functions handle
 * colours with an opacity modifier such as "red/50".
 */
#include "lib/utility/token_references.h"

#include <algorithm>

#include "absl/container/flat_hash_set.h"
#include "lib/shared/css_value.h"
#include "lib/shared/limits.h"
#include "lib/tokens/token.h"

namespace korvo::utility {
namespace {

using tokens::DesignToken;
using tokens::DesignTokenDictionary;

// Includes the parenthesis, so the "(" of a call found at `start` is at start + kCall.size() - 1,
// that is start + 5.
constexpr std::string_view kCall = "token(";

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_word(char c) { return is_ascii_letter(c) || is_ascii_digit(c) || c == '_'; }

// A word character, ".", and a word character: the mark of a dotted path.
bool has_dotted_segment(std::string_view text) {
  // The bound adds to `i` rather than subtracting from size(), which would wrap around for a text
  // shorter than two characters. "a.b" and "1.5" match; ".5" and "a." do not.
  for (size_t i = 0; i + 2 < text.size(); ++i) {
    if (is_word(text[i]) && text[i + 1] == '.' && is_word(text[i + 2])) return true;
  }
  return false;
}

// "token(" at `from` or later that is not the tail of a longer name.
size_t find_call_start(std::string_view text, size_t from) {
  for (size_t p = text.find(kCall, from); p != std::string_view::npos; p = text.find(kCall, p + 1)) {
    // Position 0 has no character before it, so it has to be accepted before text[p - 1] is read.
    // "my-token(" is skipped because of its hyphen, and the search goes on one character later.
    if (p == 0) return p;
    const char before = text[p - 1];
    if (!(is_ascii_letter(before) || is_ascii_digit(before) || before == '-' || before == '_')) return p;
  }
  return std::string_view::npos;
}

// The ")" that closes the "(" at `open`, parentheses inside balanced.
size_t find_closing_paren(std::string_view text, size_t open) {
  // `open` must point at a "(", which raises the depth to 1 before a ")" can lower it; starting
  // elsewhere could wrap the unsigned count.
  size_t depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(') {
      ++depth;
    } else if (text[i] == ')' && --depth == 0) {
      return i;
    }
  }
  return std::string_view::npos;
}

// Both parts are views into the argument text. A missing fallback is nullopt, while "token(a.b,)"
// has one that is present but empty, and write_call treats the two differently.
struct CallArguments {
  std::string_view path;
  std::optional<std::string_view> fallback;
};

// Split at the first "," outside parentheses; both parts trimmed.
CallArguments split_top_level_comma(std::string_view args) {
  size_t depth = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    const char c = args[i];
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth > 0) --depth;
    } else if (c == ',' && depth == 0) {
      // Later commas belong to the fallback: "a.b, rgb(1, 2)" splits into "a.b" and "rgb(1, 2)".
      return {trim(args.substr(0, i)), trim(args.substr(i + 1))};
    }
  }
  return {trim(args), std::nullopt};
}

// "colors.red/50" gives "colors.red"; a path without a modifier comes back whole.
std::string_view before_modifier(std::string_view path) {
  const auto parts = split_alpha_modifier(path);
  return parts ? parts->first : path;
}

// Expansion of one value; nested fallbacks recurse, bounded by the system's
// nesting limit, past which the whole value is left as written.
class Expander {
 public:
  Expander(const DesignTokenDictionary& dictionary, bool raw, TokenCollector* collector)
      : dictionary_(dictionary), raw_(raw), collector_(collector) {
    if (collector_ != nullptr) {
      // Starting from what the collector already holds lets one collector serve several values
      // without listing a token twice.
      for (const DesignToken* t : *collector_) seen_.insert(t);
    }
  }

  // Once set, this stays set. A nested fallback can hit the limit far below the outermost call,
  // and expand_token_references asks after everything has returned.
  bool exceeded() const { return exceeded_; }

  CowText expand(std::string_view text) {
    DepthGuard guard(depth_);
    if (guard.exceeded()) {
      exceeded_ = true;
      // What is returned here does not matter, since the caller discards the whole output once
      // exceeded_ is set.
      return CowText::borrowed(text);
    }
    // Because braces go first, "token(x.y, {colors.red})" reaches the call pass with its fallback
    // already turned into CSS. Swapping the passes would also change the order in which tokens are
    // collected.
    return call_pass(brace_pass(text));
  }

 private:
  void record(std::string_view path) {
    if (collector_ == nullptr) return;
    // Usage is recorded for the token itself, so "colors.red/50" counts as colors.red. Trimming
    // the end handles a space before the slash.
    const DesignToken* t = dictionary_.token_at_path(trim_end(before_modifier(path)));
    if (t != nullptr && seen_.insert(t).second) collector_->push_back(t);
  }

  CowText brace_pass(std::string_view text) {
    size_t open = text.find('{');
    if (open == std::string_view::npos) return CowText::borrowed(text);
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    for (; open != std::string_view::npos; open = text.find('{', i)) {
      const size_t close = text.find('}', open + 1);
      // An unclosed "{" ends the loop, and the append after it copies the rest as written. `i`
      // marks the end of the text already copied.
      if (close == std::string_view::npos) break;
      out.append(text.substr(i, open - i));
      const std::string_view path = trim(text.substr(open + 1, close - open - 1));
      // Three outcomes: a known path gives its CSS, an unknown dotted one such as {brand.primary}
      // gives brand\.primary, and any other text just loses its braces, so {foo} gives foo.
      if (const std::optional<CowText> css = resolve_token_path(path, dictionary_, raw_)) {
        out.append(css->view());
        record(path);
      } else if (has_dotted_segment(path)) {
        out.append(css_escape(path));
      } else {
        out.append(path);
      }
      i = close + 1;
    }
    out.append(text.substr(i));
    return CowText::owned(std::move(out));
  }

  CowText call_pass(CowText input) {
    // `input` is taken by value to keep an owned result of the brace pass alive while `text` views
    // it.
    const std::string_view text = input.view();
    size_t start = find_call_start(text, 0);
    if (start == std::string_view::npos) return input;
    // Not reserved: nested fallbacks would each reserve their whole text.
    std::string out;
    size_t i = 0;
    for (; start != std::string_view::npos; start = find_call_start(text, i)) {
      const size_t open = start + kCall.size() - 1;
      const size_t close = find_closing_paren(text, open);
      if (close == std::string_view::npos) break;
      out.append(text.substr(i, start - i));
      const CallArguments args = split_top_level_comma(text.substr(open + 1, close - open - 1));
      // The fallback is worked out even when the path turns out to be known, because var() may
      // need it. Its tokens are therefore collected before the token of the path itself.
      std::optional<std::string> fallback;
      if (args.fallback) {
        // A fallback may be a bare path, as in token(a.b, colors.red). Otherwise it is expanded as
        // a value of its own, which is where nested calls recurse and count towards the limit.
        if (const std::optional<CowText> css = resolve_token_path(*args.fallback, dictionary_, raw_)) {
          fallback = css->str();
          record(*args.fallback);
        } else {
          fallback = expand(*args.fallback).str();
        }
      }
      write_call(out, args.path, fallback);
      i = close + 1;
    }
    out.append(text.substr(i));
    return CowText::owned(std::move(out));
  }

  void write_call(std::string& out, std::string_view path, const std::optional<std::string>& fallback) {
    const std::optional<CowText> css = resolve_token_path(path, dictionary_, raw_);
    if (!css) {
      if (fallback) {
        out.append(*fallback);
      } else {
        out.append(css_escape(path));
      }
      return;
    }
    record(path);
    // Raw output is the plain token value, which has no var() for a fallback to go into.
    if (raw_ || !fallback) {
      out.append(css->view());
      return;
    }
    // A var() without a fallback of its own takes the call's fallback.
    const std::string_view v = trim(css->view());
    if (v.size() > 4 && v.starts_with("var(") && v.ends_with(')')) {
      // Removes "var(" and the final ")", five characters in all: "var(--a)" leaves "--a", and
      // with the fallback "red" the result is "var(--a, red)". A comma inside means the var()
      // already has a fallback, which is kept.
      const std::string_view inside = trim(v.substr(4, v.size() - 5));
      if (inside.find(',') == std::string_view::npos) {
        out.append("var(").append(inside).append(", ").append(*fallback).push_back(')');
        return;
      }
    }
    // Other CSS is written without the fallback, so token(colors.red/50, blue) gives just the
    // colour mix when colors.red is known.
    out.append(css->view());
  }

  const DesignTokenDictionary& dictionary_;
  const bool raw_;
  TokenCollector* collector_;
  absl::flat_hash_set<const DesignToken*> seen_;
  uint32_t depth_ = 0;
  bool exceeded_ = false;
};

// The path part of a reference, trimmed, with its offsets in the value.
std::optional<TokenReferenceSpan> reference_path_span(std::string_view value, std::string_view inner) {
  const std::string_view path = trim(before_modifier(inner));
  if (path.empty()) return std::nullopt;
  // The offset is a pointer difference, so `inner` must be a view into the same buffer as `value`.
  // For "x {colors.red/50}" the span is 3 to 13, without the modifier.
  const auto start = static_cast<uint32_t>(path.data() - value.data());
  return TokenReferenceSpan{path, start, static_cast<uint32_t>(start + path.size())};
}

void collect_token_calls(std::string_view value, std::string_view text, std::vector<TokenReferenceSpan>& out,
                         uint32_t& depth) {
  DepthGuard guard(depth);
  // Past the limit the search stops going deeper but keeps the spans found so far, unlike
  // expansion, which gives up the whole result.
  if (guard.exceeded()) return;
  for (size_t start = find_call_start(text, 0); start != std::string_view::npos;) {
    const size_t open = start + kCall.size() - 1;
    const size_t close = find_closing_paren(text, open);
    if (close == std::string_view::npos) return;
    const CallArguments args = split_top_level_comma(text.substr(open + 1, close - open - 1));
    if (!args.path.empty()) {
      const auto begin = static_cast<uint32_t>(args.path.data() - value.data());
      out.push_back(TokenReferenceSpan{args.path, begin, static_cast<uint32_t>(begin + args.path.size())});
    }
    // `value` is passed on unchanged so that offsets from a nested fallback still count from the
    // start of the whole text. A bare path used as a fallback is not reported, only calls inside
    // it are.
    if (args.fallback) collect_token_calls(value, *args.fallback, out, depth);
    start = find_call_start(text, close + 1);
  }
}

}  // namespace

CowText expand_token_references(std::string_view text, const DesignTokenDictionary& dictionary, bool raw,
                                TokenCollector* collector) {
  // Values without a reference, by far the simplest case, return here without a copy.
  // find_token_call is a loose test that also accepts "my-token("; the expander then applies the
  // strict one.
  if (!may_hold_token_reference(text) || (text.find('{') == std::string_view::npos && !find_token_call(text))) {
    return CowText::borrowed(text);
  }
  const size_t collected = collector != nullptr ? collector->size() : 0;
  Expander expander(dictionary, raw, collector);
  CowText out = expander.expand(text);
  if (!expander.exceeded()) return out;
  // Drops the tokens this call added before it reached the limit, and keeps those from earlier
  // calls. Otherwise tokens would be reported for a text that was left unexpanded.
  if (collector != nullptr) collector->resize(collected);
  return CowText::borrowed(text);
}

std::vector<TokenReferenceSpan> token_references_in(std::string_view text, const DesignTokenDictionary& dictionary) {
  std::vector<TokenReferenceSpan> out;
  if (!may_hold_token_reference(text)) return out;
  const bool has_brace = text.find('{') != std::string_view::npos;
  if (!has_brace && !find_token_call(text)) return out;
  for (size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open)) {
    const size_t close = text.find('}', open + 1);
    if (close == std::string_view::npos) break;
    const std::string_view inner = text.substr(open + 1, close - open - 1);
    if (const std::optional<TokenReferenceSpan> span = reference_path_span(text, inner)) {
      // An unknown path is still reported when it looks dotted, as in {colors.nope}, while {foo}
      // is skipped unless such a token exists.
      if (dictionary.token_at_path(span->path) != nullptr || has_dotted_segment(inner)) out.push_back(*span);
    }
    open = close + 1;
  }
  uint32_t depth = 0;
  collect_token_calls(text, text, out, depth);
  // Brace spans were collected before call spans, so "token(a.b) {c.d}" yields offset 12 before
  // offset 6; sorting restores the order of the text.
  std::stable_sort(out.begin(), out.end(),
                   [](const TokenReferenceSpan& a, const TokenReferenceSpan& b) { return a.start < b.start; });
  return out;
}

bool find_token_call(std::string_view text) { return text.find(kCall) != std::string_view::npos; }

std::optional<CowText> resolve_token_path(std::string_view path, const DesignTokenDictionary& dictionary, bool raw) {
  if (raw) {
    // A raw value cannot carry an opacity, so the modifier is dropped and "colors.red/50" gives
    // the same value as "colors.red".
    const DesignToken* t = dictionary.token_at_path(trim_end(before_modifier(path)));
    if (t == nullptr) return std::nullopt;
    return CowText::borrowed(t->value.view());
  }
  if (path.find('/') != std::string_view::npos) {
    std::optional<std::string> mixed = dictionary.resolve_color_opacity_modifier(path);
    if (!mixed) return std::nullopt;
    // The mix is a newly built string, so the result has to own it; a plain token's text is
    // borrowed.
    return CowText::owned(std::move(*mixed));
  }
  const DesignToken* t = dictionary.token_at_path(path);
  if (t == nullptr) return std::nullopt;
  return CowText::borrowed(tokens::token_css_text(*t));
}

std::optional<std::pair<std::string_view, std::string_view>> split_alpha_modifier(std::string_view text) {
  size_t depth = 0;
  char quote = 0;
  bool escaped = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // The escape test comes before the quote test, so an escaped quote neither opens nor closes a
    // string and an escaped slash does not split. "colors.red/50" gives "colors.red" and "50",
    // while "url(a/b)" gives nothing. The parts are not trimmed.
    if (escaped) {
      escaped = false;
    } else if (c == '\\') {
      escaped = true;
    } else if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '(' || c == '[') {
      ++depth;
    } else if (c == ')' || c == ']') {
      // A stray closing bracket is ignored; taking the unsigned depth below zero would hide every
      // later slash.
      if (depth > 0) --depth;
    } else if (c == '/' && depth == 0) {
      return std::make_pair(text.substr(0, i), text.substr(i + 1));
    }
  }
  return std::nullopt;
}

bool looks_like_token_path(std::string_view text) {
  const std::string_view path = trim(before_modifier(text));
  // Requiring a letter or underscore first keeps numbers such as "1.5" from passing as paths.
  // "colors.red/50" passes, while "red" fails at the end for lack of a dot.
  if (path.empty() || !(is_ascii_letter(path[0]) || path[0] == '_')) return false;
  for (const char c : path) {
    if (!(is_word(c) || c == '-' || c == '.')) return false;
  }
  return has_dotted_segment(path);
}

std::optional<ColorWithAlpha> resolve_color_with_alpha(const UtilityRegistry& registry, std::string_view value) {
  if (!registry.tokens) return std::nullopt;
  const auto parts = split_alpha_modifier(value);
  if (!parts) return std::nullopt;
  const DesignTokenDictionary& dictionary = *registry.tokens;
  const std::string_view head = trim(parts->first);
  std::string color_path("colors.");
  color_path.append(head);
  // The name is tried inside "colors" first, so "red/50" means colors.red. The lookup has to
  // happen before the modifier is appended to the same string.
  if (const DesignToken* t = dictionary.token_at_path(color_path)) {
    color_path.push_back('/');
    color_path.append(parts->second);
    std::optional<std::string> css = dictionary.resolve_color_opacity_modifier(color_path);
    if (!css) return std::nullopt;
    return ColorWithAlpha{std::move(*css), t};
  }
  const DesignToken* t = dictionary.token_at_path(head);
  // An unknown name that looks like a path gives nothing instead of being mixed as if it were a
  // CSS colour. "#fff/50" goes on, and its result carries a null token.
  if (t == nullptr && looks_like_token_path(head)) return std::nullopt;
  std::optional<std::string> css = dictionary.resolve_color_opacity_modifier(value);
  if (!css) return std::nullopt;
  return ColorWithAlpha{std::move(*css), t};
}

bool is_token_value(const UtilityRegistry& registry, std::string_view raw_value) {
  const std::string_view rest = strip_important(raw_value);
  // True when the value has a modifier and a dictionary exists, but no colour comes of it:
  // "brand.primary/50" with no such token. A value without a modifier gives false.
  return split_alpha_modifier(rest) && registry.tokens && !resolve_color_with_alpha(registry, rest);
}

}  // namespace korvo::utility
