// Placeholder answers of the scope unit until it lands: no tables, no side
// results, no symbols.
#include "lib/extractor/later_stages.h"

namespace korvo::extractor {

// Frees nothing, which fits build_scope_tables below: it hands out no table that would need
// freeing.
void ScopeTablesDeleter::operator()(ScopeTables*) const {}
// The handle is null, so a caller has to test it before it can form the ScopeTables reference that
// the functions below take.
ScopeTablesPtr build_scope_tables(const ScopeTablesInput&) { return nullptr; }
Diagnostics take_scope_diagnostics(ScopeTables&) { return {}; }
std::vector<TokenReference> take_token_references(ScopeTables&) { return {}; }
std::vector<ScopeRecipeCall> take_recipe_calls(ScopeTables&) { return {}; }
std::vector<FileDependency> take_file_dependencies(ScopeTables&) { return {}; }
std::vector<UnresolvedImport> take_unresolved_imports(ScopeTables&) { return {}; }
std::vector<CallBinding> collect_call_bindings(const js::Program&, ScopeTables&, const CallSpanSet&) { return {}; }
// The return type keeps "no answer" apart from an empty list of spans; this is the former.
std::optional<std::vector<Span>> module_binding_reference_spans(const ScopeTables&, std::string_view) {
  return std::nullopt;
}
std::optional<uint32_t> reference_symbol(const ScopeTables&, uint32_t) { return std::nullopt; }
bool is_import_symbol(const ScopeTables&, uint32_t) { return false; }

}  // namespace korvo::extractor
