/*
 * Copies names, values and deprecations out of the dictionary into containers with a fixed order.
 * Categories are collected first and get their type names in a second pass, once the map has put
 * them in order; palettes, path values and deprecations follow. The result owns its strings.
 */
#include "lib/tokens/token_names.h"

#include <algorithm>
#include <utility>

#include "lib/config/type_data.h"
#include "lib/shared/unique_names.h"

namespace korvo::tokens {

TokenTypeData token_names_by_category(const DesignTokenDictionary& dictionary) {
  TokenTypeData out;
  for (const CategoryIndex& cat : dictionary.categories()) {
    if (cat.key_index.empty()) continue;
    const std::string name(token_category_name(cat.category));
    TokenCategoryTypeData data;
    data.name = name;
    data.values.reserve(cat.key_index.size());
    for (const auto& [key, index] : cat.key_index) data.values.emplace_back(key);
    // Sorting removes any dependence on the order in which key_index is walked.
    std::sort(data.values.begin(), data.values.end());
    out.categories.insert_or_assign(name, std::move(data));
  }
  // In name order, so that of two categories alike after case conversion
  // (my-cat, myCat) the later one takes a name of its own.
  UniqueTypeNames type_names;
  for (auto& [name, data] : out.categories) {
    data.type_name = type_names.take(name, config::token_category_type_name(name), "Token");
  }
  for (const auto& [palette, vars] : dictionary.color_palettes()) out.color_palettes.push_back(palette);

  TokenDictionary all = dictionary.token_values_and_vars();
  for (auto& [path, text] : all.values) {
    const auto var = all.vars.find(path);
    // A value equal to the path's own entry in vars is kept as an empty text, so the path itself
    // is still listed.
    if (var != all.vars.end() && var->second == text) text.clear();
    out.values.insert_or_assign(path, std::move(text));
  }

  for (const SharedText& path : dictionary.deprecated_paths()) {
    if (out.deprecated.contains(path.view())) continue;
    const DesignToken* t = dictionary.token_at_path(path.view());
    if (t != nullptr && t->deprecated_message) {
      out.deprecated.try_emplace(path.str(), t->deprecated_message->str());
    } else {
      // Also the result when no token is found at the path.
      out.deprecated.try_emplace(path.str(), true);
    }
  }
  return out;
}

}  // namespace korvo::tokens
