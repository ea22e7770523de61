/*
 * Reads JSON into a ManifestInput and writes one back out as JSON. Reading runs through
 * read_record, where a shape table gives each key a position and says whether it is required, and
 * a callback stores the value by that position. Writing appends members one after another, so the
 * order of the calls is the order of the keys. An error from a reader is returned in place of a
 * partly filled result.
 */
#include "lib/project/manifest.h"

#include <utility>

#include "lib/shared/json_record.h"

namespace korvo::project {
namespace {

using json_record::Field;
using json_record::read_optional_string;
using json_record::read_record;
using json_record::read_string;
using json_record::RecordShape;
using json_record::store;

// Positions must match the pointer array in read_manifest_import_map: `jsx` is 3 and lands in
// map.jsx.
constexpr RecordShape<5> kImportMapShape{
    "struct ManifestImportMap",
    "",
    {{{"css", false}, {"recipes", false}, {"patterns", false}, {"jsx", false}, {"tokens", false}}}};

// Positions must match the case numbers in read_manifest_input. They also order the array form,
// where five elements are enough because nothing after `buildInfo` is required.
constexpr RecordShape<9> kInputShape{"struct ManifestInput",
                                     "struct ManifestInput with 9 elements",
                                     {{{"name", true},
                                       {"version", false},
                                       {"korvo", true},
                                       {"preset", true},
                                       {"buildInfo", true},
                                       {"spec", false},
                                       {"importMap", false},
                                       {"designSystem", false},
                                       {"files", false}}}};

// A text that is set but empty is still written, as "".
void put_text(Json& out, const char* key, const std::optional<std::string>& text) {
  if (text) json_push_member(out, key, Json(*text));
}

}  // namespace

Result<std::optional<ManifestImportMap>> read_manifest_import_map(Json value) {
  if (value.is_null()) return std::optional<ManifestImportMap>();
  ManifestImportMap map;
  // The pointers lead into the local map, so it may be moved out only after read_record is done.
  std::optional<std::string>* const fields[] = {&map.css, &map.recipes, &map.patterns, &map.jsx, &map.tokens};
  auto met = read_record(std::move(value), kImportMapShape, [&](size_t field, Json&& v) -> Result<void> {
    return store(read_optional_string(std::move(v)), *fields[field]);
  });
  if (!met) return std::move(met).error();
  return std::optional<ManifestImportMap>(std::move(map));
}

Result<ManifestInput> read_manifest_input(Json value) {
  ManifestInput input;
  auto met = read_record(std::move(value), kInputShape, [&](size_t field, Json&& v) -> Result<void> {
    switch (field) {
      case 0: return store(read_string(std::move(v)), input.name);
      case 1: return store(read_optional_string(std::move(v)), input.version);
      case 2: return store(read_string(std::move(v)), input.korvo);
      case 3: return store(read_string(std::move(v)), input.preset);
      case 4: return store(read_string(std::move(v)), input.build_info);
      case 5: return store(read_optional_string(std::move(v)), input.spec);
      case 6: return store(read_manifest_import_map(std::move(v)), input.import_map);
      case 7: return store(read_optional_string(std::move(v)), input.design_system);
      // Position 8, `files`. Null is an error here, unlike for the optional texts.
      default: return store(json_record::read_string_list(std::move(v)), input.files);
    }
  });
  if (!met) return std::move(met).error();
  return input;
}

Json design_system_manifest_json(const ManifestInput& input) {
  Json out = Json::object();
  json_push_member(out, "schemaVersion", Json(kManifestSchemaVersion));
  json_push_member(out, "name", Json(input.name));
  put_text(out, "version", input.version);
  json_push_member(out, "korvo", Json(input.korvo));
  json_push_member(out, "preset", Json(input.preset));
  json_push_member(out, "buildInfo", Json(input.build_info));
  put_text(out, "spec", input.spec);
  // Asks whether a map was given, not whether it has content: {} comes back as {}.
  if (input.import_map) {
    Json map = Json::object();
    put_text(map, "css", input.import_map->css);
    put_text(map, "recipes", input.import_map->recipes);
    put_text(map, "patterns", input.import_map->patterns);
    put_text(map, "jsx", input.import_map->jsx);
    put_text(map, "tokens", input.import_map->tokens);
    json_push_member(out, "importMap", std::move(map));
  }
  put_text(out, "designSystem", input.design_system);
  // An empty list is dropped, so "files": [] does not survive a round trip.
  if (!input.files.empty()) json_push_member(out, "files", Json(input.files));
  return out;
}

}  // namespace korvo::project
