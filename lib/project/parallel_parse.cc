#include "lib/project/parallel_parse.h"

#include <memory>
#include <optional>
#include <utility>

#include "lib/extractor/cross_file.h"
#include "lib/project/batch_atoms.h"
#include "lib/project/dependency_index.h"
#include "lib/shared/content_hash.h"
#include "lib/shared/parallel.h"

namespace korvo::project {
namespace {

// One file as a worker leaves it for the calling thread.
struct FileAhead {
  std::optional<Error> failure;
  std::shared_ptr<const std::string> text;
  uint64_t hash = 0;
  // None when the store's entry is expected to answer, or after a failure.
  std::optional<PreparedFile> prepared;
  // What the caller's writer made of the prepared report.
  std::string written;
  extractor::CrossFileLedger ledger;
};

// About what the store keeps of a file for each byte of its text.
constexpr size_t kHeldPerSourceByte = 5;

}  // namespace

void parse_files_in_parallel(Project& project, std::span<const std::string> paths, const SourceReader& read,
                             size_t threads, const ReportSink& deliver, const ReportWriter& write) {
  ParseBatch batch = begin_parse_batch(project, paths.size());
  const SharedSystem system = project.system;
  const uint64_t generation = project.transform_generation;
  extractor::CrossFileState* batch_state = batch.cross_file && batch.cross_file->host ? &*batch.cross_file : nullptr;

  if (!project.dependencies.pending.empty()) {
    for (const std::string& path : paths) recheck_stored_pending_imports(project, path);
  }
  // The hash with which a listed file's stored entry answers, as the store
  // stands before the batch: workers skip such files.
  std::vector<std::optional<uint64_t>> stored_hash(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    auto it = project.files.find(paths[i]);
    if (it != project.files.end() && reusable(it->second, it->second.content_hash, generation, false)) {
      stored_hash[i] = it->second.content_hash;
    }
  }
  // Each worker keeps the modules it loaded from file to file.
  std::vector<extractor::CrossFileState> worker_states(threads);
  if (batch_state != nullptr) {
    for (extractor::CrossFileState& state : worker_states) state.host = batch_state->host;
  }
  // Workers hand over atoms as the batch's copies, found in the index once each.
  BatchAtoms atoms(threads);
  BatchAtomLinks links;
  // Workers other than the calling thread start on empty heaps.
  std::vector<char> heap_reserved(threads, 0);
  heap_reserved[0] = 1;

  const std::function<FileAhead(size_t, size_t)> produce = [&](size_t worker, size_t i) {
    FileAhead ahead;
    Result<std::string> text = read(paths[i]);
    if (!text.ok()) {
      ahead.failure = std::move(text).error();
      return ahead;
    }
    ahead.text = std::make_shared<const std::string>(std::move(text).value());
    ahead.hash = content_hash(*ahead.text);
    if (stored_hash[i] == ahead.hash) return ahead;
    if (!heap_reserved[worker]) {
      // What its share of the batch will keep, judged by the first file it takes.
      heap_reserved[worker] = 1;
      reserve_thread_heap(ahead.text->size() * kHeldPerSourceByte * (paths.size() / threads + 1));
    }
    extractor::CrossFileState* state = nullptr;
    if (batch_state != nullptr) {
      state = &worker_states[worker];
      state->ledger = &ahead.ledger;
    }
    ahead.prepared = prepare_file(*system, paths[i], ahead.text, ahead.hash, generation, state, TransformHooks{});
    ahead.prepared->batch_atoms = atoms.intern(worker, ahead.prepared->entry.atoms);
    ahead.prepared->entry.atoms = AtomSet();
    if (state != nullptr) state->ledger = nullptr;
    if (write) ahead.written = write(paths[i], ahead.prepared->report);
    return ahead;
  };

  // Once the resolver's caches are cleared, what workers resolved before may be stale.
  bool trust_ahead = true;
  const std::function<void(size_t, FileAhead &&)> consume = [&](size_t i, FileAhead&& ahead) {
    const std::string& path = paths[i];
    // Replacing an entry may take atoms out of the index.
    const bool stored = project.files.contains(path);
    if (stored) links.clear();
    if (ahead.failure) return deliver(i, record_source_read_failure(project, path, *ahead.failure), {});
    // As parse_listed_file: importers that saw another version, pending imports.
    const bool cleared = batch.resolver_cache_cleared;
    mark_affected_in_batch(project, path, true, ahead.hash, !stored, &batch.resolver_cache_cleared);
    if (batch.resolver_cache_cleared != cleared) trust_ahead = false;
    const bool trusted = trust_ahead && ahead.prepared &&
                         (batch_state == nullptr || extractor::ledger_agrees(ahead.ledger, *batch_state));
    if (!trusted) {
      return deliver(i, file_parse(project, path, *ahead.text, ahead.hash, batch_state, TransformHooks{}, false), {});
    }
    if (stored) {
      if (std::optional<ParseReport> reused = reuse_stored_file(project, path, ahead.hash, false)) {
        return deliver(i, std::move(*reused), {});
      }
    }
    if (batch_state != nullptr) extractor::adopt_ledger(*batch_state, ahead.ledger);
    deliver(i, store_prepared_file(project, path, std::move(*ahead.prepared), false, &links), ahead.written);
  };
  produce_in_parallel<FileAhead>(paths.size(), threads, produce, consume);
}

std::vector<ParseReport> parse_files_in_parallel(Project& project, std::span<const std::string> paths,
                                                 const SourceReader& read, size_t threads) {
  std::vector<ParseReport> reports(paths.size());
  parse_files_in_parallel(project, paths, read, threads, [&reports](size_t i, ParseReport&& report, std::string_view) {
    reports[i] = std::move(report);
  });
  return reports;
}

}  // namespace korvo::project
