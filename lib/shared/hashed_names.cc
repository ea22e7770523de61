/*
 * Turns a JSON definition into a short name: stable_stringify writes it as canonical text, hash_of
 * hashes that text, and the callers put "kf_", "pt_" or "vt_" and an optional prefix in front.
 * View transitions are cut down to four keys before hashing, while the other two kinds hash the
 * whole value. No state is kept between calls. Any change to the canonical text, even one byte,
 * changes the names made from it.
 */
#include "lib/shared/hashed_names.h"

#include <algorithm>
#include <vector>

#include "lib/shared/text.h"

namespace korvo {
namespace {

void push_json_string(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (const char ch : s) {
    // Where char is signed, the bytes of "é" would be negative, pass the `< 0x20` test below and
    // be escaped instead of copied.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 0xF]);
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
}

void push_scalar(std::string& out, const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: out += "null"; break;
    case Json::value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
    // Integers go through double like floats do, so 1 and 1.0 give one text; above 2^53
    // neighbouring integers can therefore share a text too.
    case Json::value_t::number_integer: push_number(out, static_cast<double>(v.get<Json::number_integer_t>())); break;
    case Json::value_t::number_unsigned: push_number(out, static_cast<double>(v.get<Json::number_unsigned_t>())); break;
    case Json::value_t::number_float: push_number(out, v.get<double>()); break;
    case Json::value_t::string: push_json_string(out, v.get_ref<const std::string&>()); break;
    default: out += "null"; break;  // binary and discarded never come from text
  }
}

using Member = Json::object_t::value_type;

// One open array or object: its children in writing order and the next one.
struct Frame {
  // Points into the caller's value, as `members` does, so that value must stay unchanged during
  // the walk.
  const Json* value;
  std::vector<const Member*> members;  // objects only, sorted by key bytes
  size_t next = 0;
};

// An empty prefix adds no dash: "" and "kf_x" give "kf_x", "app" and "kf_x" give "app-kf_x".
std::string prefixed(std::string_view prefix, std::string name) {
  if (prefix.empty()) return name;
  std::string out;
  out.reserve(prefix.size() + 1 + name.size());
  out.append(prefix);
  out.push_back('-');
  out.append(name);
  return out;
}

std::string dashed(std::string_view prefix, std::string_view name) {
  std::string out = "--";
  if (!prefix.empty()) {
    out.append(prefix);
    out.push_back('-');
  }
  out.append(name);
  return out;
}

std::string hash_of(const Json& value) { return to_hash(stable_stringify(value)); }

Json object_or_empty(const Json& value) { return value.is_object() ? value : Json::object(); }

}  // namespace

std::string stable_stringify(const Json& value) {
  std::string out;
  std::vector<Frame> stack;
  // A scalar is finished here at once; a container only gets its opening bracket and a frame, and
  // the loop below writes the rest.
  auto open = [&](const Json& v) {
    if (v.is_array()) {
      out.push_back('[');
      stack.push_back(Frame{&v, {}});
    } else if (v.is_object()) {
      out.push_back('{');
      Frame frame{&v, {}};
      const auto& members = v.get_ref<const Json::object_t&>();
      frame.members.reserve(members.size());
      for (const Member& m : members) frame.members.push_back(&m);
      // std::string compares bytes as unsigned, so "Z" < "a" < "ab" < "é". The sort is not stable:
      // keys must be unique within an object for the text to be deterministic.
      std::sort(frame.members.begin(), frame.members.end(),
                [](const Member* a, const Member* b) { return a->first < b->first; });
      stack.push_back(std::move(frame));
    } else {
      push_scalar(out, v);
    }
  };
  open(value);
  while (!stack.empty()) {
    Frame& top = stack.back();
    const bool is_array = top.value->is_array();
    const size_t count = is_array ? top.value->size() : top.members.size();
    // Reached on the visit after the last child, or at once for an empty container, which gives
    // "[]" or "{}" without a comma.
    if (top.next == count) {
      out.push_back(is_array ? ']' : '}');
      stack.pop_back();
      continue;
    }
    if (top.next > 0) out.push_back(',');
    const Json* child;
    if (is_array) {
      child = &(*top.value)[top.next];
    } else {
      const Member* m = top.members[top.next];
      push_json_string(out, m->first);
      out.push_back(':');
      child = &m->second;
    }
    // Has to come before open, which can reallocate the stack and leave `top` dangling.
    ++top.next;
    open(*child);  // may grow the stack; `top` is not used after this
  }
  return out;
}

std::string keyframes_name(const Json& value) { return "kf_" + hash_of(value); }

std::string prefixed_keyframes_name(const Json& value, std::string_view prefix) {
  return prefixed(prefix, keyframes_name(value));
}

// The name is hashed from the value as given, even when it is not an object: for 3 the hashed text
// is "3" while the stops are {}.
KeyframesEntry keyframes_entry(const Json& value, std::string_view prefix) {
  return KeyframesEntry{prefixed_keyframes_name(value, prefix), object_or_empty(value)};
}

std::string position_try_hash_name(const Json& value) { return "pt_" + hash_of(value); }

// The name is the caller's own and is not hashed, so the definition has no influence on the
// identifier.
std::string position_try_named(std::string_view name, std::string_view prefix) {
  std::string full = "pt_";
  full.append(name);
  return dashed(prefix, full);
}

PositionTryEntry position_try_entry(const Json& value, std::string_view prefix) {
  return PositionTryEntry{dashed(prefix, position_try_hash_name(value)), object_or_empty(value)};
}

// Each key is looked up once and pushed into an empty object, which meets json_push_member's
// demand for new keys. The order shows only in the projection itself, since stable_stringify sorts
// again.
Json view_transition_projection(const Json& value) {
  Json out = Json::object();
  if (!value.is_object()) return out;
  for (const char* key : {"group", "imagePair", "old", "new"}) {
    if (auto it = value.find(key); it != value.end()) json_push_member(out, key, *it);
  }
  return out;
}

// A value that is not an object projects to {}, so it gets the same class as an empty definition.
std::string view_transition_hash_name(const Json& value) { return "vt_" + hash_of(view_transition_projection(value)); }

// Takes the class as final, with any prefix already applied. A key that is missing leaves its
// field empty.
ViewTransitionEntry view_transition_record(std::string_view cls, const Json& value) {
  ViewTransitionEntry entry;
  entry.cls = std::string(cls);
  if (!value.is_object()) return entry;
  auto take = [&](const char* key, std::optional<Json>& field) {
    if (auto it = value.find(key); it != value.end()) field = *it;
  };
  // These keys must match those of view_transition_projection: one taken only here could differ
  // between two definitions that share a class.
  take("group", entry.group);
  take("imagePair", entry.image_pair);
  take("old", entry.old);
  take("new", entry.new_);
  return entry;
}

ViewTransitionEntry view_transition_entry(const Json& value, std::string_view prefix) {
  return view_transition_record(prefixed(prefix, view_transition_hash_name(value)), value);
}

ViewTransitionEntry view_transition_name(std::string_view name, const Json& value, std::string_view prefix) {
  std::string cls = "vt_";
  cls.append(name);
  return view_transition_record(prefixed(prefix, std::move(cls)), value);
}

// Gives the same names as the entry functions, without copying the definition into a record.
std::string hashed_name_for_kind(HashedNameKind kind, const Json& value, std::string_view prefix) {
  switch (kind) {
    case HashedNameKind::PositionTry: return dashed(prefix, position_try_hash_name(value));
    case HashedNameKind::Keyframes: return prefixed_keyframes_name(value, prefix);
    case HashedNameKind::ViewTransition: return prefixed(prefix, view_transition_hash_name(value));
  }
  // Reached only by a kind outside the enumerators, which is treated as keyframes.
  return prefixed_keyframes_name(value, prefix);
}

}  // namespace korvo
