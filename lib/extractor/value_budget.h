// What static evaluation may build in one file. Copies of constants and joined
// texts are charged by their size (values and text bytes), so that constants
// built from an earlier constant used twice stop growing at the budget instead
// of doubling with every line.
#pragma once

#include <cstdint>

#include "lib/extractor/eval_value.h"
#include "lib/literal/literal_value.h"

namespace korvo::extractor {

class ValueBudget {
 public:
  // Far above what real files build (a large theme object copied a few dozen
  // times), small enough that the largest value stays in the tens of megabytes.
  static constexpr uint64_t kUnits = uint64_t{1} << 21;

  // False, and nothing left, when `units` are more than what is left.
  bool charge(uint64_t units) {
    if (units > left_) {
      left_ = 0;
      exhausted_ = true;
      return false;
    }
    left_ -= units;
    return true;
  }
  bool exhausted() const { return exhausted_; }

 private:
  uint64_t left_ = kUnits;
  bool exhausted_ = false;
};

// One per value (entry keys and texts by their bytes), counted up to `limit`:
// a larger value answers a number past it without being walked whole.
uint64_t literal_units(const literal::LiteralValue& value, uint64_t limit = ValueBudget::kUnits + 1);
uint64_t eval_units(const EvalValue& value, uint64_t limit = ValueBudget::kUnits + 1);

}  // namespace korvo::extractor
