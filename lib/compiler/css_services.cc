/*
 * Every service here runs the same pipeline: run_front expands static CSS, takes the design-system
 * snapshot and derives the writer's inputs from both, then one stylesheet writer runs over those
 * inputs, and the findings of the stages are joined into one list. Each call builds its own Front,
 * so no result is kept between calls. The sheet-shaped answers pass through sheet_output, which
 * adds the manifest; the split files and the usage requirements carry diagnostics only. Steps that
 * read the front or the sheet must come before the step that moves their contents out.
 */
#include "lib/compiler/css_services.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "lib/project/file_operations.h"
#include "lib/project/snapshots.h"
#include "lib/shared/parallel.h"
#include "lib/stylesheet/manifest.h"
#include "lib/stylesheet/sheet.h"
#include "lib/system/static_css.h"
#include "lib/tracing/tracing.h"

namespace korvo::compiler {
namespace {

using stylesheet::CascadeLayer;

bool config_flag(const config::UserConfig& config, std::string_view key) {
  const Json* value = config.extra.get(key);
  return value != nullptr && value->is_boolean() && value->get<bool>();
}

struct Resolved {
  bool minify = false;
  bool polyfill = false;
};
// An option that is present wins even when it is false: minify = false gives an unminified sheet
// although the configuration says true. The configuration is consulted only for the value of an
// absent option.
Resolved resolve(const config::UserConfig& config, const CssServiceOptions& options) {
  return {options.minify.value_or(config_flag(config, "minify")),
          options.polyfill.value_or(config_flag(config, "polyfill"))};
}

// The options of a writer that makes a whole sheet.
stylesheet::StylesheetOptions sheet_options(const config::UserConfig& config, const CssServiceOptions& options) {
  const Resolved resolved = resolve(config, options);
  stylesheet::StylesheetOptions out;
  out.minify = resolved.minify;
  out.polyfill = resolved.polyfill;
  out.static_css = stylesheet::uses_static_css(config);
  out.emit_layer_declaration = options.emit_layer_declaration.value_or(true) && !resolved.polyfill;
  return out;
}

// Unknown names are dropped without a finding, while order and repeats are kept: {"utilities",
// "tokens", "utilities", "ds-utilities"} gives three layers. A list of unknown names alone
// therefore gives an empty selection, which callers must handle.
std::vector<CascadeLayer> layer_selection(const std::vector<std::string>& names) {
  std::vector<CascadeLayer> out;
  out.reserve(names.size());
  for (const std::string& name : names) {
    if (const std::optional<CascadeLayer> layer = cascade_layer_from_name(name)) out.push_back(*layer);
  }
  return out;
}

template <class T>
void append(std::vector<T>& to, std::vector<T>&& from) {
  to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

// What every service gathers before it calls a writer. The snapshot borrows
// the project's slots, so the project must not change while this lives.
struct Front {
  std::vector<encoder::Atom> static_atoms;
  Diagnostics static_diagnostics;
  project::DesignSystemSnapshot snapshot;
  stylesheet::StylesheetInputs inputs;
};

// The order is fixed by what each step consumes. The static atoms come first because both the
// utility transform and the writer's inputs take them; the snapshot comes next because the inputs
// are built from it, and its atom count decides the number of threads. Without a utility host the
// snapshot gets no transform input at all, whereas a null pattern host is passed on and can end in
// a static CSS finding.
void run_front(Front& front, project::Project& project, const config::UserConfig& config, TransformHosts hosts) {
  front.static_atoms = system::static_css_patterns(*project.system, config, hosts.pattern, front.static_diagnostics);
  std::optional<project::UtilityTransformInput> utility;
  if (hosts.utility != nullptr) utility = project::UtilityTransformInput{hosts.utility, front.static_atoms};
  front.snapshot = project::design_system_snapshots(project, config, utility);
  front.inputs = project::stylesheet_inputs(project, front.snapshot, config, front.static_atoms);
  front.inputs.threads = worker_threads(front.snapshot.atoms.size(), kThreadsVariable);
}

// The configuration's findings, every file's, static CSS's, then the sheet's
// (the snapshot's before the writer's).
Diagnostics collect_css_diagnostics(const project::Project& project, Front& front, Diagnostics writer) {
  // The project's lists are copied because the project outlives the call, but the front's lists
  // are moved out. Call this once per Front: a second call would no longer find the static CSS and
  // snapshot findings.
  Diagnostics out = project.system_diagnostics;
  for (const auto& [path, list] : project::file_diagnostic_lists(project))
    out.insert(out.end(), list->begin(), list->end());
  append(out, std::move(front.static_diagnostics));
  append(out, std::move(front.snapshot.diagnostics));
  append(out, std::move(writer));
  return out;
}

// The pointer is borrowed from the project's system. It may be null, in which case css_manifest
// leaves the token list empty.
const tokens::DesignTokenDictionary* dictionary_of(const project::Project& project) {
  return project.system->extractor.token_dictionary.get();
}

// The parts every sheet-shaped answer takes the same way; no layer ranges.
CssOutput sheet_output(const project::Project& project, Front& front, stylesheet::CssOutput sheet) {
  CssOutput out;
  out.manifest = css_manifest(project, dictionary_of(project));
  out.css = std::move(sheet.css);
  out.source_map = std::move(sheet.source_map);
  out.diagnostics = collect_css_diagnostics(project, front, std::move(sheet.diagnostics));
  return out;
}

stylesheet::CssOutput build_stylesheet(const Front& front, const stylesheet::StylesheetOptions& options) {
  KORVO_SPAN(span, tracing::Level::Trace, "css", "stylesheet", {"atom_count", front.snapshot.atoms.size()});
  return stylesheet::emit_css(front.inputs, options);
}

}  // namespace

// The comparison is exact and case-sensitive against the fixed keys, so a layer name set in the
// configuration is not recognised here unless it equals a key.
std::optional<CascadeLayer> cascade_layer_from_name(std::string_view name) {
  for (const CascadeLayer layer : stylesheet::kCascadeLayers) {
    if (stylesheet::cascade_layer_key(layer) == name) return layer;
  }
  return std::nullopt;
}

CssManifest css_manifest(const project::Project& project, const tokens::DesignTokenDictionary* tokens) {
  CssManifest out;
  out.files = project::sorted_file_manifest(project);
  KORVO_SPAN(span, tracing::Level::Trace, "css", "manifest", {"file_count", out.files.size()});
  if (tokens != nullptr) {
    out.tokens.reserve(tokens->tokens().size());
    for (const tokens::DesignToken& token : tokens->tokens()) out.tokens.emplace_back(std::string_view(token.path));
    // std::unique removes only neighbouring duplicates, so the sort has to come first; it also
    // makes the list independent of the dictionary's own order.
    std::sort(out.tokens.begin(), out.tokens.end());
    out.tokens.erase(std::unique(out.tokens.begin(), out.tokens.end()), out.tokens.end());
  }
  return out;
}

CssOutput project_css(project::Project& project, const config::UserConfig& config, TransformHosts hosts,
                      const CssServiceOptions& options) {
  Front front;
  run_front(front, project, config, hosts);
  stylesheet::CssOutput sheet = build_stylesheet(front, sheet_options(config, options));
  // The ranges are taken before the sheet is moved away. They stay valid for the answer because
  // sheet_output hands over the CSS text unchanged, so the offsets still point at the same
  // characters.
  const stylesheet::LayerRanges ranges = sheet.layer_ranges;
  CssOutput out = sheet_output(project, front, std::move(sheet));
  out.layer_ranges = ranges;
  return out;
}

CssOutput project_layer_css(project::Project& project, const config::UserConfig& config, TransformHosts hosts,
                            const CssServiceOptions& options) {
  Front front;
  run_front(front, project, config, hosts);
  stylesheet::StylesheetOptions writer = sheet_options(config, options);
  // The writer's own declaration is turned off because the sections are cut out and rearranged
  // below; a statement for just the chosen layers is built separately.
  writer.emit_layer_declaration = false;
  stylesheet::CssOutput sheet = build_stylesheet(front, writer);
  const std::vector<CascadeLayer> selection =
      options.layers ? layer_selection(*options.layers) : std::vector<CascadeLayer>{};
  std::string css = stylesheet::select_layer_sections(sheet.css, sheet.layer_ranges, selection);
  // An absent option does not compare equal to true, so the statement is off by default here,
  // unlike in the whole sheet. The resolved polyfill flag is tested, so a polyfill set in the
  // configuration suppresses the statement too, and an empty selection never gets one.
  if (options.emit_layer_declaration == true && !writer.polyfill && !selection.empty()) {
    const stylesheet::LayerNames names = stylesheet::configured_layer_names(config.layers);
    std::string statement = stylesheet::layer_order_statement(names, std::span<const CascadeLayer>(selection));
    if (!statement.empty()) css.insert(0, statement + '\n');
  }
  // The sections must already be cut at this point, since this call moves the full text out of the
  // sheet. The answer first holds that full text, which the next line replaces; the ranges stay
  // unset because they would not fit the rearranged text.
  CssOutput out = sheet_output(project, front, std::move(sheet));
  out.css = std::move(css);
  return out;
}

CssOutput project_keyframe_css(project::Project& project, const config::UserConfig& config, TransformHosts hosts,
                               const CssServiceOptions& options) {
  Front front;
  run_front(front, project, config, hosts);
  return sheet_output(project, front, stylesheet::emit_keyframe_css(front.inputs, sheet_options(config, options)));
}

SplitCssOutput project_split_css(project::Project& project, const config::UserConfig& config, TransformHosts hosts,
                                 const CssServiceOptions& options) {
  Front front;
  run_front(front, project, config, hosts);
  stylesheet::StylesheetOptions writer = sheet_options(config, options);
  // An absent list leaves the writer's default selection in place, while a present list replaces
  // it even when no name in it was recognised. Absent and empty are therefore different requests
  // here.
  if (options.layers) writer.layers = layer_selection(*options.layers);
  stylesheet::SplitCssOutput split = stylesheet::split_css(front.inputs, writer);
  SplitCssOutput out;
  out.files = std::move(split.files);
  out.diagnostics = collect_css_diagnostics(project, front, std::move(split.diagnostics));
  return out;
}

UsageRequirements usage_requirements(project::Project& project, const config::UserConfig& config,
                                     TransformHosts hosts) {
  Front front;
  run_front(front, project, config, hosts);
  stylesheet::CssSourcesManifest manifest = stylesheet::css_sources_manifest(front.inputs);
  // The keys and sources are views into the manifest's strings, so the manifest's requirements
  // must stay untouched until the copies below are made. The containers do the ordering: the map
  // sorts by kind and then name, and the set sorts the sources and drops repeats, so sources b, a,
  // b under one key become a, b.
  std::map<std::pair<std::string_view, std::string_view>, std::set<std::string_view>> grouped;
  for (const stylesheet::CssRequirement& requirement : manifest.requirements) {
    grouped[{requirement.kind, requirement.name}].insert(requirement.source);
  }
  UsageRequirements out;
  out.requirements.reserve(grouped.size());
  for (const auto& [key, reasons] : grouped) {
    // The key holds kind before name for sorting, but the struct starts with the name, hence
    // second before first.
    out.requirements.push_back(UsageRequirement{
        std::string(key.second), std::vector<std::string>(reasons.begin(), reasons.end()), std::string(key.first)});
  }
  // The static CSS findings, the snapshot's, then the manifest's; not the project's own.
  out.diagnostics = std::move(front.static_diagnostics);
  append(out.diagnostics, std::move(front.snapshot.diagnostics));
  append(out.diagnostics, std::move(manifest.diagnostics));
  return out;
}

}  // namespace korvo::compiler
