// The cross-file host that a compiler installs into its extraction settings:
// the module resolver, the file system every cross-file read goes through,
// and the module and star-export caches that live as long as the compiler.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/extractor/cross_file.h"
#include "lib/extractor/cross_file_host.h"
#include "lib/resolver/file_system.h"
#include "lib/resolver/resolver.h"

namespace korvo::extractor {

// The resolver settings of the host: TypeScript sources before build output,
// `.js` imports that name `.ts` files, the governing tsconfig per importing
// file, and no export conditions besides "default".
resolver::ResolveOptions default_resolve_extensions();

// The file names an import specifier may stand for, for finding a stored file
// that a relative import names.
std::vector<std::string> import_extension_candidates(std::string_view specifier);

// A kept answer that found nothing, with the round in which what it looked
// for was last found missing.
struct ImportNotFound {
  mutable std::atomic<uint64_t> checked_round{0};
};
// A kept answer of the host's resolution.
struct ImportAnswer {
  std::shared_ptr<const std::string> path;          // null when it does not resolve
  std::shared_ptr<const ImportNotFound> not_found;  // with a null path
};

class ResolverHost final : public CrossFileHost, public ModuleHost {
 public:
  explicit ResolverHost(std::shared_ptr<const resolver::FileSystem> fs = resolver::os_file_system(),
                        resolver::ResolveOptions options = default_resolve_extensions());

  CrossFileResolution lookup_export(CrossFileContext& context, const LookupRequest& request) override;
  std::optional<std::string> resolve_specifier(std::string_view importer, std::string_view specifier) override;
  std::shared_ptr<const std::string> resolve_specifier_shared(std::string_view importer,
                                                              std::string_view specifier) override;
  std::optional<std::string> host_canonicalize_path(std::string_view path) override;
  bool name_may_be_link(std::string_view path) override;
  std::optional<std::vector<std::string>> resolve_dependencies(std::string_view importer,
                                                               std::string_view specifier) override;
  void clear_resolver_cache() override;
  void begin_round() override { round_.fetch_add(1, std::memory_order_relaxed); }
  bool import_resolves(std::string_view importer, std::string_view specifier) override {
    return resolve_import_path(importer, specifier) != nullptr;
  }
  uint64_t resolution_generation() override { return resolver_.cache_epoch(); }
  std::optional<ImporterFolder> importer_folder(std::string_view importer) override;
  std::shared_ptr<const std::string> resolve_from_folder_file(std::string_view importer,
                                                              std::string_view specifier) override;
  bool looks_up_in_state() const override { return true; }
  size_t host_cache_len() override;

  std::optional<std::string> read_module_text(std::string_view path) override;
  std::shared_ptr<const std::string> resolve_import_path(std::string_view importer, std::string_view specifier) override;
  ModuleCache& module_cache() override { return modules_; }
  StarIndexCache& star_index_cache() override { return star_indexes_; }

 private:
  bool is_file(std::string_view path) const;

  // The resolved text of (importer folder, specifier), memoised in front of
  // the resolver, which would rebuild its key and copy its answer each time.
  // Null when it does not resolve.
  std::shared_ptr<const std::string> memo_resolve(bool importer_is_file, std::string_view importer,
                                                  std::string_view specifier);
  // Out of line: a memo hit is the common case.
  [[gnu::noinline]] ImportAnswer resolve_unmemoised(bool importer_is_file, std::string_view importer,
                                                  std::string_view specifier);
  Result<resolver::Resolution> resolve_as(bool importer_is_file, std::string_view importer,
                                          std::string_view specifier, resolver::ResolveContext* probe = nullptr);
  // Whether what the answer `not_found` looked for is still missing, asked of
  // the file system once per round. Out of line: most answers are found ones.
  [[gnu::noinline]] bool still_not_found(bool importer_is_file, std::string_view importer, std::string_view specifier,
                                         const ImportNotFound& not_found, uint64_t round);

  std::shared_ptr<const resolver::FileSystem> fs_;
  resolver::Resolver resolver_;
  resolver::ConcurrentMap<ImportAnswer> import_paths_;
  std::atomic<uint64_t> round_{1};
  ModuleCache modules_;
  StarIndexCache star_indexes_;
};

}  // namespace korvo::extractor
