#include "lib/config/validate_tokens.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "lib/shared/str_cat.h"
#include "lib/shared/limits.h"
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
    case Json::value_t::string:
      out += value.get_ref<const std::string&>();
      return;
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
    default:
      out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
      return;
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
           cat("You used `value` twice resulting in an invalid token `theme.tokens.", dotted,
                        ".value.value`"));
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

void check_token_references(const TokenIndex& index, Diagnostics& diagnostics) {
  RefGraph g = build_graph(index);
  std::vector<uint32_t> visited(g.nodes.size(), 0);
  uint32_t epoch = 0;
  std::vector<uint32_t> stack;
  for (const auto& [t_path, refs] : index.references) {
    const uint32_t t = g.ids.at(t_path);
    if (refs.contains(t_path)) {
      report(diagnostics, "config_token_self_reference", cat("Self token reference: `", t_path, "`"));
    }
    auto origin = index.origins.find(t_path);
    const std::string_view tree_name = origin == index.origins.end() ? "tokens" : std::string_view(origin->second);

    // The search starts at the token itself: its own key may hold a "/" (a
    // size named 1/2), and only the references were cut at their modifier.
    ++epoch;
    stack.clear();
    stack.push_back(t);
    while (!stack.empty()) {
      const uint32_t p = stack.back();
      stack.pop_back();
      if (visited[p] == epoch) continue;
      visited[p] = epoch;
      const RefGraph::Node& node = g.nodes[p];
      if (!node.defined) {
        report(diagnostics, "config_token_missing_reference",
               cat("Missing token: `", g.paths[p], "` used in `theme.", tree_name, ".", t_path, "`"));
        continue;
      }
      if (node.text) {
        report(diagnostics, "config_token_unknown_reference",
               cat("Unknown token reference: `", g.paths[p], "` used in `", *node.text, "`"));
      }
      for (uint32_t ref : node.refs) {
        if (ref == t) {
          report(diagnostics, "config_token_circular_reference",
                 cat("Circular token reference: `", t_path, "` -> `", g.paths[p], "` -> ... -> `", t_path,
                              "`"));
          break;
        }
        stack.push_back(ref);
      }
    }
  }
}

}  // namespace korvo::config
