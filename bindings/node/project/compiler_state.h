// The native record behind one JavaScript `Compiler`, the guard every method
// holds while it uses the record, and the transform bridges a method hands
// to the services for the length of its call.
#pragma once

#include <node_api.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bindings/node/js_error.h"
#include "lib/compiler/callback_support.h"
#include "lib/compiler/css_services.h"
#include "lib/compiler/scan_settings.h"
#include "lib/compiler/transform_bridges.h"
#include "lib/compiler/transform_cache.h"
#include "lib/config/user_config.h"
#include "lib/project/project.h"
#include "lib/project/usage_encoding.h"
#include "lib/resolver/file_system.h"
#include "lib/shared/json.h"
#include "lib/shared/text_map.h"

namespace korvo::node {

// A reference (count 1) that keeps a JavaScript value alive; deleted in the
// environment that made it.
class JsReference {
 public:
  JsReference() = default;
  static JsResult<JsReference> create(napi_env env, napi_value value);
  JsReference(JsReference&& other) noexcept;
  JsReference& operator=(JsReference&& other) noexcept;
  JsReference(const JsReference&) = delete;
  JsReference& operator=(const JsReference&) = delete;
  ~JsReference();

  napi_env env() const { return env_; }
  napi_ref ref() const { return ref_; }

 private:
  void reset();
  napi_env env_ = nullptr;
  napi_ref ref_ = nullptr;
};

struct SourceTransformRegistration {
  compiler::SourceHook hook;
  JsReference callback;
};

struct CompilerState {
  explicit CompilerState(project::Project built) : project(std::move(built)) {}

  project::Project project;
  Json config_json;
  config::UserConfig config;
  compiler::CallbackIds utility_transform_ids;
  compiler::CallbackIds pattern_transform_ids;
  TextMap<JsReference> utility_callbacks;
  TextMap<JsReference> pattern_callbacks;
  std::vector<SourceTransformRegistration> source_transforms;
  compiler::TransformCaches transform_caches;
  std::shared_ptr<const resolver::FileSystem> fs;
  compiler::ScanFilter scan;
  // Set while a method runs: JavaScript it calls back (a transform, a getter
  // met while converting an argument) may not use this compiler meanwhile.
  bool busy = false;
};

// Holds the compiler for one method call; every method that reads or changes
// the compiler's state takes one first, and a call that finds the compiler
// already held fails instead of touching state the running call relies on.
class CompilerUse {
 public:
  explicit CompilerUse(CompilerState* state) : state_(state) { state_->busy = true; }
  CompilerUse(CompilerUse&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}
  CompilerUse& operator=(CompilerUse&&) = delete;
  ~CompilerUse() {
    if (state_ != nullptr) state_->busy = false;
  }
  CompilerState& operator*() const { return *state_; }
  CompilerState* operator->() const { return state_; }

 private:
  CompilerState* state_;
};

inline constexpr std::string_view kCompilerBusy =
    "Compiler is busy: a callback or getter that runs inside one of its methods cannot call this Compiler again";

// Unwraps `this` and takes the compiler for the call.
JsResult<CompilerUse> use_compiler(napi_env env, napi_value self);

// The registered transforms as the services call them, for one method call.
class CallTransforms final : public compiler::TransformInvoker, public project::SourceTransform {
 public:
  CallTransforms(napi_env env, CompilerState& state);
  // With caches of the caller's in place of the compiler's own.
  CallTransforms(napi_env env, CompilerState& state, compiler::TransformCaches& caches);

  // Each bridge only when its kind has a registration.
  project::TransformHooks hooks();
  compiler::TransformHosts css_hosts();
  system::PatternTransformHost* pattern();

  bool has_pattern_callback(std::string_view id) const override;
  bool has_utility_callback(std::string_view id) const override;
  compiler::CallResult<Json> call_pattern(std::string_view id, const Json& props) override;
  compiler::CallResult<Json> call_utility(std::string_view id, const encoder::AtomValue& value,
                                          const encoder::AtomValue& raw) override;
  size_t source_transform_count() const override;
  const compiler::SourceHook& source_transform(size_t index) const override;
  compiler::CallResult<std::optional<std::string>> call_source(size_t index, std::string_view path,
                                                               std::string_view code) override;

  Outcome transform(std::string_view path, std::string_view source) override;

 private:
  napi_env env_;
  CompilerState& state_;
  compiler::PatternTransformBridge pattern_;
  compiler::UtilityTransformBridge utility_;
};

// The thrown value of a failed call as text ("Error: message" for an Error),
// taking and clearing the pending exception; empty when it does not convert.
std::string take_exception_text(napi_env env);

// The static `fromConfig` of the class.
napi_value compiler_from_config(napi_env env, napi_callback_info info);

}  // namespace korvo::node
