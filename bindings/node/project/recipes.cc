// The recipe and atom methods of `Compiler`.
#include "bindings/node/project/compiler.h"

namespace korvo::node {
namespace {

constexpr ClassProperty kProperties[] = {
    KORVO_COMPILER_METHOD_NOT_BUILT("atoms"),
    KORVO_COMPILER_METHOD_NOT_BUILT("encodedRecipes"),
    KORVO_COMPILER_METHOD_NOT_BUILT("recipes"),
    KORVO_COMPILER_METHOD_NOT_BUILT("slotRecipes"),
    KORVO_COMPILER_METHOD_NOT_BUILT("staticPatternAtoms"),
};

}  // namespace

std::span<const ClassProperty> compiler_recipes_properties() { return kProperties; }

}  // namespace korvo::node
