// The file stems of named modules and files (patterns, recipes, themes):
// kebab case, made unique per set the way the CSS writers make recipe and
// theme file names unique, so that two names never share one file.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "lib/config/user_config.h"

namespace korvo::codegen {

using StemTable = std::map<std::string, std::string, std::less<>>;

// Pattern name -> stem, over every configured pattern.
StemTable pattern_stems(const config::UserConfig& config);
// Recipes and slot recipes share the recipes folder, so one set of stems
// covers both (a recipe and a slot recipe of one name get two).
struct RecipeStems {
  StemTable recipes;
  StemTable slot_recipes;
};
RecipeStems recipe_stems(const config::UserConfig& config);
// Theme name -> stem.
StemTable theme_stems(const config::UserConfig& config);

// The stem of `name` in `table`, or its kebab case when the table lacks it.
std::string stem_of(const StemTable& table, std::string_view name);

}  // namespace korvo::codegen
