/*
 * A JSON value is read into a BuildInfo from the top down. For each record, read_record hands the
 * fields to a callback by their position in a shape, and the callback stores each in its member;
 * lists and maps call the reader of their elements. The first error ends the reading and is
 * returned in place of a partial result. Only form is checked here: whether the version is known
 * and the indexes fit their tables is left to apply_build_info. Values are moved out of the input,
 * which is used up by the reading.
 */
#include "lib/project/build_info_reader.h"

#include <string_view>
#include <utility>

#include "lib/shared/json_record.h"

namespace korvo::project {
namespace {

using json_record::Field;
using json_record::read_bool;
using json_record::read_list;
using json_record::read_optional_u32;
using json_record::read_record;
using json_record::read_string;
using json_record::read_string_list;
using json_record::read_u32;
using json_record::read_u32_list;
using json_record::RecordShape;
using json_record::store;

Result<void> store_u32(const Json& value, uint32_t& slot) { return store(read_u32(value), slot); }

// An object whose values are all read by `read`, ordered by key; a later
// equal key replaces the earlier value.
template <class V, class Read>
Result<ByteOrderMap<V>> read_map(Json&& value, Read read) {
  // Anything but an object is refused, null included. One bad value fails the whole map, and the
  // members read before it are dropped.
  if (!value.is_object()) return json_record::invalid_type(value, "a map");
  ByteOrderMap<V> out;
  for (auto& [key, member] : value.get_ref<Json::object_t&>()) {
    Result<V> item = read(std::move(member));
    if (!item) return std::move(item).error();
    out.insert_or_assign(key, std::move(item).value());
  }
  return out;
}

// The position of a key here is the field number in the switch below, so the two have to change
// together. `true` marks a field that must be present. The same order serves atoms written as
// arrays: [0, 1, [3]] is p 0, v 1 and c [3].
constexpr RecordShape<4> kAtomShape{
    "struct BuildAtom", "struct BuildAtom with 4 elements", {{{"p", true}, {"v", true}, {"c", false}, {"i", false}}}};

Result<BuildAtom> read_build_atom(Json&& value) {
  BuildAtom atom;
  auto met = read_record(std::move(value), kAtomShape, [&](size_t field, Json&& v) -> Result<void> {
    switch (field) {
      case 0: return store_u32(v, atom.p);
      case 1: return store(read_build_value(v), atom.v);
      case 2: return store(read_u32_list(std::move(v)), atom.c);
      default: return store(read_bool(v), atom.i);
    }
  });
  if (!met) return std::move(met).error();
  return atom;
}

// As an array, [0, null, 1, [], [[3, 4]]] is r 0, no slot, cls 1, no conditions and one entry with
// p 3 and v 4. Changing the order here would change the meaning of rows stored that way.
constexpr RecordShape<5> kRecipeGroupShape{
    "struct BuildRecipeGroup",
    "struct BuildRecipeGroup with 5 elements",
    {{{"r", true}, {"slot", false}, {"cls", true}, {"cond", false}, {"entries", true}}}};

Result<BuildRecipeGroup> read_build_recipe_group(Json&& value) {
  BuildRecipeGroup group;
  auto met = read_record(std::move(value), kRecipeGroupShape, [&](size_t field, Json&& v) -> Result<void> {
    switch (field) {
      case 0: return store_u32(v, group.r);
      // Null is accepted here and means no slot, which the array form needs, as it can't skip a
      // position in the middle.
      case 1: return store(read_optional_u32(v), group.slot);
      case 2: return store_u32(v, group.cls);
      case 3: return store(read_u32_list(std::move(v)), group.cond);
      default: return store(read_build_atom_list(std::move(v)), group.entries);
    }
  });
  if (!met) return std::move(met).error();
  return group;
}

constexpr RecordShape<4> kRecipesShape{
    "struct BuildRecipes", "", {{{"base", false}, {"variants", false}, {"compounds", false}, {"atomic", false}}}};

// Only the class is required, so [3] alone is a full entry without any of the four parts.
constexpr RecordShape<5> kViewTransitionShape{
    "struct BuildViewTransition",
    "struct BuildViewTransition with 5 elements",
    {{{"cls", true}, {"group", false}, {"imagePair", false}, {"old", false}, {"new", false}}}};

// Null gives none; any other value is kept as it is.
void put_optional_json(Json&& value, std::optional<Json>& slot) {
  if (value.is_null()) {
    slot.reset();
  } else {
    slot = std::move(value);
  }
}

Result<BuildViewTransition> read_build_view_transition(Json&& value) {
  BuildViewTransition entry;
  auto met = read_record(std::move(value), kViewTransitionShape, [&](size_t field, Json&& v) -> Result<void> {
    switch (field) {
      case 0: return store_u32(v, entry.cls);
      // Nothing can fail for the four parts, since their JSON is kept without a look inside, so
      // success is returned directly.
      case 1: put_optional_json(std::move(v), entry.group); return {};
      case 2: put_optional_json(std::move(v), entry.image_pair); return {};
      case 3: put_optional_json(std::move(v), entry.old); return {};
      default: put_optional_json(std::move(v), entry.new_); return {};
    }
  });
  if (!met) return std::move(met).error();
  return entry;
}

// A name index with one JSON value kept as it is, null included.
template <class Entry, uint32_t Entry::*kName, Json Entry::*kValue>
Result<Entry> read_named_value(Json&& value, const RecordShape<2>& shape) {
  Entry entry;
  auto met = read_record(std::move(value), shape, [&](size_t field, Json&& v) -> Result<void> {
    if (field == 0) return store_u32(v, entry.*kName);
    // Moved over whole, so a null value stays a null here, unlike the parts of a view transition,
    // where it becomes an absent one.
    entry.*kValue = std::move(v);
    return {};
  });
  if (!met) return std::move(met).error();
  return entry;
}

constexpr RecordShape<2> kPositionTryShape{
    "struct BuildPositionTry", "struct BuildPositionTry with 2 elements", {{{"ident", true}, {"descriptors", true}}}};
constexpr RecordShape<2> kKeyframeShape{
    "struct BuildKeyframe", "struct BuildKeyframe with 2 elements", {{{"name", true}, {"stops", true}}}};

// The first six keys are index lists, and read_module_entry uses their positions as indexes into
// an array of pointers. A new index list has to go before "imports", with the array and the
// numbers after it changed to match.
constexpr RecordShape<8> kModuleShape{"struct ModuleEntry",
                                      "",
                                      {{{"atoms", false},
                                        {"recipes", false},
                                        {"tokenRefs", false},
                                        {"viewTransitions", false},
                                        {"positionTry", false},
                                        {"keyframes", false},
                                        {"imports", false},
                                        {"dependencyImports", false}}}};

Result<ModuleEntry> read_module_entry(Json&& value) {
  ModuleEntry entry;
  // Must follow the order of the shape above: field 2 is "tokenRefs" and so lands in token_refs.
  // The pointers lead into the local `entry`, which outlives the callback.
  std::vector<uint32_t>* const lists[] = {
      &entry.atoms, &entry.recipes, &entry.token_refs, &entry.view_transitions, &entry.position_try, &entry.keyframes};
  auto met = read_record(std::move(value), kModuleShape, [&](size_t field, Json&& v) -> Result<void> {
    if (field < 6) return store(read_u32_list(std::move(v)), *lists[field]);
    if (field == 6) return store(read_string_list(std::move(v)), entry.imports);
    return store(read_dependency_imports(std::move(v)), entry.dependency_imports);
  });
  if (!met) return std::move(met).error();
  return entry;
}

// The required fields are the six that build_info_to_json writes in every case. The others are
// left out there when empty, so making one of them required would refuse information that was
// written without it.
constexpr RecordShape<15> kBuildInfoShape{"struct BuildInfo",
                                          "struct BuildInfo with 15 elements",
                                          {{{"schemaVersion", true},
                                            {"korvo", true},
                                            {"configFingerprint", true},
                                            {"strings", true},
                                            {"atoms", true},
                                            {"tokenRefs", false},
                                            {"recipes", false},
                                            {"viewTransitions", false},
                                            {"positionTry", false},
                                            {"keyframes", false},
                                            {"modules", true},
                                            {"exports", false},
                                            {"sharedExports", false},
                                            {"starReexportDependencies", false},
                                            {"designSystemDependencies", false}}}};

// Reads the plain exports, and serves as the reader of the inner maps of the shared exports.
Result<ByteOrderMap<std::string>> read_string_map(Json&& value) {
  return read_map<std::string>(std::move(value), [](Json&& v) { return read_string(std::move(v)); });
}

}  // namespace

// The kind follows from the JSON form alone: a whole number is a string index, an object a token
// or a number, and true, false and null stand for themselves. Anything else, such as a text or an
// array, ends in the error at the bottom.
Result<BuildValue> read_build_value(const Json& value) {
  if (value.is_number_integer()) {
    // A whole number that doesn't fit an unsigned 32-bit integer, such as -1, isn't reported here.
    // It matches none of the later forms either and gets the general error at the end.
    if (Result<uint32_t> index = read_u32(value)) return BuildValue::str(*index);
  }
  if (value.is_object()) {
    // Each alternative looks at the whole object afresh, skipping the keys it does not have.
    std::optional<uint32_t> t, v, n;
    // Token and number fail separately, so a bad key of one doesn't spoil the other: {"t": 1, "v":
    // 2, "n": "x"} is still the token 1, 2, and {"n": 4, "t": "x"} is still the number 4.
    bool token = true, num = true;
    for (const auto& [key, member] : value.get_ref<const Json::object_t&>()) {
      std::optional<uint32_t>* slot = nullptr;
      bool* attempt = nullptr;
      if (key == "t") {
        slot = &t, attempt = &token;
      } else if (key == "v") {
        slot = &v, attempt = &token;
      } else if (key == "n") {
        slot = &n, attempt = &num;
      } else {
        continue;
      }
      if (!*attempt) continue;
      Result<uint32_t> index = read_u32(member);
      // A key met a second time fails its alternative, just as a value that is no index does; the
      // first value isn't quietly replaced.
      if (slot->has_value() || !index) {
        *attempt = false;
      } else {
        *slot = *index;
      }
    }
    // The token is tried first, so an object that has good values for all three keys is a token.
    // One with "t" but no "v" can still be a number if it has "n".
    if (token && t && v) return BuildValue::token(*t, *v);
    if (num && n) return BuildValue::num(*n);
  }
  if (value.is_boolean()) return BuildValue::boolean(value.get<bool>());
  if (value.is_null()) return BuildValue::null();
  return Error("data did not match any variant of untagged enum BuildValue");
}

Result<std::vector<BuildAtom>> read_build_atom_list(Json&& value) {
  return read_list(std::move(value), read_build_atom);
}

// Lists that are missing stay empty, so {} reads as recipes without any rows.
Result<BuildRecipes> read_build_recipes(Json&& value) {
  BuildRecipes recipes;
  auto met = read_record(std::move(value), kRecipesShape, [&](size_t field, Json&& v) -> Result<void> {
    switch (field) {
      case 0: return store(read_build_recipe_group_list(std::move(v)), recipes.base);
      case 1: return store(read_build_recipe_group_list(std::move(v)), recipes.variants);
      case 2: return store(read_build_recipe_group_list(std::move(v)), recipes.compounds);
      default: return store(read_build_atom_list(std::move(v)), recipes.atomic);
    }
  });
  if (!met) return std::move(met).error();
  return recipes;
}

Result<std::vector<BuildRecipeGroup>> read_build_recipe_group_list(Json&& value) {
  return read_list(std::move(value), read_build_recipe_group);
}

Result<std::vector<BuildViewTransition>> read_build_view_transition_list(Json&& value) {
  return read_list(std::move(value), read_build_view_transition);
}

Result<std::vector<BuildPositionTry>> read_build_position_try_list(Json&& value) {
  return read_list(std::move(value), [](Json&& v) {
    return read_named_value<BuildPositionTry, &BuildPositionTry::ident, &BuildPositionTry::descriptors>(
        std::move(v), kPositionTryShape);
  });
}

Result<std::vector<BuildKeyframe>> read_build_keyframe_list(Json&& value) {
  return read_list(std::move(value), [](Json&& v) {
    return read_named_value<BuildKeyframe, &BuildKeyframe::name, &BuildKeyframe::stops>(std::move(v), kKeyframeShape);
  });
}

Result<ByteOrderMap<ModuleEntry>> read_module_entries(Json&& value) {
  return read_map<ModuleEntry>(std::move(value), read_module_entry);
}

Result<ByteOrderMap<std::vector<std::string>>> read_dependency_imports(Json&& value) {
  return read_map<std::vector<std::string>>(std::move(value), [](Json&& v) { return read_string_list(std::move(v)); });
}

// Takes its argument by value because the fields are moved out of it; callers that are done with
// the JSON should move it in to avoid a copy.
Result<BuildInfo> read_build_info_json(Json value) {
  BuildInfo info;
  auto met = read_record(std::move(value), kBuildInfoShape, [&](size_t field, Json&& v) -> Result<void> {
    switch (field) {
      // The version is stored without being judged: 7 and 9 read as well as 8, and the caller
      // finds out only when the information is applied.
      case 0: return store_u32(v, info.schema_version);
      case 1: return store(read_string(std::move(v)), info.korvo);
      case 2: return store(read_string(std::move(v)), info.config_fingerprint);
      case 3: return store(read_string_list(std::move(v)), info.strings);
      case 4: return store(read_build_atom_list(std::move(v)), info.atoms);
      case 5: return store(read_u32_list(std::move(v)), info.token_refs);
      case 6: return store(read_build_recipes(std::move(v)), info.recipes);
      case 7: return store(read_build_view_transition_list(std::move(v)), info.view_transitions);
      case 8: return store(read_build_position_try_list(std::move(v)), info.position_try);
      case 9: return store(read_build_keyframe_list(std::move(v)), info.keyframes);
      case 10: return store(read_module_entries(std::move(v)), info.modules);
      case 11: return store(read_string_map(std::move(v)), info.exports);
      // Two maps deep: the outer reader takes the exported names, and read_string_map reads the
      // modules under each. A bad text at the inner level fails the whole read.
      case 12: return store(read_map<ByteOrderMap<std::string>>(std::move(v), read_string_map), info.shared_exports);
      case 13: return store(read_string_list(std::move(v)), info.star_reexport_dependencies);
      default: return store(read_string_list(std::move(v)), info.design_system_dependencies);
    }
  });
  if (!met) return std::move(met).error();
  return info;
}

}  // namespace korvo::project
