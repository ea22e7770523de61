#include "lib/extractor/resolver_host.h"

#include <utility>

#include "lib/fs/path.h"
#include "lib/resolver/path.h"
#include "lib/shared/utf8.h"

namespace korvo::extractor {
namespace {

constexpr std::string_view kExtensions[] = {".tsx", ".ts", ".mts", ".cts", ".jsx", ".mjs", ".cjs", ".js", ".json"};

// The resolver reads "" as no folder at all; a bare file name lives in the current one.
std::string_view folder_for_resolver(std::string_view dir) { return dir.empty() ? std::string_view(".") : dir; }

std::shared_ptr<const std::string> resolution_text(const Result<resolver::Resolution>& resolved) {
  if (!resolved) return nullptr;
  return std::make_shared<const std::string>(fs::into_slash_string(resolved->full_path()));
}

// The answer a thread's memo lookup gave last: an importer's imports are
// mostly resolved one after another, and so are those of files in one folder.
struct LastAnswer {
  uint64_t epoch = 0;
  bool importer_is_file = false;
  std::string dir;
  std::string specifier;
  ImportAnswer answer;
  std::string key;  // the memo's key, built only when the last answer is another
};
thread_local LastAnswer last_answer;

// The last component of a path; none when it names no file ("", ".", "..", the root).
std::optional<std::string_view> file_name_of(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  const size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return name;
}

}  // namespace

resolver::ResolveOptions default_resolve_extensions() {
  resolver::ResolveOptions options;
  options.extensions.assign(std::begin(kExtensions), std::end(kExtensions));
  options.extension_alias = {{".js", {".ts", ".tsx", ".js", ".jsx"}},
                             {".jsx", {".tsx", ".jsx"}},
                             {".mjs", {".mts", ".mjs"}},
                             {".cjs", {".cts", ".cjs"}}};
  options.condition_names.clear();
  options.exports_field = "exports";
  options.imports_field = "imports";
  options.main_fields = {"main"};
  options.main_files = {"index"};
  options.modules = {"node_modules"};
  const std::vector<std::string>& node_path = resolver::node_path_folders();
  options.modules.insert(options.modules.end(), node_path.begin(), node_path.end());
  options.tsconfig = resolver::TsconfigDiscovery::Auto;
  return options;
}

std::vector<std::string> import_extension_candidates(std::string_view specifier) {
  auto with_stem = [&](size_t cut, std::initializer_list<std::string_view> extensions) {
    const std::string_view stem = specifier.substr(0, specifier.size() - cut);
    std::vector<std::string> out;
    for (std::string_view ext : extensions) out.push_back(std::string(stem) + std::string(ext));
    return out;
  };
  auto ends_with = [&](std::string_view suffix) { return specifier.ends_with(suffix); };
  // ".mjs" and ".cjs" are tested on their own, so they never count as ".js".
  if (ends_with(".mjs")) return with_stem(4, {".mts", ".mjs"});
  if (ends_with(".cjs")) return with_stem(4, {".cts", ".cjs"});
  if (ends_with(".jsx")) return with_stem(4, {".tsx", ".jsx"});
  if (ends_with(".js")) return with_stem(3, {".ts", ".tsx", ".js", ".jsx"});
  std::vector<std::string> out;
  out.reserve(1 + 2 * std::size(kExtensions));
  out.emplace_back(specifier);
  for (std::string_view ext : kExtensions) out.push_back(std::string(specifier) + std::string(ext));
  for (std::string_view ext : kExtensions) out.push_back(std::string(specifier) + "/index" + std::string(ext));
  return out;
}

ResolverHost::ResolverHost(std::shared_ptr<const resolver::FileSystem> fs, resolver::ResolveOptions options)
    : fs_(std::move(fs)), resolver_(std::move(options), fs_) {}

bool ResolverHost::is_file(std::string_view path) const { return resolver_.kind(path) == resolver::FileKind::File; }

CrossFileResolution ResolverHost::lookup_export(CrossFileContext& context, const LookupRequest& request) {
  return extractor::lookup_export(*this, context, request);
}

Result<resolver::Resolution> ResolverHost::resolve_as(bool importer_is_file, std::string_view importer,
                                                     std::string_view specifier, resolver::ResolveContext* probe) {
  if (importer_is_file) return resolver_.resolve_file(importer, specifier, probe);
  return resolver_.resolve_with_tsconfig(folder_for_resolver(*parent_directory(importer)), specifier, nullptr, probe);
}

ImportAnswer ResolverHost::resolve_unmemoised(bool importer_is_file, std::string_view importer,
                                              std::string_view specifier) {
  if (!importer_is_file && !parent_directory(importer)) return {};
  if (std::shared_ptr<const std::string> path = resolution_text(resolve_as(importer_is_file, importer, specifier))) {
    return {std::move(path), nullptr};
  }
  auto not_found = std::make_shared<ImportNotFound>();
  not_found->checked_round.store(round_.load(std::memory_order_relaxed), std::memory_order_relaxed);
  return {nullptr, std::move(not_found)};
}

bool ResolverHost::still_not_found(bool importer_is_file, std::string_view importer, std::string_view specifier,
                                   const ImportNotFound& not_found, uint64_t round) {
  // Walked again over the kept facts, which the answer was found from, to list
  // what it looked for; only those paths are asked of the file system.
  resolver::ResolveContext probe;
  if (resolve_as(importer_is_file, importer, specifier, &probe)) return false;
  for (const std::string& path : probe.missing_dependencies()) {
    if (fs_->kind(path) != resolver::FileKind::Missing) return false;
  }
  not_found.checked_round.store(round, std::memory_order_relaxed);
  return true;
}

std::shared_ptr<const std::string> ResolverHost::memo_resolve(bool importer_is_file, std::string_view importer,
                                                              std::string_view specifier) {
  // A relative importer depends on the current folder, as in the resolver.
  const std::optional<std::string_view> dir = parent_directory(importer);
  if (!dir || !resolver::is_absolute_path(importer) || importer.find('\0') != std::string_view::npos) {
    return resolve_unmemoised(importer_is_file, importer, specifier).path;
  }
  // Read before the memo, so that a clear in between leaves the answer stale.
  const uint64_t epoch = resolver_.cache_epoch();
  LastAnswer& last = last_answer;
  if (last.epoch != epoch || last.importer_is_file != importer_is_file || last.dir != *dir ||
      last.specifier != specifier) {
    std::string& key = last.key;
    key.clear();
    key.push_back(importer_is_file ? 'f' : 'd');
    key.append(*dir);
    key.push_back('\0');
    key.append(specifier);
    std::optional<ImportAnswer> hit = import_paths_.find(key);
    last.answer =
        hit ? std::move(*hit) : import_paths_.insert(key, resolve_unmemoised(importer_is_file, importer, specifier));
    last.epoch = epoch;
    last.importer_is_file = importer_is_file;
    last.dir.assign(*dir);
    last.specifier.assign(specifier);
  }
  const ImportNotFound* not_found = last.answer.not_found.get();
  if (not_found == nullptr) return last.answer.path;
  const uint64_t round = round_.load(std::memory_order_relaxed);
  if (not_found->checked_round.load(std::memory_order_relaxed) == round ||
      still_not_found(importer_is_file, importer, specifier, *not_found, round)) {
    return nullptr;
  }
  // Something it looked for exists now: every kept fact may be stale.
  clear_resolver_cache();
  return memo_resolve(importer_is_file, importer, specifier);
}

std::optional<std::string> ResolverHost::resolve_specifier(std::string_view importer, std::string_view specifier) {
  std::shared_ptr<const std::string> path = resolve_specifier_shared(importer, specifier);
  if (!path) return std::nullopt;
  return *path;
}

std::shared_ptr<const std::string> ResolverHost::resolve_specifier_shared(std::string_view importer,
                                                                          std::string_view specifier) {
  if (!is_file(importer)) return nullptr;
  return memo_resolve(true, importer, specifier);
}

std::optional<CrossFileHost::ImporterFolder> ResolverHost::importer_folder(std::string_view importer) {
  // The importers memo_resolve keys by folder.
  const std::optional<std::string_view> dir = parent_directory(importer);
  if (!dir || !resolver::is_absolute_path(importer) || importer.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  return ImporterFolder{*dir, is_file(importer)};
}

std::shared_ptr<const std::string> ResolverHost::resolve_from_folder_file(std::string_view importer,
                                                                          std::string_view specifier) {
  return memo_resolve(true, importer, specifier);
}

std::shared_ptr<const std::string> ResolverHost::resolve_import_path(std::string_view importer,
                                                                     std::string_view specifier) {
  return memo_resolve(is_file(importer), importer, specifier);
}

std::optional<std::string> ResolverHost::host_canonicalize_path(std::string_view path) {
  const std::optional<std::string_view> dir = parent_directory(path);
  const std::optional<std::string_view> name = file_name_of(path);
  // A name that is no link adds nothing to its folder's real path, which the
  // resolver keeps, like the listing that says whether the name is a link.
  // A trailing slash makes the name's own link count, so such a path is resolved whole.
  const bool by_folder = dir && name && !path.ends_with('/') && !resolver_.may_be_link(path);
  if (!by_folder) {
    if (auto canonical = fs_->canonicalize(std::string(path))) return fs::to_slash_string(*canonical);
  }
  if (!dir) return std::nullopt;
  const std::shared_ptr<const std::string> parent = resolver_.shared_canonical(*dir);
  if (!parent) return std::nullopt;
  if (!name) return std::nullopt;
  const bool slash = parent->empty() || parent->back() != '/';
  std::string joined;
  joined.reserve(parent->size() + slash + name->size());
  joined.append(*parent);
  if (slash) joined.push_back('/');
  joined.append(*name);
  return fs::into_slash_string(std::move(joined));
}

bool ResolverHost::name_may_be_link(std::string_view path) { return resolver_.may_be_link(path); }

std::optional<std::vector<std::string>> ResolverHost::resolve_dependencies(std::string_view importer,
                                                                           std::string_view specifier) {
  const std::optional<std::string_view> dir = parent_directory(importer);
  if (!dir) return std::vector<std::string>{};
  const std::string_view folder = folder_for_resolver(*dir);
  std::shared_ptr<const resolver::Tsconfig> tsconfig;
  if (is_file(importer)) {
    if (auto found = resolver_.find_tsconfig(folder)) tsconfig = std::move(*found);
  }
  resolver::ResolveContext probe;
  if (resolver_.resolve_with_tsconfig(folder, specifier, tsconfig.get(), &probe)) return std::nullopt;
  std::vector<std::string> missing;
  missing.reserve(probe.missing_dependencies().size());
  for (const std::string& path : probe.missing_dependencies()) missing.push_back(fs::to_slash_string(path));
  return missing;
}

void ResolverHost::clear_resolver_cache() {
  // The resolver's clear ends its epoch, which the memo's answers are kept under.
  import_paths_.clear();
  resolver_.clear_cache();
}

size_t ResolverHost::host_cache_len() { return modules_.size(); }

std::optional<std::string> ResolverHost::read_module_text(std::string_view path) {
  Result<std::string> text = fs_->read_file(std::string(path));
  if (!text || !is_valid_utf8(*text)) return std::nullopt;
  return std::move(text).value();
}

}  // namespace korvo::extractor
