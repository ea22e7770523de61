/*
 * Pins the canonical text, the exact names and the records built from them. The table test feeds
 * JSON text through the parser and compares the output byte for byte; the later tests use literal
 * hashes, so a change in either the text or the hash function shows up here. The record tests
 * instead compare against the name functions, and so check how the parts are joined.
 */
#include "lib/shared/hashed_names.h"

#include <string>

#include <gtest/gtest.h>

namespace korvo {
namespace {

Json parse(std::string_view text) {
  auto r = parse_json(text);
  EXPECT_TRUE(r.ok()) << text;
  // EXPECT_TRUE does not stop the test, so a failed parse goes on with null rather than reading a
  // missing value.
  return r.ok() ? std::move(r).value() : Json();
}

TEST(StableStringify, CanonicalCompactText) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {R"({"to":{"opacity":1},"from":{"opacity":0}})", R"({"from":{"opacity":0},"to":{"opacity":1}})"},
      {R"({"b":1,"a":2})", R"({"a":2,"b":1})"},
      {R"({"ab":1,"a":2,"Z":3})", R"({"Z":3,"a":2,"ab":1})"},  // byte order
      {R"({"é":1,"z":2})", R"({"z":2,"é":1})"},
      {"{}", "{}"},
      {"[]", "[]"},
      {R"([1.0, 0.5, 1e21, -0.0, 1e-7, 400])", "[1,0.5,1e21,0,1e-7,400]"},
      {"18446744073709551615", "1.8446744073709552e19"},
      {R"([null,true,false])", "[null,true,false]"},
      {R"("a\"b\\c\b\f\n\r\t\u0001\u007f\u00e9")", "\"a\\\"b\\\\c\\b\\f\\n\\r\\t\\u0001\x7f\xc3\xa9\""},
      {R"({"a":[{"c":1,"b":[2,{"e":3,"d":4}]}]})", R"({"a":[{"b":[2,{"d":4,"e":3}],"c":1}]})"},
  };
  for (const auto& c : cases) EXPECT_EQ(stable_stringify(parse(c.in)), c.out) << c.in;
}

// Nests 1 in 200,000 arrays, a depth at which one native call per level could exhaust the stack.
TEST(StableStringify, DeepValuesDoNotRecurse) {
  Json deep = 1;
  for (int i = 0; i < 200'000; ++i) {
    Json next = Json::array();
    next.push_back(std::move(deep));
    deep = std::move(next);
  }
  const std::string text = stable_stringify(deep);
  // 200,000 opening brackets, one digit and 200,000 closing ones.
  EXPECT_EQ(text.size(), 400'001u);
  // Offset 199,999 holds the innermost "[", so the three characters there are the centre of the
  // text.
  EXPECT_EQ(text.substr(199'999, 3), "[1]");
}

TEST(HashedNames, KeyframesPositionTryAndViewTransitions) {
  const Json fade = parse(R"({"to":{"opacity":1},"from":{"opacity":0}})");
  EXPECT_EQ(keyframes_name(fade), "kf_feVUdh");
  EXPECT_EQ(prefixed_keyframes_name(fade, "app"), "app-kf_feVUdh");
  EXPECT_EQ(prefixed_keyframes_name(fade, ""), "kf_feVUdh");

  const Json empty = Json::object();
  // All three kinds hash the text "{}" here, hence the common ending after different tags.
  EXPECT_EQ(keyframes_name(empty), "kf_PJLV");
  EXPECT_EQ(position_try_hash_name(empty), "pt_PJLV");
  EXPECT_EQ(view_transition_hash_name(empty), "vt_PJLV");
  EXPECT_EQ(hashed_name_for_kind(HashedNameKind::PositionTry, empty, ""), "--pt_PJLV");
  EXPECT_EQ(hashed_name_for_kind(HashedNameKind::PositionTry, empty, "app"), "--app-pt_PJLV");
  EXPECT_EQ(hashed_name_for_kind(HashedNameKind::Keyframes, fade, "app"), "app-kf_feVUdh");
  EXPECT_EQ(hashed_name_for_kind(HashedNameKind::ViewTransition, empty, "app"), "app-vt_PJLV");

  EXPECT_EQ(position_try_named("top", ""), "--pt_top");
  EXPECT_EQ(position_try_named("top", "app"), "--app-pt_top");

  // 1 and 1.0 are one number.
  EXPECT_EQ(keyframes_name(parse(R"({"to":{"opacity":1.0}})")), keyframes_name(parse(R"({"to":{"opacity":1}})")));
}

TEST(HashedNames, ViewTransitionClassIgnoresOtherKeys) {
  // The key order differs from `extra` on purpose, so that sorting and the dropping of "duration"
  // are tested together.
  const Json plain = parse(R"({"old":{"a":1},"group":{"b":2}})");
  const Json extra = parse(R"({"group":{"b":2},"duration":"1s","old":{"a":1}})");
  EXPECT_EQ(view_transition_hash_name(plain), view_transition_hash_name(extra));
  // dump keeps insertion order, so this checks the projection's own order: "group" comes first
  // although `plain` and the sorted text are not involved.
  EXPECT_EQ(view_transition_projection(extra).dump(), R"({"group":{"b":2},"old":{"a":1}})");
  EXPECT_EQ(view_transition_projection(Json("x")), Json::object());
}

TEST(HashedNames, Records) {
  const Json fade = parse(R"({"from":{"opacity":0}})");
  const KeyframesEntry k = keyframes_entry(fade, "p");
  EXPECT_EQ(k.name, "p-" + keyframes_name(fade));
  EXPECT_EQ(k.stops, fade);
  // A number still gets a name, but its stops become an empty object.
  EXPECT_EQ(keyframes_entry(Json(3), "").stops, Json::object());

  const PositionTryEntry p = position_try_entry(fade, "p");
  EXPECT_EQ(p.ident, "--p-" + position_try_hash_name(fade));
  EXPECT_EQ(p.descriptors, fade);
  // An array is not an object either, even when empty, and is replaced in the same way.
  EXPECT_EQ(position_try_entry(Json::array(), "").descriptors, Json::object());

  // "other" has no field in the record; "group" and "old" are left out to check that their fields
  // stay empty.
  const Json vt = parse(R"({"new":{"x":1},"imagePair":{"y":2},"other":3})");
  const ViewTransitionEntry e = view_transition_entry(vt, "");
  EXPECT_EQ(e.cls, view_transition_hash_name(vt));
  EXPECT_FALSE(e.group.has_value());
  EXPECT_EQ(e.image_pair, parse(R"({"y":2})"));
  EXPECT_FALSE(e.old.has_value());
  EXPECT_EQ(e.new_, parse(R"({"x":1})"));

  const ViewTransitionEntry named = view_transition_name("slide", vt, "app");
  // The given name replaces the hash, while the fields are still filled from the value.
  EXPECT_EQ(named.cls, "app-vt_slide");
  EXPECT_EQ(named.new_, parse(R"({"x":1})"));

  // A string has no members to take, so only the class is set.
  const ViewTransitionEntry none = view_transition_record("c", Json("x"));
  EXPECT_EQ(none.cls, "c");
  EXPECT_FALSE(none.group || none.image_pair || none.old || none.new_);
}

}  // namespace
}  // namespace korvo
