/*
 * Prepares what the stylesheet writer needs and turns condition names into the scopes that rules
 * are written under. `build_writer_context()` builds the tables from the configuration;
 * `apply_atom_conditions()` then resolves each name through `resolve_condition()`, which caches
 * the answer, and expands a seed scope by the results. Text bound for the stylesheet passes the
 * `TextGuard`, which counts refusals and turns each distinct one into a single warning. A name
 * that cannot be resolved leaves the atom without scopes.
 */
#include "lib/stylesheet/context.h"

#include <algorithm>
#include <utility>

#include "absl/hash/hash.h"
#include "lib/config/model_queries.h"
#include "lib/config/range_conditions.h"
#include "lib/shared/limits.h"
#include "lib/shared/text.h"
#include "lib/shared/utf8.h"
#include "lib/stylesheet/css_syntax.h"
#include "lib/stylesheet/selector.h"
#include "lib/utility/token_references.h"

namespace korvo::stylesheet {
namespace {

ConditionQuery convert_query(const config::ConditionQuery& query, uint32_t& depth) {
  DepthGuard guard(depth);
  if (const std::string* text = query.text()) return ConditionQuery::of_text(*text);
  std::vector<ConditionEntry> entries;
  // A block nested past the limit becomes an empty one, which yields no paths, so the recursion
  // stays bounded.
  if (guard.exceeded()) return ConditionQuery::of_block(std::move(entries));
  for (const auto& [name, inner] : *query.block()) entries.push_back(ConditionEntry{name, convert_query(inner, depth)});
  return ConditionQuery::of_block(std::move(entries));
}

// Walks the block depth first and adds one path for each entry whose text is "@slot"; other texts
// add nothing. A block "@media print" holding "&:hover" with "@slot" gives the path "@media
// print", "&:hover".
void block_paths(const ConditionQuery& block, std::vector<std::string>& prefix, Condition& out, uint32_t& depth) {
  DepthGuard guard(depth);
  if (guard.exceeded()) return;
  for (const ConditionEntry& entry : block.block) {
    if (entry.query.is_block) {
      prefix.push_back(entry.name);
      block_paths(entry.query, prefix, out, depth);
      // Restores the prefix for the next sibling, which shares the same vector.
      prefix.pop_back();
    } else if (entry.query.text == "@slot") {
      ConditionAlternative path = prefix;
      path.push_back(entry.name);
      out.push_back(std::move(path));
    }
  }
}

}  // namespace

ConditionTable condition_table(const config::UserConfig& config) {
  ConditionTable table;
  table.set_breakpoint_conditions(config.theme.breakpoint_conditions);
  for (const auto& [name, query] : config.theme.container_query_conditions) table.set_breakpoint_value(name, query);
  uint32_t depth = 0;
  for (const auto& [name, query] : config.conditions) table.set_condition(name, convert_query(query, depth));
  for (const auto& [name, theme] : config.themes) table.add_theme(name, capitalize(name).view());
  return table;
}

bool TextGuard::accept(std::string_view text, std::string_view what) {
  const CssTextFault fault = css_text_fault(text);
  if (fault == CssTextFault::None) return true;
  std::string_view why;
  switch (fault) {
    case CssTextFault::Url:
      why =
          "has a `url(` that CSS would not read as one token up to its `)` (a quote, `(`, `/*`, white space "
          "before more text or a control character inside it, or no `)`), so writing it would break the "
          "stylesheet";
      break;
    case CssTextFault::StyleEnd:
      why =
          "holds `</style` outside a string, which ends the `<style>` element of a page that inlines the "
          "stylesheet";
      break;
    default:
      why =
          "has unbalanced brackets or quotes, an unclosed comment, or a `;`, `{` or `}` of its own, so writing it "
          "would break the stylesheet";
      break;
  }
  refuse(text, what, why);
  return false;
}

bool TextGuard::accept_name(std::string_view name, std::string_view what) {
  if (!name.empty() && name != "--" && is_valid_utf8(name)) return true;
  refuse(name, what,
         name.empty()   ? "is empty, so it names nothing"
         : name == "--" ? "is reserved by CSS, so no browser reads it"
                        : "is not valid UTF-8, so it names nothing");
  return false;
}

bool TextGuard::accept_identifier(std::string_view text, std::string_view what) {
  if (is_css_identifier_text(text)) return true;
  refuse(text, what, "is no CSS identifier, so writing it would break the stylesheet");
  return false;
}

// Counts each refusal but warns only once for the same kind and text, as one text may be used by
// many rules.
void TextGuard::refuse(std::string_view text, std::string_view what, std::string_view why) {
  ++refusals_;
  std::string key(what);
  // The zero byte keeps the two parts apart, so that "a" with "bc" and "ab" with "c" get different
  // keys.
  key += '\0';
  key += text;
  if (reported_.insert(std::move(key)).second) {
    std::string message = "The ";
    message += what;
    message += " `";
    message += text;
    message += "` ";
    message += why;
    message += "; it was left out.";
    diagnostics_.push_back(Diagnostic::warning(std::string(kUnsafeCssText), std::move(message)));
  }
}

// Takes the parts of a key one by one, so no key has to be built to get a hash. The kind goes in
// as well, since values of different kinds may hold the same text.
size_t UtilityDeclarationMemo::KeyHash::hash(std::string_view property, const encoder::AtomValue& value,
                                             bool important) {
  return absl::HashOf(property, static_cast<uint8_t>(value.kind()), value.path(), value.text(), value.as_bool(),
                      important);
}

const UtilityDeclarationMemo::Answer* UtilityDeclarationMemo::find(const encoder::Atom& atom) const {
  auto it = answers_.find(View{atom.property, atom.value, atom.important});
  return it == answers_.end() ? nullptr : &it->second;
}

// Keeps an answer that is already there and returns that one, dropping the new one.
const UtilityDeclarationMemo::Answer& UtilityDeclarationMemo::add(const encoder::Atom& atom, Answer answer) {
  return answers_.try_emplace(Key{atom.property, atom.value, atom.important}, std::move(answer)).first->second;
}

void TextGuard::report(std::string message, std::optional<std::string> file) {
  ++refusals_;
  // Copied before the message is moved into the diagnostic. The file is part of the key, so the
  // same message is reported once for each file.
  std::string key = message;
  if (file) (key += '\0') += *file;
  if (reported_.insert(std::move(key)).second) {
    diagnostics_.push_back(Diagnostic::warning(std::string(kUnsafeCssText), std::move(message)));
    diagnostics_.back().file = std::move(file);
  }
}

void report_long_selector(const WriterContext& context, std::string_view selector) {
  // The start names it well enough; the whole may run to megabytes.
  constexpr size_t kShown = 80;
  size_t shown = std::min(selector.size(), kShown);
  while (shown > 0 && shown < selector.size() && (static_cast<unsigned char>(selector[shown]) & 0xC0) == 0x80) --shown;
  // Nor may it end in the backslash of an escape that the cut parts from its character.
  size_t backslashes = 0;
  while (backslashes < shown && selector[shown - 1 - backslashes] == '\\') ++backslashes;
  // An odd run of backslashes means the last one starts an escape, so it is dropped; an even run
  // is made of whole escapes and stays. A selector shown in full is not touched.
  if (shown < selector.size()) shown -= backslashes % 2;
  std::optional<std::string> file;
  // Without an origin atom or a way to find its file, the report names no file.
  if (context.origin_atom != nullptr && context.atom_file != nullptr) file = (*context.atom_file)(*context.origin_atom);
  context.guard.report("The selector `" + std::string(selector.substr(0, shown)) + "\xE2\x80\xA6` grows past " +
                           std::to_string(kMaxSelectorLength) +
                           " bytes, so its rules were left out. Each nested `&` writes the selector around it "
                           "once more: nest fewer levels, or name the element with a class of its own.",
                       std::move(file));
}

std::vector<RuleScope> expand_reported_scopes(const WriterContext& context, std::vector<RuleScope> bases,
                                              std::span<const Condition* const> levels) {
  std::vector<std::string> too_long;
  // Selectors past the length limit come back in `too_long` and are reported; the scopes that fit
  // are returned as usual.
  std::vector<RuleScope> out = expand_shared_rule_scopes(std::move(bases), levels, &too_long);
  for (const std::string& selector : too_long) report_long_selector(context, selector);
  return out;
}

Condition block_condition_paths(const ConditionQuery& block) {
  Condition out;
  std::vector<std::string> prefix;
  uint32_t depth = 0;
  block_paths(block, prefix, out, depth);
  return out;
}

void expand_breakpoint_references(const ConditionTable& conditions, Condition& paths) {
  for (ConditionAlternative& path : paths) {
    for (std::string& text : path) {
      // "@breakpoint" is 11 characters long, so "@breakpoint md" leaves "md", and the whole text
      // becomes the query of that name. An unknown name leaves the text unchanged.
      if (text.size() <= 10 || !text.starts_with("@breakpoint")) continue;
      std::string_view rest = trim(std::string_view(text).substr(11));
      if (rest.empty()) continue;
      if (auto query = conditions.condition_value(rest)) text = std::string(*query);
    }
  }
}

// The first source that knows the key wins: derived queries, breakpoint values, configured
// conditions, themes, and last the key itself when it is an at-rule or holds a top-level "&".
std::optional<Condition> condition_paths(const ConditionTable& conditions, std::string_view key) {
  if (key.empty()) return std::nullopt;
  if (auto text = conditions.condition_value(key)) return Condition{{std::string(*text)}};
  if (auto text = conditions.breakpoint_value(key)) return Condition{{std::string(*text)}};
  if (const ConditionQuery* query = conditions.configured_condition(key)) {
    Condition paths = query->is_block ? block_condition_paths(*query) : Condition{{query->text}};
    expand_breakpoint_references(conditions, paths);
    // A block without any "@slot" has no place for the rule, so it counts as unresolved, and
    // themes are not tried after it.
    if (paths.empty()) return std::nullopt;
    return paths;
  }
  if (auto selector = conditions.theme_selector(key)) return Condition{{std::string(*selector)}};
  if (key.front() == '@' || has_top_level(key, '&')) {
    Condition paths{{std::string(key)}};
    expand_breakpoint_references(conditions, paths);
    return paths;
  }
  return std::nullopt;
}

// Returns null for a key that is unknown or refused. Both outcomes are cached too, so the work is
// done once per key.
const Condition* WriterContext::resolve_condition(std::string_view key) const {
  auto it = condition_cache_.find(key);
  if (it == condition_cache_.end()) {
    std::optional<Condition> resolved = condition_paths(conditions, key);
    bool refused = false;
    if (resolved) {
      for (ConditionAlternative& alternative : *resolved) {
        for (std::string& part : alternative) {
          // Custom properties mean nothing in a query, so references take the raw value.
          if (tokens != nullptr) part = utility::expand_token_references(part, *tokens, true).str();
          // Checked after the token references are expanded, since the expanded text is what gets
          // written. One refused part drops the whole condition with all its alternatives.
          if (!guard.accept(part, "condition")) {
            resolved.reset();
            refused = true;
          }
          // The reset destroyed the vectors that both loops walk, so each must be left before it
          // takes another step.
          if (!resolved) break;
        }
        if (!resolved) break;
      }
    }
    it = condition_cache_.emplace(std::string(key), ResolvedCondition{std::move(resolved), refused}).first;
  } else if (it->second.refused) {
    // The guard saw the text only on the first lookup; this counts the later uses as refusals as
    // well.
    guard.count_refusal();
  }
  return it->second.paths ? &*it->second.paths : nullptr;
}

// Copies the prepared tables into a new context instead of building them again. The condition
// cache, the guard and the origin atom are not carried over. A table added in
// `build_writer_context()` has to be copied here too.
WriterContext WriterContext::fork() const {
  WriterContext out(config, registry, utility_styles, tokens);
  out.conditions = conditions;
  out.condition_order = condition_order;
  out.condition_names = condition_names;
  out.atom_file = atom_file;
  return out;
}

WriterContext build_writer_context(const config::UserConfig& config, const utility::UtilityRegistry& registry,
                                   const UtilityStyleMap* utility_styles, const tokens::DesignTokenDictionary* tokens) {
  WriterContext context(config, registry, utility_styles, tokens);
  context.conditions = condition_table(config);
  context.condition_order = config::sorted_condition_names(config.theme);
  context.condition_names = config::condition_name_set(config);
  return context;
}

RuleScope seed_scope(std::string selector) {
  RuleScope scope;
  // Read before the selector is moved away on the next line.
  scope.plain = selector_is_plain(selector);
  scope.selector = std::move(selector);
  return scope;
}

std::vector<RuleScope> apply_conditions(const WriterContext& context, const RuleScope& seed,
                                        std::span<const Condition* const> conditions) {
  if (conditions.empty()) return {seed};
  return expand_reported_scopes(context, {seed}, conditions);
}

void report_unresolved_condition(const WriterContext& context, std::string_view key) {
  // A key with an "&" is a nested selector to the styles it came from; one whose
  // "&" only a string, comment or escape holds names no element here.
  if (key.find('&') == std::string_view::npos || !context.guard.accept(key, "condition")) return;
  context.guard.report("The condition `" + std::string(key) +
                       "` holds `&` only inside a string, comment or escape, so it names no element; its rules "
                       "were left out.");
}

std::vector<RuleScope> apply_atom_conditions(const WriterContext& context, const RuleScope& seed,
                                             std::span<const std::string_view> conditions) {
  // These pointers lead into the context's cache while later names may still add entries, so the
  // cache must keep its elements in place as it grows.
  std::vector<const Condition*> resolved;
  resolved.reserve(conditions.size());
  for (std::string_view name : conditions) {
    const Condition* c = context.resolve_condition(name);
    if (c == nullptr) {
      report_unresolved_condition(context, name);
      // One unresolved name gives up all scopes: writing the rule without that condition would
      // apply it too widely.
      return {};
    }
    resolved.push_back(c);
  }
  return apply_conditions(context, seed, resolved);
}

}  // namespace korvo::stylesheet
