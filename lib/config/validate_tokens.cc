#include "lib/config/validate_tokens.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "lib/shared/limits.h"
#include "lib/shared/str_cat.h"
#include "lib/shared/text.h"

namespace korvo::config {
namespace {

void report(Diagnostics& diagnostics, std::string_view code, std::string message) {
  diagnostics.push_back(Diagnostic::warning(std::string(code), std::move(message)));
}

bool has_value_member(const Json& node) { return node.is_object() && node.contains("value"); }

// The text searched for references: scalars as JSON prints them (strings
// bare), arrays and objects as their element or member-value texts joined
// by one space.
void append_value_text(const Json& value, std::string& out, uint32_t& depth) {
  switch (value.type()) {
    case Json::value_t::string: out += value.get_ref<const std::string&>(); return;
    case Json::value_t::array:
    case Json::value_t::object: {
      DepthGuard guard(depth);
      if (guard.exceeded()) return;
      bool first = true;
      for (const Json& child : value) {
        if (!first) out += ' ';
        first = false;
        append_value_text(child, out, depth);
      }
      return;
    }
    default: out += value.dump(-1, ' ', false, Json::error_handler_t::replace); return;
  }
}

// True when `value`, or anything nested in it, is an object with a `value`.
bool holds_nested_value(const Json& value) {
  std::vector<const Json*> stack{&value};
  while (!stack.empty()) {
    const Json* v = stack.back();
    stack.pop_back();
    if (!v->is_structured()) continue;
    if (has_value_member(*v)) return true;
    for (const Json& child : *v) stack.push_back(&child);
  }
  return false;
}

// Every "{...}" of the text that names a token path, without its "/" modifier.
void collect_references(std::string_view text, absl::btree_set<std::string>& out) {
  size_t pos = 0;
  while (true) {
    const size_t open = text.find('{', pos);
    if (open == std::string_view::npos) return;
    const size_t close = text.find('}', open + 1);
    if (close == std::string_view::npos) return;
    pos = close + 1;
    const std::string_view candidate = trim(text.substr(open + 1, close - open - 1));
    if (candidate.empty() || candidate.front() == '#' || candidate.find('(') != std::string_view::npos) continue;
    out.emplace(candidate.substr(0, candidate.find('/')));
  }
}

// Every ".DEFAULT" removed: colors.brand.DEFAULT is also colors.brand.
std::string without_default(std::string_view dotted) {
  constexpr std::string_view kDefault = ".DEFAULT";
  std::string out;
  size_t pos = 0;
  for (size_t at = dotted.find(kDefault); at != std::string_view::npos; at = dotted.find(kDefault, pos)) {
    out += dotted.substr(pos, at - pos);
    pos = at + kDefault.size();
  }
  out += dotted.substr(pos);
  return out;
}

void check_token(const Json& node, const std::vector<std::string_view>& path, std::string_view tree_name,
                 TokenIndex& index, Diagnostics& diagnostics) {
  std::string dotted = join(path, ".");
  index.origins.insert_or_assign(dotted, std::string(tree_name));
  std::optional<std::string> brace_text;
  if (node.is_string()) {
    const auto& s = node.get_ref<const std::string&>();
    if (s.find('{') != std::string::npos && s.find('}') != std::string::npos) brace_text = s;
  }
  if (dotted.find(".DEFAULT") != std::string::npos) index.values.insert_or_assign(without_default(dotted), brace_text);
  index.values.insert_or_assign(dotted, std::move(brace_text));

  for (std::string_view key : path) {
    if (key.find(' ') != std::string_view::npos) {
      report(diagnostics, "config_token_key_contains_space",
             cat("Token key must not contain spaces: `theme.", tree_name, ".", dotted, "`"));
      return;
    }
  }
  const auto value = node.is_object() ? node.find("value") : node.end();
  if (value == node.end()) {
    report(diagnostics, "config_token_missing_value",
           cat("Token must contain 'value': `theme.", tree_name, ".", dotted, "`"));
    return;
  }
  if (tree_name == "semanticTokens" && holds_nested_value(*value)) {
    report(diagnostics, "config_token_nested_value",
           cat("You used `value` twice resulting in an invalid token `theme.tokens.", dotted, ".value.value`"));
  }

  std::string text;
  uint32_t depth = 0;
  append_value_text(*value, text, depth);
  absl::btree_set<std::string> refs;
  collect_references(text, refs);
  if (refs.empty()) return;
  auto& entry = index.references[dotted];
  entry.insert(refs.begin(), refs.end());
}

// The reference graph with every path interned, so that the search from each
// token runs on integers.
struct RefGraph {
  struct Node {
    bool defined = false;                  // a key of `values`
    std::optional<std::string_view> text;  // a string value with braces that names no referring token
    std::vector<uint32_t> refs;            // ascending by path
  };
  std::vector<std::string_view> paths;
  std::vector<Node> nodes;
  absl::flat_hash_map<std::string_view, uint32_t> ids;

  uint32_t intern(std::string_view path) {
    auto [it, inserted] = ids.try_emplace(path, static_cast<uint32_t>(paths.size()));
    if (inserted) {
      paths.push_back(path);
      nodes.emplace_back();
    }
    return it->second;
  }
};

RefGraph build_graph(const TokenIndex& index) {
  RefGraph g;
  for (const auto& [path, brace_text] : index.values) {
    const uint32_t id = g.intern(path);
    g.nodes[id].defined = true;
    if (brace_text && !index.references.contains(*brace_text)) g.nodes[id].text = *brace_text;
  }
  for (const auto& [path, refs] : index.references) {
    const uint32_t id = g.intern(path);
    std::vector<uint32_t> ids;
    ids.reserve(refs.size());
    for (const auto& ref : refs) ids.push_back(g.intern(ref));
    g.nodes[id].refs = std::move(ids);
  }
  return g;
}

}  // namespace

void validate_tokens(const Json& tree, std::string_view tree_name, TokenIndex& index, Diagnostics& diagnostics) {
  if (!tree.is_object()) return;
  std::vector<std::string_view> path;
  if (has_value_member(tree)) {
    check_token(tree, path, tree_name, index, diagnostics);
    return;
  }
  struct Frame {
    Json::const_iterator it;
    Json::const_iterator end;
  };
  std::vector<Frame> stack{{tree.cbegin(), tree.cend()}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.it == top.end) {
      stack.pop_back();
      if (!path.empty()) path.pop_back();
      continue;
    }
    const std::string& key = top.it.key();
    const Json& child = top.it.value();
    ++top.it;
    path.push_back(key);
    if (child.is_object() && !child.contains("value")) {
      stack.push_back({child.cbegin(), child.cend()});  // a group: its key stays on the path
      continue;
    }
    check_token(child, path, tree_name, index, diagnostics);
    path.pop_back();
  }
}

namespace {

// The strongly connected components of the reference graph (Tarjan's
// algorithm, without recursion): `component[n]` numbers the component of
// node n. A component of two or more nodes, or one whose node refers to
// itself, is a cycle.
std::vector<uint32_t> reference_components(const RefGraph& g) {
  constexpr uint32_t kNone = UINT32_MAX;
  const size_t n = g.nodes.size();
  std::vector<uint32_t> order(n, kNone), low(n, 0), component(n, kNone);
  std::vector<uint32_t> stack;
  struct Frame {
    uint32_t node;
    size_t next_ref;
  };
  std::vector<Frame> frames;
  uint32_t counter = 0, components = 0;
  for (uint32_t root = 0; root < n; ++root) {
    if (order[root] != kNone) continue;
    frames.push_back({root, 0});
    order[root] = low[root] = counter++;
    stack.push_back(root);
    while (!frames.empty()) {
      Frame& f = frames.back();
      const std::vector<uint32_t>& refs = g.nodes[f.node].refs;
      if (f.next_ref < refs.size()) {
        const uint32_t to = refs[f.next_ref++];
        if (order[to] == kNone) {
          order[to] = low[to] = counter++;
          stack.push_back(to);
          frames.push_back({to, 0});
        } else if (component[to] == kNone) {
          low[f.node] = std::min(low[f.node], order[to]);
        }
        continue;
      }
      const uint32_t node = f.node;
      frames.pop_back();
      if (!frames.empty()) low[frames.back().node] = std::min(low[frames.back().node], low[node]);
      if (low[node] != order[node]) continue;
      uint32_t member;
      do {
        member = stack.back();
        stack.pop_back();
        component[member] = components;
      } while (member != node);
      ++components;
    }
  }
  return component;
}

}  // namespace

// Each token's own references are checked, and each cycle is reported once,
// from its first token by path: the whole graph is walked a fixed number of
// times, so long chains and cycles cost no more than their length.
void check_token_references(const TokenIndex& index, Diagnostics& diagnostics) {
  RefGraph g = build_graph(index);
  const std::vector<uint32_t> component = reference_components(g);
  // Per component, its first token by path and the first token by path that
  // refers to it; none where the component is no cycle.
  constexpr uint32_t kNone = UINT32_MAX;
  std::vector<uint32_t> first(g.nodes.size(), kNone), closing(g.nodes.size(), kNone);
  for (const auto& [t_path, refs] : index.references) {
    const uint32_t t = g.ids.at(t_path);
    if (first[component[t]] == kNone) first[component[t]] = t;
  }
  for (const auto& [p_path, refs] : index.references) {
    const uint32_t p = g.ids.at(p_path);
    const uint32_t head = first[component[p]];
    if (closing[component[p]] != kNone) continue;
    for (uint32_t ref : g.nodes[p].refs) {
      if (ref == head) {
        closing[component[p]] = p;
        break;
      }
    }
  }
  for (const auto& [t_path, refs] : index.references) {
    const uint32_t t = g.ids.at(t_path);
    if (refs.contains(t_path)) {
      report(diagnostics, "config_token_self_reference", cat("Self token reference: `", t_path, "`"));
    }
    auto origin = index.origins.find(t_path);
    const std::string_view tree_name = origin == index.origins.end() ? "tokens" : std::string_view(origin->second);
    for (uint32_t p : g.nodes[t].refs) {
      const RefGraph::Node& node = g.nodes[p];
      if (!node.defined) {
        report(diagnostics, "config_token_missing_reference",
               cat("Missing token: `", g.paths[p], "` used in `theme.", tree_name, ".", t_path, "`"));
      } else if (node.text) {
        report(diagnostics, "config_token_unknown_reference",
               cat("Unknown token reference: `", g.paths[p], "` used in `", *node.text, "`"));
      }
    }
    const uint32_t c = component[t];
    if (first[c] == t && closing[c] != kNone) {
      report(diagnostics, "config_token_circular_reference",
             cat("Circular token reference: `", t_path, "` -> `", g.paths[closing[c]], "` -> ... -> `", t_path, "`"));
    }
  }
}

}  // namespace korvo::config
