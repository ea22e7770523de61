// Components that a file declares with a JSX factory
// (`const Button = styled("button", {...})`), which JSX elements then use.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "absl/container/flat_hash_map.h"
#include "lib/extractor/eval_value.h"
#include "lib/extractor/matchers.h"
#include "lib/extractor/stage_state.h"
#include "lib/js/ast.h"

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

// The components that the top-level statements declare with a JSX factory
// (`styled("button", { base })`, `styled(Base, {...}, { defaultProps })`) or
// as `const` aliases of earlier ones; a name also bound by `let` or `var`
// anywhere at the top level is none.
FactoryComponentTable collect_factory_components(std::span<js::Node* const> statements, const ExtractState& state);

// The `base` of a style configuration whose only key is `base`; an empty
// configuration gives an empty base.
std::optional<EvalProperties> base_style_of(const js::Node* config, ScopeTables* scope);

}  // namespace korvo::extractor
