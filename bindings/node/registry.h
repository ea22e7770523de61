// The module's exports as one ordered table of registration steps (free
// functions, string enums, and the classes with their property tables), and
// the module initialisation that builds `exports` from it.
#pragma once

#include <node_api.h>

#include <cstdint>
#include <span>
#include <variant>

namespace korvo::node {

enum class ClassId : uint8_t { Compiler = 0, Extractor = 1 };

// Instance methods and constructors are writable, enumerable and configurable;
// a static factory carries the static attribute alone.
inline constexpr napi_property_attributes kMethodAttributes =
    static_cast<napi_property_attributes>(napi_writable | napi_enumerable | napi_configurable);
inline constexpr napi_property_attributes kStaticAttributes = napi_static;

struct ClassProperty {
  const char* name;
  napi_callback method;
  napi_property_attributes attributes = kMethodAttributes;
  bool constructor = false;
  const void* data = nullptr;  // handed to the callback
};

struct EnumMember {
  const char* name;
  const char* value;
};

struct FunctionStep {
  const char* js_name;
  const char* registered_name;  // named in the registration failure
  napi_callback callback;
};
struct EnumStep {
  const char* js_name;
  std::span<const EnumMember> members;
};
struct ClassStep {
  ClassId id;
  const char* js_name;
};
struct ClassPropertiesStep {
  ClassId id;
  std::span<const ClassProperty> properties;
};
using RegistrationStep = std::variant<FunctionStep, EnumStep, ClassStep, ClassPropertiesStep>;

// Every step, in the order in which the exports come into being.
std::span<const RegistrationStep> registration_steps();

// Sets every export on `exports`: the functions and enums in step order, then
// each class with its properties in registration order. Returns null with a
// JavaScript exception pending when a step fails.
napi_value install_exports(napi_env env, napi_value exports);

}  // namespace korvo::node
