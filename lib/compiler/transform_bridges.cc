/*
 * Answers pattern and utility transforms from caches, calls the registered function through the
 * invoker on a miss, and runs source transforms one after another with no cache. Both bridges take
 * the same path: the name gives a callback id, a name without an id yields nothing, and an id
 * without a function yields a warning. A result is stored only after a successful call, so a
 * failure comes back as a diagnostic and the next request calls again. Patterns add a step for
 * conditional props, which are split into combinations, called one by one and merged.
 */
#include "lib/compiler/transform_bridges.h"

#include <utility>
#include <vector>

#include "lib/tracing/tracing.h"

namespace korvo::compiler {
namespace {

using literal::LiteralValue;

constexpr const char* kEventTarget = "korvocss_compiler::callbacks";

// The stage picks both the opening words and the joint: a Borrow failure uses borrow_prefix and a
// bare colon before the reason, while a Call failure uses call_prefix and says that the callback
// threw.
std::string failure_message(std::string_view borrow_prefix, std::string_view call_prefix, std::string_view id,
                            std::string_view name, const CallFailure& failure) {
  std::string out(failure.stage == CallFailure::Stage::Borrow ? borrow_prefix : call_prefix);
  out += " `";
  out += id;
  out += "` for `";
  out += name;
  out += failure.stage == CallFailure::Stage::Borrow ? "`: " : "` threw: ";
  out += failure.reason;
  return out;
}

std::string missing_message(std::string_view kind, std::string_view id, std::string_view name) {
  std::string out = "Missing ";
  out += kind;
  out += " transform callback `";
  out += id;
  out += "` for `";
  out += name;
  out += "`";
  return out;
}

Diagnostic too_many_combinations(std::string_view pattern, std::string_view id) {
  std::string message = "The props of pattern `";
  message += pattern;
  message += "` hold more than ";
  message += std::to_string(kMaxConditionalCombinations);
  message += " combinations of conditional values; its transform callback `";
  message += id;
  message += "` is not called for them";
  return Diagnostic::warning(std::string(kPatternTransformCombinations), std::move(message));
}

}  // namespace

Diagnostic transform_callback_failed(std::string message) {
  return Diagnostic::warning(std::string(kTransformCallbackFailed), std::move(message));
}

std::variant<std::optional<LiteralValue>, Diagnostic> PatternTransformBridge::call_cached(std::string_view pattern,
                                                                                          std::string_view id,
                                                                                          const LiteralValue& props) {
  std::optional<PatternCacheKey> key = make_pattern_key(id, pattern, props);
  if (key) {
    // A null pointer is a miss, while a pointer to an empty optional is a hit: the function
    // returned null before. Testing the optional instead of the pointer would call such a function
    // again each time.
    if (const std::optional<LiteralValue>* hit = cache_.get(*key)) {
      KORVO_EVENT(tracing::Level::Trace, kEventTarget, "pattern_transform_cache_hit", {"cache", "pattern_transform"},
                  {"action", "hit"}, {"target", pattern});
      return *hit;
    }
    KORVO_EVENT(tracing::Level::Trace, kEventTarget, "pattern_transform_cache_miss", {"cache", "pattern_transform"},
                {"action", "miss"}, {"target", pattern});
  } else {
    // No key could be made for these props, so the function is still called but its result is not
    // stored; the action field tells this from a plain miss.
    KORVO_EVENT(tracing::Level::Trace, kEventTarget, "pattern_transform_cache_miss", {"cache", "pattern_transform"},
                {"action", "skip_oversized_key"}, {"target", pattern});
  }
  CallResult<Json> called = invoker_.call_pattern(id, literal::literal_to_json_value(props));
  if (auto* failure = std::get_if<CallFailure>(&called)) {
    return transform_callback_failed(failure_message("Failed to borrow pattern transform callback",
                                                     "Pattern transform callback", id, pattern, *failure));
  }
  const Json& json = std::get<Json>(called);
  std::optional<LiteralValue> result;
  if (!json.is_null()) result = literal::literal_from_json_value(json);
  if (key) {
    log_transform_cache_store("pattern_transform", pattern, cache_.size(), cache_.capacity());
    cache_.put(std::move(*key), result);
  }
  return result;
}

system::TransformOutcome PatternTransformBridge::transform(std::string_view pattern, const LiteralValue& props) {
  const auto id_entry = ids_.find(pattern);
  if (id_entry == ids_.end()) return std::monostate{};
  const std::string& id = id_entry->second;
  if (!invoker_.has_pattern_callback(id)) return transform_callback_failed(missing_message("pattern", id, pattern));

  const auto to_outcome = [](std::optional<LiteralValue> value) -> system::TransformOutcome {
    if (!value) return std::monostate{};
    return std::move(*value);
  };
  if (!props.has_conditional()) {
    auto result = call_cached(pattern, id, props);
    if (auto* failure = std::get_if<Diagnostic>(&result)) return std::move(*failure);
    return to_outcome(std::move(std::get<0>(result)));
  }

  // Conditional props are cached as a whole and per combination.
  std::optional<PatternCacheKey> outer = make_pattern_key(id, pattern, props);
  // A hit here skips the expansion as well as the calls. A stored empty optional means that the
  // merged result was nothing.
  if (outer) {
    if (const std::optional<LiteralValue>* hit = cache_.get(*outer)) return to_outcome(*hit);
  }
  const ConditionalExpansion expansion = expand_conditional_props(props);
  // Checked before the loop, so no call is made for just some of the combinations. Nothing is
  // stored either, so the next request expands the props again.
  if (expansion.capped) return too_many_combinations(pattern, id);
  std::vector<LiteralValue> collected;
  for (const LiteralValue& combination : expansion.combinations) {
    auto result = call_cached(pattern, id, combination);
    // One failure ends the whole transform and drops the values collected so far, and the whole
    // props are not stored. Combinations that call_cached already stored keep their own entries.
    if (auto* failure = std::get_if<Diagnostic>(&result)) return std::move(*failure);
    std::optional<LiteralValue>& value = std::get<0>(result);
    // A null result adds no branch; if every combination gives null, merged stays empty and is
    // cached like that.
    if (!value) continue;
    bool seen = false;
    // Results 1, 2, 1 leave the branches 1 and 2: the first occurrence of a value sets its place.
    for (const LiteralValue& earlier : collected) {
      if (literal_equal(earlier, *value, NumberEquality::Numeric)) {
        seen = true;
        break;
      }
    }
    if (!seen) collected.push_back(std::move(*value));
  }
  std::optional<LiteralValue> merged;
  if (collected.size() == 1) {
    merged = std::move(collected.front());
  } else if (collected.size() > 1) {
    merged = LiteralValue::conditional(std::move(collected));
  }
  // The cache is given merged before the next line moves it out; the other order would store a
  // moved-from value.
  if (outer) cache_.put(std::move(*outer), merged);
  return to_outcome(std::move(merged));
}

system::TransformOutcome UtilityTransformBridge::transform(std::string_view utility, const encoder::AtomValue& resolved,
                                                           const encoder::AtomValue& value) {
  const auto id_entry = ids_.find(utility);
  if (id_entry == ids_.end()) return std::monostate{};
  const std::string& id = id_entry->second;
  if (!invoker_.has_utility_callback(id)) return transform_callback_failed(missing_message("utility", id, utility));

  // The key is built from the raw value; the resolved one only goes to the function.
  UtilityCacheKey key = make_utility_key(id, utility, value);
  if (const LiteralValue* hit = cache_.get(key)) {
    KORVO_EVENT(tracing::Level::Trace, kEventTarget, "utility_transform_cache_hit", {"cache", "utility_transform"},
                {"action", "hit"}, {"target", utility});
    return *hit;
  }
  KORVO_EVENT(tracing::Level::Trace, kEventTarget, "utility_transform_cache_miss", {"cache", "utility_transform"},
              {"action", "miss"}, {"target", utility});
  CallResult<Json> called = invoker_.call_utility(id, resolved, value);
  if (auto* failure = std::get_if<CallFailure>(&called)) {
    return transform_callback_failed(failure_message("Failed to borrow utility transform callback",
                                                     "Utility transform callback", id, utility, *failure));
  }
  const Json& json = std::get<Json>(called);
  // Only an object is a style; anything else styles nothing.
  LiteralValue style = json.is_object() ? literal::literal_from_json_value(json) : LiteralValue::object({});
  log_transform_cache_store("utility_transform", utility, cache_.size(), cache_.capacity());
  // An empty style made from a result that is no object is stored as well, so the next request for
  // that value can be answered without a call.
  cache_.put(std::move(key), style);
  return style;
}

SourceHookOutcome call_source_transform(TransformInvoker& invoker, std::string_view path, std::string_view code) {
  // Empty until a hook replaces the text. An empty string counts as a replacement, so the optional
  // must be tested and not the length of the text.
  std::optional<std::string> current;
  const size_t count = invoker.source_transform_count();
  for (size_t i = 0; i < count; ++i) {
    // This view points into current or code and holds only until current is assigned at the end of
    // the pass, so it is taken anew in each pass.
    const std::string_view text = current ? std::string_view(*current) : code;
    const SourceHook& hook = invoker.source_transform(i);
    if (!hook_filter_matches(hook.filter, path, text)) continue;
    // The id is copied: the call may run any JavaScript.
    const std::string id = hook.id;
    CallResult<std::optional<std::string>> called = invoker.call_source(i, path, text);
    // The first failure ends the run and gives up the replacements made by earlier hooks.
    if (auto* failure = std::get_if<CallFailure>(&called)) {
      return transform_callback_failed(
          failure_message("Failed to borrow parser:before callback", "parser:before callback", id, path, *failure));
    }
    if (auto& replaced = std::get<std::optional<std::string>>(called)) current = std::move(*replaced);
  }
  if (!current) return std::monostate{};
  return std::move(*current);
}

}  // namespace korvo::compiler
