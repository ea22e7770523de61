// The one interface through which extraction reaches other modules: exported
// binding lookups, specifier resolution and path canonicalisation. The
// compiler installs an implementation; without one nothing is resolved across
// files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lib/extractor/scope_records.h"
#include "lib/literal/literal_value.h"

namespace korvo::tokens {
class DesignTokenDictionary;
}

namespace korvo::extractor {

struct ExtractorConfig;
struct CrossFileContext;
struct PureFunction;
struct BindingValue;

struct LookupRequest {
  std::string_view importer;     // the importing file's path
  std::string_view specifier;    // as written
  std::string_view export_name;  // as written in the import specifier
  std::optional<std::string_view> name_prefix;
  const ExtractorConfig* config = nullptr;
  const tokens::DesignTokenDictionary* tokens = nullptr;
};

// The value of one exported binding.
struct ExportValue {
  struct Value {
    literal::LiteralValue value;
  };
  // The evaluated value of the binding's tree with its literal value, when the
  // two differ or the tree still has unresolved parts.
  struct Pair {
    literal::LiteralValue evaluated;
    std::optional<literal::LiteralValue> binding;
  };
  struct Function {
    std::shared_ptr<const PureFunction> function;
  };
  // A binding initialised by an imported `cva` or `sva` with a static definition.
  struct RecipeCall {
    std::string kind;  // "cva" or "sva"
    literal::LiteralValue config;
  };
  struct Symbol {
    std::shared_ptr<const BindingValue> value;
  };

  std::variant<Value, Pair, Function, RecipeCall, Symbol> v;
};

// One lookup's answer; it lists what was tried even when it has no value.
struct CrossFileResolution {
  std::optional<uint64_t> content_hash;  // of the file at `path`; none when unreadable
  std::vector<FileDependency> dependencies;
  std::vector<UnresolvedImport> unresolved;
  // The module that answered, shared with the caches that found it; null when nothing resolved.
  std::shared_ptr<const std::string> path;
  std::optional<ExportValue> value;
  // The module has no value for any name and passes none on: asked for
  // another name from the same import, with the extraction's state as it
  // stands, it answers alike.
  bool alike = false;
};

// Every path returned is text with forward slashes. No operation fails: what
// cannot be done gives an absent result.
class CrossFileHost {
 public:
  virtual ~CrossFileHost() = default;

  virtual CrossFileResolution lookup_export(CrossFileContext& context, const LookupRequest& request) = 0;
  // The file `specifier` names when imported from the existing file `importer`,
  // with its query and fragment.
  virtual std::optional<std::string> resolve_specifier(std::string_view importer, std::string_view specifier) = 0;
  // As resolve_specifier; a host that keeps its answers may share one instead of copying it.
  virtual std::shared_ptr<const std::string> resolve_specifier_shared(std::string_view importer,
                                                                      std::string_view specifier) {
    std::optional<std::string> path = resolve_specifier(importer, specifier);
    return path ? std::make_shared<const std::string>(std::move(*path)) : nullptr;
  }
  // The canonical path; for a missing file, its canonical folder joined with its name.
  virtual std::optional<std::string> host_canonicalize_path(std::string_view path) = 0;
  // Whether the last component of `path` may be a symbolic link: only then may
  // its canonical path end in another name. A host that cannot tell says it may.
  virtual bool name_may_be_link(std::string_view path) { return true; }
  // None when the specifier resolves; else the paths looked for and not found.
  virtual std::optional<std::vector<std::string>> resolve_dependencies(std::string_view importer,
                                                                       std::string_view specifier) = 0;
  // Empties the resolver's caches; the module caches stay.
  virtual void clear_resolver_cache() = 0;
  // Starts a round of asking: a file may have been created since the last
  // one, so a kept answer that found nothing is checked again, once per
  // round, when next asked.
  virtual void begin_round() {}
  // Whether `specifier` imported from `importer` resolves now.
  virtual bool import_resolves(std::string_view importer, std::string_view specifier) {
    return !resolve_dependencies(importer, specifier).has_value();
  }
  // Changes whenever clear_resolver_cache does; while it holds, resolve_specifier and the
  // module loading's resolution answer alike for an absolute importer path. 0: the host
  // cannot tell.
  virtual uint64_t resolution_generation() { return 0; }
  // How resolve_specifier_shared answers an importer whose answers it keeps by
  // folder: while resolution_generation holds, one specifier gives every
  // existing file of the folder one answer, and any other importer null.
  struct ImporterFolder {
    std::string_view folder;  // a part of the importer's path
    bool is_file = false;
  };
  // None when the host does not answer `importer` so.
  virtual std::optional<ImporterFolder> importer_folder(std::string_view importer) { return std::nullopt; }
  // resolve_specifier_shared for an importer that importer_folder found to be an existing file.
  virtual std::shared_ptr<const std::string> resolve_from_folder_file(std::string_view importer,
                                                                      std::string_view specifier) {
    return resolve_specifier_shared(importer, specifier);
  }
  // Whether lookup_export is extractor::lookup_export over this host, so that a
  // caller may answer a lookup from the state as that function would.
  virtual bool looks_up_in_state() const { return false; }
  virtual size_t host_cache_len() = 0;
};

}  // namespace korvo::extractor
