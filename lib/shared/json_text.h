// A writer of JSON text that appends members in order, for results so large
// that building a JSON value first would cost more than writing them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/shared/json.h"

namespace korvo {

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
  JsonText& null();
  JsonText& json(const Json& value);
  // A value written as JSON text elsewhere, taken as it stands.
  JsonText& raw(std::string_view json);
  // A {start, end} object.
  JsonText& range(uint32_t start, uint32_t end);

  const std::string& text() const { return out_; }
  std::string take() && { return std::move(out_); }

 private:
  void separate();

  std::string out_;
  std::vector<bool> has_member_;  // per open container
  bool after_key_ = false;
};

}  // namespace korvo
