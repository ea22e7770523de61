/*
 * Turns one table of steps into the module's exports. build_registry sorts the table into a list
 * of functions and enums and one property list per class; the result is built once and shared by
 * the whole process. install then runs for each environment that loads the module: it prepares the
 * environment's data, creates a JavaScript value for every function, enum and class, and sets it
 * on `exports`. A failing step stops the run and travels back as a JsResult to install_exports,
 * which raises it as a JavaScript exception.
 */
#include "bindings/node/registry.h"

#include <array>
#include <string>
#include <vector>

#include "bindings/node/env_data.h"
#include "bindings/node/functions.h"
#include "bindings/node/instance.h"
#include "bindings/node/js_error.h"
#include "bindings/node/project/compiler.h"
#include "bindings/node/session.h"

namespace korvo::node {
namespace {

// In these tables the first text becomes the property key of the enum object and the second its
// string value. EnumStep keeps only a span over them, so they have to live as long as the registry
// does.
constexpr EnumMember kExtractedArgKind[] = {{"Value", "value"}, {"Missing", "missing"}};
constexpr EnumMember kDiagnosticSeverity[] = {{"Info", "info"}, {"Warning", "warning"}, {"Error", "error"}};
constexpr EnumMember kImportKind[] = {{"SideEffect", "sideEffect"}, {"Value", "value"}};
constexpr EnumMember kImportSpecifierKind[] = {{"Named", "named"}, {"Default", "default"}, {"Namespace", "namespace"}};
constexpr EnumMember kJsxKind[] = {
    {"Factory", "factory"}, {"Pattern", "pattern"}, {"Recipe", "recipe"}, {"Component", "component"}};
constexpr EnumMember kMatchCategory[] = {
    {"Css", "css"}, {"Recipe", "recipe"}, {"Pattern", "pattern"}, {"Jsx", "jsx"}, {"Tokens", "tokens"}};

// The order here is the export order of functions and enums. A class may get property tables
// before its ClassStep names it: Compiler has five of them ahead of its name.
std::vector<RegistrationStep> make_steps() {
  return {
      FunctionStep{"startTracing", "start_tracing", js_start_tracing},
      EnumStep{"ExtractedArgKind", kExtractedArgKind},
      FunctionStep{"shutdownTracing", "shutdown_tracing", js_shutdown_tracing},
      FunctionStep{"takeTimingsJson", "take_timings_json", js_take_timings_json},
      EnumStep{"DiagnosticSeverity", kDiagnosticSeverity},
      FunctionStep{"extractJsx", "extract_jsx", js_extract_jsx},
      FunctionStep{"flushTracing", "flush_tracing_export", js_flush_tracing},
      FunctionStep{"extractCalls", "extract_calls", js_extract_calls},
      FunctionStep{"compile", "compile", js_compile},
      FunctionStep{"extract", "extract", js_extract},
      FunctionStep{"extractDebug", "extract_debug", js_extract_debug},
      EnumStep{"ImportKind", kImportKind},
      FunctionStep{"scanImports", "scan_imports", js_scan_imports},
      EnumStep{"ImportSpecifierKind", kImportSpecifierKind},
      EnumStep{"JsxKind", kJsxKind},
      EnumStep{"MatchCategory", kMatchCategory},
      FunctionStep{"matchImports", "match_imports", js_match_imports},
      ClassPropertiesStep{ClassId::Compiler, compiler_build_info_properties()},
      ClassPropertiesStep{ClassId::Compiler, compiler_introspect_properties()},
      ClassPropertiesStep{ClassId::Compiler, compiler_transforms_properties()},
      ClassPropertiesStep{ClassId::Compiler, compiler_design_system_properties()},
      ClassPropertiesStep{ClassId::Compiler, compiler_transform_source_properties()},
      ClassStep{ClassId::Compiler, "Compiler"},
      ClassPropertiesStep{ClassId::Compiler, compiler_factory_properties()},
      ClassPropertiesStep{ClassId::Compiler, compiler_css_properties()},
      ClassPropertiesStep{ClassId::Compiler, compiler_files_properties()},
      ClassPropertiesStep{ClassId::Compiler, compiler_config_properties()},
      ClassPropertiesStep{ClassId::Compiler, compiler_codegen_properties()},
      ClassPropertiesStep{ClassId::Compiler, compiler_recipes_properties()},
      ClassStep{ClassId::Extractor, "Extractor"},
      ClassPropertiesStep{ClassId::Extractor, extractor_properties()},
  };
}

// What module initialisation reads: the exports in step order and, per class
// (in the order the classes are first named), its accumulated property list.
struct Registry {
  // js_name stays null until a ClassStep for the same id is read, and create_class builds texts
  // from it, so an id that has property tables needs a ClassStep too.
  struct ClassEntry {
    ClassId id;
    const char* js_name = nullptr;
    std::vector<ClassProperty> properties;
  };
  std::vector<RegistrationStep> steps;
  // These point into the buffer of `steps`, which must not grow or shrink once they are taken.
  // Moving a Registry keeps that buffer, whereas the pointers in a copy would still aim at the
  // source.
  std::vector<const RegistrationStep*> exports;  // functions and enums
  std::vector<ClassEntry> classes;

  // Finds the entry or appends a blank one, which is what lets properties and name arrive in
  // either order. The reference holds only until the next append, so build_registry uses it at
  // once.
  ClassEntry& class_entry(ClassId id) {
    for (ClassEntry& entry : classes) {
      if (entry.id == id) return entry;
    }
    return classes.emplace_back(ClassEntry{id, nullptr, {}});
  }
};

Registry build_registry() {
  Registry out;
  out.steps = make_steps();
  // The loop variable is a reference because its address is stored in `exports`; a copy would
  // leave the pointers dangling.
  for (const RegistrationStep& step : out.steps) {
    if (const auto* named = std::get_if<ClassStep>(&step)) {
      out.class_entry(named->id).js_name = named->js_name;
    } else if (const auto* table = std::get_if<ClassPropertiesStep>(&step)) {
      // Tables for one class are appended in step order, so the build-info properties of Compiler
      // precede those of its factory table.
      auto& list = out.class_entry(table->id).properties;
      list.insert(list.end(), table->properties.begin(), table->properties.end());
    } else {
      out.exports.push_back(&step);
    }
  }
  return out;
}

// Filled once per process, then only read (worker threads load the module too).
const Registry& registry() {
  // The language runs this initialiser once even when several threads arrive together; the others
  // wait for it. If it throws, the next call tries again.
  static const Registry instance = build_registry();
  return instance;
}

// The function carries no data pointer. A failure names the registered spelling, such as
// `start_tracing`, while JavaScript sees `startTracing`.
JsResult<napi_value> create_function(napi_env env, const FunctionStep& step) {
  napi_value out = nullptr;
  const napi_status status = napi_create_function(env, step.js_name, NAPI_AUTO_LENGTH, step.callback, nullptr, &out);
  if (status != napi_ok) {
    return napi_failure(env, status, std::string("Failed to register function `") + step.registered_name + "`");
  }
  return out;
}

JsResult<napi_value> create_enum(napi_env env, const EnumStep& step) {
  // The vector zeroes its descriptors, so method, getter and setter stay null and N-API takes the
  // `value` field.
  std::vector<napi_property_descriptor> members(step.members.size());
  for (size_t i = 0; i < step.members.size(); ++i) {
    napi_value value = nullptr;
    const napi_status status = napi_create_string_utf8(env, step.members[i].value, NAPI_AUTO_LENGTH, &value);
    if (status != napi_ok) return napi_failure(env, status, "Failed to create a string");
    members[i].utf8name = step.members[i].name;
    members[i].value = value;
    members[i].attributes = napi_default;  // read-only, not enumerable, not configurable
  }
  napi_value out = nullptr;
  napi_status status = napi_create_object(env, &out);
  if (status != napi_ok) return napi_failure(env, status, "Failed to create an object");
  status = napi_define_properties(env, out, members.size(), members.data());
  if (status != napi_ok) return napi_failure(env, status, "Failed to define the members of an enum");
  return out;
}

// The methods are defined on the prototype (and the factory on the class)
// after the class exists, not through the class definition: functions made
// that way carry no receiver check, so a method called on a wrong `this`
// reaches its unwrapping and reports which class it needed.
JsResult<napi_value> create_class(napi_env env, const Registry::ClassEntry& entry) {
  // Unless the table holds a constructor entry, the class gets factory_only_constructor with the
  // class name as its data. Such an entry replaces both and is kept out of the method list.
  napi_callback constructor = factory_only_constructor;
  const void* constructor_data = entry.js_name;
  std::vector<napi_property_descriptor> methods;
  std::vector<napi_property_descriptor> statics;
  for (const ClassProperty& property : entry.properties) {
    if (property.constructor) {
      constructor = property.method;
      constructor_data = property.data;
      continue;
    }
    napi_property_descriptor descriptor{};
    descriptor.utf8name = property.name;
    descriptor.method = property.method;
    descriptor.attributes = property.attributes;
    // N-API wants a mutable pointer, hence the cast. The pointer is stored for the life of the
    // function, so the data must have static lifetime.
    descriptor.data = const_cast<void*>(property.data);
    ((property.attributes & napi_static) ? statics : methods).push_back(descriptor);
  }
  const std::string failed = std::string("Failed to register class `") + entry.js_name + "`";
  napi_value out = nullptr;
  napi_status status = napi_define_class(env, entry.js_name, NAPI_AUTO_LENGTH, constructor,
                                         const_cast<void*>(constructor_data), 0, nullptr, &out);
  if (status != napi_ok) return napi_failure(env, status, failed);
  napi_value prototype = nullptr;
  status = napi_get_named_property(env, out, "prototype", &prototype);
  if (status != napi_ok) return napi_failure(env, status, failed);
  status = napi_define_properties(env, prototype, methods.size(), methods.data());
  if (status != napi_ok) return napi_failure(env, status, failed);
  // The statics go onto the constructor itself. napi_define_properties ignores napi_static, and a
  // factory has no other attribute, so it ends up read-only, not enumerable and not configurable.
  status = napi_define_properties(env, out, statics.size(), statics.data());
  if (status != napi_ok) return napi_failure(env, status, failed);
  return out;
}

JsResult<void> set_export(napi_env env, napi_value exports, const char* name, napi_value value) {
  const napi_status status = napi_set_named_property(env, exports, name, value);
  if (status != napi_ok) return napi_failure(env, status, std::string("Failed to export `") + name + "`");
  return {};
}

JsResult<void> install(napi_env env, napi_value exports) {
  // This comes first because the exported functions look this data up when they return long texts,
  // lists and manifests.
  KORVO_JS_CHECK(init_env_data(env));
  const Registry& table = registry();
  for (const RegistrationStep* step : table.exports) {
    if (const auto* function = std::get_if<FunctionStep>(step)) {
      KORVO_JS_ASSIGN(napi_value value, create_function(env, *function));
      KORVO_JS_CHECK(set_export(env, exports, function->js_name, value));
    } else if (const auto* enumeration = std::get_if<EnumStep>(step)) {
      KORVO_JS_ASSIGN(napi_value value, create_enum(env, *enumeration));
      KORVO_JS_CHECK(set_export(env, exports, enumeration->js_name, value));
    }
  }
  // Classes follow all functions and enums wherever their steps stand in the table, since
  // build_registry keeps them in a list of their own.
  for (const Registry::ClassEntry& entry : table.classes) {
    KORVO_JS_ASSIGN(napi_value value, create_class(env, entry));
    KORVO_JS_CHECK(set_export(env, exports, entry.js_name, value));
  }
  return {};
}

}  // namespace

// The span views the process-wide registry and stays valid until the process ends.
std::span<const RegistrationStep> registration_steps() { return registry().steps; }

// The boundary to Node's C interface: a C++ exception must not pass through it, so anything thrown
// is caught and raised in JavaScript instead. Exports set before the failing step remain on the
// object.
napi_value install_exports(napi_env env, napi_value exports) {
  try {
    JsResult<void> result = install(env, exports);
    if (result.ok()) return exports;
    throw_js_error(env, result.error());
  } catch (...) {
    throw_escaped_exception(env);
  }
  return nullptr;
}

}  // namespace korvo::node
