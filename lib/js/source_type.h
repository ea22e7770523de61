// What kind of source a file is (language, module goal, JSX) and the parse options.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace korvo::js {

enum class Language : uint8_t { JavaScript, TypeScript, TypeScriptDeclaration };

// Unambiguous parses as a module and falls back to a script when the text has no
// module syntax and only parses as one. CommonJS is a script whose top level may
// `return`, and which may still use import/export syntax as TypeScript allows.
enum class ModuleKind : uint8_t { Script, Module, Unambiguous, CommonJS };

struct SourceType {
  Language language = Language::JavaScript;
  ModuleKind module_kind = ModuleKind::Module;
  bool jsx = false;

  bool is_typescript() const { return language != Language::JavaScript; }
  bool is_declaration() const { return language == Language::TypeScriptDeclaration; }
  bool operator==(const SourceType&) const = default;

  static SourceType javascript(ModuleKind kind = ModuleKind::Module, bool jsx = true) {
    return {Language::JavaScript, kind, jsx};
  }
  static SourceType typescript(ModuleKind kind = ModuleKind::Module, bool jsx = false) {
    return {Language::TypeScript, kind, jsx};
  }
  static SourceType declaration() { return {Language::TypeScriptDeclaration, ModuleKind::Unambiguous, false}; }
};

// The source type a file's name gives: .js .mjs .cjs .jsx (JavaScript, JSX on),
// .ts .mts .cts (TypeScript), .tsx, and .d.ts .d.mts .d.cts (declarations).
// Nothing for other names.
std::optional<SourceType> source_type_for_path(std::string_view path);

struct ParseOptions {
  // Keep `(x)` as a ParenthesizedExpression node; off, the parentheses vanish.
  bool preserve_parens = true;
  // A `return` outside any function is allowed (Astro frontmatter).
  bool allow_return_outside_function = false;
  // Every span is shifted by this much: the text is a chunk of a larger file.
  uint32_t base_offset = 0;
  // Keep the token list in the result.
  bool collect_tokens = false;
  // A NUL byte follows the text, as in a std::string: it is read in place
  // rather than through a copy.
  bool nul_after_text = false;
};

}  // namespace korvo::js
