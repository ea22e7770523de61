/*
 * Applies collected text edits to the source and writes the matching source-map mappings.
 * `TextEditor` stores edits as they come and checks them in `apply()`, which sorts them, refuses
 * what it cannot place and then walks the source once from left to right. At each stop it tells
 * `Printer` to insert, replace or copy, and `Printer` keeps the output position and the source
 * position side by side while it passes segments on to `MappingWriter`. That writer encodes
 * differences, so segments have to arrive in output order.
 */
#include "lib/sourcemap/text_editor.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "lib/shared/json.h"
#include "lib/sourcemap/vlq.h"

namespace korvo::sourcemap {
namespace {

// UTF-16 code units of UTF-8 bytes: one per character, two for the ones
// past U+FFFF (four-byte sequences).
size_t utf16_units(std::string_view bytes) {
  size_t units = 0;
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    // Continuation bytes (10xxxxxx) add nothing, so a character counts at its lead byte. The bytes
    // F0 9F 98 80 give 1 + 1 from the lead and 0 from the rest: two units.
    units += (b & 0xC0) != 0x80;
    units += b >= 0xF0;
  }
  return units;
}

struct Position {
  uint32_t line = 0;
  uint32_t column = 0;  // UTF-16 units
};

// Advances a position over text.
void advance(Position& at, std::string_view text) {
  // Only the text after the last break decides the new column; without a break the old column
  // grows.
  const size_t last_break = text.rfind('\n');
  if (last_break == std::string_view::npos) {
    at.column += static_cast<uint32_t>(utf16_units(text));
    return;
  }
  at.line += static_cast<uint32_t>(std::count(text.begin(), text.end(), '\n'));
  at.column = static_cast<uint32_t>(utf16_units(text.substr(last_break + 1)));
}

// Writes segments line by line; every field but the generated column is
// relative to the previous segment of the whole map.
class MappingWriter {
 public:
  void segment(uint32_t generated_line, uint32_t generated_column, Position original) {
    while (line_ < generated_line) {
      out_.push_back(';');
      ++line_;
      // The format counts the generated column from zero on each line, while `original_` carries
      // over the break.
      column_ = 0;
      first_in_line_ = true;
    }
    if (!first_in_line_) out_.push_back(',');
    first_in_line_ = false;
    // The differences can be negative, so they are taken in 64 signed bits rather than in
    // `uint32_t`.
    append_vlq(out_, static_cast<int64_t>(generated_column) - column_);
    append_vlq(out_, 0);  // the only source
    append_vlq(out_, static_cast<int64_t>(original.line) - original_.line);
    append_vlq(out_, static_cast<int64_t>(original.column) - original_.column);
    column_ = generated_column;
    original_ = original;
  }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
  uint32_t line_ = 0;
  int64_t column_ = 0;
  Position original_;
  bool first_in_line_ = true;
};

// Turns a gapless run of calls into text and mappings. `original_` moves only by the spans given
// to `copy()` and `replace()`, so those must cover the source in order, or later segments point to
// the wrong place.
class Printer {
 public:
  explicit Printer(std::string_view source) : source_(source) { code_.reserve(source.size() + source.size() / 8); }

  // Original text, with a segment at its first character and at the first
  // character of every later line (empty lines get none).
  void copy(uint32_t from, uint32_t to) {
    const std::string_view text = source_.substr(from, to - from);
    size_t line_start = 0;
    while (line_start < text.size()) {
      if (text[line_start] != '\n') writer_.segment(generated_.line, generated_.column, original_);
      const void* found = std::memchr(text.data() + line_start, '\n', text.size() - line_start);
      if (found == nullptr) {
        const std::string_view rest = text.substr(line_start);
        // The copied text is the same on both sides, so both columns grow equally, though they may
        // start from different values.
        const auto units = static_cast<uint32_t>(utf16_units(rest));
        generated_.column += units;
        original_.column += units;
        break;
      }
      const size_t line_break = static_cast<size_t>(static_cast<const char*>(found) - text.data());
      ++generated_.line;
      ++original_.line;
      generated_.column = 0;
      original_.column = 0;
      line_start = line_break + 1;
    }
    code_.append(text);
  }

  // A replacement: each of its lines that holds text leads back to the start
  // of the replaced span.
  void replace(std::string_view text, uint32_t from, uint32_t to) {
    if (!text.empty()) {
      size_t line_start = 0;
      size_t line_break = text.find('\n');
      // A break that ends the text opens no further line here. For "a\nb\n" the loop handles "a",
      // and the code below maps "b" and steps past the last break.
      while (line_break != std::string_view::npos && line_break + 1 < text.size()) {
        writer_.segment(generated_.line, generated_.column, original_);
        ++generated_.line;
        generated_.column = 0;
        line_start = line_break + 1;
        line_break = text.find('\n', line_start);
      }
      writer_.segment(generated_.line, generated_.column, original_);
      advance(generated_, text.substr(line_start));
      code_.append(text);
    }
    // This comes last so that the segments above still point to the start of the span. An empty
    // text writes no segment and only moves the source position on.
    advance(original_, source_.substr(from, to - from));
  }

  // Inserted text leads nowhere.
  void insert(std::string_view text) {
    advance(generated_, text);
    code_.append(text);
  }

  EditedText finish() { return EditedText{std::move(code_), writer_.take()}; }

 private:
  std::string_view source_;
  std::string code_;
  MappingWriter writer_;
  Position generated_;
  Position original_;
};

}  // namespace

void TextEditor::overwrite(uint32_t start, uint32_t end, std::string text) {
  replacements_.push_back(Replacement{start, end, std::move(text), false});
}

// The flag lets `apply()` merge repeated removals; overwriting with an empty text is not merged in
// that way.
void TextEditor::remove(uint32_t start, uint32_t end) { replacements_.push_back(Replacement{start, end, {}, true}); }

void TextEditor::append_left(uint32_t position, std::string text) {
  insertions_.push_back(Insertion{position, std::move(text)});
}

Result<EditedText> TextEditor::apply() const {
  const size_t length = source_.size();
  std::vector<const Replacement*> spans;
  spans.reserve(replacements_.size());
  for (const Replacement& r : replacements_) {
    if (r.start > r.end || r.end > length) {
      return Error("overwrite: span " + std::to_string(r.start) + ".." + std::to_string(r.end) +
                   " lies outside the text");
    }
    spans.push_back(&r);
  }
  // The shorter span goes first at equal starts, so an empty span 2..2 precedes 2..4 and does not
  // overlap it.
  std::stable_sort(spans.begin(), spans.end(), [](const Replacement* a, const Replacement* b) {
    return a->start != b->start ? a->start < b->start : a->end < b->end;
  });
  // The same span removed twice is one removal.
  spans.erase(std::unique(spans.begin(), spans.end(),
                          [](const Replacement* a, const Replacement* b) {
                            return a->removal && b->removal && a->start == b->start && a->end == b->end;
                          }),
              spans.end());
  for (size_t i = 1; i < spans.size(); ++i) {
    // Comparing neighbours is enough, since the spans are in order of start and each pair passed
    // so far is disjoint. Touching spans such as 1..3 and 3..5 pass.
    if (spans[i]->start < spans[i - 1]->end) {
      return Error("overwrite: edits at " + std::to_string(spans[i - 1]->start) + ".." +
                   std::to_string(spans[i - 1]->end) + " and " + std::to_string(spans[i]->start) + ".." +
                   std::to_string(spans[i]->end) + " overlap");
    }
  }

  std::vector<const Insertion*> inserts;
  inserts.reserve(insertions_.size());
  for (const Insertion& i : insertions_) {
    if (i.position > length) {
      return Error("append_left: position " + std::to_string(i.position) + " lies outside the text");
    }
    inserts.push_back(&i);
  }
  // Stable, so that texts inserted at one offset stay in call order.
  std::stable_sort(inserts.begin(), inserts.end(),
                   [](const Insertion* a, const Insertion* b) { return a->position < b->position; });
  {
    size_t r = 0;
    for (const Insertion* i : inserts) {
      while (r < spans.size() && spans[r]->end <= i->position) ++r;
      // Spans that end at or before the position have been skipped, so a span that starts before
      // it holds it strictly inside. For 2..4, positions 2 and 4 pass and 3 fails.
      if (r < spans.size() && spans[r]->start < i->position) return Error("append_left: unexpected split error");
    }
  }

  Printer printer(source_);
  const auto end = static_cast<uint32_t>(length);
  uint32_t pos = 0;
  size_t r = 0;
  size_t n = 0;
  // Insertions at `pos` go first, then a replacement, then a copy up to the next edit. The checks
  // above ensure that no pending edit lies behind `pos`.
  while (true) {
    while (n < inserts.size() && inserts[n]->position == pos) printer.insert(inserts[n++]->text);
    if (r < spans.size() && spans[r]->start == pos) {
      const Replacement& span = *spans[r++];
      printer.replace(span.text, span.start, span.end);
      pos = span.end;
      continue;
    }
    // Tested after the edits, so that insertions and empty spans at the very end are still
    // written.
    if (pos == end) break;
    uint32_t next = end;
    if (r < spans.size()) next = std::min(next, spans[r]->start);
    if (n < inserts.size()) next = std::min(next, inserts[n]->position);
    printer.copy(pos, next);
    pos = next;
  }
  return printer.finish();
}

std::string source_map_json(std::string_view mappings, std::string_view source_name, std::string_view content) {
  std::string out;
  // The fixed text and the quotes take 75 bytes; the rest leaves a little room for escapes.
  out.reserve(content.size() + mappings.size() + source_name.size() + 96);
  out.append(R"({"version":3,"sources":[)");
  append_json_string(out, source_name);
  out.append(R"(],"sourcesContent":[)");
  append_json_string(out, content);
  out.append(R"(],"names":[],"mappings":)");
  append_json_string(out, mappings);
  out.push_back('}');
  return out;
}

}  // namespace korvo::sourcemap
