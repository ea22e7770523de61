/*
 * Runs JSON text through the manifest reader and writer together and compares what comes out as
 * text. One table covers the order and omission of keys, the other the reader's error messages.
 * Both go through manifest_of, which gives a single string for success and failure alike.
 */
#include "lib/project/manifest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace korvo::project {
namespace {

// The manifest written for an input, or the reader's error text.
std::string manifest_of(std::string_view input) {
  // EXPECT_TRUE does not stop the function, so an input has to be well-formed JSON for value()
  // below to have something to return.
  Result<Json> json = parse_json(input);
  EXPECT_TRUE(json.ok()) << input;
  Result<ManifestInput> read = read_manifest_input(std::move(json).value());
  return read.ok() ? design_system_manifest_json(*read).dump() : read.error().message;
}

TEST(DesignSystemManifest, KeysComeInTheirOrderWithWhatIsUnsetLeftOut) {
  // The first case gives its keys out of order, with an unknown `x` and a schemaVersion of 5 that
  // the writer's constant 1 replaces. The last two use the array form; the final one stops after
  // seven elements and gives the import map as an array of two, which fills css and recipes.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"buildInfo": "b.json", "preset": "p", "korvo": "1.0", "name": "ds", "schemaVersion": 5, "x": [1]})",
       R"({"schemaVersion":1,"name":"ds","korvo":"1.0","preset":"p","buildInfo":"b.json"})"},
      {R"({"name": "ds", "version": "", "korvo": "k", "preset": "p", "buildInfo": "b", "spec": "s.json",
           "importMap": {"tokens": "t", "jsx": "j", "css": null, "other": 1}, "designSystem": "d",
           "files": ["a.css", "b.css"]})",
       R"({"schemaVersion":1,"name":"ds","version":"","korvo":"k","preset":"p","buildInfo":"b","spec":"s.json",)"
       R"("importMap":{"jsx":"j","tokens":"t"},"designSystem":"d","files":["a.css","b.css"]})"},
      {R"({"name": "ds", "version": null, "korvo": "k", "preset": "p", "buildInfo": "b", "importMap": null,
           "files": []})",
       R"({"schemaVersion":1,"name":"ds","korvo":"k","preset":"p","buildInfo":"b"})"},
      {R"({"name": "ds", "korvo": "k", "preset": "p", "buildInfo": "b", "importMap": {}})",
       R"({"schemaVersion":1,"name":"ds","korvo":"k","preset":"p","buildInfo":"b","importMap":{}})"},
      {R"(["ds", null, "k", "p", "b"])", R"({"schemaVersion":1,"name":"ds","korvo":"k","preset":"p","buildInfo":"b"})"},
      {R"(["ds", null, "k", "p", "b", null, ["c", "r"]])",
       R"({"schemaVersion":1,"name":"ds","korvo":"k","preset":"p","buildInfo":"b","importMap":{"css":"c","recipes":"r"}})"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(manifest_of(input), expected) << input;
}

TEST(DesignSystemManifest, ReadingErrors) {
  // A wrong type is reported before a missing field: {"name": 1} also lacks `korvo`, yet the
  // integer is the error. With several fields missing, the first in the shape's order is named, so
  // `korvo` comes before `buildInfo`.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"korvo": "k", "preset": "p", "buildInfo": "b"})", "missing field `name`"},
      {R"({"name": "ds", "preset": "p"})", "missing field `korvo`"},
      {R"({"name": 1})", "invalid type: integer `1`, expected a string"},
      {R"({"files": null})", "invalid type: null, expected a sequence"},
      {R"("ds")", R"(invalid type: string "ds", expected struct ManifestInput)"},
      {"null", "invalid type: null, expected struct ManifestInput"},
      {R"(["ds", null, "k"])", "invalid length 3, expected struct ManifestInput with 9 elements"},
      {R"(["ds", null, "k", "p", "b", null, null, null, [], 0])",
       "invalid length 10, expected fewer elements in array"},
      // The import map's own errors, the first in object order reported.
      {R"({"importMap": {"jsx": 1, "css": []}})", "invalid type: integer `1`, expected a string"},
      {R"({"importMap": ["a", "b", "c", "d", "e", "f"]})", "invalid length 6, expected fewer elements in array"},
      {R"({"importMap": [1]})", "invalid type: integer `1`, expected a string"},
      {R"({"importMap": "css"})", R"(invalid type: string "css", expected struct ManifestImportMap)"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(manifest_of(input), expected) << input;

  // A key seen once counts, even with a null value.
  Json map = Json::object();
  json_push_member(map, "css", Json(nullptr));
  // Pushing appends rather than replaces, so the reader meets `css` twice. The null leaves map.css
  // unset, so looking at that member alone could not reveal the repeat.
  json_push_member(map, "css", Json("c"));
  EXPECT_EQ(read_manifest_import_map(map).error().message, "duplicate field `css`");
}

}  // namespace
}  // namespace korvo::project
