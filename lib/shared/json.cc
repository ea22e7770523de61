#include "lib/shared/json.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "lib/shared/utf8.h"

namespace korvo {
namespace {

// Objects up to this size find a repeated key by scanning; larger ones keep a
// key index so that a huge object is not parsed in quadratic time.
constexpr size_t kLinearKeySearch = 8;

// Long tokens (a megabyte of unterminated string) must not become the message.
constexpr size_t kMaxReasonBytes = 160;

struct OpenContainer {
  Json* value;
  Json* slot = nullptr;  // an object's member awaiting its value
  std::unique_ptr<absl::flat_hash_map<std::string, size_t>> keys{};
  // An object's members are gathered here and moved into it when it closes:
  // the object's own storage holds `pair<const string, Json>`, which a growing
  // vector copies deeply instead of moving.
  std::vector<std::pair<std::string, Json>> members{};
};

// Builds the value from the parser's events. nlohmann's parser is iterative,
// so bounding the open containers here bounds the depth of the result.
class Builder final : public nlohmann::json_sax<Json> {
 public:
  explicit Builder(uint32_t max_depth) : max_depth_(max_depth) {}

  bool null() override { return put(Json(nullptr)); }
  bool boolean(bool v) override { return put(Json(v)); }
  bool number_integer(number_integer_t v) override { return put(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return put(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return put(Json(v)); }
  bool string(string_t& v) override { return put(Json(std::move(v))); }
  bool binary(binary_t&) override { return false; }  // never produced by the text parser

  bool start_object(std::size_t) override { return open(Json::object()); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& k) override {
    OpenContainer& top = open_.back();
    auto& members = top.members;
    if (top.keys) {
      auto [it, inserted] = top.keys->try_emplace(k, members.size());
      if (!inserted) {
        top.slot = &(members.begin() + static_cast<std::ptrdiff_t>(it->second))->second;
        return true;
      }
    } else {
      for (auto& member : members) {
        if (member.first == k) {
          top.slot = &member.second;
          return true;
        }
      }
      if (members.size() + 1 > kLinearKeySearch) {
        top.keys = std::make_unique<absl::flat_hash_map<std::string, size_t>>();
        top.keys->reserve(members.size() * 2 + 2);
        size_t index = 0;
        for (const auto& member : members) top.keys->emplace(member.first, index++);
        top.keys->emplace(k, members.size());
      }
    }
    members.emplace_back(std::move(k), Json());
    top.slot = &members.back().second;
    return true;
  }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
    error_position_ = position;
    error_what_ = ex.what();
    return false;
  }

  bool depth_exceeded() const { return depth_exceeded_; }
  bool root_complete() const { return root_complete_; }
  size_t error_position() const { return error_position_; }
  const std::string& error_what() const { return error_what_; }
  Json take() { return std::move(root_); }

 private:
  Json* place(Json&& v) {
    if (open_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    OpenContainer& top = open_.back();
    if (top.value->is_array()) {
      auto& items = top.value->get_ref<Json::array_t&>();
      items.push_back(std::move(v));
      return &items.back();
    }
    *top.slot = std::move(v);
    return top.slot;
  }

  bool put(Json&& v) {
    place(std::move(v));
    if (open_.empty()) root_complete_ = true;
    return true;
  }

  bool open(Json&& v) {
    if (open_.size() >= max_depth_) {
      depth_exceeded_ = true;
      return false;
    }
    Json* slot = place(std::move(v));
    open_.push_back(OpenContainer{slot});
    return true;
  }

  bool close() {
    OpenContainer& top = open_.back();
    if (top.value->is_object()) {
      auto& object = top.value->get_ref<Json::object_t&>();
      object.reserve(top.members.size());
      for (auto& [k, v] : top.members) object.emplace_back(std::move(k), std::move(v));
    }
    open_.pop_back();
    if (open_.empty()) root_complete_ = true;
    return true;
  }

  uint32_t max_depth_;
  Json root_;
  std::vector<OpenContainer> open_;
  bool depth_exceeded_ = false;
  bool root_complete_ = false;
  size_t error_position_ = 0;
  std::string error_what_;
};

// The byte offset of the bracket that opens level `max_depth + 1`. Only called
// after the parser accepted everything before it, so strings are well formed.
size_t find_too_deep(std::string_view text, uint32_t max_depth) {
  uint32_t depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return text.size();
}

std::string at_position(std::string reason, std::string_view text, size_t offset) {
  if (offset > text.size()) offset = text.size();
  size_t line = 1, column = 1, i = 0;
  while (i < offset) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
      ++i;
      continue;
    }
    column += utf16_width(utf8_decode(text, i));
  }
  reason += " at line ";
  reason += std::to_string(line);
  reason += " column ";
  reason += std::to_string(column);
  return reason;
}

// nlohmann's text is "[json.exception.<kind>] parse error at line L, column C:
// <reason>"; the reason is kept, the position is written in our own form.
std::string reason_of(const std::string& what) {
  std::string_view reason = what;
  if (auto bracket = reason.find("] "); bracket != std::string_view::npos) {
    reason.remove_prefix(bracket + 2);
  }
  if (reason.starts_with("parse error")) {
    if (auto colon = reason.find(": "); colon != std::string_view::npos) {
      reason.remove_prefix(colon + 2);
    }
  }
  // The "last read" token is the lexer's buffer, which can hold far more than
  // the offending token (up to a whole unterminated string); the position says
  // enough. What the parser expected instead is kept.
  std::string out;
  const auto last_read = reason.find("; last read: ");
  if (last_read == std::string_view::npos) {
    out = std::string(reason);
  } else {
    out = std::string(reason.substr(0, last_read));
    if (auto expected = reason.rfind("'; expected "); expected != std::string_view::npos && expected > last_read) {
      out += reason.substr(expected + 1);
    }
  }
  if (out.size() <= kMaxReasonBytes) return out;
  size_t cut = kMaxReasonBytes;
  while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
  out.resize(cut);
  out += "...";
  return out;
}

}  // namespace

Result<Json> parse_json(std::string_view text, uint32_t max_depth) {
  Builder builder(max_depth);
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (Json::sax_parse(begin, end, &builder)) {
    // The reader ends the text at a NUL byte (never valid inside a string):
    // anything from there on is text after the value.
    if (const void* nul = std::memchr(begin, '\0', text.size())) {
      return Error(at_position("trailing characters", text, static_cast<const char*>(nul) - begin));
    }
    return builder.take();
  }
  if (builder.depth_exceeded()) {
    return Error(at_position("recursion limit exceeded", text, find_too_deep(text, max_depth)));
  }
  // nlohmann counts the characters read, the last being the offending one.
  const size_t offset = builder.error_position() == 0 ? 0 : builder.error_position() - 1;
  if (builder.root_complete()) return Error(at_position("trailing characters", text, offset));
  return Error(at_position(reason_of(builder.error_what()), text, offset));
}

void json_push_member(Json& object, std::string key, Json value) {
  if (!object.is_object()) object = Json::object();
  object.get_ref<Json::object_t&>().emplace_back(std::move(key), std::move(value));
}

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.reserve(out.size() + text.size() + 2);
  out.push_back('"');
  size_t run = 0;  // start of the bytes not yet copied
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
    out.push_back('\\');
    switch (c) {
      case '"': out.push_back('"'); break;
      case '\\': out.push_back('\\'); break;
      case '\b': out.push_back('b'); break;
      case '\t': out.push_back('t'); break;
      case '\n': out.push_back('n'); break;
      case '\f': out.push_back('f'); break;
      case '\r': out.push_back('r'); break;
      default:
        out.append("u00");
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0xF]);
    }
  }
  out.append(text.data() + run, text.size() - run);
  out.push_back('"');
}

std::string json_quote(std::string_view text) {
  std::string out;
  append_json_string(out, text);
  return out;
}

}  // namespace korvo
