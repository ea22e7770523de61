#include "lib/compiler/codegen_services.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/config/config_reader.h"
#include "lib/project/test_support.h"

namespace korvo::compiler {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

struct Fixture {
  explicit Fixture(std::string_view body)
      : config(*config::read_user_config(*parse_json(project::testing::with_import_map(body)))),
        project(project::testing::project_of(body)) {}
  config::UserConfig config;
  project::Project project;
};

std::vector<std::string> ids(const ArtifactListResult& result) {
  std::vector<std::string> out;
  for (const ArtifactOutput& artifact : std::get<std::vector<ArtifactOutput>>(result)) out.push_back(artifact.id);
  return out;
}

TEST(CodegenServices, UnknownIdsAndKeysFailBeforeAnythingIsBuilt) {
  const Fixture fixture("");
  const ArtifactResult id = generate_artifact_by_id(fixture.project, fixture.config, "Css", {});
  ASSERT_TRUE(std::holds_alternative<codegen::CodegenError>(id));
  EXPECT_EQ(codegen::codegen_error_message(std::get<codegen::CodegenError>(id)), "unknown codegen artifact `Css`");
  const ArtifactListResult keys = affected_artifacts(fixture.project, fixture.config, {"tokens", "nope"}, {});
  ASSERT_TRUE(std::holds_alternative<codegen::CodegenError>(keys));
  EXPECT_EQ(codegen::codegen_error_message(std::get<codegen::CodegenError>(keys)), "unknown config dependency `nope`");
  EXPECT_THAT(ids(affected_artifacts(fixture.project, fixture.config, {}, {})), IsEmpty());
}

TEST(CodegenServices, TheOptionDecidesForcedExtensionsOverTheConfiguration) {
  const Fixture fixture(R"("outExtension": "mjs", "forceImportExtension": true)");
  const auto paths = [&](GenerateArtifactOptions options) {
    const ArtifactResult result = generate_artifact_by_id(fixture.project, fixture.config, "cva", std::move(options));
    std::vector<std::string> out;
    for (const ArtifactFileOutput& file : std::get<ArtifactOutput>(result).files) out.push_back(file.path);
    return out;
  };
  EXPECT_THAT(paths({}), ElementsAre("css/cva.mjs", "css/cva.d.mts"));
  EXPECT_THAT(paths({std::nullopt, false}), ElementsAre("css/cva.mjs", "css/cva.d.ts"));
}

TEST(CodegenServices, InputCollectsCodegenSourcesAndTheOverlay) {
  const Fixture fixture(R"("patterns": {"a": {"codegenSource": "{ transform(p) { return p } }"}, "b": {}})");
  GenerateArtifactOptions options;
  options.overlay = codegen::CodegenOverlay{};
  options.overlay->css = "ui/css";
  const CodegenInput input = codegen_input(fixture.project, fixture.config, std::move(options));
  ASSERT_EQ(input.pattern_sources.size(), 1u);
  EXPECT_EQ(input.pattern_sources.at("a"), "{ transform(p) { return p } }");
  ASSERT_TRUE(input.overlay);
  EXPECT_EQ(input.context().overlay->css, "ui/css");
}

TEST(CodegenServices, FileDependenciesAreKeyNames) {
  const Fixture fixture("");
  const ArtifactResult result = generate_artifact_by_id(fixture.project, fixture.config, "specs", {});
  const ArtifactOutput& specs = std::get<ArtifactOutput>(result);
  for (const ArtifactFileOutput& file : specs.files) EXPECT_THAT(file.dependencies, ::testing::Contains("tokens"));
  const auto all = generate_all_artifacts(fixture.project, fixture.config, {});
  EXPECT_THAT(ids(all), ::testing::Not(::testing::Contains("specs")));
  EXPECT_THAT(ids(all), ::testing::Contains("css"));
}

}  // namespace
}  // namespace korvo::compiler
