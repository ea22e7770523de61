#include "lib/glob/glob.h"

#include <re2/re2.h>
#include <re2/set.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "absl/strings/str_format.h"
#include "lib/shared/limits.h"
#include "lib/shared/utf8.h"

namespace korvo::glob {
namespace {

constexpr char32_t kSlash = U'/';
// One UTF-8 character at text[i], advancing i; a malformed part reads as
// U+FFFD, which the engine's UTF-8 mode would never match as those bytes anyway.
char32_t decode(std::string_view text, size_t& i) {
  bool valid;
  return utf8_decode(text, i, valid);
}

void append_code_point(std::string& out, char32_t cp) {
  absl::StrAppendFormat(&out, "\\x{%x}", static_cast<uint32_t>(cp));
}

// Where a bracket class that opens at `open` closes, or npos when it never does.
size_t class_end(std::string_view p, size_t open) {
  size_t i = open + 1;
  if (i < p.size() && (p[i] == '!' || p[i] == '^')) ++i;
  if (i < p.size() && p[i] == ']') ++i;  // a leading "]" is a member
  while (i < p.size()) {
    if (p[i] == '\\' && i + 1 < p.size()) {
      i += 2;
      continue;
    }
    if (p[i] == ']') return i;
    ++i;
  }
  return std::string_view::npos;
}

// Appends the class p[open..close] as an RE2 class that never matches "/".
void append_class(std::string& out, std::string_view p, size_t open, size_t close) {
  size_t i = open + 1;
  bool negated = false;
  if (p[i] == '!' || p[i] == '^') {
    negated = true;
    ++i;
  }
  std::vector<std::pair<char32_t, char32_t>> ranges;
  bool first = true;
  while (i < close) {
    if (!first && p[i] == ']') break;
    first = false;
    if (p[i] == '\\' && i + 1 < close) ++i;
    char32_t lo = decode(p, i);
    char32_t hi = lo;
    if (i + 1 < close && p[i] == '-') {
      size_t j = i + 1;
      if (p[j] == '\\' && j + 1 < close) ++j;
      hi = decode(p, j);
      i = j;
    }
    if (lo <= hi) ranges.emplace_back(lo, hi);  // a reversed range holds nothing
  }
  out += negated ? "[^" : "[";
  if (negated) {
    append_code_point(out, kSlash);
    for (auto [lo, hi] : ranges) {
      append_code_point(out, lo);
      if (hi != lo) {
        out += '-';
        append_code_point(out, hi);
      }
    }
    out += ']';
    return;
  }
  bool any = false;
  auto add = [&](char32_t lo, char32_t hi) {
    any = true;
    append_code_point(out, lo);
    if (hi != lo) {
      out += '-';
      append_code_point(out, hi);
    }
  };
  for (auto [lo, hi] : ranges) {
    if (hi < kSlash || lo > kSlash) {
      add(lo, hi);
      continue;
    }
    if (lo < kSlash) add(lo, kSlash - 1);
    if (hi > kSlash) add(kSlash + 1, hi);
  }
  if (!any) {
    // Nothing but "/" was named: a class that no character satisfies.
    out.resize(out.size() - 1);
    out += "[^\\x{0}-\\x{10ffff}]";
    return;
  }
  out += ']';
}

class Translator {
 public:
  explicit Translator(std::string_view p) : p_(p), role_(p.size(), Role::Literal) { find_braces(); }

  std::string run() {
    std::string out;
    out.reserve(p_.size() * 2 + 8);
    std::string literal;
    auto flush = [&] {
      if (!literal.empty()) {
        out += RE2::QuoteMeta(literal);
        literal.clear();
      }
    };
    size_t i = 0;
    while (i < p_.size()) {
      char c = p_[i];
      if (role_[i] == Role::Open) {
        flush();
        out += "(?:";
        ++i;
        continue;
      }
      if (role_[i] == Role::Close) {
        flush();
        out += ')';
        ++i;
        continue;
      }
      if (role_[i] == Role::Comma) {
        flush();
        out += '|';
        ++i;
        continue;
      }
      switch (c) {
        case '\\':
          if (i + 1 < p_.size()) {
            size_t j = i + 1;
            size_t start = j;
            decode(p_, j);
            literal.append(p_.substr(start, j - start));
            i = j;
          } else {
            literal += '\\';
            ++i;
          }
          break;
        case '?':
          flush();
          out += "[^/]";
          ++i;
          break;
        case '*': {
          flush();
          size_t run = i;
          while (run < p_.size() && p_[run] == '*') ++run;
          if (run - i >= 2 && starts_segment(i) && ends_segment(run)) {
            if (run < p_.size() && p_[run] == '/') {
              out += "(?:.*/)?";
              i = run + 1;
            } else {
              out += ".*";
              i = run;
            }
          } else {
            out += "[^/]*";
            i = run;
          }
          break;
        }
        case '[': {
          size_t close = class_end(p_, i);
          if (close == std::string_view::npos) {
            literal += '[';
            ++i;
            break;
          }
          flush();
          append_class(out, p_, i, close);
          i = close + 1;
          break;
        }
        case '/': {
          // "/**" closing the pattern (or an alternative) also matches nothing at all.
          size_t run = i + 1;
          while (run < p_.size() && p_[run] == '*') ++run;
          if (run - (i + 1) >= 2 && ends_segment(run) && (run == p_.size() || p_[run] != '/')) {
            flush();
            out += "(?:/.*)?";
            i = run;
            break;
          }
          if (i + 1 == p_.size()) {
            flush();
            out += "/?";
            ++i;
            break;
          }
          literal += '/';
          ++i;
          break;
        }
        default: {
          size_t start = i;
          decode(p_, i);
          literal.append(p_.substr(start, i - start));
        }
      }
    }
    flush();
    return out;
  }

 private:
  enum class Role : uint8_t { Literal, Open, Close, Comma };

  // Marks the braces that close, and the commas that separate their
  // alternatives; an unmatched brace stays literal. Escapes and bracket
  // classes hide braces; nesting past the shared bound stays literal.
  void find_braces() {
    std::vector<size_t> open;
    std::vector<std::vector<size_t>> commas;
    size_t i = 0;
    while (i < p_.size()) {
      char c = p_[i];
      if (c == '\\') {
        i += 2;
        continue;
      }
      if (c == '[') {
        size_t close = class_end(p_, i);
        if (close != std::string_view::npos) {
          i = close + 1;
          continue;
        }
      } else if (c == '{' && open.size() < kMaxNestingDepth) {
        open.push_back(i);
        commas.emplace_back();
      } else if (c == '}' && !open.empty()) {
        role_[open.back()] = Role::Open;
        role_[i] = Role::Close;
        for (size_t k : commas.back()) role_[k] = Role::Comma;
        open.pop_back();
        commas.pop_back();
      } else if (c == ',' && !open.empty()) {
        commas.back().push_back(i);
      }
      ++i;
    }
  }

  // A "**" is a globstar only when it fills a whole segment: bounded by the
  // pattern's ends, "/", or the braces and commas of an alternation.
  bool starts_segment(size_t i) const {
    return i == 0 || p_[i - 1] == '/' || role_[i - 1] == Role::Open || role_[i - 1] == Role::Comma;
  }
  bool ends_segment(size_t i) const {
    return i == p_.size() || p_[i] == '/' || role_[i] == Role::Close || role_[i] == Role::Comma;
  }

  std::string_view p_;
  std::vector<Role> role_;
};

RE2::Options engine_options() {
  RE2::Options o;
  o.set_encoding(RE2::Options::EncodingUTF8);
  o.set_dot_nl(true);
  o.set_never_capture(true);
  o.set_log_errors(false);
  o.set_case_sensitive(true);
  o.set_max_mem(int64_t{64} << 20);
  return o;
}

}  // namespace

std::string glob_to_regex(std::string_view pattern) { return Translator(pattern).run(); }

struct GlobSet::Engine {
  RE2::Set set{engine_options(), RE2::ANCHOR_BOTH};
};

Result<Glob> Glob::compile(std::string_view pattern) {
  Glob g;
  g.pattern_ = std::string(pattern);
  g.re_ = std::make_unique<RE2>("^(?:" + glob_to_regex(pattern) + ")$", engine_options());
  if (!g.re_->ok()) {
    return Error(absl::StrFormat("glob `%s` cannot be compiled: %s", pattern, g.re_->error()));
  }
  return g;
}

Glob::Glob(Glob&&) noexcept = default;
Glob& Glob::operator=(Glob&&) noexcept = default;
Glob::~Glob() = default;

bool Glob::matches(std::string_view path) const { return RE2::FullMatch(path, *re_); }

namespace {

bool is_ascii(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The plain text a path must end with to match `pattern`: what follows its
// last character that may stand for something else. A "/" counts too, since
// a trailing one also matches the path without it. Only ASCII, which the
// engine matches byte for byte; empty when there is none.
std::string_view literal_suffix(std::string_view pattern) {
  const size_t last = pattern.find_last_of("*?[]{}\\/");
  std::string_view suffix = last == std::string_view::npos ? pattern : pattern.substr(last + 1);
  return is_ascii(suffix) ? suffix : std::string_view();
}

// The plain text a path must start with: the whole segments before the first
// character that may stand for something else ("a/**" also matches "a").
std::string literal_prefix(const BasedGlob& glob) {
  if (!glob.base.empty()) {
    if (!is_ascii(glob.base)) return {};
    return glob.base.back() == '/' ? glob.base : glob.base + '/';
  }
  std::string_view head = std::string_view(glob.pattern).substr(0, glob.pattern.find_first_of("*?[]{}\\"));
  const size_t slash = head.rfind('/');
  head = slash == std::string_view::npos ? std::string_view() : head.substr(0, slash);
  return is_ascii(head) ? std::string(head) : std::string();
}

}  // namespace

bool GlobSet::may_match(std::string_view path) const {
  return ends_.empty() || std::any_of(ends_.begin(), ends_.end(), [&](const Ends& ends) { return ends.fits(path); });
}

GlobSet::GlobSet() = default;
GlobSet::GlobSet(GlobSet&&) noexcept = default;
GlobSet& GlobSet::operator=(GlobSet&&) noexcept = default;
GlobSet::~GlobSet() = default;

Result<GlobSet> GlobSet::compile(const std::vector<std::string>& patterns) {
  std::vector<BasedGlob> based;
  based.reserve(patterns.size());
  for (const std::string& p : patterns) based.push_back(BasedGlob{"", p});
  return compile(based);
}

Result<GlobSet> GlobSet::compile(const std::vector<BasedGlob>& patterns) {
  GlobSet s;
  if (patterns.empty()) return s;
  s.set_ = std::make_unique<Engine>();
  for (const BasedGlob& p : patterns) {
    std::string regex;
    if (!p.base.empty()) {
      regex = RE2::QuoteMeta(p.base);
      if (p.base.back() != '/') regex += '/';
    }
    regex += "(?:" + glob_to_regex(p.pattern) + ")";
    auto re = std::make_unique<RE2>("^" + regex + "$", engine_options());
    std::string error;
    if (!re->ok() || s.set_->set.Add(regex, &error) < 0) {
      return Error(absl::StrFormat("glob `%s` cannot be compiled: %s", p.pattern, re->ok() ? error : re->error()));
    }
    s.globs_.push_back(std::move(re));
    Ends ends{literal_prefix(p), std::string(literal_suffix(p.pattern)), false};
    // "**/*.ext" below a base asks only for the base and the ending, of any
    // well-formed text between them.
    ends.decides = !ends.suffix.empty() && p.pattern.size() == ends.suffix.size() + 4 &&
                   p.pattern.starts_with("**/*") && (p.base.empty() || !ends.prefix.empty());
    s.ends_.push_back(std::move(ends));
  }
  if (std::any_of(s.ends_.begin(), s.ends_.end(), [](const Ends& e) { return e.prefix.empty() && e.suffix.empty(); })) {
    s.ends_.clear();
  }
  if (!s.set_->set.Compile()) return Error("the glob set is too large to compile");
  return s;
}

bool GlobSet::matches_any(std::string_view path) const {
  if (globs_.empty()) return false;
  if (!ends_.empty()) {
    bool undecided = false;
    for (const Ends& ends : ends_) {
      if (!ends.fits(path)) continue;
      if (ends.decides && is_valid_utf8(path.substr(ends.prefix.size()))) return true;
      undecided = true;
    }
    if (!undecided) return false;
  }
  RE2::Set::ErrorInfo info{};
  if (set_->set.Match(path, nullptr, &info)) return true;
  if (info.kind == RE2::Set::kNoError) return false;
  return std::any_of(globs_.begin(), globs_.end(),
                     [&](const std::unique_ptr<RE2>& re) { return RE2::FullMatch(path, *re); });
}

std::vector<int> GlobSet::matching(std::string_view path) const {
  std::vector<int> hits;
  if (globs_.empty() || !may_match(path)) return hits;
  RE2::Set::ErrorInfo info{};
  if (set_->set.Match(path, &hits, &info)) {
    std::sort(hits.begin(), hits.end());
    return hits;
  }
  hits.clear();
  if (info.kind == RE2::Set::kNoError) return hits;
  for (size_t k = 0; k < globs_.size(); ++k) {
    if (RE2::FullMatch(path, *globs_[k])) hits.push_back(static_cast<int>(k));
  }
  return hits;
}

}  // namespace korvo::glob
