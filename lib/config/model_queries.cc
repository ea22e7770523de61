/*
 * Answers questions about a loaded UserConfig without changing it: which globs a scan skips, which
 * keys name conditions, and which CSS layer names apply. Paths are normalised before user excludes
 * are compared with the output folder, so different spellings match. Condition names are built
 * from conditions, themes, breakpoints and container queries, with the prefixes "_" and "_theme"
 * marking the first two. Layer names pass through a syntax check in effective_layer_names, and
 * both functions that list layers start from its result.
 */
#include "lib/config/model_queries.h"

#include <algorithm>

#include "lib/shared/str_cat.h"
#include "lib/shared/text.h"

namespace korvo::config {
namespace {

// The result is a view into the caller's text, so that text must outlive it; a text of slashes
// alone becomes empty.
std::string_view strip_trailing_slashes(std::string_view text) {
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  return text;
}

bool covers_outdir(std::string_view pattern, std::string_view outdir) {
  const std::string p = trim_outdir(pattern);
  if (p == outdir) return true;
  if (p == cat(outdir, "/**")) return true;
  if (p == cat("**/", outdir, "/**")) return true;
  if (!p.ends_with("/**")) return false;
  std::string_view rest = p;
  while (rest.ends_with("/**")) rest.remove_suffix(3);
  return rest == outdir;
}

// An identifier as CSS tokenises one, without escapes: an optional "-", then
// "-" or a name-start character, then name characters. Bytes from 0x80 up
// are the characters beyond ASCII, which CSS counts as name characters.
bool is_plain_identifier(std::string_view text) {
  auto name_start = [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
  };
  auto name_char = [&](unsigned char c) { return name_start(c) || (c >= '0' && c <= '9') || c == '-'; };
  size_t i = 0;
  // After the optional hyphen something must follow: "-" fails at the size check and "-1" at the
  // name-start check, while "--" passes.
  if (i < text.size() && text[i] == '-') ++i;
  if (i == text.size()) return false;
  if (text[i] != '-' && !name_start(static_cast<unsigned char>(text[i]))) return false;
  for (++i; i < text.size(); ++i) {
    if (!name_char(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

// CSS reserves these, in any case, and refuses them as layer names.
bool is_css_wide_keyword(std::string_view text) {
  for (std::string_view keyword : {"initial", "inherit", "unset", "revert", "revert-layer"}) {
    // The size test comes first because std::equal reads as many keyword characters as text has.
    // Only the input is folded to lower case, so the keywords in the list must stay lower case.
    if (text.size() == keyword.size() && std::equal(text.begin(), text.end(), keyword.begin(), [](char a, char b) {
          return (a >= 'A' && a <= 'Z' ? static_cast<char>(a + 32) : a) == b;
        })) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Every leading "./" goes, so "././gen//" becomes "gen"; "../gen" is left as it is.
std::string trim_outdir(std::string_view outdir) {
  while (outdir.starts_with("./")) outdir.remove_prefix(2);
  return std::string(strip_trailing_slashes(outdir));
}

// The view may point into config.outdir, so it must not outlive config or a change to that field.
std::string_view output_folder(const UserConfig& config) {
  return config.outdir.empty() ? kDefaultOutdir : std::string_view(config.outdir);
}

std::vector<std::string> scan_exclude_globs(const UserConfig& config) {
  std::vector<std::string> out = config.exclude;
  const std::string_view outdir = output_folder(config);
  const std::string trimmed = trim_outdir(outdir);
  const bool covered = std::any_of(config.exclude.begin(), config.exclude.end(),
                                   [&](const std::string& pattern) { return covers_outdir(pattern, trimmed); });
  if (!covered) out.push_back(cat(strip_trailing_slashes(outdir), "/**"));
  if (std::find(out.begin(), out.end(), "**/*.d.ts") == out.end()) out.emplace_back("**/*.d.ts");
  return out;
}

// Gives a sorted list without duplicates, which std::unique can only ensure because the sort runs
// first. Conditions and themes with an empty name are skipped, as they would otherwise yield a
// bare "_" or "_theme".
std::vector<std::string> condition_names(const UserConfig& config) {
  const SortedMap<std::string> ranges = config.theme.breakpoint_conditions.list();
  std::vector<std::string> names;
  names.reserve(1 + config.conditions.size() + config.themes.size() + ranges.size() +
                config.theme.container_query_conditions.size());
  names.emplace_back("base");
  for (const auto& [name, query] : config.conditions) {
    if (!name.empty()) names.push_back(cat("_", name));
  }
  for (const auto& [name, theme] : config.themes) {
    if (!name.empty()) names.push_back(cat("_theme", capitalize(name).view()));
  }
  for (const auto& [name, text] : ranges) names.push_back(name);
  for (const auto& [name, text] : config.theme.container_query_conditions) names.push_back(name);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

// Follows the same naming rules as condition_names, so a change to a prefix belongs in both.
// Breakpoints are handed over as a whole instead of being listed name by name.
ConditionNameSet condition_name_set(const UserConfig& config) {
  ConditionNameSet names;
  names.insert("base");
  for (const auto& [name, query] : config.conditions) {
    if (!name.empty()) names.insert(cat("_", name));
  }
  for (const auto& [name, theme] : config.themes) {
    if (!name.empty()) names.insert(cat("_theme", capitalize(name).view()));
  }
  for (const auto& [name, text] : config.theme.container_query_conditions) names.insert(name);
  names.set_breakpoints(config.theme.breakpoint_conditions);
  return names;
}

// Keys starting with "@" or "_" or containing "&" are accepted by shape alone, so "_foo" counts
// even when no such condition is configured. Other keys except "base" must be a known breakpoint
// or container query.
bool is_condition_key(const UserConfig& config, std::string_view key) {
  if (key == "base") return true;
  if (!key.empty() && (key.front() == '@' || key.front() == '_')) return true;
  if (key.find('&') != std::string_view::npos) return true;
  return config.theme.breakpoint_conditions.contains(key) || config.theme.container_query_conditions.contains(key);
}

namespace {
std::optional<std::string> lookup(const SortedMap<std::string>& map, std::string_view name) {
  auto it = map.find(name);
  if (it == map.end()) return std::nullopt;
  return it->second;
}
}  // namespace

std::optional<std::string> breakpoint_condition_value(const UserConfig& config, std::string_view name) {
  return config.theme.breakpoint_conditions.find(name);
}

std::optional<std::string> container_condition_value(const UserConfig& config, std::string_view name) {
  return lookup(config.theme.container_query_conditions, name);
}

// Reverses the "_theme" prefixing by capitalising each theme name and comparing: "_themeDark"
// leaves "Dark", which matches the theme "dark". The first match in map order wins.
std::optional<std::string_view> theme_of_condition(const UserConfig& config, std::string_view key) {
  if (!key.starts_with("_theme")) return std::nullopt;
  const std::string_view rest = key.substr(6);
  for (const auto& [name, theme] : config.themes) {
    if (capitalize(name) == rest) return std::string_view(name);
  }
  return std::nullopt;
}

std::string capitalize_first(std::string_view text) { return capitalize(text).str(); }

// Checks each dot-separated part on its own. "a..b" and "a." fail because they contain an empty
// part, and "a.inherit" fails on the reserved word.
bool is_css_layer_name(std::string_view name) {
  if (name.empty()) return false;
  size_t start = 0;
  while (true) {
    const size_t dot = name.find('.', start);
    const std::string_view part = name.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (!is_plain_identifier(part) || is_css_wide_keyword(part)) return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

// Each invalid or empty name falls back to the default at the same index, leaving the other names
// alone. The order here must therefore agree with kDefaultLayerNames, and recipe_layer_names
// relies on recipes being at index 3.
std::array<std::string_view, 5> effective_layer_names(const CascadeLayers& layers) {
  const std::array<std::string_view, 5> configured = {layers.reset, layers.base, layers.tokens, layers.recipes,
                                                      layers.utilities};
  std::array<std::string_view, 5> out;
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = is_css_layer_name(configured[i]) ? configured[i] : kDefaultLayerNames[i];
  }
  return out;
}

std::vector<std::string> cascade_layer_names(const CascadeLayers& layers) {
  const std::array<std::string_view, 5> names = effective_layer_names(layers);
  return {names.begin(), names.end()};
}

std::vector<std::string> recipe_layer_names(const CascadeLayers& layers) {
  const std::string_view recipes = effective_layer_names(layers)[3];
  return {cat(recipes, ".base"), cat(recipes, ".slots"), cat(recipes, ".variants"), cat(recipes, ".compound_variants")};
}

// Order and duplicates are kept; entries that are not strings are dropped silently, and a value
// that is not an array gives an empty list.
std::vector<std::string> collect_string_entries(const Json& values) {
  std::vector<std::string> out;
  if (!values.is_array()) return out;
  for (const Json& v : values) {
    if (v.is_string()) out.push_back(v.get_ref<const std::string&>());
  }
  return out;
}

}  // namespace korvo::config
