/*
 * Finds top-level constants that hold components made by a JSX factory and records their element,
 * base styles and default props. The collector walks the statements once, in order, and adds to a
 * table that later statements consult, so an alias or an extended component is recognised only
 * when its source stands above it. Anything that cannot be fully evaluated is rejected as a whole
 * instead of being recorded in part. The same base style reading is also available on its own to
 * callers.
 */
#include "lib/extractor/factory_component.h"

#include <algorithm>
#include <vector>

#include "lib/extractor/ast_util.h"
#include "lib/extractor/evaluate.h"
#include "lib/extractor/scope.h"

namespace korvo::extractor {
namespace {

using js::NodeKind;

// An object value whose keys are all known.
const EvalValue::Object* closed_object(const std::optional<EvalValue>& value) {
  // Null covers a missing value, a value that is no object and an object with dynamic entries. The
  // pointer leads into the argument, which must outlive its use.
  const auto* object = value ? value->get_if<EvalValue::Object>() : nullptr;
  return object && object->dynamic_entries.empty() ? object : nullptr;
}
const EvalValue::Object* closed_object(const EvalValue& value) {
  const auto* object = value.get_if<EvalValue::Object>();
  return object && object->dynamic_entries.empty() ? object : nullptr;
}

bool is_spread(const js::Node* argument) { return argument->kind == NodeKind::SpreadElement; }

const js::VariableDeclaration* declaration_of(const js::Node* statement) {
  // Both "const A = ..." and "export const A = ..." lead to the same declaration; other statements
  // give null and are passed over.
  if (const auto* variables = js::dyn_cast<js::VariableDeclaration>(statement)) return variables;
  if (const auto* exported = js::dyn_cast<js::ExportNamedDeclaration>(statement)) {
    return js::dyn_cast<js::VariableDeclaration>(exported->declaration);
  }
  return nullptr;
}

class FactoryCollector {
 public:
  explicit FactoryCollector(const ExtractState& state) : state_(state), config_(*state.config) {}

  FactoryComponentTable run(std::span<js::Node* const> statements) {
    // Names declared with let or var may be reassigned, so they are collected and erased after the
    // walk, even if a const of the same name was recorded.
    std::vector<std::string_view> removed;
    for (const js::Node* statement : statements) {
      const js::VariableDeclaration* variables = declaration_of(statement);
      if (!variables) continue;
      for (const js::VariableDeclarator* declarator : variables->declarations) {
        const auto* binding = js::dyn_cast<js::Identifier>(declarator->id);
        // Destructured bindings are skipped, as they name parts of a value and not the component.
        if (!binding || binding->kind != NodeKind::BindingIdentifier) continue;
        if (variables->declaration_kind != js::VariableKind::Const) {
          removed.push_back(binding->name);
          continue;
        }
        if (declarator->init) declare(*binding, unwrap_expression(declarator->init));
      }
    }
    for (std::string_view name : removed) table_.erase(name);
    // The table is moved out, so a collector serves for one run.
    return std::move(table_);
  }

 private:
  void declare(const js::Identifier& binding, const js::Node* init) {
    if (const auto* alias = js::dyn_cast<js::Identifier>(init); alias && alias->kind == NodeKind::IdentifierReference) {
      auto it = table_.find(alias->name);
      if (it == table_.end()) return;
      // The alias takes over factory, element, styles and defaults, but gets its own symbol
      // because it is a different binding.
      FactoryComponent copy = it->second;
      copy.symbol = symbol_of(binding);
      table_.insert_or_assign(std::string(binding.name), std::move(copy));
    } else if (const auto* call = js::dyn_cast<js::CallExpression>(init)) {
      if (std::optional<FactoryComponent> component = factory_call(*call)) {
        component->symbol = symbol_of(binding);
        table_.insert_or_assign(std::string(binding.name), std::move(*component));
      }
    }
  }

  uint32_t symbol_of(const js::Identifier& binding) const {
    // UINT32_MAX marks a binding for which no symbol is known.
    if (!state_.scope) return UINT32_MAX;
    return state_.scope->declared_symbol(&binding).value_or(UINT32_MAX);
  }

  // The imported name of the factory a callee names.
  std::optional<std::string> factory_name(const js::Node* callee) const {
    const auto* id = js::dyn_cast<js::Identifier>(unwrap_expression(callee));
    if (!id || id->kind != NodeKind::IdentifierReference || !config_.jsx_factories) return std::nullopt;
    const MatchedImport* found = state_.matched_by_local.find(id->name);
    if (!found) return std::nullopt;
    const MatchedImport& m = *found;
    const auto& factories = *config_.jsx_factories;
    // Either the imported or the local name may be listed, but the imported one is returned, so
    // renaming the import does not change the recorded factory.
    const bool listed = std::any_of(factories.begin(), factories.end(),
                                    [&](const std::string& f) { return f == m.name || f == m.alias; });
    if (!listed) return std::nullopt;
    return m.name;
  }

  std::optional<FactoryComponent> factory_call(const js::CallExpression& call) const {
    std::optional<std::string> factory = factory_name(call.callee);
    if (!factory) return std::nullopt;
    const uint32_t count = call.arguments.size();
    if (count != 2 && count != 3) return std::nullopt;

    FactoryComponent component;
    component.factory = std::move(*factory);
    if (count == 3) {
      // An absent result rejects the component, while an empty list is a valid answer meaning no
      // defaults.
      std::optional<EvalProperties> defaults = default_props_of(call.arguments[2]);
      if (!defaults) return std::nullopt;
      component.default_props = std::move(*defaults);
    }

    const js::Node* element = unwrap_expression(call.arguments[0]);
    if (const auto* text = js::dyn_cast<js::StringLiteral>(element)) {
      component.element = std::string(text->value);
    } else if (const auto* base = js::dyn_cast<js::Identifier>(element);
               base && base->kind == NodeKind::IdentifierReference) {
      auto it = table_.find(base->name);
      if (it == table_.end()) return std::nullopt;
      // Extending a recorded component takes its element and base styles. Factory and default
      // props come from this call alone.
      component.element = it->second.element;
      component.base = it->second.base;
    } else {
      return std::nullopt;
    }

    if (is_spread(call.arguments[1])) return std::nullopt;
    std::optional<EvalProperties> own = base_style_of(call.arguments[1], state_.scope);
    if (!own) return std::nullopt;
    // Own styles go after the inherited ones and nothing is merged: a base of color red extended
    // with color blue and margin 1 gives three entries in that order.
    component.base.insert(component.base.end(), std::make_move_iterator(own->begin()),
                          std::make_move_iterator(own->end()));
    return component;
  }

  // The options may hold `defaultProps` and nothing else; every default must
  // be a prop the design system knows and no css prop.
  std::optional<EvalProperties> default_props_of(const js::Node* options) const {
    if (is_spread(options)) return std::nullopt;
    std::optional<EvalValue> value = evaluate_expression(options, state_.scope);
    const EvalValue::Object* object = closed_object(value);
    if (!object) return std::nullopt;
    const EvalValue::Object* chosen = nullptr;
    for (const EvalProperty& property : object->properties) {
      if (property.key != "defaultProps") return std::nullopt;
      const EvalValue::Object* defaults = closed_object(property.value);
      if (!defaults) return std::nullopt;
      for (const EvalProperty& prop : defaults->properties) {
        if (is_css_like_prop(prop.key)) return std::nullopt;
        // One unknown key is enough to reject the component; breakpoint condition names are
        // accepted beside the listed props.
        if (!config_.prop_names.contains(prop.key) && !config_.jsx_matchers.breakpoint_conditions.contains(prop.key)) {
          return std::nullopt;
        }
      }
      chosen = defaults;
    }
    if (!chosen) return EvalProperties{};
    // Returns a copy, since chosen points into the local evaluated value.
    return chosen->properties;
  }

  const ExtractState& state_;
  const ExtractorConfig& config_;
  FactoryComponentTable table_;
};

}  // namespace

// Accepts an object whose only key is base. Another key, such as variants, gives no result,
// whereas an empty object gives an empty style.
std::optional<EvalProperties> base_style_of(const js::Node* config, ScopeTables* scope) {
  std::optional<EvalValue> value = evaluate_expression(config, scope);
  const EvalValue::Object* object = closed_object(value);
  if (!object) return std::nullopt;
  const EvalValue::Object* base = nullptr;
  for (const EvalProperty& property : object->properties) {
    if (property.key != "base") return std::nullopt;
    base = closed_object(property.value);
    if (!base) return std::nullopt;
  }
  if (!base) return EvalProperties{};
  return base->properties;
}

FactoryComponentTable collect_factory_components(std::span<js::Node* const> statements, const ExtractState& state) {
  return FactoryCollector(state).run(statements);
}

}  // namespace korvo::extractor
