// Shell-style glob patterns over slash-separated UTF-8 paths, compiled to RE2,
// alone or as a set that matches one path against every pattern in one pass.
//
// Syntax:
//   *        any run of characters within one path segment
//   ?        one character other than "/"
//   **       as a whole segment: zero or more segments ("a/**/b", "**/x", "a/**")
//   [abc]    one character of the class; ranges "a-z"; "[!...]" or "[^...]" negates;
//            a "]" right after the opening (or the negation) is literal; never "/"
//   {a,b}    alternation, nested freely, alternatives may contain "/"
//   \c       the character c literally
// A trailing "/" also matches the path without it, so "out/" names the folder out.
// Nothing is an error: an unclosed "[" or "{" and a trailing "\" stand for themselves.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/shared/result.h"

namespace re2 {
class RE2;
}  // namespace re2

namespace korvo::glob {

// The RE2 syntax of `pattern`, without anchors.
std::string glob_to_regex(std::string_view pattern);

class Glob {
 public:
  // Fails only when the pattern is too large for the regular-expression engine.
  static Result<Glob> compile(std::string_view pattern);

  Glob(Glob&&) noexcept;
  Glob& operator=(Glob&&) noexcept;
  ~Glob();

  bool matches(std::string_view path) const;
  const std::string& pattern() const { return pattern_; }

 private:
  Glob() = default;
  std::string pattern_;
  std::unique_ptr<re2::RE2> re_;
};

// A pattern that applies below a directory: it matches a path that is `base`,
// then "/", then a remainder that `pattern` matches. An empty base stands for
// no directory at all, so the pattern sees the whole path.
struct BasedGlob {
  std::string base;  // taken literally
  std::string pattern;
};

class GlobSet {
 public:
  GlobSet();  // the empty set, matching nothing
  static Result<GlobSet> compile(const std::vector<std::string>& patterns);
  static Result<GlobSet> compile(const std::vector<BasedGlob>& patterns);

  GlobSet(GlobSet&&) noexcept;
  GlobSet& operator=(GlobSet&&) noexcept;
  ~GlobSet();

  bool matches_any(std::string_view path) const;
  // Indices of every matching pattern, ascending.
  std::vector<int> matching(std::string_view path) const;

  size_t size() const { return globs_.size(); }
  bool empty() const { return globs_.empty(); }

 private:
  struct Engine;  // the engine's set of patterns
  std::unique_ptr<Engine> set_;
  // One compiled pattern each: the answer when the set's automaton runs out of memory.
  std::vector<std::unique_ptr<re2::RE2>> globs_;
  // Literal text each pattern must start and end with, when every pattern
  // has some: a path that fits none is turned away without the automaton.
  struct Ends {
    std::string prefix;
    std::string suffix;
    bool decides;  // a path that fits is matched when its text is well-formed
    [[gnu::always_inline]] bool fits(std::string_view path) const {
      return path.size() >= prefix.size() + suffix.size() && path.starts_with(prefix) && path.ends_with(suffix);
    }
  };
  std::vector<Ends> ends_;
  bool may_match(std::string_view path) const;
};

}  // namespace korvo::glob
