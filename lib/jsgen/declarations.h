// Isolated declarations: the declaration-file text of a TypeScript module,
// made from its own text alone (no type checker). Annotations, type
// parameters and type declarations are copied from their exact spans; the
// types of unannotated constants are inferred only where the initializer
// says them plainly (literals, object and array literals, `as`, references).
// What cannot be declared that way is an error, never a silent gap.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvo::jsgen {

struct Declarations {
  std::string text;
  // Parse errors and the declarations that need an annotation, with offsets.
  std::vector<std::string> errors;
};

Declarations isolated_declarations(std::string_view typescript);

}  // namespace korvo::jsgen
