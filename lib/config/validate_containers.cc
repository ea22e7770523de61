/*
 * Checks container names and sizes, then expands the sizes into range conditions and looks for
 * keys that come out twice with different bounds. `validate_containers` drives the steps: entries
 * that fail a check are reported and dropped, and only the remaining ones reach the condition
 * check. The `GeneratedConditions` map it creates is passed to each
 * `validate_container_conditions` call, which is how a clash between two calls is noticed.
 */
#include "lib/config/validate_containers.h"

#include <algorithm>

#include "absl/container/flat_hash_set.h"
#include "lib/config/range_conditions.h"
#include "lib/shared/str_cat.h"
#include "lib/shared/text.h"
#include "lib/shared/utf8.h"

namespace korvo::config {
namespace {

constexpr std::string_view kContainersPath = "theme.containers";

void report(Diagnostics& diagnostics, std::string_view code, std::string message) {
  diagnostics.push_back(Diagnostic::warning(std::string(code), std::move(message)));
}

// "{name}|{min}|{max}" with the bounds in rem, so that 16px and 1rem agree.
std::string signature(std::string_view name, const RangeCondition& range) {
  // A missing bound leaves its field empty but keeps the bars, so a lower bound of 1rem ("|1rem|"
  // after the name) differs from an upper one ("||1rem").
  std::string out(name);
  out += '|';
  if (range.min) out += to_rem(*range.min).view();
  out += '|';
  if (range.max) out += to_rem(*range.max).view();
  return out;
}

}  // namespace

std::optional<std::string_view> css_unit_suffix(std::string_view size) {
  size_t i = 0;
  while (i < size.size() && ((size[i] >= '0' && size[i] <= '9') || size[i] == '.')) ++i;
  // The empty text ends here too, with no unit.
  if (i == size.size()) return std::nullopt;
  return size.substr(i);
}

// Condition keys have the form "@name/range", so a slash must not occur in either part: name "a/b"
// with size "c" and name "a" with size "b/c" would both give "@a/b/c".
bool is_valid_segment(std::string_view text) {
  if (text.empty()) return false;
  size_t i = 0;
  while (i < text.size()) {
    // `utf8_decode` moves `i` forward. Working on code points lets the white space test see
    // characters of several bytes, such as U+00A0.
    const char32_t c = utf8_decode(text, i);
    if (c == '@' || c == '/' || is_unicode_whitespace(c)) return false;
  }
  return true;
}

// The result holds views into `names`, which must outlive it. Repeated names are kept.
std::vector<std::string_view> container_names_iter(const Json& names, Diagnostics& diagnostics) {
  std::vector<std::string_view> out;
  if (!names.is_array()) return out;
  for (const Json& element : names) {
    if (!element.is_string()) {
      report(diagnostics, "config_container_name_invalid", "`theme.containerNames` entries must be strings");
      continue;
    }
    const auto& name = element.get_ref<const std::string&>();
    if (!is_valid_segment(name)) {
      report(diagnostics, "config_container_name_invalid",
             cat("Container name must be a valid CSS identifier segment: `", name, "`"));
      continue;
    }
    out.push_back(name);
  }
  return out;
}

std::vector<std::pair<std::string_view, std::string_view>> container_sizes_iter(const Json& containers,
                                                                                std::string_view path,
                                                                                Diagnostics& diagnostics) {
  std::vector<std::pair<std::string_view, std::string_view>> out;
  if (!containers.is_object()) return out;
  for (auto it = containers.begin(); it != containers.end(); ++it) {
    if (!it.value().is_string()) {
      report(diagnostics, "config_container_invalid", cat("`", path, ".", it.key(), "` must be a string size"));
      continue;
    }
    // Keys are not checked here, so a caller that checks them afterwards reports bad keys after
    // all the non-string sizes.
    out.emplace_back(it.key(), it.value().get_ref<const std::string&>());
  }
  return out;
}

void validate_container_conditions(std::string_view name, std::string_view label, const SortedMap<std::string>& sizes,
                                   GeneratedConditions& generated, Diagnostics& diagnostics) {
  // An empty `name` stands for the unnamed container, with keys such as "@/md".
  for (const RangeCondition& range : range_conditions(sizes)) {
    std::string key = cat("@", name, "/", range.name);
    std::string sig = signature(name, range);
    auto it = generated.find(key);
    if (it == generated.end()) {
      generated.emplace(std::move(key), GeneratedCondition{std::string(label), std::move(sig)});
    } else if (it->second.signature != sig) {
      report(diagnostics, "config_container_condition_conflict",
             cat("Container condition `", key, "` is generated with conflicting queries by `", it->second.label,
                 "` and `", label, "`"));
    }
  }
}

void validate_containers(const Json& theme, Diagnostics& diagnostics) {
  if (!theme.is_object()) return;
  std::vector<std::string_view> names;
  if (auto it = theme.find("containerNames"); it != theme.end()) {
    if (it->is_array()) {
      names = container_names_iter(*it, diagnostics);
    } else {
      report(diagnostics, "config_container_invalid", "`theme.containerNames` must be an array of container names");
    }
  }

  auto containers = theme.find("containers");
  // The names have been checked by now, so bad ones are reported even when the theme has no sizes.
  if (containers == theme.end()) return;
  if (!containers->is_object()) {
    report(diagnostics, "config_container_invalid", cat("`", kContainersPath, "` must be an object of string sizes"));
    return;
  }
  SortedMap<std::string> sizes;
  for (const auto& [key, size] : container_sizes_iter(*containers, kContainersPath, diagnostics)) {
    if (!is_valid_segment(key)) {
      report(diagnostics, "config_container_name_invalid",
             cat("Container size key must be a valid condition segment: `", kContainersPath, ".", key, "`"));
      continue;
    }
    // The map orders sizes by key, and if a key is repeated the last size wins.
    sizes.insert_or_assign(std::string(key), std::string(size));
  }

  absl::flat_hash_set<std::string_view> units;
  // A size without a unit counts as "px", so "48" beside "10px" is not mixed. Mixed units are
  // reported but do not stop the condition check below.
  for (const auto& [key, size] : sizes) units.insert(css_unit_suffix(size).value_or("px"));
  if (units.size() > 1) {
    std::vector<std::string_view> texts;
    texts.reserve(sizes.size());
    for (const auto& [key, size] : sizes) texts.push_back(size);
    std::sort(texts.begin(), texts.end());
    report(diagnostics, "config_container_units_mixed",
           cat("All container sizes in `", kContainersPath, "` must use the same unit: `", join(texts, ", "), "`"));
  }

  if (sizes.empty()) return;
  GeneratedConditions generated;
  // The unnamed container goes first. The named ones reuse the same sizes, so a name listed twice
  // repeats equal signatures and is not reported.
  validate_container_conditions("", kContainersPath, sizes, generated, diagnostics);
  for (std::string_view name : names) {
    validate_container_conditions(name, cat("theme.containerNames.", name, " + ", kContainersPath), sizes, generated,
                                  diagnostics);
  }
}

}  // namespace korvo::config
