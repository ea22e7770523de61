// The bridges through which the compiler's services reach registered
// JavaScript transforms: pattern and utility transforms answered from the
// result caches before any call, and the source transforms run in
// registration order behind their filters. The calls themselves go through
// an invoker, which the Node binding implements and tests replace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "lib/compiler/callback_support.h"
#include "lib/compiler/hook_filter.h"
#include "lib/compiler/transform_cache.h"
#include "lib/encoder/atom.h"
#include "lib/shared/diagnostic.h"
#include "lib/shared/json.h"
#include "lib/system/pattern_table.h"
#include "lib/system/usage_transform.h"

namespace korvo::compiler {

inline constexpr std::string_view kTransformCallbackFailed = "transform_callback_failed";
// Conditional props past the combination bound: the transform is not called.
inline constexpr std::string_view kPatternTransformCombinations = "pattern_transform_combinations";

// Why one call of a registered function failed: its function could not be
// obtained (borrow; the reason then names the status), or calling it or
// reading its result failed (the reason is the thrown value as text).
struct CallFailure {
  enum class Stage : uint8_t { Borrow, Call };
  Stage stage = Stage::Call;
  std::string reason;
};
template <class T>
using CallResult = std::variant<T, CallFailure>;

// One registered source transform as the hook sees it.
struct SourceHook {
  std::string id;
  HookFilter filter;
};

class TransformInvoker {
 public:
  virtual ~TransformInvoker() = default;

  virtual bool has_pattern_callback(std::string_view id) const = 0;
  virtual bool has_utility_callback(std::string_view id) const = 0;
  // The function's result in JSON form (null for null); a result without
  // one (undefined, a function, a non-finite number) is a Call failure.
  virtual CallResult<Json> call_pattern(std::string_view id, const Json& props) = 0;
  // Called with the two values in their JSON form, the resolved value first.
  virtual CallResult<Json> call_utility(std::string_view id, const encoder::AtomValue& value,
                                        const encoder::AtomValue& raw) = 0;

  virtual size_t source_transform_count() const = 0;
  virtual const SourceHook& source_transform(size_t index) const = 0;
  // A string result, or none for undefined and null; any other result is a
  // Call failure.
  virtual CallResult<std::optional<std::string>> call_source(size_t index, std::string_view path,
                                                             std::string_view code) = 0;
};

class PatternTransformBridge final : public system::PatternTransformHost {
 public:
  PatternTransformBridge(const CallbackIds& ids, PatternCache& cache, TransformInvoker& invoker)
      : ids_(ids), cache_(cache), invoker_(invoker) {}
  // Nothing when the pattern has no transform or the function returned null.
  system::TransformOutcome transform(std::string_view pattern, const literal::LiteralValue& props) override;

 private:
  // One call through the cache; none for a null result.
  std::variant<std::optional<literal::LiteralValue>, Diagnostic> call_cached(std::string_view pattern,
                                                                             std::string_view id,
                                                                             const literal::LiteralValue& props);

  const CallbackIds& ids_;
  PatternCache& cache_;
  TransformInvoker& invoker_;
};

class UtilityTransformBridge final : public system::UtilityTransformCallback {
 public:
  UtilityTransformBridge(const CallbackIds& ids, UtilityCache& cache, TransformInvoker& invoker)
      : ids_(ids), cache_(cache), invoker_(invoker) {}
  // Nothing when the utility has no transform, else always a style object.
  system::TransformOutcome transform(std::string_view utility, const encoder::AtomValue& resolved,
                                     const encoder::AtomValue& value) override;

 private:
  const CallbackIds& ids_;
  UtilityCache& cache_;
  TransformInvoker& invoker_;
};

// The text after every registered source transform whose filter matches (each
// seeing what the earlier ones left), none when no transform replaced it, or
// the failure of the first one that failed.
using SourceHookOutcome = std::variant<std::monostate, std::string, Diagnostic>;
SourceHookOutcome call_source_transform(TransformInvoker& invoker, std::string_view path, std::string_view code);

// The "transform_callback_failed" warning with this message and nothing else.
Diagnostic transform_callback_failed(std::string message);

}  // namespace korvo::compiler
