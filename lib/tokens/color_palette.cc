#include "lib/tokens/color_palette.h"

#include <algorithm>

#include "absl/container/flat_hash_map.h"

namespace korvo::tokens {
namespace {

constexpr std::string_view kVirtualRoot = "colors.colorPalette";

// A colour record that can belong to a palette, with its path cut into
// segments. Views point into the record's path.
struct PaletteSource {
  size_t index = 0;
  std::vector<std::string_view> segments;
  bool qualifies = false;

  size_t depth() const { return segments.size() <= 3 ? 1 : segments.size() - 2; }
  // s1 .. sk joined with "."; a view into the path.
  std::string_view prefix(size_t k) const {
    const char* begin = segments[1].data();
    const char* end = segments[k].data() + segments[k].size();
    return std::string_view(begin, static_cast<size_t>(end - begin));
  }
  std::string_view whole_key() const { return prefix(segments.size() - 1); }
};

// Calls f on the name and on every beginning of it that ends before a ".".
template <class F>
void for_each_dotted_beginning(std::string_view name, F&& f) {
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '.') f(name.substr(0, i));
  }
  f(name);
}

bool matches_any(std::string_view text, const std::vector<std::string>& patterns) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& p) { return matches_palette_pattern(text, p); });
}

std::string dashed(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '.', '-');
  return out;
}

}  // namespace

bool matches_palette_pattern(std::string_view text, std::string_view pattern) {
  size_t p = 0, t = 0;
  size_t star_p = std::string_view::npos, star_t = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star_p = p++;
      star_t = t;
    } else if (star_p != std::string_view::npos) {
      t = ++star_t;
      p = star_p + 1;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

void filter_token_paths(absl::flat_hash_set<std::string_view>& names, const std::vector<std::string>& patterns) {
  if (patterns.empty()) return;
  for (auto it = names.begin(); it != names.end();) {
    bool excluded = false;
    for_each_dotted_beginning(*it, [&](std::string_view part) { excluded = excluded || matches_any(part, patterns); });
    if (excluded) {
      names.erase(it++);
    } else {
      ++it;
    }
  }
}

std::optional<ColorPalettes> build_color_palettes(std::vector<DesignToken>& tokens,
                                                  const config::ColorPaletteOptions& options,
                                                  const TokenBuildContext& context) {
  std::vector<PaletteSource> sources;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const DesignToken& t = tokens[i];
    if (!t.category.is(TokenCategoryId::kColors) || token_flag(t, kExtIsVirtual)) continue;
    PaletteSource s;
    s.index = i;
    s.segments = split_token_path(t.path.view());
    s.qualifies = s.segments.size() >= 2 && s.segments[0] == "colors" && s.segments[1] != "colorPalette";
    if (s.qualifies || (s.segments.size() >= 3 && token_flag(t, kExtIsDefault))) sources.push_back(std::move(s));
  }

  // 1. Candidates.
  absl::flat_hash_set<std::string_view> palettes;
  for (const PaletteSource& s : sources) {
    if (s.qualifies) {
      for (size_t k = 1; k <= s.depth(); ++k) palettes.insert(s.prefix(k));
    }
    if (s.segments.size() >= 3 && token_flag(tokens[s.index], kExtIsDefault)) palettes.insert(s.whole_key());
  }
  // 2. Include: a kept name keeps every name above it.
  if (!options.include.empty()) {
    absl::flat_hash_set<std::string_view> kept;
    for (const std::string_view name : palettes) {
      if (!matches_any(name, options.include)) continue;
      for_each_dotted_beginning(name, [&](std::string_view part) { kept.insert(part); });
    }
    palettes = std::move(kept);
  }
  // 3. Exclude: a dropped name drops every name below it.
  filter_token_paths(palettes, options.exclude);

  // 5. Entries, in token order; one record per path takes part. A virtual
  // path is "colors.colorPalette" + the source path after the palette name,
  // so the virtual tokens are keyed by that suffix, a view into the path.
  struct Entry {
    std::string_view palette;
    uint32_t virtual_slot;
    size_t source;
  };
  std::vector<Entry> entries;
  absl::flat_hash_set<std::string_view> seen;
  absl::flat_hash_map<std::string_view, uint32_t> slot_of;  // suffix -> virtual slot
  std::vector<std::string_view> suffixes;
  std::vector<std::string> variables;
  const auto slot_for = [&](std::string_view suffix) {
    const auto [it, inserted] = slot_of.try_emplace(suffix, static_cast<uint32_t>(suffixes.size()));
    if (inserted) {
      suffixes.push_back(suffix);
      variables.push_back(token_css_var_name(dashed(std::string(kVirtualRoot) + std::string(suffix)), context.prefix(),
                                             context.hash_css_vars));
    }
    return it->second;
  };
  std::vector<size_t> depths;
  for (const PaletteSource& s : sources) {
    if (!s.qualifies) continue;
    depths.clear();
    for (size_t k = 1; k <= s.depth(); ++k) {
      if (palettes.contains(s.prefix(k))) depths.push_back(k);
    }
    if (depths.empty()) continue;
    DesignToken& token = tokens[s.index];
    if (!seen.insert(token.path.view()).second) continue;
    const bool default_palette =
        token_flag(token, kExtIsDefault) && s.segments.size() >= 3 && palettes.contains(s.whole_key());
    const std::string_view path = token.path.view();
    for (const size_t k : depths) {
      const std::string_view suffix =
          path.substr(static_cast<size_t>(s.prefix(k).data() + s.prefix(k).size() - path.data()));
      entries.push_back(Entry{s.prefix(k), slot_for(suffix), s.index});
      if (k == 1 && default_palette) entries.push_back(Entry{s.whole_key(), slot_for(std::string_view()), s.index});
    }
    const std::string_view palette = s.prefix(s.depth());
    set_token_extension(token, kExtColorPalette,
                        token.path.slice(static_cast<size_t>(palette.data() - path.data()), palette.size()));
  }

  // 7. The map, read before the virtual tokens grow the list (entries hold
  // views into the sources' paths).
  std::optional<ColorPalettes> result;
  if (!entries.empty()) {
    result.emplace();
    for (const Entry& e : entries) {
      auto it = result->find(e.palette);
      if (it == result->end()) it = result->emplace(std::string(e.palette), ColorPaletteVars()).first;
      it->second.insert_or_assign(variables[e.virtual_slot], tokens[e.source].var_ref.str());
    }
  }

  // 6. Virtual tokens, sorted by path, made directly: they are not counted.
  std::vector<uint32_t> order(suffixes.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return suffixes[a] < suffixes[b]; });
  tokens.reserve(tokens.size() + order.size());
  for (const uint32_t slot : order) {
    const std::string vp = std::string(kVirtualRoot) + std::string(suffixes[slot]);
    DesignToken& t = tokens.emplace_back();
    t.category = TokenCategoryId::kColors;
    t.path = SharedText(vp);
    t.var_ref = SharedText("var(" + variables[slot] + ")");
    t.value = t.var_ref;
    set_token_extension(t, kExtIsVirtual, "true");
  }
  return result;
}

}  // namespace korvo::tokens
