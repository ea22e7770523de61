// The design system of the transform tests and a way to run the transform
// over a source text with it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "lib/system/test_support.h"
#include "lib/transform/lib.h"

namespace korvo::transform::testing {

// Utilities with shorthands, two conditions and a breakpoint, a pattern with
// defaults, a recipe with compound variants and a slot recipe.
inline constexpr std::string_view kConfig = R"({
  "jsxFramework": "react",
  "importMap": {"css": ["ds/css"], "recipe": ["ds/recipes"], "pattern": ["ds/patterns"], "jsx": ["ds/jsx"],
                "tokens": ["ds/tokens"]},
  "conditions": {"hover": "&:hover", "dark": "[data-theme=dark] &"},
  "utilities": {
    "padding": {"values": "spacing", "shorthand": "p"},
    "margin": {"values": "spacing", "shorthand": "m"},
    "color": {"values": "colors"},
    "backgroundColor": {"values": "colors", "shorthand": "bg"}
  },
  "patterns": {"stack": {"properties": {"gap": {"type": "token", "value": "spacing"}}, "defaultValues": {"gap": "2"},
                         "jsx": ["Stack"]}},
  "theme": {
    "breakpoints": {"md": "48rem"},
    "tokens": {"colors": {"red": {"value": "#f00"}, "blue": {"value": "#00f"}, "gray": {"value": "#888"}},
               "spacing": {"1": {"value": "4px"}, "2": {"value": "8px"}, "4": {"value": "16px"}}},
    "recipes": {"button": {"className": "button", "jsx": ["Button"], "base": {"color": "red"},
                           "variants": {"size": {"sm": {"p": "1"}, "lg": {"p": "4"}},
                                        "tone": {"solid": {"bg": "blue"}, "ghost": {"bg": "gray"}}},
                           "compoundVariants": [{"size": "lg", "tone": "solid", "css": {"m": "2"}}],
                           "defaultVariants": {"size": "sm"}}},
    "slotRecipes": {"card": {"className": "card", "slots": ["root", "title"],
                             "base": {"root": {"p": "2"}, "title": {"color": "blue"}},
                             "variants": {"tone": {"warm": {"root": {"bg": "red"}}}}}}
  }
})";

inline const system::System& fixture_system() {
  static const system::System system = system::testing::compiled(kConfig);
  return system;
}

inline TransformResult run(std::string_view source, TransformOptions options = {},
                           std::string_view path = "/app/src/a.tsx", const system::System* system = nullptr,
                           extractor::CrossFileHost* host = nullptr) {
  TransformCallbacks callbacks;
  callbacks.host = host;
  return transform_source(system ? *system : fixture_system(), path, source, options, callbacks);
}

// The output of a text that imports the usual modules first.
inline constexpr std::string_view kImports =
    "import { css, cva, sva, keyframes, positionTry, firstThatWorks } from 'ds/css';\n";

}  // namespace korvo::transform::testing
