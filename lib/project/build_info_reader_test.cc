/*
 * Pins which JSON the build information readers accept and the exact text they refuse with. Most
 * checks are tables in which each row pairs a reader with a JSON text and the expected message; a
 * small adapter reduces readers with different result types to one function from JSON to text. The
 * other tests look at the values read: which alternative is chosen, how array elements map to
 * fields, and key order. The tests share no state and can run in any order.
 */
#include "lib/project/build_info_reader.h"

#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace korvo::project {
namespace {

// A text that does not parse fails the running test but still yields a default Json, so a loop
// over a table goes on to its other rows.
Json parsed(std::string_view text) {
  Result<Json> value = parse_json(text);
  EXPECT_TRUE(value.ok()) << text;
  return value.ok() ? std::move(value).value() : Json();
}

struct Case {
  std::function<std::string(Json)> read;
  std::string input;
  const char* expected;
};

// The reader's error text for the value, or "ok".

template <class Read>
std::function<std::string(Json)> reader(Read read) {
  return [read](Json v) {
    auto r = read(std::move(v));
    return r.ok() ? std::string("ok") : r.error().message;
  };
}

// In the array form the length in the message is the index of the first required element that is
// missing, which can exceed the number given. For a group, [[0]] reads r, lets the optional slot
// default and stops at cls, index 2, hence length 2; [[0, null, 1]] lets cond default as well and
// stops at entries, index 4.
TEST(BuildInfoReader, RecordsAndTheirErrorTexts) {
  const auto atoms = reader(read_build_atom_list);
  const auto value = reader([](Json v) { return read_build_value(v); });
  const auto recipes = reader(read_build_recipes);
  const auto groups = reader(read_build_recipe_group_list);
  const auto keyframes = reader(read_build_keyframe_list);
  const auto position_try = reader(read_build_position_try_list);
  const auto transitions = reader(read_build_view_transition_list);
  const auto modules = reader(read_module_entries);
  const auto dependency_imports = reader(read_dependency_imports);
  // Null passes where the field can hold it, as in an atom's v, a group's slot or a keyframe's
  // stops. A field that merely may be absent, such as an atom's c or i, still refuses it. Unknown
  // keys are passed over and names match by case, so "Atoms" with a number under it is no error.
  const Case cases[] = {
      {atoms, "[[3, 7]]", "ok"},
      {atoms, R"([{"p": 3, "v": 7, "P": {"anything": [1]}}])", "ok"},
      {atoms, "[[3]]", "invalid length 1, expected struct BuildAtom with 4 elements"},
      {atoms, "[[]]", "invalid length 0, expected struct BuildAtom with 4 elements"},
      {atoms, "[[3, 7, [], false, 1]]", "invalid length 5, expected fewer elements in array"},
      {atoms, R"([{"v": 7}])", "missing field `p`"},
      {atoms, R"([{"p": 3}])", "missing field `v`"},
      {atoms, R"([{"p": 3, "v": null}])", "ok"},
      {atoms, R"([{"p": 3, "v": 7, "i": null}])", "invalid type: null, expected a boolean"},
      {atoms, R"([{"p": 3, "v": 7, "c": null}])", "invalid type: null, expected a sequence"},
      {atoms, R"([{"p": -1, "v": 7}])", "invalid value: integer `-1`, expected u32"},
      {atoms, R"([{"p": 1.5, "v": 7}])", "invalid type: floating point `1.5`, expected u32"},
      {atoms, R"([{"p": 4294967296, "v": 7}])", "invalid value: integer `4294967296`, expected u32"},
      {atoms, R"([{"p": "3", "v": 7}])", R"(invalid type: string "3", expected u32)"},
      {atoms, "[5]", "invalid type: integer `5`, expected struct BuildAtom"},
      // A wrong value is reported before a missing key of the same object.
      {atoms, R"([{"v": 7, "c": [1, "x"]}])", R"(invalid type: string "x", expected u32)"},
      {value, "{}", "data did not match any variant of untagged enum BuildValue"},
      {value, "[1, 2]", "data did not match any variant of untagged enum BuildValue"},
      {value, R"("red")", "data did not match any variant of untagged enum BuildValue"},
      {value, "-1", "data did not match any variant of untagged enum BuildValue"},
      {value, "2.5", "data did not match any variant of untagged enum BuildValue"},
      {value, "4294967296", "data did not match any variant of untagged enum BuildValue"},
      {groups, "[[0, null, 1, [], []]]", "ok"},
      {groups, "[[0, null, 1]]", "invalid length 4, expected struct BuildRecipeGroup with 5 elements"},
      {groups, "[[0]]", "invalid length 2, expected struct BuildRecipeGroup with 5 elements"},
      {groups, "[[0, 5]]", "invalid length 2, expected struct BuildRecipeGroup with 5 elements"},
      {groups, R"([{"r": 0, "cls": 1}])", "missing field `entries`"},
      {groups, R"([{"cls": 1, "entries": []}])", "missing field `r`"},
      {recipes, "{}", "ok"},
      {recipes, "[]", "ok"},
      {recipes, "null", "invalid type: null, expected struct BuildRecipes"},
      {recipes, R"({"base": null})", "invalid type: null, expected a sequence"},
      {keyframes, R"([{"name": 2, "stops": null}])", "ok"},
      {keyframes, R"([{"name": 2}])", "missing field `stops`"},
      {keyframes, R"([{"stops": {}}])", "missing field `name`"},
      {keyframes, "[[2, {}, 0]]", "invalid length 3, expected fewer elements in array"},
      {keyframes, "{}", "invalid type: map, expected a sequence"},
      {keyframes, "[5]", "invalid type: integer `5`, expected struct BuildKeyframe"},
      {position_try, "[[1]]", "invalid length 1, expected struct BuildPositionTry with 2 elements"},
      {transitions, R"([{"cls": 4, "group": null}])", "ok"},
      {transitions, "[[4]]", "ok"},
      {transitions, "[[]]", "invalid length 0, expected struct BuildViewTransition with 5 elements"},
      {modules, "[]", "invalid type: sequence, expected a map"},
      {modules, R"({"a": 5})", "invalid type: integer `5`, expected struct ModuleEntry"},
      {modules, R"({"a": [[], [], [], [], [], [], [], {}, 0]})", "invalid length 9, expected fewer elements in array"},
      {modules, R"({"a": {"Atoms": 1}})", "ok"},
      {dependency_imports, R"({"ds": "Button"})", R"(invalid type: string "Button", expected a sequence)"},
      {dependency_imports, R"({"ds": [1]})", "invalid type: integer `1`, expected a string"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.read(parsed(c.input)), c.expected) << c.input;
}

// An object is tried as a token before it is tried as a number. With {"t": 1, "v": -2, "n": 3} the
// token fails because -2 is no u32, but that failure is not reported: the n member still makes the
// value num(3).
TEST(BuildInfoReader, ValueAlternativesAreTriedInOrder) {
  const std::pair<const char*, BuildValue> cases[] = {
      {"7", BuildValue::str(7)},
      {R"({"t": 1, "v": 2, "n": 3})", BuildValue::token(1, 2)},
      {R"({"t": 1, "n": 3})", BuildValue::num(3)},           // the token lacks "v"
      {R"({"t": 1, "v": -2, "n": 3})", BuildValue::num(3)},  // and here its "v" is no index
      {R"({"n": 3, "x": [true]})", BuildValue::num(3)},
      {"true", BuildValue::boolean(true)},
      {"null", BuildValue::null()},
  };
  for (const auto& [text, expected] : cases) {
    Result<BuildValue> v = read_build_value(parsed(text));
    ASSERT_TRUE(v.ok()) << text;
    EXPECT_EQ(*v, expected) << text;
  }
}

// Fields can be given by position: the sixth list of a module lands in keyframes, the seventh in
// imports, the eighth in dependency_imports. The empty forms {} and [] are read as well, so a
// module has no required field.
TEST(BuildInfoReader, ArrayFormsFillTheFieldsInOrder) {
  Result<std::vector<BuildAtom>> a = read_build_atom_list(parsed(R"([[3, {"t": 1, "v": 2}, [4, 5], true]])"));
  ASSERT_TRUE(a.ok());
  EXPECT_EQ((*a)[0], (BuildAtom{3, BuildValue::token(1, 2), {4, 5}, true}));
  Result<ByteOrderMap<ModuleEntry>> m =
      read_module_entries(parsed(R"({"b": {}, "a": [[1], [2], [3], [4], [5], [6], ["x"], {"ds": ["*"]}], "B": []})"));
  ASSERT_TRUE(m.ok());
  // Keys come out in byte order whatever order the text had: "B" is 0x42 and sorts before "a",
  // 0x61, although the input lists b, a, B.
  std::vector<std::string> keys;
  for (const auto& [key, entry] : *m) keys.push_back(key);
  EXPECT_THAT(keys, ::testing::ElementsAre("B", "a", "b"));
  const ModuleEntry& full = m->at("a");
  EXPECT_EQ(full.keyframes, std::vector<uint32_t>{6});
  EXPECT_EQ(full.imports, std::vector<std::string>{"x"});
  EXPECT_EQ(full.dependency_imports.at("ds"), std::vector<std::string>{"*"});
  // JSON values are kept as they are, with their key order and number kinds.
  Result<std::vector<BuildKeyframe>> k = read_build_keyframe_list(parsed(R"([[2, {"to": 1.0, "from": -1}]])"));
  ASSERT_TRUE(k.ok());
  // Stops are not interpreted while reading: -1 would be refused as an index but stays here as
  // plain JSON, and 1.0 does not turn into 1.
  EXPECT_EQ((*k)[0].stops.dump(), R"({"to":1.0,"from":-1})");
}

TEST(BuildInfoReader, TheTopLevelRecord) {
  const auto read = reader(read_build_info_json);
  const std::string minimal = R"("schemaVersion": 8, "korvo": "1", "configFingerprint": "f", "strings": [],
                                 "atoms": [], "modules": {})";
  // A wrong value is reported ahead of missing members, so {"schemaVersion": 8.5} alone names the
  // number and not the absent korvo. Of several missing members the first in record order is
  // named, korvo before modules. In the array form modules is the eleventh element: ten elements
  // stop at index 10, while eleven are enough and the last four default.
  const Case cases[] = {
      {read, "{" + minimal + "}", "ok"},
      {read, "{" + minimal + R"(, "extra": {"schemaVersion": "x"}, "tokenRefs": [0])" + "}", "ok"},
      {read, R"({"schemaVersion": 8, "korvo": "1", "configFingerprint": "f", "strings": [], "atoms": []})",
       "missing field `modules`"},
      {read, R"({"schemaVersion": 8, "configFingerprint": "f", "strings": [], "atoms": []})", "missing field `korvo`"},
      {read, R"({"schemaVersion": 8.5})", "invalid type: floating point `8.5`, expected u32"},
      {read, R"({"schemaVersion": -1})", "invalid value: integer `-1`, expected u32"},
      {read, R"({"schemaVersion": "8"})", R"(invalid type: string "8", expected u32)"},
      {read, R"({"schemaVersion": null})", "invalid type: null, expected u32"},
      {read, R"({"tokenRefs": null})", "invalid type: null, expected a sequence"},
      {read, R"({"exports": []})", "invalid type: sequence, expected a map"},
      {read, R"({"exports": {"x": 1}})", "invalid type: integer `1`, expected a string"},
      {read, R"({"sharedExports": {"x": {"a": null}}})", "invalid type: null, expected a string"},
      {read, R"("build")", R"(invalid type: string "build", expected struct BuildInfo)"},
      {read, "null", "invalid type: null, expected struct BuildInfo"},
      {read, R"([8, "1", "f", [], [], [], {}, [], [], []])",
       "invalid length 10, expected struct BuildInfo with 15 elements"},
      {read, R"([8, "1", "f", [], [], [], {}, [], [], [], {}])", "ok"},
      {read, R"([8, "1", "f", [], [], [], {}, [], [], [], {}, {}, {}, [], [], 0])",
       "invalid length 16, expected fewer elements in array"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.read(parsed(c.input)), c.expected) << c.input;
}

// Input that no writer makes: a repeated key (JSON text cannot carry one
// into a value, but a value built otherwise can) and an index past every
// table, which reading leaves to the apply.
TEST(BuildInfoReader, RepeatedKeysAreRefusedAndIndicesLeftToTheApply) {
  // The second p carries a valid index, so the repetition is the only thing left to refuse.
  Json atom = Json::object();
  json_push_member(atom, "p", Json(1));
  json_push_member(atom, "v", Json(2));
  json_push_member(atom, "p", Json(3));
  EXPECT_EQ(read_build_atom_list(Json::array({atom})).error().message, "duplicate field `p`");
  // 4294967295 is the largest u32 and so the highest index the readers let through, though both
  // tables are empty here. Schema version 9 passes as well, while the other tests use 8: the
  // reader hands the number on without judging it.
  Json info = parsed(R"({"schemaVersion": 9, "korvo": "", "configFingerprint": "", "strings": [],
                         "atoms": [[4294967295, 4294967295]], "modules": {}})");
  // The reader takes its argument by value and info is an lvalue, so a copy is taken apart and
  // info is still whole for the second check.
  Result<BuildInfo> read = read_build_info_json(info);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->schema_version, 9u);
  json_push_member(info, "korvo", Json("again"));
  EXPECT_EQ(read_build_info_json(info).error().message, "duplicate field `korvo`");
}

}  // namespace
}  // namespace korvo::project
