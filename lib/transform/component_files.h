// How the edits of a Vue, Svelte or Astro file keep the file whole: each one
// stays inside the run of the file's own script text it starts in (a script's
// contents or one template expression), and code that cannot see the file's
// scripts gets no helper it would have to import.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "lib/extractor/records.h"
#include "lib/transform/records.h"

namespace korvo::transform {

// Where new script text (the helper import, hoisted constants) goes: the
// start of the first import of another module, else the extraction's offset;
// in a Vue or Svelte file a place inside a script, moved to the start of the
// script the template sees when the offset is not in one. None: the file has
// no script to hold it.
std::optional<uint32_t> script_insertion(const extractor::FileExtraction& extraction);

// Whether the rewrite's text names something the file's scripts must bind.
inline bool reads_script_bindings(const Rewrite& r) {
  return r.needs_cx || r.needs_attach_recipe || r.needs_memo_recipe || r.reads_hoisted;
}

// Drops the rewrites of a component file that span more than one run of its
// script text, or read a script binding where the code cannot see one or
// where nothing could be inserted. True when any was dropped.
bool drop_foreign_rewrites(const extractor::FileExtraction& extraction, std::optional<uint32_t> insertion,
                           std::vector<Rewrite>& rewrites);

// How far an edit that starts at `start` may reach: the end of its run in a
// component file, the text's end in a script; none when `start` lies outside
// the file's script text.
std::optional<uint32_t> edit_limit(const extractor::FileExtraction& extraction, uint32_t start, size_t text_size);

}  // namespace korvo::transform
