// Lowers every .vue, .svelte, .astro and .mdx file under the given paths and prints
// one JSON line: files, bytes, errors, mask-rule violations and lowering speed.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "lib/sfc/component.h"

namespace fs = std::filesystem;
using korvo::sfc::ComponentKind;

namespace {

// Adds the component files at or below `path` to `files`. ComponentKind::Script is the answer that
// filters a file out, even one named directly, and such a file is not counted as unreadable. A
// path that is neither a directory nor a regular file is.
void collect(const fs::path& path, std::vector<fs::path>& files, size_t& unreadable) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    // Errors go to `ec` and not to exceptions. A failed step ends the walk, keeps the files found
    // so far and counts once. A failed type check on one entry does not end it, because
    // `increment` resets `ec`.
    for (fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
      if (it->is_regular_file(ec) && korvo::sfc::component_kind(it->path().string()) != ComponentKind::Script)
        files.push_back(it->path());
    }
    if (ec) ++unreadable;
  } else if (fs::is_regular_file(path, ec)) {
    if (korvo::sfc::component_kind(path.string()) != ComponentKind::Script) files.push_back(path);
  } else {
    ++unreadable;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<fs::path> files;
  size_t errors = 0;
  // `errors` is passed as the unreadable count, so unreadable paths and failed files end up in one
  // total.
  for (int i = 1; i < argc; ++i) collect(argv[i], files, errors);
  // `unique` removes only neighbours, so the sort has to come first. Arguments such as `src` and
  // `src/a.vue` list a file twice. Paths compare as text, so `./src/a.vue` and `src/a.vue` both
  // stay.
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());

  size_t bytes = 0, violations = 0, lowered = 0;
  std::vector<std::string> violation_files;
  std::chrono::steady_clock::duration busy{};
  for (const fs::path& path : files) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    if (!in || !(buffer << in.rdbuf())) {
      // An empty file reads as a failed stream insertion; only a missing one is an error.
      if (!in) {
        ++errors;
        continue;
      }
    }
    const std::string source = buffer.str();
    const ComponentKind kind = korvo::sfc::component_kind(path.string());
    // The clock covers only the lowering. Reading the file and checking the mask rules stay out of
    // `busy`.
    const auto started = std::chrono::steady_clock::now();
    korvo::sfc::LoweredComponent result = korvo::sfc::lower_component(kind, source);
    busy += std::chrono::steady_clock::now() - started;
    ++lowered;
    bytes += source.size();
    // Counts files, not diagnostics: a file with five of them adds one. It still counts as lowered
    // and its bytes enter the rate.
    if (!result.diagnostics.empty()) ++errors;
    if (korvo::sfc::find_mask_violation(source, result.text, korvo::sfc::mask_rules(kind))) {
      ++violations;
      // Keeps the first 20 paths in sorted order, while `violations` goes on counting past them.
      if (violation_files.size() < 20) violation_files.push_back(path.string());
    }
  }
  const double seconds = std::chrono::duration<double>(busy).count();
  // With no files the time is zero and the rate is reported as 0. Otherwise a megabyte is 1e6
  // bytes: 5,000,000 bytes in 0.04 seconds give 125.
  const double mbs = seconds > 0 ? static_cast<double>(bytes) / 1e6 / seconds : 0.0;
  nlohmann::ordered_json line;
  line["files"] = lowered;
  line["bytes"] = bytes;
  line["errors"] = errors;
  line["invariantViolations"] = violations;
  line["violationFiles"] = violation_files;
  line["MBs"] = std::round(mbs * 100) / 100;
  std::cout << line.dump() << "\n";
  // Errors and violations do not change the exit status, so a caller has to read them from the
  // JSON line.
  return 0;
}
