/*
 * Build information becomes one JSON object here, built from the inside out: atoms and index lists
 * first, then the groups and modules that hold them, then the whole in build_info_to_json. Members
 * are pushed in the order in which they are to appear, so moving a call changes the stored form.
 * Indexes are written as they are, with no look into the string table and no range check. The keys
 * and the choice of what may be left out have to agree with the record shapes in
 * build_info_reader.cc.
 */
#include "lib/project/build_info_json.h"

#include <string>
#include <utility>
#include <vector>

namespace korvo::project {
namespace {

Json u32_list(const std::vector<uint32_t>& list) {
  Json out = Json::array();
  // Reserves on the array underneath, since the final length is known and the pushes then don't
  // have to regrow it.
  out.get_ref<Json::array_t&>().reserve(list.size());
  for (uint32_t n : list) out.push_back(n);
  return out;
}

// An empty list writes no member at all. The reader marks each field written through here as
// optional, so a new caller needs an optional field there too.
void put_u32_list(Json& object, std::string key, const std::vector<uint32_t>& list) {
  if (!list.empty()) json_push_member(object, std::move(key), u32_list(list));
}

// The kind is not written; the shape of the JSON tells it. Index 5 becomes 5 as a string, {"n": 5}
// as a number, and a token has two indexes, such as {"t": 1, "v": 2}. read_build_value tells them
// apart by these same shapes.
Json value_json(const BuildValue& v) {
  switch (v.kind) {
    case BuildValue::Kind::Str: return Json(v.text);
    case BuildValue::Kind::Token: {
      Json out = Json::object();
      json_push_member(out, "t", Json(v.text));
      json_push_member(out, "v", Json(v.value));
      return out;
    }
    case BuildValue::Kind::Num: {
      Json out = Json::object();
      json_push_member(out, "n", Json(v.text));
      return out;
    }
    case BuildValue::Kind::Bool: return Json(v.flag);
    case BuildValue::Kind::Null: break;
  }
  return Json(nullptr);
}

// A plain atom is just its two indexes, {"p": 0, "v": 1}; "c" and "i" appear only when the list
// has elements or the flag is true.
Json atom_json(const BuildAtom& atom) {
  Json out = Json::object();
  json_push_member(out, "p", Json(atom.p));
  json_push_member(out, "v", value_json(atom.v));
  put_u32_list(out, "c", atom.c);
  if (atom.i) json_push_member(out, "i", Json(true));
  return out;
}

Json atoms_json(const std::vector<BuildAtom>& atoms) {
  Json out = Json::array();
  out.get_ref<Json::array_t&>().reserve(atoms.size());
  for (const BuildAtom& atom : atoms) out.push_back(atom_json(atom));
  return out;
}

Json groups_json(const std::vector<BuildRecipeGroup>& groups) {
  Json out = Json::array();
  for (const BuildRecipeGroup& g : groups) {
    Json item = Json::object();
    json_push_member(item, "r", Json(g.r));
    // This tests whether a slot is present, not its value, so a slot with index 0 is still
    // written.
    if (g.slot) json_push_member(item, "slot", Json(*g.slot));
    json_push_member(item, "cls", Json(g.cls));
    put_u32_list(item, "cond", g.cond);
    // Written even when empty, because the reader requires "entries" in each group.
    json_push_member(item, "entries", atoms_json(g.entries));
    out.push_back(std::move(item));
  }
  return out;
}

Json recipes_json(const BuildRecipes& r) {
  Json out = Json::object();
  if (!r.base.empty()) json_push_member(out, "base", groups_json(r.base));
  if (!r.variants.empty()) json_push_member(out, "variants", groups_json(r.variants));
  if (!r.compounds.empty()) json_push_member(out, "compounds", groups_json(r.compounds));
  if (!r.atomic.empty()) json_push_member(out, "atomic", atoms_json(r.atomic));
  return out;
}

Json view_transitions_json(const std::vector<BuildViewTransition>& list) {
  Json out = Json::array();
  for (const BuildViewTransition& vt : list) {
    Json item = Json::object();
    json_push_member(item, "cls", Json(vt.cls));
    // Only parts that are present get a member. The reader turns a null part into an absent one,
    // so leaving it out and writing null would read back alike.
    if (vt.group) json_push_member(item, "group", *vt.group);
    if (vt.image_pair) json_push_member(item, "imagePair", *vt.image_pair);
    if (vt.old) json_push_member(item, "old", *vt.old);
    if (vt.new_) json_push_member(item, "new", *vt.new_);
    out.push_back(std::move(item));
  }
  return out;
}

// Position-try rules and keyframes have the same form, an index and a JSON value, and differ only
// in keys and members, which the caller passes in. Keyframe name 5 gives {"name": 5, "stops":
// ...}. Both members are always written, as the reader requires both.
template <class Entry>
Json named_values_json(const std::vector<Entry>& list, const char* name_key, uint32_t Entry::*name,
                       const char* value_key, Json Entry::*value) {
  Json out = Json::array();
  for (const Entry& e : list) {
    Json item = Json::object();
    json_push_member(item, name_key, Json(e.*name));
    json_push_member(item, value_key, e.*value);
    out.push_back(std::move(item));
  }
  return out;
}

Json string_list(const std::vector<std::string>& list) { return Json(list); }

Json string_map(const ByteOrderMap<std::string>& map) {
  Json out = Json::object();
  for (const auto& [key, value] : map) json_push_member(out, key, Json(value));
  return out;
}

// A module that uses nothing becomes {}, which still reads back, since each of its fields is
// optional.
Json module_json(const ModuleEntry& m) {
  Json out = Json::object();
  put_u32_list(out, "atoms", m.atoms);
  put_u32_list(out, "recipes", m.recipes);
  put_u32_list(out, "tokenRefs", m.token_refs);
  put_u32_list(out, "viewTransitions", m.view_transitions);
  put_u32_list(out, "positionTry", m.position_try);
  put_u32_list(out, "keyframes", m.keyframes);
  if (!m.imports.empty()) json_push_member(out, "imports", string_list(m.imports));
  if (!m.dependency_imports.empty()) {
    Json deps = Json::object();
    for (const auto& [name, list] : m.dependency_imports) json_push_member(deps, name, string_list(list));
    json_push_member(out, "dependencyImports", std::move(deps));
  }
  return out;
}

}  // namespace

// Six members are written whatever they hold: the version, the two texts after it, the strings,
// the atoms and the modules. They are the ones the reader refuses to do without; the rest appear
// only when not empty.
Json build_info_to_json(const BuildInfo& info) {
  Json out = Json::object();
  json_push_member(out, "schemaVersion", Json(info.schema_version));
  json_push_member(out, "korvo", Json(info.korvo));
  json_push_member(out, "configFingerprint", Json(info.config_fingerprint));
  json_push_member(out, "strings", string_list(info.strings));
  json_push_member(out, "atoms", atoms_json(info.atoms));
  put_u32_list(out, "tokenRefs", info.token_refs);
  if (!info.recipes.empty()) json_push_member(out, "recipes", recipes_json(info.recipes));
  if (!info.view_transitions.empty()) {
    json_push_member(out, "viewTransitions", view_transitions_json(info.view_transitions));
  }
  if (!info.position_try.empty()) {
    json_push_member(out, "positionTry",
                     named_values_json(info.position_try, "ident", &BuildPositionTry::ident, "descriptors",
                                       &BuildPositionTry::descriptors));
  }
  if (!info.keyframes.empty()) {
    json_push_member(out, "keyframes",
                     named_values_json(info.keyframes, "name", &BuildKeyframe::name, "stops", &BuildKeyframe::stops));
  }
  Json modules = Json::object();
  for (const auto& [key, entry] : info.modules) json_push_member(modules, key, module_json(entry));
  json_push_member(out, "modules", std::move(modules));
  if (!info.exports.empty()) json_push_member(out, "exports", string_map(info.exports));
  // One level deeper than the plain exports: the exported name, then the exporting module, then
  // the module that defines it.
  if (!info.shared_exports.empty()) {
    Json shared = Json::object();
    for (const auto& [name, by_module] : info.shared_exports) json_push_member(shared, name, string_map(by_module));
    json_push_member(out, "sharedExports", std::move(shared));
  }
  if (!info.star_reexport_dependencies.empty()) {
    json_push_member(out, "starReexportDependencies", string_list(info.star_reexport_dependencies));
  }
  if (!info.design_system_dependencies.empty()) {
    json_push_member(out, "designSystemDependencies", string_list(info.design_system_dependencies));
  }
  return out;
}

}  // namespace korvo::project
