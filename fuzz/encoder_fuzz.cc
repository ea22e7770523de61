// Any text must expand and list its token references, and any JSON value must
// walk into atoms, expand its shorthands, parse as a recipe and give class
// names and CSS values, without a crash and with every reported span inside
// the text it came from.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/config/config_reader.h"
#include "lib/encoder/encode.h"
#include "lib/recipes/recipe.h"
#include "lib/shared/json.h"
#include "lib/tokens/from_config.h"
#include "lib/utility/resolution.h"
#include "lib/utility/token_references.h"

namespace {

// Fixture dereferences the parse and read results of this text untested, so an edit that makes it
// invalid JSON or an unreadable configuration breaks every run before any input is tried. The
// utilities differ on purpose in form: one shorthand or a list of them, values named by a token
// category or given as a map, and a map entry that is itself an object.
constexpr std::string_view kConfig = R"j({
  "theme": {
    "breakpoints": {"sm": "640px", "md": "768px"},
    "tokens": {"colors": {"red": {"value": "#f00"}}, "spacing": {"1": {"value": "4px"}},
               "opacity": {"half": {"value": "0.5"}}},
    "textStyles": {"body": {"value": {"color": "{colors.red}"}}}
  },
  "conditions": {"hover": "&:hover"},
  "utilities": {
    "backgroundColor": {"shorthand": "bg", "values": "colors"},
    "padding": {"shorthand": ["p", "pad"], "values": "spacing"},
    "display": {"values": {"f": "flex", "obj": {"a": 1}}}
  }
})j";

// State shared by all inputs: one configuration, two registries built from it, and the name lists
// the encoder and the declaration calls take. The breakpoints repeat the theme's sm and md after
// base, and conditions holds the same names plus _hover, so a change to kConfig has to be carried
// over here by hand.
struct Fixture {
  korvo::config::UserConfig config;
  korvo::utility::UtilityRegistry registry;
  korvo::utility::UtilityRegistry hashed;
  korvo::utility::ConditionSet conditions = {"base", "_hover", "sm", "md"};
  std::vector<std::string> breakpoints = {"base", "sm", "md"};

  Fixture() {
    config = std::move(*korvo::config::read_user_config(std::move(*korvo::parse_json(kConfig))));
    auto tokens = korvo::tokens::token_dictionary_from_config(config).dictionary;
    registry = korvo::utility::build_utility_registry(config.utilities,
                                                      korvo::utility::utility_registry_options(config, tokens));
    // Only registry gets the composition utilities from the theme; hashed is built from
    // config.utilities alone, so the two differ in more than hashing and prefix.
    korvo::utility::register_composition_utilities(registry, config.theme);
    // The first options object was a temporary given to the first build, so a second one is made
    // here, and hash and prefix must be set before it is moved into the build.
    auto options = korvo::utility::utility_registry_options(config, tokens);
    options.hash = true;
    options.prefix = "p";
    hashed = korvo::utility::build_utility_registry(config.utilities, std::move(options));
  }
};

// Runs the token and utility lookups on one text. Their results are dropped, as a crash is what
// they are tried for; only the reference spans are compared with the text.
void check_text(const Fixture& f, std::string_view text) {
  const auto& dictionary = *f.registry.tokens;
  korvo::utility::TokenCollector collected;
  (void)korvo::utility::expand_token_references(text, dictionary, false, &collected);
  (void)korvo::utility::expand_token_references(text, dictionary, true);
  // A span is a half-open byte range that must cut out exactly its path: colors.red inside
  // {colors.red} lies at 1 to 11.
  for (const auto& span : korvo::utility::token_references_in(text, dictionary)) {
    // The order of the tests matters: once start <= end <= size holds, the subtraction can't wrap
    // and substr can't throw on a start past the end.
    if (span.start > span.end || span.end > text.size() ||
        text.substr(span.start, span.end - span.start) != span.path) {
      __builtin_trap();
    }
  }
  (void)korvo::utility::is_token_value(f.registry, text);
  (void)korvo::utility::looks_like_token_path(text);
  // The names take different routes: bg is a shorthand, padding and display are configured names,
  // textStyle is fed by the theme, and width appears nowhere in kConfig.
  for (const char* property : {"bg", "padding", "display", "textStyle", "width"}) {
    (void)korvo::utility::resolve_utility_entry(f.registry, property, text);
    (void)korvo::utility::resolve_utility_value(f.registry, property,
                                                korvo::literal::LiteralValue::string(std::string(text)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built on the first input and const afterwards, so later inputs pay nothing for it and one
  // input can't change what the next one sees.
  static const Fixture f;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check_text(f, input);

  auto json = korvo::parse_json(input);
  if (!json.ok()) return 0;
  const korvo::literal::LiteralValue value = korvo::literal::literal_from_json_value(*json);
  // Both settings of the context's last flag run, each with a fresh sink, so atoms from one pass
  // never mix with the other's.
  for (bool resolve : {false, true}) {
    const korvo::encoder::EncodeContext context{f.breakpoints, &f.registry, resolve};
    korvo::encoder::AtomSink sink{.conditions = korvo::encoder::ConditionNames::borrow(f.conditions)};
    (void)korvo::encoder::encode_atoms_with(sink, value, context);
    korvo::encoder::encode_atoms(sink, value, context);
    (void)korvo::encoder::expand_style_shorthands(context, value);
    // The sink was filled by both encode calls above, so atoms from either one are turned into
    // declarations, first plain and then hashed.
    for (const korvo::encoder::Atom& atom : sink.set) {
      // A numeric atom is stood for by the constant 1, so only its kind reaches the declaration
      // code; other atoms pass on their own text.
      const auto literal = atom.value.is_num() ? korvo::literal::LiteralValue::number(1)
                                               : korvo::literal::LiteralValue::string(std::string(atom.value.text()));
      (void)korvo::utility::atom_declaration(f.registry, f.conditions, atom.property, atom.conditions, literal,
                                             atom.important);
      (void)korvo::utility::atom_declaration(f.hashed, f.conditions, atom.property, atom.conditions, literal,
                                             atom.important);
    }
  }
  (void)korvo::utility::expand_token_references_deep(f.registry, value);
  (void)korvo::recipes::parse_recipe_cloned(value);
  (void)korvo::recipes::parse_slot_recipe_cloned(value);
  return 0;
}
