// Writes whole sheets from atoms, conditions and global styles taken from arbitrary
// input, in every writer mode: nothing may crash, and every sheet must stay balanced
// (no text from the input may close or open a block of its own).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "lib/config/config_reader.h"
#include "lib/encoder/atom.h"
#include "lib/shared/json.h"
#include "lib/stylesheet/css_syntax.h"
#include "lib/stylesheet/outputs.h"

using namespace korvo;
using namespace korvo::stylesheet;

namespace {

// Aborts instead of using assert, so a broken rule still stops the fuzzer when NDEBUG is defined.
void check(bool ok) {
  if (!ok) std::abort();
}

// Feeds the text through the scanner and counts braces as they come. Testing each close at once
// matters: "a{}}{" has equal counts, but its second close takes depth from 0 to -1 and aborts
// there.
void check_balanced(std::string_view css) {
  CssScanner s(css);
  long depth = 0;
  while (!s.done()) {
    int c = s.next();
    if (c == '{') ++depth;
    if (c == '}') check(--depth >= 0);
  }
  // Equal counts are not enough: the scanner must also have ended in its Normal state.
  check(depth == 0 && s.state() == LexState::Normal);
}

// Parsed on the first call and shared by later runs, which copy it before changing anything. Both
// results are dereferenced directly, so the JSON must stay one the reader accepts.
const config::UserConfig& base_config() {
  static const config::UserConfig config = [] {
    auto json = parse_json(R"j({
      "conditions": {"hover": "&:hover", "dark": ".dark &", "group": {"&:is(.g)": {"@media (x)": "@slot"}}},
      "theme": {"breakpoints": {"md": "48rem"},
                "tokens": {"colors": {"red": {"value": "#f00"}}, "sizes": {"s": {"value": "1px"}}},
                "keyframes": {"fade": {"to": {"opacity": 1}}}},
      "themes": {"ocean": {"tokens": {"colors": {"red": {"value": "#00f"}}}}},
      "utilities": {"color": {"values": "colors"}, "margin": {"values": "sizes", "layer": "spacing"}},
      "globalVars": {"--a": {"syntax": "<length>", "inherits": false, "initialValue": "0px"}},
      "preflight": true
    })j");
    return std::move(*config::read_user_config(std::move(*json)));
  }();
  return config;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> pieces;
  size_t start = 0;
  // Splits at byte 0x01 into at most 64 views of the input. Without a separator the whole input is
  // one piece; whatever follows the 64th separator is dropped.
  while (pieces.size() < 64) {
    size_t cut = text.find('\x01', start);
    pieces.push_back(text.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start));
    if (cut == std::string_view::npos) break;
    start = cut + 1;
  }
  static const char* kProperties[] = {"color", "margin", "animation", "textStyle", "--x", "width"};
  std::vector<encoder::Atom> atoms;
  // Pieces go in pairs, condition then value, and i stays even, so i / 2 numbers the atom. For i =
  // 8 the property is "--x" (index 4), the value is a str, no "_hover" is added, and the last flag
  // is true because 8 % 5 = 3.
  for (size_t i = 0; i + 1 < pieces.size(); i += 2) {
    encoder::AtomConditions conditions;
    if (!pieces[i].empty()) conditions.emplace_back(pieces[i]);
    if (i % 4 == 2) conditions.emplace_back("_hover");
    encoder::AtomValue value = i % 6 == 4 ? encoder::AtomValue::num(std::string(pieces[i + 1]))
                                          : encoder::AtomValue::str(std::string(pieces[i + 1]));
    atoms.push_back(encoder::make_atom(kProperties[(i / 2) % 6], std::move(value), std::move(conditions), i % 5 == 3));
  }
  config::UserConfig config = base_config();
  if (!pieces.empty()) {
    Json style = Json::object();
    style["color"] = std::string(pieces.back());
    style[std::string(pieces.front())] = Json::object({{"margin", std::string(pieces.back())}});
    config.global_css = Json::object({{std::string(pieces.front()), style}});
  }
  EncodedRecipes recipes;
  if (pieces.size() > 2) {
    EncodedRecipeGroup g;
    g.recipe = "button";
    g.class_name = std::string(pieces[1]);
    g.conditions.emplace_back(pieces[2]);
    g.entries.push_back(encoder::ordered_atom(
        atoms.empty() ? encoder::make_atom("color", encoder::AtomValue::str("red"), {}, false) : atoms.front(), 0));
    recipes.variants.push_back(std::move(g));
  }
  // inputs points at config and recipes, so both must outlive the last use of it below.
  StylesheetInputs inputs;
  inputs.config = &config;
  inputs.atoms = atoms;
  inputs.recipes = &recipes;
  // Mode 0 is plain, 1 minifies, 2 polyfills; the two options are never set together here.
  for (int mode = 0; mode < 3; ++mode) {
    StylesheetOptions options;
    options.minify = mode == 1;
    options.polyfill = mode == 2;
    CssOutput out = emit_css(inputs, options);
    check_balanced(out.css);
    for (const auto& range : out.layer_ranges) {
      if (range) check(range->start <= range->end && range->end <= out.css.size());
    }
  }
  SplitCssOutput split = split_css(inputs, StylesheetOptions{});
  // Each file must balance alone: a block may not open in one and close in another.
  for (const CssFile& file : split.files) check_balanced(file.css);
  return 0;
}
