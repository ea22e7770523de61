/*
 * Turns package.json text into a PackageJson, and maps a subpath or "#" specifier through its
 * exports or imports to a target. Both resolve functions work on the JSON values that
 * parse_package_json stored. They build a TargetResolver, which picks a map entry with
 * resolve_in_map and walks nested conditions and arrays with the recursive resolve. Outcomes
 * travel as a Step, which the outer functions turn into a PackageTarget or an error message; a
 * malformed map ends the walk with an Error at once. Nothing here checks whether a target exists
 * on disk.
 */
#include "lib/resolver/package_json.h"

#include <algorithm>

#include "lib/resolver/jsonc.h"
#include "lib/resolver/path.h"
#include "lib/resolver/text.h"
#include "lib/shared/limits.h"

namespace korvo::resolver {
namespace {

using Json = nlohmann::ordered_json;

// Treats a null value like a missing field, and an empty field name as switched off. The value is
// copied, so it outlives the parsed document.
std::optional<Json> non_null_field(const Json& object, std::string_view field) {
  if (field.empty()) return std::nullopt;
  auto it = object.find(field);
  if (it == object.end() || it->is_null()) return std::nullopt;
  return *it;
}

// What one step of target resolution gave: no entry for the conditions
// (`Undefined`), an explicit exclusion (`Null`), a target, or an invalid target
// that an array may still step over.
struct Step {
  // Undefined lets an enclosing condition map try its next key, while Null ends the search there.
  enum class State : uint8_t { Undefined, Null, Found, Invalid } state = State::Undefined;
  PackageTarget target;
  std::string invalid;  // the offending target text
};

// Gives -1 for anything but a hex digit, which callers must test before combining two digits.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = ascii_lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// ".", ".." and "node_modules" may not appear as segments, written plainly or
// percent-encoded, so that no target leaves the package or enters another.
// Empty segments ("a//b") pass, as Node only warns about them.
bool has_forbidden_segment(std::string_view text) {
  size_t i = 0;
  // A backslash separates segments as well as a slash. At the last segment j is the text size, so
  // i moves past it and the loop ends.
  while (i <= text.size()) {
    size_t j = text.find_first_of("/\\", i);
    if (j == std::string_view::npos) j = text.size();
    std::string decoded;
    for (size_t k = i; k < j; ++k) {
      // An escape has to lie wholly inside its segment. "%2e" gives 2 * 16 + 14 = 46, a dot, so
      // "%2e%2e" is caught like "..".
      if (text[k] == '%' && k + 2 < j && hex_value(text[k + 1]) >= 0 && hex_value(text[k + 2]) >= 0) {
        decoded.push_back(static_cast<char>(hex_value(text[k + 1]) * 16 + hex_value(text[k + 2])));
        k += 2;
      } else {
        decoded.push_back(ascii_lower(text[k]));
      }
    }
    if (decoded == "." || decoded == ".." || decoded == "node_modules") return true;
    i = j + 1;
  }
  return false;
}

// True for "nope:bad". False for "a/b:c", since a slash cannot be part of a scheme, and for a text
// that starts with the colon.
bool has_url_scheme(std::string_view text) {
  size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  if (!ascii_alpha(text[0])) return false;
  for (size_t i = 1; i < colon; ++i) {
    char c = text[i];
    if (!ascii_alpha(c) && !ascii_digit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// "0" and "12" count as indexes; "01" does not, nor does a key of more than ten characters.
bool is_array_index(std::string_view key) {
  if (key.empty() || key.size() > 10) return false;
  if (key.size() > 1 && key[0] == '0') return false;
  return std::all_of(key.begin(), key.end(), [](char c) { return ascii_digit(c); });
}

// Holds references to the package and a view of the conditions, so it must not outlive the call
// that made it. The depth is shared by the whole recursion.
struct TargetResolver {
  const PackageJson& package;
  std::span<const std::string> conditions;
  bool is_imports;
  uint32_t depth = 0;

  // The order of the conditions list has no effect; the order of keys in the map decides.
  bool condition_matches(std::string_view key) const {
    if (key == "default") return true;
    return std::find(conditions.begin(), conditions.end(), key) != conditions.end();
  }

  // pattern_match is the text the key's "*" stood for, or nullopt after an exact match, in which
  // case a "*" in the target stays as it is.
  Result<Step> resolve(const Json& target, std::optional<std::string_view> pattern_match) {
    DepthGuard guard(depth);
    if (guard.exceeded()) {
      return Error(cat("conditions in \"", package.path, "\" are nested deeper than ", std::to_string(kMaxNestingDepth),
                       " levels"));
    }
    Step step;
    if (target.is_string()) {
      const std::string& text = target.get_ref<const std::string&>();
      if (!starts_with(text, "./")) {
        // Only imports may point at another package: "dep/sub.js" becomes a Bare target there but
        // is invalid in exports.
        if (!is_imports || starts_with(text, "../") || starts_with(text, "/") || has_url_scheme(text)) {
          step.state = Step::State::Invalid;
          step.invalid = text;
          return step;
        }
        step.state = Step::State::Found;
        step.target.kind = PackageTarget::Kind::Bare;
        step.target.value = pattern_match ? replace_all(text, "*", *pattern_match) : text;
        return step;
      }
      // The target's own text is checked before the match is put in, so that a bad target is
      // Invalid and can be stepped over in an array, while a bad subpath from the importer is an
      // Error that ends the search.
      if (has_forbidden_segment(std::string_view(text).substr(2))) {
        step.state = Step::State::Invalid;
        step.invalid = text;
        return step;
      }
      std::string relative = text.substr(2);
      if (pattern_match) {
        if (has_forbidden_segment(*pattern_match)) {
          return Error(cat("the subpath \"", *pattern_match, "\" matched by a pattern in \"", package.path,
                           "\" may not contain \".\", \"..\" or \"node_modules\" segments"));
        }
        relative = replace_all(relative, "*", *pattern_match);
      }
      step.state = Step::State::Found;
      step.target.kind = PackageTarget::Kind::Path;
      step.target.value = join_path(package.directory, relative);
      return step;
    }
    if (target.is_object()) {
      // All keys are checked before a condition is tried, so a numeric key is an error even if an
      // earlier key would have matched.
      for (const auto& [key, value] : target.items()) {
        if (is_array_index(key)) {
          return Error(
              cat("invalid package.json \"", package.path, "\": a condition may not be a number (\"", key, "\")"));
        }
      }
      for (const auto& [key, value] : target.items()) {
        if (!condition_matches(key)) continue;
        Result<Step> inner = resolve(value, pattern_match);
        if (!inner) return inner;
        // A matching condition whose nested map has no applicable entry does not end the search;
        // the next key gets its turn. A Null does end it.
        if (inner->state == Step::State::Undefined) continue;
        return inner;
      }
      return step;  // Undefined: no condition applies
    }
    // The first item that is neither Invalid nor Undefined is the answer: ["nope:bad",
    // "./lib/array.js"] remembers the first as invalid and returns the second. If none is left,
    // the last invalid item is reported, or Null if there was none.
    if (target.is_array()) {
      step.state = Step::State::Null;
      if (target.empty()) return step;
      Step last = step;
      for (const Json& item : target) {
        Result<Step> inner = resolve(item, pattern_match);
        if (!inner) return inner;
        if (inner->state == Step::State::Invalid) {
          last = std::move(*inner);
          continue;
        }
        if (inner->state == Step::State::Undefined) continue;
        return inner;
      }
      return last;
    }
    if (target.is_null()) {
      step.state = Step::State::Null;
      return step;
    }
    // Numbers and booleans end up here; their JSON text goes into the error message.
    step.state = Step::State::Invalid;
    step.invalid = target.dump();
    return step;
  }

  // An exact key without "*" wins; otherwise the pattern with the longest
  // text before its "*" (then the longest key) whose two ends fit.
  Result<Step> resolve_in_map(std::string_view match_key, const Json& map) {
    // A request that itself contains "*" skips this lookup, so it cannot hit a pattern key
    // literally.
    if (match_key.find('*') == std::string_view::npos) {
      auto exact = map.find(match_key);
      if (exact != map.end()) return resolve(*exact, std::nullopt);
    }
    const std::string* best = nullptr;
    size_t best_star = 0;
    for (const auto& item : map.items()) {
      const std::string& key = item.key();
      size_t star = key.find('*');
      if (star == std::string::npos || key.find('*', star + 1) != std::string::npos) continue;
      std::string_view base = std::string_view(key).substr(0, star);
      std::string_view trailer = std::string_view(key).substr(star + 1);
      // The length test makes "*" stand for at least one character and keeps the two ends from
      // overlapping in the request.
      if (!starts_with(match_key, base) || match_key.size() < key.size() || !ends_with(match_key, trailer)) {
        continue;
      }
      if (best == nullptr || star > best_star || (star == best_star && key.size() > best->size())) {
        best = &key;
        best_star = star;
      }
    }
    if (best == nullptr) return Step{Step::State::Null, {}, {}};
    std::string_view trailer = std::string_view(*best).substr(best_star + 1);
    std::string_view matched = match_key.substr(best_star, match_key.size() - best_star - trailer.size());
    return resolve(map.at(*best), matched);
  }
};

std::string quoted_field(std::string_view field) { return cat("\"", field, "\""); }

}  // namespace

Result<PackageJson> parse_package_json(std::string path, std::string_view text, const PackageFields& fields) {
  Result<Json> json = parse_json(text, JsonDialect::Strict);
  if (!json) return Error(cat("invalid package.json \"", path, "\": ", json.error().message));
  if (!json->is_object()) return Error(cat("invalid package.json \"", path, "\": not a JSON object"));
  PackageJson package;
  package.directory = std::string(parent_path(path));
  package.path = std::move(path);
  if (auto name = json->find("name"); name != json->end() && name->is_string()) {
    package.name = name->get<std::string>();
  }
  // Pushes one value for each configured field, empty if unusable, so indexes match those of
  // main_fields.
  for (const std::string& field : fields.main_fields) {
    auto value = json->find(field);
    package.main_values.push_back(value != json->end() && value->is_string() ? value->get<std::string>() : "");
  }
  package.exports = non_null_field(*json, fields.exports_field);
  package.imports = non_null_field(*json, fields.imports_field);
  return package;
}

Result<PackageTarget> resolve_package_exports(const PackageJson& package, std::string_view subpath,
                                              std::span<const std::string> conditions) {
  if (!package.exports) {
    return Error(cat("\"", package.path, "\" has no \"exports\""));
  }
  const Json& exports = *package.exports;
  bool has_dot_keys = false;
  bool has_other_keys = false;
  if (exports.is_object()) {
    for (const auto& item : exports.items()) {
      (starts_with(item.key(), ".") ? has_dot_keys : has_other_keys) = true;
    }
    // Keys must be all subpaths or all conditions, because the branches below read the whole map
    // as one or the other.
    if (has_dot_keys && has_other_keys) {
      return Error(cat("invalid package.json \"", package.path,
                       "\": \"exports\" mixes subpaths (\".\", \"./x\") with conditions"));
    }
  }
  TargetResolver resolver{package, conditions, /*is_imports=*/false};
  // Starts as Undefined, so a request that no branch below takes ends as "not exported".
  Result<Step> step = Step{};
  if (subpath == ".") {
    // Without subpath keys, the whole value (string, array or condition map) is the target of "."
    // and any other subpath is refused.
    if (!has_dot_keys) {
      step = resolver.resolve(exports, std::nullopt);
    } else if (auto main = exports.find("."); main != exports.end()) {
      step = resolver.resolve(*main, std::nullopt);
    }
  } else if (has_dot_keys) {
    step = resolver.resolve_in_map(subpath, exports);
  }
  if (!step) return std::move(step).error();
  if (step->state == Step::State::Found) return std::move(step->target);
  if (step->state == Step::State::Invalid) {
    return Error(cat("invalid package target ", quoted_field(step->invalid), " for \"", subpath, "\" in \"",
                     package.path, "\""));
  }
  return Error(cat("package subpath \"", subpath, "\" is not exported by \"", package.path, "\""));
}

Result<PackageTarget> resolve_package_imports(const PackageJson& package, std::string_view specifier,
                                              std::span<const std::string> conditions) {
  if (specifier == "#" || starts_with(specifier, "#/")) {
    return Error(cat("invalid package import \"", specifier, "\": a name must follow \"#\""));
  }
  TargetResolver resolver{package, conditions, /*is_imports=*/true};
  Result<Step> step = Step{};
  // With imports absent or not an object, the step stays Undefined and the specifier is reported
  // as not defined.
  if (package.imports && package.imports->is_object()) step = resolver.resolve_in_map(specifier, *package.imports);
  if (!step) return std::move(step).error();
  if (step->state == Step::State::Found) return std::move(step->target);
  if (step->state == Step::State::Invalid) {
    return Error(cat("invalid package target ", quoted_field(step->invalid), " for \"", specifier, "\" in \"",
                     package.path, "\""));
  }
  return Error(cat("package import \"", specifier, "\" is not defined by \"", package.path, "\""));
}

}  // namespace korvo::resolver
