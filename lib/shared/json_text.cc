/*
 * Writes JSON straight into one growing string and places commas from a stack with one flag per
 * open container. Keys and values go through separate() before they are written. Opening a
 * container pushes a flag and closing it pops one, so callers must pair the two and follow each
 * key with exactly one value.
 */
#include "lib/shared/json_text.h"

#include <charconv>

#include "lib/shared/utf8.h"

namespace korvo {
namespace {

// Copies unchanged bytes in runs rather than one by one: for a"b it flushes `a`, writes the
// escape, and starts the next run at `b`.
void append_escaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  size_t run = 0;  // start of the bytes not yet copied
  size_t i = 0;
  const auto flush = [&](size_t end) { out.append(text.data() + run, end - run); };
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      size_t next = i;
      bool valid = true;
      // Must move `next` past `i` even for invalid bytes, or the loop would not end. A valid
      // character just joins the current run.
      utf8_decode(text, next, valid);
      if (valid) {
        i = next;
        continue;
      }
      flush(i);
      out += "\\ufffd";
      i = run = next;
      continue;
    }
    flush(i);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        out += "\\u00";
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0xf]);
    }
    run = ++i;
  }
  flush(text.size());
  out.push_back('"');
}

}  // namespace

// For {"a":1,"b":2}, key a finds the flag false and sets it, the 1 only clears after_key_, and key
// b finds the flag true and writes the comma. Outside any container there is no flag and no comma.
void JsonText::separate() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!has_member_.empty()) {
    if (has_member_.back()) out_.push_back(',');
    has_member_.back() = true;
  }
}

JsonText& JsonText::begin_object() {
  separate();
  out_.push_back('{');
  // Pushed after separate(), which has to see the flag of the enclosing container.
  has_member_.push_back(false);
  return *this;
}

JsonText& JsonText::end_object() {
  out_.push_back('}');
  has_member_.pop_back();
  return *this;
}

JsonText& JsonText::begin_array() {
  separate();
  out_.push_back('[');
  has_member_.push_back(false);
  return *this;
}

JsonText& JsonText::end_array() {
  out_.push_back(']');
  has_member_.pop_back();
  return *this;
}

JsonText& JsonText::key(std::string_view name) {
  separate();
  append_escaped(out_, name);
  out_.push_back(':');
  after_key_ = true;
  return *this;
}

JsonText& JsonText::string(std::string_view text) {
  separate();
  append_escaped(out_, text);
  return *this;
}

JsonText& JsonText::number(uint32_t value) {
  separate();
  // The largest value, 4294967295, has ten digits, so the conversion cannot run out of room.
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out_.append(digits, end);
  return *this;
}

JsonText& JsonText::boolean(bool value) {
  separate();
  out_ += value ? "true" : "false";
  return *this;
}

JsonText& JsonText::null() {
  separate();
  out_ += "null";
  return *this;
}

JsonText& JsonText::json(const Json& value) {
  separate();
  // Appends directly to out_, without the temporary string that dump() would return. With the
  // replace handler, invalid UTF-8 is substituted instead of throwing.
  nlohmann::detail::serializer<Json> writer(nlohmann::detail::output_adapter<char>(out_), ' ',
                                            Json::error_handler_t::replace);
  writer.dump(value, false, false, 0);
  return *this;
}

JsonText& JsonText::raw(std::string_view json) {
  separate();
  out_.append(json);
  return *this;
}

JsonText& JsonText::range(uint32_t start, uint32_t end) {
  begin_object();
  key("start").number(start);
  key("end").number(end);
  return end_object();
}

}  // namespace korvo
