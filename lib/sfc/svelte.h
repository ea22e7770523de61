// Svelte components: the script blocks and the expression part of every brace
// expression (text, attributes, block headers, tags) kept at their offsets.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/sfc/markup.h"

namespace korvo::sfc {

std::string lower_svelte(std::string_view source, const MarkupBlockLists& blocks);

std::vector<size_t> top_level_word_positions(std::string_view text, size_t from, size_t to,
                                             std::initializer_list<std::string_view> words);
std::optional<size_t> find_top_level_punct(std::string_view text, size_t from, size_t to, char punct);
// The block word after optional whitespace at `from` (possibly empty), and the offset after it.
std::pair<std::string_view, size_t> read_block_word(std::string_view text, size_t from, size_t to);

}  // namespace korvo::sfc
