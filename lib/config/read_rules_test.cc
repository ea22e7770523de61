/*
 * Pins the results and message texts of the configuration readers, mostly through tables of JSON
 * text paired with an expected value, description or error. It starts with how found values are
 * described, goes on to the plain readers, enumerations by name and the nesting bound, and ends
 * with the generic record and map readers. For records, a small sample type is flattened into one
 * string, so a success and an error fit the same table column. Errors are compared as whole
 * strings, so any change of wording shows up here.
 */
#include "lib/config/read_rules.h"

#include <cmath>
#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace korvo::config {
namespace {

// Malformed text makes Json::parse throw, so a typo in a case ends its test with an exception
// instead of a text mismatch.
Json parse(std::string_view text) { return Json::parse(text); }

TEST(DescribeValue, NamesEachKindOfFoundValue) {
  struct Case {
    Json value;
    std::string description;
  };
  // The integers include both 64-bit extremes, and the floats sit on both sides of the switch to
  // exponent form: 9999999999999998.0 is written out but 1e16 is not, and 0.00001 is written out
  // but 0.000001 becomes `1e-6`. Whole floats keep a `.0`, so a message still tells them from
  // integers.
  const Case cases[] = {
      {nullptr, "null"},
      {true, "boolean `true`"},
      {false, "boolean `false`"},
      {parse("18446744073709551615"), "integer `18446744073709551615`"},
      {parse("-9223372036854775808"), "integer `-9223372036854775808`"},
      {parse("5"), "integer `5`"},
      {parse("1.0"), "floating point `1.0`"},
      {parse("1e21"), "floating point `1e21`"},
      {parse("0.5"), "floating point `0.5`"},
      {parse("0.00001"), "floating point `0.00001`"},
      {parse("100.0"), "floating point `100.0`"},
      {parse("0.0"), "floating point `0.0`"},
      {parse("-0.0"), "floating point `-0.0`"},
      {parse("1e16"), "floating point `1e16`"},
      {parse("9999999999999998.0"), "floating point `9999999999999998.0`"},
      {parse("1.5e-7"), "floating point `1.5e-7`"},
      {parse("0.000001"), "floating point `1e-6`"},
      {parse("-2.5e300"), "floating point `-2.5e300`"},
      {parse("123.456"), "floating point `123.456`"},
      {parse("[1]"), "sequence"},
      {parse("{}"), "map"},
      {"x", "string \"x\""},
  };
  for (const auto& c : cases) EXPECT_EQ(describe_value(c.value), c.description) << c.value.dump();
}

TEST(DescribeValue, EscapesStringsLikeDebugOutput) {
  struct Case {
    std::string text;
    std::string shown;
  };
  // Double quotes and backslashes are escaped, an apostrophe is not. The text with a NUL passes
  // its length of 3, because the string would otherwise end at the NUL. Escapes hold the code
  // point in hex: the bytes cc 81 decode to 0x0c << 6 | 0x01 = 0x301.
  const Case cases[] = {
      {"a\"b", R"("a\"b")"},
      {"a\\b", R"("a\\b")"},
      {"\t\n\r", R"("\t\n\r")"},
      {std::string("a\0b", 3), R"("a\0b")"},
      {"\x01\x1f\x7f", R"("\u{1}\u{1f}\u{7f}")"},
      {"it's ok", R"("it's ok")"},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},            // é is printable
      {"e\xcc\x81", R"("e\u{301}")"},                // combining acute accent
      {"\xe2\x80\x8b", R"("\u{200b}")"},             // zero-width space (format)
      {"\xc2\xa0", R"("\u{a0}")"},                   // no-break space (separator)
      {"\xcd\xb8", R"("\u{378}")"},                  // unassigned
      {"\xf0\x9f\x8e\xa8", "\"\xf0\x9f\x8e\xa8\""},  // an emoji stays
      {"\xee\x80\x80", R"("\u{e000}")"},             // private use
      {"\xff", "\"\xef\xbf\xbd\""},                  // malformed byte: U+FFFD
  };
  for (const auto& c : cases) EXPECT_EQ(describe_string(c.text), c.shown) << c.text;
}

TEST(ErrorTexts, FollowTheFixedForms) {
  EXPECT_EQ(invalid_type(Json(5), "a string").message, "invalid type: integer `5`, expected a string");
  EXPECT_EQ(invalid_value(parse("{}"), "map with a single key").message,
            "invalid value: map, expected map with a single key");
  EXPECT_EQ(invalid_length(3, "fewer elements in array").message, "invalid length 3, expected fewer elements in array");
  EXPECT_EQ(missing_field("value").message, "missing field `value`");
  EXPECT_EQ(duplicate_field("recipe").message, "duplicate field `recipe`");
  EXPECT_EQ(untagged("Deprecated").message, "data did not match any variant of untagged enum Deprecated");
  // One, two and three names each have their own wording: the name alone, two joined by `or`, and
  // `one of` before a comma-separated list.
  const std::string_view one[] = {"url"};
  const std::string_view two[] = {"url", "svg"};
  const std::string_view three[] = {"js", "mjs", "ts"};
  EXPECT_EQ(unknown_variant("x", one).message, "unknown variant `x`, expected `url`");
  EXPECT_EQ(unknown_variant("x", two).message, "unknown variant `x`, expected `url` or `svg`");
  EXPECT_EQ(unknown_variant("cjs", three).message, "unknown variant `cjs`, expected one of `js`, `mjs`, `ts`");
  EXPECT_EQ(sequence_too_short("CallbackRef", 0, 2).message,
            "invalid length 0, expected struct CallbackRef with 2 elements");
  EXPECT_EQ(sequence_too_long(3, 2, SequenceForm::kBuffered).message,
            "invalid length 3, expected 2 elements in sequence");
  EXPECT_EQ(sequence_too_long(3, 1, SequenceForm::kBuffered).message,
            "invalid length 3, expected 1 element in sequence");
}

TEST(PlainValues, TakeOnlyTheirOwnKind) {
  EXPECT_EQ(read_string(Json(5)).error().message, "invalid type: integer `5`, expected a string");
  EXPECT_EQ(read_string(Json()).error().message, "invalid type: null, expected a string");
  EXPECT_EQ(read_string(parse("1.0")).error().message, "invalid type: floating point `1.0`, expected a string");
  EXPECT_EQ(read_bool(Json("true")).error().message, "invalid type: string \"true\", expected a boolean");
  EXPECT_EQ(read_f64(Json("1")).error().message, "invalid type: string \"1\", expected f64");
  EXPECT_EQ(*read_f64(Json(2)), 2.0);
  EXPECT_EQ(read_string_list(Json("x")).error().message, "invalid type: string \"x\", expected a sequence");
  EXPECT_EQ(read_string_list(parse(R"(["a", 3])")).error().message, "invalid type: integer `3`, expected a string");
  EXPECT_EQ(*read_string_list(parse(R"(["b", "a", "b"])")), (std::vector<std::string>{"b", "a", "b"}));
  EXPECT_FALSE(read_optional_string(Json())->has_value());
  EXPECT_EQ(read_optional_bool(Json(1)).error().message, "invalid type: integer `1`, expected a boolean");
}

TEST(JsonValues, KeepNumberKindsAndOrder) {
  Json v = read_json_value(parse(R"({"z": 1.0, "a": 18446744073709551615, "m": -1, "l": [null, {"q": 2}]})"));
  // 18446744073709551615 is 2^64 - 1, which fits an unsigned 64-bit integer but not a signed one,
  // and a double would lose its last digits. The dump also shows that `1.0` is not shortened to
  // `1` and that keys stay unsorted.
  EXPECT_TRUE(v["z"].is_number_float());
  EXPECT_TRUE(v["a"].is_number_unsigned());
  EXPECT_TRUE(v["m"].is_number_integer());
  EXPECT_EQ(v.dump(), R"({"z":1.0,"a":18446744073709551615,"m":-1,"l":[null,{"q":2}]})");
  Json built = Json::object();
  // JSON text cannot hold infinity or NaN, so these values are built in code; the list shows that
  // the replacement by null also reaches nested values.
  built["inf"] = std::numeric_limits<double>::infinity();
  built["list"] = Json::array({std::nan(""), 1.5});
  EXPECT_EQ(read_json_value(built).dump(), R"({"inf":null,"list":[null,1.5]})");
  EXPECT_FALSE(read_optional_json_value(Json()).has_value());
  EXPECT_EQ(read_optional_json_value(Json(0))->dump(), "0");
}

TEST(DeprecatedMark, IsAFlagOrAMessage) {
  EXPECT_EQ(std::get<bool>(*read_deprecated(Json(false))), false);
  EXPECT_EQ(std::get<std::string>(*read_deprecated(Json(""))), "");
  // Null is an error for read_deprecated but means not set for read_deprecated_value below, while
  // the empty string above counts as a message.
  for (const char* bad : {"0", "[]", "{}", "null"}) {
    EXPECT_EQ(read_deprecated(parse(bad)).error().message, "data did not match any variant of untagged enum Deprecated")
        << bad;
  }
  EXPECT_FALSE(read_deprecated_value(Json())->has_value());
  EXPECT_TRUE(read_deprecated_value(Json(true))->has_value());
}

TEST(EnumerationByName, AcceptsANameOrAOneEntryObject) {
  const std::string_view names[] = {"none", "warn", "error"};
  struct Case {
    const char* json;
    std::string expected;  // index as text, or the error
  };
  // The object form checks the entry count, then the name, then the value: two known names still
  // fail on the count, and `{"bad": 1}` reports the unknown name although its value is wrong as
  // well.
  const Case cases[] = {
      {R"("warn")", "1"},
      {R"({"error": null})", "2"},
      {R"("strict")", "unknown variant `strict`, expected one of `none`, `warn`, `error`"},
      {R"({"error": 1})", "invalid type: integer `1`, expected unit"},
      {R"({"bad": 1})", "unknown variant `bad`, expected one of `none`, `warn`, `error`"},
      {R"({})", "invalid value: map, expected map with a single key"},
      {R"({"none": null, "warn": null})", "invalid value: map, expected map with a single key"},
      {R"(["warn"])", "invalid type: sequence, expected string or map"},
      {R"(null)", "invalid type: null, expected string or map"},
  };
  for (const auto& c : cases) {
    auto r = read_enum_by_name(parse(c.json), names);
    EXPECT_EQ(r.ok() ? std::to_string(*r) : r.error().message, c.expected) << c.json;
  }
}

TEST(DepthCheck, RefusesValuesNestedPastTheBound) {
  auto nested = [](size_t levels) {
    // The starting array is level one and the loop adds levels - 1 wrappers, so nested(3) is
    // [[[]]]. A value exactly at kMaxNestingDepth must pass and one more level must fail.
    Json v = Json::array();
    for (size_t i = 1; i < levels; ++i) v = Json::array({std::move(v)});
    return v;
  };
  EXPECT_TRUE(check_depth(nested(kMaxNestingDepth)).ok());
  EXPECT_EQ(check_depth(nested(kMaxNestingDepth + 1)).error().message, "recursion limit exceeded");
  EXPECT_TRUE(check_depth(Json(1)).ok());
}

// A small record exercising every rule of the generic reader.
struct Sample {
  std::string name;
  std::optional<std::string> note;
  std::vector<std::string> tags;
};
// The position in this list is the index that read_sample_field switches on, and the bit by which
// read_record spots duplicates, so list and switch must change together. `labels` is index 2 just
// as `tags` is.
constexpr FieldInfo kSampleFields[] = {{"name", true}, {"note"}, {"tags", false, "labels"}};
Result<void> read_sample_field(Sample& s, size_t index, Json& v) {
  switch (index) {
    case 0: return assign(s.name, read_string(v));
    case 1: return assign(s.note, read_optional_string(v));
    default: return assign(s.tags, read_string_list(v));
  }
}
constexpr RecordDef<Sample, Json> kSample{"Sample", kSampleFields, read_sample_field, SequenceForm::kArray};

std::string read_sample(std::string_view json, Entries* aside = nullptr) {
  // The value must be a non-const variable: kSample is defined for Json, and read_record takes it
  // by reference and moves unknown values out of it when `aside` is given.
  Json v = parse(json);
  Sample s;
  auto r = read_record(v, kSample, s, aside);
  if (!r.ok()) return r.error().message;
  std::string out = s.name + "|" + s.note.value_or("-") + "|";
  for (const auto& t : s.tags) out += t + ",";
  return out;
}

TEST(RecordReader, ReadsMapAndSequenceFormsWithTheirErrors) {
  struct Case {
    const char* json;
    std::string expected;
  };
  // The order of checks matters. Entries are read as met, so a bad `name` is reported before a bad
  // `note`, and missing fields are looked for afterwards. In the array form, `["a"]` leaves the
  // two optional fields at their defaults, and surplus elements are reported after the declared
  // fields were read, which is why `[1, null, [], 4]` gives the type error.
  const Case cases[] = {
      {R"({"name": "a", "other": [1, 2]})", "a|-|"},
      {R"({"labels": ["x"], "name": "a", "note": null})", "a|-|x,"},
      {R"({"note": "n"})", "missing field `name`"},
      {R"({"name": 1, "note": 2})", "invalid type: integer `1`, expected a string"},
      {R"({"tags": [], "labels": [], "name": "a"})", "duplicate field `tags`"},
      {R"(["a", "n", ["t"]])", "a|n|t,"},
      {R"(["a"])", "a|-|"},
      {R"([])", "invalid length 0, expected struct Sample with 3 elements"},
      {R"(["a", null, [], 4])", "invalid length 4, expected fewer elements in array"},
      {R"([1, null, [], 4])", "invalid type: integer `1`, expected a string"},
      {R"("a")", "invalid type: string \"a\", expected struct Sample"},
      {R"(null)", "invalid type: null, expected struct Sample"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_sample(c.json), c.expected) << c.json;
}

TEST(RecordReader, SetsUnknownEntriesAsideInOrderUnread) {
  Entries aside;
  // Keys match exactly, so `Name` is not `name`. The empty key must count as unknown too, although
  // fields without an alias store an empty alias.
  EXPECT_EQ(read_sample(R"({"z": {"deep": [1.5]}, "name": "a", "": null, "Name": 3})", &aside), "a|-|");
  ASSERT_EQ(aside.size(), 3u);
  EXPECT_EQ(aside[0].first, "z");
  EXPECT_EQ(aside[1].first, "");
  EXPECT_EQ(aside[2].first, "Name");
  JsonMap extra = to_extra_map(std::move(aside));
  EXPECT_EQ(extra[0].second.dump(), R"({"deep":[1.5]})");
  EXPECT_TRUE(extra[1].second.is_null());
}

TEST(MapReaders, SortByBytesOrKeepTheObjectOrder) {
  // The sort is by byte value: `B` (0x42) comes before `a` (0x61), and `a` before the longer `ab`.
  Json v = parse(R"({"b": "1", "a": "2", "ab": "3", "B": "4"})");
  auto sorted = read_sorted_map(v, read_string);
  std::string keys;
  for (const auto& [k, _] : *sorted) keys += k + ",";
  EXPECT_EQ(keys, "B,a,ab,b,");
  auto ordered = read_ordered_map(v, read_string);
  keys.clear();
  for (const auto& [k, _] : *ordered) keys += k + ",";
  EXPECT_EQ(keys, "b,a,ab,B,");
  const Json null_value;
  EXPECT_EQ(read_sorted_map(null_value, read_string).error().message, "invalid type: null, expected a map");
  Json bad = parse(R"({"a": "x", "b": 1, "c": 2})");
  // The error comes from `b`; the read ends there and `c` is not reached.
  EXPECT_EQ(read_ordered_map(bad, read_string).error().message, "invalid type: integer `1`, expected a string");
}

}  // namespace
}  // namespace korvo::config
