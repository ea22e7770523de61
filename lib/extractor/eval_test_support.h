// A parsed source with its scope tables for the evaluation tests, and a
// compact text form of value trees in which spans show as the source text
// they cover.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/extractor/evaluate.h"
#include "lib/extractor/extractor_config.h"
#include "lib/extractor/scope.h"
#include "lib/js/parser.h"
#include "lib/shared/text.h"
#include "lib/tokens/dictionary.h"

namespace korvo::extractor::testing {

// With no `alias`, the import is bound under its own name: `import_of(category, "css")` gives both
// `name` and `alias` the text "css". The module is always "@styles/" plus the category's name, so
// two imports of one category share a module.
inline MatchedImport import_of(MatchCategory category, std::string name, std::string alias = {},
                               ImportSpecifierKind kind = ImportSpecifierKind::Named) {
  MatchedImport m;
  m.module = "@styles/" + std::string(match_category_name(category));
  // Must run before `name` is moved from in the next statement, because the default alias is a
  // copy of it.
  m.alias = alias.empty() ? name : std::move(alias);
  m.name = std::move(name);
  m.kind = kind;
  m.category = category;
  return m;
}

// Parsing and scope building wait for the first call that needs them and then happen once;
// `tables_` being set marks them as done. Every `with_...` call therefore has to come before the
// first read: a later one changes the stored option but not the tables already built.
class Fixture {
 public:
  explicit Fixture(std::string source, std::vector<MatchedImport> matched = {})
      : source_(std::move(source)), matched_(std::move(matched)) {}

  Fixture& with_tokens(std::shared_ptr<const tokens::DesignTokenDictionary> dictionary) {
    dictionary_ = std::move(dictionary);
    return *this;
  }
  Fixture& with_prefix(std::string prefix) {
    prefix_ = std::move(prefix);
    return *this;
  }
  Fixture& with_pattern_raw(PatternRawCallback callback) {
    pattern_raw_ = std::move(callback);
    return *this;
  }
  Fixture& with_recipe_raw(RecipeRawCallback callback) {
    recipe_raw_ = std::move(callback);
    return *this;
  }
  // The context is held as a bare pointer and not owned, so the caller keeps it alive.
  Fixture& with_cross_file(CrossFileContext* context, std::string importer) {
    cross_file_ = context;
    importer_ = std::move(importer);
    return *this;
  }

  ScopeTables& tables() {
    if (!tables_) build();
    return *tables_;
  }
  const js::Program& program() {
    if (!tables_) build();
    return *parsed_.program;
  }
  std::string_view source() const { return source_; }
  // Parse errors do not stop `build()`, so a test can read them here and still evaluate whatever
  // was parsed.
  const std::vector<js::ParseError>& errors() {
    if (!tables_) build();
    return parsed_.errors;
  }

  // The first argument of the last `probe(...)` call, else the expression of
  // the last top-level expression statement.
  const js::Node* probe() {
    const js::Program& p = program();
    const js::Node* found = nullptr;
    // Runs to the end without stopping, so a later match replaces an earlier one. Only a plain
    // `probe` name counts: `x.probe(1)` has a member as callee, and `probe()` has no argument to
    // give.
    for (const js::Node* n : p.nodes) {
      const auto* call = js::dyn_cast<js::CallExpression>(n);
      const auto* callee = call ? js::dyn_cast<js::Identifier>(call->callee) : nullptr;
      if (callee && callee->name == "probe" && !call->arguments.empty()) found = call->arguments[0];
    }
    if (found) return found;
    // Looks at top-level statements only, so an expression inside a block or function is not
    // found. The result is null when there is none.
    for (const js::Node* s : p.body) {
      if (const auto* e = js::dyn_cast<js::ExpressionStatement>(s)) found = e->expression;
    }
    return found;
  }
  // The initialiser of the first declarator that binds `name`.
  const js::VariableDeclarator* declarator(std::string_view name) {
    for (const js::Node* n : program().nodes) {
      // A destructuring declarator is passed over, since its `id` is a pattern and not an
      // identifier. The whole declarator is returned, or null when no name matches.
      const auto* d = js::dyn_cast<js::VariableDeclarator>(n);
      const auto* id = d ? js::dyn_cast<js::Identifier>(d->id) : nullptr;
      if (id && id->name == name) return d;
    }
    return nullptr;
  }
  // The symbol that the first binding identifier named `name` declares.
  std::optional<uint32_t> symbol(std::string_view name) {
    for (const js::Node* n : program().nodes) {
      const auto* id = js::dyn_cast<js::Identifier>(n);
      // References and declarations share the `Identifier` node type; without the kind test a mere
      // use of the name could be picked.
      if (id && id->kind == js::NodeKind::BindingIdentifier && id->name == name) {
        return tables().declared_symbol(id);
      }
    }
    return std::nullopt;
  }

  // The probe through the plain evaluator, as JSON text, or "none".
  std::string literal() { return json(evaluate_in_scope(probe(), &tables())); }
  // The probe through the structure-keeping evaluator, in the text form below.
  std::string tree() {
    // "none" means no value at all, whereas a value that is present but undecided prints as
    // `unknown<...>`.
    std::optional<EvalValue> v = evaluate_expression(probe(), &tables());
    return v ? show(*v) : "none";
  }

  static std::string json(const std::optional<literal::LiteralValue>& v) {
    return v ? literal::literal_to_json_value(*v).dump() : "none";
  }

  // "red", 1, true, null, token(path=value), {a: ..., ...entries},
  // [..], cond<test>(a | b), guard<test>(v), alt(a | b), unknown<text>,
  // partial<text>(v); entries ...cond<test>[keys](a | b), ...guard<test>[keys](v),
  // ...opaque<text>, ...opaque-prop<text>, ...fallback(v).
  std::string show(const EvalValue& v) const {
    // The cases dereference `get_if` unchecked, which holds because `kind()` is the variant's own
    // index. A new alternative needs its place in both lists and a case here.
    switch (v.kind()) {
      case EvalValue::Kind::String: return "\"" + v.get_if<EvalValue::String>()->text + "\"";
      case EvalValue::Kind::Number: return number_to_string(v.get_if<EvalValue::Number>()->value);
      case EvalValue::Kind::Bool: return v.get_if<EvalValue::Bool>()->value ? "true" : "false";
      case EvalValue::Kind::Null: return "null";
      case EvalValue::Kind::TokenValue: {
        const auto& t = *v.get_if<EvalValue::TokenValue>();
        return "token(" + t.path + "=" + t.value + ")";
      }
      case EvalValue::Kind::Object: {
        const auto& o = *v.get_if<EvalValue::Object>();
        std::string out = "{";
        bool first = true;
        // Both loops share `first`, so properties and entries form one comma-separated list.
        // Entries come after all properties, whatever their place in the source: properties a=1
        // and c=3 with a guarded spread on `t` that c overrides print as `{a: 1, c: 3,
        // ...guard<t>[c]({b: 2})}`.
        auto sep = [&] {
          if (!first) out += ", ";
          first = false;
        };
        for (const EvalProperty& p : o.properties) {
          sep();
          out += p.key + ": " + show(p.value);
        }
        for (const DynamicEntry& e : o.dynamic_entries) {
          sep();
          out += show(e);
        }
        return out + "}";
      }
      case EvalValue::Kind::Array: {
        std::string out = "[";
        const auto& elements = v.get_if<EvalValue::Array>()->elements;
        // The parentheses matter: `+` binds tighter than `?:`, so without them the elements after
        // the first would be lost.
        for (size_t i = 0; i < elements.size(); ++i) out += (i ? ", " : "") + show(elements[i]);
        return out + "]";
      }
      case EvalValue::Kind::Conditional: {
        const auto& c = *v.get_if<EvalValue::Conditional>();
        return "cond<" + text(c.test_span) + ">(" + show(*c.consequent) + " | " + show(*c.alternate) + ")";
      }
      case EvalValue::Kind::Guarded: {
        const auto& g = *v.get_if<EvalValue::Guarded>();
        return "guard<" + text(g.test_span) + ">(" + show(*g.value) + ")";
      }
      case EvalValue::Kind::Alternatives: {
        std::string out = "alt(";
        const auto& values = v.get_if<EvalValue::Alternatives>()->values;
        for (size_t i = 0; i < values.size(); ++i) out += (i ? " | " : "") + show(values[i]);
        return out + ")";
      }
      case EvalValue::Kind::Unknown: return "unknown<" + text(v.get_if<EvalValue::Unknown>()->span) + ">";
      case EvalValue::Kind::Partial: {
        const auto& p = *v.get_if<EvalValue::Partial>();
        return "partial<" + text(p.span) + ">(" + show(*p.value) + ")";
      }
    }
    return "?";
  }

  std::string show(const DynamicEntry& e) const {
    // The brackets are printed even when no key overrides the spread, giving `[]`.
    auto keys = [](const std::vector<std::string>& k) {
      std::string out = "[";
      for (size_t i = 0; i < k.size(); ++i) out += (i ? "," : "") + k[i];
      return out + "]";
    };
    if (const auto* c = e.get_if<DynamicEntry::ConditionalSpread>()) {
      return "...cond<" + text(c->test_span) + ">" + keys(c->overridden_keys) + "(" + show(c->consequent) + " | " +
             show(c->alternate) + ")";
    }
    if (const auto* g = e.get_if<DynamicEntry::GuardedSpread>()) {
      return "...guard<" + text(g->test_span) + ">" + keys(g->overridden_keys) + "(" + show(g->value) + ")";
    }
    if (const auto* o = e.get_if<DynamicEntry::OpaqueEntry>()) {
      return std::string(o->from_property ? "...opaque-prop<" : "...opaque<") + text(o->span) + ">";
    }
    // The three other kinds are ruled out above, so this dereference relies on there being exactly
    // four.
    return "...fallback(" + show(e.get_if<DynamicEntry::FallbackSpread>()->value) + ")";
  }

  std::string text(Span s) const {
    // An end before the start would wrap the length, and a start past the text would make `substr`
    // throw. An empty span gives an empty text. With the source `const a = b`, the span 10 to 11
    // gives "b". Offsets are always read against this source, even if the span came from another
    // module.
    if (s.start > s.end || s.end > source_.size()) return "?";
    return source_.substr(s.start, s.end - s.start);
  }

 private:
  void build() {
    js::SourceType type = js::SourceType::typescript(js::ModuleKind::Module, false);
    parsed_ = js::parse(source_, type);
    // An empty prefix counts as none, so `with_prefix("")` equals not calling it.
    if (prefix_.empty()) prefix_opt_.reset();
    else prefix_opt_ = prefix_;
    config_.token_dictionary = dictionary_;
    ScopeTablesInput input;
    input.program = parsed_.program;
    input.matched = matched_;
    input.config = &config_;
    // A bare pointer beside the shared one in `config_`; it is null when no dictionary was given.
    input.tokens = dictionary_.get();
    if (prefix_opt_) input.name_prefix = *prefix_opt_;
    // The address is passed only for a callback that was set, so an unset one leaves the input's
    // default.
    if (pattern_raw_) input.pattern_raw = &pattern_raw_;
    if (recipe_raw_) input.recipe_raw = &recipe_raw_;
    input.cross_file = cross_file_;
    if (!importer_.empty()) input.importer_path = importer_;
    tables_ = build_scope_tables(input);
  }

  std::string source_;
  std::vector<MatchedImport> matched_;
  ExtractorConfig config_;
  std::shared_ptr<const tokens::DesignTokenDictionary> dictionary_;
  std::string prefix_;
  std::optional<std::string> prefix_opt_;
  PatternRawCallback pattern_raw_;
  RecipeRawCallback recipe_raw_;
  CrossFileContext* cross_file_ = nullptr;
  std::string importer_;
  js::ParseResult parsed_;
  // Declared last so that it is destroyed first, while the syntax tree, callbacks and
  // configuration it was built from still exist.
  ScopeTablesPtr tables_;
};

}  // namespace korvo::extractor::testing
