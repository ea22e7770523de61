// Expressions, functions, classes and binding patterns.
#include <algorithm>

#include "absl/container/inlined_vector.h"

#include "lib/js/parser_impl.h"
#include "lib/js/precedence.h"

namespace korvo::js::detail {
namespace {

enum FnFlags : uint32_t {
  kFnAsync = 1u << 0,
  kFnGenerator = 1u << 1,
  kFnMethod = 1u << 2,
  kFnConstructor = 1u << 3,
  kFnDerived = 1u << 4,
  kFnGetter = 1u << 5,
  kFnSetter = 1u << 6,
  kFnArrow = 1u << 7,
};

constexpr int level(Precedence p) { return static_cast<int>(p); }

// The level of a binary or logical operator token; 0 for any other token,
// which binds more loosely than every operator.
int token_precedence(Tok k) {
  switch (k) {
    case Tok::Question2: return level(Precedence::Coalesce);
    case Tok::Pipe2: return level(Precedence::LogicalOr);
    case Tok::Amp2: return level(Precedence::LogicalAnd);
    case Tok::Pipe: return level(Precedence::BitwiseOr);
    case Tok::Caret: return level(Precedence::BitwiseXor);
    case Tok::Amp: return level(Precedence::BitwiseAnd);
    case Tok::Eq2: case Tok::NotEq: case Tok::Eq3: case Tok::NotEq2: return level(Precedence::Equality);
    case Tok::Less: case Tok::Greater: case Tok::LessEq: case Tok::GreaterEq: case Tok::Instanceof: case Tok::In:
      return level(Precedence::Relational);
    case Tok::Shl: case Tok::Shr: case Tok::UShr: return level(Precedence::Shift);
    case Tok::Plus: case Tok::Minus: return level(Precedence::Additive);
    case Tok::Star: case Tok::Slash: case Tok::Percent: return level(Precedence::Multiplicative);
    case Tok::Star2: return level(Precedence::Exponential);
    default: return 0;
  }
}
static_assert(level(Precedence::Sequence) == 0, "no binary operator shares the level of `,`");

BinaryOperator binary_operator(Tok k) {
  switch (k) {
    case Tok::Eq2: return BinaryOperator::Equality;
    case Tok::NotEq: return BinaryOperator::Inequality;
    case Tok::Eq3: return BinaryOperator::StrictEquality;
    case Tok::NotEq2: return BinaryOperator::StrictInequality;
    case Tok::Less: return BinaryOperator::LessThan;
    case Tok::LessEq: return BinaryOperator::LessEqual;
    case Tok::Greater: return BinaryOperator::GreaterThan;
    case Tok::GreaterEq: return BinaryOperator::GreaterEqual;
    case Tok::Plus: return BinaryOperator::Addition;
    case Tok::Minus: return BinaryOperator::Subtraction;
    case Tok::Star: return BinaryOperator::Multiplication;
    case Tok::Slash: return BinaryOperator::Division;
    case Tok::Percent: return BinaryOperator::Remainder;
    case Tok::Star2: return BinaryOperator::Exponential;
    case Tok::Shl: return BinaryOperator::ShiftLeft;
    case Tok::Shr: return BinaryOperator::ShiftRight;
    case Tok::UShr: return BinaryOperator::ShiftRightZeroFill;
    case Tok::Pipe: return BinaryOperator::BitwiseOr;
    case Tok::Caret: return BinaryOperator::BitwiseXor;
    case Tok::Amp: return BinaryOperator::BitwiseAnd;
    case Tok::In: return BinaryOperator::In;
    default: return BinaryOperator::Instanceof;
  }
}

bool assignment_operator(Tok k, AssignmentOperator& op) {
  switch (k) {
    case Tok::Eq: op = AssignmentOperator::Assign; return true;
    case Tok::PlusEq: op = AssignmentOperator::Addition; return true;
    case Tok::MinusEq: op = AssignmentOperator::Subtraction; return true;
    case Tok::StarEq: op = AssignmentOperator::Multiplication; return true;
    case Tok::SlashEq: op = AssignmentOperator::Division; return true;
    case Tok::PercentEq: op = AssignmentOperator::Remainder; return true;
    case Tok::Star2Eq: op = AssignmentOperator::Exponential; return true;
    case Tok::ShlEq: op = AssignmentOperator::ShiftLeft; return true;
    case Tok::ShrEq: op = AssignmentOperator::ShiftRight; return true;
    case Tok::UShrEq: op = AssignmentOperator::ShiftRightZeroFill; return true;
    case Tok::PipeEq: op = AssignmentOperator::BitwiseOr; return true;
    case Tok::CaretEq: op = AssignmentOperator::BitwiseXor; return true;
    case Tok::AmpEq: op = AssignmentOperator::BitwiseAnd; return true;
    case Tok::Pipe2Eq: op = AssignmentOperator::LogicalOr; return true;
    case Tok::Amp2Eq: op = AssignmentOperator::LogicalAnd; return true;
    case Tok::Question2Eq: op = AssignmentOperator::LogicalNullish; return true;
    default: return false;
  }
}

// Tokens that can begin an expression (for `yield` without an argument).
bool starts_expression(Tok k) {
  switch (k) {
    case Tok::RParen: case Tok::RBracket: case Tok::RBrace: case Tok::Comma: case Tok::Semicolon:
    case Tok::Colon: case Tok::EndOfFile: case Tok::Question: case Tok::Arrow: case Tok::Eq: case Tok::Eq2:
    case Tok::Eq3: case Tok::NotEq: case Tok::NotEq2: case Tok::Amp2: case Tok::Pipe2: case Tok::Question2:
    case Tok::Greater: case Tok::GreaterEq: case Tok::LessEq: case Tok::Instanceof: case Tok::In:
    case Tok::Star: case Tok::Percent: case Tok::Star2: case Tok::Shl: case Tok::Shr: case Tok::UShr:
    case Tok::Amp: case Tok::Pipe: case Tok::Caret: case Tok::Dot: case Tok::QuestionDot:
    case Tok::PlusEq: case Tok::MinusEq: case Tok::StarEq: case Tok::PercentEq: case Tok::Star2Eq:
    case Tok::ShlEq: case Tok::ShrEq: case Tok::UShrEq: case Tok::AmpEq: case Tok::PipeEq: case Tok::CaretEq:
    case Tok::Amp2Eq: case Tok::Pipe2Eq: case Tok::Question2Eq: case Tok::TemplateMiddle: case Tok::TemplateTail:
      return false;
    default:
      return true;
  }
}

template <class T>
bool is_property_name_start(const T& t) {
  return is_identifier_name(t.kind) || t.kind == Tok::String || t.kind == Tok::Number || t.kind == Tok::BigInt ||
         t.kind == Tok::LBracket || t.kind == Tok::PrivateName;
}

Node* skip_parens(Node* n) {
  while (n && n->kind == NodeKind::ParenthesizedExpression) n = cast<ParenthesizedExpression>(n)->expression;
  return n;
}

}  // namespace

// ---------------------------------------------------------------- expressions

Expression* Parser::parse_expression() {
  const uint32_t start = tok_.start;
  Expression* e = parse_assignment();
  if (!at(Tok::Comma)) return e;
  const size_t m = mark();
  scratch_.push_back(e);
  while (eat(Tok::Comma)) scratch_.push_back(parse_assignment());
  auto* seq = make<SequenceExpression>(NodeKind::SequenceExpression, start);
  wrap(seq, e);
  seq->expressions = take_list<Expression>(m);
  return finish(seq);
}

void Parser::check_cover_init(uint32_t from) {
  if (cover_init_start_ != kNoId && cover_init_start_ >= from) {
    report(cover_init_start_, cover_init_end_, cover_message_);
    cover_init_start_ = kNoId;
  }
}

bool Parser::is_simple_assignment_target(const Node* expr) const {
  for (;;) {
    switch (expr->kind) {
      case NodeKind::IdentifierReference:
      case NodeKind::StaticMemberExpression:
      case NodeKind::ComputedMemberExpression:
      case NodeKind::PrivateFieldExpression:
        return true;
      case NodeKind::ParenthesizedExpression:
        expr = cast<ParenthesizedExpression>(expr)->expression;
        continue;
      case NodeKind::TSAsExpression:
        if (!ts_) return false;
        expr = cast<TSAsExpression>(expr)->expression;
        continue;
      case NodeKind::TSSatisfiesExpression:
        expr = cast<TSSatisfiesExpression>(expr)->expression;
        continue;
      case NodeKind::TSNonNullExpression:
        expr = cast<TSNonNullExpression>(expr)->expression;
        continue;
      case NodeKind::TSTypeAssertion:
        expr = cast<TSTypeAssertion>(expr)->expression;
        continue;
      default:
        return false;
    }
  }
}

Node* Parser::to_assignment_target(Node* expr, bool pattern_allowed) {
  switch (expr->kind) {
    case NodeKind::ArrayPattern:
    case NodeKind::ObjectPattern:
    case NodeKind::AssignmentPattern:
      // Converted already, by the assignment that it was the target of.
      if (pattern_allowed) return expr;
      break;
    case NodeKind::IdentifierReference: {
      auto* id = cast<Identifier>(expr);
      if (has(kStrict) && (id->name == "eval" || id->name == "arguments")) {
        report_named(id->start, id->end, "`", id->name, "` cannot be assigned in strict mode");
      }
      return expr;
    }
    case NodeKind::ArrayExpression: {
      if (!pattern_allowed) break;
      auto* arr = cast<ArrayExpression>(expr);
      auto* p = make<ArrayPattern>(NodeKind::ArrayPattern, arr->start);
      replace(arr, p);
      p->end = arr->end;
      const size_t m = mark();
      const uint32_t n = arr->elements.size();
      for (uint32_t i = 0; i < n; ++i) {
        Node* el = arr->elements[i];
        if (el->kind == NodeKind::SpreadElement) {
          RestElement* rest = to_rest_element(cast<SpreadElement>(el), i + 1 == n, false);
          // A misplaced rest (an error) stays among the elements, in source order.
          if (i + 1 == n) {
            p->rest = rest;
          } else {
            scratch_.push_back(rest);
          }
          continue;
        }
        if (el->kind == NodeKind::Elision) {
          scratch_.push_back(el);
          continue;
        }
        if (el->kind == NodeKind::AssignmentExpression &&
            cast<AssignmentExpression>(el)->assignment_operator == AssignmentOperator::Assign) {
          scratch_.push_back(to_assignment_pattern(cast<AssignmentExpression>(el)));
          continue;
        }
        scratch_.push_back(to_assignment_target(el, true));
      }
      p->elements = take_list<Node>(m);
      discard(arr);
      adopt(p);
      return p;
    }
    case NodeKind::ObjectExpression: {
      if (!pattern_allowed) break;
      auto* obj = cast<ObjectExpression>(expr);
      auto* p = make<ObjectPattern>(NodeKind::ObjectPattern, obj->start);
      replace(obj, p);
      p->end = obj->end;
      const size_t m = mark();
      const uint32_t n = obj->properties.size();
      for (uint32_t i = 0; i < n; ++i) {
        Node* member = obj->properties[i];
        if (member->kind == NodeKind::SpreadElement) {
          RestElement* rest = to_rest_element(cast<SpreadElement>(member), i + 1 == n, true);
          if (i + 1 == n) {
            p->rest = rest;
          } else {
            scratch_.push_back(rest);
          }
          continue;
        }
        auto* prop = cast<ObjectProperty>(member);
        if (prop->method || prop->property_kind != PropertyKind::Init) {
          report_node(prop, "A method cannot be part of a destructuring pattern");
        }
        auto* bp = make<BindingProperty>(NodeKind::BindingProperty, prop->start);
        replace(prop, bp);
        bp->end = prop->end;
        bp->key = prop->key;
        bp->computed = prop->computed;
        bp->shorthand = prop->shorthand;
        Node* value = prop->value;
        if (value->kind == NodeKind::AssignmentPattern) {
          bp->value = value;  // `{ a = 1 }`: already a pattern
        } else if (value->kind == NodeKind::AssignmentExpression &&
                   cast<AssignmentExpression>(value)->assignment_operator == AssignmentOperator::Assign) {
          bp->value = to_assignment_pattern(cast<AssignmentExpression>(value));
        } else {
          bp->value = to_assignment_target(value, true);
        }
        discard(prop);
        adopt(bp);
        scratch_.push_back(bp);
      }
      p->properties = take_list<Node>(m);
      discard(obj);
      adopt(p);
      return p;
    }
    default:
      if (is_simple_assignment_target(expr)) {
        // Parenthesized and TypeScript-wrapped targets keep their wrappers.
        Node* inner = skip_parens_and_type_wrappers(expr);
        if (inner->kind == NodeKind::IdentifierReference) to_assignment_target(inner, false);
        return expr;
      }
      break;
  }
  report_node(expr, "Invalid assignment target");
  return expr;
}

RestElement* Parser::to_rest_element(SpreadElement* spread, bool last, bool in_object) {
  if (!last || trailing_comma_spreads_.contains(spread->start)) {
    report_node(spread, "A rest element must be last in a destructuring pattern");
  }
  Node* arg = spread->argument;
  if (in_object && !is_simple_assignment_target(arg)) report_node(arg, "Invalid rest element in an object pattern");
  if (!in_object && arg->kind == NodeKind::AssignmentExpression) {
    report_node(arg, "A rest element cannot have a default value");
  }
  auto* rest = make<RestElement>(NodeKind::RestElement, spread->start);
  replace(spread, rest);
  rest->end = spread->end;
  rest->argument = to_assignment_target(arg, !in_object);
  adopt(rest);
  return rest;
}

AssignmentPattern* Parser::to_assignment_pattern(AssignmentExpression* a) {
  auto* ap = make<AssignmentPattern>(NodeKind::AssignmentPattern, a->start);
  replace(a, ap);
  ap->end = a->end;
  ap->left = to_assignment_target(a->left, true);
  ap->right = a->right;
  discard(a);
  adopt(ap);
  return ap;
}

Expression* Parser::parse_assignment() {
  Nest nest(*this);
  const uint32_t start = tok_.start;
  const bool conditional_consequent = has(kConditionalConsequent);
  const bool element = element_context_;
  element_context_ = false;
  CtxScope ctx(*this, 0, kConditionalConsequent);
  if (at(Tok::Yield) && has(kYield)) return parse_yield();

  // Arrow functions.
  switch (tok_.kind) {
    case Tok::LParen:
      if (!not_arrow_.contains(tok_.start)) {
        if (conditional_consequent) ctx_ |= kConditionalConsequent;
        Expression* arrow = try_parse_arrow(false, start);
        ctx_ &= ~kConditionalConsequent;
        if (arrow) return arrow;
      }
      break;
    case Tok::Less:
      if (ts_ && !not_arrow_.contains(tok_.start)) {
        bool candidate = true;
        if (jsx_) {
          // In TSX `<T>` opens an element; `<T,>`, `<T = U>` and `<T extends U>` start an arrow.
          Tok ahead[4];
          peek_kinds(ahead, 4);
          const int i = ahead[0] == Tok::Const ? 1 : 0;
          candidate = false;
          if (ahead[i] == Tok::Identifier || is_keyword(ahead[i])) {
            if (ahead[i + 1] == Tok::Comma || ahead[i + 1] == Tok::Eq) {
              candidate = true;
            } else if (ahead[i + 1] == Tok::Extends) {
              const Tok fourth = ahead[i + 2];
              candidate = fourth != Tok::Eq && fourth != Tok::Greater && fourth != Tok::Slash;
            }
          }
        }
        if (candidate) {
          if (Expression* arrow = try_parse_arrow(false, start)) return arrow;
        }
      }
      break;
    case Tok::Async:
      if (!tok_.escaped) {
        const Ahead n = peek();
        if (!n.newline_before) {
          if (n.kind == Tok::LParen || (ts_ && n.kind == Tok::Less)) {
            const auto s = snapshot();
            advance();
            if (Expression* arrow = try_parse_arrow(true, start)) return arrow;
            rewind(s);
          } else if (is_identifier_token(n) || n.kind == Tok::Await || n.kind == Tok::Yield) {
            const Ahead n2 = peek2();
            if (n2.kind == Tok::Arrow) {
              if (n2.newline_before) fail(n2.start, n2.end, "A line break is not allowed before `=>`");
              advance();
              auto* params = make<FormalParameters>(NodeKind::FormalParameters, tok_.start);
              auto* param = make<FormalParameter>(NodeKind::FormalParameter, tok_.start);
              {
                CtxScope c(*this, kDisallowAwaitIdent, 0);
                param->binding = parse_binding_identifier();
              }
              finish(param);
              params->items = single_list<FormalParameter>(param);
              finish(params);
              return parse_arrow_rest(start, true, nullptr, params, nullptr);
            }
          }
        }
      }
      break;
    default:
      break;
  }
  if (at_identifier() || at(Tok::Yield) || at(Tok::Await)) {
    // `x => ...`: look past spaces for "=>" before lexing the next token.
    const std::string_view text = lex_.text();
    size_t p = tok_.end - options_.base_offset;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    bool arrow = false;
    if (p + 1 < text.size() && text[p] == '=' && text[p + 1] == '>') {
      arrow = true;
    } else if (p < text.size() && (text[p] == '\n' || text[p] == '\r' || text[p] == '/' ||
                                   static_cast<unsigned char>(text[p]) >= 0x80)) {
      arrow = peek().kind == Tok::Arrow;
    }
    if (arrow) {
      const Ahead n = peek();
      if (n.newline_before) fail(n.start, n.end, "A line break is not allowed before `=>`");
      auto* params = make<FormalParameters>(NodeKind::FormalParameters, tok_.start);
      auto* param = make<FormalParameter>(NodeKind::FormalParameter, tok_.start);
      param->binding = parse_binding_identifier();
      finish(param);
      params->items = single_list<FormalParameter>(param);
      finish(params);
      return parse_arrow_rest(start, false, nullptr, params, nullptr);
    }
  }

  const uint32_t saved_cover = cover_init_start_;
  cover_init_start_ = kNoId;
  Expression* left = parse_conditional(start, parse_binary(0, parse_unary(), start));
  AssignmentOperator op;
  if (assignment_operator(tok_.kind, op)) {
    Node* target;
    if (op == AssignmentOperator::Assign &&
        (left->kind == NodeKind::ObjectExpression || left->kind == NodeKind::ArrayExpression)) {
      target = to_assignment_target(left, true);
      cover_init_start_ = kNoId;
    } else {
      if (!is_simple_assignment_target(left)) {
        report_node(left, "Invalid assignment target");
      } else {
        to_assignment_target(left, false);
      }
      target = left;
    }
    advance();
    auto* a = make<AssignmentExpression>(NodeKind::AssignmentExpression, start);
    wrap(a, target);
    a->assignment_operator = op;
    a->left = target;
    a->right = parse_assignment();
    check_cover_init(start);
    cover_init_start_ = saved_cover;
    return finish(a);
  }
  if (element && (left->kind == NodeKind::ObjectExpression || left->kind == NodeKind::ArrayExpression)) {
    // The literal may still become a pattern; its parent decides.
    if (saved_cover != kNoId) cover_init_start_ = saved_cover;
    return left;
  }
  check_cover_init(start);
  cover_init_start_ = saved_cover;
  return left;
}

Expression* Parser::parse_conditional(uint32_t start, Expression* test) {
  if (!at(Tok::Question)) return test;
  advance();
  auto* c = make<ConditionalExpression>(NodeKind::ConditionalExpression, start);
  wrap(c, test);
  c->test = test;
  {
    CtxScope scope(*this, kConditionalConsequent, kNoIn);
    c->consequent = parse_assignment();
  }
  expect(Tok::Colon);
  c->alternate = parse_assignment();
  return finish(c);
}

Expression* Parser::parse_binary(int min_prec, Expression* left, uint32_t start) {
  uint32_t chain = 0;
  for (;;) {
    if (at(Tok::Greater)) lex_.rescan_greater(tok_);
    int prec = token_precedence(tok_.kind);
    const bool type_op = ts_ && (at_contextual(Tok::As) || at_contextual(Tok::Satisfies)) && !tok_.newline_before;
    if (type_op) prec = level(Precedence::Relational);
    if (at(Tok::In) && has(kNoIn)) prec = 0;
    if (prec == 0 || prec <= min_prec) {
      // `**` is right-associative: an equal precedence continues on the right.
      if (!(prec == level(Precedence::Exponential) && min_prec == prec)) break;
    }
    check_depth(++chain);
    if (type_op) {
      left = parse_type_operator_rest(left, start);
      continue;
    }
    const Tok op = tok_.kind;
    if (left->kind == NodeKind::PrivateIdentifier && op != Tok::In) {
      report_node(left, "A private name can only be used before `in` or after `.`");
    }
    if (op == Tok::Star2 && (left->kind == NodeKind::UnaryExpression || left->kind == NodeKind::AwaitExpression ||
                             left->kind == NodeKind::TSTypeAssertion)) {
      report_node(left, "A unary expression before `**` must be in parentheses");
    }
    advance();
    const uint32_t right_start = tok_.start;
    Expression* right;
    if (op == Tok::Star2) {
      Nest nest(*this);
      right = parse_binary(prec - 1, parse_unary(), right_start);
    } else {
      right = parse_binary(prec, parse_unary(), right_start);
    }
    left = make_binary(op, left, right, start);
  }
  return left;
}

Expression* Parser::parse_type_operator_rest(Expression* left, uint32_t start) {
  const bool is_as = at(Tok::As);
  advance();
  TSType* type;
  if (is_as && at(Tok::Const)) {
    auto* ref = make<TSTypeReference>(NodeKind::TSTypeReference, tok_.start);
    ref->type_name = make_identifier(NodeKind::IdentifierName, tok_);
    advance();
    type = finish(ref);
  } else {
    type = parse_type();
  }
  if (is_as) {
    auto* e = make<TSAsExpression>(NodeKind::TSAsExpression, start);
    wrap(e, left);
    e->expression = left;
    e->type_annotation = type;
    return finish(e);
  }
  auto* e = make<TSSatisfiesExpression>(NodeKind::TSSatisfiesExpression, start);
  wrap(e, left);
  e->expression = left;
  e->type_annotation = type;
  return finish(e);
}

Expression* Parser::make_binary(Tok op, Expression* left, Expression* right, uint32_t start) {
  if (right->kind == NodeKind::PrivateIdentifier) report_node(right, "Unexpected private name");
  if (op == Tok::Pipe2 || op == Tok::Amp2 || op == Tok::Question2) {
    auto* e = make<LogicalExpression>(NodeKind::LogicalExpression, start);
    wrap(e, left);
    e->left = left;
    e->right = right;
    e->logical_operator = op == Tok::Pipe2 ? LogicalOperator::Or : op == Tok::Amp2 ? LogicalOperator::And : LogicalOperator::Coalesce;
    const bool coalesce = e->logical_operator == LogicalOperator::Coalesce;
    for (const Node* side : {static_cast<const Node*>(left), static_cast<const Node*>(right)}) {
      if (side->kind == NodeKind::LogicalExpression &&
          coalesce != (cast<LogicalExpression>(side)->logical_operator == LogicalOperator::Coalesce)) {
        report(start, prev_end_, "`??` cannot be mixed with `||` or `&&` without parentheses");
        break;
      }
    }
    return finish(e);
  }
  if (left->kind == NodeKind::PrivateIdentifier) {
    auto* e = make<PrivateInExpression>(NodeKind::PrivateInExpression, start);
    wrap(e, left);
    e->left = cast<PrivateIdentifier>(left);
    e->right = right;
    return finish(e);
  }
  auto* e = make<BinaryExpression>(NodeKind::BinaryExpression, start);
  wrap(e, left);
  e->left = left;
  e->binary_operator = binary_operator(op);
  e->right = right;
  return finish(e);
}

Expression* Parser::parse_unary() {
  const uint32_t start = tok_.start;
  UnaryOperator op{};
  bool unary = true;
  switch (tok_.kind) {
    case Tok::Plus: op = UnaryOperator::Plus; break;
    case Tok::Minus: op = UnaryOperator::Minus; break;
    case Tok::Bang: op = UnaryOperator::LogicalNot; break;
    case Tok::Tilde: op = UnaryOperator::BitwiseNot; break;
    case Tok::Typeof: op = UnaryOperator::Typeof; break;
    case Tok::Void: op = UnaryOperator::Void; break;
    case Tok::Delete: op = UnaryOperator::Delete; break;
    default: unary = false; break;
  }
  if (unary) {
    Nest nest(*this);
    advance();
    auto* e = make<UnaryExpression>(NodeKind::UnaryExpression, start);
    e->unary_operator = op;
    e->argument = parse_unary();
    if (op == UnaryOperator::Delete) {
      Node* target = skip_parens(e->argument);
      if (has(kStrict) && target->kind == NodeKind::IdentifierReference) {
        report_node(e, "Deleting a variable is not allowed in strict mode");
      }
      if (target->kind == NodeKind::PrivateFieldExpression) report_node(e, "Private fields cannot be deleted");
    }
    return finish(e);
  }
  if (at(Tok::Plus2) || at(Tok::Minus2)) {
    Nest nest(*this);
    const bool inc = at(Tok::Plus2);
    advance();
    auto* e = make<UpdateExpression>(NodeKind::UpdateExpression, start);
    e->update_operator = inc ? UpdateOperator::Increment : UpdateOperator::Decrement;
    e->prefix = true;
    e->argument = parse_unary();
    if (!is_simple_assignment_target(e->argument)) {
      report_node(e->argument, "Invalid target of an increment or decrement");
    } else {
      to_assignment_target(e->argument, false);
    }
    return finish(e);
  }
  if (at(Tok::Await) && has(kAwait)) {
    Nest nest(*this);
    return parse_await(start);
  }
  if (at(Tok::Await) && has(kStaticBlock)) fail(tok_.start, tok_.end, "`await` is not allowed in class static blocks");
  if (ts_ && !jsx_ && (at(Tok::Less) || at(Tok::Shl))) {
    // `<T>x`, a type assertion.
    Nest nest(*this);
    split_less();
    advance();
    auto* e = make<TSTypeAssertion>(NodeKind::TSTypeAssertion, start);
    e->type_annotation = parse_type();
    expect_greater();
    e->expression = parse_unary();
    return finish(e);
  }
  return parse_update_or_lhs();
}

Expression* Parser::parse_await(uint32_t start) {
  advance();
  if (has(kAsyncArrowParams)) report(start, prev_end_, "`await` is not allowed in parameters");
  auto* e = make<AwaitExpression>(NodeKind::AwaitExpression, start);
  e->argument = parse_unary();
  return finish(e);
}

Expression* Parser::parse_yield() {
  const uint32_t start = tok_.start;
  advance();
  auto* y = make<YieldExpression>(NodeKind::YieldExpression, start);
  if (!tok_.newline_before) {
    if (at(Tok::Star)) {
      advance();
      y->delegate = true;
      y->argument = parse_assignment();
    } else if (starts_expression(tok_.kind)) {
      y->argument = parse_assignment();
    }
  }
  return finish(y);
}

Expression* Parser::parse_update_or_lhs() {
  const uint32_t start = tok_.start;
  Expression* e = parse_lhs();
  if ((at(Tok::Plus2) || at(Tok::Minus2)) && !tok_.newline_before) {
    if (!is_simple_assignment_target(e)) {
      report_node(e, "Invalid target of an increment or decrement");
    } else {
      to_assignment_target(e, false);
    }
    auto* u = make<UpdateExpression>(NodeKind::UpdateExpression, start);
    wrap(u, e);
    u->update_operator = at(Tok::Plus2) ? UpdateOperator::Increment : UpdateOperator::Decrement;
    u->argument = e;
    advance();
    return finish(u);
  }
  return e;
}

Expression* Parser::parse_lhs() {
  const uint32_t start = tok_.start;
  Expression* e;
  if (at(Tok::New)) {
    e = parse_new();
  } else if (at(Tok::Super)) {
    e = parse_super();
  } else if (at(Tok::Import)) {
    e = parse_import_expression(start);
  } else {
    e = parse_primary();
  }
  return parse_call_tail(e, start, false);
}

Expression* Parser::parse_super() {
  const uint32_t start = tok_.start;
  advance();
  if (at(Tok::LParen)) {
    if (!has(kSuperCall)) report(start, prev_end_, "`super()` is only valid in the constructor of a derived class");
  } else if (at(Tok::Dot) || at(Tok::LBracket)) {
    if (!has(kSuperProperty)) report(start, prev_end_, "`super` properties are only valid in methods");
  } else {
    fail(start, prev_end_, "`super` must be followed by an argument list or a member access");
  }
  auto* s = make<Super>(NodeKind::Super, start);
  return finish(s);
}

Expression* Parser::parse_import_expression(uint32_t start) {
  advance();  // import
  if (at(Tok::Dot)) {
    advance();
    if (at_contextual(Tok::Meta)) {
      if (!has(kModuleGoal) && !ts_) report(start, tok_.end, "`import.meta` is only valid in a module");
      saw_module_syntax_ = true;
      auto* m = make<MetaProperty>(NodeKind::MetaProperty, start);
      m->meta = make<Identifier>(NodeKind::IdentifierName, start);
      m->meta->end = start + 6;
      m->meta->name = "import";
      m->property = parse_identifier_name();
      return finish(m);
    }
    if (at_contextual(Tok::Source) || at_contextual(Tok::Defer)) {
      const ImportPhase phase = at(Tok::Source) ? ImportPhase::Source : ImportPhase::Defer;
      advance();
      if (!at(Tok::LParen)) fail_expected("`(`");
      auto* e = make<ImportExpression>(NodeKind::ImportExpression, start);
      e->phase = phase;
      advance();
      CtxScope c(*this, 0, kNoIn);
      e->source = parse_assignment();
      eat(Tok::Comma);
      expect(Tok::RParen);
      return finish(e);
    }
    fail_expected("`meta` after `import.`");
  }
  if (!at(Tok::LParen)) fail_expected("`(` after `import`");
  advance();
  auto* e = make<ImportExpression>(NodeKind::ImportExpression, start);
  CtxScope c(*this, 0, kNoIn);
  if (at(Tok::RParen)) fail(tok_.start, tok_.end, "`import()` needs a module specifier");
  e->source = parse_assignment();
  if (eat(Tok::Comma) && !at(Tok::RParen)) {
    e->options = parse_assignment();
    eat(Tok::Comma);
  }
  expect(Tok::RParen);
  return finish(e);
}

Expression* Parser::parse_new() {
  Nest nest(*this);
  const uint32_t start = tok_.start;
  advance();  // new
  if (at(Tok::Dot)) {
    advance();
    if (!at_contextual(Tok::Target)) fail_expected("`target` after `new.`");
    if (!has(kInFunction) && !has(kClassField) && !has(kStaticBlock)) {
      report(start, tok_.end, "`new.target` is only valid in functions and class bodies");
    }
    auto* m = make<MetaProperty>(NodeKind::MetaProperty, start);
    m->meta = make<Identifier>(NodeKind::IdentifierName, start);
    m->meta->end = start + 3;
    m->meta->name = "new";
    m->property = parse_identifier_name();
    return finish(m);
  }
  const uint32_t callee_start = tok_.start;
  Expression* callee;
  if (at(Tok::New)) {
    callee = parse_new();
  } else if (at(Tok::Super)) {
    if (peek().kind == Tok::LParen) fail(tok_.start, tok_.end, "`new super()` is not allowed; call `super()` directly");
    callee = parse_super();
  } else if (at(Tok::Import)) {
    fail(tok_.start, tok_.end, "`import` cannot be used with `new`");
  } else {
    callee = parse_primary();
  }
  callee = parse_call_tail(callee, callee_start, true);
  auto* n = make<NewExpression>(NodeKind::NewExpression, start);
  wrap(n, callee);
  n->callee = callee;
  if (ts_ && (at(Tok::Less) || at(Tok::Shl))) n->type_arguments = try_parse_type_arguments_in_expression();
  if (at(Tok::LParen)) parse_arguments(n->arguments);
  if (at(Tok::QuestionDot)) fail(tok_.start, tok_.end, "An optional chain cannot follow a `new` expression");
  return finish(n);
}

void Parser::parse_arguments(List<Node>& out) {
  expect(Tok::LParen);
  CtxScope c(*this, 0, kNoIn);
  const size_t m = mark();
  while (!at(Tok::RParen)) {
    if (at(Tok::Ellipsis)) {
      auto* s = make<SpreadElement>(NodeKind::SpreadElement, tok_.start);
      advance();
      s->argument = parse_assignment();
      scratch_.push_back(finish(s));
    } else {
      scratch_.push_back(parse_assignment());
    }
    if (!at(Tok::RParen)) expect_separator(Tok::RParen);
  }
  out = take_list<Node>(m);
  expect(Tok::RParen);
}

Expression* Parser::parse_call_tail(Expression* expr, uint32_t start, bool no_call) {
  bool chain = false;
  uint32_t links = 0;
  for (;;) {
    check_depth(links++);
    switch (tok_.kind) {
      case Tok::Dot: {
        advance();
        if (at(Tok::PrivateName)) {
          if (!has(kInClass)) report(tok_.start, tok_.end, "A private name can only be used inside a class body");
          auto* m = make<PrivateFieldExpression>(NodeKind::PrivateFieldExpression, start);
          wrap(m, expr);
          m->object = expr;
          auto* f = make<PrivateIdentifier>(NodeKind::PrivateIdentifier, tok_.start);
          f->name = tok_.value;
          advance();
          m->field = finish(f);
          if (expr->kind == NodeKind::Super) report_node(m, "A private name cannot be accessed on `super`");
          expr = finish(m);
        } else {
          auto* m = make<StaticMemberExpression>(NodeKind::StaticMemberExpression, start);
          wrap(m, expr);
          m->object = expr;
          m->property = parse_identifier_name();
          expr = finish(m);
        }
        continue;
      }
      case Tok::QuestionDot: {
        if (no_call) fail(tok_.start, tok_.end, "An optional chain cannot be used in a `new` callee");
        chain = true;
        advance();
        if (at(Tok::LParen)) {
          auto* c = make<CallExpression>(NodeKind::CallExpression, start);
          wrap(c, expr);
          c->callee = expr;
          c->optional = true;
          parse_arguments(c->arguments);
          expr = finish(c);
        } else if (at(Tok::LBracket)) {
          auto* m = make<ComputedMemberExpression>(NodeKind::ComputedMemberExpression, start);
          wrap(m, expr);
          m->object = expr;
          m->optional = true;
          advance();
          CtxScope c(*this, 0, kNoIn);
          m->expression = parse_expression();
          expect(Tok::RBracket);
          expr = finish(m);
        } else if (ts_ && (at(Tok::Less) || at(Tok::Shl))) {
          auto* c = make<CallExpression>(NodeKind::CallExpression, start);
          wrap(c, expr);
          c->callee = expr;
          c->optional = true;
          c->type_arguments = parse_type_arguments();
          parse_arguments(c->arguments);
          expr = finish(c);
        } else if (at(Tok::PrivateName)) {
          auto* m = make<PrivateFieldExpression>(NodeKind::PrivateFieldExpression, start);
          wrap(m, expr);
          m->object = expr;
          m->optional = true;
          auto* f = make<PrivateIdentifier>(NodeKind::PrivateIdentifier, tok_.start);
          f->name = tok_.value;
          advance();
          m->field = finish(f);
          expr = finish(m);
        } else {
          auto* m = make<StaticMemberExpression>(NodeKind::StaticMemberExpression, start);
          wrap(m, expr);
          m->object = expr;
          m->optional = true;
          m->property = parse_identifier_name();
          expr = finish(m);
        }
        continue;
      }
      case Tok::LBracket: {
        auto* m = make<ComputedMemberExpression>(NodeKind::ComputedMemberExpression, start);
        wrap(m, expr);
        m->object = expr;
        advance();
        CtxScope c(*this, 0, kNoIn);
        m->expression = parse_expression();
        expect(Tok::RBracket);
        expr = finish(m);
        continue;
      }
      case Tok::LParen: {
        if (no_call) break;
        auto* c = make<CallExpression>(NodeKind::CallExpression, start);
        wrap(c, expr);
        c->callee = expr;
        parse_arguments(c->arguments);
        expr = finish(c);
        continue;
      }
      case Tok::NoSubstitutionTemplate:
      case Tok::TemplateHead: {
        if (chain) fail(tok_.start, tok_.end, "A tagged template cannot be used in an optional chain");
        auto* t = make<TaggedTemplateExpression>(NodeKind::TaggedTemplateExpression, start);
        wrap(t, expr);
        t->tag = expr;
        t->quasi = parse_template(true);
        expr = finish(t);
        continue;
      }
      case Tok::Bang:
        if (ts_ && !tok_.newline_before) {
          advance();
          auto* n = make<TSNonNullExpression>(NodeKind::TSNonNullExpression, start);
          wrap(n, expr);
          n->expression = expr;
          expr = finish(n);
          continue;
        }
        break;
      case Tok::Less:
      case Tok::Shl:
        if (ts_ && !no_call) {
          TSTypeParameterInstantiation* args = try_parse_type_arguments_in_expression();
          if (!args) break;
          if (at(Tok::LParen)) {
            auto* c = make<CallExpression>(NodeKind::CallExpression, start);
            wrap(c, expr);
            c->callee = expr;
            c->type_arguments = args;
            parse_arguments(c->arguments);
            expr = finish(c);
          } else if (at(Tok::NoSubstitutionTemplate) || at(Tok::TemplateHead)) {
            auto* t = make<TaggedTemplateExpression>(NodeKind::TaggedTemplateExpression, start);
            wrap(t, expr);
            t->tag = expr;
            t->type_arguments = args;
            t->quasi = parse_template(true);
            expr = finish(t);
          } else {
            auto* i = make<TSInstantiationExpression>(NodeKind::TSInstantiationExpression, start);
            wrap(i, expr);
            i->expression = expr;
            i->type_arguments = args;
            expr = finish(i);
          }
          continue;
        }
        break;
      default:
        break;
    }
    break;
  }
  if (chain) {
    auto* c = make<ChainExpression>(NodeKind::ChainExpression, start);
    wrap(c, expr);
    c->expression = expr;
    c->end = expr->end;
    adopt(c);
    return c;
  }
  return expr;
}

Expression* Parser::parse_regex() {
  lex_.rescan_regex(tok_);
  auto* r = make<RegExpLiteral>(NodeKind::RegExpLiteral, tok_.start);
  r->pattern = tok_.value;
  r->flags = tok_.raw;
  r->end = tok_.end;
  advance();
  return r;
}

Expression* Parser::parse_primary() {
  const uint32_t start = tok_.start;
  switch (tok_.kind) {
    case Tok::This: {
      advance();
      return finish(make<ThisExpression>(NodeKind::ThisExpression, start));
    }
    case Tok::Null:
      advance();
      return finish(make<NullLiteral>(NodeKind::NullLiteral, start));
    case Tok::True:
    case Tok::False: {
      auto* b = make<BooleanLiteral>(NodeKind::BooleanLiteral, start);
      b->value = at(Tok::True);
      if (tok_.escaped) report(tok_.start, tok_.end, "Keywords cannot contain escape characters");
      advance();
      return finish(b);
    }
    case Tok::Number: {
      NumericLiteral* n = make_number(tok_);
      advance();
      return n;
    }
    case Tok::BigInt: {
      auto* b = make<BigIntLiteral>(NodeKind::BigIntLiteral, start);
      b->raw = tok_.value;
      advance();
      return finish(b);
    }
    case Tok::String: {
      StringLiteral* s = make_string(tok_);
      advance();
      return s;
    }
    case Tok::NoSubstitutionTemplate:
    case Tok::TemplateHead:
      return parse_template(false);
    case Tok::Slash:
    case Tok::SlashEq:
      return parse_regex();
    case Tok::LBracket:
      return parse_array_literal();
    case Tok::LBrace:
      return parse_object_literal();
    case Tok::LParen:
      return parse_paren_expression();
    case Tok::Function:
      return parse_function_expression(start, false);
    case Tok::Class: {
      List<Decorator> none;
      return parse_class(NodeKind::ClassExpression, start, none, false, false, false);
    }
    case Tok::At: {
      List<Decorator> decorators = parse_decorators();
      if (!at(Tok::Class)) fail(tok_.start, tok_.end, "Decorators must precede a class");
      return parse_class(NodeKind::ClassExpression, start, decorators, false, false, false);
    }
    case Tok::Less:
    case Tok::LessEq:
    case Tok::Shl:
      if (jsx_ && at(Tok::Less)) return parse_jsx(start, false);
      break;
    case Tok::PrivateName:
      if (!has(kInClass)) fail(tok_.start, tok_.end, "A private name can only be used inside a class body");
      if (peek().kind == Tok::In) {
        auto* p = make<PrivateIdentifier>(NodeKind::PrivateIdentifier, start);
        p->name = tok_.value;
        advance();
        return finish(p);
      }
      fail(tok_.start, tok_.end, "A private name can only be used after `.` or before `in`");
    case Tok::Async:
      if (!tok_.escaped) {
        const Ahead n = peek();
        if (n.kind == Tok::Function && !n.newline_before) {
          advance();
          return parse_function_expression(start, true);
        }
      }
      break;
    case Tok::New:
      return parse_new();
    case Tok::Super:
      return parse_super();
    case Tok::Import:
      return parse_import_expression(start);
    default:
      break;
  }
  if (at_identifier()) {
    if (at(Tok::Let) && has(kStrict)) fail(tok_.start, tok_.end, "`let` is a reserved word in strict mode");
    return parse_identifier_reference();
  }
  if (is_keyword(tok_.kind) && tok_.escaped) fail(tok_.start, tok_.end, "Keywords cannot contain escape characters");
  if (is_keyword(tok_.kind)) check_identifier(tok_, false);
  fail_unexpected();
}

Expression* Parser::parse_paren_expression() {
  Nest nest(*this);
  const uint32_t start = tok_.start;
  expect(Tok::LParen);
  CtxScope c(*this, 0, kNoIn | kConditionalConsequent);
  if (at(Tok::RParen)) fail(tok_.start, tok_.end, "Expected an expression inside the parentheses");
  Expression* e = parse_expression();
  expect(Tok::RParen);
  if (!options_.preserve_parens) return e;
  auto* p = make<ParenthesizedExpression>(NodeKind::ParenthesizedExpression, start);
  wrap(p, e);
  p->expression = e;
  return finish(p);
}

Expression* Parser::parse_array_literal() {
  Nest nest(*this);
  auto* a = make<ArrayExpression>(NodeKind::ArrayExpression, tok_.start);
  advance();
  CtxScope c(*this, 0, kNoIn);
  const size_t m = mark();
  while (!at(Tok::RBracket)) {
    if (at(Tok::Comma)) {
      auto* hole = make<Elision>(NodeKind::Elision, tok_.start);
      scratch_.push_back(hole);
      advance();
      continue;
    }
    if (at(Tok::Ellipsis)) {
      auto* s = make<SpreadElement>(NodeKind::SpreadElement, tok_.start);
      advance();
      element_context_ = true;
      s->argument = parse_assignment();
      scratch_.push_back(finish(s));
      if (at(Tok::Comma)) trailing_comma_spreads_.insert(s->start);
    } else {
      element_context_ = true;
      scratch_.push_back(parse_assignment());
    }
    if (!at(Tok::RBracket)) expect_separator(Tok::RBracket);
  }
  a->elements = take_list<Node>(m);
  expect(Tok::RBracket);
  return finish(a);
}

Expression* Parser::parse_object_literal() {
  Nest nest(*this);
  auto* o = make<ObjectExpression>(NodeKind::ObjectExpression, tok_.start);
  advance();
  CtxScope c(*this, 0, kNoIn);
  const size_t m = mark();
  bool proto = false;
  while (!at(Tok::RBrace)) {
    Node* member = parse_object_member();
    if (auto* p = dyn_cast<ObjectProperty>(member); p && !p->computed && !p->shorthand && !p->method &&
                                                      p->property_kind == PropertyKind::Init) {
      const bool is_proto = (p->key->kind == NodeKind::IdentifierName && cast<Identifier>(p->key)->name == "__proto__") ||
                            (p->key->kind == NodeKind::StringLiteral && cast<StringLiteral>(p->key)->value == "__proto__");
      if (is_proto) {
        // Two `__proto__: x` are an error unless the literal becomes a pattern.
        if (proto && cover_init_start_ == kNoId) {
          cover_init_start_ = p->key->start;
          cover_init_end_ = p->key->end;
          cover_message_ = "Duplicate `__proto__` property in an object literal";
        }
        proto = true;
      }
    }
    scratch_.push_back(member);
    if (!at(Tok::RBrace)) {
      expect_separator(Tok::RBrace);
      if (member->kind == NodeKind::SpreadElement) trailing_comma_spreads_.insert(member->start);
    }
  }
  o->properties = take_list<Node>(m);
  expect(Tok::RBrace);
  return finish(o);
}

Node* Parser::parse_property_key(bool& computed, bool allow_private) {
  computed = false;
  switch (tok_.kind) {
    case Tok::String: {
      StringLiteral* s = make_string(tok_);
      advance();
      return s;
    }
    case Tok::Number: {
      NumericLiteral* n = make_number(tok_);
      advance();
      return n;
    }
    case Tok::BigInt: {
      auto* b = make<BigIntLiteral>(NodeKind::BigIntLiteral, tok_.start);
      b->raw = tok_.value;
      advance();
      return finish(b);
    }
    case Tok::LBracket: {
      computed = true;
      advance();
      CtxScope c(*this, 0, kNoIn);
      Expression* e = parse_assignment();
      expect(Tok::RBracket);
      return e;
    }
    case Tok::PrivateName: {
      if (!allow_private) fail(tok_.start, tok_.end, "Private names are only allowed in class bodies");
      auto* p = make<PrivateIdentifier>(NodeKind::PrivateIdentifier, tok_.start);
      p->name = tok_.value;
      if (p->name == "constructor") report(tok_.start, tok_.end, "`#constructor` is not a valid private name");
      advance();
      return finish(p);
    }
    default:
      if (is_identifier_name(tok_.kind)) return parse_identifier_name();
      fail_expected("a property name");
  }
}

Node* Parser::parse_object_member() {
  const uint32_t start = tok_.start;
  if (at(Tok::Ellipsis)) {
    auto* s = make<SpreadElement>(NodeKind::SpreadElement, start);
    advance();
    s->argument = parse_assignment();
    return finish(s);
  }
  bool is_async = false;
  bool generator = false;
  PropertyKind kind = PropertyKind::Init;
  auto modifier_follows = [&]() {
    const Ahead n = peek();
    return is_property_name_start(n) || n.kind == Tok::Star;
  };
  if (at_contextual(Tok::Async) && !peek().newline_before && modifier_follows()) {
    is_async = true;
    advance();
  }
  if (at(Tok::Star)) {
    generator = true;
    advance();
  }
  if (!is_async && !generator && (at_contextual(Tok::Get) || at_contextual(Tok::Set))) {
    const Ahead n = peek();
    if (is_property_name_start(n)) {
      kind = at(Tok::Get) ? PropertyKind::Get : PropertyKind::Set;
      advance();
    }
  }
  auto* p = make<ObjectProperty>(NodeKind::ObjectProperty, start);
  p->property_kind = kind;
  const Token key_tok = tok_;
  p->key = parse_property_key(p->computed, false);
  if (at(Tok::LParen) || (ts_ && at(Tok::Less))) {
    p->method = kind == PropertyKind::Init;
    uint32_t flags = kFnMethod;
    if (is_async) flags |= kFnAsync;
    if (generator) flags |= kFnGenerator;
    if (kind == PropertyKind::Get) flags |= kFnGetter;
    if (kind == PropertyKind::Set) flags |= kFnSetter;
    auto* fn = make<Function>(NodeKind::FunctionExpression, tok_.start);
    fn->is_async = is_async;
    fn->generator = generator;
    parse_function_rest(fn, flags, false);
    p->value = finish(fn);
    return finish(p);
  }
  if (kind != PropertyKind::Init || is_async || generator) {
    fail_expected("`(`");
  }
  if (eat(Tok::Colon)) {
    element_context_ = true;
    p->value = parse_assignment();
    return finish(p);
  }
  if (p->computed || p->key->kind != NodeKind::IdentifierName) {
    fail_expected("`:`");
  }
  // Shorthand `{ a }` or, in a pattern to be, `{ a = 1 }`.
  check_identifier(key_tok, false);
  if (key_tok.escaped && is_keyword(key_tok.kind) && !is_identifier_token(key_tok)) {
    report(key_tok.start, key_tok.end, "Keywords cannot contain escape characters");
  }
  p->shorthand = true;
  Identifier* ref = clone(cast<Identifier>(p->key));
  ref->kind = NodeKind::IdentifierReference;
  if (ref->name == "arguments" && (has(kClassField) || has(kStaticBlock))) {
    report_node(ref, "`arguments` is not allowed in class field initializers or static blocks");
  }
  if (at(Tok::Eq)) {
    advance();
    auto* ap = make<AssignmentPattern>(NodeKind::AssignmentPattern, start);
    wrap(ap, ref);
    ap->left = ref;
    ap->right = parse_assignment();
    finish(ap);
    if (cover_init_start_ == kNoId) {
      cover_init_start_ = start;
      cover_init_end_ = prev_end_;
      cover_message_ = "A shorthand property with `=` is only valid in a destructuring pattern";
    }
    p->value = ap;
  } else {
    p->value = ref;
  }
  return finish(p);
}

TemplateLiteral* Parser::parse_template(bool tagged) { return parse_template_parts(tagged, false); }

TemplateLiteral* Parser::parse_template_parts(bool tagged, bool types) {
  auto* t = make<TemplateLiteral>(NodeKind::TemplateLiteral, tok_.start);
  // Quasis and substitutions alternate in scratch_ and are split at the end.
  const size_t m = mark();
  auto quasi = [&](bool tail) {
    const bool closes = tok_.kind == Tok::NoSubstitutionTemplate || tok_.kind == Tok::TemplateTail;
    auto* q = make<TemplateElement>(NodeKind::TemplateElement, tok_.start + 1);
    uint32_t end = tok_.end - (closes ? 1 : 2);
    if (closes) {
      // An unterminated template has no closing "`".
      const std::string_view text = lex_.text();
      const size_t last = tok_.end - options_.base_offset - 1;
      if (tok_.end == tok_.start + 1 || last >= text.size() || text[last] != '`') end = tok_.end;
    }
    q->end = end < q->start ? q->start : end;
    q->raw = tok_.raw;
    q->cooked = tok_.value;
    q->has_cooked = !tok_.invalid_escape;
    q->tail = tail;
    if (tok_.invalid_escape && !tagged) report(tok_.start, tok_.end, "Invalid escape sequence in a template literal");
    scratch_.push_back(q);
  };
  if (at(Tok::NoSubstitutionTemplate)) {
    quasi(true);
    advance();
  } else {
    quasi(false);
    for (;;) {
      advance();
      if (types) {
        CtxScope c(*this, 0, kNoConditionalType);
        scratch_.push_back(parse_type());
      } else {
        CtxScope c(*this, 0, kNoIn);
        scratch_.push_back(parse_expression());
      }
      if (!at(Tok::RBrace)) fail_expected("`}` to close the template substitution");
      lex_.rescan_template_continuation(tok_);
      if (at(Tok::TemplateTail)) {
        quasi(true);
        advance();
        break;
      }
      quasi(false);
    }
  }
  const uint32_t n = static_cast<uint32_t>(scratch_.size() - m);
  const uint32_t quasis = (n + 1) / 2;
  Node** q = arena_.make_array<Node*>(quasis);
  Node** e = arena_.make_array<Node*>(n - quasis);
  for (uint32_t i = 0; i < n; ++i) {
    if (i % 2 == 0) {
      q[i / 2] = scratch_[m + i];
    } else {
      e[i / 2] = scratch_[m + i];
    }
  }
  scratch_.resize(m);
  t->quasis = List<TemplateElement>(reinterpret_cast<TemplateElement* const*>(q), quasis);
  t->expressions = List<Expression>(e, n - quasis);
  return finish(t);
}

bool Parser::can_follow_type_arguments_in_expression() const {
  switch (tok_.kind) {
    case Tok::LParen:
    case Tok::NoSubstitutionTemplate:
    case Tok::TemplateHead:
      return true;
    // `f < T > +x` and `a < b > c` compare; `<` and `>` never follow a type list.
    case Tok::Less:
    case Tok::Greater:
    case Tok::Plus:
    case Tok::Minus:
      return false;
    default:
      break;
  }
  const bool binary = token_precedence(tok_.kind) > 0 ||
                      ((at(Tok::As) || at(Tok::Satisfies)) && !tok_.escaped);
  return tok_.newline_before || binary || !starts_expression(tok_.kind);
}

// ---------------------------------------------------------------- arrows

Parser::Tri Parser::arrow_lookahead() {
  // tok_ is "(".
  const Lexer::State s = lex_.save();
  const size_t errors = errors_.size();
  Token t1, t2, t3;
  lex_.next(t1);
  Tri result = Tri::False;
  if (t1.kind == Tok::RParen || t1.kind == Tok::Ellipsis) {
    result = Tri::True;
  } else if (t1.kind == Tok::LBrace) {
    result = object_pattern_lookahead();
  } else if (t1.kind == Tok::LBracket || t1.kind == Tok::At) {
    result = Tri::Unknown;
  } else if (is_identifier_token(t1) || t1.kind == Tok::This || t1.kind == Tok::Yield || t1.kind == Tok::Await ||
             (ts_ && is_contextual_keyword(t1.kind))) {
    lex_.next(t2);
    switch (t2.kind) {
      case Tok::Colon:
        result = ts_ ? Tri::True : Tri::False;
        break;
      case Tok::Question:
        // An optional parameter's `?` comes before `:`, `,`, `)` or `=`;
        // anything else makes `(a ? b : c)` a conditional.
        if (ts_) {
          lex_.next(t3);
          const bool optional = t3.kind == Tok::Colon || t3.kind == Tok::Comma || t3.kind == Tok::RParen ||
                                t3.kind == Tok::Eq;
          result = optional ? Tri::Unknown : Tri::False;
        }
        break;
      case Tok::Comma:
      case Tok::Eq:
        result = Tri::Unknown;
        break;
      case Tok::RParen:
        lex_.next(t3);
        if (t3.kind == Tok::Arrow) {
          result = Tri::True;
        } else if (ts_ && t3.kind == Tok::Colon) {
          result = Tri::Unknown;
        }
        break;
      default:
        // `(public x) =>` and other TypeScript parameter modifiers.
        if (ts_ && (t1.kind == Tok::Public || t1.kind == Tok::Private || t1.kind == Tok::Protected ||
                    t1.kind == Tok::Readonly) &&
            (t2.kind == Tok::Identifier || t2.kind == Tok::LBrace || t2.kind == Tok::LBracket)) {
          result = Tri::Unknown;
        }
        break;
    }
  }
  lex_.restore(s);
  errors_.resize(errors);
  return result;
}

Parser::Tri Parser::object_pattern_lookahead() {
  // After "({": whether the first property could belong to a binding pattern. `({ a: b.c })`
  // and `({ f() {} })` are object literals; `({ a, b })` and `({ a: { b } })` may be either.
  Token t;
  auto next_kind = [&] {
    lex_.next(t);
    return t.kind;
  };
  auto binding_start = [&](Tok k) { return k == Tok::LBrace || k == Tok::LBracket || is_identifier_kind(k) || k == Tok::Yield || k == Tok::Await; };
  Tok k = next_kind();
  if (k == Tok::RBrace || k == Tok::LBracket) return Tri::Unknown;
  if (k == Tok::Ellipsis) {
    // A rest property ends a pattern.
    if (!binding_start(next_kind())) return Tri::False;
    return next_kind() == Tok::RBrace ? Tri::Unknown : Tri::False;
  }
  const bool name = k == Tok::String || k == Tok::Number || k == Tok::BigInt || is_identifier_token(t) ||
                    is_keyword(k) || k == Tok::Yield || k == Tok::Await || k == Tok::This;
  if (!name) return Tri::False;
  const bool shorthand_allowed = is_identifier_token(t) || k == Tok::Yield || k == Tok::Await;
  k = next_kind();
  if (k == Tok::Comma || k == Tok::RBrace || k == Tok::Eq) return shorthand_allowed ? Tri::Unknown : Tri::False;
  if (k != Tok::Colon) return Tri::False;
  k = next_kind();
  if (k == Tok::LBrace || k == Tok::LBracket) return Tri::Unknown;
  if (!binding_start(k)) return Tri::False;
  k = next_kind();
  return k == Tok::Comma || k == Tok::RBrace || k == Tok::Eq ? Tri::Unknown : Tri::False;
}

Expression* Parser::try_parse_arrow(bool is_async, uint32_t start) {
  const uint32_t key = tok_.start;
  if (not_arrow_.contains(key)) return nullptr;
  Tri tri = at(Tok::Less) ? Tri::Unknown : arrow_lookahead();
  if (tri == Tri::False) return nullptr;
  // `async()` may be a call of a function named async.
  if (is_async && tri == Tri::True) tri = Tri::Unknown;
  TSTypeParameterDeclaration* type_params = nullptr;
  FormalParameters* params = nullptr;
  TSTypeAnnotation* return_type = nullptr;
  auto head = [&]() -> FormalParameters* {
    CtxScope c(*this, is_async ? uint32_t{kDisallowAwaitIdent | kAsyncArrowParams} : 0u, kConditionalConsequent);
    type_params = nullptr;
    return_type = nullptr;
    if (at(Tok::Less) || at(Tok::Shl)) type_params = parse_type_parameters();
    params = parse_formal_parameters(false, kFnArrow | (is_async ? uint32_t{kFnAsync} : 0u));
    if (ts_ && at(Tok::Colon)) return_type = parse_return_type(Tok::Colon);
    if (!at(Tok::Arrow)) return nullptr;
    if (tok_.newline_before) fail(tok_.start, tok_.end, "A line break is not allowed before `=>`");
    return params;
  };
  if (ts_ && has(kConditionalConsequent)) {
    // `a ? (b): c => d`: an arrow with a return type wins only when a ":" follows its body.
    auto whole = [&]() -> Expression* {
      if (!head()) return nullptr;
      Expression* arrow = parse_arrow_rest(start, is_async, type_params, params, return_type);
      if (return_type && !at(Tok::Colon)) return nullptr;
      return arrow;
    };
    Expression* arrow = try_parse(whole);
    if (!arrow) not_arrow_.insert(key);
    return arrow;
  }
  if (tri == Tri::True) {
    if (!head()) fail_expected("`=>`");
  } else if (!try_parse(head)) {
    not_arrow_.insert(key);
    return nullptr;
  }
  return parse_arrow_rest(start, is_async, type_params, params, return_type);
}

Expression* Parser::parse_arrow_rest(uint32_t start, bool is_async, TSTypeParameterDeclaration* type_params,
                                     FormalParameters* params, TSTypeAnnotation* return_type) {
  auto* arrow = make<ArrowFunctionExpression>(NodeKind::ArrowFunctionExpression, start);
  wrap(arrow, type_params ? static_cast<Node*>(type_params) : static_cast<Node*>(params));
  arrow->is_async = is_async;
  arrow->type_parameters = type_params;
  arrow->params = params;
  arrow->return_type = return_type;
  expect(Tok::Arrow);
  return parse_arrow_body(arrow, is_async);
}

Expression* Parser::parse_arrow_body(ArrowFunctionExpression* arrow, bool is_async) {
  const uint32_t set = kReturn | (is_async ? uint32_t{kAwait} : 0u);
  const uint32_t clear = kAwait | kYield | kIteration | kSwitch | kTopLevel | kConditionalConsequent |
                         kDisallowAwaitIdent | kAsyncArrowParams | kInDecorator;
  const uint32_t saved_base = label_base_;
  label_base_ = static_cast<uint32_t>(labels_.size());
  bool strict_body = false;
  {
    CtxScope c(*this, set, clear | (at(Tok::LBrace) ? uint32_t{kNoIn} : 0u));
    if (at(Tok::LBrace)) {
      const bool was_strict = has(kStrict);
      arrow->body = parse_function_body(kFnArrow, arrow->params, arrow);
      strict_body = !was_strict && last_body_strict_;
    } else {
      arrow->expression = true;
      arrow->body = parse_assignment();
    }
  }
  label_base_ = saved_base;
  check_parameters(arrow->params, has(kStrict) || strict_body, false);
  return finish(arrow);
}

// ---------------------------------------------------------------- functions

Expression* Parser::parse_function_expression(uint32_t start, bool is_async) {
  return parse_function(NodeKind::FunctionExpression, start, is_async, false, false, false);
}

Function* Parser::parse_function(NodeKind kind, uint32_t start, bool is_async, bool, bool require_name,
                                 bool declare) {
  Nest nest(*this);
  expect(Tok::Function);
  auto* fn = make<Function>(kind, start);
  fn->is_async = is_async;
  fn->generator = eat(Tok::Star);
  fn->declare = declare || has(kAmbient);
  if (!at(Tok::LParen) && !at(Tok::Less)) {
    if (kind == NodeKind::FunctionExpression) {
      // A function expression's name follows the function's own rules for yield and await.
      CtxScope c(*this, (fn->is_async ? uint32_t{kDisallowAwaitIdent} : 0u) | (fn->generator ? uint32_t{kYield} : 0u), kYield | kAwait);
      fn->id = parse_binding_identifier();
    } else {
      fn->id = parse_binding_identifier();
    }
  } else if (require_name) {
    fail(tok_.start, tok_.end, "A function declaration needs a name");
  }
  uint32_t flags = 0;
  if (fn->is_async) flags |= kFnAsync;
  if (fn->generator) flags |= kFnGenerator;
  parse_function_rest(fn, flags, ts_ && kind == NodeKind::FunctionDeclaration);
  return finish(fn);
}

void Parser::parse_function_rest(Function* fn, uint32_t flags, bool body_optional) {
  const bool method = flags & kFnMethod;
  uint32_t set = kInFunction | kReturn;
  if (flags & kFnAsync) set |= kAwait;
  if (flags & kFnGenerator) set |= kYield;
  if (method) set |= kSuperProperty;
  if ((flags & kFnConstructor) && (flags & kFnDerived)) set |= kSuperCall;
  const uint32_t clear = kAwait | kYield | kIteration | kSwitch | kStaticBlock | kClassField | kTopLevel | kNoIn |
                         kConditionalConsequent | kSuperCall | kSuperProperty | kDisallowAwaitIdent |
                         kAsyncArrowParams | kInDecorator;
  CtxScope c(*this, set, clear);
  const uint32_t saved_base = label_base_;
  label_base_ = static_cast<uint32_t>(labels_.size());
  if (ts_ && (at(Tok::Less) || at(Tok::Shl))) fn->type_parameters = parse_type_parameters();
  fn->params = parse_formal_parameters(true, flags);
  if ((flags & kFnGetter) && !fn->params->items.empty()) report_node(fn->params, "A getter cannot have parameters");
  if (flags & kFnSetter) {
    if (fn->params->items.size() != 1 || fn->params->items[0]->rest) {
      report_node(fn->params, "A setter must have exactly one parameter");
    }
  }
  if (ts_ && at(Tok::Colon)) fn->return_type = parse_return_type(Tok::Colon);
  bool strict_body = false;
  if (at(Tok::LBrace)) {
    const bool was_strict = has(kStrict);
    fn->body = parse_function_body(flags, fn->params, fn);
    strict_body = !was_strict && last_body_strict_;
  } else if (ts_ && (body_optional || has(kAmbient))) {
    if (!method) expect_semicolon();
  } else {
    fail_expected("`{`");
  }
  label_base_ = saved_base;
  const bool strict = has(kStrict) || strict_body;
  bool simple = true;
  for (FormalParameter* p : fn->params->items) {
    if (p->rest || p->initializer || p->binding->kind != NodeKind::BindingIdentifier) simple = false;
  }
  check_parameters(fn->params, strict, !strict && simple && !method && !(flags & kFnArrow));
  if (strict_body && fn->id) check_binding_name(fn->id);
}

FormalParameters* Parser::parse_formal_parameters(bool this_allowed, uint32_t flags) {
  (void)flags;
  auto* params = make<FormalParameters>(NodeKind::FormalParameters, tok_.start);
  expect(Tok::LParen);
  CtxScope c(*this, 0, kNoIn);
  const size_t m = mark();
  bool first = true;
  while (!at(Tok::RParen)) {
    if (ts_ && first && at(Tok::This) && this_allowed) {
      const Ahead n = peek();
      if (n.kind == Tok::Colon || n.kind == Tok::Comma || n.kind == Tok::RParen) {
        auto* tp = make<TSThisParameter>(NodeKind::TSThisParameter, tok_.start);
        advance();
        tp->type_annotation = try_parse_type_annotation();
        params->this_param = finish(tp);
        first = false;
        if (!at(Tok::RParen)) expect(Tok::Comma);
        continue;
      }
    }
    first = false;
    FormalParameter* p = parse_formal_parameter();
    scratch_.push_back(p);
    if (p->rest) {
      if (at(Tok::Comma)) report(tok_.start, tok_.end, "A rest parameter must be last in a parameter list");
      if (p->initializer) report_node(p, "A rest parameter cannot have a default value");
    }
    if (!at(Tok::RParen)) expect_separator(Tok::RParen);
  }
  params->items = take_list<FormalParameter>(m);
  expect(Tok::RParen);
  return finish(params);
}

FormalParameter* Parser::parse_formal_parameter() {
  auto* p = make<FormalParameter>(NodeKind::FormalParameter, tok_.start);
  if (at(Tok::At)) p->decorators = parse_decorators();
  if (ts_) {
    for (;;) {
      if (!(at(Tok::Public) || at(Tok::Private) || at(Tok::Protected) || at_contextual(Tok::Readonly) ||
            at_contextual(Tok::Override)) ||
          tok_.escaped) {
        break;
      }
      const Ahead n = peek();
      if (n.newline_before || !(is_identifier_name(n.kind) || n.kind == Tok::LBrace || n.kind == Tok::LBracket ||
                                n.kind == Tok::Ellipsis)) {
        break;
      }
      if (at(Tok::Public)) p->accessibility = Accessibility::Public;
      if (at(Tok::Private)) p->accessibility = Accessibility::Private;
      if (at(Tok::Protected)) p->accessibility = Accessibility::Protected;
      if (at(Tok::Readonly)) p->readonly = true;
      if (at(Tok::Override)) p->is_override = true;
      advance();
    }
  }
  if (eat(Tok::Ellipsis)) p->rest = true;
  p->binding = parse_binding_pattern();
  if (ts_ && at(Tok::Question)) {
    advance();
    p->optional = true;
  }
  if (ts_) p->type_annotation = try_parse_type_annotation();
  if (eat(Tok::Eq)) p->initializer = parse_assignment();
  return finish(p);
}

FunctionBody* Parser::parse_function_body(uint32_t flags, FormalParameters* params, const Node* function_node) {
  (void)flags;
  Nest nest(*this);
  auto* body = make<FunctionBody>(NodeKind::FunctionBody, tok_.start);
  expect(Tok::LBrace);
  const bool was_strict = has(kStrict);
  parse_body(body->directives, body->statements, Tok::RBrace, true, function_node);
  last_body_strict_ = has(kStrict) && !was_strict;
  if (last_body_strict_ && params) {
    for (FormalParameter* p : params->items) {
      if (p->rest || p->initializer || p->binding->kind != NodeKind::BindingIdentifier) {
        report(body->directives.empty() ? body->start : body->directives[0]->start,
               body->directives.empty() ? body->start : body->directives[0]->end,
               "A function with non-simple parameters cannot contain a \"use strict\" directive");
        break;
      }
    }
  }
  const bool became_strict = last_body_strict_;
  expect(Tok::RBrace);
  last_body_strict_ = became_strict;
  return finish(body);
}

void Parser::check_parameters(FormalParameters* params, bool strict_rules, bool allow_duplicates) {
  if (!params) return;
  absl::InlinedVector<const Identifier*, 8> names;
  absl::InlinedVector<const Node*, 8> stack;
  for (FormalParameter* p : params->items) stack.push_back(p->binding);
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    switch (n->kind) {
      case NodeKind::BindingIdentifier:
        names.push_back(cast<Identifier>(n));
        break;
      case NodeKind::ObjectPattern: {
        auto* o = cast<ObjectPattern>(n);
        for (Node* prop : o->properties) {
          auto* bp = dyn_cast<BindingProperty>(prop);
          stack.push_back(bp ? bp->value : cast<RestElement>(prop)->argument);
        }
        if (o->rest) stack.push_back(o->rest->argument);
        break;
      }
      case NodeKind::ArrayPattern: {
        auto* a = cast<ArrayPattern>(n);
        for (Node* el : a->elements) {
          if (el->kind != NodeKind::Elision) stack.push_back(el);
        }
        if (a->rest) stack.push_back(a->rest->argument);
        break;
      }
      case NodeKind::AssignmentPattern:
        stack.push_back(cast<AssignmentPattern>(n)->left);
        break;
      default:
        break;
    }
  }
  if (strict_rules && !has(kInType) && !has(kAmbient)) {
    for (const Identifier* id : names) {
      if (id->name == "eval" || id->name == "arguments") {
        report_named(id->start, id->end, "`", id->name, "` cannot be a parameter name in strict mode");
      }
    }
  }
  if (allow_duplicates || names.size() < 2) return;
  std::sort(names.begin(), names.end(), [](const Identifier* a, const Identifier* b) {
    return a->name != b->name ? a->name < b->name : a->start < b->start;
  });
  for (size_t i = 1; i < names.size(); ++i) {
    if (names[i]->name == names[i - 1]->name) {
      report_named(names[i]->start, names[i]->end, "Duplicate parameter name `", names[i]->name, "`");
    }
  }
}

// ---------------------------------------------------------------- classes

List<Decorator> Parser::parse_decorators() {
  const size_t m = mark();
  while (at(Tok::At)) scratch_.push_back(parse_decorator());
  return take_list<Decorator>(m);
}

Decorator* Parser::parse_decorator() {
  Nest nest(*this);
  auto* d = make<Decorator>(NodeKind::Decorator, tok_.start);
  advance();  // @
  const uint32_t start = tok_.start;
  CtxScope c(*this, kInDecorator, 0);
  Expression* e;
  if (at(Tok::LParen)) {
    e = parse_paren_expression();
  } else {
    e = parse_identifier_reference();
    uint32_t links = 0;
    while (at(Tok::Dot)) {
      check_depth(++links);
      advance();
      if (at(Tok::PrivateName)) {
        auto* m = make<PrivateFieldExpression>(NodeKind::PrivateFieldExpression, start);
        wrap(m, e);
        m->object = e;
        auto* f = make<PrivateIdentifier>(NodeKind::PrivateIdentifier, tok_.start);
        f->name = tok_.value;
        advance();
        m->field = finish(f);
        e = finish(m);
        continue;
      }
      auto* m = make<StaticMemberExpression>(NodeKind::StaticMemberExpression, start);
      wrap(m, e);
      m->object = e;
      m->property = parse_identifier_name();
      e = finish(m);
    }
  }
  TSTypeParameterInstantiation* type_args = nullptr;
  if (ts_ && at(Tok::Less)) type_args = try_parse_type_arguments_in_expression();
  if (at(Tok::LParen)) {
    auto* call = make<CallExpression>(NodeKind::CallExpression, start);
    wrap(call, e);
    call->callee = e;
    call->type_arguments = type_args;
    parse_arguments(call->arguments);
    e = finish(call);
  } else if (type_args) {
    auto* i = make<TSInstantiationExpression>(NodeKind::TSInstantiationExpression, start);
    wrap(i, e);
    i->expression = e;
    i->type_arguments = type_args;
    e = finish(i);
  }
  d->expression = e;
  return finish(d);
}

Class* Parser::parse_class(NodeKind kind, uint32_t start, List<Decorator> decorators, bool abstract, bool declare,
                           bool require_name) {
  Nest nest(*this);
  auto* cls = make<Class>(kind, start);
  if (!decorators.empty()) wrap(cls, decorators[0]);
  cls->decorators = decorators;
  cls->abstract = abstract;
  cls->declare = declare || has(kAmbient);
  expect(Tok::Class);
  CtxScope c(*this, kStrict | kInClass, kInDecorator);
  if ((at_identifier() || at(Tok::Yield) || at(Tok::Await) || (is_keyword(tok_.kind) && !is_reserved_word(tok_.kind))) &&
      !(ts_ && at_contextual(Tok::Implements))) {
    cls->id = parse_binding_identifier();
  } else if (require_name) {
    fail(tok_.start, tok_.end, "A class declaration needs a name");
  }
  if (ts_ && (at(Tok::Less) || at(Tok::Shl))) cls->type_parameters = parse_type_parameters();
  bool derived = false;
  if (eat(Tok::Extends)) {
    derived = true;
    const uint32_t sstart = tok_.start;
    Expression* super_class;
    {
      CtxScope s(*this, 0, kNoIn);
      if (at(Tok::New)) {
        super_class = parse_new();
      } else {
        super_class = parse_primary();
      }
      super_class = parse_call_tail(super_class, sstart, false);
    }
    if (auto* inst = dyn_cast<TSInstantiationExpression>(super_class); inst && inst->expression) {
      // `extends Base<T>` reads as type arguments of the superclass.
      cls->super_type_arguments = inst->type_arguments;
      super_class = inst->expression;
      discard(inst);
    }
    cls->super_class = super_class;
    if (ts_ && (at(Tok::Less) || at(Tok::Shl))) cls->super_type_arguments = parse_type_arguments();
  }
  if (ts_ && at_contextual(Tok::Implements)) {
    advance();
    cls->implements = parse_heritage_list(NodeKind::TSClassImplements);
  }
  cls->body = parse_class_body(derived);
  return finish(cls);
}

ClassBody* Parser::parse_class_body(bool derived) {
  auto* body = make<ClassBody>(NodeKind::ClassBody, tok_.start);
  expect(Tok::LBrace);
  const size_t m = mark();
  bool has_constructor = false;
  while (!at(Tok::RBrace)) {
    if (eat(Tok::Semicolon)) continue;
    Node* member = parse_class_member(derived);
    if (auto* md = dyn_cast<MethodDefinition>(member); md && md->method_kind == MethodKind::Constructor && md->value->body) {
      if (has_constructor) report_node(md->key, "A class can only have one constructor");
      has_constructor = true;
    }
    scratch_.push_back(member);
  }
  body->body = take_list<Node>(m);
  expect(Tok::RBrace);
  return finish(body);
}

Node* Parser::parse_class_member(bool derived) {
  Nest nest(*this);
  const uint32_t start = tok_.start;
  List<Decorator> decorators;
  if (at(Tok::At)) decorators = parse_decorators();
  bool is_static = false, abstract = false, is_override = false, readonly = false, declare = false, accessor = false;
  Accessibility accessibility = Accessibility::None;
  // A modifier word is the member's name when what follows cannot continue a member.
  auto modifier_follows = [&](bool allow_newline) {
    const Ahead n = peek();
    if (!allow_newline && n.newline_before) return false;
    return is_property_name_start(n) || n.kind == Tok::Star || n.kind == Tok::LBrace || n.kind == Tok::At;
  };
  for (;;) {
    if (tok_.escaped) break;
    if (at(Tok::Static) && !is_static && modifier_follows(true)) {
      if (peek().kind == Tok::LBrace) {
        // A static block.
        advance();
        auto* block = make<StaticBlock>(NodeKind::StaticBlock, start);
        if (!decorators.empty()) wrap(block, decorators[0]);
        advance();  // {
        const uint32_t saved_base = label_base_;
        label_base_ = static_cast<uint32_t>(labels_.size());
        {
          CtxScope c(*this, kStaticBlock | kSuperProperty | kDisallowAwaitIdent,
                     kAwait | kYield | kReturn | kIteration | kSwitch | kTopLevel | kSuperCall | kInFunction);
          block->body = parse_statement_list(Tok::RBrace);
        }
        label_base_ = saved_base;
        expect(Tok::RBrace);
        if (!decorators.empty()) report(start, prev_end_, "Decorators cannot be applied to a static block");
        return finish(block);
      }
      is_static = true;
      advance();
      continue;
    }
    if (ts_ && (at(Tok::Public) || at(Tok::Private) || at(Tok::Protected)) && accessibility == Accessibility::None &&
        modifier_follows(false)) {
      accessibility = at(Tok::Public) ? Accessibility::Public : at(Tok::Private) ? Accessibility::Private : Accessibility::Protected;
      advance();
      continue;
    }
    if (ts_ && at(Tok::Abstract) && !abstract && modifier_follows(false)) {
      abstract = true;
      advance();
      continue;
    }
    if (ts_ && at(Tok::Override) && !is_override && modifier_follows(false)) {
      is_override = true;
      advance();
      continue;
    }
    if (ts_ && at(Tok::Readonly) && !readonly && modifier_follows(false)) {
      readonly = true;
      advance();
      continue;
    }
    if (ts_ && at(Tok::Declare) && !declare && modifier_follows(false)) {
      declare = true;
      advance();
      continue;
    }
    if (at(Tok::Accessor) && !accessor && modifier_follows(false)) {
      accessor = true;
      advance();
      continue;
    }
    break;
  }
  if (ts_ && at(Tok::LBracket)) {
    if (TSIndexSignature* sig = try_parse_index_signature(start, readonly, is_static)) {
      if (!decorators.empty()) report(start, sig->end, "Decorators cannot be applied to an index signature");
      expect_semicolon();
      return sig;
    }
  }
  bool is_async = false, generator = false;
  MethodKind kind = MethodKind::Method;
  if (at_contextual(Tok::Async) && !accessor) {
    const Ahead n = peek();
    if (!n.newline_before && (is_property_name_start(n) || n.kind == Tok::Star)) {
      is_async = true;
      advance();
    }
  }
  if (at(Tok::Star)) {
    generator = true;
    advance();
  }
  if (!is_async && !generator && !accessor && (at_contextual(Tok::Get) || at_contextual(Tok::Set))) {
    const Ahead n = peek();
    if (is_property_name_start(n)) {
      kind = at(Tok::Get) ? MethodKind::Get : MethodKind::Set;
      advance();
    }
  }
  bool computed = false;
  const Token key_tok = tok_;
  Node* key = parse_property_key(computed, true);
  const bool named_constructor =
      !computed && ((key->kind == NodeKind::IdentifierName && cast<Identifier>(key)->name == "constructor") ||
                    (key->kind == NodeKind::StringLiteral && cast<StringLiteral>(key)->value == "constructor"));
  const bool named_prototype =
      !computed && ((key->kind == NodeKind::IdentifierName && cast<Identifier>(key)->name == "prototype") ||
                    (key->kind == NodeKind::StringLiteral && cast<StringLiteral>(key)->value == "prototype"));
  (void)key_tok;
  bool optional = false;
  if (ts_ && at(Tok::Question)) {
    optional = true;
    advance();
  }
  if (at(Tok::LParen) || at(Tok::Less) || at(Tok::Shl)) {
    auto* md = make<MethodDefinition>(NodeKind::MethodDefinition, start);
    wrap(md, decorators.empty() ? key : decorators[0]);
    md->decorators = decorators;
    md->key = key;
    md->computed = computed;
    md->is_static = is_static;
    md->accessibility = accessibility;
    md->optional = optional;
    md->is_override = is_override;
    md->abstract = abstract;
    uint32_t flags = kFnMethod;
    if (is_async) flags |= kFnAsync;
    if (generator) flags |= kFnGenerator;
    if (kind == MethodKind::Get) flags |= kFnGetter;
    if (kind == MethodKind::Set) flags |= kFnSetter;
    if (named_constructor && !is_static) {
      if (kind != MethodKind::Method || is_async || generator) {
        report_node(key, "A constructor cannot be a getter, setter, async or generator method");
      }
      kind = MethodKind::Constructor;
      flags |= kFnConstructor;
      if (derived) flags |= kFnDerived;
    }
    if (is_static && named_prototype) report_node(key, "A static method cannot be named `prototype`");
    md->method_kind = kind;
    auto* fn = make<Function>(NodeKind::FunctionExpression, tok_.start);
    fn->is_async = is_async;
    fn->generator = generator;
    fn->declare = declare;
    parse_function_rest(fn, flags, true);
    if (!fn->body) expect_semicolon();
    md->value = finish(fn);
    return finish(md);
  }
  if (kind != MethodKind::Method || is_async || generator) {
    fail_expected("`(`");
  }
  auto* pd = make<PropertyDefinition>(accessor ? NodeKind::AccessorProperty : NodeKind::PropertyDefinition, start);
  wrap(pd, decorators.empty() ? key : decorators[0]);
  pd->decorators = decorators;
  pd->key = key;
  pd->computed = computed;
  pd->is_static = is_static;
  pd->declare = declare;
  pd->readonly = readonly;
  pd->optional = optional;
  pd->abstract = abstract;
  pd->is_override = is_override;
  pd->accessibility = accessibility;
  if (named_constructor) report_node(key, "A class field cannot be named `constructor`");
  if (is_static && named_prototype) report_node(key, "A static field cannot be named `prototype`");
  if (ts_ && at(Tok::Bang) && !tok_.newline_before) {
    pd->definite = true;
    advance();
  }
  if (ts_) pd->type_annotation = try_parse_type_annotation();
  if (eat(Tok::Eq)) {
    const uint32_t saved_base = label_base_;
    label_base_ = static_cast<uint32_t>(labels_.size());
    CtxScope c(*this, kClassField | kSuperProperty | kDisallowAwaitIdent,
               kAwait | kYield | kReturn | kIteration | kSwitch | kTopLevel | kSuperCall | kNoIn);
    pd->value = parse_assignment();
    label_base_ = saved_base;
  }
  expect_semicolon();
  return finish(pd);
}

// ---------------------------------------------------------------- binding patterns

Pattern* Parser::parse_binding_pattern() {
  switch (tok_.kind) {
    case Tok::LBracket:
      return parse_array_binding_pattern();
    case Tok::LBrace:
      return parse_object_binding_pattern();
    default:
      return parse_binding_identifier();
  }
}

Pattern* Parser::parse_binding_element() {
  const uint32_t start = tok_.start;
  Pattern* p = parse_binding_pattern();
  if (!at(Tok::Eq)) return p;
  advance();
  auto* ap = make<AssignmentPattern>(NodeKind::AssignmentPattern, start);
  wrap(ap, p);
  ap->left = p;
  CtxScope c(*this, 0, kNoIn);
  ap->right = parse_assignment();
  return finish(ap);
}

Pattern* Parser::parse_array_binding_pattern() {
  Nest nest(*this);
  auto* p = make<ArrayPattern>(NodeKind::ArrayPattern, tok_.start);
  advance();
  const size_t m = mark();
  while (!at(Tok::RBracket)) {
    if (at(Tok::Comma)) {
      scratch_.push_back(make<Elision>(NodeKind::Elision, tok_.start));
      advance();
      continue;
    }
    if (at(Tok::Ellipsis)) {
      auto* rest = make<RestElement>(NodeKind::RestElement, tok_.start);
      advance();
      rest->argument = parse_binding_pattern();
      p->rest = finish(rest);
      if (at(Tok::Eq)) fail(tok_.start, tok_.end, "A rest element cannot have a default value");
      if (!at(Tok::RBracket)) fail(tok_.start, tok_.end, "A rest element must be last in a destructuring pattern");
      break;
    }
    scratch_.push_back(parse_binding_element());
    if (!at(Tok::RBracket)) expect(Tok::Comma);
  }
  p->elements = take_list<Node>(m);
  expect(Tok::RBracket);
  return finish(p);
}

Pattern* Parser::parse_object_binding_pattern() {
  Nest nest(*this);
  auto* p = make<ObjectPattern>(NodeKind::ObjectPattern, tok_.start);
  advance();
  const size_t m = mark();
  while (!at(Tok::RBrace)) {
    if (at(Tok::Ellipsis)) {
      auto* rest = make<RestElement>(NodeKind::RestElement, tok_.start);
      advance();
      rest->argument = parse_binding_identifier();
      p->rest = finish(rest);
      if (!at(Tok::RBrace)) fail(tok_.start, tok_.end, "A rest element must be last in a destructuring pattern");
      break;
    }
    auto* bp = make<BindingProperty>(NodeKind::BindingProperty, tok_.start);
    const Token key_tok = tok_;
    bp->key = parse_property_key(bp->computed, false);
    if (eat(Tok::Colon)) {
      bp->value = parse_binding_element();
    } else {
      if (bp->computed || bp->key->kind != NodeKind::IdentifierName) {
        fail_expected("`:`");
      }
      check_identifier(key_tok, true);
      bp->shorthand = true;
      Identifier* id = clone(cast<Identifier>(bp->key));
      id->kind = NodeKind::BindingIdentifier;
      check_binding_name(id);
      if (at(Tok::Eq)) {
        advance();
        auto* ap = make<AssignmentPattern>(NodeKind::AssignmentPattern, bp->start);
        wrap(ap, id);
        ap->left = id;
        CtxScope c(*this, 0, kNoIn);
        ap->right = parse_assignment();
        bp->value = finish(ap);
      } else {
        bp->value = id;
      }
    }
    scratch_.push_back(finish(bp));
    if (!at(Tok::RBrace)) expect(Tok::Comma);
  }
  p->properties = take_list<Node>(m);
  expect(Tok::RBrace);
  return finish(p);
}

}  // namespace korvo::js::detail
