// The project store: every parsed source file with what extraction and
// encoding made of it, the counted indexes that combine all files, the
// dependency index, restored build information and the lazily built snapshot
// slots that CSS output reads. One record, owned by its compiler.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "absl/container/btree_map.h"
#include "absl/container/btree_set.h"
#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/container/inlined_vector.h"
#include "absl/container/node_hash_map.h"
#include "lib/encoder/atom.h"
#include "lib/encoder/encode.h"
#include "lib/extractor/cross_file_host.h"
#include "lib/extractor/records.h"
#include "lib/project/atom_snapshot.h"
#include "lib/project/definition_store.h"
#include "lib/project/file_atoms.h"
#include "lib/project/file_manifest.h"
#include "lib/recipes/recipe.h"
#include "lib/shared/content_hash.h"
#include "lib/shared/diagnostic.h"
#include "lib/shared/hashed_names.h"
#include "lib/shared/json.h"
#include "lib/shared/result.h"
#include "lib/stylesheet/rule_cache.h"
#include "lib/stylesheet/sheet_input.h"
#include "lib/system/system.h"
#include "lib/system/usage_index.h"

namespace korvo::project {

using encoder::Atom;
using encoder::AtomSet;
using system::SharedSystem;

using PathSet = absl::flat_hash_set<std::string, PathHash, PathEq>;

using stylesheet::UtilityStyleKey;
using stylesheet::UtilityStyleMap;
using UtilityStyleCounts = absl::flat_hash_map<UtilityStyleKey, uint32_t>;
using TextCounts = PathMap<uint32_t>;

inline constexpr std::string_view kBuildInfoPrefix = "buildinfo:";
inline bool is_build_info_path(std::string_view path) { return path.starts_with(kBuildInfoPrefix); }

// What extraction returns beside the style usage and the store keeps as it is.
struct ExtractionLists {
  std::vector<std::string> exports;
  std::vector<extractor::ReExport> reexports;
  std::vector<std::string> star_reexports;
};

// ---------------------------------------------------------------- dependency index

using FileDependency = extractor::FileDependency;
// `importer` is the module whose import failed (the file or one it reached).
using PendingImport = extractor::UnresolvedImport;

struct PendingKey {
  std::string folder;  // the module's folder in slash form
  std::string specifier;
  bool operator==(const PendingKey&) const = default;
};
struct PendingKeyHash {
  size_t operator()(const PendingKey& k) const {
    StableHasher h;
    h.add_text(k.folder);
    h.add_text(k.specifier);
    return static_cast<size_t>(h.finish());
  }
};
using PendingKeySet = absl::flat_hash_set<PendingKey, PendingKeyHash>;

struct PendingResolution {
  std::string module_path;
  std::string specifier;
  std::vector<std::string> watched;  // as the host reported them
  PathSet importers;
};

inline constexpr uint32_t kNoImporter = UINT32_MAX;

// What a stored file's entry holds of the index: the keys it was recorded
// under, so that taking it out finds them without a map of its own.
struct ImporterEdges {
  // As the extraction reported them; their paths are the dependency keys.
  std::vector<FileDependency> dependencies;
  std::vector<PendingKey> pending_keys;
  // The importer's number in the dependency index while it has dependencies.
  uint32_t importer = kNoImporter;
};

// A file's recipe usage, held apart and only when it is not the empty record:
// most files use no recipe, and the record is a third of an entry's size.
class FileRecipeUsage {
 public:
  FileRecipeUsage() = default;
  FileRecipeUsage(const FileRecipeUsage& other)
      : usage_(other.usage_ ? std::make_unique<system::EncodedRecipes>(*other.usage_) : nullptr) {}
  FileRecipeUsage& operator=(const FileRecipeUsage& other) {
    if (this != &other) *this = FileRecipeUsage(other);
    return *this;
  }
  FileRecipeUsage(FileRecipeUsage&&) noexcept = default;
  FileRecipeUsage& operator=(FileRecipeUsage&&) noexcept = default;

  const system::EncodedRecipes& get() const { return usage_ ? *usage_ : empty(); }
  system::EncodedRecipes& edit() {
    if (!usage_) usage_ = std::make_unique<system::EncodedRecipes>();
    return *usage_;
  }
  void set(system::EncodedRecipes&& usage);
  bool held() const { return usage_ != nullptr; }

 private:
  static const system::EncodedRecipes& empty();
  std::unique_ptr<system::EncodedRecipes> usage_;
};

struct FileEntry {
  // The text that was extracted (after any source transform); empty for a
  // restored entry.
  std::shared_ptr<const std::string> source;
  FileAtoms atoms;
  FileRecipeUsage recipe_usage;
  // What the registered utility transform made of the file's atoms.
  UtilityStyleMap utility_styles;
  // Dotted paths of the token lookups that resolved to CSS variables.
  std::vector<std::string> token_refs;
  ExtractionLists extraction_lists;
  Diagnostics diagnostics;
  // The same list again, handed out when the entry is reused.
  Diagnostics report_diagnostics;
  uint64_t css_count = 0;
  uint64_t cva_count = 0;
  uint64_t sva_count = 0;
  uint64_t jsx_count = 0;
  // Of the text given to the parse, before source transforms; 0 when restored.
  uint64_t content_hash = 0;
  uint64_t generation = 0;
  bool fresh = true;
  // A refresh merged the styles of a newer text into the entry: it holds more
  // than its text makes, so a normal parse must rebuild it.
  bool merged_in_place = false;
  // Kept by the dependency index only.
  ImporterEdges edges;
};

// The recipe usage of one restored path, as build information lists it.
using StoredRecipes = system::EncodedRecipeSnapshot;

struct StaticRecipeSnapshot {
  stylesheet::EncodedRecipes recipes;
  Json static_css;  // the configuration's value it was built from
  bool with_transform = false;
  Diagnostics diagnostics;
};

struct StaticUtilityStyles {
  std::vector<Atom> pattern_atoms;
  Diagnostics diagnostics;
  Json static_css;
  UtilityStyleMap styles;
  bool with_transform = false;
};

// The paths of the importers in the dependency index by number, packed in
// one text: a cold build adds one per file that has dependencies. A number
// given back is taken again first, mostly by the same importer storing a new
// version.
class ImporterPaths {
 public:
  uint32_t take(std::string_view path);
  void give_back(uint32_t number);
  std::string_view operator[](uint32_t number) const {
    const Span& span = spans_[number];
    return std::string_view(text_).substr(span.offset, span.size);
  }
  void clear();

 private:
  struct Span {
    uint32_t offset = 0;
    uint32_t size = 0;
  };
  void compact();

  std::string text_;
  std::vector<Span> spans_;
  std::vector<uint32_t> free_;
  size_t live_bytes_ = 0;
};

struct DependencyIndex {
  // Dependency -> importer number -> the content hash it saw (none: it read
  // no text). A module such as `react` is imported by most files: each of
  // them costs a number here, not a copy of its path.
  PathMap<absl::flat_hash_map<uint32_t, std::optional<uint64_t>>> importers_by_dependency;
  ImporterPaths importer_paths;
  // Last path component -> the dependency keys that end in it.
  PathMap<uint32_t> key_names;
  absl::flat_hash_map<PendingKey, PendingResolution, PendingKeyHash> pending;
  PathMap<PendingKeySet> pending_by_watched_path;
  PathSet affected;
  // The host's resolution generation when every pending import was last
  // asked about: another one means its answers may have changed since.
  uint64_t pending_checked_generation = 0;
};

// ---------------------------------------------------------------- the store

// The atom index's node last met for each bucket of atom hashes. Most atoms
// recur, and the parse between two stored files leaves the index out of the
// cache: a file's nodes are fetched before any is compared, and an atom equal
// to its bucket's node needs no probe. Every node named is alive: a node
// leaves here before it leaves the index, and a copy names none.
class AtomNodeHints {
 public:
  static constexpr size_t kSize = 4096;
  AtomNodeHints() = default;
  AtomNodeHints(const AtomNodeHints&) {}
  AtomNodeHints& operator=(const AtomNodeHints&) {
    clear();
    return *this;
  }
  // The nodes move with their index, which leaves none behind.
  AtomNodeHints(AtomNodeHints&& other) noexcept : nodes_(other.nodes_) { other.clear(); }
  AtomNodeHints& operator=(AtomNodeHints&& other) noexcept {
    nodes_ = other.nodes_;
    other.clear();
    return *this;
  }

  // False when the bucket names no node.
  bool prefetch(uint64_t hash) const {
    const char* node = reinterpret_cast<const char*>(nodes_[hash & (kSize - 1)]);
    if (node == nullptr) return false;
    for (size_t at = 0; at < sizeof(AtomCounts::value_type); at += 64) __builtin_prefetch(node + at);
    return true;
  }
  // The index's node of an atom equal to `atom`, when its bucket names it.
  AtomCounts::value_type* find(const Atom& atom) const {
    AtomCounts::value_type* node = nodes_[atom.hash & (kSize - 1)];
    if (node == nullptr || node->first.hash != atom.hash || !(node->first == atom)) return nullptr;
    return node;
  }
  AtomCounts::value_type* find(const encoder::AtomKey& key) const {
    AtomCounts::value_type* node = nodes_[key.hash & (kSize - 1)];
    if (node == nullptr || node->first.hash != key.hash || !encoder::AtomEq::matches(node->first, key)) return nullptr;
    return node;
  }
  void note(AtomCounts::value_type* node) { nodes_[node->first.hash & (kSize - 1)] = node; }
  void forget(const AtomCounts::value_type* node) {
    AtomCounts::value_type*& slot = nodes_[node->first.hash & (kSize - 1)];
    if (slot == node) slot = nullptr;
  }
  void clear() { nodes_.fill(nullptr); }

 private:
  std::array<AtomCounts::value_type*, kSize> nodes_{};
};

struct Project {
  explicit Project(SharedSystem system);

  SharedSystem system;
  // Through it extraction reaches other modules; none when cross-file analysis is off.
  std::shared_ptr<extractor::CrossFileHost> cross_file_host;
  // Entries are large and a batch reserves room for all its paths at once:
  // nodes keep the table's empty slots small.
  absl::node_hash_map<std::string, FileEntry, PathHash, PathEq> files;
  PathMap<Diagnostics> read_failures;
  // The atom index (keys) with its counts.
  AtomCounts atom_counts;
  // Where the index last kept a node for an atom of each hash bucket. The
  // nodes are read through: every erase from `atom_counts` forgets its node first.
  AtomNodeHints atom_node_hints;
  // The index's nodes by the leaves that found them; emptied at every erase
  // from `atom_counts`.
  encoder::HeldAtomMemo held_atom_memo;
  UtilityStyleMap utility_styles;
  UtilityStyleCounts utility_style_counts;
  system::RecipeUsageIndex recipe_usage;
  // Every token reference of the stored files, counted like the atoms.
  TextCounts token_ref_counts;

  AtomSnapshot atom_snapshot;
  std::optional<StaticRecipeSnapshot> static_recipe_snapshot;
  std::optional<std::vector<std::string>> token_ref_snapshot;
  std::optional<StaticUtilityStyles> static_utility_styles;
  std::optional<UtilityStyleMap> merged_utility_styles;

  DependencyIndex dependencies;

  DefinitionMap<recipes::Recipe> config_recipes;
  DefinitionMap<recipes::SlotRecipe> config_slot_recipes;
  // The recipes that files define with their encoded usage restored per name;
  // the snapshot is all encoded usage, restored and parsed.
  DefinitionStore<recipes::Recipe, StoredRecipes, stylesheet::EncodedRecipes> recipes;
  DefinitionIndex<recipes::SlotRecipe> slot_recipes;
  DefinitionStore<ViewTransitionEntry> view_transitions;
  DefinitionStore<PositionTryEntry> position_try;
  DefinitionStore<KeyframesEntry> keyframes;

  // The configuration's diagnostics, then the nested-property warnings of its recipes.
  Diagnostics system_diagnostics;

  // The stored paths that begin "buildinfo:", so that their passes never scan every file.
  absl::btree_set<std::string, std::less<>> build_info_files;

  uint64_t transform_generation = 0;

  // The paths of `files` in byte order with their hashes, kept by every store and removal.
  FileManifestIndex manifest_index;
  // The utilities layer's rules per atom, from one CSS build to the next.
  mutable stylesheet::UtilityRuleCache utility_rule_cache;
};

// A new project around a System that nobody else holds yet.
Project build_project_system(system::System system);

// The project with `host` as its cross-file host, in place of any before.
Project set_host_callbacks(Project project, std::shared_ptr<extractor::CrossFileHost> host);

// The installed cross-file host, or null.
extractor::CrossFileHost* project_host(const Project& project);

// Every stored file is processed again at its next parse.
void register_transform(Project& project);

struct FileView {
  std::string_view path;
  const FileAtoms* atoms = nullptr;
  // The read failure's diagnostics when the path has one, else the entry's.
  const Diagnostics* diagnostics = nullptr;
  const DefinitionMap<recipes::Recipe>* file_recipes = nullptr;
  const DefinitionMap<recipes::SlotRecipe>* file_slot_recipes = nullptr;
};
std::optional<FileView> get_file(const Project& project, std::string_view path);

// Every stored file, sorted by path bytes.
std::vector<FileHash> file_manifest(const Project& project);
FileManifest sorted_file_manifest(const Project& project);

// True when no file-keyed collection holds anything; dependencies, the
// affected set and snapshots do not count.
bool is_project_empty(const Project& project);

void clear_project(Project& project);
// Empties the seven snapshots derived from the stored files.
void invalidate_derived_caches(Project& project);

// A restored pseudo-file's entry.
FileEntry file_entry_from_build_info(AtomSet atoms, std::vector<std::string> token_refs, uint64_t generation);

// The atoms of the atom index, once each, in the index's order.
std::vector<Atom> iter_atom_index(const Project& project);

// Appends the "nested_property" warning of a configuration recipe (key first)
// when the sink holds a nested-property problem, which it takes out.
void push_nested_property_diagnostic(Diagnostics& list, const system::System& system, std::string_view key,
                                     encoder::AtomSink& sink);

}  // namespace korvo::project
