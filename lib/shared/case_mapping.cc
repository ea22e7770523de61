/*
 * Finds a character's upper case by binary search, first among the multi-character specials and
 * then among the runs of constant offset.
 */
#include "lib/shared/case_mapping.h"

#include <algorithm>
#include <iterator>

namespace korvo {
namespace {
#include "lib/shared/uppercase_table.inc"
}  // namespace

std::span<const UpperRun> upper_case_runs() { return kUpperRuns; }
std::span<const UpperSpecial> upper_case_specials() { return kUpperSpecials; }

size_t full_upper_case(char32_t c, char32_t out[3]) {
  const auto* special = std::lower_bound(std::begin(kUpperSpecials), std::end(kUpperSpecials), c,
                                         [](const UpperSpecial& s, char32_t v) { return s.cp < v; });
  if (special != std::end(kUpperSpecials) && special->cp == c) {
    size_t n = 0;
    while (n < 3 && special->out[n] != 0) {
      out[n] = special->out[n];
      ++n;
    }
    return n;
  }
  // This finds the first run that starts after c, so the run before it is the only one that can
  // hold c.
  const auto* run = std::upper_bound(std::begin(kUpperRuns), std::end(kUpperRuns), c,
                                     [](char32_t v, const UpperRun& r) { return v < r.first; });
  out[0] = c;
  if (run == std::begin(kUpperRuns)) return 1;
  --run;
  // In a run from 257 with stride 2 and offset -1, 259 gives 258, while 258 is off the stride and
  // stays itself.
  if (c <= run->last && (c - run->first) % run->stride == 0) {
    out[0] = static_cast<char32_t>(static_cast<int64_t>(c) + run->offset);
  }
  return 1;
}

}  // namespace korvo
