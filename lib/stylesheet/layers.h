// The five cascade layers as a whole: order statements, recipe sub-layer statements,
// layer sections of a finished sheet, finding and stripping statements in any CSS,
// and the tree of dotted layer names that orders the polyfilled layers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/config/user_config.h"

namespace korvo::stylesheet {

enum class CascadeLayer : uint8_t { Reset = 0, Base = 1, Tokens = 2, Recipes = 3, Utilities = 4 };

inline constexpr std::array<CascadeLayer, 5> kCascadeLayers = {
    CascadeLayer::Reset, CascadeLayer::Base, CascadeLayer::Tokens, CascadeLayer::Recipes, CascadeLayer::Utilities};

// "reset", "base", "tokens", "recipes", "utilities".
std::string_view cascade_layer_key(CascadeLayer layer);

// The CSS names of the five layers, indexed by CascadeLayer.
using LayerNames = std::array<std::string_view, 5>;
inline constexpr LayerNames kDefaultLayerNames = config::kDefaultLayerNames;

inline std::string_view layer_name(const LayerNames& names, CascadeLayer layer) {
  return names[static_cast<size_t>(layer)];
}

struct ByteRange {
  size_t start = 0;
  size_t end = 0;  // exclusive
  bool operator==(const ByteRange&) const = default;
};

// The byte range of each written layer's section in a sheet, indexed by CascadeLayer.
using LayerRanges = std::array<std::optional<ByteRange>, 5>;

// "@layer a, b, c;" for the selected layers (all when none is given) in canonical
// order; four or five names continue on lines indented to the first name.
std::string layer_order_statement(const LayerNames& names, std::optional<std::span<const CascadeLayer>> selection);

// The sections of the selected layers, in the selection's order, cut out of `css`.
std::string select_layer_sections(std::string_view css, const LayerRanges& ranges,
                                  std::span<const CascadeLayer> selection);

// The layer order statements (not blocks) outside strings and comments that name
// every required layer, exactly or through a dotted sub-layer; all statements when
// none is required. An "@layer" inside the names of an earlier statement belongs to it.
std::vector<ByteRange> find_layer_order_statements(std::string_view css, std::span<const std::string_view> required);
std::string remove_layer_order_statements(std::string_view css, std::span<const std::string_view> required);

// "@layer parent { @layer a, b; }" for the children under "parent.".
std::string nested_layer_statement(std::string_view parent, std::span<const std::string> children, bool minify);
// The statements that order the recipes layer's sub-layers and its slots' sub-layers.
std::pair<std::string, std::string> recipe_sublayer_statements(const LayerNames& names, bool minify);
// "R.base", "R.slots", "R.variants", "R.compound_variants" for the recipes layer R.
std::array<std::string, 4> recipe_part_keys(const LayerNames& names);

// A tree of dotted layer names; children keep insertion order. Nodes live in one
// vector so that a deep tree costs no recursion to build, list or free.
class LayerTree {
 public:
  static constexpr uint32_t kRoot = 0;

  LayerTree();
  // Walks (and creates) the path of the non-empty segments of the names, split at ".";
  // with `declared`, marks its last node declared.
  void insert_layer_path(std::span<const std::string_view> names, bool declared);

  struct Node {
    std::string key;
    std::vector<uint32_t> children;
    bool declared = false;
  };
  const Node& node(uint32_t id) const { return nodes_[id]; }

 private:
  std::vector<Node> nodes_;
};

// Appends the dotted path of every declared node under `node` after the paths of its
// declared descendants, siblings in insertion order: the layers lowest precedence first.
// `stack` holds the segments of `node`'s own path (empty for the root).
void list_layer_paths(const LayerTree& tree, uint32_t node, std::vector<std::string_view>& stack,
                      std::vector<std::string>& out);

}  // namespace korvo::stylesheet
