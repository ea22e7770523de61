// What the component-file splitters share: the source mask (a text of the
// source's length with only script bytes kept, at their offsets), the scanner of
// top-level script and style elements, brace skipping and attribute lookup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/shared/diagnostic.h"

namespace korvo::sfc {

// Offsets in the records handed on are u32 and saturate.
inline uint32_t saturate_u32(size_t offset) { return offset > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(offset); }

inline bool is_markup_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
bool equals_ignore_ascii_case(std::string_view a, std::string_view b);

// The mask under construction: the source's bytes, line breaks kept, all else blank.
using SourceMask = std::string;

struct MarkupBlock {
  size_t tag_start = 0;
  size_t open_tag_end = 0;
  size_t content_start = 0;
  size_t content_end = 0;
  size_t block_end = 0;
  bool operator==(const MarkupBlock&) const = default;
};

struct MarkupBlockLists {
  std::vector<MarkupBlock> scripts;        // outside the named element
  std::vector<MarkupBlock> inner_scripts;  // inside the named element
  std::vector<MarkupBlock> styles;
};

// A problem found by the MDX splitter or the Astro parser; the extractor reports
// it as a parse warning.
struct SplitterDiagnostic {
  std::string message;
  std::optional<Span> span;
  bool operator==(const SplitterDiagnostic&) const = default;
};

SplitterDiagnostic splitter_diagnostic(std::string message, size_t start, size_t end);

enum class BraceMode : uint8_t { Brace, Mustache };

struct BraceSkipState {
  std::string_view text;
  BraceMode mode = BraceMode::Brace;
  bool enabled = true;
  // The last "}}" search, so that an unclosed "{{" is searched for only once.
  bool cache_valid = false;
  bool cache_found = false;
  size_t cache_at = 0;
  size_t cache_from = 0;

  BraceSkipState(std::string_view t, BraceMode m) : text(t), mode(m) {}
};

struct BraceSkip {
  bool found = false;
  size_t next = 0;
};

SourceMask blank_mask(std::string_view source);
void restore_range(SourceMask& mask, std::string_view source, size_t start, size_t end);
std::string finish_mask(SourceMask&& mask);
// Writes one template expression as a parenthesised statement, joining it to
// the previous one with a comma when only line breaks stand between them.
void write_expression(SourceMask& mask, std::string_view source, size_t start, size_t end, size_t open_pos,
                      size_t close_pos);
// Restores the content of each script block, after the template's expressions
// are written, so that no kept range joins the next: a `;` over the `>` of the
// opening tag when kept text stands anywhere before, and a carriage return over
// the `<` of the closing tag when kept text follows on its line (it ends a line
// comment; lines are counted at line feeds only, so positions stay the same).
void restore_scripts(SourceMask& mask, std::string_view source, const std::vector<MarkupBlock>& scripts);

MarkupBlockLists scan_markup_blocks(std::string_view source, BraceMode mode, std::string_view named_element);
BraceSkip skip_brace_expression(BraceSkipState& state, size_t pos);
// The first "}}" at or after `from`, through the state's cache.
std::optional<size_t> find_mustache_close(BraceSkipState& state, size_t from);

// One tag of the top-level markup scan: `<`, optional `/`, a name up to
// whitespace, `/` or `>`, and the `>` that ends it.
struct MarkupTag {
  size_t start = 0;
  bool closing = false;
  size_t name_start = 0;
  size_t name_end = 0;
  std::string_view name;
  size_t gt = 0;
  bool self_closing = false;
};

// Steps from tag to tag over a Svelte or Vue file, stepping over brace
// expressions and comments; shared by the block scanners.
class MarkupTagScanner {
 public:
  MarkupTagScanner(std::string_view source, BraceMode mode) : braces_(source, mode) {}
  // The next tag at or after `pos`, with `pos` moved after its `>`; none ends the scan.
  std::optional<MarkupTag> next(size_t& pos);
  BraceSkipState& braces() { return braces_; }

 private:
  BraceSkipState braces_;
  size_t comment_bound_ = std::string_view::npos;
};

std::optional<size_t> find_ignore_ascii_case(std::string_view text, std::string_view needle, size_t start);
std::optional<std::string_view> find_attribute(std::string_view tag, std::string_view name);

// Shared by the block scanners: the `>` ending a tag whose name ends at `pos`,
// quotes honoured and, in Brace mode, brace expressions stepped over. None when
// the text ends first.
std::optional<size_t> find_tag_end(std::string_view source, size_t pos, BraceSkipState* braces);
// The end of "</name" + optional whitespace + ">" searched from `from`:
// {content_end, block_end}, or none.
std::optional<std::pair<size_t, size_t>> find_closing_tag(std::string_view source, std::string_view name, size_t from);

// The first offset at which a masked text breaks the mask rules for its source:
// a length other than the source's (Astro may add one final "]"), a line break
// lost, a byte that is neither kept, blank nor a written ASCII delimiter or
// carriage return, or
// (for a valid UTF-8 source) a text that is not valid UTF-8.
struct MaskCheck {
  bool allow_trailing_bracket = false;      // Astro
  bool allow_semicolon_over_break = false;  // MDX
};
std::optional<size_t> find_mask_violation(std::string_view source, std::string_view text, MaskCheck rules = {});

}  // namespace korvo::sfc
