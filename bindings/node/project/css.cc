// The CSS output methods of `Compiler`.
#include "bindings/node/project/compiler.h"

namespace korvo::node {
namespace {

constexpr ClassProperty kProperties[] = {
    KORVO_COMPILER_METHOD_NOT_BUILT("compile"),
    KORVO_COMPILER_METHOD_NOT_BUILT("getKeyframeCss"),
    KORVO_COMPILER_METHOD_NOT_BUILT("getLayerCss"),
    KORVO_COMPILER_METHOD_NOT_BUILT("getSplitCss"),
    KORVO_COMPILER_METHOD_NOT_BUILT("writeCss"),
    KORVO_COMPILER_METHOD_NOT_BUILT("writeLayerCss"),
    KORVO_COMPILER_METHOD_NOT_BUILT("writeSplitCss"),
};

}  // namespace

std::span<const ClassProperty> compiler_css_properties() { return kProperties; }

}  // namespace korvo::node
