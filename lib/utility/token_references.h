// Token references inside style values: "{path}" and "token(path, fallback)",
// their expansion into CSS text, their positions for diagnostics and tooling,
// and the opacity modifier ("path/alpha") of colour tokens.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/shared/text.h"
#include "lib/tokens/dictionary.h"
#include "lib/utility/registry.h"

namespace korvo::utility {

// The tokens a value used, first use first, each once.
using TokenCollector = std::vector<const tokens::DesignToken*>;

struct TokenReferenceSpan {
  std::string_view path;  // borrowed from the value
  uint32_t start = 0;     // byte offsets of the path in the value
  uint32_t end = 0;
  bool operator==(const TokenReferenceSpan&) const = default;
};

// False when the text holds neither "{" nor "(", and so no reference of
// either form. Style texts are short and many: read a word at a time.
inline bool may_hold_token_reference(std::string_view text) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHighs = 0x8080808080808080ULL;
  auto holds = [](uint64_t w) {
    const uint64_t brace = w ^ (kOnes * '{');
    const uint64_t paren = w ^ (kOnes * '(');
    return (((brace - kOnes) & ~brace) | ((paren - kOnes) & ~paren)) & kHighs;
  };
  const char* p = text.data();
  const size_t n = text.size();
  if (n >= 8) {
    uint64_t w;
    for (size_t i = 0; i + 8 <= n; i += 8) {
      std::memcpy(&w, p + i, 8);
      if (holds(w) != 0) return true;
    }
    std::memcpy(&w, p + n - 8, 8);
    return holds(w) != 0;
  }
  // The bytes not loaded stay 0, which matches neither character.
  return holds(pack_short_text(text)) != 0;
}

// The text with every reference replaced: in normal mode by the token's CSS
// text (its var(), or the value of a negative token), in raw mode by the
// token's value. A text without references comes back borrowed. Fallbacks
// nested deeper than the system's bound leave the whole text as written.
CowText expand_token_references(std::string_view text, const tokens::DesignTokenDictionary& dictionary, bool raw,
                                TokenCollector* collector = nullptr);

// Every reference path, sorted by position, whether or not the dictionary
// holds it (brace paths only when they hold a dotted segment or name a token).
std::vector<TokenReferenceSpan> token_references_in(std::string_view text,
                                                    const tokens::DesignTokenDictionary& dictionary);

// Whether "token(" occurs anywhere.
bool find_token_call(std::string_view text);

// The CSS text of a path (with an optional "/alpha" modifier), or none. The
// text borrows from the dictionary when it can.
std::optional<CowText> resolve_token_path(std::string_view path, const tokens::DesignTokenDictionary& dictionary,
                                          bool raw);

// The parts before and after the first "/" outside quotes and brackets.
std::optional<std::pair<std::string_view, std::string_view>> split_alpha_modifier(std::string_view text);

// A dotted path such as colors.red or a.b-c (not red, 1.5 or .red).
bool looks_like_token_path(std::string_view text);

struct ColorWithAlpha {
  std::string css;
  const tokens::DesignToken* token = nullptr;
};

// "red/50" in a colors utility: the colour-mix of colors.red at 50%.
std::optional<ColorWithAlpha> resolve_color_with_alpha(const UtilityRegistry& registry, std::string_view value);

// True when the value carries a "/" modifier that does not resolve.
bool is_token_value(const UtilityRegistry& registry, std::string_view raw_value);

}  // namespace korvo::utility
