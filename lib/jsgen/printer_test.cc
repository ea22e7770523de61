/*
 * Pins the printer's exact output on small programs, then runs it over the test262-parser-tests
 * files. Each test parses a source text and hands the tree to print_program; the small cases
 * compare the result with a literal. The large run prints, parses the output, prints again and
 * compares both the two texts and the two node counts, so a lost node shows even where the text is
 * stable.
 */
#include "lib/jsgen/printer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lib/js/parser.h"

namespace korvo::jsgen {
namespace {

namespace fs = std::filesystem;

std::string printed(std::string_view text, js::SourceType type = js::SourceType::javascript()) {
  const js::ParseResult parsed = js::parse(text, type);
  EXPECT_TRUE(parsed.ok()) << text;
  return print_program(*parsed.program);
}

// The source mixes double quotes, missing spaces and several statements on one line, so each
// layout rule has to act: "1" becomes '1', and both nested objects open onto their own lines.
TEST(Printer, OneLayoutForAPatternConfiguration) {
  EXPECT_EQ(printed("export default {transform(props,{map}){ const {gap=\"1\",...rest}=props;"
                    "return {display:\"flex\",gap,...rest, 'x-y': map(gap,(v)=>v*2)} }, defaultValues:{gap:'2'}}"),
            "export default {\n"
            "  transform(props, { map }) {\n"
            "    const { gap = '1', ...rest } = props;\n"
            "    return {\n"
            "      display: 'flex',\n"
            "      gap,\n"
            "      ...rest,\n"
            "      'x-y': map(gap, (v) => v * 2)\n"
            "    };\n"
            "  },\n"
            "  defaultValues: {\n"
            "    gap: '2'\n"
            "  }\n"
            "};\n");
}

TEST(Printer, KeepsMeaningQuotesAndComments) {
  // The space in `- -x` has to survive, because `--x` would be a decrement. The block comment gets
  // a line of its own before the `if` it leads.
  EXPECT_EQ(
      printed("// lead\nconst a = (1 + 2) * 3, b = - -x, c = +(+y), d = `t${a}`\n/* b */ if (a) b(); else { c() }"),
      "// lead\nconst a = (1 + 2) * 3, b = - -x, c = +(+y), d = `t${a}`;\n/* b */\nif (a) b();\nelse {\n  c();\n}\n");
  EXPECT_EQ(printed("x = \"it's\" + 'say \"hi\"'"), "x = 'it\\'s' + 'say \"hi\"';\n");
  EXPECT_EQ(print_program(*js::parse("x = 'a'", js::SourceType::javascript()).program, PrintOptions{'"', true}),
            "x = \"a\";\n");
  // The parentheses around the arrow's object must stay: without them the brace would open a
  // function body and `a:` would be a label.
  EXPECT_EQ(printed("let f = () => ({a: 1})"), "let f = () => ({\n  a: 1\n});\n");
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every valid test262 file prints to a program that parses into a tree of the
// same size, and printing that again changes nothing.
TEST(Printer, Test262PrintsToStableValidPrograms) {
  const fs::path root = fs::path(KORVO_SOURCE_DIR) / "node_modules" / "test262-parser-tests";
  if (!fs::exists(root)) GTEST_SKIP() << "node_modules/test262-parser-tests is missing";
  size_t count = 0;
  std::vector<fs::path> files;
  for (const char* folder : {"pass", "pass-explicit"}) {
    for (const auto& entry : fs::directory_iterator(root / folder)) {
      if (entry.path().extension() == ".js") files.push_back(entry.path());
    }
  }
  for (const fs::path& path : files) {
    // The file name alone picks the grammar, and the same type is used for the second parse, since
    // module code and script code accept different programs.
    const bool module = path.filename().string().find(".module.js") != std::string::npos;
    const js::SourceType type =
        js::SourceType::javascript(module ? js::ModuleKind::Module : js::ModuleKind::Script, false);
    const std::string text = read_file(path);
    const js::ParseResult parsed = js::parse(text, type);
    if (!parsed.ok()) continue;
    const std::string once = print_program(*parsed.program);
    const js::ParseResult again = js::parse(once, type);
    ASSERT_TRUE(again.ok()) << path.filename() << "\n"
                            << text << "\n---\n"
                            << once << "\n"
                            << again.errors.front().message;
    EXPECT_EQ(print_program(*again.program), once) << path.filename();
    // Nothing was dropped or added on the way: the same tree, node for node.
    EXPECT_EQ(again.program->nodes.size(), parsed.program->nodes.size()) << path.filename() << "\n" << once;
    ++count;
  }
  // A lower bound on the files really compared, so that empty folders or a parser that refuses
  // most inputs cannot pass the test by skipping.
  EXPECT_GT(count, 1000u);
}

}  // namespace
}  // namespace korvo::jsgen
