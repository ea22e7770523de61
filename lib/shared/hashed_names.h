// Content-derived names of inline keyframes, view transitions and
// position-try definitions, and the canonical JSON text they are hashed from,
// so that one definition gets one name in every file, run and build.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lib/shared/json.h"

namespace korvo {

// Compact JSON with object keys in ascending byte order and every number
// written by number_to_string (1.0 and 1 alike). The generated runtime has its
// own copy; both must agree. Walks iteratively, so any depth is safe.
std::string stable_stringify(const Json& value);

// "kf_" + to_hash(stable_stringify(value)); prefixed as "<prefix>-kf_...".
std::string keyframes_name(const Json& value);
std::string prefixed_keyframes_name(const Json& value, std::string_view prefix);

struct KeyframesEntry {
  std::string name;
  Json stops;  // the definition when it is an object, else {}
};
KeyframesEntry keyframes_entry(const Json& value, std::string_view prefix);

// "pt_" + hash. As a dashed identifier the prefix goes inside the dashes:
// "--pt_x" or "--<prefix>-pt_x".
std::string position_try_hash_name(const Json& value);
std::string position_try_named(std::string_view name, std::string_view prefix);

struct PositionTryEntry {
  std::string ident;  // always begins with "--"
  Json descriptors;   // the definition when it is an object, else {}
};
PositionTryEntry position_try_entry(const Json& value, std::string_view prefix);

// Only group, imagePair, old and new (those present, in that order) make a
// view transition's class; other keys do not change it.
Json view_transition_projection(const Json& value);
std::string view_transition_hash_name(const Json& value);

struct ViewTransitionEntry {
  std::string cls;
  std::optional<Json> group;
  std::optional<Json> image_pair;
  std::optional<Json> old;
  std::optional<Json> new_;
};
ViewTransitionEntry view_transition_record(std::string_view cls, const Json& value);
ViewTransitionEntry view_transition_entry(const Json& value, std::string_view prefix);
ViewTransitionEntry view_transition_name(std::string_view name, const Json& value, std::string_view prefix);

enum class HashedNameKind : uint8_t { PositionTry = 0, Keyframes = 1, ViewTransition = 2 };

// The name an inline definition of that kind gets: the dashed position-try
// identifier, the prefixed keyframes name or the prefixed view-transition class.
std::string hashed_name_for_kind(HashedNameKind kind, const Json& value, std::string_view prefix);

}  // namespace korvo
