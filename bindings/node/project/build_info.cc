// The build information methods of `Compiler`.
#include "bindings/node/project/compiler.h"

namespace korvo::node {
namespace {

constexpr ClassProperty kProperties[] = {
    KORVO_COMPILER_METHOD_NOT_BUILT("applyBuildInfo"),
    KORVO_COMPILER_METHOD_NOT_BUILT("buildInfoSchemaVersion"),
    KORVO_COMPILER_METHOD_NOT_BUILT("serializeBuildInfo"),
};

}  // namespace

std::span<const ClassProperty> compiler_build_info_properties() { return kProperties; }

}  // namespace korvo::node
