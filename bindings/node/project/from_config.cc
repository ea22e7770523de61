// `Compiler.fromConfig`: a configuration text becomes a compiled design
// system and an empty project, with the utility values that JavaScript
// callbacks supply and the `theme` function those callbacks receive.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "bindings/node/config_steps.h"
#include "bindings/node/from_js.h"
#include "bindings/node/instance.h"
#include "bindings/node/project/compiler.h"
#include "bindings/node/project/compiler_state.h"
#include "bindings/node/to_js.h"
#include "lib/config/config_reader.h"
#include "lib/config/serialize.h"
#include "lib/config/token_reader.h"
#include "lib/config/validate.h"
#include "lib/extractor/resolver_host.h"
#include "lib/system/system.h"
#include "lib/tokens/category.h"
#include "lib/tokens/from_config.h"
#include "lib/tracing/setup.h"

namespace korvo::node {
namespace {

using TokenDictionaryRef = std::shared_ptr<const tokens::DesignTokenDictionary>;

// Deeper configurations are refused by the JSON reader.
constexpr uint32_t kConfigMaxDepth = 128;

// The call's arguments in C++ form. Holding references to the callbacks keeps them from being
// collected while the configuration is built.
struct FromConfigArgs {
  std::string config;
  // Cross-file resolution is on unless the options say false.
  bool cross_file = true;
  TextMap<JsReference> callbacks;  // released when construction ends, whatever happens
};

// Reads the three arguments in order: configuration text, project options, callbacks. Only the
// first is required; null or undefined for the others means defaults and no callbacks.
JsResult<FromConfigArgs> read_arguments(napi_env env, const CallArgs<3>& args) {
  FromConfigArgs out;
  KORVO_JS_ASSIGN(out.config, string_from_js(env, args[0]));
  if (!is_nullish(env, args[1])) {
    const FieldReader fields(env, args[1], "ProjectOptions");
    KORVO_JS_ASSIGN(const std::optional<bool> cross_file, fields.optional("crossFile", bool_from_js));
    out.cross_file = cross_file.value_or(true);
  }
  if (!is_nullish(env, args[2])) {
    // Listing the properties of a primitive would list a string's characters.
    napi_valuetype type = napi_undefined;
    // The status is not looked at: after a failure `type` is still undefined and the argument is
    // refused. Functions pass, since they can carry properties too.
    napi_typeof(env, args[2], &type);
    if (type != napi_object && type != napi_function) {
      return JsError{napi_object_expected,
                     "Expected an object, got " + std::string(type_name(env, args[2])) + " for argument `callbacks`"};
    }
    KORVO_JS_ASSIGN(const std::vector<std::string> names, property_names(env, args[2]));
    for (const std::string& name : names) {
      napi_value value = nullptr;
      const napi_status status = napi_get_named_property(env, args[2], name.c_str(), &value);
      if (status != napi_ok) return napi_failure(env, status, "Failed to read callback `" + name + "`");
      // An undefined entry counts as a callback that was not given, so a utility that refers to it
      // later finds no match and keeps its values as written.
      if (is_undefined(env, value)) continue;
      KORVO_JS_ASSIGN(JsReference ref, JsReference::create(env, value));
      out.callbacks.insert_or_assign(name, std::move(ref));
    }
  }
  return out;
}

// ---- the `theme` function handed to a values callback

void finalize_theme_data(napi_env, void* data, void*) { delete static_cast<TokenDictionaryRef*>(data); }

// Answers `theme(category)` with an object of token names and values, or with null when the
// category has no tokens. All it needs comes from the data pointer bound to the function, so it
// works without a compiler instance.
JsResult<napi_value> theme_body(napi_env env, napi_callback_info info) {
  // Node-API overwrites this with the number of arguments really passed, which lets the check
  // below tell a missing argument from an explicit undefined.
  size_t argc = 1;
  napi_value argv[1] = {};
  void* data = nullptr;
  const napi_status status = napi_get_cb_info(env, info, &argc, argv, nullptr, &data);
  if (status != napi_ok) return napi_failure(env, status, "Failed to read the call's arguments");
  if (argc < 1) return JsError::invalid_arg("Missing argument `category`");
  KORVO_JS_ASSIGN(const std::string name, string_arg(env, argv[0], "category"));
  const TokenDictionaryRef* dictionary = static_cast<const TokenDictionaryRef*>(data);
  if (dictionary == nullptr || !*dictionary) return null_to_js(env);
  const tokens::TokenCategory category = tokens::parse_token_category(name);
  const std::span<const uint32_t> indices = (*dictionary)->category_token_indices(category);
  if (indices.empty()) return null_to_js(env);
  // Name within the category to value; a token's value outside any
  // condition wins over its conditional variants.
  TextMap<std::pair<std::string_view, bool>> values;
  // Remembers first appearance, so properties are set in the dictionary's order and not in the
  // map's. The views point into the tokens, which the shared dictionary keeps alive during the
  // call.
  std::vector<std::string_view> order;
  for (const uint32_t index : indices) {
    const tokens::DesignToken& token = (*dictionary)->tokens()[index];
    const std::string_view path = token.path;
    // A token without a key inside the category is listed under its full path instead of being
    // lost.
    const std::string_view key = tokens::token_category_key(category, path).value_or(path);
    const bool conditional = token.condition.has_value();
    // The first value for a key stays, unless it is conditional and a plain one follows. If "sm"
    // comes as 4px under a condition, then 6px plain, then 8px under another condition, the result
    // is 6px.
    auto [it, inserted] = values.try_emplace(key, std::string_view(token.value), conditional);
    if (inserted) {
      order.push_back(key);
    } else if (it->second.second && !conditional) {
      it->second = {std::string_view(token.value), false};
    }
  }
  napi_value out = nullptr;
  if (const napi_status created = napi_create_object(env, &out); created != napi_ok) {
    return napi_failure(env, created, "Failed to create the theme object");
  }
  for (const std::string_view key : order) {
    KORVO_JS_ASSIGN(napi_value value, string_to_js(env, values.find(key)->second.first));
    // The view need not end in a null character, so it is copied to a string before its C pointer
    // is passed.
    KORVO_JS_CHECK(set_property(env, out, std::string(key).c_str(), value));
  }
  return out;
}

// Gives the function its own shared reference to the dictionary, on the heap. JavaScript may keep
// `theme` after the callback returns, and the tokens must live as long as it does.
JsResult<napi_value> make_theme_function(napi_env env, const TokenDictionaryRef& dictionary) {
  auto data = std::make_unique<TokenDictionaryRef>(dictionary);
  napi_value function = nullptr;
  napi_status status =
      napi_create_function(env, "theme", NAPI_AUTO_LENGTH, js_callback<theme_body>, data.get(), &function);
  if (status != napi_ok) return napi_failure(env, status, "");
  // Deletes that reference when the function is collected. Until this succeeds the unique_ptr
  // remains the owner, so releasing it earlier would leak on the error return.
  status = napi_add_finalizer(env, function, data.get(), finalize_theme_data, nullptr, nullptr);
  if (status != napi_ok) return napi_failure(env, status, "");
  data.release();  // owned by the function from here on
  return function;
}

// Words every callback error the same way. Lead "Utility values callback", id "cb", utility
// "size", tail " threw: " and reason "boom" give: Utility values callback `cb` for `size` threw:
// boom.
std::string callback_text(std::string_view lead, std::string_view id, std::string_view utility, std::string_view tail,
                          std::string_view reason) {
  std::string out(lead);
  out += " `";
  out += id;
  out += "` for `";
  out += utility;
  out += "`";
  out += tail;
  out += reason;
  return out;
}

// Lets the values callbacks the configuration refers to supply the values.
JsResult<void> resolve_values_callbacks(napi_env env, config::UserConfig& config, const FromConfigArgs& args,
                                        const TokenDictionaryRef& dictionary) {
  if (args.callbacks.empty()) return {};
  for (auto& [name, utility] : config.utilities) {
    // A utility is passed over when it has no values, when its values are not a callback
    // reference, or when no callback was given under that id. In the last case the reference stays
    // in the configuration.
    if (!utility.values) continue;
    const std::optional<std::string> id = config::js_callback_id(*utility.values);
    if (!id) continue;
    const auto callback = args.callbacks.find(*id);
    if (callback == args.callbacks.end()) continue;

    // Made anew for each utility that has a callback, though all of these functions share one
    // dictionary.
    KORVO_JS_ASSIGN(napi_value theme, make_theme_function(env, dictionary));
    napi_value function = nullptr;
    napi_status status = napi_get_reference_value(env, callback->second.ref(), &function);
    if (status != napi_ok || function == nullptr) {
      // Node-API reports success with a null value when the referenced object is gone. Naming the
      // status as it stands would then put a success in an error message.
      const napi_status shown = status == napi_ok ? napi_generic_failure : status;
      return JsError::generic(callback_text("Failed to borrow utility values callback", *id, name, ": ",
                                            std::string(status_name(shown)) + ", the callback is not available"));
    }
    napi_value receiver = nullptr;
    napi_get_undefined(env, &receiver);
    napi_value result = nullptr;
    status = napi_call_function(env, receiver, function, 1, &theme, &result);
    if (status != napi_ok) {
      bool pending = false;
      // An exception may be pending under another status as well, so both are tested. Its text is
      // more useful to the user than the name of a status.
      const bool threw =
          status == napi_pending_exception || (napi_is_exception_pending(env, &pending) == napi_ok && pending);
      const std::string reason =
          threw ? take_exception_text(env) : std::string(status_name(status)) + ", the callback cannot be called";
      return JsError::generic(callback_text("Utility values callback", *id, name, " threw: ", reason));
    }
    // Converting the result can run JavaScript again, for example a getter on the returned object,
    // so a thrown exception is looked for a second time.
    JsResult<Json> json = json_value_from_js(env, result);
    if (!json.ok()) {
      bool pending = false;
      const bool threw = json.error().is_pending() || (napi_is_exception_pending(env, &pending) == napi_ok && pending);
      const std::string reason = threw ? take_exception_text(env) : json.error().message;
      return JsError::generic(callback_text("Utility values callback", *id, name, " threw: ", reason));
    }
    // A null result removes the values altogether, which leaves the utility as if it had declared
    // none.
    if (json.value().is_null()) {
      utility.values.reset();
      continue;
    }
    Result<config::UtilityValues> values = config::read_utility_values(std::move(json).value());
    if (!values.ok()) {
      return JsError::generic(
          callback_text("Utility values callback", *id, name, " returned invalid values: ", values.error().message));
    }
    // The configuration is changed in place, so the steps after this one see ordinary values where
    // the reference stood.
    utility.values = std::move(values).value();
  }
  return {};
}

// Counterpart of the release in `from_config_body`: once attached, the state is deleted here when
// Node-API finalizes the instance.
void finalize_compiler(napi_env, void* data, void*) { delete static_cast<CompilerState*>(data); }

// Runs the whole pipeline: parse the JSON, read the configuration, call the values callbacks,
// compile the system, set up the project and gather the state. Any failing step returns its error,
// and the locals free what was built so far.
JsResult<std::unique_ptr<CompilerState>> build_state(napi_env env, FromConfigArgs& args) {
  Result<Json> parsed = parse_json(args.config, kConfigMaxDepth);
  if (!parsed.ok()) return JsError::generic("invalid config JSON: " + parsed.error().message);
  Json json = std::move(parsed).value();

  // Either a usable configuration or a message that stops construction. `json` has to stay intact
  // here, as it may still be needed as the fallback below.
  std::variant<ConfigRead, ConfigStop> read = read_config(json);
  if (auto* stop = std::get_if<ConfigStop>(&read)) return JsError::generic(std::move(stop->message));
  ConfigRead& steps = std::get<ConfigRead>(read);
  config::UserConfig& config = steps.config;

  // Must come after the tokens are read, since callbacks receive them through `theme`, and before
  // serializing and compiling, so that both work with the supplied values.
  KORVO_JS_CHECK(resolve_values_callbacks(env, config, args, steps.tokens.dictionary));

  Result<Json> written = config::serialize_user_config(config);
  // If the configuration cannot be written back, the JSON as parsed is kept instead of failing,
  // without the values that callbacks supplied.
  Json config_json = written.ok() ? std::move(written).value() : std::move(json);

  Result<system::System> compiled = compile_system(config, std::move(steps.diagnostics), steps.tokens);
  if (!compiled.ok()) return JsError::generic(compiled.error().message);

  project::Project project = project::build_project_system(std::move(compiled).value());
  std::shared_ptr<const resolver::FileSystem> fs = resolver::os_file_system();
  // With `crossFile` false no resolver host is set on the project. Otherwise the host and the
  // state share one file system object, so it is moved into the state only after this.
  if (args.cross_file) {
    auto host = std::make_shared<extractor::ResolverHost>(fs, extractor::default_resolve_extensions());
    project = project::set_host_callbacks(std::move(project), std::move(host));
  }

  auto state = std::make_unique<CompilerState>(std::move(project));
  state->config_json = std::move(config_json);
  // The ids and the scan filter are taken from `config`, so these lines have to run before it is
  // moved into the state at the end.
  state->utility_transform_ids = compiler::utility_transform_callbacks(config.utilities);
  state->pattern_transform_ids = compiler::pattern_transform_callbacks(config.patterns);
  state->fs = std::move(fs);
  state->scan = compiler::build_scan_filter(config);
  state->config = std::move(config);
  return state;
}

JsResult<napi_value> from_config_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<3>(env, info));
  KORVO_JS_ASSIGN(FromConfigArgs arguments, read_arguments(env, args));
  const tracing::TracedCall traced;
  // The native state is complete before any instance is made, so a bad configuration throws
  // without leaving a half-built object behind.
  KORVO_JS_ASSIGN(std::unique_ptr<CompilerState> state, build_state(env, arguments));

  napi_value instance = nullptr;
  {
    // The inner block ends this guard once the instance exists, so it covers the constructor call
    // and nothing after it.
    const FactoryConstruction constructing;
    // `this` is used as the constructor, so the method has to be called on the class: detached
    // from it, there is nothing to construct.
    const napi_status status = napi_new_instance(env, args.self, 0, nullptr, &instance);
    if (status != napi_ok) return napi_failure(env, status, "Failed to construct a `Compiler` from `this`");
  }
  // Ownership leaves the unique_ptr here and goes over together with the finalizer that deletes
  // the state. The tag marks the instance as a compiler.
  KORVO_JS_CHECK(attach_instance(env, instance, state.release(), finalize_compiler, kCompilerTag));
  return instance;
}

}  // namespace

napi_value compiler_from_config(napi_env env, napi_callback_info info) {
  return js_callback<from_config_body>(env, info);
}

}  // namespace korvo::node
