// Results written as one JSON text and handed to the engine's JSON.parse,
// which builds the whole value in one call, several times faster than
// creating its objects property by property through Node-API.
#pragma once

#include <node_api.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bindings/node/js_error.h"
#include "lib/shared/json.h"

namespace korvo::node {

// Appends JSON in order; commas are placed by the writer. Strings that are
// not valid UTF-8 get U+FFFD per maximal invalid subpart, as the engine does
// for text it receives.
class JsonText {
 public:
  JsonText& begin_object();
  JsonText& end_object();
  JsonText& begin_array();
  JsonText& end_array();
  JsonText& key(std::string_view name);  // the key of the next member
  JsonText& string(std::string_view text);
  JsonText& number(uint32_t value);
  JsonText& boolean(bool value);
  JsonText& json(const Json& value);
  // A {start, end} object.
  JsonText& range(uint32_t start, uint32_t end);

  const std::string& text() const { return out_; }

 private:
  void separate();

  std::string out_;
  std::vector<bool> has_member_;  // per open container
  bool after_key_ = false;
};

// The value of the text, built by JSON.parse as it was when the module loaded.
JsResult<napi_value> parse_json_text(napi_env env, std::string_view text);

}  // namespace korvo::node
