// Feeds arbitrary bytes to the JSON reader, the static value's JSON form and
// the text functions, checking the properties they promise on every input.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lib/literal/literal_value.h"
#include "lib/shared/css_value.h"
#include "lib/shared/hashed_names.h"
#include "lib/shared/js_regex.h"
#include "lib/shared/json.h"
#include "lib/shared/text.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void json_properties(std::string_view text) {
  auto parsed = korvo::parse_json(text, 64);
  if (!parsed.ok()) {
    // A rejected text must still say where it failed, so the error message has to contain a line
    // position.
    check(parsed.error().message.find(" at line ") != std::string::npos);
    return;
  }
  const korvo::Json& j = *parsed;
  (void)j.dump();
  (void)korvo::stable_stringify(j);
  (void)korvo::keyframes_name(j);
  (void)korvo::view_transition_entry(j, "p");
  using namespace korvo::literal;
  // The comparison starts from v, not from the JSON, so the first conversion may change the form;
  // what must hold is that v survives a trip to JSON and back.
  const LiteralValue v = literal_from_json_value(j);
  const LiteralValue again = literal_from_json_value(literal_to_json_value(v));
  check(literal_value_eq(v, again));
  (void)expand_combinations(v);
  (void)truthiness(v);
}

void text_properties(std::string_view text) {
  const std::string hash = korvo::to_hash(text);
  // The bounds hold for empty input too: a hash has one to six characters.
  check(!hash.empty() && hash.size() <= 6);
  (void)korvo::css_escape(text);
  (void)korvo::hyphenate_property(text);
  // An input of size 0 reaches these three calls, so each must make up some name even from empty
  // text.
  check(!korvo::pascal_case(text).empty());
  check(!korvo::kebab_case(text).empty());
  check(!korvo::to_js_identifier(text).empty());
  (void)korvo::capitalize(text).str();
  (void)korvo::underscore_whitespace(text);
  (void)korvo::collapse_whitespace(text).str();
  (void)korvo::to_rem(text).str();
  (void)korvo::edit_distance(text.substr(0, 64), text.substr(text.size() / 2, 64));
  // Offsets must come in order, head end, marker end, text end, so that a caller can slice with
  // them.
  if (auto m = korvo::split_important(text)) {
    check(m->head_end <= m->marker_end && m->marker_end <= text.size());
  }
  (void)korvo::strip_important(text);
  // Fewer than two arguments must be reported as no result, never as a short list.
  if (auto args = korvo::split_first_that_works_args(text)) check(args->size() >= 2);
  (void)korvo::split_first_that_works_important(text);
  (void)korvo::js_regex_to_pattern(text.substr(0, 256), "i");

  using korvo::literal::LiteralValue;
  const auto number = korvo::literal::to_number(LiteralValue::string(std::string(text)));
  // The self-comparison is false only for NaN, which could never equal the value read back.
  if (number && *number == *number) {
    const std::string printed = korvo::number_to_string(*number);
    double back = 0;
    const auto r = std::from_chars(printed.data(), printed.data() + printed.size(), back);
    // Printing must lose nothing: 0.1 has to become text that reads back as the very same double,
    // not a near one.
    check(r.ec == std::errc() && back == *number);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  json_properties(text);
  // Runs whether or not the bytes were JSON, since a failed parse only returns from
  // json_properties.
  text_properties(text);
  return 0;
}
