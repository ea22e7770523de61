// The file store, path and scan methods of `Compiler`.
#include "bindings/node/project/compiler.h"

namespace korvo::node {
namespace {

constexpr ClassProperty kProperties[] = {
    KORVO_COMPILER_METHOD_NOT_BUILT("affectedFiles"),
    KORVO_COMPILER_METHOD_NOT_BUILT("clear"),
    KORVO_COMPILER_METHOD_NOT_BUILT("designSystemImportSelections"),
    KORVO_COMPILER_METHOD_NOT_BUILT("dirname"),
    KORVO_COMPILER_METHOD_NOT_BUILT("exists"),
    KORVO_COMPILER_METHOD_NOT_BUILT("extractFileSource"),
    KORVO_COMPILER_METHOD_NOT_BUILT("fileManifest"),
    KORVO_COMPILER_METHOD_NOT_BUILT("getFile"),
    KORVO_COMPILER_METHOD_NOT_BUILT("isEmpty"),
    KORVO_COMPILER_METHOD_NOT_BUILT("isSourceFile"),
    KORVO_COMPILER_METHOD_NOT_BUILT("joinPath"),
    KORVO_COMPILER_METHOD_NOT_BUILT("parseFile"),
    KORVO_COMPILER_METHOD_NOT_BUILT("parseFileSource"),
    KORVO_COMPILER_METHOD_NOT_BUILT("parseFiles"),
    KORVO_COMPILER_METHOD_NOT_BUILT("readFile"),
    KORVO_COMPILER_METHOD_NOT_BUILT("realpath"),
    KORVO_COMPILER_METHOD_NOT_BUILT("refreshFile"),
    KORVO_COMPILER_METHOD_NOT_BUILT("refreshFileSource"),
    KORVO_COMPILER_METHOD_NOT_BUILT("removeFile"),
    KORVO_COMPILER_METHOD_NOT_BUILT("resolvePath"),
    KORVO_COMPILER_METHOD_NOT_BUILT("resolveSourcePath"),
    KORVO_COMPILER_METHOD_NOT_BUILT("resolveSourcePaths"),
    KORVO_COMPILER_METHOD_NOT_BUILT("scan"),
};

}  // namespace

std::span<const ClassProperty> compiler_files_properties() { return kProperties; }

}  // namespace korvo::node
