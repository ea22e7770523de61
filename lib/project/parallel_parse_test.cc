/*
 * Parses one list of files on one, two and eight threads, each time into a new project, and
 * expects the same result. The run on one thread is the reference. Reports, stored entries and the
 * atom index are turned into lines of text before they are compared, so a mismatch shows up as
 * readable strings.
 */
#include "lib/project/parallel_parse.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "lib/extractor/resolver_host.h"
#include "lib/project/test_support.h"
#include "lib/resolver/test_tree.h"

namespace korvo::project {
namespace {

using resolver::testing::TempTree;
using testing::atom_texts;
using testing::index_texts;

// Called from several threads at once, so it works on locals only. A file that cannot be opened
// becomes an error, which the batch records as a read failure.
Result<std::string> read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error(ErrorKind::NotFound, "gone");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A tree of components that read constants, functions, barrels, a cycle and
// a missing module from each other.
void write_app(const TempTree& tree) {
  tree.file("src/theme/colors.ts", "export const brand = 'red';\nexport const accent = 'blue';\n");
  tree.file("src/theme/index.ts", "export * from './colors';\nexport { brand as primary } from './colors';\n");
  tree.file("src/space.ts", "export const gap = (n: number) => n * 4;\n");
  tree.file("src/cycle/a.ts", "import { b } from './b';\nexport const a = b ?? 'red';\n");
  tree.file("src/cycle/b.ts", "import { a } from './a';\nexport const b = a ?? 'blue';\n");
  // The remainders mix the imports: C0 has all three extra ones, C12 both sides of the cycle, C21
  // `a` and the missing module.
  for (int i = 0; i < 40; ++i) {
    std::string text = "import { css } from '@ds/css';\nimport { brand, primary, accent } from '../theme';\n";
    text += "import { gap } from '../space';\n";
    if (i % 3 == 0) text += "import { a } from '../cycle/a';\ncss({ borderColor: a });\n";
    if (i % 4 == 0) text += "import { b } from '../cycle/b';\ncss({ outlineColor: b });\n";
    if (i % 7 == 0) text += "import { later } from '../later';\ncss({ color: later });\n";
    text += "css({ color: " + std::string(i % 2 ? "brand" : "accent") + ", margin: gap(" + std::to_string(i % 5) +
            "), _hover: { color: primary } });\n";
    tree.file("src/c/C" + std::to_string(i) + ".tsx", text);
  }
}

struct BatchRun {
  std::vector<ParseReport> reports;
  Project project;
};

BatchRun parse_all(const std::vector<std::string>& paths, size_t threads) {
  BatchRun run{{}, testing::project_of()};
  // The host has to be in place before the parse, since cross-file state is made from the
  // project's host.
  run.project = set_host_callbacks(std::move(run.project), std::make_shared<extractor::ResolverHost>());
  run.reports = parse_files_in_parallel(run.project, paths, read_text, threads);
  return run;
}

// What the store holds of each file, as text.
std::vector<std::string> stored(const Project& project, const std::vector<std::string>& paths) {
  std::vector<std::string> out;
  for (const std::string& path : paths) {
    std::string line = path + ":";
    if (auto it = project.files.find(path); it != project.files.end()) {
      for (const std::string& atom : atom_texts(it->second.atoms)) line += " " + atom;
      for (const Diagnostic& d : it->second.diagnostics) line += " !" + d.code;
    }
    if (auto it = project.read_failures.find(path); it != project.read_failures.end()) line += " unreadable";
    out.push_back(std::move(line));
  }
  // The content hash shows whether an entry was made from the same text, even where its atoms
  // agree.
  for (const FileHash& file : file_manifest(project)) out.push_back(file.path + "#" + std::to_string(file.hash));
  for (const auto& [dependency, importers] : project.dependencies.importers_by_dependency) {
    for (const auto& [importer, hash] : importers) {
      out.push_back(std::string(project.dependencies.importer_paths[importer]) + "->" + dependency);
    }
  }
  // The first paths.size() lines keep the order of the paths. Only the lines after them are
  // sorted, so the order in which the store lists importers does not matter.
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(paths.size()), out.end());
  return out;
}

std::vector<std::string> report_texts(const std::vector<ParseReport>& reports) {
  std::vector<std::string> out;
  for (const ParseReport& r : reports) {
    std::string line = std::to_string(r.css_count);
    for (const Diagnostic& d : r.diagnostics) line += " " + d.code + "@" + d.file.value_or("");
    out.push_back(std::move(line));
  }
  return out;
}

TEST(ParseFilesInParallel, StoresWhatOneThreadStores) {
  TempTree tree;
  write_app(tree);
  std::vector<std::string> paths;
  for (int i = 0; i < 40; ++i) paths.push_back(tree.path("src/c/C" + std::to_string(i) + ".tsx"));
  // Puts C2 at index 5, after C4. Inserting a single element from the vector itself is allowed by
  // the standard library.
  paths.insert(paths.begin() + 5, paths[2]);                   // parsed twice
  // Lands at index 9, between C7 and C8, so files follow the failure and must still be stored.
  paths.insert(paths.begin() + 9, tree.path("src/none.tsx"));  // unreadable

  const BatchRun one = parse_all(paths, 1);
  for (size_t threads : {2u, 8u}) {
    const BatchRun many = parse_all(paths, threads);
    EXPECT_EQ(report_texts(many.reports), report_texts(one.reports)) << threads;
    EXPECT_EQ(stored(many.project, paths), stored(one.project, paths)) << threads;
    EXPECT_EQ(index_texts(many.project), index_texts(one.project)) << threads;
  }
  // Values came across files, through the barrel and the cycle.
  EXPECT_THAT(index_texts(one.project), ::testing::IsSupersetOf({"margin:16", "color:red", "borderColor:red"}));
}

}  // namespace
}  // namespace korvo::project
