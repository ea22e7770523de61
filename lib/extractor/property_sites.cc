/*
 * Holds two recursive walks over syntax trees. One goes down object and array literals and records
 * where each statically known property sits; the other goes down a destructuring pattern to a
 * symbol and returns the steps that lead there. Both pass their level down as a number and give up
 * at the nesting bound. The public functions set a StackAnchor before they start a walk, since the
 * stack watch reports nothing while no anchor is active.
 */
#include "lib/extractor/property_sites.h"

#include <utility>

#include "lib/extractor/destructure.h"
#include "lib/extractor/evaluate.h"
#include "lib/extractor/nesting.h"
#include "lib/extractor/scope.h"
#include "lib/shared/limits.h"

namespace korvo::extractor {
namespace {

using js::NodeKind;

// Works directly on the caller's path and site list, so it must not outlive them. The path serves
// as a stack: each push is matched by a pop after the children are done, which is why it ends as
// it began.
class SiteWalk {
 public:
  SiteWalk(ScopeTables* scope, const SiteOrigin& origin, std::vector<std::string>& path,
           std::vector<PropertySite>& sites)
      : scope_(scope), origin_(origin), path_(path), sites_(sites) {}

  void any(const js::Node* expression, uint32_t depth) {
    if (past_nesting_bound(depth)) return;
    const js::Node* e = js::skip_parens_and_type_wrappers(expression);
    if (const auto* o = js::dyn_cast<js::ObjectExpression>(e)) {
      // The depth is not raised here, because the object is still the same expression; only its
      // property values are one level deeper.
      object(*o, depth);
      return;
    }
    const auto* a = js::dyn_cast<js::ArrayExpression>(e);
    if (!a) return;
    for (uint32_t i = 0; i < a->elements.size(); ++i) {
      const js::Node* element = a->elements[i];
      // Holes and spreads get no site, but a hole still uses up its index: in `[x, , 2]` the 2 is
      // recorded under "2".
      if (element->kind == NodeKind::SpreadElement || element->kind == NodeKind::Elision) continue;
      // An element without a static value is skipped together with everything inside it.
      if (!evaluate_in_scope(element, scope_)) continue;
      std::string index = std::to_string(i);
      const Span s = span_of(element);
      path_.push_back(index);
      // An element has no written key, so its own span serves as property, key and value span.
      sites_.push_back({path_, std::move(index), origin_, s, s, s, PropertySiteForm::Plain});
      any(element, depth + 1);
      path_.pop_back();
    }
  }

  void object(const js::ObjectExpression& o, uint32_t depth) {
    // Tested here as well, since collect_object_property_sites enters without passing through
    // any().
    if (past_nesting_bound(depth)) return;
    for (const js::Node* member : o.properties) {
      const auto* p = js::dyn_cast<js::ObjectProperty>(member);
      if (!p) continue;
      // A spread has been skipped above; a computed key without static text drops its property
      // here, and the walk goes on with the next one.
      std::optional<std::string> key = property_key_text(p->key, p->computed, scope_);
      if (!key) continue;
      if (!evaluate_in_scope(p->value, scope_)) continue;
      const bool accessor = p->method || p->property_kind != js::PropertyKind::Init;
      PropertySiteForm form = PropertySiteForm::Plain;
      // The order decides mixed cases: a computed method counts as Computed, not as Method.
      if (p->computed) {
        form = PropertySiteForm::Computed;
      } else if (p->shorthand) {
        form = PropertySiteForm::Shorthand;
      } else if (p->method) {
        form = PropertySiteForm::Method;
      }
      // The key is copied into the path before the next line moves it away. The site is added
      // before the value is walked, which gives the pre-order.
      path_.push_back(*key);
      sites_.push_back({path_, std::move(*key), origin_, span_of(p), span_of(p->key), span_of(p->value), form});
      // Methods, getters and setters can have a site of their own, but their function bodies are
      // not entered.
      if (!accessor) any(p->value, depth + 1);
      path_.pop_back();
    }
  }

 private:
  ScopeTables* scope_;
  const SiteOrigin& origin_;
  std::vector<std::string>& path_;
  std::vector<PropertySite>& sites_;
};

// Steps are put in front while the recursion returns, so the outermost comes first. In `{ a: [, b
// = 1] }` the symbol b gives key "a", key "1", then a Default step holding 1.
std::optional<std::vector<BindingPathStep>> path_in(const js::Node* pattern, uint32_t symbol, ScopeTables& tables,
                                                    uint32_t depth) {
  if (!pattern || past_nesting_bound(depth)) return std::nullopt;
  auto prefixed = [](BindingPathStep step, std::vector<BindingPathStep> rest) {
    rest.insert(rest.begin(), std::move(step));
    return rest;
  };
  switch (pattern->kind) {
    case NodeKind::BindingIdentifier:
      // Compares symbol ids, not names. An empty list means found with no further steps, unlike
      // nullopt, which means not found.
      if (js::cast<js::Identifier>(pattern)->semantic_id == symbol) return std::vector<BindingPathStep>{};
      return std::nullopt;
    case NodeKind::ObjectPattern: {
      const auto* o = js::cast<js::ObjectPattern>(pattern);
      BindingPathStep rest_step;
      rest_step.kind = BindingPathStep::Kind::ObjectRest;
      for (const js::Node* member : o->properties) {
        const auto* p = js::dyn_cast<js::BindingProperty>(member);
        if (!p) continue;
        std::optional<std::string> key = binding_key_text(p->key, p->computed, &tables);
        // Ends the search even if a later property binds the symbol; properties before the unknown
        // key have already been tried.
        if (!key) return std::nullopt;
        // Each key is noted before its value is searched, so a rest step knows what it leaves out:
        // in `{ a, ...r }` the step for r carries "a".
        rest_step.keys.push_back(*key);
        if (std::optional<std::vector<BindingPathStep>> inner = path_in(p->value, symbol, tables, depth + 1)) {
          BindingPathStep step;
          step.key = std::move(*key);
          return prefixed(std::move(step), std::move(*inner));
        }
      }
      if (o->rest) {
        if (std::optional<std::vector<BindingPathStep>> inner = path_in(o->rest->argument, symbol, tables, depth + 1)) {
          return prefixed(std::move(rest_step), std::move(*inner));
        }
      }
      return std::nullopt;
    }
    case NodeKind::ArrayPattern: {
      const auto* a = js::cast<js::ArrayPattern>(pattern);
      for (uint32_t i = 0; i < a->elements.size(); ++i) {
        const js::Node* element = a->elements[i];
        if (element->kind == NodeKind::Elision) continue;
        if (std::optional<std::vector<BindingPathStep>> inner = path_in(element, symbol, tables, depth + 1)) {
          BindingPathStep step;
          step.key = std::to_string(i);
          return prefixed(std::move(step), std::move(*inner));
        }
      }
      if (a->rest) {
        if (std::optional<std::vector<BindingPathStep>> inner = path_in(a->rest->argument, symbol, tables, depth + 1)) {
          BindingPathStep step;
          step.kind = BindingPathStep::Kind::ArrayRest;
          // The number of leading elements, holes included: `[a, , ...r]` gives 2.
          step.count = a->elements.size();
          return prefixed(std::move(step), std::move(*inner));
        }
      }
      return std::nullopt;
    }
    case NodeKind::AssignmentPattern: {
      const auto* a = js::cast<js::AssignmentPattern>(pattern);
      // The target is searched first, so a default value is lowered only when it lies on the way
      // to the symbol.
      std::optional<std::vector<BindingPathStep>> inner = path_in(a->left, symbol, tables, depth + 1);
      if (!inner) return std::nullopt;
      BindingPathStep step;
      step.kind = BindingPathStep::Kind::Default;
      step.default_value = std::make_shared<const BindingValue>(lower_binding_value(a->right, tables));
      // The Default step comes before the inner ones, as the default replaces the value before
      // that value is taken apart: `{ a: { b } = {} }` gives "a", Default, "b".
      return prefixed(std::move(step), std::move(*inner));
    }
    default: return std::nullopt;
  }
}

}  // namespace

void collect_object_property_sites(const js::ObjectExpression& object, ScopeTables* scope, const SiteOrigin& origin,
                                   std::vector<std::string>& path, std::vector<PropertySite>& sites) {
  // Lives until the walk returns. When another walk on this thread already holds an anchor, the
  // earlier base stays in force.
  StackAnchor anchor;
  SiteWalk(scope, origin, path, sites).object(object, 0);
}

void collect_array_property_sites(const js::Node* expression, ScopeTables* scope, const SiteOrigin& origin,
                                  std::vector<std::string>& path, std::vector<PropertySite>& sites) {
  StackAnchor anchor;
  SiteWalk(scope, origin, path, sites).any(expression, 0);
}

std::optional<std::vector<BindingPathStep>> binding_path_of_symbol(const js::Node* pattern, uint32_t symbol,
                                                                   ScopeTables& tables) {
  // Also covers the lowering of default values, which runs inside this walk.
  StackAnchor anchor;
  return path_in(pattern, symbol, tables, 0);
}

}  // namespace korvo::extractor
