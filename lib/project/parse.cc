/*
 * Turns a file's text into a stored entry and a report. parse_file hashes the text and marks what
 * it affects; file_parse then answers from the stored entry or runs prepare_file and passes the
 * result to store_prepared_file. Preparing changes no project state, so a batch can do it ahead on
 * other threads, while storing updates the project's counts and indexes. A parse that keeps in
 * place merges into the old entry, which may then hold more than its text makes, and the flags on
 * the entry decide whether it can answer again.
 */
#include "lib/project/parse.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_set.h"
#include "lib/extractor/extract.h"
#include "lib/project/dependency_index.h"
#include "lib/project/file_index.h"
#include "lib/project/style_diagnostics.h"
#include "lib/system/style_encoding.h"
#include "lib/system/usage_transform.h"
#include "lib/tracing/tracing.h"

namespace korvo::project {
namespace {

using literal::LiteralValue;
using tracing::Level;

// Merges a newer version's styles into the stored entry and replaces the rest.
void update_in_place(Project& project, FileEntry& stored, FileEntry&& next) {
  // The merge below tells atoms apart by the address of their index key, so the entry must hold
  // references before it starts.
  if (!stored.atoms.shared()) {
    // A copied project's entries own their atoms, which its index holds.
    std::vector<const Atom*> refs;
    for (const Atom& atom : stored.atoms) {
      if (auto it = project.atom_counts.find(atom); it != project.atom_counts.end()) refs.push_back(&it->first);
    }
    stored.atoms.share(std::move(refs));
  }
  // Atoms the stored version lacks are counted in and referred to; the rest it holds already.
  const absl::flat_hash_set<const Atom*> had(stored.atoms.refs().begin(), stored.atoms.refs().end());
  // With {a, b} stored and {b, c} new, b is skipped and a stays. The count of c goes up by one,
  // and the snapshot is told only if that count was 0, meaning no other file had it.
  for (const Atom& atom : next.atoms) {
    auto [it, inserted] = project.atom_counts.try_emplace(atom, 0u);
    if (!inserted && had.contains(&it->first)) continue;
    if (it->second++ == 0) project.atom_snapshot.note_added(atom);
    stored.atoms.add_shared(&it->first);
  }
  // Picked out before the entry changes, so the project counts a key once for this file. A key the
  // entry already has keeps its stored style.
  std::vector<std::pair<UtilityStyleKey, LiteralValue>> added_styles;
  for (auto& [key, style] : next.utility_styles) {
    if (!stored.utility_styles.contains(key)) added_styles.emplace_back(key, std::move(style));
  }
  // Only what this returns, not the whole new usage, is merged into the project's usage at the
  // end.
  system::EncodedRecipes added_usage = system::merge_usage_delta(stored.recipe_usage.edit(), next.recipe_usage.get());

  stored.source = std::move(next.source);
  stored.content_hash = next.content_hash;
  stored.generation = next.generation;
  stored.fresh = next.fresh;
  // Makes reusable turn the entry down for a normal parse.
  stored.merged_in_place = true;

  // Token references are replaced, not merged. The old ones are counted out first, while the entry
  // still lists them; one in both versions with a count of 1 is erased here and comes back as 1 in
  // the next loop.
  for (const std::string& ref : stored.token_refs) {
    auto it = project.token_ref_counts.find(ref);
    if (it != project.token_ref_counts.end() && --it->second == 0) project.token_ref_counts.erase(it);
  }
  for (const std::string& ref : next.token_refs) ++project.token_ref_counts[ref];
  stored.token_refs = std::move(next.token_refs);
  stored.extraction_lists = std::move(next.extraction_lists);
  stored.diagnostics = std::move(next.diagnostics);
  stored.report_diagnostics = std::move(next.report_diagnostics);
  stored.css_count = next.css_count;
  stored.cva_count = next.cva_count;
  stored.sva_count = next.sva_count;
  stored.jsx_count = next.jsx_count;

  for (auto& [key, style] : added_styles) {
    ++project.utility_style_counts[key];
    // The entry takes copies, because the next line moves the key and style into the project.
    stored.utility_styles.insert_or_assign(key, style);
    project.utility_styles.insert_or_assign(std::move(key), std::move(style));
  }
  system::merge_recipe_usage(project.recipe_usage, added_usage);
}

// Such an entry is stored as not fresh, so the next parse of the same text runs the callbacks
// again instead of reusing it.
bool has_failed_transform(const Diagnostics& diagnostics) {
  return std::any_of(diagnostics.begin(), diagnostics.end(),
                     [](const Diagnostic& d) { return d.code == system::kTransformCallbackFailed; });
}

}  // namespace

std::optional<extractor::CrossFileState> cross_file_state_for(const Project& project) {
  if (!project.cross_file_host) return std::nullopt;
  extractor::CrossFileState state;
  // The state gets the host as a raw pointer, so the project must keep its host for as long as the
  // state is used.
  extractor::begin_cross_file_state(state, project.cross_file_host.get());
  return state;
}

ParseReport parse_file(Project& project, std::string_view path, std::string_view source, const TransformHooks& hooks) {
  const uint64_t hash = content_hash(source);
  // Whether the path is new has to be asked here, before file_parse stores it.
  mark_affected(project, path, true, hash, !project.files.contains(path));
  std::optional<extractor::CrossFileState> cross_file = cross_file_state_for(project);
  return file_parse(project, path, source, hash, cross_file ? &*cross_file : nullptr, hooks, false);
}

bool reusable(const FileEntry& entry, uint64_t hash, uint64_t generation, bool keep_in_place) {
  // An entry that a refresh merged into holds more than its text makes: a
  // normal parse of that text must rebuild it exactly.
  return entry.fresh && entry.content_hash == hash && entry.generation == generation &&
         (keep_in_place || !entry.merged_in_place);
}

std::optional<ParseReport> reuse_stored_file(Project& project, std::string_view path, uint64_t hash,
                                             bool keep_in_place) {
  auto stored = project.files.find(path);
  if (stored == project.files.end() || !reusable(stored->second, hash, project.transform_generation, keep_in_place)) {
    return std::nullopt;
  }
  const FileEntry& entry = stored->second;
  ParseReport report{entry.report_diagnostics, entry.css_count, entry.cva_count, entry.sva_count, entry.jsx_count};
  // A failed source transform records a read failure and leaves the older entry stored, so a path
  // can have both. An answer from the entry clears the failure.
  drop_read_failure(project, path);
  return report;
}

// Needs no Project: what it reads comes in through its arguments, and `held`, which may be null,
// is its only way to the index.
PreparedFile prepare_file(const system::System& system, std::string_view path, std::shared_ptr<const std::string> text,
                          uint64_t hash, uint64_t generation, extractor::CrossFileState* cross_file,
                          const TransformHooks& hooks, const IndexAtomLookup* held) {
  // Both callbacks refer to `system` and are passed to extract by address, so they have to outlive
  // that call.
  extractor::PatternRawCallback pattern_raw = [&system, hook = hooks.pattern](std::string_view name,
                                                                              const LiteralValue& props) {
    return pattern_raw_transform(system, hook, name, props);
  };
  extractor::RecipeRawCallback recipe_raw = [&system](std::string_view kind, const LiteralValue& definition,
                                                      const LiteralValue& props) {
    return recipe_raw_evaluation(system, kind, definition, props);
  };
  // The text is a std::string, so a NUL follows its last byte, as nul_after_source states. A bare
  // string_view would not guarantee that.
  extractor::FileExtraction extraction =
      extractor::extract(*text, path, system.extractor,
                         {.cross_file = cross_file,
                          .pattern_raw = &pattern_raw,
                          .recipe_raw = &recipe_raw,
                          .nul_after_source = true});

  PreparedFile out;
  FileEntry& entry = out.entry;
  for (const extractor::TokenReference& ref : extraction.token_references) {
    if (ref.is_var) entry.token_refs.push_back(ref.path);
  }
  const extractor::LineIndex lines(*text);
  Diagnostics diagnostics = std::move(extraction.diagnostics);
  const size_t leaves = collect_style_diagnostics(system, extraction.calls, extraction.jsx, lines, diagnostics);

  EncodingState state(system, std::string(path), diagnostics);
  // Set before encoding starts, so that atoms the index already holds can be gathered in
  // sink.found.
  state.sink.lookup = held;
  encode_file_usage(system, state, extraction.calls, extraction.jsx, lines, hooks, leaves);
  if (held != nullptr) held->prefetch_store(path, state.sink.found);
  // Without a utility hook, utility_styles stays empty. With one, the file's atoms and its recipe
  // usage are both transformed, before either is moved into the entry.
  if (hooks.utility != nullptr) {
    entry.utility_styles = transform_file_atoms(state, system, *hooks.utility);
    system::UtilityTransformSettings settings{system.utilities(), system.condition_set, system.breakpoint_names,
                                              *hooks.utility, diagnostics};
    system::transform_usage_atoms(state.usage, settings);
  }
  // Comes after the last step that is given the list, so its additions get a path too. A
  // diagnostic that already names a file keeps it.
  for (Diagnostic& d : diagnostics) {
    if (!d.file) d.file = std::string(path);
  }

  entry.source = std::move(text);
  // Taken out before the sink as a whole is moved away below.
  out.held_atoms = std::move(state.sink.found);
  // Not shrunk: storing a file, or handing it over from a worker, turns its
  // own atoms into references at once, so rehashing them would only cost.
  entry.atoms = encoder::take_encoded_atoms(std::move(state.sink));
  entry.recipe_usage.set(std::move(state.usage));
  entry.extraction_lists = ExtractionLists{std::move(extraction.exports), std::move(extraction.reexports),
                                           std::move(extraction.star_reexports)};
  // Copied, because the freshness check and the report still need the list.
  entry.diagnostics = diagnostics;
  entry.report_diagnostics = diagnostics;
  entry.css_count = state.css_count;
  entry.cva_count = state.cva_count;
  entry.sva_count = state.sva_count;
  entry.jsx_count = state.jsx_count;
  entry.content_hash = hash;
  entry.generation = generation;
  entry.fresh = !has_failed_transform(diagnostics);

  out.report = ParseReport{std::move(diagnostics), entry.css_count, entry.cva_count, entry.sva_count, entry.jsx_count};
  out.definitions = std::move(state.definitions);
  out.dependencies = std::move(extraction.file_dependencies);
  out.unresolved = std::move(extraction.unresolved_imports);
  return out;
}

ParseReport store_prepared_file(Project& project, std::string path, PreparedFile&& prepared, bool in_place,
                                BatchAtomLinks* links, bool known_new) {
  if (known_new) {
    // What remove_file_entry does for a path with no entry.
    drop_read_failure(project, path);
    forget_affected(project.dependencies, path);
    remove_inline_definitions(project, path);
  } else if (!in_place) {
    // The old version goes first, so that its atoms and references are not counted along with the
    // new ones.
    remove_file_entry(project, path);
  }
  // Must follow the removal, which also drops the path's inline definitions.
  store_definitions(project, path, std::move(prepared.definitions));
  drop_read_failure(project, path);
  auto stored = in_place ? project.files.find(path) : project.files.end();
  // Also taken when merging in place was asked for but the path has no entry yet.
  if (stored == project.files.end()) {
    // With links, the atoms come from the batch's copies; the worker has already emptied
    // entry.atoms.
    const std::optional<LinkedAtoms> linked =
        links != nullptr ? std::optional<LinkedAtoms>(LinkedAtoms{prepared.batch_atoms, *links}) : std::nullopt;
    // The atoms handed back are put in the caller's PreparedFile, so they are released with it and
    // not during this call.
    prepared.entry.atoms = upsert_file_entry(project, std::move(path), std::move(prepared.entry),
                                             std::move(prepared.dependencies), prepared.unresolved,
                                             linked ? &*linked : nullptr, prepared.held_atoms);
  } else {
    const bool resolves_now = record_dependencies(project, path, stored->second.edges,
                                                  std::move(prepared.dependencies), prepared.unresolved);
    invalidate_derived_caches(project);
    update_in_place(project, stored->second, std::move(prepared.entry));
    project.manifest_index.set(path, stored->second.content_hash, !stored->second.diagnostics.empty());
    // Comes after update_in_place, which overwrites the entry's `fresh` flag.
    if (resolves_now) mark_stale_and_affected(project, PathSet{path});
  }
  return std::move(prepared.report);
}

ParseReport file_parse(Project& project, std::string_view path_text, std::string_view source, uint64_t hash,
                       extractor::CrossFileState* cross_file, const TransformHooks& hooks, bool keep_in_place,
                       std::shared_ptr<const std::string> held, bool known_new) {
  // Owned copies: callbacks run below, and nothing here may borrow what they
  // could change. The path's becomes the stored entry's key.
  std::string path(path_text);
  // Holding a reference keeps this system alive if a callback replaces project.system. The
  // generation is read once as well, so if it moves on meanwhile, the entry carries the old number
  // and reusable refuses it.
  const SharedSystem system_ref = project.system;
  const uint64_t generation = project.transform_generation;

  // Hooks run callbacks, which may store the path meanwhile.
  known_new = known_new && !keep_in_place && hooks.source == nullptr && hooks.pattern == nullptr &&
              hooks.utility == nullptr;
  // Done before the reuse check, which then sees the entry as the recheck left it.
  if (!known_new) recheck_stored_pending_imports(project, path);
  std::optional<ParseReport> reused =
      known_new ? std::nullopt : reuse_stored_file(project, path, hash, keep_in_place);
  KORVO_SPAN(span, Level::Trace, "korvocss_project", "file_parse", {"path", path}, {"source_len", source.size()},
             {"cache_hit", reused.has_value()});
  if (reused) return std::move(*reused);
  bool in_place = false;
  // Merging needs an entry of the same generation. One from another generation is replaced as a
  // whole, so that results of different transforms do not mix.
  if (keep_in_place) {
    auto stored = project.files.find(path);
    in_place = stored == project.files.end() || stored->second.generation == generation;
  }

  std::shared_ptr<const std::string> text;
  if (hooks.source != nullptr) {
    SourceTransform::Outcome outcome = hooks.source->transform(path, source);
    if (auto* failure = std::get_if<Diagnostic>(&outcome)) {
      if (!failure->file) failure->file = path;
      // Returns without touching the stored entry; only the failure is recorded.
      project.read_failures.insert_or_assign(path, Diagnostics{*failure});
      ParseReport report;
      report.diagnostics.push_back(std::move(*failure));
      return report;
    }
    // The hash stays that of the text before the transform, so the same input can be answered from
    // the store without running the hook again. When the hook gives neither a failure nor a
    // replacement, the original text is used.
    if (auto* replacement = std::get_if<std::string>(&outcome)) {
      text = std::make_shared<const std::string>(std::move(*replacement));
    }
  }
  if (!text) text = held ? std::move(held) : std::make_shared<const std::string>(source);

  // Atoms the index holds are referred to, not built, when nothing can take
  // one out before the file is stored.
  const bool refer = !keep_in_place && hooks.pattern == nullptr && hooks.utility == nullptr &&
                     !project.atom_counts.empty() && (known_new || !project.files.contains(path));
  const IndexAtomLookup lookup(project);
  // With an old entry stored, its removal could drop an atom whose count is 1 after the new
  // version had referred to it. The lookup is then null and prepare_file builds its own atoms.
  PreparedFile prepared = prepare_file(*system_ref, path, std::move(text), hash, generation, cross_file, hooks,
                                       refer ? &lookup : nullptr);
  return store_prepared_file(project, std::move(path), std::move(prepared), in_place, nullptr, known_new);
}

}  // namespace korvo::project
