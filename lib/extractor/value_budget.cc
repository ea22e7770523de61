/*
 * Measures how large a literal or evaluated value is, for charging against a budget. Both
 * functions walk the tree with their own stack of borrowed pointers, so deep nesting does not use
 * up the call stack. The walk ends once the count passes the limit, which makes the answer exact
 * only up to that limit.
 */
#include "lib/extractor/value_budget.h"

#include <vector>

namespace korvo::extractor {

// `{"a": "red"}` counts 6: one for the object, one for its key, one for the string and three for
// its bytes.
uint64_t literal_units(const literal::LiteralValue& value, uint64_t limit) {
  uint64_t units = 0;
  std::vector<const literal::LiteralValue*> pending{&value};
  // The limit is tested between values, so the last one is counted whole. With a limit of 100, an
  // array of 10-byte strings reaches 1 + 9 * 11 = 100, goes on, and answers 111.
  while (!pending.empty() && units <= limit) {
    const literal::LiteralValue* v = pending.back();
    pending.pop_back();
    units += 1;
    switch (v->kind()) {
      case literal::LiteralValue::Kind::String: units += v->as_string().size(); break;
      case literal::LiteralValue::Kind::TokenValue: units += v->token_path().size() + v->token_value().size(); break;
      case literal::LiteralValue::Kind::Object:
        for (const literal::LiteralEntry& e : v->entries()) {
          units += e.key.size();
          pending.push_back(&e.value);
        }
        break;
      case literal::LiteralValue::Kind::Array:
        for (const literal::LiteralValue& item : v->items()) pending.push_back(&item);
        break;
      case literal::LiteralValue::Kind::Conditional:
        for (const literal::LiteralValue& branch : v->branches()) pending.push_back(&branch);
        break;
      default: break;
    }
  }
  return units;
}

uint64_t eval_units(const EvalValue& value, uint64_t limit) {
  uint64_t units = 0;
  std::vector<const EvalValue*> pending{&value};
  // An empty box adds nothing, not even the unit for a value.
  auto push = [&](const Box<EvalValue>& box) {
    if (box) pending.push_back(&*box);
  };
  while (!pending.empty() && units <= limit) {
    const EvalValue* v = pending.back();
    pending.pop_back();
    units += 1;
    if (const auto* s = v->get_if<EvalValue::String>()) {
      units += s->text.size();
    } else if (const auto* t = v->get_if<EvalValue::TokenValue>()) {
      units += t->path.size() + t->value.size();
    } else if (const auto* o = v->get_if<EvalValue::Object>()) {
      for (const EvalProperty& p : o->properties) {
        units += p.key.size();
        pending.push_back(&p.value);
      }
      for (const DynamicEntry& e : o->dynamic_entries) {
        // The entry costs one unit besides its values, so an entry without a spread value is
        // counted too.
        units += 1;
        if (const auto* c = e.get_if<DynamicEntry::ConditionalSpread>()) {
          pending.push_back(&c->consequent);
          pending.push_back(&c->alternate);
        } else if (const auto* g = e.get_if<DynamicEntry::GuardedSpread>()) {
          pending.push_back(&g->value);
        } else if (const auto* f = e.get_if<DynamicEntry::FallbackSpread>()) {
          pending.push_back(&f->value);
        }
      }
    } else if (const auto* a = v->get_if<EvalValue::Array>()) {
      for (const EvalValue& element : a->elements) pending.push_back(&element);
    } else if (const auto* c = v->get_if<EvalValue::Conditional>()) {
      push(c->consequent);
      push(c->alternate);
    } else if (const auto* g = v->get_if<EvalValue::Guarded>()) {
      push(g->value);
    } else if (const auto* alt = v->get_if<EvalValue::Alternatives>()) {
      for (const EvalValue& option : alt->values) pending.push_back(&option);
    } else if (const auto* p = v->get_if<EvalValue::Partial>()) {
      push(p->value);
    }
  }
  return units;
}

}  // namespace korvo::extractor
