/*
 * Tests the artifact services on the output of the real generators, from small configurations
 * written as JSON text. The first tests cover errors, the extension option, the collected input
 * and the dependency names. The change_keys part generates each artifact for a base configuration,
 * then again after one edit at a time, and demands that whatever differs is listed under the
 * edited key. The last test fills names and settings with characters that have a meaning in source
 * text and parses each file that comes back.
 */
#include "lib/compiler/codegen_services.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lib/config/config_test_support.h"
#include "lib/js/parser.h"
#include "lib/project/test_support.h"
#include "lib/system/test_support.h"

namespace korvo::compiler {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using Fixture = project::testing::ConfiguredProject;

// For results that should have succeeded: std::get throws when the result holds an error, so a
// failure cannot pass for an empty list.
std::vector<std::string> ids(const ArtifactListResult& result) {
  std::vector<std::string> out;
  for (const ArtifactOutput& artifact : std::get<std::vector<ArtifactOutput>>(result)) out.push_back(artifact.id);
  return out;
}

TEST(CodegenServices, UnknownIdsAndKeysFailBeforeAnythingIsBuilt) {
  const Fixture fixture("");
  // The id differs from a real one only in the case of its first letter, which shows that ids are
  // matched exactly.
  const ArtifactResult id = generate_artifact_by_id(fixture.project, fixture.config, "Css", {});
  ASSERT_TRUE(std::holds_alternative<codegen::CodegenError>(id));
  EXPECT_EQ(codegen::codegen_error_message(std::get<codegen::CodegenError>(id)), "unknown codegen artifact `Css`");
  // The first key is valid and the second is not: one bad name fails the whole call, and the
  // message gives that name.
  const ArtifactListResult keys = affected_artifacts(fixture.project, fixture.config, {"tokens", "nope"}, {});
  ASSERT_TRUE(std::holds_alternative<codegen::CodegenError>(keys));
  EXPECT_EQ(codegen::codegen_error_message(std::get<codegen::CodegenError>(keys)), "unknown config dependency `nope`");
  // An empty key list is no error. It meets no row, so it yields no artifacts, which is not the
  // same as asking for all of them.
  EXPECT_THAT(ids(affected_artifacts(fixture.project, fixture.config, {}, {})), IsEmpty());
}

TEST(CodegenServices, TheOptionDecidesForcedExtensionsOverTheConfiguration) {
  const Fixture fixture(R"("outExtension": "mjs", "forceImportExtension": true)");
  // Returns the paths alone, in file order, because the extension settings show in the file names.
  const auto paths = [&](GenerateArtifactOptions options) {
    const ArtifactResult result = generate_artifact_by_id(fixture.project, fixture.config, "cva", std::move(options));
    std::vector<std::string> out;
    for (const ArtifactFileOutput& file : std::get<ArtifactOutput>(result).files) out.push_back(file.path);
    return out;
  };
  // Without an option the configuration's true applies, and the declaration file follows the
  // module extension: `.mjs` goes with `.d.mts`.
  EXPECT_THAT(paths({}), ElementsAre("css/cva.mjs", "css/cva.d.mts"));
  // The second field is the forced extension. An explicit false beats the configuration's true, so
  // the declaration file is `.d.ts` again, while the module keeps `.mjs`, which comes from
  // outExtension.
  EXPECT_THAT(paths({std::nullopt, false}), ElementsAre("css/cva.mjs", "css/cva.d.ts"));
}

TEST(CodegenServices, InputCollectsCodegenSourcesAndTheOverlay) {
  // Only `a` has a codegen source. Pattern `b` is there to show that one without a source adds no
  // entry, hence the expected size of one.
  const Fixture fixture(R"("patterns": {"a": {"codegenSource": "{ transform(p) { return p } }"}, "b": {}})");
  GenerateArtifactOptions options;
  options.overlay = codegen::CodegenOverlay{};
  options.overlay->css = "ui/css";
  const CodegenInput input = codegen_input(fixture.project, fixture.config, std::move(options));
  ASSERT_EQ(input.pattern_sources.size(), 1u);
  EXPECT_EQ(input.pattern_sources.at("a"), "{ transform(p) { return p } }");
  ASSERT_TRUE(input.overlay);
  // Reads the overlay through the context's pointer, which aims into `input`; the named local
  // keeps it alive.
  EXPECT_EQ(input.context().overlay->css, "ui/css");
}

TEST(CodegenServices, FileDependenciesAreKeyNames) {
  const Fixture fixture("");
  // The specs artifact can be asked for by id although the list of all artifacts, checked below,
  // leaves it out.
  const ArtifactResult result = generate_artifact_by_id(fixture.project, fixture.config, "specs", {});
  const ArtifactOutput& specs = std::get<ArtifactOutput>(result);
  for (const ArtifactFileOutput& file : specs.files) EXPECT_THAT(file.dependencies, ::testing::Contains("tokens"));
  const auto all = generate_all_artifacts(fixture.project, fixture.config, {});
  EXPECT_THAT(ids(all), ::testing::Not(::testing::Contains("specs")));
  EXPECT_THAT(ids(all), ::testing::Contains("css"));
}

// ---- Change keys against what the files actually read.

namespace change_keys {

// A configuration that exercises every artifact.
constexpr std::string_view kBase = R"json(
  "jsxFramework": "react",
  "conditions": {"hover": "&:hover"},
  "theme": {
    "breakpoints": {"sm": "640px"},
    "containers": {"card": "20rem"}, "containerNames": ["panel"],
    "tokens": {"colors": {"red": {"value": "#f00"}}, "spacing": {"1": {"value": "4px"}}},
    "semanticTokens": {"colors": {"fg": {"value": {"base": "{colors.red}"}}}},
    "keyframes": {"spin": {"to": {"rotate": "1turn"}}},
    "textStyles": {"body": {"value": {"fontSize": "1rem"}}},
    "viewTransitions": {"fade": {}},
    "positionTry": {"top": {}},
    "recipes": {"button": {"className": "button", "base": {"color": "red"},
                           "variants": {"size": {"sm": {"padding": "1"}}}}},
    "slotRecipes": {"card": {"className": "card", "slots": ["root"], "base": {"root": {"color": "red"}}}}
  },
  "themes": {"dark": {"tokens": {"colors": {"red": {"value": "#a00"}}}}},
  "patterns": {"stack": {"properties": {"gap": {"type": "token", "value": "spacing", "property": "gap"}}}},
  "utilities": {"color": {"values": "colors"}, "padding": {"values": "spacing", "shorthand": "p"}}
)json";

// One change of the configuration, under the key that names it: top-level
// members (without braces) replacing those of the base.
struct Change {
  // Has to be a name that parse_change_key knows, as the test dereferences its result.
  std::string_view key;
  std::string_view members;
};

// A key may appear several times, once for each way its value can change: hash and prefix come in
// a plain and an object form. A member replaces the whole value of the base, so the first
// conditions entry repeats `hover` in order to add only `focus`, and the second keeps the name and
// alters just its selector.
constexpr Change kChanges[] = {
    {"outExtension", R"j("outExtension": "mjs")j"},
    {"forceImportExtension", R"j("forceImportExtension": true)j"},
    {"conditions", R"j("conditions": {"hover": "&:hover", "focus": "&:focus"})j"},
    {"conditions", R"j("conditions": {"hover": "&:is(:hover)"})j"},
    {"designSystem", R"j("designSystem": "@acme/ds")j"},
    {"hash", R"j("hash": true)j"},
    {"hash", R"j("hash": {"cssVar": true})j"},
    {"jsxFactory", R"j("jsxFactory": "ui")j"},
    {"jsxFramework", R"j("jsxFramework": "solid")j"},
    {"jsxStyleProps", R"j("jsxStyleProps": "minimal")j"},
    {"patterns", R"j("patterns": {"stack": {"properties": {"gap": {"type": "string"}}}, "box": {}})j"},
    {"prefix", R"j("prefix": "tw")j"},
    {"prefix", R"j("prefix": {"cssVar": "kv"})j"},
    {"separator", R"j("separator": "=")j"},
    {"themes", R"j("themes": {"dark": {"tokens": {"colors": {"red": {"value": "#b00"}}}}, "light": {}})j"},
    {"utilities",
     R"j("utilities": {"color": {"values": "colors", "className": "c"}, "padding": {"values": "spacing"}})j"},
};

// Theme members that change under "tokens" (the theme as a whole) and under
// "recipes": each replaces the member of the base theme.
constexpr Change kThemeChanges[] = {
    {"tokens",
     R"j("tokens": {"colors": {"red": {"value": "#f00"}, "blue": {"value": "#00f"}}, "spacing": {"1": {"value": "4px"}}})j"},
    {"tokens", R"j("semanticTokens": {"colors": {"fg": {"value": {"base": "{colors.red}", "_hover": "#111"}}}})j"},
    {"tokens", R"j("breakpoints": {"sm": "640px", "lg": "1024px"})j"},
    {"tokens", R"j("containers": {"card": "20rem", "wide": "60rem"})j"},
    {"tokens", R"j("containerNames": ["panel", "aside"])j"},
    {"tokens", R"j("keyframes": {"spin": {"to": {"rotate": "1turn"}}, "fade": {"to": {"opacity": 0}}})j"},
    {"tokens", R"j("textStyles": {"body": {"value": {"fontSize": "1rem"}, "description": "Body"}})j"},
    {"tokens", R"j("viewTransitions": {"fade": {}, "slide": {}})j"},
    {"tokens", R"j("positionTry": {"top": {}, "left": {}})j"},
    {"recipes",
     R"j("recipes": {"button": {"className": "button", "variants": {"size": {"sm": {"padding": "1"}, "lg": {}}}}})j"},
    {"recipes", R"j("slotRecipes": {"card": {"className": "card", "slots": ["root", "title"]}})j"},
};

// Parses the text anew on each call, so a caller may edit the result and the base stays as it was.
Json base_json() { return *parse_json(project::testing::with_import_map(kBase)); }

// The configuration text with `members` put over the top level, or over the theme.
std::string changed(const Change& change, bool in_theme) {
  Json config = base_json();
  // The members are written without braces, so they are wrapped here to parse as an object.
  Json members = *parse_json("{" + std::string(change.members) + "}");
  // A reference into `config`, so the writes below change the text that is returned. For a theme
  // change only the named theme members are replaced and the rest of the base theme stays.
  Json& target = in_theme ? config["theme"] : config;
  // Values are replaced whole and not merged. The slotRecipes change, for example, also drops the
  // base style of `card`, because its new text does not repeat it.
  for (auto it = members.begin(); it != members.end(); ++it) target[it.key()] = it.value();
  return config.dump();
}

// Every artifact's files, the design-system description's included.
std::map<std::string, std::vector<ArtifactFileOutput>> artifacts_of(const std::string& text) {
  // The configuration and the project are both read from the same text, so that the two agree.
  const config::UserConfig config = config::testing_support::config_from_json(text);
  const project::Project project(std::make_shared<system::System>(system::testing::compiled(text)));
  std::map<std::string, std::vector<ArtifactFileOutput>> out;
  for (const codegen::ArtifactDependency& row : codegen::kArtifactDependencies) {
    const std::string id(codegen::artifact_id_name(row.id));
    // Goes row by row instead of calling generate_all_artifacts, which leaves out specs and
    // artifacts without files. Here such an artifact gets an entry with an empty list, so the
    // comparison can look up each id in both maps and sees files that appear or vanish.
    ArtifactResult result = generate_artifact_by_id(project, config, id, {});
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
    // function returns a map. An id that fails is reported and gets no entry.
    EXPECT_TRUE(std::holds_alternative<ArtifactOutput>(result)) << id;
    if (auto* artifact = std::get_if<ArtifactOutput>(&result)) out[id] = std::move(artifact->files);
  }
  return out;
}

// Compares by position, so the same files in another order count as a change. The dependency lists
// are not compared: a difference only there is no change of output.
bool same_files(const std::vector<ArtifactFileOutput>& a, const std::vector<ArtifactFileOutput>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].path != b[i].path || a[i].code != b[i].code) return false;
  }
  return true;
}

// A file of `after` that is new or whose code differs from `before`.
std::vector<const ArtifactFileOutput*> changed_files(const std::vector<ArtifactFileOutput>& before,
                                                     const std::vector<ArtifactFileOutput>& after) {
  std::vector<const ArtifactFileOutput*> out;
  for (const ArtifactFileOutput& file : after) {
    // Matched by path and not by position, so a moved file is no change, while a renamed one finds
    // no partner and counts as new. A file that is gone from `after` is not listed, since it has
    // no dependency list to check; same_files still notices it.
    const auto old = std::find_if(before.begin(), before.end(), [&](const auto& f) { return f.path == file.path; });
    if (old == before.end() || old->code != file.code) out.push_back(&file);
  }
  return out;
}

// Each key in turn: every artifact whose files change lists the key among
// its dependencies, so generateAffectedArtifacts(key) regenerates it, and
// so does every changed file.
TEST(CodegenServices, EveryArtifactWhoseFilesChangeDependsOnTheChangedKey) {
  // Generated once and compared with each change, so every edit is measured against the base and
  // not against the edit before it.
  const auto before = artifacts_of(base_json().dump());
  const auto check = [&](const Change& change, bool in_theme) {
    const std::string text = changed(change, in_theme);
    // A change the reader does not take (a misspelt key) would test nothing.
    config::UserConfig read_before = config::testing_support::config_from_json(base_json().dump());
    config::UserConfig read_after = config::testing_support::config_from_json(text);
    // Both sides drop `extra`, so the two configurations must differ in a field that the reader
    // knows. A difference found only in `extra` does not count as a change.
    read_before.extra.clear();
    read_after.extra.clear();
    EXPECT_NE(read_before, read_after) << change.members;
    const auto after = artifacts_of(text);
    const codegen::ChangeKey key = *codegen::parse_change_key(change.key);
    for (const codegen::ArtifactDependency& row : codegen::kArtifactDependencies) {
      const std::string id(codegen::artifact_id_name(row.id));
      // The check runs one way. An artifact whose files change must list the key, but a row may
      // list a key whose change here leaves its files alone.
      if (same_files(before.at(id), after.at(id))) continue;
      EXPECT_TRUE(row.dependencies.contains(key))
          << id << " changes with " << change.members << " but its row lacks " << change.key;
      // The row's keys decide whether the artifact is built again, and each file also carries keys
      // of its own. A row can be right while one of its files lacks the key, so the changed files
      // are checked one by one.
      for (const ArtifactFileOutput* file : changed_files(before.at(id), after.at(id))) {
        EXPECT_THAT(file->dependencies, ::testing::Contains(std::string(change.key)))
            << file->path << " changes with " << change.members;
      }
    }
  };
  for (const Change& change : kChanges) check(change, false);
  for (const Change& change : kThemeChanges) check(change, true);
}

}  // namespace change_keys

// Names and settings that hold quotes, backticks, "${", backslashes and line
// breaks stay data in every generated module: each one still parses.
TEST(CodegenServices, HostileNamesLeaveEveryModuleParsable) {
  // The raw string hands its backslashes to the JSON reader, which turns `\"` into a quote and
  // `\n` into a real line break. The separator thus reaches the generators as a backtick, `${x}`,
  // both quotes and a line break. The first condition name would end a string literal and add a
  // call if it were pasted into a module without escaping. There are no outer braces, so more
  // members can be appended.
  constexpr std::string_view kHostile = R"json(
    "jsxFramework": "react",
    "separator": "`${x}'\"\n",
    "prefix": "p'\"`${y}",
    "conditions": {"x\"),alert(1),(\"": "&:hover", "a,b": "&:focus", "q'`${z}\\": "&.q"},
    "theme": {
      "tokens": {"colors": {"r'ed\"": {"value": "#f00"}}},
      "viewTransitions": {"f\"a'de\n": {}},
      "positionTry": {"t`op${x}": {}},
      "recipes": {"but'ton\"": {"className": "b\"tn", "variants": {"si`ze": {"s'm": {"color": "red"}}}}}
    },
    "themes": {"da\"rk'\n": {"tokens": {"colors": {"r'ed\"": {"value": "#a00"}}}}},
    "patterns": {"st'ack\"": {"properties": {"ga`p": {"type": "string"}}}},
    "utilities": {"color": {"values": "colors", "className": "c'\"`"}}
  )json";
  // The overlay brings in names of its own with the same kinds of characters. Its recipe and
  // pattern names are the ones the configuration above declares, so they refer to entries that
  // exist.
  GenerateArtifactOptions overlay_options;
  overlay_options.overlay = codegen::CodegenOverlay{"j'sx\n",      "r\"ec",      "p`at${a}", "c'ss\\", "h\"elp'ers\n",
                                                    {"but'ton\""}, {"st'ack\""}, true,       false};
  for (const char* extension : {"js", "ts"}) {
    // Adds one more member to the list; for `js` the text ends in `, "outExtension": "js"`.
    const std::string body = std::string(kHostile) + R"(, "outExtension": ")" + extension + "\"";
    const Fixture fixture(body);
    // Each pass works on a copy, so moving the options into the call leaves overlay_options whole
    // for the second extension.
    for (GenerateArtifactOptions options : {GenerateArtifactOptions{}, overlay_options}) {
      const ArtifactListResult result = generate_all_artifacts(fixture.project, fixture.config, std::move(options));
      // The message after the macro is evaluated only on failure, when the result does hold an
      // error; otherwise std::get would throw.
      ASSERT_TRUE(std::holds_alternative<std::vector<ArtifactOutput>>(result))
          << codegen::codegen_error_message(std::get<codegen::CodegenError>(result));
      for (const ArtifactOutput& artifact : std::get<std::vector<ArtifactOutput>>(result)) {
        for (const ArtifactFileOutput& file : artifact.files) {
          const std::string_view path = file.path;
          js::SourceType type;
          // JSON files are data and not modules, so they go through the JSON reader and skip the
          // script parser.
          if (path.ends_with(".json")) {
            EXPECT_TRUE(parse_json(file.code).ok()) << path;
            continue;
          }
          // Has to come before the `.ts` test, because a name in `.d.ts` ends in `.ts` as well. A
          // name in `.d.mts` does not, and without its own test here it would be parsed as
          // JavaScript.
          if (path.ends_with(".d.ts") || path.ends_with(".d.mts")) {
            type = js::SourceType{js::Language::TypeScriptDeclaration, js::ModuleKind::Module, false};
          } else if (path.ends_with(".ts")) {
            type = js::SourceType::typescript(js::ModuleKind::Module, false);
          } else if (path.ends_with(".tsx")) {
            type = js::SourceType::typescript(js::ModuleKind::Module, true);
          } else {
            // Takes whatever is left, `.js` and `.mjs` included, with the last flag on as for
            // `.tsx`.
            type = js::SourceType::javascript(js::ModuleKind::Module, true);
          }
          const js::ParseResult parsed = js::parse(file.code, type);
          // EXPECT lets the loops go on, so one run reports each module that fails, with its
          // extension, path, first error and full text.
          EXPECT_TRUE(parsed.ok()) << extension << " " << path << ": "
                                   << (parsed.ok() ? "" : parsed.errors.front().message) << "\n"
                                   << file.code;
        }
      }
    }
  }
}

}  // namespace
}  // namespace korvo::compiler
