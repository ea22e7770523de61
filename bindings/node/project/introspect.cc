// The introspection methods of `Compiler`.
#include "bindings/node/project/compiler.h"

namespace korvo::node {
namespace {

constexpr ClassProperty kProperties[] = {
    KORVO_COMPILER_METHOD_NOT_BUILT("diagnostics"),
    KORVO_COMPILER_METHOD_NOT_BUILT("inspectFileSource"),
    KORVO_COMPILER_METHOD_NOT_BUILT("inspectUsageRequirements"),
    KORVO_COMPILER_METHOD_NOT_BUILT("resolveUtilityValue"),
    KORVO_COMPILER_METHOD_NOT_BUILT("sources"),
    KORVO_COMPILER_METHOD_NOT_BUILT("suggestSemanticTokens"),
    KORVO_COMPILER_METHOD_NOT_BUILT("suggestTokens"),
    KORVO_COMPILER_METHOD_NOT_BUILT("summary"),
};

}  // namespace

std::span<const ClassProperty> compiler_introspect_properties() { return kProperties; }

}  // namespace korvo::node
