// The module printer: one code module becomes the text of a TypeScript file,
// or of a JavaScript file and a declaration file, and those texts become the
// generated files of an artifact under the names the output extension gives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/codegen/code_model.h"
#include "lib/codegen/graph.h"
#include "lib/config/user_config.h"

namespace korvo::codegen {

using config::OutExtension;

enum class OutputKind : uint8_t { kTs, kJs, kDts };

struct GeneratedFile {
  ChangeKeySet dependencies;
  std::string path;  // relative to the output folder, with its extension
  std::string code;  // trimmed: no final line break
  bool operator==(const GeneratedFile&) const = default;
};

// The files of one artifact, and what went wrong while printing them: a text
// of the generator's that does not parse as TypeScript, whose JavaScript or
// declarations could therefore not be written.
struct ArtifactFiles {
  std::vector<GeneratedFile> files;
  std::vector<std::string> problems;
};

struct ModuleOutputs {
  std::optional<std::string> ts;
  std::optional<std::string> js;
  std::optional<std::string> dts;
};

// "js", "mjs" or "ts".
std::string_view out_extension_text(OutExtension extension);
// "d.mts" for mjs with forced extensions, else "d.ts".
std::string_view declaration_extension(OutExtension extension, bool force_import_extension);

// Prints `module` under `stem` and appends its files: one "{stem}.ts" (even
// when empty) for ts; for js and mjs the JavaScript file and the declaration
// file, each only when its text is not empty. Every file carries `dependencies`.
void push_module_files(ArtifactFiles& out, std::string_view stem, const CodeModule& module, OutExtension extension,
                       bool force_import_extension, ChangeKeySet dependencies);

// `problems` (optional) receives one line per text that could not be erased
// or declared.
ModuleOutputs print_module_outputs(const CodeModule& module, OutExtension extension, bool force_import_extension,
                                   std::vector<std::string>* problems = nullptr);
std::string print_module(const CodeModule& module, OutputKind kind, bool force_import_extension, OutExtension extension,
                         std::vector<std::string>* problems = nullptr);

// The parts of print_module, each in TypeScript syntax unless told otherwise.
std::string print_import(const CodeImport& import, OutputKind kind, bool force_import_extension,
                         OutExtension extension);
std::string print_module_reference(std::string_view source, bool type_only, OutputKind kind,
                                   bool force_import_extension, OutExtension extension);
std::string print_expr(const CodeExpr& expr);
std::string print_ts_type(const CodeType& type);
std::string print_params(const std::vector<CodeParam>& params, OutputKind kind);
std::string print_block_body(const CodeBlock& block);
std::string print_jsdoc(const JsDoc& doc);
std::string print_type_member(const CodeMember& member);
// Two spaces before every non-empty line.
std::string indent_block(std::string_view text);
// Keeps the names whose local binding occurs as a whole word in one of `texts`.
std::vector<CodeImport> prune_unused_imports(const std::vector<CodeImport>& imports,
                                             const std::vector<std::string>& texts);
// Whether `word` occurs in `text` with no identifier character on either side.
bool contains_whole_word(std::string_view text, std::string_view word);

}  // namespace korvo::codegen
