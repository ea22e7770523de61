/*
 * Runs one source file through parsing, import matching, scope tables, style calls, JSX and
 * templates, and gathers the results into one FileExtraction. `extract` opens a trace span and
 * hands over to `run`, which sets up the cross-file memo and picks either a single stage over
 * handed-in imports or the whole file. For a whole file the main program goes first; the extra
 * script chunks of a component then append to the same result, after which calls are sorted and
 * the indexes into them rebuilt. The stages share an ExtractState and the scope tables, which hold
 * borrowed pointers, so the tree, the matched imports and the import records must stay in place
 * until the stages are done.
 */
#include "lib/extractor/extract.h"

#include <algorithm>

#include "absl/container/flat_hash_set.h"
#include "lib/extractor/adapter.h"
#include "lib/extractor/call_bindings.h"
#include "lib/extractor/program_scan.h"
#include "lib/extractor/scope.h"
#include "lib/extractor/stage_state.h"
#include "lib/extractor/style_calls.h"
#include "lib/extractor/style_tree.h"
#include "lib/extractor/template_styles.h"
#include "lib/tracing/tracing.h"

namespace korvo::extractor {
namespace {

using tracing::Level;

// The view borrows the string inside `text`, so it is good only while that optional lives
// unchanged; the one use passes a field of the config.
std::optional<std::string_view> optional_text(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return std::string_view(*text);
}

// What one call runs with: the options, and the cross-file memo in use.
struct CallContext {
  const ExtractOptions& options;
  // Null when the caller gave neither a memo nor a host; the stages then run without a cross-file
  // context.
  CrossFileState* cross_file = nullptr;
};

// The declarations of `import_sources`; none leaves the map empty.
ExtractState make_state(const ExtractorConfig& config, std::span<const MatchedImport> matched,
                        std::optional<std::span<const ImportRecord>> import_sources, ScopeTables* scope) {
  // The state stores addresses of elements of `matched` and `import_sources`, so neither list may
  // grow or be destroyed while the state is in use. When two entries bind the same local name, the
  // later one wins.
  ExtractState state;
  state.config = &config;
  state.scope = scope;
  for (const MatchedImport& m : matched) state.matched_by_local.insert_or_assign(m.alias, &m);
  if (import_sources) {
    for (const ImportRecord& record : *import_sources) {
      // A type-only import binds no runtime value, so a tag in the file cannot refer to it.
      if (record.type_only) continue;
      for (const ImportSpecifier& spec : record.specifiers) state.import_sources.insert_or_assign(spec.local, &record);
    }
  }
  return state;
}

// Tells whether the JSX stage needs to know which declaration a local name came from; if no rule
// has a `from`, the callers leave `import_sources` empty.
bool any_tag_rule_has_from(const ExtractorConfig& config) {
  const auto& rules = config.jsx_matchers.tag_rules;
  return std::any_of(rules.begin(), rules.end(), [](const MatchTagRule& rule) { return rule.from.has_value(); });
}

// Keeps the first of equal references, in order.
void dedupe_token_references(std::vector<TokenReference>& references) {
  if (references.size() < 2) return;
  std::vector<TokenReference> kept;
  kept.reserve(references.size());  // no reallocation: `seen` views the kept paths
  absl::flat_hash_set<std::tuple<std::string_view, uint32_t, uint32_t, bool>> seen;
  for (TokenReference& ref : references) {
    // The reference is moved into `kept` before it is tested, so that the view in `seen` points at
    // the string that stays. For a duplicate the insert fails and stores no view, which makes the
    // pop harmless. References A, B, A end as A, B.
    kept.push_back(std::move(ref));
    const TokenReference& k = kept.back();
    if (!seen.insert({k.path, k.start, k.end, k.is_var}).second) kept.pop_back();
  }
  seen.clear();
  references = std::move(kept);
}

// Moves the elements, not the vector: `from` keeps its size but holds moved-from values, so
// callers must not read it again. The two must be different vectors.
template <class T>
void append(std::vector<T>& to, std::vector<T>&& from) {
  to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

// Returns whether the call stage runs; `stop` says whether extraction ends altogether. With JSX
// on, `stop` stays false: a file with no matches and no recipe callback gives false, yet the JSX
// and template stages still run. With JSX off, a false result always comes with `stop` set, since
// no other stage is left.
bool gate_allows_calls(const ExtractorConfig& config, const ExtractOptions& options, const js::Program& program,
                       std::span<const MatchedImport> matched, bool& stop) {
  stop = false;
  if (!config.jsx_enabled) {
    // Imports matched only for JSX do not count here, because the stages that would use them are
    // off.
    const bool styled = std::any_of(matched.begin(), matched.end(),
                                    [](const MatchedImport& m) { return m.category != MatchCategory::Jsx; });
    if (styled) return true;
    // A recipe callback may care about functions that no matcher knows, so one call of an imported
    // name is enough to go on.
    if (options.recipe_raw && calls_an_imported_name(program)) return true;
    stop = true;
    return false;
  }
  if (!matched.empty()) return true;
  return options.recipe_raw && calls_an_imported_name(program);
}

// The parts of the scope table input that differ between callers. The handed-in stages leave out
// the line index and the callbacks; chunks leave out the prop scopes.
struct ScopeSettings {
  std::span<const Span> prop_scopes;
  CrossFileContext* cross_file = nullptr;
  const LineIndex* line_index = nullptr;
  const ExtractOptions* callbacks = nullptr;  // none: no raw-call callbacks
};

ScopeTablesPtr scope_tables_for(const js::Program& program, std::string_view path,
                                std::span<const MatchedImport> matched, const ExtractorConfig& config,
                                const ScopeSettings& settings) {
  // Most of the input is borrowed. Callers declare the program, cross-file context and line index
  // before the tables, so that the tables are destroyed first.
  return build_scope_tables(ScopeTablesInput{
      .program = &program,
      .importer_path = path,
      .matched = matched,
      .name_prefix = optional_text(config.name_prefix),
      .config = &config,
      .tokens = config.token_dictionary.get(),
      .cross_file = settings.cross_file,
      .line_index = settings.line_index,
      .pattern_raw = settings.callbacks ? settings.callbacks->pattern_raw : nullptr,
      .recipe_raw = settings.callbacks ? settings.callbacks->recipe_raw : nullptr,
      .prop_scopes = settings.prop_scopes,
  });
}

// Gives one entry for each import specifier, in source order and type-only ones included. A name
// keeps its entry with empty spans when there are no scope tables or they have no spans for it.
std::vector<ImportReference> import_references_of(std::span<const ImportRecord> imports, const ScopeTables* scope) {
  std::vector<ImportReference> out;
  for (const ImportRecord& record : imports) {
    for (const ImportSpecifier& spec : record.specifiers) {
      ImportReference ref{spec.local, {}};
      if (scope) {
        if (auto spans = module_binding_reference_spans(*scope, spec.local)) ref.spans = std::move(*spans);
      }
      out.push_back(std::move(ref));
    }
  }
  return out;
}

// The chunk's bounds must be a range of the source on character boundaries.
bool valid_chunk(std::string_view source, const sfc::ScriptChunk& chunk) {
  auto boundary = [&](uint32_t at) {
    // A UTF-8 continuation byte has 10 as its top bits. In "é", bytes C3 A9, offset 1 gives A9 &
    // C0 = 80 and is refused, while offset 0 gives C0 and passes. The end of the source is a
    // boundary too and is tested first, so the byte past the end is not read.
    return at == source.size() || (static_cast<unsigned char>(source[at]) & 0xC0) != 0x80;
  };
  // The order matters: the two range tests come first, so `boundary` is only asked about offsets
  // within the source.
  return chunk.start <= chunk.end && chunk.end <= source.size() && boundary(chunk.start) && boundary(chunk.end);
}

// Runs the call stage alone over each extra chunk and appends to what the main program already put
// in `out`. The appended calls are in chunk order, not source order, and `extract_file` must sort
// them before their indexes can be used.
void extract_chunks(std::string_view source, const ComponentSource& component, std::string_view path,
                    const ExtractorConfig& config, const CallContext& context, SiteCollector* sites,
                    FileExtraction& out) {
  // Covers the whole source, since the offsets of a chunk's tree are offsets in the file and not
  // in the chunk.
  const LineIndex source_index(source);
  // Owned keys: the records they come from move as the lists grow.
  absl::flat_hash_set<std::pair<std::string, std::optional<uint64_t>>> dependencies;
  // Seeded with the main program's entries, so a chunk that reaches the same file adds nothing.
  // The hash is part of the key: one path seen with two different hashes stays as two entries.
  for (const FileDependency& d : out.file_dependencies) dependencies.insert({d.path, d.content_hash});
  absl::flat_hash_set<std::pair<std::string, std::string>> unresolved;
  for (const UnresolvedImport& u : out.unresolved_imports) unresolved.insert({u.importer, u.specifier});

  for (const sfc::ScriptChunk& chunk : component.script_chunks) {
    // A chunk with bad bounds is passed over without a diagnostic.
    if (!valid_chunk(source, chunk)) continue;
    const std::string_view text = source.substr(chunk.start, chunk.end - chunk.start);
    // A cheap test before the parse: without this word there is no import declaration, hence
    // nothing to match. Syntax errors in such a chunk are not reported either.
    if (text.find("import") == std::string_view::npos) continue;
    js::ParseOptions options;
    // Shifts the spans of the tree to file offsets: in a chunk that starts at 120, a call 5 bytes
    // in gets start 125. Sorting and linking calls across chunks depends on this.
    options.base_offset = chunk.start;
    js::ParseResult parsed = js::parse(text, js::SourceType::typescript(js::ModuleKind::Module, false), options);
    for (const js::ParseError& error : parsed.errors) {
      std::optional<Span> span;
      if (!error.labels.empty()) {
        // Keeps a label inside the chunk. For a chunk of 100 to 160, a label of 160 to 161 becomes
        // the empty span at 160. `std::clamp` needs its low bound not above its high one, which
        // `valid_chunk` has made sure of.
        const js::Span at = error.labels.front().span;
        span = Span{std::clamp(at.start, chunk.start, chunk.end), std::clamp(at.end, chunk.start, chunk.end)};
      }
      push_js_parse_error(out.diagnostics, source_index, error.message, span);
    }
    const js::Program& program = *parsed.program;
    std::vector<MatchedImport> matched = match_program_imports(config, path, program, context.cross_file);
    // Stricter than `gate_allows_calls`: a recipe callback alone does not keep a chunk going. The
    // parse diagnostics pushed above remain even when the chunk stops here.
    const bool goes_on =
        config.jsx_enabled ? !matched.empty() : std::any_of(matched.begin(), matched.end(), [](const MatchedImport& m) {
          return m.category != MatchCategory::Jsx;
        });
    if (!goes_on) continue;

    std::optional<CrossFileContext> cross_file;
    // Each chunk gets a context of its own over the shared memo, so what the memo holds carries
    // over from one chunk to the next.
    if (context.cross_file) cross_file.emplace(CrossFileContext{context.cross_file});
    ScopeTablesPtr scope = scope_tables_for(program, path, matched, config,
                                            {.cross_file = cross_file ? &*cross_file : nullptr,
                                             .line_index = &source_index,
                                             .callbacks = &context.options});
    // No import sources are passed: they serve JSX tag rules, and no JSX stage runs over chunks.
    const ExtractState state = make_state(config, matched, std::nullopt, scope.get());
    CallStageOutput calls;
    extract_style_calls(program, state, {.line_index = &source_index, .sites = sites}, calls);

    append(out.calls, std::move(calls.calls));
    append(out.diagnostics, std::move(calls.diagnostics));
    append(out.token_references, std::move(calls.token_sites));
    if (scope) {
      append(out.diagnostics, take_scope_diagnostics(*scope));
      append(out.token_references, take_token_references(*scope));
      for (FileDependency& d : take_file_dependencies(*scope)) {
        // The key is built by copying the path before the entry is moved into the result;
        // reversing the two would read a moved-from string.
        if (dependencies.insert({d.path, d.content_hash}).second) out.file_dependencies.push_back(std::move(d));
      }
      for (UnresolvedImport& u : take_unresolved_imports(*scope)) {
        if (unresolved.insert({u.importer, u.specifier}).second) out.unresolved_imports.push_back(std::move(u));
      }
    }
  }
}

// Points every style-call site at the call that owns it in the sorted call list.
void relink_property_sites(const std::vector<ExtractedCall>& calls, std::vector<PropertySite>& sites) {
  // An owner is identified by the start of its span, because sorting changes the positions
  // recorded earlier. `calls` must be sorted by start. With starts 10, 40 and 75, a site whose
  // owner starts at 40 gets index 1; one at 50 lands on 75, does not match and is left as it was.
  for (PropertySite& site : sites) {
    if (site.origin.owner_kind != SiteOwnerKind::StyleCall) continue;
    auto it = std::lower_bound(calls.begin(), calls.end(), site.origin.owner_span.start,
                               [](const ExtractedCall& c, uint32_t start) { return c.start < start; });
    if (it == calls.end() || it->start != site.origin.owner_span.start) continue;
    const size_t index = static_cast<size_t>(it - calls.begin());
    // The index field has 32 bits, so a larger position is held at the maximum instead of wrapping
    // round to a wrong call.
    site.origin.owner_index = index > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(index);
  }
}

// Handles the main program of the file. Imports, matches and exports are gathered first, as they
// are returned even when the gate stops the run; the scope tables and the stages that use them
// come after the gate.
FileExtraction extract_program(std::string_view source, const ComponentSource& component, std::string_view path,
                               const ExtractorConfig& config, const CallContext& context) {
  const ExtractOptions& options = context.options;
  FileExtraction out;
  js::ParseResult parsed = parse_component(component, path, options.nul_after_source);
  const js::Program& program = *parsed.program;
  out.diagnostics = push_parse_diagnostics(component, parsed.errors);

  // Matching reads the declarations themselves: their records are built only
  // for the stages and details that read them.
  const bool with_sources = any_tag_rule_has_from(config);
  // When nothing reads the records, `imports` stays empty, and the trace event below collects them
  // just for its count.
  const bool keep_records = options.keep_details || config.jsx_enabled || with_sources;
  std::vector<ImportRecord> imports;
  {
    KORVO_SPAN(span, Level::Trace, "extract", "scan_imports");
    if (keep_records) imports = collect_imports(program);
    KORVO_EVENT(Level::Trace, "extract", "scan_imports",
                {"import_count", keep_records ? imports.size() : collect_imports(program).size()});
  }
  const ImportInsertion insertion = import_insert_offset(program, component);
  {
    KORVO_SPAN(span, Level::Trace, "extract", "match_imports");
    out.matched = match_program_imports(config, path, program, context.cross_file);
    KORVO_EVENT(Level::Trace, "extract", "match_imports", {"matched_count", out.matched.size()});
  }
  {
    KORVO_SPAN(span, Level::Trace, "extract", "scan_exports");
    ExportScan exports = scan_exports(program);
    KORVO_EVENT(Level::Trace, "extract", "scan_exports", {"export_count", exports.count()});
    out.exports = std::move(exports.exports);
    out.reexports = std::move(exports.reexports);
    out.star_reexports = std::move(exports.star_reexports);
  }
  // Empties `imports` into the result, so it has to run after everything that reads the records:
  // the JSX stage, the state's import sources and `import_references_of`.
  auto keep_import_details = [&] {
    if (!options.keep_details) return;
    out.imports = std::move(imports);
    out.import_insert_offset = insertion.offset;
    out.needs_frontmatter = insertion.needs_frontmatter;
    if (component.kind != ComponentKind::Script) {
      out.layout = sfc::component_layout(component.kind, source, component.masked_text, component.script_blocks,
                                         component.frontmatter_code);
    }
  };

  bool stop = false;
  const bool run_calls = gate_allows_calls(config, options, program, out.matched, stop);
  if (stop) {
    // A stopped run still hands over its import records and insertion offset, but
    // `details_complete` is not set, and there are no call bindings or import references.
    keep_import_details();
    return out;
  }

  // Built from the component's script text, the text that was parsed, where `extract_chunks`
  // indexes the raw source.
  const LineIndex line_index(component.script_text());
  std::optional<CrossFileContext> cross_file;
  if (context.cross_file) cross_file.emplace(CrossFileContext{context.cross_file});
  ScopeTablesPtr scope;
  {
    KORVO_SPAN(span, Level::Trace, "parse", "resolve_scopes", {"path", path});
    scope = scope_tables_for(program, path, out.matched, config,
                             {.prop_scopes = component.prop_scopes,
                              .cross_file = cross_file ? &*cross_file : nullptr,
                              .line_index = &line_index,
                              .callbacks = &options});
  }
  // Points into `out.matched` and `imports`; both must stay unchanged until the stages below have
  // run.
  const ExtractState state =
      make_state(config, out.matched, with_sources ? std::optional(std::span(imports)) : std::nullopt, scope.get());
  SiteCollector collector;
  // A null collector tells the stages to record no sites.
  SiteCollector* sites = options.inspect ? &collector : nullptr;
  // Inspection switches off the details of the call and JSX stages; the template stage gets
  // `keep_details` as the caller set it.
  const bool detailed = options.keep_details && !options.inspect;

  CallStageOutput calls;
  if (run_calls) {
    KORVO_SPAN(span, Level::Trace, "extract", "extract_calls");
    extract_style_calls(program, state, {.line_index = &line_index, .sites = sites, .detailed = detailed}, calls);
    KORVO_EVENT(Level::Trace, "extract", "extract_calls", {"call_count", calls.calls.size()});
  }
  if (config.jsx_enabled) {
    {
      KORVO_SPAN(span, Level::Trace, "extract", "extract_jsx");
      out.jsx = extract_jsx_usages(program, imports, state, {.keep_details = detailed, .sites = sites});
      KORVO_EVENT(Level::Trace, "extract", "extract_jsx", {"jsx_count", out.jsx.size()});
    }
    KORVO_SPAN(span, Level::Trace, "extract", "extract_templates");
    // Runs after the JSX stage because its entries are appended to the same list: `jsx_count` is
    // the position at which they start. With three JSX usages, the first template entry lands at
    // index 3.
    std::vector<ExtractedJsx> templates = extract_templates(TemplateStageInput{.source = source,
                                                                               .component = &component,
                                                                               .path = path,
                                                                               .matched = out.matched,
                                                                               .config = &config,
                                                                               .program = &program,
                                                                               .scope = scope.get(),
                                                                               .keep_details = options.keep_details,
                                                                               .sites = sites,
                                                                               .jsx_count = out.jsx.size()});
    KORVO_EVENT(Level::Trace, "extract", "extract_templates", {"template_count", templates.size()});
    append(out.jsx, std::move(templates));
  }

  out.calls = std::move(calls.calls);
  // Diagnostics end up in the order parse, call stage, scope tables.
  append(out.diagnostics, std::move(calls.diagnostics));
  out.token_references = std::move(calls.token_sites);
  if (scope) {
    append(out.diagnostics, take_scope_diagnostics(*scope));
    append(out.token_references, take_token_references(*scope));
    out.file_dependencies = take_file_dependencies(*scope);
    out.unresolved_imports = take_unresolved_imports(*scope);
    out.recipe_calls = take_recipe_calls(*scope);
  }
  // The call stage and the scope tables can report the same token; the call stage's entry comes
  // first and is the one kept.
  dedupe_token_references(out.token_references);

  if (options.keep_details) {
    if (scope && !out.calls.empty()) {
      // Bindings are looked up by the start and end of each call, so this needs the finished call
      // list.
      CallSpanSet spans;
      spans.reserve(out.calls.size());
      for (const ExtractedCall& call : out.calls) spans.insert({call.start, call.end});
      out.call_bindings = collect_call_bindings(program, *scope, spans);
    }
    out.import_references = import_references_of(imports, scope.get());
    keep_import_details();
    out.details_complete = true;
  }
  out.property_sites = std::move(collector.property_sites);
  out.dynamic_sites = std::move(collector.dynamic_sites);
  return out;
}

// Adds the chunks to the main program's result, then restores what appending broke: call order,
// the owner indexes of sites, and unique token references.
FileExtraction extract_file(std::string_view source, std::string_view path, const ExtractorConfig& config,
                            const CallContext& context) {
  const ComponentSource component = split_component_source(source, path);
  FileExtraction out = extract_program(source, component, path, config, context);
  if (!context.options.skip_script_chunks && !component.script_chunks.empty()) {
    SiteCollector collector;
    extract_chunks(source, component, path, config, context, context.options.inspect ? &collector : nullptr, out);
    append(out.property_sites, std::move(collector.property_sites));
    append(out.dynamic_sites, std::move(collector.dynamic_sites));
    // A chunk can lie before the main script. Main calls at 300 and 340 followed by chunk calls at
    // 40 and 60 become 40, 60, 300, 340, so the owner index of the call at 300 goes from 0 to 2.
    // The relinking therefore has to follow the sort.
    std::stable_sort(out.calls.begin(), out.calls.end(),
                     [](const ExtractedCall& a, const ExtractedCall& b) { return a.start < b.start; });
    relink_property_sites(out.calls, out.property_sites);
    dedupe_token_references(out.token_references);
  }
  // `std::unique` drops only neighbours, hence the sort by both ends first: (5,9), (2,4), (5,9)
  // becomes (2,4), (5,9). The sort is stable, so of equal sites the one recorded first survives.
  // This runs for files without chunks as well.
  std::stable_sort(out.dynamic_sites.begin(), out.dynamic_sites.end(), [](const DynamicSite& a, const DynamicSite& b) {
    return a.start != b.start ? a.start < b.start : a.end < b.end;
  });
  out.dynamic_sites.erase(
      std::unique(out.dynamic_sites.begin(), out.dynamic_sites.end(),
                  [](const DynamicSite& a, const DynamicSite& b) { return a.start == b.start && a.end == b.end; }),
      out.dynamic_sites.end());
  return out;
}

// The caller's cross-file memo, else one of the call's own when it is given a host.
struct CallCrossFile {
  // `state` may point into this member, so the object must not be copied or moved; `run` keeps it
  // as a local for the whole call.
  std::optional<CrossFileState> own;
  CrossFileState* state = nullptr;
  explicit CallCrossFile(const ExtractOptions& options) : state(options.cross_file) {
    // A memo from the caller takes precedence, and `host` is then not looked at. With neither,
    // `state` stays null.
    if (state || !options.host) return;
    begin_cross_file_state(own.emplace(), options.host);
    state = &*own;
  }
};

// The tree borrows the component's masked text, which a move of a short
// string would relocate: the two stay where they were made.
struct ParsedFile {
  // Members are initialised in the order declared: the parse needs the finished component, and the
  // diagnostics need both.
  ComponentSource component;
  js::ParseResult parsed;
  Diagnostics diagnostics;
  ParsedFile(std::string_view source, std::string_view path)
      : component(split_component_source(source, path)),
        parsed(parse_component(component, path)),
        diagnostics(push_parse_diagnostics(component, parsed.errors)) {}
  // Deleting the copy operations also leaves the type without implicit moves, so the tree cannot
  // be parted from the text it views.
  ParsedFile(const ParsedFile&) = delete;
  ParsedFile& operator=(const ParsedFile&) = delete;
  const js::Program& program() const { return *parsed.program; }
};

// Only the JSX and template stages, over matched imports handed in; the
// diagnostics are the parse diagnostics alone.
FileExtraction extract_handed_jsx(std::string_view source, std::string_view path,
                                  std::span<const MatchedImport> matched, const ExtractorConfig& config,
                                  CrossFileState* cross_file_state) {
  FileExtraction out;
  // Returns before parsing, so with JSX off even the parse diagnostics are absent.
  if (!config.jsx_enabled) return out;
  ParsedFile file(source, path);
  const js::Program& program = file.program();
  out.diagnostics = std::move(file.diagnostics);
  std::optional<CrossFileContext> cross_file;
  if (cross_file_state) cross_file.emplace(CrossFileContext{cross_file_state});
  ScopeTablesPtr scope =
      scope_tables_for(program, path, matched, config,
                       {.prop_scopes = file.component.prop_scopes, .cross_file = cross_file ? &*cross_file : nullptr});
  const bool with_sources = any_tag_rule_has_from(config);
  std::vector<ImportRecord> imports = collect_imports(program);
  const ExtractState extract_state =
      make_state(config, matched, with_sources ? std::optional(std::span(imports)) : std::nullopt, scope.get());
  // The records are collected whether or not a tag rule has a `from`, since the stage takes them
  // as an argument besides the state.
  out.jsx = extract_jsx_usages(program, imports, extract_state, {.keep_details = true});
  append(out.jsx, extract_templates(TemplateStageInput{.source = source,
                                                       .component = &file.component,
                                                       .path = path,
                                                       .matched = matched,
                                                       .config = &config,
                                                       .program = &program,
                                                       .scope = scope.get(),
                                                       .keep_details = true,
                                                       .jsx_count = out.jsx.size()}));
  return out;
}

// Only the call stage, over matched imports handed in; its diagnostics come
// before the parse diagnostics.
FileExtraction extract_handed_calls(std::string_view source, std::string_view path,
                                    std::span<const MatchedImport> matched, const ExtractorConfig& config,
                                    CrossFileState* cross_file_state) {
  FileExtraction out;
  ParsedFile file(source, path);
  const js::Program& program = file.program();
  std::optional<CrossFileContext> cross_file;
  if (cross_file_state) cross_file.emplace(CrossFileContext{cross_file_state});
  ScopeTablesPtr scope =
      scope_tables_for(program, path, matched, config,
                       {.prop_scopes = file.component.prop_scopes, .cross_file = cross_file ? &*cross_file : nullptr});
  // The call stage does without import sources, so the import records are not collected here.
  const ExtractState extract_state = make_state(config, matched, std::nullopt, scope.get());
  const LineIndex line_index(file.component.script_text());
  CallStageOutput calls;
  // Token sites are turned off because the result of this path carries only calls and diagnostics.
  extract_style_calls(program, extract_state, {.line_index = &line_index, .detailed = true, .token_sites = false},
                      calls);
  out.calls = std::move(calls.calls);
  out.diagnostics = std::move(calls.diagnostics);
  append(out.diagnostics, std::move(file.diagnostics));
  return out;
}

FileExtraction run(std::string_view source, std::string_view path, const ExtractorConfig& config,
                   const ExtractOptions& options) {
  // Declared first so that a memo made for this call outlives every stage that holds a pointer to
  // it.
  CallCrossFile cross_file(options);
  if (options.handed) {
    const HandedImports& handed = *options.handed;
    return handed.stage == HandedImports::Stage::Jsx
               ? extract_handed_jsx(source, path, handed.matched, config, cross_file.state)
               : extract_handed_calls(source, path, handed.matched, config, cross_file.state);
  }
  FileExtraction out = extract_file(source, path, config, CallContext{options, cross_file.state});
  // Sites are dropped together with the matched imports: a caller that inspects has to set
  // `keep_matched` too, or it gets no sites back.
  if (!options.keep_matched) {
    out.matched.clear();
    out.property_sites.clear();
    out.dynamic_sites.clear();
  }
  return out;
}

}  // namespace

FileExtraction extract(std::string_view source, std::string_view path, const ExtractorConfig& config,
                       const ExtractOptions& options) {
  // The tests run from most to least specific, and the first that holds names the span: with both
  // `inspect` and `skip_script_chunks` set, it is "extract_verbose". Each branch calls `run`
  // itself, because the span is scoped to its block and has to stay open while the work is done.
  if (options.handed) return run(source, path, config, options);
  if (options.inspect) {
    KORVO_SPAN(span, Level::Trace, "extract", "extract_verbose", {"path", path}, {"source_len", source.size()});
    return run(source, path, config, options);
  }
  if (options.skip_script_chunks) {
    KORVO_SPAN(span, Level::Trace, "extract", "extract_transform", {"path", path}, {"source_len", source.size()});
    return run(source, path, config, options);
  }
  if (options.keep_details) {
    KORVO_SPAN(span, Level::Trace, "extract", "extract_debug", {"path", path}, {"source_len", source.size()});
    return run(source, path, config, options);
  }
  if (options.pattern_raw) {
    KORVO_SPAN(span, Level::Trace, "extract", "extract", {"path", path}, {"source_len", source.size()},
               {"pattern_raw_transform", true});
    return run(source, path, config, options);
  }
  KORVO_SPAN(span, Level::Trace, "extract", "extract", {"path", path}, {"source_len", source.size()});
  return run(source, path, config, options);
}

ImportScan parse_and_scan_imports(std::string_view source, std::string_view path, ImportScanOptions options) {
  // Needs no config and builds no scope tables. Syntax errors do not stop the scan: they are
  // returned beside the imports found in the tree.
  ParsedFile file(source, path);
  return ImportScan{collect_imports(file.program(), options), std::move(file.diagnostics)};
}

}  // namespace korvo::extractor
