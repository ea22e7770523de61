/*
 * Finds variables initialised with a call listed in `call_spans`, or with an object literal
 * holding such calls as property values, and records how each result is used afterwards. For every
 * usable declarator, `collect_call_bindings` walks the symbol's references,
 * `classify_reference_use` decides what each one does, `apply` adds it to the record, and `finish`
 * sorts the calls and stores the record. An object literal gives one record per matching property,
 * all under the variable's name.
 */
#include "lib/extractor/call_bindings.h"

#include <algorithm>
#include <optional>
#include <string>

#include "lib/extractor/arg_shapes.h"
#include "lib/extractor/ast_util.h"
#include "lib/extractor/evaluate.h"
#include "lib/extractor/scope.h"

namespace korvo::extractor {
namespace {

using js::NodeKind;

// The parent that uses `node`, past the wrappers around it.
const js::Node* user_of(const js::Node* node) {
  // In `(fn as T)(x)` the climb from `fn` passes the type wrapper and the parentheses and stops at
  // the call. Null when nothing but wrappers lies above.
  const js::Node* p = node->parent;
  while (p && (p->kind == NodeKind::ParenthesizedExpression || is_type_wrapper(p->kind))) p = p->parent;
  return p;
}

// Compares positions, not pointers. A null node equals nothing, not even another null.
bool same_span(const js::Node* a, const js::Node* b) { return a && b && a->start == b->start && a->end == b->end; }

BindingCall describe_binding_call(const js::CallExpression& call) {
  BindingCall out;
  for (const js::Node* argument : call.arguments) {
    if (argument->kind == NodeKind::SpreadElement) {
      // A spread takes an empty entry so that the arguments after it keep their index: `f(a, ...b,
      // c)` gives three entries, the second one empty.
      out.args.emplace_back();
    } else {
      out.args.emplace_back(describe_expr_shape(argument));
    }
  }
  out.start = call.start;
  out.end = call.end;
  out.statement_start = starts_expression_statement(&call);
  return out;
}

enum class Use : uint8_t { Call, RawCall, RawAccess, Other };

// `call` is set for `Call` and `RawCall` and stays null otherwise; `apply` dereferences it in just
// those two cases.
struct Classified {
  Use use = Use::Other;
  const js::CallExpression* call = nullptr;
};

// Having a call as user is not enough: in `g(fn)` the user of `fn` is also a call, but its callee
// is `g`, so the span test fails. Optional calls and calls with type arguments are refused too.
bool plain_call_of(const js::Node* user, const js::Node* callee) {
  const auto* call = js::dyn_cast<js::CallExpression>(user);
  return call && !call->optional && !call->type_arguments &&
         same_span(js::skip_parens_and_type_wrappers(call->callee), callee);
}

// `fn(x)` is a `Call` and `fn.raw(x)` a `RawCall`. `fn.raw` without a plain call around it, or
// reached through `?.`, is a `RawAccess`. Everything else, such as `fn.other`, `fn["raw"]` or
// `fn?.(x)`, ends as `Other`.
Classified classify_reference_use(const js::Node* node) {
  const js::Node* user = user_of(node);
  if (!user) return {};
  if (plain_call_of(user, node)) return {Use::Call, js::cast<js::CallExpression>(user)};
  if (const auto* m = js::dyn_cast<js::StaticMemberExpression>(user);
      m && m->property && m->property->name == "raw" && same_span(js::skip_parens_and_type_wrappers(m->object), node)) {
    const js::Node* call = user_of(m);
    if (!m->optional && call && plain_call_of(call, m)) return {Use::RawCall, js::cast<js::CallExpression>(call)};
    return {Use::RawAccess, nullptr};
  }
  return {};
}

// The flags are only ever set, never cleared, so the order of the references does not matter. A
// raw call counts as a non-call use but is not opaque, because its arguments are recorded.
void apply(CallBinding& record, const Classified& c) {
  switch (c.use) {
    case Use::Call: record.calls.push_back(describe_binding_call(*c.call)); break;
    case Use::RawCall:
      record.raw_calls.push_back(describe_binding_call(*c.call));
      record.non_call_use = true;
      break;
    case Use::RawAccess:
      record.raw_accessed = true;
      record.opaque_use = true;
      record.non_call_use = true;
      break;
    case Use::Other:
      record.opaque_use = true;
      record.non_call_use = true;
      break;
  }
}

// Sorting by start puts the calls in source order whatever order the references came in.
void finish(CallBinding record, std::vector<CallBinding>& out) {
  auto by_start = [](const BindingCall& a, const BindingCall& b) { return a.start < b.start; };
  std::stable_sort(record.calls.begin(), record.calls.end(), by_start);
  std::stable_sort(record.raw_calls.begin(), record.raw_calls.end(), by_start);
  out.push_back(std::move(record));
}

}  // namespace

std::vector<CallBinding> collect_call_bindings(const js::Program& program, ScopeTables& tables,
                                               const CallSpanSet& call_spans) {
  std::vector<CallBinding> out;
  const js::Semantic& semantic = tables.semantic();
  // The node list is in pre-order: every declaration, nested ones included,
  // in the order a walk from the top-level statements meets them.
  for (const js::Node* node : program.nodes) {
    const auto* declaration = js::dyn_cast<js::VariableDeclaration>(node);
    if (!declaration) continue;
    BindingDeclarationKind kind;
    switch (declaration->declaration_kind) {
      case js::VariableKind::Const: kind = BindingDeclarationKind::Const; break;
      case js::VariableKind::Let: kind = BindingDeclarationKind::Let; break;
      case js::VariableKind::Var: kind = BindingDeclarationKind::Var; break;
      default: continue;
    }
    for (const js::VariableDeclarator* d : declaration->declarations) {
      if (!d || !d->init) continue;
      std::optional<uint32_t> symbol = tables.declared_symbol(d->id);
      // After a reassignment the variable may hold something other than its initialiser, so its
      // uses could not be credited to this call.
      if (!symbol || tables.is_reassigned(*symbol)) continue;
      const std::span<const uint32_t> references = semantic.references_of(*symbol);
      const auto* id = js::cast<js::Identifier>(d->id);
      const js::Node* init = js::skip_parens_and_type_wrappers(d->init);
      if (!init) continue;
      // The span looked up is that of the unwrapped initialiser, so `(fn(x)) as T` is found by the
      // span of `fn(x)`, which the record also keeps.
      if (call_spans.contains(std::make_pair(init->start, init->end))) {
        CallBinding binding;
        binding.name = std::string(id->name);
        binding.start = init->start;
        binding.end = init->end;
        binding.declaration_kind = kind;
        for (uint32_t ref : references) {
          const js::Reference& r = semantic.reference(ref);
          if (r.is_read() || r.is_write()) apply(binding, classify_reference_use(r.node));
        }
        finish(std::move(binding), out);
        continue;
      }
      const auto* object = js::dyn_cast<js::ObjectExpression>(init);
      if (!object) continue;
      std::vector<std::pair<std::string, const js::Node*>> collected;
      std::vector<std::string> seen;
      // One member that leaves the contents in doubt gives up the whole object: a spread or
      // computed key might replace another property, and with a repeated key the later value wins.
      bool abandoned = false;
      for (const js::Node* member : object->properties) {
        const auto* p = js::dyn_cast<js::ObjectProperty>(member);
        if (!p || p->computed) {
          abandoned = true;
          break;
        }
        std::optional<std::string> key = property_key_text(p->key, false, nullptr);
        if (!key || std::find(seen.begin(), seen.end(), *key) != seen.end()) {
          abandoned = true;
          break;
        }
        seen.push_back(*key);
        // Methods and accessors are skipped after their key went into `seen`, so `{ get a() {...},
        // a: fn() }` still counts as a duplicate.
        if (p->method || p->property_kind != js::PropertyKind::Init) continue;
        const js::Node* value = js::skip_parens_and_type_wrappers(p->value);
        if (value && call_spans.contains(std::make_pair(value->start, value->end))) {
          collected.emplace_back(std::move(*key), value);
        }
      }
      if (abandoned || collected.empty()) continue;
      // `bindings[i]` belongs to `collected[i]`; the loops below rely on the shared index.
      std::vector<CallBinding> bindings(collected.size());
      for (size_t i = 0; i < collected.size(); ++i) {
        bindings[i].name = std::string(id->name);
        bindings[i].start = collected[i].second->start;
        bindings[i].end = collected[i].second->end;
        bindings[i].declaration_kind = kind;
      }
      for (uint32_t ref : references) {
        const js::Reference& r = semantic.reference(ref);
        if (!r.is_read() && !r.is_write()) continue;
        const js::Node* user = user_of(r.node);
        const auto* member = js::dyn_cast<js::StaticMemberExpression>(user);
        if (member && !member->optional && member->property &&
            same_span(js::skip_parens_and_type_wrappers(member->object), r.node)) {
          for (size_t i = 0; i < collected.size(); ++i) {
            // The member `o.a` is classified as if it were the variable itself, so `o.a(x)` is a
            // call, `o.a.raw(x)` a raw call and `o.a = y` an opaque use. Keys are unique, so at
            // most one record changes; a property that was not collected changes none.
            if (collected[i].first == member->property->name) apply(bindings[i], classify_reference_use(member));
          }
          continue;
        }
        // Any other use, such as `g(o)`, `o["a"]` or `o?.a`, could reach every property, so each
        // record is marked as used opaquely.
        for (CallBinding& b : bindings) apply(b, Classified{});
      }
      for (CallBinding& b : bindings) finish(std::move(b), out);
    }
  }
  return out;
}

}  // namespace korvo::extractor
