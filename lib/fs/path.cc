/*
 * Works on path and glob text alone, mostly by cutting it into names and putting them together
 * again. Both normalisers and `relative_path` start from the same split; conversion to slash text
 * and `join_path` share one routine that repairs malformed UTF-8. The glob functions build on each
 * other: the static base is found first, the rest is measured from it, and normalising rewrites
 * the base and joins the rest back on. Functions returning a view point into the caller's text,
 * which must outlive the result.
 */
#include "lib/fs/path.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "absl/strings/ascii.h"
#include "lib/shared/utf8.h"

namespace korvo::fs {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Splits a native path into its root ("/" when absolute) and non-empty names.
struct Components {
  bool root = false;
  // Views into the split text, so they are valid only while that text is.
  std::vector<std::string_view> names;
};

// Repeated and trailing slashes leave no empty names: "//a//b/" gives the root and the names "a",
// "b". Both "." and ".." are kept as names for the caller to treat.
Components split(std::string_view path) {
  Components c;
  c.root = !path.empty() && path[0] == '/';
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    if (j > i) c.names.push_back(path.substr(i, j - i));
    i = j + 1;
  }
  return c;
}

// Drops a single "./", so "././src" becomes "./src".
std::string_view drop_dot_slash(std::string_view glob) {
  if (glob.substr(0, 2) == "./") glob.remove_prefix(2);
  return glob;
}

// Appends s as UTF-8, each maximal ill-formed part becoming one U+FFFD.
void append_lossy(std::string& out, std::string_view s, bool backslash_to_slash) {
  size_t i = 0;
  while (i < s.size()) {
    // Runs of plain ASCII, nearly every path, go in at once.
    size_t run = i;
    while (run < s.size() && static_cast<unsigned char>(s[run]) < 0x80 && !(backslash_to_slash && s[run] == '\\')) {
      ++run;
    }
    if (run > i) {
      out.append(s.substr(i, run - i));
      i = run;
      continue;
    }
    // A backslash gets here only when it is to be turned into a slash; otherwise the ASCII run
    // above has already taken it.
    if (s[i] == '\\') {
      out += '/';
      ++i;
      continue;
    }
    size_t start = i;
    bool valid;
    // Moves `i` past the sequence, or past the ill-formed part, which is why `start` was kept: a
    // valid sequence is copied byte for byte from there.
    utf8_decode(s, i, valid);
    if (valid) {
      out.append(s.substr(start, i - start));
    } else {
      out += kReplacement;
    }
  }
}

}  // namespace

void append_slash_string(std::string& out, std::string_view native) { append_lossy(out, native, true); }

std::string to_slash_string(std::string_view native) {
  std::string out;
  out.reserve(native.size());
  append_slash_string(out, native);
  return out;
}

// Returning the parameter moves it, so a plain path keeps its own buffer.
std::string into_slash_string(std::string native) {
  if (is_slash_string(native)) return native;
  return to_slash_string(native);
}

// Stricter than "conversion would change nothing": valid non-ASCII text such as "café" also gives
// false, and merely costs its caller a conversion.
bool is_slash_string(std::string_view native) {
  // Asked of every path a batch stores: read a word at a time.
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHighs = kOnes << 7;
  const auto foreign = [](uint64_t w) {
    // Bytes equal to a backslash become zero; the next line finds a zero byte by the borrow. A
    // backslash 0x5C gives 0x00, and less one 0xFF, with the high bit set; "a" 0x61 gives 0x3D,
    // then 0x3C, with it clear. A borrow can also mark the byte above a zero one, but only where a
    // zero exists, so the yes or no stays right. Or-ing in `w` adds the non-ASCII bytes.
    const uint64_t backslash = w ^ (kOnes * '\\');
    return (((backslash - kOnes) & ~backslash) | w) & kHighs;
  };
  const char* p = native.data();
  const size_t n = native.size();
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    // The copy allows any alignment, and byte order does not matter, since only the presence of a
    // marked byte is asked.
    std::memcpy(&w, p + i, 8);
    if (foreign(w) != 0) return false;
  }
  for (; i < n; ++i) {
    if (p[i] == '\\' || static_cast<unsigned char>(p[i]) >= 0x80) return false;
  }
  return true;
}

std::string normalize_path(std::string_view slash) {
  const bool absolute = !slash.empty() && slash[0] == '/';
  std::vector<std::string_view> kept;
  for (std::string_view seg : split(slash).names) {
    if (seg == ".") continue;
    if (seg == "..") {
      // A ".." already kept cannot be cancelled by another. "../a/../../b" goes [..], [.., a],
      // [..], [.., ..], [.., .., b].
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
      } else if (!absolute) {
        kept.push_back(seg);
      }
      continue;
    }
    kept.push_back(seg);
  }
  std::string out = absolute ? "/" : "";
  for (size_t k = 0; k < kept.size(); ++k) {
    if (k > 0) out += '/';
    out += kept[k];
  }
  if (kept.empty() && !absolute) return std::string(1, '.');
  return out;
}

// Walks the names as `normalize_path` does, but a relative path that cancels out, such as "a/..",
// gives the empty string and not ".".
std::string normalize_platform_path(std::string_view native) {
  Components c = split(native);
  std::vector<std::string_view> kept;
  for (std::string_view name : c.names) {
    if (name == ".") continue;
    if (name == "..") {
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
      } else if (!c.root) {
        kept.push_back(name);
      }
      continue;
    }
    kept.push_back(name);
  }
  std::string out = c.root ? "/" : "";
  for (size_t k = 0; k < kept.size(); ++k) {
    if (k > 0) out += '/';
    out += kept[k];
  }
  return out;
}

// Names are compared as they stand, "." and ".." included, so both paths should be normalised
// first. Equal paths give the empty string.
std::string relative_path(std::string_view path, std::string_view base) {
  Components p = split(path), b = split(base);
  std::string out;
  auto add = [&](std::string_view name) {
    if (!out.empty() && out.back() != '/') out += '/';
    out += name;
  };
  if (p.root != b.root) {
    // No common start: climb out of all of base, then the whole path.
    for (size_t k = 0; k < b.names.size() + (b.root ? 1 : 0); ++k) add("..");
    // Keeps the path absolute when `base` is empty: "/p" seen from "" stays "/p". After a climb it
    // serves as the separator, and `add` sees it and puts no second one.
    if (p.root) out += '/';
    for (auto n : p.names) add(n);
    return out;
  }
  size_t common = 0;
  while (common < p.names.size() && common < b.names.size() && p.names[common] == b.names[common]) ++common;
  for (size_t k = common; k < b.names.size(); ++k) add("..");
  for (size_t k = common; k < p.names.size(); ++k) add(p.names[k]);
  return out;
}

std::string join_path(const std::vector<std::string>& segments) {
  std::string out;
  for (const std::string& seg : segments) {
    if (seg.empty()) continue;
    if (seg[0] == '/') {
      out.clear();
    } else if (!out.empty() && out.back() != '/') {
      out += '/';
    }
    out += seg;
  }
  std::string text;
  text.reserve(out.size());
  // Repairs malformed bytes in the joined text but leaves backslashes alone.
  append_lossy(text, out, false);
  return text;
}

bool path_less(std::string_view a, std::string_view b) {
  // "/" ranks below every other byte, which is the component-wise order.
  auto rank = [](char c) -> unsigned { return c == '/' ? 0u : static_cast<unsigned char>(c) + 1u; };
  // Sorted paths share long prefixes: skip the common part eight bytes at a time.
  const size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    // Words are tested for equality alone, because their order as integers would depend on the
    // machine's byte order; the byte loop below finds the exact place.
    if (x != y) break;
  }
  while (i < n && a[i] == b[i]) ++i;
  if (i == n) return a.size() < b.size();
  return rank(a[i]) < rank(b[i]);
}

bool path_starts_with(std::string_view path, std::string_view ancestor) {
  // An empty ancestor stands for the relative start, so every path without a leading slash lies
  // below it.
  if (ancestor.empty()) return path.empty() || path[0] != '/';
  if (path.substr(0, ancestor.size()) != ancestor) return false;
  // After equal bytes the match must end at a name's end: "/p/srcx" is not below "/p/src". An
  // ancestor such as "/" brings its own slash.
  return path.size() == ancestor.size() || ancestor.back() == '/' || path[ancestor.size()] == '/';
}

std::string_view glob_static_base(std::string_view glob) {
  glob = drop_dot_slash(glob);
  size_t stop = glob.find_first_of("*?[{");
  if (stop == std::string_view::npos) stop = glob.size();
  size_t slash = glob.substr(0, stop).rfind('/');
  if (slash == std::string_view::npos) return {};
  return glob.substr(0, slash);
}

std::string_view glob_pattern_rest(std::string_view glob) {
  std::string_view base = glob_static_base(glob);
  glob = drop_dot_slash(glob);
  if (base.empty()) return glob;
  std::string_view rest = glob.substr(base.size());
  while (!rest.empty() && rest[0] == '/') rest.remove_prefix(1);
  return rest;
}

std::string normalize_glob(std::string_view glob) {
  std::string text(glob);
  // Only text starting with a letter, a colon and a slash of either kind is converted; in other
  // globs a backslash stays as written.
  if (text.size() >= 3 && absl::ascii_isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':' &&
      (text[2] == '\\' || text[2] == '/')) {
    std::replace(text.begin(), text.end(), '\\', '/');
  }
  std::string_view t = drop_dot_slash(text);
  std::string_view base = glob_static_base(t);
  if (base.empty()) return std::string(t);
  std::string normal = normalize_path(base);
  if (normal == ".") return std::string(glob_pattern_rest(t));
  normal += '/';
  normal += glob_pattern_rest(t);
  return normal;
}

}  // namespace korvo::fs
