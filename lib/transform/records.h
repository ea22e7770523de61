// The records that the planners of the source transform fill and the printer
// reads: one planned replacement of a source span, the plan of one file, and
// the few text helpers every planner uses on spans of the source.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/extractor/records.h"
#include "lib/literal/literal_value.h"

namespace korvo::transform {

using extractor::EvalValue;
using extractor::ExprShape;
using extractor::ExprShapeKind;
using extractor::ExprShapeProperty;
using korvo::Span;
using literal::LiteralEntry;
using literal::LiteralValue;

// "true", "false", or anything else.
enum class HelperCx : uint8_t { Unset = 0, True = 1, False = 2 };

// One planned replacement of the source span [start, end).
struct Rewrite {
  std::string text;
  // Source ranges whose text reappears unchanged inside `text`: the names
  // referenced there are still used.
  std::vector<Span> kept_ranges;
  uint32_t start = 0;
  uint32_t end = 0;
  bool needs_cx = false;             // calls "__pcx"
  bool needs_attach_recipe = false;  // calls "__pr"
  bool needs_memo_recipe = false;    // calls "__pm"
  bool reads_hoisted = false;        // names a "__ps" constant
};

// What the printer feeds the text editor.
struct Edit {
  enum class Kind : uint8_t { Overwrite, Remove, AppendLeft };
  Kind kind = Kind::Overwrite;
  uint32_t start = 0;  // the position of an insertion
  uint32_t end = 0;
  std::string text;
};

struct TransformPlan {
  std::vector<Rewrite> rewrites;
  // Texts declared as "__ps{index}" constants.
  std::vector<std::string> hoisted;
  // The first cva or sva call left alone because class names are hashed.
  std::optional<Span> hashed_recipe_skipped;
  bool needs_cx = false;
  bool needs_attach_recipe = false;
  bool needs_memo_recipe = false;
  // Something in the file stays for the runtime.
  bool bailed = false;
};

inline constexpr std::string_view kJoinHelper = "__pcx";
inline constexpr std::string_view kAttachHelper = "__pr";
inline constexpr std::string_view kMemoHelper = "__pm";
inline constexpr std::string_view kPureAnnotation = "/* @__PURE__ */ ";

// Whether `at` starts a character of `text` (its length counts, beyond not).
inline bool on_char_boundary(std::string_view text, uint32_t at) {
  if (at > text.size()) return false;
  return at == text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

// The bytes from start to end, none for a reversed span or one that cuts a
// character.
inline std::optional<std::string_view> span_text(std::string_view text, uint32_t start, uint32_t end) {
  if (start > end || !on_char_boundary(text, start) || !on_char_boundary(text, end)) return std::nullopt;
  return text.substr(start, end - start);
}
inline std::optional<std::string_view> span_text(std::string_view text, Span span) {
  return span_text(text, span.start, span.end);
}

// Sorted by start, the wider first for one start (stable); then a rewrite
// that starts before the end of the last kept one is dropped.
std::vector<Rewrite> keep_disjoint(std::vector<Rewrite> rewrites);

// Answers whether some span of a fixed set holds a given span, in log time.
class SpanCover {
 public:
  explicit SpanCover(const std::vector<Rewrite>& rewrites) {
    spans_.reserve(rewrites.size());
    for (const Rewrite& r : rewrites) spans_.push_back({r.start, r.end});
    std::sort(spans_.begin(), spans_.end(),
              [](const Span& a, const Span& b) { return a.start != b.start ? a.start < b.start : a.end > b.end; });
    reach_.reserve(spans_.size());
    uint32_t reach = 0;
    for (const Span& s : spans_) reach_.push_back(reach = std::max(reach, s.end));
  }
  bool covers(uint32_t start, uint32_t end) const {
    auto it =
        std::upper_bound(spans_.begin(), spans_.end(), start, [](uint32_t at, const Span& s) { return at < s.start; });
    if (it == spans_.begin()) return false;
    return reach_[static_cast<size_t>(it - spans_.begin()) - 1] >= end;
  }

 private:
  std::vector<Span> spans_;
  std::vector<uint32_t> reach_;  // the largest end among the spans up to each one
};

}  // namespace korvo::transform
