// Atoms listed in one canonical order (property, conditions, value text), so
// that equal atom sets always give equal lists to the callers that show them.
#pragma once

#include <string>
#include <vector>

#include "lib/encoder/atom.h"
#include "lib/shared/json.h"

namespace korvo::encoder {

// One atom as a listing shows it; the important flag is not carried.
struct AtomRecord {
  std::string prop;
  Json value;
  std::vector<std::string> conditions;
};

// Null and booleans as they are; a number whose text is an optional sign and
// digits that fit 64 bits as that integer, else a finite decimal as a float,
// else its text; a string or token value as its text.
Json utility_value_key(const AtomValue& value);

// One entry per atom, sorted stably by property, then conditions element by
// element (a prefix first), then the value's kind letter and text, bytewise.
std::vector<AtomRecord> collect_sorted_entries(const AtomSet& atoms);

}  // namespace korvo::encoder
