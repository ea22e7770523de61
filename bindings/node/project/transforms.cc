// The transform registration methods of `Compiler`.
#include "bindings/node/project/compiler.h"

namespace korvo::node {
namespace {

constexpr ClassProperty kProperties[] = {
    KORVO_COMPILER_METHOD_NOT_BUILT("registerPatternTransform"),
    KORVO_COMPILER_METHOD_NOT_BUILT("registerSourceTransform"),
    KORVO_COMPILER_METHOD_NOT_BUILT("registerUtilityTransform"),
};

}  // namespace

std::span<const ClassProperty> compiler_transforms_properties() { return kProperties; }

}  // namespace korvo::node
