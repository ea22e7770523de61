/*
 * Runs the transform over snippets read from a scratch file and prints input, output, flags and
 * diagnostics for reading by eye; it asserts nothing, and an absent file gives no snippets.
 */
#include "lib/transform/test_support.h"
#include <iostream>
#include <fstream>
#include <sstream>
namespace korvo::transform::testing {
TEST(Scratch, Print) {
  std::ifstream in("/tmp/scratch_input.txt");
  std::stringstream ss; ss << in.rdbuf();
  std::string all = ss.str();
  size_t at = 0;
  while (at < all.size()) {
    size_t next = all.find("\n====\n", at);
    if (next == std::string::npos) next = all.size();
    std::string src = all.substr(at, next - at);
    TransformOptions o;
    std::string path = "/app/src/a.tsx";
    // A path line has to stand before a cx line: the checks run once, in this order, on the start
    // of what remains.
    if (src.rfind("//path:", 0) == 0) { size_t nl = src.find('\n'); path = src.substr(7, nl - 7); src = src.substr(nl + 1); }
    if (src.rfind("//cx:false", 0) == 0) { o.helper_cx = HelperCx::False; src = src.substr(src.find('\n') + 1); }
    if (src.rfind("//cx:true", 0) == 0) { o.helper_cx = HelperCx::True; src = src.substr(src.find('\n') + 1); }
    TransformResult r = run(src, o, path);
    std::cout << "---- IN\n" << src << "\n---- OUT (changed " << r.changed << " bailed " << r.bailed << " cx " << r.needs_cx << " pr " << r.needs_attach_recipe << " pm " << r.needs_memo_recipe << ")\n" << r.code << "\n";
    for (auto& d : r.diagnostics) std::cout << "  diag " << d.code << ": " << d.message << "\n";
    // Six is the length of the separator; after the last snippet this passes the end and stops the
    // loop.
    at = next + 6;
  }
}
}
