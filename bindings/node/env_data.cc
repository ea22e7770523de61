/*
 * Gives a Node-API environment its own EnvData: references to JSON and JSON.parse, and to small
 * JavaScript helpers made from the source texts below. init_env_data fills the struct and hands
 * its ownership to the environment, which passes it to finalize_env_data at teardown. In between,
 * env_data and mutable_env_data lend out that same pointer, so they succeed only after
 * init_env_data has. JSON and JSON.parse are required and fail the set-up when missing, while a
 * helper that cannot be made leaves a null reference.
 */
#include "bindings/node/env_data.h"

#include <memory>
#include <string_view>

namespace korvo::node {
namespace {

// Slots may still be null here, because a helper was not made or a cache was never filled, so each
// is tested first. The struct goes last, since the references are read from it.
void finalize_env_data(napi_env env, void* data, void*) {
  auto* owned = static_cast<EnvData*>(data);
  if (owned->json) napi_delete_reference(env, owned->json);
  if (owned->json_parse) napi_delete_reference(env, owned->json_parse);
  if (owned->manifest_entries) napi_delete_reference(env, owned->manifest_entries);
  if (owned->manifest_paths) napi_delete_reference(env, owned->manifest_paths);
  if (owned->manifest_master) napi_delete_reference(env, owned->manifest_master);
  if (owned->manifest_patch) napi_delete_reference(env, owned->manifest_patch);
  if (owned->concat_parts) napi_delete_reference(env, owned->concat_parts);
  if (owned->split_list) napi_delete_reference(env, owned->split_list);
  if (owned->parse_results) napi_delete_reference(env, owned->parse_results);
  if (owned->parsed_paths) napi_delete_reference(env, owned->parsed_paths);
  if (owned->pick_list) napi_delete_reference(env, owned->pick_list);
  delete owned;
}

// Entry i takes characters 16 * i up to 16 * i + 16 of the joined hashes: entry 2 takes 32 to 47.
// The hashes must therefore stand in path order without separators.
constexpr std::string_view kManifestEntries =
    "(function (paths, hashes) {\n"
    "  const out = new Array(paths.length);\n"
    "  for (let i = 0; i < paths.length; i++) {\n"
    "    out[i] = Object.freeze({ path: paths[i], hash: hashes.slice(16 * i, 16 * i + 16) });\n"
    "  }\n"
    "  return out;\n"
    "})";

// `places` and `hashes` run in step by k, while `paths` is indexed by the place itself. Frozen
// entries cannot be edited, so a changed one is replaced.
constexpr std::string_view kManifestPatch =
    "(function (entries, paths, places, hashes) {\n"
    "  for (let k = 0; k < places.length; k++) {\n"
    "    const i = places[k];\n"
    "    entries[i] = Object.freeze({ path: paths[i], hash: hashes[k] });\n"
    "  }\n"
    "  return entries.slice();\n"
    "})";

// k moves five counts per path, but d moves only past a path whose fifth count is not 0. With
// fifth counts 0, 1 and one element in `diagnostics`, the first path gets a new empty array and
// the second gets that element.
constexpr std::string_view kParseResults =
    "(function (paths, counts, diagnostics) {\n"
    "  const out = new Array(paths.length);\n"
    "  for (let i = 0, k = 0, d = 0; i < out.length; i++, k += 5) {\n"
    "    out[i] = { path: paths[i], cssCalls: counts[k], cvaCalls: counts[k + 1], svaCalls: counts[k + 2],\n"
    "               jsxUsages: counts[k + 3], diagnostics: counts[k + 4] === 0 ? [] : diagnostics[d++] };\n"
    "  }\n"
    "  return out;\n"
    "})";

// `missing` is used up in order: places 2, 0xffffffff, 0 give known[2], missing[0], known[0].
constexpr std::string_view kPickList =
    "(function (known, places, missing) {\n"
    "  const out = new Array(places.length);\n"
    "  for (let i = 0, m = 0; i < out.length; i++) {\n"
    "    out[i] = places[i] === 0xffffffff ? missing[m++] : known[places[i]];\n"
    "  }\n"
    "  return out;\n"
    "})";

// The doubled backslash leaves the escape \0 for JavaScript to read, so the script text itself
// holds no NUL. An empty text splits into one empty string, not into none.
constexpr std::string_view kSplitList = "(function (text) { return text.split('\\0'); })";

constexpr std::string_view kConcatParts =
    "(function () {\n"
    "  let out = arguments[0];\n"
    "  for (let i = 1; i < arguments.length; i++) out += arguments[i];\n"
    "  return out;\n"
    "})";

// A helper function made from `source` into `slot`. Without one its caller
// takes a slower road, so a failure here is no failure.
void make_helper(napi_env env, std::string_view source_text, napi_ref& slot) {
  napi_value source = nullptr;
  napi_value function = nullptr;
  napi_valuetype type = napi_undefined;
  // The script is a parenthesised function expression, so running it yields the function itself.
  // The chain stops at the first failing call.
  if (napi_create_string_utf8(env, source_text.data(), source_text.size(), &source) != napi_ok ||
      napi_run_script(env, source, &function) != napi_ok || napi_typeof(env, function, &type) != napi_ok ||
      type != napi_function || napi_create_reference(env, function, 1, &slot) != napi_ok) {
    slot = nullptr;
    bool pending = false;
    // A script that threw leaves its exception pending, which would make later Node-API calls fail
    // and surface from module loading, so it is cleared.
    if (napi_is_exception_pending(env, &pending) == napi_ok && pending) {
      napi_value ignored = nullptr;
      napi_get_and_clear_last_exception(env, &ignored);
    }
  }
}

}  // namespace

JsResult<void> init_env_data(napi_env env) {
  const auto failed = [&](napi_status status) {
    return napi_failure(env, status, "Failed to set up the module's per-environment data");
  };
  auto data = std::make_unique<EnvData>();
  napi_value global = nullptr;
  napi_value json = nullptr;
  napi_value parse = nullptr;
  napi_status status = napi_get_global(env, &global);
  // Each step runs only while `status` is still ok, so the first failure is the one reported.
  if (status == napi_ok) status = napi_get_named_property(env, global, "JSON", &json);
  if (status == napi_ok) status = napi_get_named_property(env, json, "parse", &parse);
  if (status == napi_ok) status = napi_create_reference(env, json, 1, &data->json);
  if (status == napi_ok) status = napi_create_reference(env, parse, 1, &data->json_parse);
  if (status == napi_ok) {
    make_helper(env, kManifestEntries, data->manifest_entries);
    make_helper(env, kManifestPatch, data->manifest_patch);
    make_helper(env, kConcatParts, data->concat_parts);
    make_helper(env, kSplitList, data->split_list);
    make_helper(env, kParseResults, data->parse_results);
    make_helper(env, kPickList, data->pick_list);
  }
  if (status == napi_ok) status = napi_set_instance_data(env, data.get(), finalize_env_data, nullptr);
  if (status != napi_ok) {
    // The environment did not take the data, so its finalizer will not run and the references are
    // released here. The path and entry caches are not listed because set-up never fills them.
    if (data->json) napi_delete_reference(env, data->json);
    if (data->json_parse) napi_delete_reference(env, data->json_parse);
    if (data->manifest_entries) napi_delete_reference(env, data->manifest_entries);
    if (data->manifest_patch) napi_delete_reference(env, data->manifest_patch);
    if (data->concat_parts) napi_delete_reference(env, data->concat_parts);
    if (data->split_list) napi_delete_reference(env, data->split_list);
    if (data->parse_results) napi_delete_reference(env, data->parse_results);
    if (data->pick_list) napi_delete_reference(env, data->pick_list);
    return failed(status);
  }
  // The environment owns the struct from here on; keeping it in the unique_ptr would free it
  // twice.
  data.release();
  return {};
}

JsResult<const EnvData*> env_data(napi_env env) {
  KORVO_JS_ASSIGN(EnvData * data, mutable_env_data(env));
  return data;
}

JsResult<EnvData*> mutable_env_data(napi_env env) {
  void* data = nullptr;
  const napi_status status = napi_get_instance_data(env, &data);
  if (status != napi_ok || data == nullptr) {
    // A successful call that finds no data would otherwise report napi_ok as the status of a
    // failure.
    return napi_failure(env, status == napi_ok ? napi_generic_failure : status,
                        "The module's per-environment data is missing");
  }
  return static_cast<EnvData*>(data);
}

}  // namespace korvo::node
