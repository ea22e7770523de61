/*
 * Walks a JavaScript or TypeScript binding pattern alongside a known value to find what one symbol
 * is bound to. The walk is a single template that reads either value model through static helpers;
 * an absent result means the symbol was not found there or its value could not be worked out.
 * Defaults met on the way are evaluated with the caller's scope tables, which may be null. A
 * separate walk finds a symbol's default expression without evaluating it. The other functions
 * turn keys into text and build objects from enums and literal-typed parameters, which can feed
 * the same walk.
 */
#include "lib/extractor/destructure.h"

#include <charconv>
#include <cmath>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "lib/extractor/evaluate.h"
#include "lib/extractor/nesting.h"
#include "lib/extractor/scope.h"
#include "lib/shared/limits.h"
#include "lib/shared/text_map.h"

namespace korvo::extractor {
namespace {

using js::NodeKind;
using literal::LiteralEntry;
using literal::LiteralValue;
using literal::Tristate;

// Compares the semantic id and not the name, so another binding with the same spelling does not
// match.
bool binds(const js::Node* pattern, uint32_t symbol) {
  const auto* id = js::dyn_cast<js::Identifier>(pattern);
  return id && id->kind == NodeKind::BindingIdentifier && id->semantic_id == symbol;
}

const js::Node* unwrap_defaults(const js::Node* pattern) {
  while (const auto* a = js::dyn_cast<js::AssignmentPattern>(pattern)) pattern = a->left;
  return pattern;
}

// Both value models share the walk; `Model` says how to read each one.
struct LiteralModel {
  using Value = LiteralValue;
  static bool is_null(const Value& v) { return v.is_null(); }
  static Value null() { return LiteralValue::null(); }
  static std::optional<Value> fallback(const js::Node* expression, ScopeTables* tables) {
    return evaluate_in_scope(expression, tables);
  }
  static const std::vector<Value>* items(const Value&) { return nullptr; }
  static bool is_array(const Value& v) { return v.is_array(); }
  static size_t size(const Value& v) { return v.items().size(); }
  static const Value& at(const Value& v, size_t i) { return v.items()[i]; }
  // Copies the elements from the given index on; an index at or past the end gives an empty array.
  static Value array_from(const Value& v, size_t from) {
    std::vector<Value> rest;
    for (size_t i = from; i < v.items().size(); ++i) rest.push_back(v.items()[i]);
    return LiteralValue::array(std::move(rest));
  }
  static bool is_object(const Value& v) { return v.is_object(); }
  static std::span<const LiteralEntry> keyed(const Value& v) { return v.entries(); }
  static Value object_without(const Value& v, const absl::flat_hash_set<std::string>& named) {
    std::vector<LiteralEntry> rest;
    for (const LiteralEntry& e : v.entries()) {
      if (!named.contains(e.key)) rest.push_back(e);
    }
    return LiteralValue::object(std::move(rest));
  }
};

// The readers for arrays and objects dereference get_if without a check, so is_array or is_object
// must have returned true for the value first, as Destructurer::run makes sure.
struct EvalModel {
  using Value = EvalValue;
  static bool is_null(const Value& v) { return v.kind() == EvalValue::Kind::Null; }
  static Value null() { return EvalValue::null(); }
  static std::optional<Value> fallback(const js::Node* expression, ScopeTables* tables) {
    std::optional<EvalValue> v = evaluate_expression(expression, tables);
    // The default's value is given the span of the default expression, where it is written, before
    // it is bound.
    if (v) *v = respan_value(std::move(*v), span_of(expression));
    return v;
  }
  static bool is_array(const Value& v) { return v.kind() == EvalValue::Kind::Array; }
  static size_t size(const Value& v) { return v.get_if<EvalValue::Array>()->elements.size(); }
  static const Value& at(const Value& v, size_t i) { return v.get_if<EvalValue::Array>()->elements[i]; }
  static Value array_from(const Value& v, size_t from) {
    const auto& elements = v.get_if<EvalValue::Array>()->elements;
    std::vector<EvalValue> rest;
    for (size_t i = from; i < elements.size(); ++i) rest.push_back(elements[i]);
    return EvalValue::Array{std::move(rest)};
  }
  static bool is_object(const Value& v) { return v.kind() == EvalValue::Kind::Object; }
  // Only keyed properties count: a key that is not among them reads as null.
  static std::span<const EvalProperty> keyed(const Value& v) { return v.get_if<EvalValue::Object>()->properties; }
  static Value object_without(const Value& v, const absl::flat_hash_set<std::string>& named) {
    // Starts empty and takes over only keyed properties, so nothing else the source object holds
    // reaches the rest binding.
    EvalValue::Object rest;
    for (const EvalProperty& p : v.get_if<EvalValue::Object>()->properties) {
      if (!named.contains(p.key)) rest.properties.push_back(p);
    }
    return rest;
  }
};

// The value of an object's key, as a search from the first entry finds it;
// a pattern that names many keys reads them through an index.
template <class Entry, class Value>
class KeyedEntries {
 public:
  // Borrows the entries: the index stores views of their keys and pointers to their values, so the
  // object must outlive this reader and stay unchanged.
  explicit KeyedEntries(std::span<const Entry> entries) : entries_(entries) {}
  const Value* find(std::string_view key) {
    // The first 16 lookups scan the entries, which spares short patterns the cost of a map; the
    // 17th builds the index, and later ones use it.
    if (++asked_ <= kSearchedUpTo) {
      for (const Entry& e : entries_) {
        if (e.key == key) return &e.value;
      }
      return nullptr;
    }
    if (index_.empty()) {
      // try_emplace keeps the first of several equal keys, the one the scan would return, so the
      // answer does not change when the index takes over.
      for (const Entry& e : entries_) index_.try_emplace(std::string_view(e.key), &e.value);
    }
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : it->second;
  }

 private:
  static constexpr size_t kSearchedUpTo = 16;
  std::span<const Entry> entries_;
  size_t asked_ = 0;
  absl::flat_hash_map<std::string_view, const Value*, TextHash, TextEq> index_;
};

// Holds what stays the same during one walk: the symbol sought, the scope tables and a reference
// to the depth counter, which must outlive it.
template <class Model>
class Destructurer {
 public:
  using Value = typename Model::Value;
  Destructurer(uint32_t symbol, ScopeTables* tables, uint32_t& depth)
      : symbol_(symbol), tables_(tables), depth_(depth) {}

  // Returns a copy of the value bound to the symbol, or absent. Absent covers both "not under this
  // pattern" and "unknown", so callers further up simply try the next member. A null result is
  // different: the symbol was found and its value is null.
  std::optional<Value> run(const js::Node* pattern, const Value& value) {
    NestingGuard guard(depth_);
    if (guard.exceeded() || !pattern) return std::nullopt;
    // Missing elements and keys arrive here as null, which is what brings a default into play. For
    // `{ a = 2 }` over an empty object, `a` reads as null, the default gives 2, and the walk goes
    // on with 2 against the left side.
    if (Model::is_null(value)) {
      if (const auto* a = js::dyn_cast<js::AssignmentPattern>(pattern)) {
        std::optional<Value> d = Model::fallback(a->right, tables_);
        if (!d) return std::nullopt;
        return run(a->left, *d);
      }
      // Null has no elements or keys to take apart; a plain identifier falls through and may still
      // bind the null itself.
      if (pattern->kind == NodeKind::ObjectPattern || pattern->kind == NodeKind::ArrayPattern) return std::nullopt;
    } else {
      // With a value at hand the defaults do not apply, so they are peeled off without being
      // evaluated.
      pattern = unwrap_defaults(pattern);
    }
    if (const auto* a = js::dyn_cast<js::ArrayPattern>(pattern)) {
      if (!Model::is_array(value)) return std::nullopt;
      for (uint32_t i = 0; i < a->elements.size(); ++i) {
        const js::Node* element = a->elements[i];
        // A hole binds nothing but still uses up its position: in `[, b]` the name `b` reads index
        // 1.
        if (!element || element->kind == NodeKind::Elision) continue;
        std::optional<Value> found = i < Model::size(value) ? run(element, Model::at(value, i)) : run(element, null_);
        if (found) return found;
      }
      // The rest starts after the listed elements: `[a, b, ...r]` over four items gives `r` the
      // last two, and over one item an empty array.
      if (a->rest) return run(a->rest->argument, Model::array_from(value, a->elements.size()));
      return std::nullopt;
    }
    if (const auto* o = js::dyn_cast<js::ObjectPattern>(pattern)) {
      if (!Model::is_object(value)) return std::nullopt;
      absl::flat_hash_set<std::string> named;
      auto keyed = Model::keyed(value);
      KeyedEntries<typename decltype(keyed)::element_type, Value> entries(keyed);
      for (const js::Node* member : o->properties) {
        const auto* p = js::dyn_cast<js::BindingProperty>(member);
        if (!p) continue;
        std::optional<std::string> key = binding_key_text(p->key, p->computed, tables_);
        // Without the key's text, neither this member's value nor the set of keys left for the
        // rest can be known, so the search of this object ends.
        if (!key) return std::nullopt;
        const Value* entry = entries.find(*key);
        std::optional<Value> found = run(p->value, entry ? *entry : null_);
        if (found) return found;
        // Remembered for the rest below, which must leave out keys already taken. The key is moved
        // from here, so this has to follow the lookup.
        named.insert(std::move(*key));
      }
      if (o->rest) return run(o->rest->argument, Model::object_without(value, named));
      return std::nullopt;
    }
    if (binds(pattern, symbol_)) return value;
    return std::nullopt;
  }

 private:
  uint32_t symbol_;
  ScopeTables* tables_;
  uint32_t& depth_;
  // Kept as a member so that a missing entry can be passed by reference just like a real one,
  // without building a null each time.
  const Value null_ = Model::null();
};

template <class Model>
std::optional<typename Model::Value> destructure(const js::Node* pattern, const typename Model::Value& value,
                                                 uint32_t symbol, ScopeTables* tables) {
  // With scope tables the depth is counted in their own counter, which other work using the same
  // tables can share; without them a local counter starts at zero.
  if (tables) return Destructurer<Model>(symbol, tables, tables->depth()).run(pattern, value);
  uint32_t depth = 0;
  return Destructurer<Model>(symbol, nullptr, depth).run(pattern, value);
}

// Looks for the default written directly on the symbol's own binding and returns its expression,
// or null when there is none or the pattern nests too deep.
const js::Node* default_in(const js::Node* pattern, uint32_t symbol, uint32_t depth) {
  if (!pattern || past_nesting_bound(depth)) return nullptr;
  switch (pattern->kind) {
    case NodeKind::AssignmentPattern: {
      const auto* a = js::cast<js::AssignmentPattern>(pattern);
      if (binds(a->left, symbol)) return a->right;
      // The default of an enclosing pattern is not the symbol's own: in `{ a: { b = 1 } = {} }` a
      // search for `b` steps past `{}` and returns the `1`.
      return default_in(a->left, symbol, depth + 1);
    }
    case NodeKind::ObjectPattern:
      for (const js::Node* member : js::cast<js::ObjectPattern>(pattern)->properties) {
        if (const auto* p = js::dyn_cast<js::BindingProperty>(member)) {
          if (const js::Node* found = default_in(p->value, symbol, depth + 1)) return found;
        }
      }
      return nullptr;
    case NodeKind::ArrayPattern:
      for (const js::Node* element : js::cast<js::ArrayPattern>(pattern)->elements) {
        if (element->kind == NodeKind::Elision) continue;
        if (const js::Node* found = default_in(element, symbol, depth + 1)) return found;
      }
      return nullptr;
    default: return nullptr;
  }
}

// Reads types such as `"sm"`, `2`, `true` or `-2`, which allow exactly one value; other types give
// absent.
std::optional<LiteralValue> literal_type_value(const js::Node* type) {
  const auto* literal_type = js::dyn_cast<js::TSLiteralType>(type);
  if (!literal_type || !literal_type->literal) return std::nullopt;
  const js::Node* lit = literal_type->literal;
  switch (lit->kind) {
    case NodeKind::StringLiteral: return LiteralValue::string(std::string(js::cast<js::StringLiteral>(lit)->value));
    case NodeKind::NumericLiteral: return LiteralValue::number(js::cast<js::NumericLiteral>(lit)->value);
    case NodeKind::BooleanLiteral: return LiteralValue::boolean(js::cast<js::BooleanLiteral>(lit)->value);
    // A negative number is written as a minus applied to a numeric literal, so `-2` is read from
    // the literal 2 and negated.
    case NodeKind::UnaryExpression: {
      const auto* u = js::cast<js::UnaryExpression>(lit);
      const auto* n = js::dyn_cast<js::NumericLiteral>(u->argument);
      if (u->unary_operator != js::UnaryOperator::Minus || !n) return std::nullopt;
      return LiteralValue::number(-n->value);
    }
    default: return std::nullopt;
  }
}

}  // namespace

// Writes a number without an exponent, however large or small. The digits come from the scientific
// form and the decimal point is then placed by hand.
std::string plain_decimal(double value) {
  // NaN and the infinities have to leave early, as their to_chars text has no exponent to read.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // Both zeros compare equal to 0, so the sign bit tells them apart.
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  char buf[64];
  // With no precision given, to_chars writes the shortest digits that read back as the same
  // double, so 0.1 does not grow a tail.
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view text(buf, static_cast<size_t>(r.ptr - buf));
  std::string out;
  if (text.front() == '-') {
    out.push_back('-');
    text.remove_prefix(1);
  }
  const size_t e = text.find('e');
  std::string digits;
  for (char c : text.substr(0, e)) {
    if (c != '.') digits.push_back(c);
  }
  int exponent = 0;
  std::string_view exp_text = text.substr(e + 1);
  // std::from_chars does not accept a leading plus, and to_chars writes one for exponents that are
  // not negative.
  if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
  // For 1234.5 the text is "1.2345e+03": digits "12345", exponent 3, point 4, which gives "1234" +
  // "." + "5".
  const int point = exponent + 1;  // digits before the decimal point
  const int count = static_cast<int>(digits.size());
  // Values below one need zeros after the point: 0.05 has digits "5" and point -1, giving "0." +
  // "0" + "5".
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-point), '0');
    out += digits;
  } else if (point >= count) {
    out += digits;
    // Whole numbers are padded on the right: 1200 has digits "12" and point 4, so two zeros
    // follow.
    out.append(static_cast<size_t>(point - count), '0');
  } else {
    out += digits.substr(0, static_cast<size_t>(point));
    out.push_back('.');
    out += digits.substr(static_cast<size_t>(point));
  }
  return out;
}

std::optional<LiteralValue> destructure_literal(const js::Node* pattern, const LiteralValue& value, uint32_t symbol,
                                                ScopeTables* tables) {
  return destructure<LiteralModel>(pattern, value, symbol, tables);
}

std::optional<EvalValue> destructure_eval_value(const js::Node* pattern, const EvalValue& value, uint32_t symbol,
                                                ScopeTables* tables) {
  return destructure<EvalModel>(pattern, value, symbol, tables);
}

const js::Node* pattern_default_for(const js::Node* pattern, uint32_t symbol, ScopeTables*) {
  StackAnchor anchor;
  return default_in(pattern, symbol, 0);
}

// A computed key has to evaluate to a string or a number to have a text here; `[1]` gives "1",
// while a boolean or an unknown value gives absent.
std::optional<std::string> binding_key_text(const js::Node* key, bool computed, ScopeTables* tables) {
  if (!key) return std::nullopt;
  if (!computed) return written_key_text(key, true);
  std::optional<LiteralValue> v = evaluate_in_scope(key, tables);
  if (!v) return std::nullopt;
  if (std::optional<std::string_view> text = v->string_text()) return std::string(*text);
  if (v->is_number()) return plain_decimal(v->as_number());
  return std::nullopt;
}

// Keeps what can be read and skips the rest, so the object may hold fewer members than the enum:
// `enum E { A = 1, B }` yields an entry for `A` alone.
LiteralValue enum_members_object(const js::TSEnumDeclaration& declaration) {
  std::vector<LiteralEntry> entries;
  for (const js::TSEnumMember* member : declaration.members) {
    if (!member || member->computed || !member->initializer) continue;
    std::string name;
    if (const auto* id = js::dyn_cast<js::Identifier>(member->id)) {
      name = std::string(id->name);
    } else if (const auto* str = js::dyn_cast<js::StringLiteral>(member->id)) {
      name = std::string(str->value);
    } else {
      continue;
    }
    // Evaluated with null scope tables, so the initializer is read on its own; one that gives no
    // value drops just this member.
    std::optional<LiteralValue> value = evaluate_in_scope(member->initializer, nullptr);
    if (!value) continue;
    entries.push_back({std::move(name), std::move(*value)});
  }
  return LiteralValue::object(std::move(entries));
}

// Derives a parameter's value from its type when that type fixes it fully: for `({ size }: { size:
// "sm" })` the object holds "sm" under `size`, and the walk returns "sm" for that symbol.
std::optional<LiteralValue> typed_parameter_object(const js::FormalParameter& parameter, uint32_t symbol,
                                                   ScopeTables* tables) {
  if (!parameter.type_annotation || parameter.initializer) return std::nullopt;
  const auto* type = js::dyn_cast<js::TSTypeLiteral>(parameter.type_annotation->type_annotation);
  if (!type) return std::nullopt;
  std::vector<LiteralEntry> entries;
  for (const js::Node* member : type->members) {
    const auto* p = js::dyn_cast<js::TSPropertySignature>(member);
    // Unlike the enum reader, one unsuitable member rejects the whole object, since an optional or
    // computed member leaves its contents open.
    if (!p || p->optional || p->computed || !p->type_annotation) return std::nullopt;
    std::string key;
    if (const auto* id = js::dyn_cast<js::Identifier>(p->key)) {
      key = std::string(id->name);
    } else if (const auto* str = js::dyn_cast<js::StringLiteral>(p->key)) {
      key = std::string(str->value);
    } else {
      return std::nullopt;
    }
    std::optional<LiteralValue> value = literal_type_value(p->type_annotation->type_annotation);
    if (!value) return std::nullopt;
    entries.push_back({std::move(key), std::move(*value)});
  }
  LiteralValue object = LiteralValue::object(std::move(entries));
  // A parameter bound to a plain name receives the whole object; a pattern has to be taken apart
  // first.
  if (binds(parameter.binding, symbol)) return object;
  if (parameter.binding &&
      (parameter.binding->kind == NodeKind::ObjectPattern || parameter.binding->kind == NodeKind::ArrayPattern)) {
    return destructure_literal(parameter.binding, object, symbol, tables);
  }
  return std::nullopt;
}

}  // namespace korvo::extractor
