// The command behind `npm run bench:parse -- PATH...`: reads every JavaScript and
// TypeScript file under the paths and prints one JSON line with the file count,
// bytes, parse errors and the speed of lexing, parsing, and parsing with
// semantic analysis (best of three rounds each, one thread).
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "lib/js/lexer.h"
#include "lib/js/parser.h"
#include "lib/js/semantic.h"

namespace fs = std::filesystem;
using namespace korvo::js;

namespace {

// One input held in memory, with the source type already derived from its path, so the timed
// rounds touch neither the disk nor the file name.
struct Source {
  std::string path;
  std::string text;
  SourceType type;
};

// Appends the files that source_type_for_path recognizes and reports whether the path could be
// read. The error_code overloads turn file system errors into a false result instead of an
// exception. A regular file of another type still returns true and is simply left out. After a
// failure, files may already hold part of a directory.
bool collect(const fs::path& path, std::vector<fs::path>& files) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    for (fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
      if (it->is_regular_file(ec) && source_type_for_path(it->path().string())) files.push_back(it->path());
    }
    return !ec;
  }
  if (fs::is_regular_file(path, ec)) {
    if (source_type_for_path(path.string())) files.push_back(path);
    return true;
  }
  return false;
}

// Tokens of a whole file without a parser: a "/" after a value is a division,
// else a regular expression; a "}" that closes a substitution resumes its template.
size_t lex_all(const Source& s) {
  Arena arena;
  std::vector<ParseError> errors;
  Lexer lexer(s.text, 0, arena, errors);
  Token t;
  // Starts as a semicolon, which is not a value, so a slash at the very start of a file is read as
  // a regular expression.
  Tok prev = Tok::Semicolon;
  std::vector<bool> braces;  // true for a template substitution
  size_t count = 0;
  for (;;) {
    lexer.next(t);
    if (t.kind == Tok::EndOfFile) break;
    if (t.kind == Tok::Slash || t.kind == Tok::SlashEq) {
      const bool value_before = prev == Tok::Identifier || prev == Tok::Number || prev == Tok::String ||
                                prev == Tok::RParen || prev == Tok::RBracket || prev == Tok::RBrace ||
                                prev == Tok::NoSubstitutionTemplate || prev == Tok::TemplateTail || prev == Tok::This ||
                                prev == Tok::BigInt;
      if (!value_before) lexer.rescan_regex(t);
    } else if (t.kind == Tok::TemplateHead) {
      braces.push_back(true);
    } else if (t.kind == Tok::LBrace) {
      braces.push_back(false);
    } else if (t.kind == Tok::RBrace && !braces.empty()) {
      const bool substitution = braces.back();
      // In `${ {a: 1} }` the head pushes true and the inner brace pushes false. The first closing
      // brace pops false and stays an ordinary token; the second pops true and is rescanned as
      // template text. If that yields a middle part, another substitution has opened and true goes
      // back on the stack.
      braces.pop_back();
      if (substitution) {
        lexer.rescan_template_continuation(t);
        if (t.kind == Tok::TemplateMiddle) braces.push_back(true);
      }
    }
    // Must follow the rescans, which can change the kind: a closing brace that became a
    // TemplateTail ends a value, so a slash after it is a division.
    prev = t.kind;
    ++count;
  }
  return count;
}

// Returns the shortest of the rounds, since interruptions can only lengthen a run. The callback
// runs once per round, so whatever it accumulates is counted that many times. With zero rounds the
// huge starting value comes back.
template <class F>
double best_seconds(int rounds, F&& f) {
  double best = 1e100;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: korvo_js_parse PATH...\n";
    return 2;
  }
  std::vector<fs::path> paths;
  for (int i = 1; i < argc; ++i) {
    if (!collect(argv[i], paths)) {
      std::cerr << "korvo_js_parse: cannot read " << argv[i] << "\n";
      return 2;
    }
  }
  // Sorting puts equal paths side by side, as unique requires, and fixes the order of the files.
  // It drops a file reached twice, as with the arguments src and src/a.ts. Paths are compared as
  // written, so ./src/a.ts and src/a.ts remain two entries.
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());

  std::vector<Source> sources;
  size_t bytes = 0;
  for (const fs::path& p : paths) {
    std::ifstream in(p, std::ios::binary);
    if (!in) {
      std::cerr << "korvo_js_parse: cannot read " << p.string() << "\n";
      return 2;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    // The dereference relies on collect, which admits only paths that have a source type.
    sources.push_back({p.string(), buffer.str(), *source_type_for_path(p.string())});
    bytes += sources.back().text.size();
  }

  // Counts errors in a pass of its own, outside the timings. The list of files stops at 20
  // entries, while the error count goes on.
  size_t errors = 0;
  std::vector<std::string> error_files;
  for (const Source& s : sources) {
    ParseResult r = parse(s.text, s.type);
    if (!r.errors.empty()) {
      errors += r.errors.size();
      if (error_files.size() < 20) error_files.push_back(s.path);
    }
  }

  // Sums tokens, nodes and symbols over all rounds. The total has no meaning as a number: it gives
  // the timed work a visible use and decides the exit code at the end.
  size_t tokens = 0;
  const double lex = best_seconds(3, [&] {
    for (const Source& s : sources) tokens += lex_all(s);
  });
  const double parsing = best_seconds(3, [&] {
    for (const Source& s : sources) {
      ParseResult r = parse(s.text, s.type);
      tokens += r.program->nodes.size();
    }
  });
  const double semantic = best_seconds(3, [&] {
    for (const Source& s : sources) {
      ParseResult r = parse(s.text, s.type);
      Semantic sem = Semantic::analyze(*r.program);
      tokens += sem.symbol_count();
    }
  });

  // Uses megabytes of 1,000,000 bytes and rounds to one decimal: 12,000,000 bytes in 0.08 seconds
  // give 150. A time of zero yields 0 instead of a division by zero.
  auto mbs = [&](double seconds) {
    const double v = seconds > 0 ? bytes / 1e6 / seconds : 0;
    return std::round(v * 10) / 10;
  };
  nlohmann::ordered_json out;
  out["files"] = sources.size();
  out["bytes"] = bytes;
  out["errors"] = errors;
  out["errorFiles"] = error_files;
  out["lexMBs"] = mbs(lex);
  out["parseMBs"] = mbs(parsing);
  out["semanticMBs"] = mbs(semantic);
  std::cout << out.dump() << std::endl;
  // Exits with 1 if there were sources but nothing was counted in them. Parse errors do not affect
  // the exit code, and an empty set of files succeeds.
  return tokens == 0 && !sources.empty() ? 1 : 0;
}
