// The design-system manifest methods of `Compiler`.
#include "bindings/node/project/compiler.h"

namespace korvo::node {
namespace {

constexpr ClassProperty kProperties[] = {
    KORVO_COMPILER_METHOD_NOT_BUILT("createDesignSystemManifest"),
    KORVO_COMPILER_METHOD_NOT_BUILT("designSystemManifestSchemaVersion"),
};

}  // namespace

std::span<const ClassProperty> compiler_design_system_properties() { return kProperties; }

}  // namespace korvo::node
