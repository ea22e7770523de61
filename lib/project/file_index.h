// A stored file's contributions to the project-wide indexes: storing an entry
// counts its atoms, utility styles, token references and recipe usage in,
// taking it out counts them out again, so that a key stays exactly while some
// stored file holds it and no change ever rebuilds an index from all files.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/project/batch_atoms.h"
#include "lib/project/project.h"

namespace korvo::project {

// Stores the entry with its contributions and dependency edges. An entry
// already stored under the path is replaced with its contributions taken out.
// Returns the atoms the entry owned, which it now finds in the atom index.
// With `linked`, those are the entry's atoms, and its own are none; the
// linked list becomes the stored entry's references.
// `held` are further atoms of the entry, as IndexAtomLookup found them, each
// as often as a leaf found it; the list is left in no useful order.
AtomSet upsert_file_entry(Project& project, std::string path, FileEntry&& entry,
                          std::vector<FileDependency> dependencies, std::span<const PendingImport> pending,
                          const LinkedAtoms* linked = nullptr, std::span<void*> held = {});

// The index's atoms for a file being encoded, to be stored right after on
// the same thread: nothing may take an atom out of the index in between (no
// stored version of the file, no callback into JavaScript).
class IndexAtomLookup final : public encoder::AtomLookup {
 public:
  explicit IndexAtomLookup(Project& project) : project_(project) {}
  void* find(const encoder::AtomKey& key) const override;
  encoder::HeldAtomMemo* memo() const override;
  // Asks early for what storing the file reads first: the counts of the
  // handles found (a line of each node that finding them never reads) and
  // the file table's slot for the path. The extraction's teardown runs
  // meanwhile, instead of the store waiting for each line in turn.
  void prefetch_store(std::string_view path, std::span<void* const> found) const;

 private:
  Project& project_;
};

// Takes the stored entry out with its contributions and dependency edges.
std::optional<FileEntry> take_file_entry(Project& project, std::string_view path);

// Forgets the path's read failure; true when it had one.
bool drop_read_failure(Project& project, std::string_view path);

// Removes the path's per-call definitions; true when there was one.
bool remove_inline_definitions(Project& project, std::string_view path);

// Everything of the path, its importers marked affected first; true when
// anything was removed.
bool remove_file(Project& project, std::string_view path);

// The entry, its read failure and its definitions, before a new version is
// stored; true when a definition was removed.
bool remove_file_entry(Project& project, std::string_view path);

}  // namespace korvo::project
