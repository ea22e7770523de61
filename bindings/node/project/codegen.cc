// The artifact methods of `Compiler`.
#include "bindings/node/project/compiler.h"

namespace korvo::node {
namespace {

constexpr ClassProperty kProperties[] = {
    KORVO_COMPILER_METHOD_NOT_BUILT("generateAffectedArtifacts"),
    KORVO_COMPILER_METHOD_NOT_BUILT("generateArtifact"),
    KORVO_COMPILER_METHOD_NOT_BUILT("generateArtifacts"),
    KORVO_COMPILER_METHOD_NOT_BUILT("writeArtifacts"),
};

}  // namespace

std::span<const ClassProperty> compiler_codegen_properties() { return kProperties; }

}  // namespace korvo::node
