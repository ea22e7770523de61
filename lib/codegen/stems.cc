#include "lib/codegen/stems.h"

#include "lib/shared/text.h"
#include "lib/shared/unique_names.h"

namespace korvo::codegen {

StemTable pattern_stems(const config::UserConfig& config) {
  FileStems stems;
  StemTable out;
  for (const auto& [name, pattern] : config.patterns) out.emplace(name, stems.stem(name));
  return out;
}

RecipeStems recipe_stems(const config::UserConfig& config) {
  FileStems stems;
  RecipeStems out;
  for (const auto& [name, recipe] : config.theme.recipes) out.recipes.emplace(name, stems.stem(name));
  // FileStems answers a name it has seen with the same stem; a slot recipe
  // named like a recipe is asked under a key no recipe name can take.
  for (const auto& [name, recipe] : config.theme.slot_recipes) {
    out.slot_recipes.emplace(name,
                             out.recipes.contains(name) ? stems.stem(std::string(1, '\0') + name) : stems.stem(name));
  }
  return out;
}

StemTable theme_stems(const config::UserConfig& config) {
  FileStems stems;
  StemTable out;
  for (const auto& [name, theme] : config.themes) out.emplace(name, stems.stem(name));
  return out;
}

std::string stem_of(const StemTable& table, std::string_view name) {
  const auto it = table.find(name);
  return it != table.end() ? it->second : kebab_case(name);
}

}  // namespace korvo::codegen
