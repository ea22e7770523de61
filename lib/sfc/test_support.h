// Helpers for the splitter tests: expected masks built by overlaying text on the
// blank copy, and the mask rules checked on every lowered fixture.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/sfc/markup.h"

namespace korvo::sfc::testing {

// The blank copy of `source` with each (offset, text) written over it.
inline std::string overlay(std::string_view source, std::vector<std::pair<size_t, std::string_view>> puts,
                           bool trailing_bracket = false) {
  std::string mask = blank_mask(source);
  for (auto [offset, text] : puts) mask.replace(offset, text.size(), text);
  if (trailing_bracket) mask.push_back(']');
  return mask;
}

// The offset of the `nth` occurrence of `needle` in `source`.
inline size_t at(std::string_view source, std::string_view needle, int nth = 0) {
  size_t p = source.find(needle);
  while (nth-- > 0 && p != std::string_view::npos) p = source.find(needle, p + 1);
  EXPECT_NE(p, std::string_view::npos) << needle;
  return p;
}

inline void expect_mask_rules(std::string_view source, std::string_view text, MaskCheck rules = {}) {
  auto bad = find_mask_violation(source, text, rules);
  EXPECT_FALSE(bad.has_value()) << "mask breaks its rules at offset " << *bad << "\nsource: " << source
                                << "\nmask:   " << text;
}

}  // namespace korvo::sfc::testing
