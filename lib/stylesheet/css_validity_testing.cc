/*
 * Scans a stylesheet for stray or unclosed brackets and unterminated strings or comments, and
 * saves the sheets that tests pass in. check_css names the file after the running test plus a
 * counter, writes it, and then returns what css_structure_fault finds, so an empty result means
 * that both the save and the scan succeeded.
 */
#include "lib/stylesheet/css_validity_testing.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "lib/stylesheet/css_syntax.h"

namespace korvo::stylesheet::testing {
namespace {}  // namespace

std::string css_structure_fault(std::string_view css) {
  std::vector<std::pair<char, size_t>> open;
  CssScanner s(css);
  while (!s.done()) {
    size_t at = s.pos();
    int c = s.next();
    if (c == '{' || c == '(' || c == '[') {
      open.emplace_back(static_cast<char>(c), at);
    } else if (c == '}' || c == ')' || c == ']') {
      char want = c == '}' ? '{' : c == ')' ? '(' : '[';
      if (open.empty() || open.back().first != want) {
        return "stray '" + std::string(1, static_cast<char>(c)) + "' at byte " + std::to_string(at);
      }
      open.pop_back();
    }
  }
  // Tested before the leftover brackets: an open string swallows the closers after it, so a{b:"c}
  // would otherwise be reported as an unclosed '{'.
  if (s.state() == LexState::InString) return "unterminated string";
  if (s.state() == LexState::InComment) return "unterminated comment";
  if (!open.empty()) {
    return "unclosed '" + std::string(1, open.back().first) + "' at byte " + std::to_string(open.back().second);
  }
  return {};
}

namespace {

// "<test program>.<suite>.<test>", unique across the test binaries of the project.
std::string file_stem() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string stem = program_invocation_short_name;
  stem += '.';
  if (info) {
    stem += info->test_suite_name();
    stem += '.';
    stem += info->name();
  } else {
    stem += "no_test";
  }
  for (char& c : stem) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')) c = '_';
  }
  return stem;
}

}  // namespace

std::string check_css(std::string_view css) {
  static std::map<std::string, int> counts;
  std::string stem = file_stem();
  // Counted per stem, so the second sheet of one test gets the suffix 1 and does not overwrite the
  // first.
  int n = counts[stem]++;
  std::filesystem::path dir(KORVO_CSS_VALIDITY_DIR);
  std::error_code ec;
  // The error code is not read here; without the directory the stream fails to open, and the test
  // after close() reports that.
  std::filesystem::create_directories(dir, ec);
  std::filesystem::path path = dir / (stem + "." + std::to_string(n) + ".css");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(css.data(), static_cast<std::streamsize>(css.size()));
  out.close();
  if (!out) return "could not save " + path.string();
  return css_structure_fault(css);
}

}  // namespace korvo::stylesheet::testing
