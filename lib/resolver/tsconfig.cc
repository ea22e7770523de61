/*
 * Turns the text of one tsconfig into settings, layers settings along `extends`, and maps import
 * specifiers to candidate paths. Parsing hands the `extends` entries back as written and loads
 * none of them, so following them falls to the caller. Each overlay yields a config without
 * derived fields, which is why `finalize` has to run after the last overlay and before candidates
 * are asked for. The folder that declared a value travels with it through the overlays, so
 * relative paths still resolve after being inherited.
 */
#include "lib/resolver/tsconfig.h"

#include <algorithm>

#include "lib/resolver/jsonc.h"
#include "lib/resolver/path.h"
#include "lib/resolver/text.h"

namespace korvo::resolver {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kConfigDir = "${configDir}";

// "${configDir}" stands for the folder of the tsconfig being loaded, so that a
// shared base can name folders of each project that extends it.
std::string expand_config_dir(std::string_view text, std::string_view config_dir, std::string_view declared_in) {
  if (starts_with(text, kConfigDir)) {
    // "${configDir}/src" leaves "/src", and the added dot makes it the relative "./src". The
    // variable counts only at the very start of the text.
    return join_path(config_dir, cat(".", text.substr(kConfigDir.size())));
  }
  return join_path(declared_in, text);
}

}  // namespace

void Tsconfig::finalize() {
  std::string_view config_dir = parent_path(path);
  base_url.reset();
  if (base_url_setting) {
    base_url = expand_config_dir(base_url_setting->text, config_dir, base_url_setting->declared_in);
  }
  paths_base = base_url ? *base_url : paths_declared_in;
}

std::vector<std::string> Tsconfig::path_candidates(std::string_view specifier) const {
  std::vector<std::string> out;
  if (!paths) return out;
  const PathMapping* best = nullptr;
  std::string_view matched;
  size_t best_prefix = 0;
  for (const PathMapping& mapping : *paths) {
    size_t star = mapping.pattern.find('*');
    if (star == std::string::npos) {
      if (mapping.pattern == specifier) {
        best = &mapping;
        // An earlier wildcard may have left its text here, and an exact key has none to
        // substitute.
        matched = {};
        break;
      }
      continue;
    }
    std::string_view prefix = std::string_view(mapping.pattern).substr(0, star);
    std::string_view suffix = std::string_view(mapping.pattern).substr(star + 1);
    // The length test stops prefix and suffix from overlapping: "a*a" must not match "a", where
    // the subtraction below would wrap around.
    if (specifier.size() < prefix.size() + suffix.size() || !starts_with(specifier, prefix) ||
        !ends_with(specifier, suffix)) {
      continue;
    }
    // The null test lets a bare "*" win with its empty prefix. On equal prefixes the earlier
    // mapping stays.
    if (best == nullptr || prefix.size() > best_prefix) {
      best = &mapping;
      best_prefix = prefix.size();
      matched = specifier.substr(prefix.size(), specifier.size() - prefix.size() - suffix.size());
    }
  }
  if (best == nullptr) return out;
  std::string_view config_dir = parent_path(path);
  for (const std::string& substitution : best->substitutions) {
    std::string text = substitution;
    // Like JavaScript's String.replace with a string: the first "*" only.
    if (size_t star = text.find('*'); star != std::string::npos && best->pattern.find('*') != std::string::npos) {
      text.replace(star, 1, matched);
    }
    out.push_back(expand_config_dir(text, config_dir, paths_base));
  }
  return out;
}

Result<ParsedTsconfig> parse_tsconfig(std::string path, std::string_view text) {
  Result<Json> json = parse_json(text, JsonDialect::WithComments);
  if (!json) return Error(cat("invalid tsconfig \"", path, "\": ", json.error().message));
  if (!json->is_object()) return Error(cat("invalid tsconfig \"", path, "\": not a JSON object"));
  ParsedTsconfig parsed;
  Tsconfig& config = parsed.config;
  // Has to be taken before `path` is moved from on the next line.
  std::string dir(parent_path(path));
  config.path = std::move(path);
  config.files.push_back(config.path);
  if (auto extends = json->find("extends"); extends != json->end()) {
    if (extends->is_string()) {
      parsed.extends.push_back(extends->get<std::string>());
    } else if (extends->is_array()) {
      for (const Json& item : *extends) {
        if (item.is_string()) parsed.extends.push_back(item.get<std::string>());
      }
    }
  }
  auto options = json->find("compilerOptions");
  if (options != json->end() && options->is_object()) {
    if (auto base_url = options->find("baseUrl"); base_url != options->end() && base_url->is_string()) {
      config.base_url_setting = TsconfigSetting{base_url->get<std::string>(), dir};
    }
    if (auto paths = options->find("paths"); paths != options->end() && paths->is_object()) {
      // Set even for an empty object, so `"paths": {}` hides inherited mappings.
      std::vector<PathMapping>& mappings = config.paths.emplace();
      for (const auto& [pattern, targets] : paths->items()) {
        // A pattern with two "*" never matches in TypeScript either.
        if (std::count(pattern.begin(), pattern.end(), '*') > 1 || !targets.is_array()) continue;
        PathMapping mapping{pattern, {}};
        for (const Json& target : targets) {
          if (target.is_string()) mapping.substitutions.push_back(target.get<std::string>());
        }
        // Kept even with no string targets: such a pattern can still win the match and then gives
        // no candidates.
        mappings.push_back(std::move(mapping));
      }
      config.paths_declared_in = dir;
    }
  }
  return parsed;
}

// `paths` is replaced as a whole, not merged pattern by pattern, and its declaring folder moves
// with it. Files of `top` come first, then those of `base` not yet listed.
Tsconfig overlay_tsconfig(Tsconfig base, const Tsconfig& top) {
  Tsconfig out;
  out.path = top.path;
  out.files = top.files;
  for (std::string& file : base.files) {
    if (std::find(out.files.begin(), out.files.end(), file) == out.files.end()) out.files.push_back(std::move(file));
  }
  out.base_url_setting = top.base_url_setting ? top.base_url_setting : std::move(base.base_url_setting);
  if (top.paths) {
    out.paths = top.paths;
    out.paths_declared_in = top.paths_declared_in;
  } else {
    out.paths = std::move(base.paths);
    out.paths_declared_in = std::move(base.paths_declared_in);
  }
  return out;
}

}  // namespace korvo::resolver
