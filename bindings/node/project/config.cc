// The configuration methods of `Compiler`.
#include "bindings/node/project/compiler.h"

namespace korvo::node {
namespace {

constexpr ClassProperty kProperties[] = {
    KORVO_COMPILER_METHOD_NOT_BUILT("config"),
    KORVO_COMPILER_METHOD_NOT_BUILT("configFingerprint"),
    KORVO_COMPILER_METHOD_NOT_BUILT("hasLayerDeclaration"),
    KORVO_COMPILER_METHOD_NOT_BUILT("layers"),
    KORVO_COMPILER_METHOD_NOT_BUILT("spec"),
    KORVO_COMPILER_METHOD_NOT_BUILT("stripLayerOrderStatements"),
    KORVO_COMPILER_METHOD_NOT_BUILT("tokenDictionary"),
};

}  // namespace

std::span<const ClassProperty> compiler_config_properties() { return kProperties; }

}  // namespace korvo::node
