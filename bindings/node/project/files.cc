// The file store, path and scan methods of `Compiler`.
#include <algorithm>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "bindings/node/from_js.h"
#include "bindings/node/project/compiler.h"
#include "bindings/node/project/compiler_state.h"
#include "bindings/node/to_js.h"
#include "lib/compiler/file_io.h"
#include "lib/compiler/recipe_json.h"
#include "lib/compiler/scan_settings.h"
#include "lib/compiler/source_paths.h"
#include "lib/encoder/atom_listing.h"
#include "lib/extractor/extract.h"
#include "lib/fs/file_system.h"
#include "lib/fs/path.h"
#include "lib/fs/scan.h"
#include "lib/project/dependency_index.h"
#include "lib/project/file_index.h"
#include "lib/project/file_operations.h"
#include "lib/project/parallel_parse.h"
#include "lib/project/parse.h"
#include "lib/shared/parallel.h"
#include "lib/shared/warm_heap.h"
#include "lib/tracing/setup.h"
#include "lib/tracing/tracing.h"

namespace korvo::node {
namespace {

// The text of a file, or the error that parseFile and refreshFile throw.
JsResult<std::string> read_or_throw(const std::string& path) {
  // The path goes into the message because the reader's own message may not name the file. This
  // helper never touches the project, so a failed read changes nothing there.
  Result<std::string> read = compiler::read_source_file(path);
  if (!read.ok()) return JsError::generic("failed to read `" + path + "`: " + read.error().message);
  return std::move(read).value();
}

// Shared by parseFile and parseFileSource, which differ only in where the text comes from. The
// caller must already hold the compiler for the call, since the parse writes to its project.
JsResult<napi_value> traced_parse(napi_env env, CompilerState& state, const std::string& path,
                                  std::string_view source) {
  const tracing::TracedCall traced;
  // A named local, because the hooks are used all through the parse and the object they came from
  // has to live as long.
  CallTransforms transforms(env, state);
  project::ParseReport report = project::parse_file(state.project, path, source, transforms.hooks());
  // Opened after the parse, so this span covers the conversion of the report to JavaScript and not
  // the parsing itself.
  KORVO_SPAN(span, tracing::Level::Trace, "css", "snapshot_parse_report", {"path", path});
  return parse_file_result_to_js(env, path, std::move(report));
}

// ---- file store

// A run of files read before they are parsed: this many, or fewer once
// their texts pass this many bytes.
constexpr size_t kReadAheadFiles = 256;
// 4 << 20 is 4,194,304 bytes. The total is compared only between steps of kReadStepFiles files, so
// a run can end above this by up to one step's texts.
constexpr size_t kReadAheadBytes = size_t{4} << 20;
// Read together, in few requests to the kernel.
constexpr size_t kReadStepFiles = 64;
// About what a new file keeps on the heap, per byte of its text.
constexpr size_t kHeldPerNewSourceByte = 2;

// Reads the file from disk and throws if that fails. That differs from parseFiles, which records a
// failed read in its results and goes on with the next path.
JsResult<napi_value> parse_file_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<1>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  KORVO_JS_ASSIGN(const std::string path, path_arg(env, args[0], "path"));
  KORVO_JS_ASSIGN(const std::string source, read_or_throw(path));
  return traced_parse(env, *state, path, source);
}

// Parses text that the caller supplies, under the given path, so the file need not exist on disk
// or match what is stored there.
JsResult<napi_value> parse_file_source_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<2>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  KORVO_JS_ASSIGN(const SourceArgs text, source_args(env, args[0], args[1]));
  KORVO_JS_CHECK(check_whole_path(text.path));
  return traced_parse(env, *state, text.path, text.source);
}

// Takes one of two routes: worker threads when no transform is registered and more than one thread
// is available, otherwise a loop on this thread. Both add to the same results object and end in
// the same conversion, which reuses the JavaScript path values that came in with the list.
JsResult<napi_value> parse_files_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<1>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  std::vector<napi_value> path_values;
  KORVO_JS_ASSIGN(const std::vector<std::string> paths, path_list_from_js(env, args[0], path_values));
  const tracing::TracedCall traced;
  // Each file's result is taken in as soon as it is parsed: no list of
  // reports waits for the end of the batch.
  ParseResultsText results;
  // One result is added per listed path, failed reads included, so the final size is known now.
  results.reserve(paths.size());
  // Without registered transforms no JavaScript runs inside the batch, so
  // nothing can change a file between its read and its parse, and no file
  // needs the JavaScript thread: the files go to every core, or, on one, are
  // read a run at a time, which keeps the file system's own data warm.
  const project::TransformHooks registered = CallTransforms(env, *state).hooks();
  // One registered hook of any kind is enough to turn this off. `registered` serves only this
  // test; the loop below makes its own transforms for each file.
  const bool read_ahead = !registered.source && !registered.pattern && !registered.utility;
  // A single thread is forced when hooks exist, because they call into JavaScript, which may run
  // only on the thread that owns `env`.
  const size_t threads = read_ahead ? worker_threads(paths.size(), kThreadsVariable) : 1;
  if (threads > 1) {
    project::parse_files_in_parallel(
        state->project, paths, compiler::read_source_file, threads,
        [&](size_t i, project::ParseReport&& report, std::string_view written) {
          // The index ties a report to its path, so the pairing does not depend on the order in
          // which files finish. `written` is the text made by the writer passed last; the loop
          // below passes an empty one instead.
          results.add(paths[i], std::move(report), written);
        },
        ParseResultsText::write);
    return std::move(results).to_js(env, path_values);
  }
  // Shared by all files of the loop, so it must be opened before the first parse and outlive the
  // last one.
  project::ParseBatch batch = project::begin_parse_batch(state->project, paths.size());
  std::vector<Result<std::string>> ahead;
  // Per text ahead: its path's last name was read as no link, which spares asking the resolver.
  std::vector<uint8_t> ahead_no_links;
  // Declared outside the loops so that its storage can be reused from step to step.
  std::vector<uint8_t> step_no_links;
  WarmHeap warm;
  // With nothing stored before the batch, every text read counts as new: the
  // count only sizes the room mapped ahead.
  const bool none_stored = state->project.files.empty();
  // Index of the first path not read yet. The texts in `ahead` belong to the paths just before it,
  // which is what the index arithmetic below relies on.
  size_t next = 0;
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    // True when each text read ahead has been parsed, including at the very start. Both lists are
    // emptied together, so that one index fits both.
    if (read_ahead && i == next) {
      ahead.clear();
      ahead_no_links.clear();
      size_t bytes = 0;
      size_t new_bytes = 0;
      // A fresh run starts with zero bytes and an unread path, so it reads at least one step and
      // the outer loop moves on. With 600 small files the runs hold 256, 256 and 88 texts.
      while (next < paths.size() && ahead.size() < kReadAheadFiles && bytes < kReadAheadBytes) {
        // The step is cut to what the run and the list have left. For the last 88 of 600 files the
        // steps are 64 and then 24.
        const size_t count = std::min({kReadStepFiles, kReadAheadFiles - ahead.size(), paths.size() - next});
        std::vector<Result<std::string>> step =
            compiler::read_source_files(std::span(paths).subspan(next, count), &step_no_links);
        // Appended for the whole step at once. The flags must stay as many as the texts, since
        // both are read at the same position later.
        ahead_no_links.insert(ahead_no_links.end(), step_no_links.begin(), step_no_links.end());
        for (Result<std::string>& read : step) {
          // `next` moves on by one per result, so the step has to hold its results in path order,
          // one for each path asked for.
          const std::string& ahead_path = paths[next++];
          if (read.ok()) {
            bytes += read->size();
            // The flag saves a lookup per text when the project started empty. With three new
            // texts and one stored one of 10,000 bytes each, `bytes` is 40,000 but `new_bytes` is
            // 30,000, which asks for room of 60,000 bytes.
            if (none_stored || !state->project.files.contains(ahead_path)) new_bytes += read->size();
          }
          // Failed reads are kept too. Dropping one would shift the position of every later text
          // in the run and pair it with the wrong path.
          ahead.push_back(std::move(read));
        }
      }
      // What parsing the run's new files will fill, mapped ahead in bulk.
      warm.add(new_bytes * kHeldPerNewSourceByte);
    }
    // Turns a path index into a position within the current run. In the second run of 256 files
    // `next` is 512, so file 300 sits at 300 + 256 - 512 = 44. Adding before subtracting keeps the
    // unsigned value from wrapping.
    const size_t at = i + ahead.size() - next;
    // Each slot is used once, so its text can be moved out; a path listed twice has two slots.
    // With transforms registered the file is read only now, after the callbacks of earlier files
    // have run, so a change they made to it is seen.
    Result<std::string> read = read_ahead ? std::move(ahead[at]) : compiler::read_source_file(path);
    // Stays false when nothing was read ahead, as there are no flags then.
    const bool not_a_link = read_ahead && ahead_no_links[at] != 0;
    if (!read.ok()) {
      // One unreadable file does not end the batch: the failure is recorded against its path and
      // returned among the results.
      results.add(path, project::record_source_read_failure(state->project, path, read.error()), {});
      continue;
    }
    CallTransforms transforms(env, *state);
    results.add(path,
                project::parse_listed_file(state->project, path, std::move(*read), batch, transforms.hooks(), not_a_link),
                {});
  }
  return std::move(results).to_js(env, path_values);
}

// A path the project does not track gives false before the disk is touched, so a missing untracked
// file is no error. A tracked file that can no longer be read throws.
JsResult<napi_value> refresh_file_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<1>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  KORVO_JS_ASSIGN(const std::string path, path_arg(env, args[0], "path"));
  if (!project::is_tracked_path(state->project, path)) return bool_to_js(env, false);
  KORVO_JS_ASSIGN(const std::string source, read_or_throw(path));
  CallTransforms transforms(env, *state);
  return bool_to_js(env, project::refresh_file_source(state->project, path, source, transforms.hooks()));
}

// Like refreshFile but with the text supplied by the caller, so nothing is read from disk and
// there is no early test for a tracked path; the refresh itself decides the answer.
JsResult<napi_value> refresh_file_source_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<2>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  KORVO_JS_ASSIGN(const SourceArgs text, source_args(env, args[0], args[1]));
  KORVO_JS_CHECK(check_whole_path(text.path));
  CallTransforms transforms(env, *state);
  return bool_to_js(env, project::refresh_file_source(state->project, text.path, text.source, transforms.hooks()));
}

// Acts on the project's record of the path; this method makes no file system call of its own.
JsResult<napi_value> remove_file_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<1>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  KORVO_JS_ASSIGN(const std::string path, string_arg(env, args[0], "path"));
  return bool_to_js(env, project::remove_file(state->project, path));
}

// Gives null for a path the project has no view of, and otherwise an object with the path and
// everything stored for it. The parts are converted one by one first, so an error in any of them
// returns before the object is built.
JsResult<napi_value> get_file_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<1>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  KORVO_JS_ASSIGN(const std::string path, string_arg(env, args[0], "path"));
  const std::optional<project::FileView> view = project::get_file(state->project, path);
  if (!view) return null_to_js(env);
  KORVO_JS_ASSIGN(napi_value path_value, string_to_js(env, path));
  // The view points at the stored atoms, so a copy is handed to the collector and the project
  // keeps its own.
  KORVO_JS_ASSIGN(napi_value atoms, atom_records_to_js(env, encoder::collect_sorted_entries(view->atoms->copy())));
  KORVO_JS_ASSIGN(napi_value diagnostics, diagnostics_to_js(env, *view->diagnostics));
  KORVO_JS_ASSIGN(napi_value recipes, recipe_usages_to_js(env, compiler::list_file_recipes(*view->file_recipes, path)));
  KORVO_JS_ASSIGN(napi_value slot_recipes,
                  recipe_usages_to_js(env, compiler::list_file_slot_recipes(*view->file_slot_recipes, path)));
  return ObjectBuilder(env)
      .add("path", path_value)
      .add("atoms", atoms)
      .add("diagnostics", diagnostics)
      .add("recipes", recipes)
      .add("slotRecipes", slot_recipes)
      .build();
}

JsResult<napi_value> is_empty_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<0>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  return bool_to_js(env, project::is_project_empty(state->project));
}

JsResult<napi_value> file_manifest_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<0>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  return file_manifest_to_js(env, project::sorted_file_manifest(state->project));
}

JsResult<napi_value> affected_files_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<0>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  const std::vector<std::string> paths = project::affected_files(state->project);
  return string_list_to_js(env, paths);
}

// Extracts from the given text and returns the result directly. It makes no call that stores the
// extraction, so it suits looking at a source without registering it as parseFileSource does.
JsResult<napi_value> extract_file_source_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<2>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  KORVO_JS_ASSIGN(const SourceArgs text, source_args(env, args[0], args[1]));
  const tracing::TracedCall traced;
  // Kept in a local because the extraction receives a pointer to it. When the project yields no
  // such state the pointer is null and the source is handled on its own.
  std::optional<extractor::CrossFileState> cross_file = project::cross_file_state_for(state->project);
  extractor::FileExtraction extraction = extractor::extract(text.source, text.path, state->project.system->extractor,
                                                            {.cross_file = cross_file ? &*cross_file : nullptr});
  return extract_result_to_js(env, std::move(extraction));
}

// Empties the project and keeps the compiler usable: configuration, scan filter and registered
// transform ids are left as they are.
JsResult<napi_value> clear_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<0>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  project::clear_project(state->project);
  // Cached transform results are dropped along with the files, so that parsing after a clear asks
  // the callbacks again.
  state->transform_caches.utility.clear();
  state->transform_caches.pattern.clear();
  return undefined_to_js(env);
}

// ---- source paths and design-system imports

JsResult<napi_value> resolve_source_path_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<1>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  KORVO_JS_ASSIGN(const std::string path, string_arg(env, args[0], "path"));
  // Built for each call, so it works from the project and scan settings as they are now.
  compiler::SourcePathResolver resolver(state->project, state->scan.settings);
  return string_to_js(env, resolver.resolve(path));
}

JsResult<napi_value> resolve_source_paths_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<1>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  KORVO_JS_ASSIGN(const std::vector<std::string> paths, string_list_from_js(env, args[0]));
  // One resolver serves the whole list instead of one per path. The output has one entry per input
  // in the same order, duplicates included, so callers can match them by index.
  compiler::SourcePathResolver resolver(state->project, state->scan.settings);
  std::vector<std::string> out;
  out.reserve(paths.size());
  for (const std::string& path : paths) out.push_back(resolver.resolve(path));
  return string_list_to_js(env, out);
}

// Checks the type first, so that a primitive, null or function gets an error naming the query
// instead of one about a missing field. `packageRoots` is required; `excludeModules` may be left
// out.
JsResult<compiler::DesignSystemImportQuery> import_query_from_js(napi_env env, napi_value value) {
  // Preset to a type that is refused, so a failed napi_typeof, whose status is not looked at, ends
  // in the error below.
  napi_valuetype type = napi_undefined;
  napi_typeof(env, value, &type);
  if (type != napi_object) {
    return JsError{napi_object_expected, "Expected an object, got " + std::string(type_name(env, value)) +
                                             " for DesignSystemImportPackageQuery"};
  }
  const FieldReader fields(env, value, "DesignSystemImportPackageQuery");
  compiler::DesignSystemImportQuery out;
  KORVO_JS_ASSIGN(out.package_roots, fields.required("packageRoots", string_list_from_js));
  KORVO_JS_ASSIGN(std::optional<std::vector<std::string>> excluded,
                  fields.optional("excludeModules", string_list_from_js));
  // When the field is absent the query keeps the default value of `exclude_modules`.
  if (excluded) out.exclude_modules = std::move(*excluded);
  return out;
}

// `from` is set only when there is one, so JavaScript sees a missing property and not a null.
JsResult<napi_value> selection_to_js(napi_env env, compiler::DesignSystemImportSelection selection) {
  KORVO_JS_ASSIGN(napi_value name, string_to_js(env, selection.name));
  KORVO_JS_ASSIGN(napi_value out, ObjectBuilder(env).add("name", name).build());
  if (selection.from) {
    KORVO_JS_ASSIGN(napi_value from, string_to_js(env, *selection.from));
    KORVO_JS_CHECK(set_property(env, out, "from", from));
  }
  return out;
}

// Keeps two outcomes apart: null when there is no answer for a query, and an array, possibly
// empty, when there is one.
JsResult<napi_value> answer_to_js(napi_env env,
                                  std::optional<std::vector<compiler::DesignSystemImportSelection>> answer) {
  if (!answer) return null_to_js(env);
  return array_to_js(env, *answer, selection_to_js);
}

JsResult<napi_value> design_system_import_selections_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<1>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  KORVO_JS_ASSIGN(const std::vector<compiler::DesignSystemImportQuery> queries,
                  list_from_js(env, args[0], import_query_from_js));
  // An error here fails the whole call, so no partial list of answers reaches JavaScript.
  auto answers = compiler::design_system_import_selections(state->project, state->config, queries);
  if (!answers.ok()) return JsError::generic(answers.error().message);
  return array_to_js(env, *answers, answer_to_js);
}

// ---- path helpers: they read no project state, so callbacks may use them.

JsResult<compiler::ScanOverrides> scan_options_from_js(napi_env env, napi_value value) {
  // Each field stays unset unless the caller gave it, which is how an omitted option differs from
  // an empty list. A null or undefined argument overrides nothing.
  compiler::ScanOverrides out;
  if (is_nullish(env, value)) return out;
  const FieldReader fields(env, value, "ScanOptions");
  KORVO_JS_ASSIGN(out.include, fields.optional("include", string_list_from_js));
  KORVO_JS_ASSIGN(out.exclude, fields.optional("exclude", string_list_from_js));
  KORVO_JS_ASSIGN(out.cwd, fields.optional("cwd", string_from_js));
  // Checked only when given; the configuration's own directory does not pass through here.
  if (out.cwd) KORVO_JS_CHECK(check_whole_path(*out.cwd));
  return out;
}

// Lists the files that match the configuration with the caller's overrides applied. The overrides
// live for this call only, and the found files are returned without being parsed or added to the
// project.
JsResult<napi_value> scan_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<1>(env, info));
  KORVO_JS_ASSIGN(CompilerState * state, unwrap_compiler_this(env, args.self));
  KORVO_JS_ASSIGN(const compiler::ScanOverrides overrides, scan_options_from_js(env, args[0]));
  // Compiled afresh even without overrides: a scan through the configuration's
  // compiled globs measured about 2% slower in the parseFiles that follows.
  Result<fs::PathList> files = fs::scan_file_list(compiler::resolve_scan_options(state->config, overrides));
  if (!files.ok()) return JsError::generic("scan failed: " + files.error().message);
  // Nearly always every path is slash text already, and the list crosses as it is.
  if (fs::is_slash_string(files->joined())) return joined_string_list_to_js(env, files->joined(), files->size(), true);
  // One path in another form is enough to get here. The whole list is then rebuilt in the same
  // order, as the joined text cannot be passed on unchanged.
  fs::PathList slash;
  for (size_t i = 0; i < files->size(); ++i) slash.push_back(fs::to_slash_string((*files)[i]));
  return joined_string_list_to_js(env, slash.joined(), slash.size(), false);
}

// Uses the filter that fromConfig built, so overrides given to a single `scan` call have no effect
// on this answer.
JsResult<napi_value> is_source_file_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<1>(env, info));
  KORVO_JS_ASSIGN(CompilerState * state, unwrap_compiler_this(env, args.self));
  KORVO_JS_ASSIGN(const std::string path, string_arg(env, args[0], "path"));
  return bool_to_js(env, compiler::is_source_file(state->scan, path));
}

JsResult<napi_value> exists_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<1>(env, info));
  KORVO_JS_CHECK(unwrap_compiler_this(env, args.self));
  KORVO_JS_ASSIGN(const std::string path, string_arg(env, args[0], "path"));
  return bool_to_js(env, fs::path_exists(path));
}

// Works on the text alone and never asks the file system. Trailing slashes are ignored, so "a/b//"
// gives "a", while "a" and "/" both give an empty string.
JsResult<napi_value> dirname_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<1>(env, info));
  KORVO_JS_CHECK(unwrap_compiler_this(env, args.self));
  KORVO_JS_ASSIGN(const std::string path, string_arg(env, args[0], "path"));
  // A view into `path`, so trimming copies nothing. The loops stop at one character, which keeps a
  // root such as "///" as "/" instead of emptying it.
  std::string_view text = path;
  while (text.size() > 1 && text.back() == '/') text.remove_suffix(1);
  const size_t slash = text.rfind('/');
  // A bare name and a root have no parent.
  if (slash == std::string_view::npos || text == "/") return string_to_js(env, "");
  // A slash at position 0 is the root itself and has to be kept: "/a" gives "/", not an empty
  // string. For "a//b" the cut leaves "a/", which the next loop trims to "a".
  std::string_view parent = text.substr(0, slash == 0 ? 1 : slash);
  while (parent.size() > 1 && parent.back() == '/') parent.remove_suffix(1);
  return string_to_js(env, fs::to_slash_string(parent));
}

// Never throws for a path that cannot be resolved, such as one that does not exist: the input
// comes back unchanged, so a caller cannot tell the two cases apart from the result alone.
JsResult<napi_value> realpath_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<1>(env, info));
  KORVO_JS_CHECK(unwrap_compiler_this(env, args.self));
  KORVO_JS_ASSIGN(const std::string path, string_arg(env, args[0], "path"));
  Result<std::string> canonical = fs::canonicalize_path(path);
  return string_to_js(env, canonical.ok() ? fs::to_slash_string(*canonical) : path);
}

JsResult<napi_value> join_path_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<1>(env, info));
  KORVO_JS_CHECK(unwrap_compiler_this(env, args.self));
  KORVO_JS_ASSIGN(const std::vector<std::string> segments, string_list_from_js(env, args[0]));
  return string_to_js(env, fs::join_path(segments));
}

// Any failed read gives null, whatever the cause, where parseFile would throw. An empty file gives
// an empty string, so test for null and not for a falsy value.
JsResult<napi_value> read_file_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<1>(env, info));
  KORVO_JS_CHECK(unwrap_compiler_this(env, args.self));
  KORVO_JS_ASSIGN(const std::string path, string_arg(env, args[0], "path"));
  Result<std::string> read = compiler::read_source_file(path);
  if (!read.ok()) return null_to_js(env);
  return string_to_js(env, *read);
}

// A relative path is joined to the given base, or to the configuration's `cwd` when the base is
// null or undefined. "src/a.ts" with base "/app" joins those two segments.
JsResult<napi_value> resolve_path_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<2>(env, info));
  KORVO_JS_ASSIGN(CompilerState * state, unwrap_compiler_this(env, args.self));
  KORVO_JS_ASSIGN(const std::string path, string_arg(env, args[0], "path"));
  std::string base = state->config.cwd;
  if (!is_nullish(env, args[1])) {
    KORVO_JS_ASSIGN(base, string_arg(env, args[1], "base"));
  }
  // A path with a leading slash ignores the base and comes back as it was, without going through
  // the join. The base has been converted by now, so a wrongly typed one is an error even here.
  if (!path.empty() && path.front() == '/') return string_to_js(env, path);
  return string_to_js(env, fs::join_path({base, path}));
}

// The keys are the method names JavaScript sees. Each body is a template argument of
// `js_callback`, which adapts its JsResult to the plain callback form that Node-API expects.
constexpr ClassProperty kProperties[] = {
    {"affectedFiles", js_callback<affected_files_body>},
    {"clear", js_callback<clear_body>},
    {"designSystemImportSelections", js_callback<design_system_import_selections_body>},
    {"dirname", js_callback<dirname_body>},
    {"exists", js_callback<exists_body>},
    {"extractFileSource", js_callback<extract_file_source_body>},
    {"fileManifest", js_callback<file_manifest_body>},
    {"getFile", js_callback<get_file_body>},
    {"isEmpty", js_callback<is_empty_body>},
    {"isSourceFile", js_callback<is_source_file_body>},
    {"joinPath", js_callback<join_path_body>},
    {"parseFile", js_callback<parse_file_body>},
    {"parseFileSource", js_callback<parse_file_source_body>},
    {"parseFiles", js_callback<parse_files_body>},
    {"readFile", js_callback<read_file_body>},
    {"realpath", js_callback<realpath_body>},
    {"refreshFile", js_callback<refresh_file_body>},
    {"refreshFileSource", js_callback<refresh_file_source_body>},
    {"removeFile", js_callback<remove_file_body>},
    {"resolvePath", js_callback<resolve_path_body>},
    {"resolveSourcePath", js_callback<resolve_source_path_body>},
    {"resolveSourcePaths", js_callback<resolve_source_paths_body>},
    {"scan", js_callback<scan_body>},
};

}  // namespace

std::span<const ClassProperty> compiler_files_properties() { return kProperties; }

}  // namespace korvo::node
