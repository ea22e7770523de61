// The structure-keeping evaluator: one expression to a value tree whose
// undecided parts keep their spans.
#include <algorithm>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "lib/extractor/evaluate.h"
#include "lib/extractor/nesting.h"
#include "lib/extractor/pure_function_compile.h"
#include "lib/extractor/scope.h"
#include "lib/extractor/static_ops.h"
#include "lib/extractor/value_tree.h"
#include "lib/shared/limits.h"
#include "lib/shared/text.h"

namespace korvo::extractor {
namespace {

using js::NodeKind;
using literal::LiteralEntryBlock;
using literal::LiteralValue;
using literal::Tristate;
using Tree = std::optional<EvalValue>;

bool is_unknown_or_partial(const EvalValue& v) {
  return v.kind() == EvalValue::Kind::Unknown || v.kind() == EvalValue::Kind::Partial;
}

// Sees through parentheses and type wrappers, but a name bound to a function does not count. For
// `defaultProps: d` the caller therefore evaluates `d` first and calls it as a thunk when that
// gives nothing.
bool is_function_value(const js::Node* node) {
  node = js::skip_parens_and_type_wrappers(node);
  return node && (node->kind == NodeKind::ArrowFunctionExpression || node->kind == NodeKind::FunctionExpression);
}

// Undecided values are told in two ways: an empty Tree leaves the choice to the caller, while an
// Unknown holds a place and a span in the result. placeholder() turns the first into the second.
// `tables_` may be null; names, raw calls and member chains then skip the lookups that need it.
// `depth_` refers to a counter owned outside, so an evaluator must not outlive it.
class TreeEvaluator {
 public:
  TreeEvaluator(ScopeTables* tables, uint32_t& depth) : tables_(tables), depth_(depth) {}

  Tree eval(const js::Node* node) {
    if (!node) return std::nullopt;
    const js::Node* inner = js::skip_parens_and_type_wrappers(node);
    if (inner != node) {
      // The inner expression keeps its own place, so that `(x as T)` points at x.
      Tree v = spanned(inner);
      // A wrapped expression answers Unknown where the bare one answers nothing: `x` without a
      // value is none, but `(x as Foo)` is an unknown at `x`.
      if (!v) return EvalValue::unknown(span_of(inner));
      return v;
    }
    // Counted after the wrappers are peeled, so `((x))` costs one level, and held until the switch
    // returns, so nested operands count on top of it. Past the bound the result is none, which
    // callers such as placeholder() turn into an unknown.
    NestingGuard guard(depth_);
    if (guard.exceeded()) return std::nullopt;
    switch (node->kind) {
      case NodeKind::IdentifierReference: return identifier(node);
      case NodeKind::ArrayExpression: return array(*js::cast<js::ArrayExpression>(node));
      case NodeKind::ObjectExpression: return object(*js::cast<js::ObjectExpression>(node));
      case NodeKind::ConditionalExpression: return conditional(*js::cast<js::ConditionalExpression>(node));
      case NodeKind::LogicalExpression: return logical(*js::cast<js::LogicalExpression>(node));
      case NodeKind::StaticMemberExpression: return static_member(*js::cast<js::StaticMemberExpression>(node));
      case NodeKind::ComputedMemberExpression: return computed_member(*js::cast<js::ComputedMemberExpression>(node));
      case NodeKind::ChainExpression: return chain(js::cast<js::ChainExpression>(node)->expression);
      case NodeKind::CallExpression: return call(*js::cast<js::CallExpression>(node));
      default: return fallback(node);
    }
  }

  [[gnu::noinline]] Tree identifier(const js::Node* node) {
    if (tables_) {
      if (std::optional<uint32_t> symbol = tables_->symbol_of(node)) {
        if (Tree v = symbol_eval_value(*tables_, *symbol)) return v;
      }
    }
    return fallback(node);
  }

  // A raw call that gives nothing here would give nothing in the plain
  // evaluator too, after calling the pattern's callback a second time.
  [[gnu::noinline]] Tree call(const js::CallExpression& call) {
    if (tables_ && raw_style_function(*tables_, call)) return raw_call(call);
    return fallback(&call);
  }

  // An Unknown or Partial read through a name or a member arrives with the span of its definition.
  // Here it is moved to the expression that read it, so that the enclosing value points at the
  // place of use.
  Tree spanned(const js::Node* node) {
    Tree v = eval(node);
    if (v) *v = respan_value(std::move(*v), span_of(node));
    return v;
  }

  EvalValue placeholder(const js::Node* node) {
    Tree v = spanned(node);
    return v ? std::move(*v) : EvalValue::unknown(span_of(node));
  }

  // The value a constant member chain reaches inside the named constant's
  // cached tree; none when the chain does not qualify (or meets a partial
  // value, whose candidates wrap what is read) and is read the ordinary way.
  [[gnu::noinline]] std::optional<Tree> member_in_place(const js::Node* member) {
    // The two layers of optional carry different answers: an outer nullopt sends the caller on to
    // evaluate the object itself, while an empty inner Tree says that the chain was followed and
    // ends nowhere. Mixing them up would either repeat settled work or lose a value the ordinary
    // way can find.
    if (!tables_) return std::nullopt;
    std::optional<ConstantMemberPath> path = constant_member_path(member);
    if (!path) return std::nullopt;
    std::optional<uint32_t> symbol = tables_->symbol_of(path->root);
    if (!symbol) return std::nullopt;
    const EvalValue* at = resolved_symbol_eval(*tables_, *symbol);
    if (!at) return std::nullopt;
    // Only a pointer moves through the cached tree, so reading one key of a large constant copies
    // none of its siblings. With `[1, 2]`, index 1 lands on the second element, while index 2
    // fails `2 < 2` and ends as no value.
    for (const std::string& key : path->keys) {
      if (at->kind() == EvalValue::Kind::Object) {
        at = object_property(*at, key);
      } else if (const auto* array = at->get_if<EvalValue::Array>()) {
        std::optional<uint64_t> index = parse_array_index(key);
        at = index && *index < array->elements.size() ? &array->elements[*index] : nullptr;
      } else if (at->kind() == EvalValue::Kind::Partial) {
        return std::nullopt;
      } else {
        at = nullptr;
      }
      if (!at) return Tree();
    }
    // Charged by the size of the part reached, and before the copy is made. A refused charge is a
    // settled "no value", so the caller does not go on to evaluate the whole object.
    if (!charge_value(tables_, eval_units(*at), span_of(member))) return Tree();
    return Tree(*at);
  }

  [[gnu::noinline]] Tree static_member(const js::StaticMemberExpression& m) {
    if (std::optional<Tree> v = member_in_place(&m)) return std::move(*v);
    Tree object = spanned(m.object);
    if (!object || !m.property) return std::nullopt;
    return property_of(*object, m.property->name);
  }

  [[gnu::noinline]] Tree computed_member(const js::ComputedMemberExpression& m) {
    if (std::optional<Tree> v = member_in_place(&m)) return std::move(*v);
    Tree object = spanned(m.object);
    if (!object) return std::nullopt;
    // The key has to come down to one known scalar. It is turned into text because property names
    // are strings in JavaScript: `obj[1]` and `obj["1"]` read the same property.
    std::optional<LiteralValue> key = evaluate_in_scope(m.expression, tables_);
    if (!key) return std::nullopt;
    std::optional<std::string> text = literal::literal_scalar_to_string(*key);
    if (!text) return std::nullopt;
    return property_of(*object, *text);
  }

  // Adds one `...argument` to the object being built. Known keys go in as properties; what depends
  // on a condition or stays unknown becomes a dynamic entry, placed after those already there.
  // Takes a nesting level of its own, since spread_into_object reaches it without passing through
  // eval().
  [[gnu::noinline]] void spread(EvalObjectBuilder& object, const js::Node* argument) {
    std::vector<DynamicEntry>& entries = object.entries();
    NestingGuard guard(depth_);
    if (guard.exceeded()) {
      entries.push_back(DynamicEntry::OpaqueEntry{span_of(argument), false});
      return;
    }
    const Span written = span_of(argument);
    const js::Node* arg = js::skip_parens_and_type_wrappers(argument);
    if (!arg) return;
    if (const auto* c = js::dyn_cast<js::ConditionalExpression>(arg)) {
      if (std::optional<bool> test = decided_truthiness(c->test)) {
        decided_branch(object, *test ? c->consequent : c->alternate);
        return;
      }
      // The empty first field is the list of overridden keys. It cannot be filled yet, because the
      // keys that follow the spread are still unread; apply_overrides does it when the object is
      // finished.
      entries.push_back(
          DynamicEntry::ConditionalSpread{{}, placeholder(c->consequent), placeholder(c->alternate), span_of(c->test)});
      return;
    }
    if (const auto* l = js::dyn_cast<js::LogicalExpression>(arg)) {
      std::optional<LiteralValue> left = evaluate_in_scope(l->left, tables_);
      if (left) {
        const bool coalesce = l->logical_operator == js::LogicalOperator::Coalesce;
        const Tristate t = coalesce ? literal::is_nullish(*left) : literal::truthiness(*left);
        if (t != Tristate::Undecided) {
          const bool on = t == Tristate::True;
          switch (l->logical_operator) {
            case js::LogicalOperator::Or: decided_branch(object, on ? l->left : l->right); break;
            case js::LogicalOperator::And:
              if (on) decided_branch(object, l->right);
              break;
            case js::LogicalOperator::Coalesce: decided_branch(object, on ? l->right : l->left); break;
          }
          return;
        }
      }
      if (l->logical_operator == js::LogicalOperator::And) {
        entries.push_back(DynamicEntry::GuardedSpread{{}, placeholder(l->right), span_of(l->left)});
        return;
      }
      Tree right = eval(l->right);
      if (!right) {
        entries.push_back(DynamicEntry::OpaqueEntry{written, false});
      } else {
        entries.push_back(DynamicEntry::FallbackSpread{respan_value(std::move(*right), span_of(l->right))});
      }
      return;
    }
    Tree value = eval(arg);
    if (!value) {
      entries.push_back(DynamicEntry::OpaqueEntry{written, false});
      return;
    }
    switch (value->kind()) {
      case EvalValue::Kind::Unknown: entries.push_back(DynamicEntry::OpaqueEntry{span_of(arg), false}); return;
      case EvalValue::Kind::Partial: {
        // The candidate of a partial survives the spread: with `const p = { b: u || 2 }`, `...p.b`
        // gives `fallback(2)`. A partial without a candidate is recorded as an unknown at its own
        // span.
        auto* partial = value->get_if<EvalValue::Partial>();
        EvalValue candidate = partial->value ? std::move(*partial->value) : EvalValue::unknown(partial->span);
        entries.push_back(DynamicEntry::FallbackSpread{std::move(candidate)});
        return;
      }
      case EvalValue::Kind::Object:
        merge_object(object, std::move(*value->get_if<EvalValue::Object>()));
        return;
      default: return;
    }
  }

 private:
  [[gnu::noinline]] Tree fallback(const js::Node* node) {
    std::optional<LiteralValue> v = evaluate_in_scope(node, tables_);
    if (!v) return std::nullopt;
    return from_literal_value(std::move(*v));
  }

  // A test without a value and one that could go either way both give nullopt, so a caller cannot
  // take "undecided" for false. `c ? "" : "x"` is of the second sort: its parts are known, its
  // truthiness is not.
  std::optional<bool> decided_truthiness(const js::Node* test) {
    std::optional<LiteralValue> v = evaluate_in_scope(test, tables_);
    if (!v) return std::nullopt;
    const Tristate t = literal::truthiness(*v);
    if (t == Tristate::Undecided) return std::nullopt;
    return t == Tristate::True;
  }

  [[gnu::noinline]] Tree array(const js::ArrayExpression& a) {
    std::vector<EvalValue> elements;
    elements.reserve(a.elements.size());
    for (const js::Node* element : a.elements) {
      // A hole is kept as null so that later elements hold their index: `[1, , ...[2, 3]]` gives
      // four elements, with 2 at index 2.
      if (element->kind == NodeKind::Elision) {
        elements.push_back(EvalValue::null());
      } else if (element->kind == NodeKind::SpreadElement) {
        Tree spread_value = eval(js::cast<js::SpreadElement>(element)->argument);
        auto* items = spread_value ? spread_value->get_if<EvalValue::Array>() : nullptr;
        // An unknown element can hold one place, but an unknown spread may add any number of
        // elements, and the index of whatever follows would be a guess. The whole array is given
        // up instead.
        if (!items) return std::nullopt;
        for (EvalValue& item : items->elements) elements.push_back(std::move(item));
      } else {
        elements.push_back(placeholder(element));
      }
    }
    return EvalValue::Array{std::move(elements)};
  }

  [[gnu::noinline]] Tree object(const js::ObjectExpression& o) {
    EvalObjectBuilder object;
    for (const js::Node* member : o.properties) {
      if (member->kind == NodeKind::SpreadElement) {
        spread(object, js::cast<js::SpreadElement>(member)->argument);
        continue;
      }
      const auto* p = js::dyn_cast<js::ObjectProperty>(member);
      if (!p) continue;
      std::optional<std::string> key = property_key_text(p->key, p->computed, tables_);
      if (!key) {
        object.entries().push_back(DynamicEntry::OpaqueEntry{span_of(p), true});
        continue;
      }
      // Noted before the value or its opaque entry is stored, because the builder records how many
      // entries came before the key. Getters and methods are noted too: they override the same key
      // of an earlier spread although their value is not read.
      object.note_key(*key);
      const bool accessor = p->method || p->property_kind != js::PropertyKind::Init;
      // A function or getter here stands for the object it returns, so it is called. A setter
      // returns nothing and goes on to the accessor case. When the call gives nothing, control
      // falls through as well: a getter or method becomes an opaque entry, and `() => u` an
      // unknown.
      if (*key == "defaultProps" && p->property_kind != js::PropertyKind::Set) {
        if (accessor || is_function_value(p->value)) {
          if (std::optional<LiteralValue> v = call_pure_thunk(p->value, tables_)) {
            object.insert(std::move(*key), from_literal_value(std::move(*v)));
            continue;
          }
        } else {
          Tree v = eval(p->value);
          if (v) {
            object.insert(std::move(*key), respan_value(std::move(*v), span_of(p->value)));
            continue;
          }
          if (std::optional<LiteralValue> thunk = call_pure_thunk(p->value, tables_)) {
            object.insert(std::move(*key), from_literal_value(std::move(*thunk)));
            continue;
          }
          store_absent(object, std::move(*key), p->value);
          continue;
        }
      }
      if (accessor) {
        object.entries().push_back(DynamicEntry::OpaqueEntry{span_of(p), true});
        continue;
      }
      Tree v = eval(p->value);
      if (v) {
        object.insert(std::move(*key), respan_value(std::move(*v), span_of(p->value)));
      } else {
        store_absent(object, std::move(*key), p->value);
      }
    }
    EvalValue::Object built = object.finish();
    // Members were written but left nothing behind, as in `{ ...{} }`. That counts as no value,
    // whereas a written `{}` is a known empty object.
    if (built.properties.empty() && built.dynamic_entries.empty() && !o.properties.empty()) return std::nullopt;
    return built;
  }

  // A property whose value has no static value keeps its place as unknown, or
  // makes an earlier known value only a candidate.
  static void store_absent(EvalObjectBuilder& object, std::string key, const js::Node* value) {
    const Span at = span_of(value);
    if (EvalProperty* existing = object.find(key)) {
      // `{ color: "red", color: unknownA }` becomes a partial at `unknownA` with "red" as its
      // candidate. A value that is already unknown or partial stays as it is, span included, so
      // partials are not nested here.
      if (!is_unknown_or_partial(existing->value)) {
        existing->value = EvalValue::Partial{at, Box<EvalValue>(std::move(existing->value))};
      }
      return;
    }
    object.append(std::move(key), EvalValue::unknown(at));
  }

  [[gnu::noinline]] Tree conditional(const js::ConditionalExpression& c) {
    if (std::optional<bool> test = decided_truthiness(c.test)) return spanned(*test ? c.consequent : c.alternate);
    EvalValue a = placeholder(c.consequent);
    EvalValue b = placeholder(c.alternate);
    // Two unknown arms say nothing, so the caller decides how to show the whole expression. One
    // known arm is enough to keep both, with the other as an unknown at its own span.
    if (a.kind() == EvalValue::Kind::Unknown && b.kind() == EvalValue::Kind::Unknown) return std::nullopt;
    return EvalValue::Conditional{span_of(c.test), Box<EvalValue>(std::move(a)), Box<EvalValue>(std::move(b))};
  }

  [[gnu::noinline]] Tree logical(const js::LogicalExpression& l) {
    const js::LogicalOperator op = l.logical_operator;
    std::optional<LiteralValue> left = evaluate_in_scope(l.left, tables_);
    if (left) {
      const bool coalesce = op == js::LogicalOperator::Coalesce;
      const Tristate t = coalesce ? literal::is_nullish(*left) : literal::truthiness(*left);
      if (t != Tristate::Undecided) {
        const bool on = t == Tristate::True;
        switch (op) {
          case js::LogicalOperator::Or: return on ? Tree(from_literal_value(std::move(*left))) : spanned(l.right);
          case js::LogicalOperator::And: return on ? spanned(l.right) : Tree(from_literal_value(std::move(*left)));
          case js::LogicalOperator::Coalesce: return on ? spanned(l.right) : Tree(from_literal_value(std::move(*left)));
        }
      }
      if (op != js::LogicalOperator::And) {
        std::vector<EvalValue> values;
        for (const LiteralValue* leaf : literal::literal_filter_alternatives(*left, coalesce)) {
          values.push_back(from_literal_value(*leaf));
        }
        if (Tree right = spanned(l.right)) values.push_back(std::move(*right));
        return EvalValue::Alternatives{std::move(values)};
      }
    }
    Tree right = eval(l.right);
    // A guard needs a known value to guard, so `a && unknownB` is none. By contrast `a ||
    // unknownB` is an Unknown over the whole expression, and `a || "red"` a Partial over it with
    // "red" as its candidate.
    if (op == js::LogicalOperator::And) {
      if (!right) return std::nullopt;
      return EvalValue::Guarded{span_of(l.left), Box<EvalValue>(respan_value(std::move(*right), span_of(l.right)))};
    }
    if (!right) return EvalValue::unknown(span_of(&l));
    return EvalValue::Partial{span_of(&l), Box<EvalValue>(respan_value(std::move(*right), span_of(l.right)))};
  }

  [[gnu::noinline]] Tree chain(const js::Node* element) {
    if (!element) return std::nullopt;
    switch (element->kind) {
      case NodeKind::StaticMemberExpression: return static_member(*js::cast<js::StaticMemberExpression>(element));
      case NodeKind::ComputedMemberExpression: return computed_member(*js::cast<js::ComputedMemberExpression>(element));
      case NodeKind::TSNonNullExpression: return spanned(js::cast<js::TSNonNullExpression>(element)->expression);
      default: return std::nullopt;
    }
  }

  // Outside patterns, `raw` hands its argument back, so the argument's tree is the result and
  // keeps its undecided parts. A pattern has to run its callback on a literal: an argument that is
  // not fully static, as in `stack.raw({ gap: u })`, makes the whole call an unknown.
  [[gnu::noinline]] Tree raw_call(const js::CallExpression& call) {
    if (!tables_) return std::nullopt;
    std::optional<std::pair<std::string, MatchCategory>> raw = raw_style_function(*tables_, call);
    if (!raw) return std::nullopt;
    const bool pattern = raw->second == MatchCategory::Pattern;
    // A pattern's raw form applies its defaults to no props as to `{}`.
    if (call.arguments.empty() && !pattern) return EvalValue::Object{};
    std::optional<LiteralValue> literal = LiteralValue::object({});
    if (!call.arguments.empty()) {
      const js::Node* first = call.arguments[0];
      if (first->kind == NodeKind::SpreadElement) return std::nullopt;
      Tree arg = spanned(first);
      if (!arg) return std::nullopt;
      if (!pattern) return arg;
      if (!is_fully_static(*arg)) return EvalValue::unknown(span_of(&call));
      literal = to_literal_value(*arg);
      if (!literal) return std::nullopt;
    }
    std::optional<LiteralValue> result = apply_pattern_raw(*tables_, raw->first, *literal);
    if (!result) return std::nullopt;
    return from_literal_value(std::move(*result));
  }

  [[gnu::noinline]] void merge_object(EvalObjectBuilder& into, EvalValue::Object object) {
    // The keys are noted before the merged object's own entries are added. They thus count against
    // the choice spreads already in `into`, but not against those that come along, whose
    // overridden keys were settled when the inner object was finished.
    for (EvalProperty& p : object.properties) {
      into.note_key(p.key);
      into.insert(std::move(p.key), std::move(p.value));
    }
    for (DynamicEntry& e : object.dynamic_entries) into.entries().push_back(std::move(e));
  }

 public:
  [[gnu::noinline]] void decided_branch(EvalObjectBuilder& object, const js::Node* expression) {
    Tree value = eval(expression);
    if (value) {
      if (auto* inner = value->get_if<EvalValue::Object>()) {
        merge_object(object, std::move(*inner));
        return;
      }
    }
    std::optional<LiteralValue> literal = evaluate_in_scope(expression, tables_);
    if (!literal || !literal->is_object()) return;
    for (literal::LiteralEntry& e : std::move(*literal).take_entries()) {
      object.note_key(e.key);
      object.insert(std::move(e.key), from_literal_value(std::move(e.value)));
    }
  }

 private:
  ScopeTables* tables_;
  uint32_t& depth_;
};

// Small and shallow on purpose: beyond these the evaluators' own handling of
// wide objects and of the nesting bound applies.
constexpr size_t kLiteralOnlyWidth = 32;
// Depth starts at 0 for the outermost object and the bound itself is refused, so 32 nested objects
// pass and a 33rd does not.
constexpr uint32_t kLiteralOnlyDepth = 32;
constexpr size_t kLiteralOnlyNestedGuess = 8;

// Text already in normal form is written straight into `out`; other text costs a normalized copy
// first, so that `  12px   large ` is stored as `12px large`.
void emplace_text(std::string_view text, LiteralValue& out) {
  if (is_normal_text(text)) {
    out.emplace_string(text);
  } else {
    out.emplace_string(normalize_text(text));
  }
}

// The entries of every object `literal_only_at` may build under `node`: the
// room its block needs.
size_t literal_only_entries(const js::Node* node, uint32_t depth) {
  // The limits repeat those of literal_only_at, so an object that function refuses asks for no
  // room. Repeated keys count each time, because slots are taken per member written: `{ a: { x: 1
  // }, a: { y: 2 } }` needs 2 + 1 + 1 = 4.
  const auto* object = js::dyn_cast<js::ObjectExpression>(node);
  if (!object || depth >= kLiteralOnlyDepth || object->properties.size() > kLiteralOnlyWidth) return 0;
  size_t count = object->properties.size();
  for (const js::Node* member : object->properties) {
    const auto* p = js::dyn_cast<js::ObjectProperty>(member);
    if (p && p->value && p->value->kind == NodeKind::ObjectExpression) count += literal_only_entries(p->value, depth + 1);
  }
  return count;
}

// Builds the value into `out` (Null on entry), each entry in its place in
// `block`: a style argument holds many small values, and moving each through
// optionals and temporaries, or allocating each object, cost more than
// building it.
// The block a tree is built in; one too small for the tree is told by `short_of_room`.
struct LiteralRoom {
  explicit LiteralRoom(size_t capacity) : block(capacity) {}
  LiteralEntryBlock block;
  // Separates a refusal that a larger block would cure from one caused by the expression itself,
  // where a second try is pointless.
  bool short_of_room = false;
};

bool literal_only_at(const js::Node* node, uint32_t depth, LiteralRoom& room_of_tree, LiteralValue& out) {
  LiteralEntryBlock& block = room_of_tree.block;
  switch (node->kind) {
    case NodeKind::StringLiteral: emplace_text(js::cast<js::StringLiteral>(node)->value, out); return true;
    case NodeKind::NumericLiteral: out = LiteralValue::number(js::cast<js::NumericLiteral>(node)->value); return true;
    case NodeKind::BooleanLiteral: out = LiteralValue::boolean(js::cast<js::BooleanLiteral>(node)->value); return true;
    case NodeKind::NullLiteral: return true;
    case NodeKind::ObjectExpression: {
      const auto& members = js::cast<js::ObjectExpression>(node)->properties;
      if (depth >= kLiteralOnlyDepth || members.size() > kLiteralOnlyWidth) return false;
      if (members.empty()) {
        out.emplace_plain_object({}, 0);
        return true;
      }
      if (block.room() < members.size()) {
        room_of_tree.short_of_room = true;
        return false;
      }
      // Each new key is built in its slot at once; the slots left over are
      // built empty on every way out, so the block frees each once.
      struct BuildRest {
        literal::LiteralEntry* at;
        literal::LiteralEntry* end;
        ~BuildRest() {
          for (; at != end; ++at) std::construct_at(at);
        }
      };
      literal::LiteralEntry* const first = block.take_unbuilt(members.size());
      BuildRest rest{first, first + members.size()};
      const std::span<literal::LiteralEntry> room(first, members.size());
      size_t size = 0;
      // Nothing built here is a Conditional, so the depth is the whole summary.
      uint32_t deepest = 0;
      bool replaced = false;
      for (const js::Node* member : members) {
        const auto* p = js::dyn_cast<js::ObjectProperty>(member);
        if (!p || p->computed || p->method || p->property_kind != js::PropertyKind::Init || !p->key || !p->value) {
          return false;
        }
        std::string_view key;
        if (p->key->kind == NodeKind::IdentifierName || p->key->kind == NodeKind::IdentifierReference) {
          key = js::cast<js::Identifier>(p->key)->name;
        } else if (p->key->kind == NodeKind::StringLiteral) {
          key = js::cast<js::StringLiteral>(p->key)->value;
        } else {
          return false;
        }
        // A repeated key keeps its first place and takes the last value.
        literal::LiteralEntry* same = nullptr;
        for (literal::LiteralEntry& e : room.first(size)) {
          if (std::string_view(e.key) == key) {
            same = &e;
            break;
          }
        }
        if (same != nullptr) {
          // Built apart, so that the earlier value is replaced once the new one is complete. The
          // repeated member leaves its own slot unused: `size` does not grow, and BuildRest later
          // puts an empty entry there.
          LiteralValue value;
          if (!literal_only_at(p->value, depth + 1, room_of_tree, value)) return false;
          same->value = std::move(value);
          replaced = true;
        } else {
          literal::LiteralEntry& entry = *::new (static_cast<void*>(rest.at)) literal::LiteralEntry{};
          // Moved on as soon as the entry exists and before it is filled. If a nested value is
          // refused below, BuildRest must start after this entry; constructing it twice would lose
          // the text it already holds.
          rest.at = first + ++size;
          fill_empty_string(entry.key, key);
          // Most values are texts, built here without the call.
          if (p->value->kind == NodeKind::StringLiteral) {
            emplace_text(js::cast<js::StringLiteral>(p->value)->value, entry.value);
            continue;
          }
          if (!literal_only_at(p->value, depth + 1, room_of_tree, entry.value)) return false;
          deepest = std::max(deepest, entry.value.depth());
        }
      }
      const std::span<literal::LiteralEntry> entries = room.first(size);
      // A replaced value may have been the deepest.
      if (replaced) {
        deepest = 0;
        for (const literal::LiteralEntry& e : entries) deepest = std::max(deepest, e.value.depth());
      }
      out.emplace_block_object(entries, deepest);
      return true;
    }
    default: return false;
  }
}

template <class F>
auto with_tree_evaluator(ScopeTables* scope, F&& f) {
  return with_nesting_count(scope, [&](uint32_t& depth) {
    TreeEvaluator e(scope, depth);
    return f(e);
  });
}

}  // namespace

bool literal_only_value_into(const js::Node* expression, LiteralValue& out) {
  if (expression == nullptr) return false;
  // Style arguments nest a few small objects: room for the outer entries and
  // a few more is tried before the tree is walked to count them.
  const auto* object = js::dyn_cast<js::ObjectExpression>(expression);
  if (object && object->properties.size() <= kLiteralOnlyWidth) {
    // For `{ a: { ... } }` this asks for 1 + 8 = 9 slots: an inner object of 8 entries fits, while
    // one of 9 sets `short_of_room` and leads to the second try with counted room.
    LiteralRoom room(object->properties.size() + kLiteralOnlyNestedGuess);
    if (literal_only_at(expression, 0, room, out)) {
      out.adopt_block(std::move(room.block));
      return true;
    }
    // What was built views the block: it goes first.
    out = LiteralValue();
    if (!room.short_of_room) return false;
  }
  // Plain scalars come here directly; their count is 0 and they need no slot. An object gets here
  // when it lacked room above or is too wide, and a too wide one is refused before room is asked
  // for.
  LiteralRoom room(literal_only_entries(expression, 0));
  if (!literal_only_at(expression, 0, room, out)) return false;
  out.adopt_block(std::move(room.block));
  return true;
}

std::optional<LiteralValue> literal_only_value(const js::Node* expression) {
  std::optional<LiteralValue> out(std::in_place);
  if (!literal_only_value_into(expression, *out)) return std::nullopt;
  return out;
}

// Changes the outermost Unknown or Partial alone. The candidate inside a Partial and the parts of
// arrays, objects and conditionals keep the spans they were built with.
EvalValue respan_value(EvalValue value, Span at) {
  if (auto* unknown = value.get_if<EvalValue::Unknown>()) {
    unknown->span = at;
  } else if (auto* partial = value.get_if<EvalValue::Partial>()) {
    partial->span = at;
  }
  return value;
}

// Leaves spans at the definition: with `const o = { a: u || 1 }`, `o.a` is a partial at `u || 1`.
// evaluate_spanned gives the same value placed at `o.a`.
std::optional<EvalValue> evaluate_expression(const js::Node* expression, ScopeTables* scope) {
  return with_tree_evaluator(scope, [&](TreeEvaluator& e) { return e.eval(expression); });
}

std::optional<EvalValue> evaluate_spanned(const js::Node* expression, ScopeTables* scope) {
  return with_tree_evaluator(scope, [&](TreeEvaluator& e) { return e.spanned(expression); });
}

void spread_into_object(EvalObjectBuilder& object, const js::Node* argument, ScopeTables* scope) {
  with_tree_evaluator(scope, [&](TreeEvaluator& e) {
    e.spread(object, argument);
    return 0;
  });
}

void spread_decided_branch(EvalObjectBuilder& object, const js::Node* expression, ScopeTables* scope) {
  with_tree_evaluator(scope, [&](TreeEvaluator& e) {
    e.decided_branch(object, expression);
    return 0;
  });
}

namespace {

constexpr size_t kIndexFrom = 16;
// Override records an object may hold before its choice spreads count as opaque.
constexpr size_t kMaxOverrideRecords = size_t{1} << 20;

bool is_choice(const DynamicEntry& e) {
  return e.kind() == DynamicEntry::Kind::ConditionalSpread || e.kind() == DynamicEntry::Kind::GuardedSpread;
}

}  // namespace

// Short objects are scanned. From 16 properties on a hash index takes over, so that building a
// long object does not compare each new key with the earlier ones.
EvalProperty* EvalObjectBuilder::find(std::string_view key) {
  if (properties_.size() < kIndexFrom) {
    for (EvalProperty& p : properties_) {
      if (p.key == key) return &p;
    }
    return nullptr;
  }
  // Properties are only ever appended or replaced in place: the index takes
  // in the ones added since it last looked.
  for (; indexed_ < properties_.size(); ++indexed_) index_.try_emplace(properties_[indexed_].key, indexed_);
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : &properties_[it->second];
}

// A repeated key keeps its first place, and what was there has a say in the result: `{ color:
// unknownA, color: "red" }` ends as a partial at `unknownA` with "red" as candidate.
void EvalObjectBuilder::insert(std::string key, EvalValue value) {
  if (EvalProperty* p = find(key)) {
    replace_property_value(p->value, std::move(value));
    return;
  }
  append(std::move(key), std::move(value));
}

// Does not look for an existing key. A caller checks with find() first, or the object would hold
// the same key twice.
void EvalObjectBuilder::append(std::string key, EvalValue value) {
  properties_.push_back({std::move(key), std::move(value)});
}

// Call it before adding the entry that belongs to the key. In `{ color: "red", ...(c ? x : y),
// margin: 1 }`, `color` meets no choice and is merely counted, while `margin` is recorded with one
// entry before it.
void EvalObjectBuilder::note_key(std::string_view key) {
  // A key overrides only the choice spreads before it: with none yet there is nothing to note.
  ++keys_written_;
  for (; !has_choice_ && checked_ < entries_.size(); ++checked_) has_choice_ = is_choice(entries_[checked_]);
  if (has_choice_) written_.push_back({entries_.size(), std::string(key)});
}

// Overrides are worked out while the entries and the key records are still together. Clearing the
// rest afterwards leaves the builder ready for another object.
EvalValue::Object EvalObjectBuilder::finish() {
  apply_overrides();
  EvalValue::Object out{std::move(properties_), std::move(entries_)};
  properties_.clear();
  entries_.clear();
  index_.clear();
  indexed_ = 0;
  written_.clear();
  keys_written_ = 0;
  has_choice_ = false;
  checked_ = 0;
  return out;
}

void EvalObjectBuilder::apply_overrides() {
  if (written_.empty()) return;
  size_t choices = 0;
  for (const DynamicEntry& e : entries_) choices += is_choice(e) ? 1 : 0;
  // Written as a division so that no product can overflow; `keys_written_` is at least 1 here,
  // since `written_` is not empty. With 2000 choices and 2000 keys the quotient is 524, so the
  // choices turn opaque. One choice with 20001 keys meets a quotient of 52 and keeps its list.
  if (choices > kMaxOverrideRecords / keys_written_) {
    for (DynamicEntry& e : entries_) {
      if (const auto* c = e.get_if<DynamicEntry::ConditionalSpread>()) {
        e = DynamicEntry::OpaqueEntry{c->test_span, false};
      } else if (const auto* g = e.get_if<DynamicEntry::GuardedSpread>()) {
        e = DynamicEntry::OpaqueEntry{g->test_span, false};
      }
    }
    return;
  }
  for (size_t i = 0; i < entries_.size(); ++i) {
    std::vector<std::string>* keys = nullptr;
    if (auto* c = entries_[i].get_if<DynamicEntry::ConditionalSpread>()) keys = &c->overridden_keys;
    if (auto* g = entries_[i].get_if<DynamicEntry::GuardedSpread>()) keys = &g->overridden_keys;
    if (!keys) continue;
    // Relies on entries only being appended while keys are noted, which keeps the records in
    // rising order of `entries_before`. For `{ ...A, m: 1, ...B, n: 1, m: 2 }`, with A and B as
    // choice spreads, the records are m at 1, n at 2 and m at 2: A gets m and n, B gets n and m.
    auto first = std::upper_bound(written_.begin(), written_.end(), i,
                                  [](size_t at, const Written& w) { return at < w.entries_before; });
    // Starts from the keys a spread brought along from a merged inner object, so they are kept and
    // not listed again. New keys follow in the order they were first written.
    absl::flat_hash_set<std::string> seen(keys->begin(), keys->end());
    for (auto it = first; it != written_.end(); ++it) {
      if (seen.insert(it->key).second) keys->push_back(it->key);
    }
  }
}

std::optional<EvalValue> evaluate_static_member(const js::StaticMemberExpression& member, ScopeTables* scope) {
  return with_tree_evaluator(scope, [&](TreeEvaluator& e) { return e.static_member(member); });
}

std::optional<EvalValue> evaluate_computed_member(const js::ComputedMemberExpression& member, ScopeTables* scope) {
  return with_tree_evaluator(scope, [&](TreeEvaluator& e) { return e.computed_member(member); });
}

}  // namespace korvo::extractor
