// Components that a file declares with a JSX factory
// (`const Button = styled("button", {...})`), which JSX elements then use.
#pragma once

#include <cstdint>
#include <string>

#include "absl/container/flat_hash_map.h"
#include "lib/extractor/eval_value.h"
#include "lib/extractor/matchers.h"

namespace korvo::extractor {

struct FactoryComponent {
  std::string factory;  // the factory's imported name (`styled` for `import { styled as s }`)
  std::string element;  // the element it renders
  EvalProperties base;  // inherited base first, then the style configuration's `base`
  EvalProperties default_props;
  uint32_t symbol = UINT32_MAX;  // the declared binding's symbol
};

// By declared name; owned by the JSX stage of one file.
using FactoryComponentTable = TextMap<FactoryComponent>;

}  // namespace korvo::extractor
