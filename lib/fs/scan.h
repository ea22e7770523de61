// Discovery of a project's source files from include and exclude globs: the
// compiled settings, the single-path test, and the walk that lists the files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/glob/glob.h"
#include "lib/shared/result.h"

namespace korvo::fs {

struct ScanOptions {
  std::string cwd;
  std::vector<std::string> include;
  std::vector<std::string> exclude;
};

struct IncludeGlob {
  std::string base;     // native path: the glob's static directory, resolved against cwd
  std::string pattern;  // slash text, matched against paths relative to base
};

struct ExcludeGlob {
  std::string pattern;    // the whole normalised glob
  bool absolute = false;  // matched against the whole path, else against the path relative to cwd
};

// Read-only once built, so one may be shared as a project's file filter.
class CompiledScan {
 public:
  std::string cwd;
  std::vector<IncludeGlob> includes;
  std::vector<ExcludeGlob> excludes;

  // Set when a glob is too large for the matcher to compile; nothing is then
  // included and a scan fails with this error rather than finding too little.
  const std::optional<Error>& error() const { return error_; }

 private:
  friend CompiledScan compile_scan_options(const ScanOptions& options);
  friend bool matches_include_slash(const CompiledScan& scan, std::string_view slash);
  friend bool may_contain_matches(const CompiledScan& scan, std::string_view dir);
  friend bool is_excluded_slash(const CompiledScan& scan, std::string_view rel, std::string_view abs);

  struct Segments {
    std::vector<glob::Glob> globs;
    bool crosses_braces = false;  // a "/" inside braces: any depth may match
  };

  glob::GlobSet include_set_;  // over whole slash paths, each pattern below its base
  glob::GlobSet relative_excludes_;
  glob::GlobSet absolute_excludes_;
  std::vector<Segments> include_segments_;
  std::optional<Error> error_;
};

// Paths back to back in one text, each ended by a NUL: a scan of many files
// makes one growing text, not a string of its own for each path.
class PathList {
 public:
  size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::string_view operator[](size_t i) const {
    const size_t start = i == 0 ? 0 : ends_[i - 1] + 1;
    return std::string_view(text_).substr(start, ends_[i] - start);
  }
  // The paths joined by NUL, without one after the last.
  std::string_view joined() const {
    return text_.empty() ? std::string_view() : std::string_view(text_).substr(0, text_.size() - 1);
  }
  void push_back(std::string_view path) {
    text_.append(path);
    ends_.push_back(text_.size());
    text_ += '\0';
  }
  // Room for `count` more paths of `bytes` in all.
  void reserve_more(size_t count, size_t bytes) {
    text_.reserve(text_.size() + bytes + count);
    ends_.reserve(ends_.size() + count);
  }
  bool is_sorted() const;
  // Into path order (component by component).
  void sort();
  std::vector<std::string> strings() const;

 private:
  std::string text_;
  std::vector<size_t> ends_;  // of each path, before its NUL
};

// The exclude globs, or "**/*.d.ts" when none is given.
std::vector<std::string> exclude_patterns_or_default(const ScanOptions& options);

CompiledScan compile_scan_options(const ScanOptions& options);

// Whether an absolute, normalised path is a source file of the scan: matched by
// an include and by no exclude. The disk is not consulted.
bool is_included(const CompiledScan& scan, std::string_view path);

// Whether some include's base lies strictly above `path` and its pattern
// matches the rest.
bool matches_include(const CompiledScan& scan, std::string_view path);

// matches_include for a path already in slash form.
bool matches_include_slash(const CompiledScan& scan, std::string_view slash);

// Whether the exclude globs reject a path given relative to cwd and whole, both
// as slash texts.
bool is_excluded_slash(const CompiledScan& scan, std::string_view rel, std::string_view abs);

// Whether the directory can hold a file that some include matches; the walk
// never opens one for which this is false.
bool may_contain_matches(const CompiledScan& scan, std::string_view dir);

// The include bases in path order, without duplicates and without any that lie
// inside another.
std::vector<std::string> collect_walk_roots(const CompiledScan& scan);

// Every file that the settings include, in path order (component by component);
// fails only on a read error other than a missing entry or a denied permission.
Result<std::vector<std::string>> scan_files(const ScanOptions& options);
Result<std::vector<std::string>> scan_files(const CompiledScan& scan);
// The same files as one list.
Result<PathList> scan_file_list(const ScanOptions& options);
Result<PathList> scan_file_list(const CompiledScan& scan);

}  // namespace korvo::fs
