/*
 * Takes TypeScript syntax out of source text by deleting byte ranges, so what lies outside them is
 * copied unchanged. erase_types parses the text, wrapped into a whole program if it is a snippet,
 * and gives the tree to Eraser, which only collects [start, end) ranges. These may come unsorted
 * and overlap; erase_types sorts them, copies the text between them and strips the wrapper.
 * Offsets in the tree and in the ranges count from the start of the parsed text, wrapper included.
 * On a parse error, a split character or a damaged wrapper the input comes back with a message.
 */
#include "lib/jsgen/ts_erase.h"

#include <algorithm>
#include <array>
#include <limits>

#include "lib/js/ast.h"
#include "lib/js/children.h"
#include "lib/js/parser.h"
#include "lib/shared/limits.h"

namespace korvo::jsgen {
namespace {

using namespace js;  // NOLINT: a walk over every node kind

constexpr std::string_view kExpressionPrefix = "const __x__ = (";
constexpr std::string_view kExpressionSuffix = ")";
// Ends after the parameter list, so a snippet wrapped with it has to bring the braces of its body.
constexpr std::string_view kFunctionPrefix = "function __x__() ";

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
// False inside a UTF-8 sequence, whose continuation bytes have the form 10xxxxxx: in "é" (C3 A9)
// offset 1 is no boundary. The end of the text and anything past it count as boundaries.
bool is_boundary(std::string_view text, size_t at) {
  return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}
bool is_word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// Declarations that describe something without creating it. An enum without `declare` is not among
// them, because it makes an object at run time.
bool is_declare_declaration(const Node* node) {
  switch (node->kind) {
    case NodeKind::VariableDeclaration: return cast<VariableDeclaration>(node)->declare;
    case NodeKind::FunctionDeclaration: {
      const auto* f = cast<Function>(node);
      return f->declare || f->body == nullptr;  // ambient, or an overload signature
    }
    case NodeKind::ClassDeclaration: return cast<Class>(node)->declare;
    case NodeKind::TSModuleDeclaration: return cast<TSModuleDeclaration>(node)->declare;
    case NodeKind::TSEnumDeclaration: return cast<TSEnumDeclaration>(node)->declare;
    default: return false;
  }
}

// An empty list answers false: `import {} from 'm'` still runs the module and must stay. A default
// or namespace import is no ImportSpecifier, so one of those also keeps the statement.
bool all_specifiers_type_only(List<Node> specifiers) {
  if (specifiers.empty()) return false;
  for (const Node* spec : specifiers) {
    const auto* named = dyn_cast<ImportSpecifier>(spec);
    if (named == nullptr || !named->type_only) return false;
  }
  return true;
}

bool all_exports_type_only(List<ExportSpecifier> specifiers) {
  // `export {}` names no types but still marks the text as a module, so an empty list is not
  // type-only.
  if (specifiers.empty()) return false;
  for (const ExportSpecifier* spec : specifiers) {
    if (!spec->type_only) return false;
  }
  return true;
}

// Statements that hold nothing but TypeScript, deleted whole.
bool is_type_only_statement(const Node* node) {
  switch (node->kind) {
    case NodeKind::TSTypeAliasDeclaration:
    case NodeKind::TSInterfaceDeclaration:
    case NodeKind::TSImportEqualsDeclaration: return true;
    case NodeKind::ImportDeclaration: {
      const auto* d = cast<ImportDeclaration>(node);
      return d->type_only || (d->has_specifiers && all_specifiers_type_only(d->specifiers));
    }
    case NodeKind::ExportNamedDeclaration: {
      const auto* d = cast<ExportNamedDeclaration>(node);
      if (d->type_only) return true;
      if (d->declaration != nullptr) {
        return d->declaration->is(NodeKind::TSTypeAliasDeclaration) ||
               d->declaration->is(NodeKind::TSInterfaceDeclaration) || is_declare_declaration(d->declaration);
      }
      return all_exports_type_only(d->specifiers);
    }
    case NodeKind::ExportAllDeclaration: return cast<ExportAllDeclaration>(node)->type_only;
    case NodeKind::ExportDefaultDeclaration: {
      const Node* declaration = cast<ExportDefaultDeclaration>(node)->declaration;
      return declaration != nullptr && declaration->is(NodeKind::TSInterfaceDeclaration);
    }
    default: return is_declare_declaration(node);
  }
}

// Words that may stand before a member's key in TypeScript alone. `static`, `async`, `get` and
// `set` are JavaScript and have to stay off this list, or members would change their meaning.
constexpr std::array<std::string_view, 7> kMemberModifiers = {"public",   "private",  "protected", "readonly",
                                                              "abstract", "override", "declare"};

// Walks the tree and records what to delete, changing neither tree nor text, so node offsets stay
// valid throughout. It keeps a view and a reference, and both the text and the program must
// outlive it. The caller reads the result from ranges.
class Eraser {
 public:
  Eraser(std::string_view text, const Program& program) : text_(text), program_(program) {}

  std::vector<ByteRange> ranges;

  // Only statements of the program's own body lose their leading comment and the blanks after
  // them. A type-only statement deeper down goes through visit, which deletes just its span.
  void top_level(List<Statement> body) {
    for (Node* statement : body) {
      if (is_type_only_statement(statement)) {
        add(leading_comment_start(statement), blank_end(statement->end));
      } else {
        visit(statement);
      }
    }
  }

 private:
  void add(uint32_t start, uint32_t end) {
    // Empty and reversed spans are dropped here, so callers may pass computed bounds without
    // checking them first.
    if (start < end) ranges.emplace_back(start, end);
  }
  void remove(const Node* node) {
    if (node != nullptr) add(node->start, node->end);
  }

  uint32_t leading_comment_start(const Node* statement) const {
    // Comments are tied to a statement by its start offset, and the first match in the list
    // decides. The minimum keeps the deletion from beginning after the statement itself.
    for (const Comment& comment : program_.comments) {
      if (comment.attached_to == statement->start) return std::min(comment.start, statement->start);
    }
    return statement->start;
  }
  uint32_t blank_end(uint32_t at) const {
    while (at < text_.size() && is_blank(text_[at])) ++at;
    return at;
  }

  // A whole word in [from, to), deleted with the blanks after it.
  void remove_word(uint32_t from, uint32_t to, std::string_view word) {
    to = std::min<uint32_t>(to, static_cast<uint32_t>(text_.size()));
    // Only the first whole-word match goes. For `abstract class A` the range is 0 to 9, the word
    // and its blank, which leaves `class A`; a name such as `abstracted` fails the test on the
    // character after it.
    for (uint32_t at = from; at + word.size() <= to; ++at) {
      if (text_.compare(at, word.size(), word) != 0) continue;
      const bool starts = at == 0 || !is_word_char(text_[at - 1]);
      const bool ends = at + word.size() >= text_.size() || !is_word_char(text_[at + word.size()]);
      if (starts && ends) {
        add(at, blank_end(at + static_cast<uint32_t>(word.size())));
        return;
      }
    }
  }

  // The TypeScript modifiers written before a class member's key.
  void remove_member_modifiers(const Node* member, List<Decorator> decorators, const Node* key) {
    if (key == nullptr) return;
    // The search runs from the last decorator to the key. A decorator's arguments are thus not
    // searched for modifiers, and a member whose own name is `readonly` keeps it. In `static
    // readonly x` only `readonly ` is deleted.
    uint32_t from = decorators.empty() ? member->start : decorators.back()->end;
    uint32_t to = key->start;
    for (uint32_t at = from; at < to;) {
      if (!is_word_char(text_[at])) {
        ++at;
        continue;
      }
      uint32_t end = at;
      while (end < to && is_word_char(text_[end])) ++end;
      const std::string_view word = text_.substr(at, end - at);
      if (std::find(kMemberModifiers.begin(), kMemberModifiers.end(), word) != kMemberModifiers.end()) {
        add(at, blank_end(end));
      }
      at = end;
    }
  }

  void visit_list(auto items) {
    for (Node* child : items) visit(child);
  }

  void statement_list(List<Statement> body) {
    for (Node* statement : body) visit(statement);
  }

  void parameters(FormalParameters* params) {
    if (params == nullptr) return;
    // A `this` parameter exists for the type checker alone, and its comma has to go with it:
    // `(this: T, a)` becomes `(a)`.
    if (params->this_param != nullptr)
      erase_list_item(text_, params->this_param->start, params->this_param->end, ranges);
    for (FormalParameter* param : params->items) {
      if (param->optional && param->binding != nullptr) {
        // The search for the mark stops where the annotation starts, because a conditional type
        // can hold a question mark of its own.
        const uint32_t to = param->type_annotation != nullptr ? param->type_annotation->start : param->end;
        erase_token_at(text_, param->binding->end, to, '?', ranges);
      }
      visit_list(param->decorators);
      visit(param->binding);
      remove(param->type_annotation);
      visit(param->initializer);
    }
  }

  // Shared by declarations, function expressions and methods. Signatures without a body are
  // deleted by the callers before they get here.
  void function(Function* f) {
    remove(f->type_parameters);
    parameters(f->params);
    remove(f->return_type);
    visit(f->body);
  }

  void class_node(Class* cls) {
    visit_list(cls->decorators);
    if (cls->abstract) {
      // The word is looked for only ahead of the class name, or ahead of the body when the class
      // has no name, so that nothing inside the body can match.
      const uint32_t to = cls->id != nullptr ? cls->id->start : (cls->body != nullptr ? cls->body->start : cls->end);
      remove_word(cls->decorators.empty() ? cls->start : cls->decorators.back()->end, to, "abstract");
    }
    remove(cls->type_parameters);
    visit(cls->super_class);
    remove(cls->super_type_arguments);
    if (!cls->implements.empty()) {
      // The clause as a whole: "implements" and its entries.
      uint32_t keyword = cls->implements.front()->start;
      // The end of the last piece written before the clause, tried from right to left in source
      // order. The backward search below may not pass it, or it could match text inside the
      // superclass expression.
      const uint32_t floor = cls->super_type_arguments != nullptr ? cls->super_type_arguments->end
                             : cls->super_class != nullptr        ? cls->super_class->end
                             : cls->type_parameters != nullptr    ? cls->type_parameters->end
                             : cls->id != nullptr                 ? cls->id->end
                                                                  : cls->start;
      constexpr std::string_view kImplements = "implements";
      // The tree gives the entries but not the keyword, so the keyword is searched backward from
      // the first entry. In `class A implements B {}` the floor is 7 and the word is found at 8;
      // taking the blank before it as well gives the range 7 to 20 and leaves `class A {}`.
      for (uint32_t at = keyword; at > floor; --at) {
        if (at >= kImplements.size() + floor &&
            text_.compare(at - kImplements.size(), kImplements.size(), kImplements) == 0) {
          keyword = at - static_cast<uint32_t>(kImplements.size());
          break;
        }
      }
      while (keyword > floor && is_blank(text_[keyword - 1])) --keyword;
      add(keyword, cls->implements.back()->end);
    }
    if (cls->body == nullptr) return;
    for (Node* member : cls->body->body) class_member(member);
  }

  void class_member(Node* member) {
    switch (member->kind) {
      case NodeKind::MethodDefinition: {
        auto* m = cast<MethodDefinition>(member);
        // The whole member goes, key and modifiers included, since JavaScript has no method
        // without a body.
        if (m->value == nullptr || m->value->body == nullptr) return remove(member);  // abstract or overload
        visit_list(m->decorators);
        remove_member_modifiers(member, m->decorators, m->key);
        // A computed key is an expression and may hold types itself; a plain key has nothing to
        // walk.
        if (m->computed) visit(m->key);
        if (m->optional && m->key != nullptr) {
          const uint32_t to = m->value->type_parameters != nullptr ? m->value->type_parameters->start : m->value->start;
          erase_token_at(text_, m->key->end, to, '?', ranges);
        }
        return function(m->value);
      }
      case NodeKind::PropertyDefinition:
      case NodeKind::AccessorProperty: {
        auto* p = cast<PropertyDefinition>(member);
        if (p->declare || p->abstract) return remove(member);
        visit_list(p->decorators);
        remove_member_modifiers(member, p->decorators, p->key);
        if (p->computed) visit(p->key);
        if ((p->optional || p->definite) && p->key != nullptr) {
          // Ends the search before the annotation or, failing that, the value: in `x? = a ? 1 : 2`
          // only the first mark belongs to the property. Starting at the key's end also steps over
          // the closing bracket of a computed key.
          const uint32_t to = p->type_annotation != nullptr ? p->type_annotation->start
                              : p->value != nullptr         ? p->value->start
                                                            : p->end;
          erase_token_at(text_, p->key->end, to, p->optional ? '?' : '!', ranges);
        }
        remove(p->type_annotation);
        return visit(p->value);
      }
      case NodeKind::TSIndexSignature: return remove(member);
      default: return visit(member);
    }
  }

  // Dispatches on the node kind. Type nodes are deleted whole without a look inside; expressions
  // that carry a type keep their inner expression, which is visited in turn; kinds with no case of
  // their own pass on to their children.
  void visit(Node* node) {
    if (node == nullptr) return;
    // Bounds the recursion on deeply nested input: beyond the limit a subtree is not entered and
    // adds no ranges.
    DepthGuard guard(depth_);
    if (guard.exceeded()) return;
    const NodeKind kind = node->kind;
    if (is_type(kind)) return remove(node);
    if (is_statement(kind) && is_type_only_statement(node)) return remove(node);
    switch (kind) {
      case NodeKind::TSTypeAnnotation:
      case NodeKind::TSTypeParameterDeclaration:
      case NodeKind::TSTypeParameterInstantiation: return remove(node);
      case NodeKind::VariableDeclarator: {
        auto* d = cast<VariableDeclarator>(node);
        if (d->definite && d->id != nullptr) {
          const uint32_t to = d->type_annotation != nullptr ? d->type_annotation->start : d->end;
          erase_token_at(text_, d->id->end, to, '!', ranges);
        }
        visit(d->id);
        remove(d->type_annotation);
        return visit(d->init);
      }
      case NodeKind::FunctionDeclaration:
      case NodeKind::FunctionExpression: return function(cast<Function>(node));
      case NodeKind::ArrowFunctionExpression: {
        auto* a = cast<ArrowFunctionExpression>(node);
        remove(a->type_parameters);
        parameters(a->params);
        remove(a->return_type);
        return visit(a->body);
      }
      case NodeKind::CatchParameter: {
        auto* c = cast<CatchParameter>(node);
        visit(c->binding);
        return remove(c->type_annotation);
      }
      case NodeKind::ClassDeclaration:
      case NodeKind::ClassExpression: return class_node(cast<Class>(node));
      case NodeKind::TSAsExpression: {
        auto* e = cast<TSAsExpression>(node);
        visit(e->expression);
        if (e->expression != nullptr) add(e->expression->end, node->end);
        return;
      }
      case NodeKind::TSSatisfiesExpression: {
        auto* e = cast<TSSatisfiesExpression>(node);
        visit(e->expression);
        if (e->expression != nullptr) add(e->expression->end, node->end);
        return;
      }
      case NodeKind::TSNonNullExpression: {
        auto* e = cast<TSNonNullExpression>(node);
        visit(e->expression);
        if (e->expression != nullptr) add(e->expression->end, node->end);
        return;
      }
      case NodeKind::TSTypeAssertion: {
        auto* e = cast<TSTypeAssertion>(node);
        // Here the type comes first, so the cut runs from the angle bracket to the operand: `<T>x`
        // becomes `x`.
        if (e->expression != nullptr) add(node->start, e->expression->start);
        return visit(e->expression);
      }
      case NodeKind::TSInstantiationExpression: {
        auto* e = cast<TSInstantiationExpression>(node);
        visit(e->expression);
        return remove(e->type_arguments);
      }
      case NodeKind::ParenthesizedExpression: {
        auto* p = cast<ParenthesizedExpression>(node);
        const Node* inner = p->expression;
        bool wrapped = false;
        // Peels the type wrappers, in whatever order they nest, to see what the parentheses really
        // hold. If that is a plain name they are dropped with the types, so `(x as T).y` becomes
        // `x.y`. Other contents keep their parentheses, since an operator or an object literal may
        // depend on them.
        for (;;) {
          if (const auto* as = dyn_cast<TSAsExpression>(inner)) {
            inner = as->expression;
          } else if (const auto* sat = dyn_cast<TSSatisfiesExpression>(inner)) {
            inner = sat->expression;
          } else if (const auto* nn = dyn_cast<TSNonNullExpression>(inner)) {
            inner = nn->expression;
          } else if (const auto* assertion = dyn_cast<TSTypeAssertion>(inner)) {
            inner = assertion->expression;
          } else {
            break;
          }
          wrapped = true;
        }
        if (wrapped && inner != nullptr && inner->is(NodeKind::IdentifierReference) && node->end > node->start + 1) {
          add(node->start, node->start + 1);
          add(node->end - 1, node->end);
        }
        return visit(p->expression);
      }
      case NodeKind::ImportDeclaration: {
        auto* d = cast<ImportDeclaration>(node);
        for (Node* spec : d->specifiers) {
          const auto* named = dyn_cast<ImportSpecifier>(spec);
          // Reached only when some other specifier or an empty list keeps the statement, because
          // visit and top_level delete fully type-only imports before this.
          if (named != nullptr && named->type_only) erase_list_item(text_, spec->start, spec->end, ranges);
        }
        return;
      }
      case NodeKind::ExportNamedDeclaration: {
        auto* d = cast<ExportNamedDeclaration>(node);
        if (d->declaration != nullptr) return visit(d->declaration);
        for (ExportSpecifier* spec : d->specifiers) {
          if (spec->type_only) erase_list_item(text_, spec->start, spec->end, ranges);
        }
        return;
      }
      default: for_each_child(node, [&](Node* child) { visit(child); }); return;
    }
  }

  std::string_view text_;
  const Program& program_;
  uint32_t depth_ = 0;
};

}  // namespace

// Records the first c in [start, end), one byte long, and does nothing if it is not found. Bounds
// that are reversed, past the end or inside a character are ignored, as the substring could not be
// trusted to match the nodes.
void erase_token_at(std::string_view text, uint32_t start, uint32_t end, char c, std::vector<ByteRange>& ranges) {
  if (start > end || end > text.size() || !is_boundary(text, start) || !is_boundary(text, end)) return;
  const size_t at = text.substr(start, end - start).find(c);
  if (at == std::string_view::npos) return;
  ranges.emplace_back(static_cast<uint32_t>(start + at), static_cast<uint32_t>(start + at + 1));
}

// Deletes a list entry with one comma, so the list stays well formed. With a comma behind it, the
// entry goes up to the next one: in `f(this: T, a)` the range 2 to 11 leaves `f(a)`. Only spaces
// and tabs are taken after the comma, so a line break there stays.
void erase_list_item(std::string_view text, uint32_t start, uint32_t end, std::vector<ByteRange>& ranges) {
  size_t after = end;
  while (after < text.size() && is_blank(text[after])) ++after;
  if (after < text.size() && text[after] == ',') {
    size_t q = after + 1;
    while (q < text.size() && (text[q] == ' ' || text[q] == '\t')) ++q;
    q = std::min<size_t>(q, std::numeric_limits<uint32_t>::max());
    if (start < q) ranges.emplace_back(start, static_cast<uint32_t>(q));
    return;
  }
  // A last entry takes the comma before it instead: in `{a, type B}` the range 2 to 10 leaves
  // `{a}`. If no comma precedes it, as for a sole entry, just the blanks before it go along.
  uint32_t begin = 0;
  if (start > 0) {
    size_t before = start;
    while (before > 0 && is_blank(text[before - 1])) --before;
    if (before == 0) {
      begin = 0;
    } else {
      begin = text[before - 1] == ',' ? static_cast<uint32_t>(before - 1) : static_cast<uint32_t>(before);
    }
  }
  if (begin < end) ranges.emplace_back(begin, end);
}

ErasedText erase_types(std::string_view text, EraseWrapper wrapper) {
  std::string wrapped;
  std::string_view parsed_text = text;
  std::string_view prefix;
  if (wrapper != EraseWrapper::kNone) {
    prefix = wrapper == EraseWrapper::kExpression ? kExpressionPrefix : kFunctionPrefix;
    wrapped.reserve(prefix.size() + text.size() + 1);
    wrapped.append(prefix).append(text);
    if (wrapper == EraseWrapper::kExpression) wrapped.append(kExpressionSuffix);
    parsed_text = wrapped;
  }
  const ParseResult parsed = parse(parsed_text, SourceType::typescript(ModuleKind::Module, false));
  if (!parsed.ok()) {
    const ParseError& first = parsed.errors.front();
    // Errors are located in the wrapped text, so the prefix length is taken off: with the 15-byte
    // expression prefix, offset 18 is reported as 3. An error inside the prefix is reported as 0.
    const uint32_t at =
        first.span().start >= prefix.size() ? first.span().start - static_cast<uint32_t>(prefix.size()) : 0;
    return {std::string(text), first.message + " at offset " + std::to_string(at)};
  }
  Eraser eraser(parsed_text, *parsed.program);
  eraser.top_level(parsed.program->body);
  std::vector<ByteRange>& ranges = eraser.ranges;
  // The copy loop moves forward only and relies on this order by start offset.
  std::sort(ranges.begin(), ranges.end());

  std::string out;
  out.reserve(parsed_text.size());
  uint32_t position = 0;
  for (const ByteRange& range : ranges) {
    // Overlapping ranges merge by moving position on. In `{a, type B, type C}` the two entries
    // give 4 to 12 and 10 to 18; the second starts before 12, so position becomes 18 and `{a, }`
    // remains. A range nested in an earlier one leaves position as it is.
    if (range.first < position) {
      position = std::max(position, range.second);
      continue;
    }
    // Cutting inside a UTF-8 sequence would leave malformed text, so the whole result is given up
    // and the input returned.
    if (!is_boundary(parsed_text, range.first) || !is_boundary(parsed_text, range.second)) {
      return {std::string(text), "a deletion would split a character"};
    }
    out.append(parsed_text.substr(position, range.first - position));
    position = range.second;
  }
  if (position < parsed_text.size()) out.append(parsed_text.substr(position));

  if (wrapper != EraseWrapper::kNone) {
    if (wrapper == EraseWrapper::kExpression && !out.empty() && out.back() == ')') out.pop_back();
    // The prefix is cut off by length, which is right only while it still stands in full at the
    // front; otherwise the cut would take characters of the snippet.
    if (out.size() < prefix.size() || out.compare(0, prefix.size(), prefix) != 0) {
      return {std::string(text), "the wrapper around the text was cut"};
    }
    out.erase(0, prefix.size());
  }
  return {std::move(out), {}};
}

// Drops the message, so a caller cannot tell a failure from a text that had no types: both return
// the input unchanged.
std::string erase_ts_snippet(std::string_view text, EraseWrapper wrapper) {
  return std::move(erase_types(text, wrapper).text);
}

}  // namespace korvo::jsgen
