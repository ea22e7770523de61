// Edits over an immutable UTF-8 text, applied in one pass: spans overwritten
// or removed and texts inserted at byte offsets, with the version 3 source
// map that leads every output position back to the original text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/shared/result.h"

namespace korvo::sourcemap {

// The edited text and the "mappings" field of its source map.
struct EditedText {
  std::string code;
  std::string mappings;
};

// Collects edits against a text it borrows; nothing changes until apply().
// Overwrites and removals may not overlap (the same removal twice counts
// once); insertions at one offset keep the order in which they were made and
// come after the text that ends there, before the text that begins there.
class TextEditor {
 public:
  explicit TextEditor(std::string_view source) : source_(source) {}

  void overwrite(uint32_t start, uint32_t end, std::string text);
  void remove(uint32_t start, uint32_t end);
  void append_left(uint32_t position, std::string text);

  bool empty() const { return replacements_.empty() && insertions_.empty(); }

  // Fails when an edit lies outside the text, two replaced spans overlap, or
  // an insertion falls strictly inside a replaced span.
  Result<EditedText> apply() const;

 private:
  struct Replacement {
    uint32_t start;
    uint32_t end;
    std::string text;
    bool removal;
  };
  struct Insertion {
    uint32_t position;
    std::string text;
  };
  std::string_view source_;
  std::vector<Replacement> replacements_;
  std::vector<Insertion> insertions_;
};

// The source map as JSON: one source named `source_name` with `content` as
// its text, no names.
std::string source_map_json(std::string_view mappings, std::string_view source_name, std::string_view content);

}  // namespace korvo::sourcemap
