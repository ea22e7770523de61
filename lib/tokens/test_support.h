// Small builders for the token tests: token trees read from JSON text, and
// token records made by hand.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/config/token_reader.h"
#include "lib/tokens/token.h"

namespace korvo::tokens::testing {

// A category tree read as the configuration reader reads it.
template <class V>
config::TokenMap<V> tree(std::string_view json) {
  auto parsed = parse_json(json);
  EXPECT_TRUE(parsed.ok()) << json;
  if (!parsed.ok()) return {};
  auto read = config::read_token_map<V>(*parsed);
  EXPECT_TRUE(read.ok()) << (read.ok() ? "" : read.error().message);
  return read.ok() ? std::move(*read) : config::TokenMap<V>{};
}

template <class V>
config::TokenMap<config::SemanticValue<V>> semantic_tree(std::string_view json) {
  return tree<config::SemanticValue<V>>(json);
}

// A record as push_token makes it, from a dotted position.
inline DesignToken token(std::string_view dotted, std::string_view value,
                         std::optional<std::string_view> condition = std::nullopt) {
  const std::vector<std::string_view> segments = split_token_path(dotted);
  std::vector<DesignToken> out;
  TokenBuildContext context;
  TokenMeta meta;
  const JoinedTokenName name = join_token_segments(segments);
  meta.is_default = name.had_default;
  push_token(out, context, name, value, parse_token_category(segments[0]), condition, &meta);
  return out[0];
}

}  // namespace korvo::tokens::testing
