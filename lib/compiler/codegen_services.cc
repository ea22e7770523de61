/*
 * Builds generated artifacts for a project: one by id, all of them, or those whose row in the
 * dependency table meets a set of changed keys. Each service settles the import-extension flag,
 * gathers a CodegenInput that owns the data for the call, takes a context from it and runs the
 * generator on the chosen rows. The two list services share one parallel walk and differ in the
 * key set they hand to it. An artifact that reports problems turns the whole result into an error,
 * so a caller gets either complete output or none.
 */
#include "lib/compiler/codegen_services.h"

#include "lib/shared/parallel.h"
#include "lib/tracing/tracing.h"

namespace korvo::compiler {
namespace {

using codegen::ArtifactDependency;
using codegen::ArtifactId;
using codegen::CodegenError;
using codegen::GeneratedArtifact;

// A value in the options wins even when it is false; the configuration counts only when the option
// is absent. With the configuration at true and the option at false the result is false.
bool force_of(const config::UserConfig& config, const GenerateArtifactOptions& options) {
  return options.force_import_extension.value_or(config.force_import_extension);
}

// A generated text that does not parse is a fault of the generator; it is
// reported with the artifact's name rather than written out half made.
std::optional<CodegenError> problems_of(const GeneratedArtifact& artifact) {
  if (artifact.problems.empty()) return std::nullopt;
  std::string message =
      "artifact `" + std::string(codegen::artifact_id_name(artifact.id)) + "` could not be generated:";
  // Each problem goes on a line of its own below the heading, so two problems give a message of
  // three lines when neither holds a line break.
  for (const std::string& problem : artifact.problems) message += "\n- " + problem;
  return CodegenError{codegen::GenerationFailed{std::move(message)}};
}

// Every row but the design-system description ("specs") whose keys meet
// `keys` (all rows when none are given), in table order; artifacts without
// files are left out. The artifacts are built on every core, since each reads
// only the shared input.
ArtifactListResult walk(const project::Project& project, const config::UserConfig& config,
                        GenerateArtifactOptions options, const codegen::ChangeKeySet* keys) {
  // Read while the options are still whole, since the next statement moves them away.
  const bool force = force_of(config, options);
  const CodegenInput input = codegen_input(project, config, std::move(options));
  // The context points into the input, so both stay on this frame until the parallel run has
  // ended.
  const codegen::CodegenContext context = input.context();
  std::vector<const ArtifactDependency*> rows;
  for (const ArtifactDependency& row : codegen::kArtifactDependencies) {
    if (row.id == ArtifactId::kSpecs) continue;
    // A null pointer and an empty set are opposites here: null takes every row, while an empty set
    // meets none and gives an empty list.
    if (keys == nullptr || row.dependencies.meets(*keys)) rows.push_back(&row);
  }
  std::vector<ArtifactOutput> out;
  std::optional<CodegenError> error;
  // The first callback runs on the workers and writes nothing shared. The second changes the list
  // and the error without a lock, so it relies on being called for one artifact at a time, in row
  // order.
  produce_in_parallel<GeneratedArtifact>(
      rows.size(), worker_threads(rows.size(), kThreadsVariable),
      [&](size_t, size_t i) {
        return codegen::generate_artifact_traced(context, rows[i]->dependencies, rows[i]->id, force,
                                                 input.config.out_extension);
      },
      [&](size_t, GeneratedArtifact&& artifact) {
        // Once an error is set, later artifacts are dropped, so the first one taken in is the one
        // reported.
        if (error) return;
        error = problems_of(artifact);
        if (!error && !artifact.files.empty()) out.push_back(artifact_output(std::move(artifact)));
      });
  if (error) return std::move(*error);
  return out;
}

}  // namespace

codegen::CodegenContext CodegenInput::context() const {
  // The overlay pointer aims into this object and is null when there is no overlay. The context
  // must not outlive the input, nor be used after the input is moved.
  return codegen::CodegenContext{tokens.get(), config, type_data, pattern_sources, overlay ? &*overlay : nullptr};
}

CodegenInput codegen_input(const project::Project& project, const config::UserConfig& config,
                           GenerateArtifactOptions options) {
  KORVO_SPAN(span, tracing::Level::Trace, "codegen", "codegen_input");
  CodegenInput input;
  input.tokens = project.system->extractor.token_dictionary;
  for (const auto& [name, pattern] : config.patterns) {
    // A pattern without a source of its own gets no entry, rather than an empty one.
    if (pattern.codegen_source) input.pattern_sources.emplace(name, *pattern.codegen_source);
  }
  input.config = config;
  input.type_data = system::type_data(*project.system, config);
  input.overlay = std::move(options.overlay);
  return input;
}

// Takes the artifact by value so that paths and code, which can be long, are moved out instead of
// copied.
ArtifactOutput artifact_output(GeneratedArtifact artifact) {
  ArtifactOutput out;
  out.id = std::string(codegen::artifact_id_name(artifact.id));
  out.files.reserve(artifact.files.size());
  for (codegen::GeneratedFile& file : artifact.files) {
    out.files.push_back(
        ArtifactFileOutput{std::move(file.path), std::move(file.code), codegen::change_key_names(file.dependencies)});
  }
  return out;
}

ArtifactResult generate_artifact_by_id(const project::Project& project, const config::UserConfig& config,
                                       std::string_view id, GenerateArtifactOptions options) {
  // The id must match exactly: `css` is known, `Css` is not.
  const std::optional<ArtifactId> parsed = codegen::parse_artifact_id(id);
  if (!parsed) return CodegenError{codegen::UnknownArtifact{std::string(id)}};
  KORVO_SPAN(span, tracing::Level::Trace, "codegen", "artifact", {"id", id});
  const bool force = force_of(config, options);
  const CodegenInput input = codegen_input(project, config, std::move(options));
  // Unlike the list services, this takes any row of the table, the specs row included.
  const ArtifactDependency& row = codegen::artifact_dependencies_of(*parsed);
  GeneratedArtifact artifact =
      codegen::generate_artifact_traced(input.context(), row.dependencies, row.id, force, input.config.out_extension);
  if (std::optional<CodegenError> error = problems_of(artifact)) return std::move(*error);
  return artifact_output(std::move(artifact));
}

ArtifactListResult generate_all_artifacts(const project::Project& project, const config::UserConfig& config,
                                          GenerateArtifactOptions options) {
  // The count is that of the rows walked, one less than the table for the specs row. The list
  // returned can be shorter, because artifacts without files drop out later.
  KORVO_SPAN(span, tracing::Level::Trace, "codegen", "codegen_generate",
             {"artifact_count", codegen::kArtifactCount - 1});
  return walk(project, config, std::move(options), nullptr);
}

ArtifactListResult affected_artifacts(const project::Project& project, const config::UserConfig& config,
                                      const std::vector<std::string>& keys, GenerateArtifactOptions options) {
  std::variant<codegen::ChangeKeySet, CodegenError> parsed = codegen::parse_change_keys(keys);
  if (auto* error = std::get_if<CodegenError>(&parsed)) return std::move(*error);
  const codegen::ChangeKeySet set = std::get<codegen::ChangeKeySet>(parsed);
  size_t count = 0;
  for (const ArtifactDependency& row : codegen::kArtifactDependencies) {
    // The same choice as in walk, made here in advance because the span needs its number when it
    // opens. The two conditions have to stay alike for the count to be true.
    if (row.id != ArtifactId::kSpecs && row.dependencies.meets(set)) ++count;
  }
  KORVO_SPAN(span, tracing::Level::Trace, "codegen", "affected_artifacts", {"artifact_count", count});
  return walk(project, config, std::move(options), &set);
}

}  // namespace korvo::compiler
