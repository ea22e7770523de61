/*
 * Prints a parsed program back as source text, indented by two spaces a level. print_program
 * builds a Printer for one run, which walks directives and then statements in source order, with
 * stmt and expr calling each other and appending to one shared string. Types, JSX, most TypeScript
 * declarations and rare nodes are copied from their source spans instead of being rebuilt.
 * Indentation, nesting depth and a forward-moving comment cursor are shared by the whole walk, so
 * nodes have to be visited in source order. Operands get no added parentheses: grouping comes from
 * the ParenthesizedExpression nodes in the tree.
 */
#include "lib/jsgen/printer.h"

#include <string_view>

#include "lib/jsgen/quote.h"
#include "lib/shared/limits.h"

namespace korvo::jsgen {
namespace {

using namespace js;  // NOLINT: a printer of every node kind

// Good for one run: program() moves the output away and leaves the comment cursor advanced, so a
// second call would not start from a fresh state.
class Printer {
 public:
  Printer(const Program& program, const PrintOptions& options) : program_(program), options_(options) {}

  std::string program() {
    // Directives such as 'use strict' count only ahead of the first statement, so they are written
    // before the body, and as written rather than quoted again.
    for (const Directive* directive : program_.directives) {
      line_start();
      out_ += text(directive);
      newline();
    }
    for (const Node* statement : program_.body) {
      statement_line(statement);
    }
    // out_ is a member, so without the explicit move the return would copy the whole text.
    return std::move(out_);
  }

 private:
  // The text exactly as it stands in the source. Nodes printed this way keep their own line breaks
  // and inner indentation, whatever indent_ is at that point.
  std::string_view text(const Node* node) const { return program_.text_of(node); }

  void line_start() { out_.append(2 * indent_, ' '); }
  void newline() { out_.push_back('\n'); }

  // Statements are printed in source order, so one cursor walks the comments.
  void comments_before(const Node* node) {
    // With comments off the cursor stays at zero and no comment list is read.
    if (!options_.comments) return;
    // Each comment carries the offset of the code it belongs to. Entries whose offset lies before
    // this node are skipped for good, so a comment attached inside an expression is passed over
    // when the next statement or class member is reached.
    const Array<Comment>& comments = program_.comments;
    while (next_comment_ < comments.size() && comments[next_comment_].attached_to < node->start) ++next_comment_;
    // Several comments can share one target: with a node at offset 40, comments starting at 10 and
    // 25 and both attached to 40 are printed in turn, each on its own line. The cursor ends after
    // them, so an inner node that starts at the same offset does not print them again.
    while (next_comment_ < comments.size() && comments[next_comment_].attached_to == node->start &&
           comments[next_comment_].start < node->start) {
      line_start();
      out_ += program_.text_of(comments[next_comment_].span());
      newline();
      ++next_comment_;
    }
  }

  // Comments go first because they write complete lines of their own; only then is the indentation
  // for the statement itself written. stmt adds neither indentation nor the final newline, which
  // lets it also be used in the middle of a line.
  void statement_line(const Node* statement) {
    comments_before(statement);
    line_start();
    stmt(statement);
    newline();
  }

  // A body of statements between braces, each on its line.
  void block(List<Statement> body, List<Directive> directives = {}) {
    // An empty body stays on the current line as {}, which is also how empty functions and methods
    // come out.
    if (body.empty() && directives.empty()) {
      out_ += "{}";
      return;
    }
    out_ += "{\n";
    ++indent_;
    for (const Directive* directive : directives) {
      line_start();
      out_ += text(directive);
      newline();
    }
    for (const Node* statement : body) statement_line(statement);
    // The level is dropped before line_start, so the closing brace lines up with the line that
    // opened the block and not with its contents.
    --indent_;
    line_start();
    out_ += "}";
  }

  // The body of if, for and while: a block stays a block, any other statement
  // is printed in braces-free form on the same line.
  void body_of(const Node* body) {
    // block writes its own braces and line breaks. Any other statement continues the current line,
    // which is how else if chains stay on one line.
    if (body->is(NodeKind::BlockStatement)) return block(cast<BlockStatement>(body)->body);
    stmt(body);
  }

  // The semicolon is left to the caller because the head of a for loop holds a declaration too,
  // and there the separator is a semicolon, in or of, written by the loop.
  void variable(const VariableDeclaration* declaration, bool semicolon) {
    if (declaration->declare) out_ += "declare ";
    out_ += variable_kind_text(declaration->declaration_kind);
    out_ += " ";
    for (uint32_t i = 0; i < declaration->declarations.size(); ++i) {
      if (i > 0) out_ += ", ";
      const VariableDeclarator* d = declaration->declarations[i];
      expr(d->id);
      if (d->definite) out_ += "!";
      // No colon is added here, nor for parameters, fields and return types: the annotation's span
      // is expected to bring its own.
      if (d->type_annotation != nullptr) out_ += text(d->type_annotation);
      if (d->init != nullptr) {
        out_ += " = ";
        expr(d->init);
      }
    }
    if (semicolon) out_ += ";";
  }

  // Takes either a declaration or an expression, and null for an absent initializer, so for (;;)
  // prints with nothing before its first semicolon.
  void for_head_part(const Node* node) {
    if (node == nullptr) return;
    if (const auto* declaration = dyn_cast<VariableDeclaration>(node)) return variable(declaration, false);
    expr(node);
  }

  void stmt(const Node* node) {
    // stmt and expr count on the same depth_, so mixed nesting, such as functions inside calls
    // inside functions, is measured as one depth. Past the limit the node is copied from the
    // source, which ends the recursion there but keeps the code complete, in its original layout.
    DepthGuard guard(depth_);
    if (guard.exceeded()) {
      out_ += text(node);
      return;
    }
    switch (node->kind) {
      case NodeKind::ExpressionStatement:
        expr(cast<ExpressionStatement>(node)->expression);
        out_ += ";";
        return;
      case NodeKind::BlockStatement: return block(cast<BlockStatement>(node)->body);
      case NodeKind::EmptyStatement: out_ += ";"; return;
      case NodeKind::DebuggerStatement: out_ += "debugger;"; return;
      case NodeKind::ReturnStatement: {
        const auto* r = cast<ReturnStatement>(node);
        out_ += "return";
        if (r->argument != nullptr) {
          out_ += " ";
          expr(r->argument);
        }
        out_ += ";";
        return;
      }
      case NodeKind::ThrowStatement:
        out_ += "throw ";
        expr(cast<ThrowStatement>(node)->argument);
        out_ += ";";
        return;
      case NodeKind::BreakStatement:
      case NodeKind::ContinueStatement: {
        const Identifier* label = node->is(NodeKind::BreakStatement) ? cast<BreakStatement>(node)->label
                                                                     : cast<ContinueStatement>(node)->label;
        out_ += node->is(NodeKind::BreakStatement) ? "break" : "continue";
        if (label != nullptr) out_.append(" ").append(label->name);
        out_ += ";";
        return;
      }
      case NodeKind::LabeledStatement: {
        const auto* l = cast<LabeledStatement>(node);
        // The body follows on the same line, so a labeled loop prints as outer: for (...).
        out_.append(l->label->name).append(": ");
        return stmt(l->body);
      }
      case NodeKind::IfStatement: {
        const auto* s = cast<IfStatement>(node);
        out_ += "if (";
        expr(s->test);
        out_ += ") ";
        body_of(s->consequent);
        if (s->alternate != nullptr) {
          // After a block, else follows the brace. Otherwise it starts a new indented line: if (a)
          // b; else c; prints as if (a) b; with else c; below it, the semicolon of b coming from
          // its own statement.
          out_ += s->consequent->is(NodeKind::BlockStatement) ? " else " : "\n";
          if (!s->consequent->is(NodeKind::BlockStatement)) {
            line_start();
            out_ += "else ";
          }
          body_of(s->alternate);
        }
        return;
      }
      case NodeKind::SwitchStatement: {
        const auto* s = cast<SwitchStatement>(node);
        out_ += "switch (";
        expr(s->discriminant);
        out_ += ") {\n";
        ++indent_;
        for (const SwitchCase* c : s->cases) {
          line_start();
          // A clause without a test is the default clause, and it is printed where it stands among
          // the others, since its position matters when cases fall through.
          if (c->test != nullptr) {
            out_ += "case ";
            expr(c->test);
            out_ += ":\n";
          } else {
            out_ += "default:\n";
          }
          // Labels sit one level inside the switch and their statements two, so both increments
          // have to be undone before the closing brace.
          ++indent_;
          for (const Node* statement : c->consequent) statement_line(statement);
          --indent_;
        }
        --indent_;
        line_start();
        out_ += "}";
        return;
      }
      case NodeKind::TryStatement: {
        const auto* t = cast<TryStatement>(node);
        out_ += "try ";
        block(t->block->body);
        if (t->handler != nullptr) {
          out_ += " catch ";
          // The binding is optional in JavaScript: without it the output is catch followed
          // directly by the block.
          if (t->handler->param != nullptr) {
            out_ += "(";
            expr(t->handler->param->binding);
            if (t->handler->param->type_annotation != nullptr) out_ += text(t->handler->param->type_annotation);
            out_ += ") ";
          }
          block(t->handler->body->body);
        }
        if (t->finalizer != nullptr) {
          out_ += " finally ";
          block(t->finalizer->body);
        }
        return;
      }
      case NodeKind::WhileStatement: {
        const auto* w = cast<WhileStatement>(node);
        out_ += "while (";
        expr(w->test);
        out_ += ") ";
        return body_of(w->body);
      }
      case NodeKind::DoWhileStatement: {
        const auto* d = cast<DoWhileStatement>(node);
        out_ += "do ";
        body_of(d->body);
        out_ += d->body->is(NodeKind::BlockStatement) ? " while (" : " while (";
        expr(d->test);
        out_ += ");";
        return;
      }
      case NodeKind::ForStatement: {
        const auto* f = cast<ForStatement>(node);
        out_ += "for (";
        for_head_part(f->init);
        out_ += ";";
        if (f->test != nullptr) {
          out_ += " ";
          expr(f->test);
        }
        out_ += ";";
        if (f->update != nullptr) {
          out_ += " ";
          expr(f->update);
        }
        out_ += ") ";
        return body_of(f->body);
      }
      case NodeKind::ForInStatement:
      case NodeKind::ForOfStatement: {
        // The two loops have the same shape but are separate node types, so each part is read
        // through the matching cast. Only for-of can carry await, which is why is_await is read
        // after ruling out for-in.
        const bool in = node->is(NodeKind::ForInStatement);
        const Node* left = in ? cast<ForInStatement>(node)->left : cast<ForOfStatement>(node)->left;
        const Node* right = in ? cast<ForInStatement>(node)->right : cast<ForOfStatement>(node)->right;
        const Node* body = in ? cast<ForInStatement>(node)->body : cast<ForOfStatement>(node)->body;
        out_ += "for ";
        if (!in && cast<ForOfStatement>(node)->is_await) out_ += "await ";
        out_ += "(";
        for_head_part(left);
        out_ += in ? " in " : " of ";
        expr(right);
        out_ += ") ";
        return body_of(body);
      }
      case NodeKind::WithStatement: {
        const auto* w = cast<WithStatement>(node);
        out_ += "with (";
        expr(w->object);
        out_ += ") ";
        return body_of(w->body);
      }
      case NodeKind::VariableDeclaration: return variable(cast<VariableDeclaration>(node), true);
      case NodeKind::FunctionDeclaration: return function(cast<Function>(node));
      case NodeKind::ClassDeclaration: return class_node(cast<Class>(node));
      case NodeKind::ExportNamedDeclaration: {
        const auto* e = cast<ExportNamedDeclaration>(node);
        // An exported declaration goes back through stmt, which supplies any ending it needs, so
        // no semicolon is added here.
        if (e->declaration != nullptr) {
          out_ += "export ";
          return stmt(e->declaration);
        }
        out_ += e->type_only ? "export type { " : "export { ";
        for (uint32_t i = 0; i < e->specifiers.size(); ++i) {
          if (i > 0) out_ += ", ";
          out_ += text(e->specifiers[i]);
        }
        // The opening text already ends in a space, so an empty list closes with the bare brace
        // and prints as export { }.
        out_ += e->specifiers.empty() ? "}" : " }";
        // A list without a source exports local names and has no from clause.
        if (e->source != nullptr) {
          out_ += " from ";
          string_literal(e->source);
        }
        out_ += ";";
        return;
      }
      case NodeKind::ExportDefaultDeclaration: {
        const Node* declaration = cast<ExportDefaultDeclaration>(node)->declaration;
        out_ += "export default ";
        // Functions, classes and interfaces end by themselves and go through stmt. Anything else
        // is an expression and needs the semicolon added below.
        if (declaration->is(NodeKind::FunctionDeclaration) || declaration->is(NodeKind::ClassDeclaration) ||
            declaration->is(NodeKind::TSInterfaceDeclaration)) {
          return stmt(declaration);
        }
        expr(declaration);
        out_ += ";";
        return;
      }
      case NodeKind::ExportAllDeclaration: {
        const auto* e = cast<ExportAllDeclaration>(node);
        out_ += e->type_only ? "export type *" : "export *";
        if (e->exported != nullptr) out_.append(" as ").append(text(e->exported));
        out_ += " from ";
        string_literal(e->source);
        out_ += ";";
        return;
      }
      case NodeKind::ImportDeclaration: return import_declaration(cast<ImportDeclaration>(node));
      default:
        // TypeScript declarations and anything rare: as written.
        out_ += text(node);
        return;
    }
  }

  void import_declaration(const ImportDeclaration* d) {
    out_ += d->type_only ? "import type " : "import ";
    // Tells an import made only for its effects, import 'm', from one with an empty list, import
    // {} from 'm'. Both have no specifiers to print, but only the second gets a from clause.
    if (d->has_specifiers) {
      bool braces = false;
      for (uint32_t i = 0; i < d->specifiers.size(); ++i) {
        const Node* spec = d->specifiers[i];
        const bool named = spec->is(NodeKind::ImportSpecifier);
        if (i > 0) out_ += named && braces ? ", " : ", ";
        // The brace opens at the first named specifier and closes after the loop. For import d, {
        // a, b } from 'm', d prints bare, a opens the brace, and b only adds a comma. This relies
        // on named specifiers coming last, as the import grammar requires.
        if (named && !braces) {
          out_ += "{ ";
          braces = true;
        }
        out_ += text(spec);
      }
      if (braces) out_ += " }";
      if (d->specifiers.empty()) out_ += "{}";
      out_ += " from ";
    }
    string_literal(d->source);
    if (d->has_attributes) {
      out_ += " with { ";
      for (uint32_t i = 0; i < d->attributes.size(); ++i) {
        if (i > 0) out_ += ", ";
        out_ += text(d->attributes[i]->key);
        out_ += ": ";
        string_literal(d->attributes[i]->value);
      }
      out_ += " }";
    }
    out_ += ";";
  }

  void string_literal(const StringLiteral* literal) {
    if (literal == nullptr) return;
    // A lone surrogate has no UTF-8 form to quote again: keep the escape as written.
    if (literal->lone_surrogates) {
      out_ += literal->raw;
      return;
    }
    // The value is quoted afresh in the style set by the options, so the quotes used in the source
    // do not carry over.
    append_quoted_js_string(out_, literal->value, options_.quote);
  }

  // Parentheses are written even for a null list or a single name, so the arrow x => x prints as
  // (x) => x.
  void params(const FormalParameters* params) {
    out_ += "(";
    bool first = true;
    if (params != nullptr) {
      // A TypeScript this parameter is kept apart from items but must come first, and it counts as
      // the first entry so that the next one gets its comma.
      if (params->this_param != nullptr) {
        out_ += text(params->this_param);
        first = false;
      }
      for (const FormalParameter* p : params->items) {
        if (!first) out_ += ", ";
        first = false;
        for (const Decorator* decorator : p->decorators) out_.append(text(decorator)).append(" ");
        // The pieces follow the grammar's order: rest dots, binding, question mark, type, then
        // default. For example, a?: T has its mark before the annotation, and b: number = 1 has
        // its default after it.
        if (p->rest) out_ += "...";
        expr(p->binding);
        if (p->optional) out_ += "?";
        if (p->type_annotation != nullptr) out_ += text(p->type_annotation);
        if (p->initializer != nullptr) {
          out_ += " = ";
          expr(p->initializer);
        }
      }
    }
    out_ += ")";
  }

  // The part after the name, shared by functions, class methods and object methods, whose callers
  // write the modifiers and the name first.
  void function_rest(const Function* f) {
    if (f->type_parameters != nullptr) out_ += text(f->type_parameters);
    params(f->params);
    if (f->return_type != nullptr) out_ += text(f->return_type);
    // A function without a body is an overload or a declaration, and it ends in a semicolon where
    // the block would be.
    if (f->body == nullptr) {
      out_ += ";";
      return;
    }
    out_ += " ";
    block(f->body->statements, f->body->directives);
  }

  void function(const Function* f) {
    if (f->is_async) out_ += "async ";
    out_ += "function";
    if (f->generator) out_ += "*";
    // The name is missing in anonymous function expressions and in export default function () {}.
    if (f->id != nullptr) out_.append(" ").append(f->id->name);
    function_rest(f);
  }

  void property_key(const Node* key, bool computed) {
    // Computed is tested first so that ['a'] keeps its brackets even though its key is a string
    // literal.
    if (computed) {
      out_ += "[";
      expr(key);
      out_ += "]";
    } else if (const auto* s = dyn_cast<StringLiteral>(key)) {
      string_literal(s);
    } else if (const auto* p = dyn_cast<PrivateIdentifier>(key)) {
      // The stored name lacks the hash, which is put back here, as in the private member and #x in
      // y cases of expr.
      out_.append("#").append(p->name);
    } else {
      out_ += text(key);
    }
  }

  void class_node(const Class* cls) {
    for (const Decorator* decorator : cls->decorators) out_.append(text(decorator)).append(" ");
    out_ += "class";
    if (cls->id != nullptr) out_.append(" ").append(cls->id->name);
    if (cls->type_parameters != nullptr) out_ += text(cls->type_parameters);
    if (cls->super_class != nullptr) {
      out_ += " extends ";
      expr(cls->super_class);
    }
    out_ += " {";
    // A class without members closes on the same line as {}.
    if (cls->body == nullptr || cls->body->body.empty()) {
      out_ += "}";
      return;
    }
    out_ += "\n";
    ++indent_;
    for (const Node* member : cls->body->body) {
      // Members take comments in the same way as statements. The method bodies printed in between
      // advance the same cursor, which works because members are visited in source order.
      comments_before(member);
      line_start();
      class_member(member);
      newline();
    }
    --indent_;
    line_start();
    out_ += "}";
  }

  void class_member(const Node* member) {
    if (const auto* m = dyn_cast<MethodDefinition>(member)) {
      for (const Decorator* decorator : m->decorators) out_.append(text(decorator)).append(" ");
      // The order of the modifiers is fixed by the grammar: static, async, get or set, the
      // generator star, then the key. A constructor needs no case of its own, as its key is
      // printed like any other.
      if (m->is_static) out_ += "static ";
      if (m->value->is_async) out_ += "async ";
      if (m->method_kind == MethodKind::Get) out_ += "get ";
      if (m->method_kind == MethodKind::Set) out_ += "set ";
      if (m->value->generator) out_ += "*";
      property_key(m->key, m->computed);
      return function_rest(m->value);
    }
    if (const auto* p = dyn_cast<PropertyDefinition>(member)) {
      for (const Decorator* decorator : p->decorators) out_.append(text(decorator)).append(" ");
      if (p->is_static) out_ += "static ";
      if (member->is(NodeKind::AccessorProperty)) out_ += "accessor ";
      property_key(p->key, p->computed);
      if (p->type_annotation != nullptr) out_ += text(p->type_annotation);
      if (p->value != nullptr) {
        out_ += " = ";
        expr(p->value);
      }
      // Without the semicolon a field could run into the next member: x = 1 followed by a member
      // starting with [ would read as an index into 1.
      out_ += ";";
      return;
    }
    if (const auto* s = dyn_cast<StaticBlock>(member)) {
      out_ += "static ";
      return block(s->body);
    }
    // Members of other kinds are copied from the source.
    out_ += text(member);
  }

  void list(List<Node> items) {
    for (uint32_t i = 0; i < items.size(); ++i) {
      if (i > 0) out_ += ", ";
      expr(items[i]);
    }
  }

  // A non-empty object takes several lines, one property on each, with commas between them and
  // none after the last. An empty one stays inline.
  void object_expression(const ObjectExpression* o) {
    if (o->properties.empty()) {
      out_ += "{}";
      return;
    }
    out_ += "{\n";
    ++indent_;
    for (uint32_t i = 0; i < o->properties.size(); ++i) {
      line_start();
      const Node* prop = o->properties[i];
      if (const auto* spread = dyn_cast<SpreadElement>(prop)) {
        out_ += "...";
        expr(spread->argument);
      } else {
        const auto* p = cast<ObjectProperty>(prop);
        // For a shorthand property the value alone is printed, as { a } would otherwise become {
        // a: a }.
        if (p->shorthand) {
          expr(p->value);
        } else if (p->method || p->property_kind != PropertyKind::Init) {
          const auto* f = cast<Function>(p->value);
          if (p->property_kind == PropertyKind::Get) out_ += "get ";
          if (p->property_kind == PropertyKind::Set) out_ += "set ";
          if (f->is_async) out_ += "async ";
          if (f->generator) out_ += "*";
          property_key(p->key, p->computed);
          function_rest(f);
        } else {
          property_key(p->key, p->computed);
          out_ += ": ";
          expr(p->value);
        }
      }
      if (i + 1 < o->properties.size()) out_ += ",";
      newline();
    }
    --indent_;
    line_start();
    out_ += "}";
  }

  // The text pieces are copied as written, escapes and line breaks included, and no indentation is
  // added inside them because it would become part of the string. There is one more piece than
  // there are expressions, so `a${b}c` prints a, then ${b}, then c.
  void template_literal(const TemplateLiteral* t) {
    out_ += "`";
    for (uint32_t i = 0; i < t->quasis.size(); ++i) {
      out_ += text(t->quasis[i]);
      if (i < t->expressions.size()) {
        out_ += "${";
        expr(t->expressions[i]);
        out_ += "}";
      }
    }
    out_ += "`";
  }

  // Prints expressions, binding patterns and names alike. Null prints nothing, so optional parts
  // can be passed straight in.
  void expr(const Node* node) {
    if (node == nullptr) return;
    DepthGuard guard(depth_);
    if (guard.exceeded() || is_type(node->kind) || is_jsx(node->kind)) {
      out_ += text(node);
      return;
    }
    switch (node->kind) {
      case NodeKind::IdentifierReference:
      case NodeKind::BindingIdentifier:
      case NodeKind::IdentifierName: out_ += text(node); return;
      case NodeKind::StringLiteral: return string_literal(cast<StringLiteral>(node));
      case NodeKind::TemplateLiteral: return template_literal(cast<TemplateLiteral>(node));
      case NodeKind::TaggedTemplateExpression: {
        const auto* t = cast<TaggedTemplateExpression>(node);
        expr(t->tag);
        if (t->type_arguments != nullptr) out_ += text(t->type_arguments);
        return template_literal(t->quasi);
      }
      case NodeKind::ArrayExpression: {
        out_ += "[";
        const auto* a = cast<ArrayExpression>(node);
        // A hole prints as nothing between its commas. For the two elements of [a,,] the loop
        // writes a and one separator, and the extra comma below gives [a, ,], still of length 2;
        // without it the result would have length 1.
        for (uint32_t i = 0; i < a->elements.size(); ++i) {
          if (i > 0) out_ += ", ";
          expr(a->elements[i]);
        }
        // A hole at the end needs its own comma.
        if (!a->elements.empty() && a->elements.back()->is(NodeKind::Elision)) out_ += ",";
        out_ += "]";
        return;
      }
      case NodeKind::Elision: return;
      case NodeKind::ObjectExpression: return object_expression(cast<ObjectExpression>(node));
      case NodeKind::FunctionExpression: return function(cast<Function>(node));
      case NodeKind::ArrowFunctionExpression: {
        const auto* a = cast<ArrowFunctionExpression>(node);
        if (a->is_async) out_ += "async ";
        if (a->type_parameters != nullptr) out_ += text(a->type_parameters);
        params(a->params);
        if (a->return_type != nullptr) out_ += text(a->return_type);
        out_ += " => ";
        // An expression body follows the arrow directly. An object literal there needs
        // parentheses, as in () => ({}), and gets them from its ParenthesizedExpression node.
        if (a->expression) return expr(a->body);
        const auto* body = cast<FunctionBody>(a->body);
        return block(body->statements, body->directives);
      }
      case NodeKind::ClassExpression: return class_node(cast<Class>(node));
      case NodeKind::StaticMemberExpression: {
        const auto* m = cast<StaticMemberExpression>(node);
        // 1.a would read as a number with a fraction.
        const auto* number = dyn_cast<NumericLiteral>(m->object);
        // Only a plain run of digits needs the space: 1 .a is printed for raw text 1, while 1.5,
        // 1e3, 0xFF and 10n contain one of the listed characters and can take the dot directly.
        if (number != nullptr && number->raw.find_first_of(".eExXoObBn") == std::string_view::npos) {
          out_.append(number->raw).append(" ");
        } else {
          expr(m->object);
        }
        out_ += m->optional ? "?." : ".";
        out_ += m->property->name;
        return;
      }
      case NodeKind::ComputedMemberExpression: {
        const auto* m = cast<ComputedMemberExpression>(node);
        expr(m->object);
        out_ += m->optional ? "?.[" : "[";
        expr(m->expression);
        out_ += "]";
        return;
      }
      case NodeKind::PrivateFieldExpression: {
        const auto* m = cast<PrivateFieldExpression>(node);
        expr(m->object);
        out_ += m->optional ? "?.#" : ".#";
        out_ += m->field->name;
        return;
      }
      case NodeKind::CallExpression: {
        const auto* c = cast<CallExpression>(node);
        expr(c->callee);
        // The optional mark comes before the type arguments, as in f?.<T>(x).
        if (c->optional) out_ += "?.";
        if (c->type_arguments != nullptr) out_ += text(c->type_arguments);
        out_ += "(";
        list(c->arguments);
        out_ += ")";
        return;
      }
      case NodeKind::NewExpression: {
        const auto* n = cast<NewExpression>(node);
        out_ += "new ";
        expr(n->callee);
        if (n->type_arguments != nullptr) out_ += text(n->type_arguments);
        // The parentheses are written even when the source had none, so new A prints as new A().
        out_ += "(";
        list(n->arguments);
        out_ += ")";
        return;
      }
      // This wrapper has no text of its own: the ?. marks come from the optional flags of the
      // links inside it.
      case NodeKind::ChainExpression: return expr(cast<ChainExpression>(node)->expression);
      case NodeKind::SpreadElement: out_ += "..."; return expr(cast<SpreadElement>(node)->argument);
      case NodeKind::UpdateExpression: {
        const auto* u = cast<UpdateExpression>(node);
        if (u->prefix) out_ += operator_text(u->update_operator);
        expr(u->argument);
        if (!u->prefix) out_ += operator_text(u->update_operator);
        return;
      }
      case NodeKind::UnaryExpression: {
        const auto* u = cast<UnaryExpression>(node);
        const std::string_view op = operator_text(u->unary_operator);
        out_ += op;
        // Words take a space; so do - - and + + which would become -- and ++.
        const bool word = op.size() > 1;
        const auto* inner = dyn_cast<UnaryExpression>(u->argument);
        const auto* update = dyn_cast<UpdateExpression>(u->argument);
        // An inner unary operator is compared whole and a prefix update by its first character: -
        // -a and - --a keep their space, while -+a needs none. The comparison covers the other
        // one-character operators too, so !!a prints as ! !a, which means the same.
        const bool same_sign =
            (inner != nullptr && operator_text(inner->unary_operator) == op) ||
            (update != nullptr && update->prefix && operator_text(update->update_operator)[0] == op[0]);
        if (word || same_sign) out_ += " ";
        return expr(u->argument);
      }
      case NodeKind::BinaryExpression: {
        const auto* b = cast<BinaryExpression>(node);
        expr(b->left);
        // The spaces also keep signs apart: a - -b would turn into a--b without them.
        out_.append(" ").append(operator_text(b->binary_operator)).append(" ");
        return expr(b->right);
      }
      case NodeKind::PrivateInExpression: {
        const auto* p = cast<PrivateInExpression>(node);
        // The left side is a bare private name and not an expression, so it is written here
        // instead of through expr.
        out_.append("#").append(p->left->name).append(" in ");
        return expr(p->right);
      }
      case NodeKind::LogicalExpression: {
        const auto* l = cast<LogicalExpression>(node);
        expr(l->left);
        out_.append(" ").append(operator_text(l->logical_operator)).append(" ");
        return expr(l->right);
      }
      case NodeKind::ConditionalExpression: {
        const auto* c = cast<ConditionalExpression>(node);
        expr(c->test);
        out_ += " ? ";
        expr(c->consequent);
        out_ += " : ";
        return expr(c->alternate);
      }
      case NodeKind::AssignmentExpression: {
        const auto* a = cast<AssignmentExpression>(node);
        expr(a->left);
        out_.append(" ").append(operator_text(a->assignment_operator)).append(" ");
        return expr(a->right);
      }
      case NodeKind::SequenceExpression: {
        const auto* s = cast<SequenceExpression>(node);
        for (uint32_t i = 0; i < s->expressions.size(); ++i) {
          if (i > 0) out_ += ", ";
          expr(s->expressions[i]);
        }
        return;
      }
      case NodeKind::ParenthesizedExpression:
        out_ += "(";
        expr(cast<ParenthesizedExpression>(node)->expression);
        out_ += ")";
        return;
      case NodeKind::YieldExpression: {
        const auto* y = cast<YieldExpression>(node);
        // The star belongs to the keyword, and a plain yield may stand without an argument.
        out_ += y->delegate ? "yield*" : "yield";
        if (y->argument != nullptr) {
          out_ += " ";
          expr(y->argument);
        }
        return;
      }
      case NodeKind::AwaitExpression: out_ += "await "; return expr(cast<AwaitExpression>(node)->argument);
      case NodeKind::ImportExpression: {
        const auto* i = cast<ImportExpression>(node);
        out_ += "import(";
        expr(i->source);
        if (i->options != nullptr) {
          out_ += ", ";
          expr(i->options);
        }
        out_ += ")";
        return;
      }
      case NodeKind::TSAsExpression: {
        const auto* a = cast<TSAsExpression>(node);
        expr(a->expression);
        // The word as is followed by the type itself, with no colon, unlike the annotations of
        // variables and parameters.
        out_.append(" as ").append(text(a->type_annotation));
        return;
      }
      case NodeKind::TSSatisfiesExpression: {
        const auto* s = cast<TSSatisfiesExpression>(node);
        expr(s->expression);
        out_.append(" satisfies ").append(text(s->type_annotation));
        return;
      }
      case NodeKind::TSNonNullExpression:
        expr(cast<TSNonNullExpression>(node)->expression);
        out_ += "!";
        return;
      // Patterns.
      case NodeKind::ObjectPattern: {
        const auto* p = cast<ObjectPattern>(node);
        out_ += "{ ";
        // Tracks whether anything has been printed, the rest element included. It decides both the
        // commas and the closing brace: an empty pattern prints as { }, and one with entries gets
        // a space before the brace.
        bool first = true;
        for (const Node* prop : p->properties) {
          if (!first) out_ += ", ";
          first = false;
          if (const auto* b = dyn_cast<BindingProperty>(prop)) {
            // As in object literals, printing the value alone keeps { a } from becoming { a: a }.
            if (b->shorthand) {
              expr(b->value);
            } else {
              property_key(b->key, b->computed);
              out_ += ": ";
              expr(b->value);
            }
          } else {
            expr(prop);
          }
        }
        if (p->rest != nullptr) {
          if (!first) out_ += ", ";
          expr(p->rest);
          first = false;
        }
        out_ += first ? "}" : " }";
        return;
      }
      case NodeKind::ArrayPattern: {
        const auto* p = cast<ArrayPattern>(node);
        out_ += "[";
        for (uint32_t i = 0; i < p->elements.size(); ++i) {
          if (i > 0) out_ += ", ";
          expr(p->elements[i]);
        }
        // A rest element after a hole needs no extra comma, since its separator already ends the
        // hole: [a, , ...r]. Without a rest, a final hole gets one, as in array literals.
        if (p->rest != nullptr) {
          if (!p->elements.empty()) out_ += ", ";
          expr(p->rest);
        } else if (!p->elements.empty() && p->elements.back()->is(NodeKind::Elision)) {
          out_ += ",";
        }
        out_ += "]";
        return;
      }
      case NodeKind::AssignmentPattern: {
        const auto* a = cast<AssignmentPattern>(node);
        expr(a->left);
        out_ += " = ";
        return expr(a->right);
      }
      case NodeKind::RestElement: out_ += "..."; return expr(cast<RestElement>(node)->argument);
      default:
        // Literals (numbers, regular expressions, booleans, null), this,
        // super, meta properties, and TypeScript wrappers as written.
        out_ += text(node);
        return;
    }
  }

  // Program and options are held by reference and must outlive the printer.
  const Program& program_;
  const PrintOptions& options_;
  std::string out_;
  // Counted in levels, not spaces: level 3 gives six spaces. Each increment is paired with a
  // decrement in the same method, so it is back at its old value when a node is done.
  uint32_t indent_ = 0;
  uint32_t depth_ = 0;
  // Index of the first comment not yet printed or passed over; it only moves forward.
  uint32_t next_comment_ = 0;
};

}  // namespace

// The printer is a temporary that lives until the text has been moved into the result, so its
// references to the arguments stay valid throughout.
std::string print_program(const Program& program, const PrintOptions& options) {
  return Printer(program, options).program();
}

}  // namespace korvo::jsgen
