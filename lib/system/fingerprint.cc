/*
 * Reduces a configuration to a short text by serializing it to JSON, erasing the top-level keys
 * that do not count, writing the rest in one canonical form and hashing those bytes. The canonical
 * writer walks containers with a stack of frames and hands keys and scalars to two separate
 * quoting routines. What they emit is the hash input, so a changed byte in order or quoting means
 * a different input for the same configuration.
 */
#include "lib/system/fingerprint.h"
#include "lib/shared/content_hash.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <utility>
#include <vector>

#include "lib/config/serialize.h"
#include "lib/encoder/atom.h"
#include "lib/shared/utf8.h"

namespace korvo::system {
namespace {

struct EscapeRange {
  uint32_t first;
  uint32_t last;
};
#include "lib/system/key_escape_table.inc"

// The search needs the ranges ascending and disjoint, both ends inclusive. It finds the first
// range starting after c, so only the one before it can hold c; the begin check covers a c below
// the first range.
bool escaped_in_key(char32_t c) {
  const auto* end = std::end(kKeyEscapeRanges);
  const auto* it = std::upper_bound(std::begin(kKeyEscapeRanges), end, static_cast<uint32_t>(c),
                                    [](uint32_t v, const EscapeRange& r) { return v < r.first; });
  return it != std::begin(kKeyEscapeRanges) && c <= (it - 1)->last;
}

// Printable ASCII other than the quote and the backslash: written as it is,
// by keys and by strings alike.
bool plain_json_byte(char c) { return c >= 0x20 && c <= 0x7E && c != '"' && c != '\\'; }

void write_key(std::string& out, std::string_view key) {
  out.push_back('"');
  size_t i = 0;
  while (i < key.size()) {
    if (plain_json_byte(key[i])) {
      const size_t start = i;
      while (i < key.size() && plain_json_byte(key[i])) ++i;
      out.append(key.substr(start, i - start));
      continue;
    }
    const size_t start = i;
    // Moves i past the sequence; the loop's progress and the slice copied below depend on that.
    const char32_t c = utf8_decode(key, i);
    switch (c) {
      case '\\': out += "\\\\"; continue;
      case '"': out += "\\\""; continue;
      case '\t': out += "\\t"; continue;
      case '\r': out += "\\r"; continue;
      case '\n': out += "\\n"; continue;
      case 0: out += "\\0"; continue;
      default: break;
    }
    if (escaped_in_key(c)) {
      char buffer[16];
      const int n = std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(c));
      out.append(buffer, static_cast<size_t>(n));
    } else if (c == kReplacementCharacter) {
      utf8_append(out, c);  // a malformed sequence as its replacement
    } else {
      out.append(key.substr(start, i - start));
    }
  }
  out.push_back('"');
}

// Strings of plain bytes skip the library with the same result. The rest use the replace handler,
// because the default one throws on malformed UTF-8.
void write_scalar(std::string& out, const Json& value) {
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    if (std::all_of(text.begin(), text.end(), plain_json_byte)) {
      out.push_back('"');
      out += text;
      out.push_back('"');
      return;
    }
  }
  out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// One open container of the walk: its members in output order and the next
// one to write.
struct Frame {
  // Pointers into the value being written, which must stay alive and unchanged during the walk;
  // the key is null for array items.
  std::vector<std::pair<const std::string*, const Json*>> members;
  size_t next = 0;
  bool object = false;
};

Frame open_frame(const Json& value) {
  Frame frame;
  frame.object = value.is_object();
  frame.members.reserve(value.size());
  if (frame.object) {
    for (auto it = value.begin(); it != value.end(); ++it) frame.members.emplace_back(&it.key(), &it.value());
    std::stable_sort(frame.members.begin(), frame.members.end(),
                     [](const auto& a, const auto& b) { return *a.first < *b.first; });
  } else {
    for (const Json& item : value) frame.members.emplace_back(nullptr, &item);
  }
  return frame;
}

}  // namespace

void write_canonical_json(std::string& out, const Json& value) {
  if (!value.is_object() && !value.is_array()) {
    write_scalar(out, value);
    return;
  }
  std::vector<Frame> stack;
  stack.push_back(open_frame(value));
  out.push_back(stack.back().object ? '{' : '[');
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.members.size()) {
      out.push_back(frame.object ? '}' : ']');
      stack.pop_back();
      continue;
    }
    const auto [key, member] = frame.members[frame.next];
    // Advanced before a child is pushed, so the parent resumes at its next member once the child
    // has closed.
    if (frame.next++ > 0) out.push_back(',');
    if (key != nullptr) {
      write_key(out, *key);
      out.push_back(':');
    }
    if (member->is_object() || member->is_array()) {
      Frame inner = open_frame(*member);
      out.push_back(inner.object ? '{' : '[');
      stack.push_back(std::move(inner));  // `frame` is not used past this point
    } else {
      write_scalar(out, *member);
    }
  }
}

std::string fingerprint_of_bytes(std::string_view bytes) {
  const uint64_t f = content_hash(bytes);
  char buffer[32];
  // Zero padding keeps small hashes at 16 digits.
  std::snprintf(buffer, sizeof buffer, "cfg1-%016llx", static_cast<unsigned long long>(f));
  return buffer;
}

// A configuration that cannot be written becomes JSON null and gets the fingerprint of the text
// null, so the returned pointer is still set.
SharedText config_fingerprint(const config::UserConfig& config) {
  Result<Json> written = config::serialize_user_config(config);
  // Only a configuration nested past the system's bound cannot be written;
  // reading one from JSON refuses it first.
  Json value = written.ok() ? std::move(written).value() : Json();
  // Erasing by key throws on a non-object. Only the top level is touched: an "include" nested
  // deeper still counts.
  if (value.is_object()) {
    for (std::string_view key : kFingerprintExcludedKeys) value.erase(std::string(key));
  }
  std::string canonical;
  write_canonical_json(canonical, value);
  return std::make_shared<const std::string>(fingerprint_of_bytes(canonical));
}

}  // namespace korvo::system
