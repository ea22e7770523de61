// What the module keeps per Node-API environment (the main thread and each
// worker): references made once at module initialisation.
#pragma once

#include <node_api.h>

#include <memory>
#include <string>
#include <vector>

#include "bindings/node/js_error.h"

namespace korvo::node {

struct EnvData {
  napi_ref json = nullptr;        // the global JSON object
  napi_ref json_parse = nullptr;  // JSON.parse as it was when the module loaded
  // (paths, hashes) => [{path, hash}, ...] from an array of path strings and
  // the hashes as one text of 16 characters each, every entry frozen:
  // building the manifest's objects in JavaScript is an order of magnitude
  // faster than parsing them as JSON.
  napi_ref manifest_entries = nullptr;
  // (entries, paths, places, hashes) => a copy of `entries` after the entries
  // at `places` are made anew with the given hashes (entries updated in place).
  napi_ref manifest_patch = nullptr;
  // The path strings of the last manifest, kept while its path list lives, so
  // that an unchanged set of files is not converted again.
  std::weak_ptr<const std::vector<std::string>> manifest_paths_of;
  napi_ref manifest_paths = nullptr;
  // The last manifest's entries, place by place as `manifest_paths`, and the
  // hashes they hold. Never handed out: each result is a copy, so a caller's
  // changes to its array stay its own, and the frozen entries can be shared.
  // A one-file change makes one entry.
  napi_ref manifest_master = nullptr;
  std::vector<uint64_t> manifest_hashes_of;
  // (paths, counts, diagnostics) => the results of parseFiles, five counts
  // per path (the last one 1 when the next of `diagnostics` is the path's).
  napi_ref parse_results = nullptr;
  // The path strings of the last parseFiles results, and their texts joined,
  // each ending at its place in `parsed_path_ends`: a manifest takes the
  // strings it finds there rather than making them again.
  napi_ref parsed_paths = nullptr;
  std::string parsed_path_text;
  std::vector<size_t> parsed_path_ends;
  // (known, places, missing) => an array whose element i is known[places[i]],
  // or the next of `missing` where places[i] is 0xffffffff.
  napi_ref pick_list = nullptr;
  // (text) => the text split at each NUL: many strings made by one conversion,
  // sharing the text's storage.
  napi_ref split_list = nullptr;
  // (...parts) => parts joined with `+`: a long text made of a few parts stays
  // a rope of them, its plain ASCII copied in one byte per character.
  napi_ref concat_parts = nullptr;
};

// Makes the environment's data; called once by module initialisation.
JsResult<void> init_env_data(napi_env env);
// The environment's data; fails only before init_env_data.
JsResult<const EnvData*> env_data(napi_env env);
JsResult<EnvData*> mutable_env_data(napi_env env);

}  // namespace korvo::node
