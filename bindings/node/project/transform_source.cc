// The source transform methods of `Compiler`.
#include "bindings/node/project/compiler.h"

namespace korvo::node {
namespace {

constexpr ClassProperty kProperties[] = {
    KORVO_COMPILER_METHOD_NOT_BUILT("transformSource"),
};

}  // namespace

std::span<const ClassProperty> compiler_transform_source_properties() { return kProperties; }

}  // namespace korvo::node
