/*
 * Builds the CSS statements that put cascade layers in order, finds and cuts such statements in
 * arbitrary CSS, and copies single layers out of a sheet by byte range. Statement text is put
 * together from a LayerNames table, so custom names take the same route as the defaults. Removal
 * works on the ranges of the finder, which walks the text once with CssScanner. LayerTree holds
 * dotted names as nodes that refer to each other by index, and list_layer_paths flattens it into
 * precedence order with a stack of its own.
 */
#include "lib/stylesheet/layers.h"

#include <algorithm>

#include "lib/shared/text.h"
#include "lib/stylesheet/css_syntax.h"

namespace korvo::stylesheet {
namespace {

constexpr std::string_view kLayerKeyword = "@layer";
constexpr std::string_view kContinuation = ",\n       ";  // aligns with the first name

// UTF-8 continuation bytes have the form 10xxxxxx, so a cut before one would split a character.
// The end of the text is tested first because there is no byte to read there; a larger pos is for
// the caller to rule out.
bool is_char_boundary(std::string_view text, size_t pos) {
  return pos == text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80;
}

// Whether a piece of a statement's names list is `name` or one of its sub-layers.
bool piece_names(std::string_view piece, std::string_view name) {
  // For the name "recipes", the piece "recipes.slots" passes and "recipesx" fails, because only a
  // dot may follow the prefix.
  return piece.starts_with(name) && (piece.size() == name.size() || piece[name.size()] == '.');
}

bool names_all_required(std::string_view names, std::span<const std::string_view> required) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (true) {
    size_t comma = names.find(',', start);
    pieces.push_back(
        trim(names.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  // all_of over an empty list is true, so with nothing required each statement matches.
  return std::all_of(required.begin(), required.end(), [&](std::string_view name) {
    return std::any_of(pieces.begin(), pieces.end(), [&](std::string_view piece) { return piece_names(piece, name); });
  });
}

}  // namespace

std::string_view cascade_layer_key(CascadeLayer layer) { return kDefaultLayerNames[static_cast<size_t>(layer)]; }

// Walking kCascadeLayers instead of the selection gives canonical order and drops duplicates. No
// selection means all five layers, while an empty one yields an empty string.
std::string layer_order_statement(const LayerNames& names, std::optional<std::span<const CascadeLayer>> selection) {
  std::vector<std::string_view> picked;
  for (CascadeLayer layer : kCascadeLayers) {
    if (!selection || std::find(selection->begin(), selection->end(), layer) != selection->end()) {
      picked.push_back(layer_name(names, layer));
    }
  }
  if (picked.empty()) return {};
  std::string out(kLayerKeyword);
  out += ' ';
  for (size_t i = 0; i < picked.size(); ++i) {
    // Indexes 1 and 2 stay on the first line; 3 and 4 each start a new one.
    if (i > 0) out += i < 3 ? std::string_view(", ") : kContinuation;
    out += picked[i];
  }
  out += ';';
  return out;
}

std::string select_layer_sections(std::string_view css, const LayerRanges& ranges,
                                  std::span<const CascadeLayer> selection) {
  std::string out;
  for (CascadeLayer layer : selection) {
    const auto& range = ranges[static_cast<size_t>(layer)];
    // The bounds come first: they keep the subtraction below from wrapping and the boundary checks
    // inside the text. A range that fails is skipped and the rest are still copied.
    if (!range || range->start > range->end || range->end > css.size()) continue;
    if (!is_char_boundary(css, range->start) || !is_char_boundary(css, range->end)) continue;
    out += css.substr(range->start, range->end - range->start);
  }
  return out;
}

std::vector<ByteRange> find_layer_order_statements(std::string_view css, std::span<const std::string_view> required) {
  std::vector<ByteRange> found;
  // One scan serves every candidate: an "@layer" met while a statement's names are
  // still open would end at the same ";" or "{", so it is part of that statement.
  constexpr size_t kNone = std::string_view::npos;
  size_t open = kNone;
  CssScanner s(css);
  while (!s.done()) {
    size_t at = s.pos();
    if (s.state() == LexState::Normal && css.substr(at).starts_with(kLayerKeyword)) {
      size_t after = at + kLayerKeyword.size();
      // Whitespace must follow the keyword, which rules out "@layers" and "@layer;". A statement
      // that is already open keeps its earlier start.
      if (open == kNone && skip_unicode_whitespace(css, after) > after) open = at;
      s.skip(kLayerKeyword.size());
      continue;
    }
    int c = s.next();
    if (open == kNone) continue;
    if (c == '{') {
      open = kNone;
    } else if (c == ';') {
      size_t names_start = open + kLayerKeyword.size();
      if (names_all_required(css.substr(names_start, at - names_start), required)) {
        found.push_back({open, at + 1});
      }
      open = kNone;
    }
  }
  return found;
}

// Copies the gaps between the ranges, which works because the finder returns them in ascending
// order without overlap.
std::string remove_layer_order_statements(std::string_view css, std::span<const std::string_view> required) {
  std::string out;
  size_t copied = 0;
  for (const ByteRange& r : find_layer_order_statements(css, required)) {
    out += css.substr(copied, r.start - copied);
    copied = r.end;
  }
  out += css.substr(copied);
  return out;
}

std::string nested_layer_statement(std::string_view parent, std::span<const std::string> children, bool minify) {
  std::string prefix(parent);
  prefix += '.';
  std::string list;
  for (const std::string& child : children) {
    if (!child.starts_with(prefix)) continue;
    if (!list.empty()) list += ", ";
    list.append(child, prefix.size());
  }
  std::string out(kLayerKeyword);
  out += ' ';
  out += parent;
  out += minify ? "{" : " { ";
  out += kLayerKeyword;
  out += ' ';
  out += list;
  out += minify ? ";}" : "; }";
  return out;
}

std::array<std::string, 4> recipe_part_keys(const LayerNames& names) {
  std::string r(layer_name(names, CascadeLayer::Recipes));
  return {r + ".base", r + ".slots", r + ".variants", r + ".compound_variants"};
}

std::pair<std::string, std::string> recipe_sublayer_statements(const LayerNames& names, bool minify) {
  std::string r(layer_name(names, CascadeLayer::Recipes));
  std::string slots = r + ".slots";
  std::array<std::string, 4> parts = recipe_part_keys(names);
  std::array<std::string, 3> slot_parts = {slots + ".base", slots + ".variants", slots + ".compound_variants"};
  return {nested_layer_statement(r, parts, minify), nested_layer_statement(slots, slot_parts, minify)};
}

LayerTree::LayerTree() { nodes_.emplace_back(); }

void LayerTree::insert_layer_path(std::span<const std::string_view> names, bool declared) {
  uint32_t current = kRoot;
  bool any = false;
  for (std::string_view name : names) {
    size_t start = 0;
    while (start <= name.size()) {
      size_t dot = name.find('.', start);
      std::string_view segment =
          name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
      if (!segment.empty()) {
        any = true;
        // The root is never a child, so index 0 can stand for "not found".
        uint32_t next = 0;
        for (uint32_t child : nodes_[current].children) {
          if (nodes_[child].key == segment) {
            next = child;
            break;
          }
        }
        if (next == 0) {
          next = static_cast<uint32_t>(nodes_.size());
          nodes_.push_back(Node{std::string(segment), {}, false});
          // The parent is looked up again by index, since push_back may have moved the nodes and
          // would leave a reference dangling.
          nodes_[current].children.push_back(next);
        }
        current = next;
      }
      if (dot == std::string_view::npos) break;
      start = dot + 1;
    }
  }
  // Without a non-empty segment, current is still the root, which has no name to list and must
  // stay unmarked.
  if (any && declared) nodes_[current].declared = true;
}

void list_layer_paths(const LayerTree& tree, uint32_t node, std::vector<std::string_view>& stack,
                      std::vector<std::string>& out) {
  struct Frame {
    uint32_t node;
    size_t next;
  };
  std::vector<Frame> frames{{node, 0}};
  while (!frames.empty()) {
    // Pushing a frame may invalidate this reference, so next is advanced before the push and the
    // loop starts over right after it.
    Frame& frame = frames.back();
    const LayerTree::Node& current = tree.node(frame.node);
    if (frame.next < current.children.size()) {
      uint32_t child = current.children[frame.next++];
      stack.push_back(tree.node(child).key);
      frames.push_back({child, 0});
      continue;
    }
    // A node is listed once its children are done, because in CSS a layer's own normal styles beat
    // those of its sub-layers.
    if (current.declared) {
      std::string path;
      for (size_t i = 0; i < stack.size(); ++i) {
        if (i > 0) path += '.';
        path += stack[i];
      }
      out.push_back(std::move(path));
    }
    frames.pop_back();
    // The starting node's segment, if it has one, belongs to the caller and stays on the stack.
    if (!frames.empty()) stack.pop_back();
  }
}

}  // namespace korvo::stylesheet
