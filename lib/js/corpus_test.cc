// The parser against real code: the test262 parser tests and the TypeScript of
// the npm packages typescript, rxjs, effect and @tanstack/react-router.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "lib/js/children.h"
#include "lib/js/parser.h"
#include "lib/js/semantic.h"
#include "lib/js/visitor.h"

namespace korvo::js {
namespace {

namespace fs = std::filesystem;

// The packages are read from the source tree's own node_modules, so they may not be installed;
// both tests skip when a directory they need is absent.
const fs::path kModules = fs::path(KORVO_SOURCE_DIR) / "node_modules";

// Binary mode keeps the bytes as they are on disk. Text mode turns \r\n into \n on some platforms,
// which would shift every later offset. A file that cannot be opened gives an empty string.
std::string read_file(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The predicate is a plain function pointer, so a lambda passed here must not capture. With the
// error code overloads, a directory that cannot be opened gives an empty list instead of an
// exception, which is why the callers check how many files they got.
std::vector<fs::path> files_under(const fs::path& dir, bool (*wanted)(const fs::path&)) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; it != end; it.increment(ec)) {
    if (ec) break;
    if (it->is_regular_file() && wanted(it->path())) out.push_back(it->path());
  }
  // Directory iteration has no fixed order. Sorting makes runs repeatable and lets the accepted
  // files be compared with a stored list element by element.
  std::sort(out.begin(), out.end());
  return out;
}

void preorder(Node* n, std::vector<Node*>& out) {
  out.push_back(n);
  for_each_child(n, [&](Node* c) { preorder(c, out); });
}

// The BindingIdentifiers and enum member names of the node table, and the
// program's list of them, by node id.
std::vector<uint32_t> table_bindings(const Program& p) {
  // Ids are collected in table order and not sorted. They come out ascending because shape_problem
  // has by then checked that each node's id is its index.
  std::vector<uint32_t> out;
  for (const Node* n : p.nodes) {
    // An IdentifierName counts only as the id of its enum member: in `enum E { A = x.b }`, A is
    // taken and b is not.
    if (n->kind == NodeKind::BindingIdentifier ||
        (n->kind == NodeKind::IdentifierName && n->parent && n->parent->kind == NodeKind::TSEnumMember &&
         cast<TSEnumMember>(n->parent)->id == n)) {
      out.push_back(n->node_id);
    }
  }
  return out;
}
std::vector<uint32_t> listed_bindings(const Program& p) {
  std::vector<uint32_t> out;
  for (const Identifier* id : p.bindings) out.push_back(id->node_id);
  // Sorting allows the list any order but keeps duplicates, so an identifier listed twice still
  // makes the comparison fail.
  std::sort(out.begin(), out.end());
  return out;
}

// A shape problem of the tree, or empty.
std::string shape_problem(const Program& p) {
  std::vector<Node*> walk;
  // The cast is there because the walk takes mutable nodes; nothing is changed through it.
  preorder(const_cast<Program*>(&p), walk);
  if (walk.size() != p.nodes.size()) return "the node table does not hold the tree";
  for (size_t i = 0; i < walk.size(); ++i) {
    if (walk[i] != p.nodes[static_cast<uint32_t>(i)]) {
      return "node " + std::to_string(i) + " (" + std::string(node_kind_name(walk[i]->kind)) + ") out of pre-order";
    }
  }
  for (uint32_t i = 0; i < p.nodes.size(); ++i) {
    Node* n = p.nodes[i];
    if (n->node_id != i) return "bad id";
    std::string problem;
    for_each_child(n, [&](Node* c) {
      // The callback cannot end the iteration, so after a child with a problem the remaining
      // children are passed over here.
      if (!problem.empty()) return;
      if (c->parent != n) problem = "bad parent";
      // Spans are half open, so a child may share either end with its parent: [4,9) fits in [4,9),
      // while [4,10) does not.
      if (c->start < n->start || c->end > n->end) {
        problem = std::string(node_kind_name(c->kind)) + " [" + std::to_string(c->start) + "," +
                  std::to_string(c->end) + ") outside " + std::string(node_kind_name(n->kind)) + " [" +
                  std::to_string(n->start) + "," + std::to_string(n->end) + ")";
      }
    });
    if (!problem.empty()) return problem;
  }
  std::vector<const Node*> calls;
  for (const Node* n : p.nodes) {
    if (n->kind == NodeKind::CallExpression) calls.push_back(n);
  }
  // The four-iterator form also compares lengths. Nothing is sorted here, so the program must list
  // its calls in pre-order.
  if (!std::equal(calls.begin(), calls.end(), p.calls.begin(), p.calls.end())) {
    return "the call list is not the table's calls";
  }
  if (table_bindings(p) != listed_bindings(p)) return "the binding list is not the table's bindings";
  return {};
}

// Counts every node; exercises the visitor's dispatch over whole real trees.
class CountingVisitor : public Visitor {
 public:
  uint64_t nodes = 0;

 protected:
  // Counts first, then hands the node to the base class, so the override adds to the normal visit
  // and does not replace it.
  void visit_node(Node* node) override {
    ++nodes;
    Visitor::visit_node(node);
  }
};

std::string where(const std::string& text, const ParseError& e) {
  // An error at the end of input may start at or past the last byte, so the offset is clamped to
  // the text size.
  const size_t at = std::min<size_t>(e.span().start, text.size());
  // The search starts one byte before the error, so an error located on a newline shows the line
  // which that newline ends. For "ab\ncd" and offset 4, the newline is found at 2, from becomes 3
  // and the excerpt is "cd".
  const size_t line_start = text.rfind('\n', at == 0 ? 0 : at - 1);
  const size_t from = line_start == std::string::npos ? 0 : line_start + 1;
  const size_t to = std::min(text.find('\n', at), from + 160);
  return e.message + " at " + std::to_string(at) + ": " + text.substr(from, to - from);
}

// The invalid files of the corpus that the parser accepts, one name a line in
// name order; lines starting with "#" explain.
std::vector<std::string> accepted_invalid_files() {
  std::ifstream in(fs::path(KORVO_SOURCE_DIR) / "lib" / "js" / "testdata" / "test262_accepted_invalid.txt");
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') out.push_back(line);
  }
  return out;
}

TEST(Corpus, Test262) {
  const fs::path root = kModules / "test262-parser-tests";
  if (!fs::exists(root)) GTEST_SKIP() << "node_modules/test262-parser-tests is missing; run npm install";
  const auto start = std::chrono::steady_clock::now();
  auto is_js = [](const fs::path& p) { return p.extension() == ".js"; };
  auto type_of = [](const fs::path& p) {
    // The extension of "x.module.js" is just ".js", so modules pass is_js too and have to be told
    // apart by the whole file name.
    const bool module = p.filename().string().find(".module.js") != std::string::npos;
    return SourceType::javascript(module ? ModuleKind::Module : ModuleKind::Script, false);
  };
  for (const char* dir : {"pass", "pass-explicit"}) {
    const std::vector<fs::path> files = files_under(root / dir, is_js);
    // Guards against an empty or partly installed directory, with which the loop would pass having
    // tested little or nothing.
    ASSERT_GT(files.size(), 1000u) << dir;
    for (const fs::path& file : files) {
      const std::string text = read_file(file);
      ParseResult r = parse(text, type_of(file));
      // The message is evaluated only when the expectation fails, so errors[0] is not touched for
      // a file that parsed.
      EXPECT_TRUE(r.ok()) << file.filename() << ": " << where(text, r.errors[0]);
      EXPECT_EQ(shape_problem(*r.program), "") << file.filename();
      Semantic::analyze(*r.program);
    }
  }
  const std::vector<fs::path> fail = files_under(root / "fail", is_js);
  ASSERT_GT(fail.size(), 500u);
  std::vector<std::string> accepted;
  for (const fs::path& file : fail) {
    const std::string text = read_file(file);
    ParseResult r = parse(text, type_of(file));
    if (r.ok()) accepted.push_back(file.filename().string());
    // A rejected file must still give a well-formed tree, because error recovery returns a program
    // that the analysis then walks. The analysis result is dropped; the point is that it
    // completes.
    EXPECT_EQ(shape_problem(*r.program), "") << file.filename();
    Semantic::analyze(*r.program);
  }
  // Exactly the known misses: one more is a regression, one fewer means the
  // list is out of date.
  EXPECT_EQ(accepted, accepted_invalid_files());
  std::printf("test262: %zu of %zu invalid files rejected, %.2fs\n", fail.size() - accepted.size(), fail.size(),
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

bool is_typescript_file(const fs::path& p) {
  // Declaration files are included, since the extension of "index.d.ts" is ".ts".
  const std::string ext = p.extension().string();
  return ext == ".ts" || ext == ".tsx" || ext == ".mts" || ext == ".cts";
}

TEST(Corpus, TypeScriptPackages) {
  const std::vector<fs::path> dirs = {kModules / "typescript" / "lib", kModules / "rxjs", kModules / "effect",
                                      kModules / "@tanstack" / "react-router"};
  for (const fs::path& dir : dirs) {
    if (!fs::exists(dir)) GTEST_SKIP() << dir << " is missing; run npm install";
  }
  const auto start = std::chrono::steady_clock::now();
  size_t files = 0, bytes = 0;
  uint64_t nodes = 0;
  for (const fs::path& dir : dirs) {
    for (const fs::path& file : files_under(dir, is_typescript_file)) {
      const std::optional<SourceType> type = source_type_for_path(file.string());
      ASSERT_TRUE(type.has_value()) << file;
      const std::string text = read_file(file);
      ParseResult r = parse(text, *type);
      ++files;
      bytes += text.size();
      EXPECT_TRUE(r.ok()) << file << ": " << where(text, r.errors[0]);
      EXPECT_EQ(shape_problem(*r.program), "") << file;
      Semantic s = Semantic::analyze(*r.program);
      CountingVisitor v;
      v.visit(r.program);
      // The visitor and the node table reach the nodes by separate routes, so a child that the
      // visitor skips or visits twice shows up as a different count.
      EXPECT_EQ(v.nodes, r.program->nodes.size()) << file;
      nodes += v.nodes;
    }
  }
  EXPECT_GT(files, 2000u);
  // The time covers listing, reading and all checks, not parsing alone. The cast matches %llu on
  // platforms where uint64_t is unsigned long.
  std::printf("TypeScript packages: %zu files, %.1f MB, %llu nodes, %.2fs\n", files, bytes / 1e6,
              static_cast<unsigned long long>(nodes),
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

}  // namespace
}  // namespace korvo::js
