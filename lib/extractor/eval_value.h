// The value tree that static evaluation gives an expression: plain JavaScript
// values plus the parts that cannot be decided without running the code, each
// with the span of the undecided expression.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "lib/extractor/box.h"
#include "lib/shared/diagnostic.h"

namespace korvo::extractor {

struct EvalProperty;
struct DynamicEntry;

struct EvalValue {
  // The variants in their declared order; `kind()` numbers them the same way.
  enum class Kind : uint8_t {
    String = 0,
    Number = 1,
    Bool = 2,
    Null = 3,  // also array holes
    TokenValue = 4,
    Object = 5,
    Array = 6,
    Conditional = 7,
    Guarded = 8,
    Alternatives = 9,
    Unknown = 10,
    Partial = 11,
  };

  struct String {
    std::string text;
  };
  struct Number {
    double value = 0;
  };
  struct Bool {
    bool value = false;
  };
  struct Null {};
  // JavaScript reads a token as its `value`.
  struct TokenValue {
    std::string path;
    std::string value;
  };
  // Keys of `properties` are unique, in first-insertion order.
  struct Object {
    std::vector<EvalProperty> properties;
    std::vector<DynamicEntry> dynamic_entries;
  };
  struct Array {
    std::vector<EvalValue> elements;
  };
  // `test ? consequent : alternate` with an undecided test.
  struct Conditional {
    Span test_span;
    Box<EvalValue> consequent;
    Box<EvalValue> alternate;
  };
  // `test && value` with an undecided test.
  struct Guarded {
    Span test_span;
    Box<EvalValue> value;
  };
  // Exactly one of the values holds at run time.
  struct Alternatives {
    std::vector<EvalValue> values;
  };
  struct Unknown {
    Span span;
  };
  // Decided at run time by the expression at `span`; `value` is the known candidate.
  struct Partial {
    Span span;
    Box<EvalValue> value;
  };

  using Variant = std::variant<String, Number, Bool, Null, TokenValue, Object, Array, Conditional, Guarded,
                               Alternatives, Unknown, Partial>;
  Variant v;

  // Defined below, once the property and entry records are complete.
  EvalValue();
  EvalValue(Variant value);  // NOLINT: implicit from a variant
  template <class T, class = std::enable_if_t<std::is_constructible_v<Variant, T&&> &&
                                              !std::is_same_v<std::decay_t<T>, EvalValue> &&
                                              !std::is_same_v<std::decay_t<T>, Variant>>>
  EvalValue(T&& alternative) : v(std::forward<T>(alternative)) {}  // NOLINT: implicit from a variant

  Kind kind() const { return static_cast<Kind>(v.index()); }
  template <class T>
  T* get_if() {
    return std::get_if<T>(&v);
  }
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&v);
  }

  static EvalValue string(std::string text);
  static EvalValue number(double value);
  static EvalValue boolean(bool value);
  static EvalValue null();
  static EvalValue unknown(Span span);
};

struct EvalProperty {
  std::string key;
  EvalValue value;
};

// The property list of an object value, as the JSX filters take it.
using EvalProperties = std::vector<EvalProperty>;

// An entry of an object whose keys are not all known statically.
struct DynamicEntry {
  enum class Kind : uint8_t { ConditionalSpread = 0, GuardedSpread = 1, OpaqueEntry = 2, FallbackSpread = 3 };

  // `...(test ? a : b)`; `overridden_keys` are the static keys written after it.
  struct ConditionalSpread {
    std::vector<std::string> overridden_keys;
    EvalValue consequent;
    EvalValue alternate;
    Span test_span;
  };
  // `...(test && v)`.
  struct GuardedSpread {
    std::vector<std::string> overridden_keys;
    EvalValue value;
    Span test_span;
  };
  // A spread with no value (`from_property` false), or a property whose key has
  // no static text, a method, getter or setter (true).
  struct OpaqueEntry {
    Span span;
    bool from_property = false;
  };
  // The known part of a spread whose other keys are unknown.
  struct FallbackSpread {
    EvalValue value;
  };

  using Variant = std::variant<ConditionalSpread, GuardedSpread, OpaqueEntry, FallbackSpread>;
  Variant v;

  template <class T, class = std::enable_if_t<std::is_constructible_v<Variant, T&&> &&
                                              !std::is_same_v<std::decay_t<T>, DynamicEntry>>>
  DynamicEntry(T&& alternative) : v(std::forward<T>(alternative)) {}  // NOLINT: implicit from a variant

  Kind kind() const { return static_cast<Kind>(v.index()); }
  template <class T>
  T* get_if() {
    return std::get_if<T>(&v);
  }
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&v);
  }
};

// Calls f on every object a dynamic entry holds: both branches of a
// conditional spread, the value of a guarded or fallback spread.
template <class F>
void for_each_entry_object(DynamicEntry& entry, F&& f) {
  auto visit = [&](EvalValue& value) {
    if (auto* object = value.get_if<EvalValue::Object>()) f(*object);
  };
  if (auto* c = entry.get_if<DynamicEntry::ConditionalSpread>()) {
    visit(c->consequent);
    visit(c->alternate);
  } else if (auto* g = entry.get_if<DynamicEntry::GuardedSpread>()) {
    visit(g->value);
  } else if (auto* fallback = entry.get_if<DynamicEntry::FallbackSpread>()) {
    visit(fallback->value);
  }
}

inline EvalValue::EvalValue() : v(Null{}) {}
inline EvalValue::EvalValue(Variant value) : v(std::move(value)) {}
inline EvalValue EvalValue::string(std::string text) { return EvalValue(String{std::move(text)}); }
inline EvalValue EvalValue::number(double value) { return EvalValue(Number{value}); }
inline EvalValue EvalValue::boolean(bool value) { return EvalValue(Bool{value}); }
inline EvalValue EvalValue::null() { return EvalValue(Null{}); }
inline EvalValue EvalValue::unknown(Span span) { return EvalValue(Unknown{span}); }

}  // namespace korvo::extractor
