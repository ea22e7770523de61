// Expressions: operators, calls and members, literals, templates.
#include "lib/js/parser_impl.h"
#include "lib/js/precedence.h"

namespace korvo::js::detail {
namespace {

// Turns a precedence into a plain int, so that parse_binary() can compare levels, subtract one
// from them and use 0 for "not an operator".
constexpr int level(Precedence p) { return static_cast<int>(p); }

// The level of a binary or logical operator token; 0 for any other token,
// which binds more loosely than every operator.
int token_precedence(Tok k) {
  // `as` and `satisfies` are absent because they are operators only in TypeScript and only on the
  // same line; parse_binary() gives them the relational level itself. `in` is listed, but
  // parse_binary() sets its level back to 0 under kNoIn.
  switch (k) {
    case Tok::Question2: return level(Precedence::Coalesce);
    case Tok::Pipe2: return level(Precedence::LogicalOr);
    case Tok::Amp2: return level(Precedence::LogicalAnd);
    case Tok::Pipe: return level(Precedence::BitwiseOr);
    case Tok::Caret: return level(Precedence::BitwiseXor);
    case Tok::Amp: return level(Precedence::BitwiseAnd);
    case Tok::Eq2:
    case Tok::NotEq:
    case Tok::Eq3:
    case Tok::NotEq2: return level(Precedence::Equality);
    case Tok::Less:
    case Tok::Greater:
    case Tok::LessEq:
    case Tok::GreaterEq:
    case Tok::Instanceof:
    case Tok::In: return level(Precedence::Relational);
    case Tok::Shl:
    case Tok::Shr:
    case Tok::UShr: return level(Precedence::Shift);
    case Tok::Plus:
    case Tok::Minus: return level(Precedence::Additive);
    case Tok::Star:
    case Tok::Slash:
    case Tok::Percent: return level(Precedence::Multiplicative);
    case Tok::Star2: return level(Precedence::Exponential);
    default: return 0;
  }
}
// 0 does double duty: token_precedence() returns it for a token that is no operator, and
// parse_assignment_rest() passes it to parse_binary() as the lowest bound. An operator at level 0
// would end the loop instead of being read.
static_assert(level(Precedence::Sequence) == 0, "no binary operator shares the level of `,`");

// Tokens that cannot continue an operand (no operator, call, member access or
// `?` starts with one): an operand before one of them is complete.
inline bool ends_operand(Tok k) {
  // A true answer makes callers skip the call tail, the binary loop and the conditional. Leaving a
  // token out costs just those calls, as with the end of input, which is not listed; adding one
  // that can continue an operand would cut expressions short.
  switch (k) {
    case Tok::Comma:
    case Tok::RParen:
    case Tok::RBrace:
    case Tok::RBracket:
    case Tok::Semicolon:
    case Tok::Colon: return true;
    default: return false;
  }
}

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

// Writes op only when it returns true. parse_assignment_rest() passes an uninitialized variable,
// so op must not be read after a false answer.
[[gnu::always_inline]] inline bool assignment_operator(Tok k, AssignmentOperator& op) {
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
  // The list names the tokens that cannot begin an expression, so a token kind missing from it
  // counts as a beginning. `/` and `/=` are left out because they may open a regular expression,
  // `+` and `-` because they are prefix operators, and `<` because it may open an element or a
  // type assertion. can_follow_type_arguments_in_expression() relies on the same answers.
  switch (k) {
    case Tok::RParen:
    case Tok::RBracket:
    case Tok::RBrace:
    case Tok::Comma:
    case Tok::Semicolon:
    case Tok::Colon:
    case Tok::EndOfFile:
    case Tok::Question:
    case Tok::Arrow:
    case Tok::Eq:
    case Tok::Eq2:
    case Tok::Eq3:
    case Tok::NotEq:
    case Tok::NotEq2:
    case Tok::Amp2:
    case Tok::Pipe2:
    case Tok::Question2:
    case Tok::Greater:
    case Tok::GreaterEq:
    case Tok::LessEq:
    case Tok::Instanceof:
    case Tok::In:
    case Tok::Star:
    case Tok::Percent:
    case Tok::Star2:
    case Tok::Shl:
    case Tok::Shr:
    case Tok::UShr:
    case Tok::Amp:
    case Tok::Pipe:
    case Tok::Caret:
    case Tok::Dot:
    case Tok::QuestionDot:
    case Tok::PlusEq:
    case Tok::MinusEq:
    case Tok::StarEq:
    case Tok::PercentEq:
    case Tok::Star2Eq:
    case Tok::ShlEq:
    case Tok::ShrEq:
    case Tok::UShrEq:
    case Tok::AmpEq:
    case Tok::PipeEq:
    case Tok::CaretEq:
    case Tok::Amp2Eq:
    case Tok::Pipe2Eq:
    case Tok::Question2Eq:
    case Tok::TemplateMiddle:
    case Tok::TemplateTail: return false;
    default: return true;
  }
}

// The tokens that parse_unary_operator() reads as more than the start of an
// operand: prefix operators, `await`, and `<` of a type assertion.
inline bool may_start_with_operator(Tok k) {
  // Has to cover every token that parse_unary_operator() handles, since parse_unary() sends the
  // others straight to parse_update_or_lhs(), where a prefix operator is not understood. `<<` is
  // here because a type assertion may begin with a generic function type, as in `<<T>(x: T) =>
  // T>f`.
  switch (k) {
    case Tok::Plus:
    case Tok::Minus:
    case Tok::Bang:
    case Tok::Tilde:
    case Tok::Typeof:
    case Tok::Void:
    case Tok::Delete:
    case Tok::Plus2:
    case Tok::Minus2:
    case Tok::Await:
    case Tok::Less:
    case Tok::Shl: return true;
    default: return false;
  }
}

// Tokens whose operand parse_unary() hands straight to parse_primary().
inline bool starts_plain_operand(Tok k) {
  // A shortcut for parse_full_assignment(). A token left out still parses correctly by way of
  // parse_unary(). Plain names are not listed because that method tests for them just before.
  switch (k) {
    case Tok::LBrace:
    case Tok::LBracket:
    case Tok::LParen:
    case Tok::String:
    case Tok::Number:
    case Tok::True:
    case Tok::False:
    case Tok::Null:
    case Tok::This:
    case Tok::NoSubstitutionTemplate:
    case Tok::TemplateHead: return true;
    default: return false;
  }
}

// Accepts null and returns it. Only parentheses are peeled, not TypeScript wrappers, and
// ParenthesizedExpression nodes exist only when options_.preserve_parens is set.
Node* skip_parens(Node* n) {
  while (n && n->kind == NodeKind::ParenthesizedExpression) n = cast<ParenthesizedExpression>(n)->expression;
  return n;
}

}  // namespace

// ---------------------------------------------------------------- expressions

Expression* Parser::parse_expression() {
  // Reads one assignment expression and builds a sequence only if a comma follows, so a lone
  // expression comes back without a wrapper. `a, b, c` becomes one SequenceExpression with three
  // entries, not two nested ones.
  const uint32_t start = tok_.start;
  Expression* e = parse_assignment();
  if (!at(Tok::Comma)) return e;
  // scratch_ is a stack shared by the lists being read at the moment. The mark remembers where
  // this list begins, and take_list(m) removes what lies above it, so lists read inside an item
  // must be taken before this one grows again.
  const size_t m = mark();
  scratch_.push_back(e);
  while (eat(Tok::Comma)) scratch_.push_back(parse_assignment());
  auto* seq = make<SequenceExpression>(NodeKind::SequenceExpression, start);
  // The sequence is made after its first item, so wrap() is needed to move that item behind its
  // new parent in the node order.
  wrap(seq, e);
  seq->expressions = take_list<Expression>(m);
  return finish(seq);
}

// Reports a pending error that is an error only if a literal stays a literal, such as the `a = 1`
// in `{ a = 1 }`. cover_init_start_ holds its position, or kNoId for none. A position before
// `from` belongs to an enclosing expression and stays pending. In `x = {a = 1}` the right side
// starts at 4 and the pending position is 5, so 5 >= 4 and it is reported.
void Parser::check_cover_init(uint32_t from) {
  if (cover_init_start_ != kNoId && cover_init_start_ >= from) {
    report(cover_init_start_, cover_init_end_, cover_message_);
    cover_init_start_ = kNoId;
  }
}

// Peels parentheses and type wrappers in a loop until a name or a member access is left. `(a.b)`
// passes and `f()` does not. An optional chain fails as well, because take_call_tail() puts a
// ChainExpression around it, which lands in the default case; so `a?.b = 1` is refused even though
// it ends in a member access.
bool Parser::is_simple_assignment_target(const Node* expr) const {
  for (;;) {
    switch (expr->kind) {
      case NodeKind::IdentifierReference:
      case NodeKind::StaticMemberExpression:
      case NodeKind::ComputedMemberExpression:
      case NodeKind::PrivateFieldExpression: return true;
      case NodeKind::ParenthesizedExpression: expr = cast<ParenthesizedExpression>(expr)->expression; continue;
      case NodeKind::TSAsExpression:
        if (!ts_) return false;
        expr = cast<TSAsExpression>(expr)->expression;
        continue;
      case NodeKind::TSSatisfiesExpression: expr = cast<TSSatisfiesExpression>(expr)->expression; continue;
      case NodeKind::TSNonNullExpression: expr = cast<TSNonNullExpression>(expr)->expression; continue;
      case NodeKind::TSTypeAssertion: expr = cast<TSTypeAssertion>(expr)->expression; continue;
      default: return false;
    }
  }
}

// Turns an expression that was already parsed into the target of an assignment. Names and members
// come back as the same node, while array and object literals are rebuilt as patterns,
// recursively, if pattern_allowed is true. An invalid target is reported and returned unchanged,
// so callers always get a node and parsing goes on.
Node* Parser::to_assignment_target(Node* expr, bool pattern_allowed) {
  switch (expr->kind) {
    // In `[[a] = b] = c` the inner assignment has made `[a]` an ArrayPattern before the outer `=`
    // is seen. The outer conversion meets it again through to_assignment_pattern() and must let it
    // pass.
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
      // Leaving the switch here leads to the "Invalid assignment target" report below.
      if (!pattern_allowed) break;
      auto* arr = cast<ArrayExpression>(expr);
      auto* p = make<ArrayPattern>(NodeKind::ArrayPattern, arr->start);
      // The order of the steps matters: the pattern takes the literal's place first, the elements
      // are then read out of the literal, and it is discarded only after the last one was read.
      // adopt() comes once the pattern's lists are set.
      replace(arr, p);
      p->end = arr->end;
      const size_t m = mark();
      const uint32_t n = arr->elements.size();
      for (uint32_t i = 0; i < n; ++i) {
        Node* el = arr->elements[i];
        if (el->kind == NodeKind::SpreadElement) {
          // A rest element in last place goes to p->rest and not into the elements. For `[a,
          // ...b]`, n is 2, so at i = 1 the spread counts as last: elements holds `a` alone and
          // rest holds `b`.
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
          // Holes stay in the list because positions carry meaning: in `[, a] = x` the name takes
          // the second value.
          scratch_.push_back(el);
          continue;
        }
        // `[a = 1]` was parsed as an assignment, but inside a pattern it means a default value.
        // Only a plain `=` can mean that; `[a += 1]` goes on to to_assignment_target(), which
        // reports it.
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
        // Key, computed and shorthand carry over as they are; only the value needs converting. It
        // is a finished default from a shorthand property, an assignment that becomes a default,
        // or a nested target. In `{ a: b = 1 }` the value is the assignment `b = 1`, in `{ a: [b]
        // }` it is a literal that becomes a pattern in its turn.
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
        // Called for its strict mode check alone, so that `(eval) = 1` is reported like `eval =
        // 1`. The result can be dropped because a name comes back as the same node, and the
        // wrapped expression is what gets returned.
        if (inner->kind == NodeKind::IdentifierReference) to_assignment_target(inner, false);
        return expr;
      }
      break;
  }
  // Reached by literals where no pattern is allowed and by expressions such as calls, operators
  // and optional chains.
  report_node(expr, "Invalid assignment target");
  return expr;
}

// Converts `...x` of a literal into the rest element of a pattern. An array rest may hold another
// pattern, as in `[...[a, b]] = x`, but an object rest must be a name or a member, which is why
// to_assignment_target() gets !in_object.
RestElement* Parser::to_rest_element(SpreadElement* spread, bool last, bool in_object) {
  // `last` cannot see a comma after the spread: in `[...a,]` the spread is the last element, and
  // the comma is fine in a literal but not in a pattern. The literal parsers therefore note the
  // start of a spread followed by a comma, and that note is looked up here.
  if (!last || trailing_comma_spreads_.contains(spread->start)) {
    report_node(spread, "A rest element must be last in a destructuring pattern");
  }
  Node* arg = spread->argument;
  if (in_object && !is_simple_assignment_target(arg)) report_node(arg, "Invalid rest element in an object pattern");
  // In `[...a = 1]` the spread's argument was parsed as the assignment `a = 1`, which would be a
  // default value here.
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

// Reads the assignment `a = 1` as a target with a default. The operator must be a plain `=`; both
// places that call this check it beforehand, and it is not checked again. The left side may have
// become a pattern already, which to_assignment_target() accepts because patterns are allowed.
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

// Completes an assignment expression whose first operand has been read: first binary operators,
// then `? :`, then an assignment. `element` says that the expression is an element or property
// value of a literal. saved_cover is the pending error position that the caller put aside before
// it cleared cover_init_start_ for this expression.
inline Expression* Parser::parse_assignment_rest(uint32_t start, Expression* left, bool element, uint32_t saved_cover) {
  if (!ends_operand(tok_.kind)) left = parse_conditional(start, parse_binary(0, left, start));
  AssignmentOperator op;
  if (assignment_operator(tok_.kind, op)) {
    Node* target;
    // Only a plain `=` can destructure. `{ a } += 1` takes the other branch, where the literal
    // fails as a simple target. Once the left side is a pattern, its pending `{ a = 1 }` has
    // become legal, so the pending error is dropped.
    if (op == AssignmentOperator::Assign &&
        (left->kind == NodeKind::ObjectExpression || left->kind == NodeKind::ArrayExpression)) {
      target = to_assignment_target(left, true);
      cover_init_start_ = kNoId;
    } else {
      if (!is_simple_assignment_target(left)) {
        report_node(left, "Invalid assignment target");
      } else {
        // The target is a name or a member here and comes back as the same node; the call is made
        // for the strict mode check on `eval` and `arguments`.
        to_assignment_target(left, false);
      }
      target = left;
    }
    advance();
    auto* a = make<AssignmentExpression>(NodeKind::AssignmentExpression, start);
    wrap(a, target);
    a->assignment_operator = op;
    a->left = target;
    // The recursion makes assignment right-associative: `a = b = c` is read as `a = (b = c)`.
    a->right = parse_assignment();
    // Catches an error that the left side left pending without becoming a pattern, as in `x[0] =
    // ({a = 1}).b = 2`: the inner target is a member, so the object stays a literal. The right
    // side puts this value aside and restores it, so it is still there after the recursive call.
    check_cover_init(start);
    cover_init_start_ = saved_cover;
    return finish(a);
  }
  // In `[{a = 1}]` the object starts at 1 and its pending position is 2. It is an element, so the
  // position stays pending here. If `= x` follows the array, the outer call builds a pattern and
  // clears it; otherwise the outer call runs check_cover_init(0) and reports it.
  if (element && (left->kind == NodeKind::ObjectExpression || left->kind == NodeKind::ArrayExpression)) {
    // The literal may still become a pattern; its parent decides.
    if (saved_cover != kNoId) cover_init_start_ = saved_cover;
    return left;
  }
  check_cover_init(start);
  cover_init_start_ = saved_cover;
  return left;
}

Expression* Parser::parse_assignment() {
  // A name, string or number right before `,` `)` `]` `}` `;` or `:` is the
  // whole expression: most arguments, elements and property values.
  unsigned char c;
  size_t next;
  // Sets c, the next byte after the operand, and next, its offset in the text. The test for a name
  // chain below reuses both, so this check has to come first.
  if (at_plain_operand(c, next)) return parse_plain_operand(c, next);
  // `a.b`, `f(x)`: no arrow, no prefix operator; collecting tokens takes the general path.
  if ((c == '.' || c == '(') && at(Tok::Identifier) && !tokens_) return parse_name_chain(c, next);
  // No arrow function begins with `{` or `[`, so the arrow tests of parse_full_assignment() can be
  // skipped.
  if ((at(Tok::LBrace) || at(Tok::LBracket)) && !tokens_) return parse_literal_operand();
  return parse_full_assignment();
}

// Handles what may follow a literal, in binding order: members and calls as in `[1, 2].map(f)`,
// then a postfix `++` or `--`, then operators and assignment. The postfix must be on the same
// line, since after a line break `++` begins a new statement.
inline Expression* Parser::literal_operand_tail(uint32_t start, Expression* left, bool element,
                                                uint32_t saved_cover) {
  if (!ends_operand(tok_.kind)) {
    left = parse_call_tail(left, start, false);
    if ((at(Tok::Plus2) || at(Tok::Minus2)) && !tok_.newline_before) left = parse_postfix_update(left, start);
  }
  return parse_assignment_rest(start, left, element, saved_cover);
}

// Reads an assignment expression that begins with an object or array literal, with the same
// preparation as parse_full_assignment() but no search for an arrow. The current token must be `{`
// or `[`.
Expression* Parser::parse_literal_operand() {
  Nest nest(*this);
  const uint32_t start = tok_.start;
  // element_context_ is a signal for one expression: a literal parser sets it right before it
  // calls parse_assignment(). It must be read and cleared before anything nested is parsed, or an
  // inner expression would take itself for the element.
  const bool element = element_context_;
  element_context_ = false;
  CtxScope ctx(*this, 0, kConditionalConsequent);
  const uint32_t saved_cover = cover_init_start_;
  // Starting from kNoId lets this expression tell its own pending error from one left by an
  // earlier sibling, whose position goes along in saved_cover.
  cover_init_start_ = kNoId;
  Expression* left = at(Tok::LBrace) ? parse_object_literal() : parse_array_literal();
  return literal_operand_tail(start, left, element, saved_cover);
}

// Reads the members, calls, templates and type arguments after an operand. Each turn makes the
// expression so far the object or callee of a new node, so `a.b(c)` becomes a call whose callee is
// the member `a.b`; all nodes get the start of the whole chain. With no_call set, for the callee
// of `new`, the loop stops at `(` and leaves the arguments to parse_new().
inline Expression* Parser::take_call_tail(Expression* expr, uint32_t start, bool no_call) {
  bool chain = false;
  uint32_t links = 0;
  for (;;) {
    // The loop does not recurse, yet with each link the tree gets one level deeper. Counting links
    // keeps a long chain such as `a.b.c.d` within the same depth limit as nested input.
    check_depth(links++);
    // `continue` goes on to the next link. `break` leaves the switch and then meets the `break`
    // after it, which ends the loop, so a case that consumes a link must finish with `continue`.
    switch (tok_.kind) {
      case Tok::Dot: {
        advance_to_member_name();
        if (at(Tok::PrivateName)) {
          if (!has(kInClass)) report(tok_.start, tok_.end, "A private name can only be used inside a class body");
          PrivateFieldExpression* m = parse_private_field(start, expr);
          if (expr->kind == NodeKind::Super) report_node(m, "A private name cannot be accessed on `super`");
          expr = finish(m);
        } else {
          auto* m = make<StaticMemberExpression>(NodeKind::StaticMemberExpression, start);
          wrap(m, expr);
          m->object = expr;
          // parse_identifier_name(), without the call on the commonest path.
          if (!is_identifier_name(tok_.kind)) fail_expected("a name");
          // make_identifier(), which GCC leaves out of line here.
          Identifier* name = make_inline<Identifier>(NodeKind::IdentifierName, tok_.start);
          name->end = tok_.end;
          name->name = tok_.value;
          m->property = name;
          advance();
          expr = finish(m);
        }
        continue;
      }
      case Tok::QuestionDot: {
        if (no_call) fail(tok_.start, tok_.end, "An optional chain cannot be used in a `new` callee");
        // From here on the result gets wrapped in a ChainExpression. `optional` marks just the
        // link that directly follows `?.`: in `a?.b.c` it is set for `.b` and not for `.c`, though
        // both lie in the same chain.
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
          // Brackets end the ban on `in` that applies in the head of a `for`, so `a[x in y]` is an
          // ordinary test there.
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
          PrivateFieldExpression* m = parse_private_field(start, expr);
          m->optional = true;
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
        // In `new a.b(c)` the parentheses belong to `new`, not to a call of `a.b`.
        if (no_call) break;
        auto* c = make_inline<CallExpression>(NodeKind::CallExpression, start);
        wrap(c, expr);
        c->callee = expr;
        take_arguments(c->arguments);
        expr = finish(c);
        continue;
      }
      case Tok::NoSubstitutionTemplate:
      case Tok::TemplateHead: {
        if (chain) fail(tok_.start, tok_.end, "A tagged template cannot be used in an optional chain");
        auto* t = make<TaggedTemplateExpression>(NodeKind::TaggedTemplateExpression, start);
        wrap(t, expr);
        t->tag = expr;
        // The argument says that the template is tagged, which makes invalid escapes acceptable:
        // the element then simply has no cooked value.
        t->quasi = parse_template(true);
        expr = finish(t);
        continue;
      }
      case Tok::Bang:
        // A `!` on the next line begins a new expression, as in `a` followed by `!b`, and is no
        // non-null assertion.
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
        // For the callee of `new`, the type arguments are left to parse_new(). When the attempt
        // yields null, `<` remains the current token and parse_binary() reads it as a comparison.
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
            // Type arguments with neither a call nor a template after them, as in `const g =
            // f<string>;`.
            auto* i = make<TSInstantiationExpression>(NodeKind::TSInstantiationExpression, start);
            wrap(i, expr);
            i->expression = expr;
            i->type_arguments = args;
            expr = finish(i);
          }
          continue;
        }
        break;
      default: break;
    }
    break;
  }
  // One wrapper goes around the complete chain rather than one per `?.`, since a null object skips
  // everything to the end of the chain. is_simple_assignment_target() depends on this wrapper to
  // refuse such targets.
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

// Shortcut for a name followed by `.` or `(`. The caller has checked that the token is a plain
// name, that c is one of these two bytes and that no tokens are being collected. No arrow function
// can begin this way, so none is looked for.
Expression* Parser::parse_name_chain(unsigned char c, size_t next) {
  Nest nest(*this);
  const uint32_t start = tok_.start;
  const bool element = element_context_;
  element_context_ = false;
  CtxScope ctx(*this, 0, kConditionalConsequent);
  Expression* left = make_reference();
  // Mostly the `(` or `.` comes right after the name; a digit or a `.` after a
  // `.` would join it into another token.
  const std::string_view text = lex_.text();
  // Token positions include options_.base_offset while next is an index into the text. With an
  // offset of 100, a name that ends at 105 ends at index 5, so next == 5 means that nothing lies
  // between the name and the punctuator.
  if (next == tok_.end - options_.base_offset && (c == '(' || (next + 1 < text.size() && text[next + 1] != '.' &&
                                                               (text[next + 1] < '0' || text[next + 1] > '9')))) {
    // This replaces advance(), so prev_end_ must be set by hand. It is the end of the last
    // consumed token, from which nodes and reports take their end.
    prev_end_ = tok_.end;
    lex_.take_punctuator(tok_, c == '(' ? Tok::LParen : Tok::Dot, tok_.end);
  } else {
    advance();
  }
  left = take_call_tail(left, start, false);
  // The usual exit, for `f(x)` before `)` or `;`: nothing is left to parse, and the pending error
  // state needs no change.
  if (ends_operand(tok_.kind)) return left;
  // What the chain's arguments parsed left as they found it: the general path
  // would have set it aside before the chain.
  const uint32_t saved_cover = cover_init_start_;
  cover_init_start_ = kNoId;
  if ((at(Tok::Plus2) || at(Tok::Minus2)) && !tok_.newline_before) left = parse_postfix_update(left, start);
  return parse_assignment_rest(start, left, element, saved_cover);
}

// Consumes a name, string or number that is the whole expression. It ends the element signal
// itself, because no other method will clear it for this operand; left set, it would reach the
// next expression.
inline Expression* Parser::take_plain_operand(unsigned char c, size_t next) {
  element_context_ = false;
  Expression* e;
  if (at(Tok::Identifier)) {
    e = make_reference();
  } else {
    e = at(Tok::String) ? static_cast<Expression*>(make_string_inline(tok_)) : make_number(tok_);
  }
  // Mostly the punctuator comes right after the operand.
  if (next == tok_.end - options_.base_offset) {
    // With the punctuator directly behind the operand, its byte alone gives the token. If spaces
    // come between, the positions would not fit and the lexer has to find it.
    advance_onto(kNextByte.punctuator[c]);
  } else {
    advance();
  }
  return e;
}

// parse_assignment() calls this out-of-line function, while parse_named_property() takes the
// inline body directly.
Expression* Parser::parse_plain_operand(unsigned char c, size_t next) { return take_plain_operand(c, next); }


// The general path for an assignment expression. It tries `yield` and then arrow functions, since
// `(a, b)` or `x` cannot be told from arrow parameters by its first token; only then does it read
// an operand and hand over to parse_assignment_rest().
Expression* Parser::parse_full_assignment() {
  Nest nest(*this);
  const uint32_t start = tok_.start;
  // Has to be read before the CtxScope below clears it. The flag concerns an arrow at the very
  // start of the middle part of `? :`, so it must not reach expressions nested further inside.
  const bool conditional_consequent = has(kConditionalConsequent);
  const bool element = element_context_;
  element_context_ = false;
  CtxScope ctx(*this, 0, kConditionalConsequent);
  // Outside a generator, `yield` may be a name and goes on to the tests below. The result is
  // returned directly because no operator can follow: in `yield a + b` the argument takes the
  // whole sum.
  if (at(Tok::Yield) && has(kYield)) return parse_yield();

  // Arrow functions.
  switch (tok_.kind) {
    case Tok::LParen:
      // A failed attempt is rewound, and nested parentheses would be tried again at each level.
      // Remembering the failed positions avoids this repeated work.
      if (!arrow_failed_at(tok_.start)) {
        // In `a ? (b) : c => d`, `: c` could be a return type or the other branch.
        // try_parse_arrow() needs the flag to know that it is in that position, so it is set for
        // this call and cleared again for the operand.
        if (conditional_consequent) ctx_ |= kConditionalConsequent;
        Expression* arrow = try_parse_arrow(false, start);
        ctx_ &= ~kConditionalConsequent;
        if (arrow) return arrow;
      }
      break;
    case Tok::Less:
      if (ts_ && !arrow_failed_at(tok_.start)) {
        // In TSX `<T>` opens an element; `<T,>`, `<T = U>` and `<T extends U>` start an arrow.
        const bool candidate = !jsx_ || (!at_plain_jsx_tag() && tsx_arrow_candidate_from_tokens());
        if (candidate) {
          if (Expression* arrow = try_parse_arrow(false, start)) return arrow;
        }
      }
      break;
    case Tok::Async:
      // Written with an escape, `async` is just a name. The same goes for a line break after it,
      // which is why both are checked before looking further.
      if (!tok_.escaped) {
        const Ahead n = peek();
        if (!n.newline_before) {
          if (n.kind == Tok::LParen || (ts_ && n.kind == Tok::Less)) {
            // `async(x)` may be a call of a function named `async`. The snapshot is taken before
            // `async` is consumed, so that after a failed attempt the name is the current token
            // again and can be read as an ordinary operand.
            const auto s = snapshot();
            advance();
            if (Expression* arrow = try_parse_arrow(true, start)) return arrow;
            rewind(s);
          } else if (is_identifier_token(n) || n.kind == Tok::Await || n.kind == Tok::Yield) {
            // `async x => ...` needs two tokens of lookahead, for the name and the arrow. `await`
            // and `yield` are let through as names so that parse_binding_identifier() can judge
            // them.
            const Ahead n2 = peek2();
            if (n2.kind == Tok::Arrow) {
              if (n2.newline_before) fail(n2.start, n2.end, "A line break is not allowed before `=>`");
              advance();
              auto* params = make<FormalParameters>(NodeKind::FormalParameters, tok_.start);
              auto* param = make<FormalParameter>(NodeKind::FormalParameter, tok_.start);
              {
                // The parameter of an async arrow belongs to the async function, so it may not be
                // named `await`, even where that name is otherwise allowed.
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
    default: break;
  }
  if (at_identifier() || at(Tok::Yield) || at(Tok::Await)) {
    // `x => ...`: look past spaces for "=>" before lexing the next token.
    const std::string_view text = lex_.text();
    size_t p;
    const unsigned char c = next_byte(p);
    bool arrow = false;
    if (p < text.size()) {
      // For `x => 1`, c is `=` and the byte after it is `>`, so this is an arrow; for `x == 1` the
      // second byte is `=`, and for `x = 1` it is a space. Just the remaining cases pay for a real
      // lookahead with peek().
      if (c == '=') {
        arrow = p + 1 < text.size() && text[p + 1] == '>';
      } else if (c == 0 && text[p] != '\0') {
        // A line break, a comment or other white space may come first.
        arrow = peek().kind == Tok::Arrow;
      }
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

  // From here on the expression is no arrow function. An error left pending by an earlier sibling
  // is put aside until parse_assignment_rest() restores it.
  const uint32_t saved_cover = cover_init_start_;
  cover_init_start_ = kNoId;
  Expression* left;
  if (at(Tok::Identifier)) {
    // A name, maybe called or the object of a member, without the operand layers.
    left = parse_identifier_reference();
    if (!ends_operand(tok_.kind)) left = parse_call_tail(left, start, false);
    if ((at(Tok::Plus2) || at(Tok::Minus2)) && !tok_.newline_before) left = parse_postfix_update(left, start);
  } else if (starts_plain_operand(tok_.kind) || (jsx_ && at(Tok::Less))) {
    // No prefix operator, `new`, `super` or `import` can start it: the operand
    // layers would only pass it on to parse_primary().
    // Object literals, the commonest of them, skip parse_primary()'s dispatch.
    left = at(Tok::LBrace) ? parse_object_literal() : parse_primary();
    if (!ends_operand(tok_.kind)) left = parse_call_tail(left, start, false);
    if ((at(Tok::Plus2) || at(Tok::Minus2)) && !tok_.newline_before) left = parse_postfix_update(left, start);
  } else {
    left = parse_unary();
  }
  return parse_assignment_rest(start, left, element, saved_cover);
}

// Returns the test itself if no `?` follows. `start` is where the test began, so the finished node
// covers it.
Expression* Parser::parse_conditional(uint32_t start, Expression* test) {
  if (!at(Tok::Question)) return test;
  advance();
  auto* c = make<ConditionalExpression>(NodeKind::ConditionalExpression, start);
  wrap(c, test);
  c->test = test;
  {
    // Between `?` and `:` an `in` cannot be mistaken for that of a `for` head, so kNoIn is lifted.
    // The last branch is parsed outside this scope and keeps the restriction. It also takes in a
    // further conditional, so `a ? b : c ? d : e` groups to the right.
    CtxScope scope(*this, kConditionalConsequent, kNoIn);
    c->consequent = parse_assignment();
  }
  expect(Tok::Colon);
  c->alternate = parse_assignment();
  return finish(c);
}

// Reads operators that bind tighter than min_prec and builds the tree from the left. In `a + b * c
// - d`, `+` reads its right side with the additive level as the bound; there `*` is higher and is
// taken, while `-` is equal and stops. The sum is then the left side of `-`, giving `(a + (b * c))
// - d`.
Expression* Parser::parse_binary(int min_prec, Expression* left, uint32_t start) {
  uint32_t chain = 0;
  for (;;) {
    // `>` arrives alone so that nested type lists can be closed one at a time. In an expression it
    // may be the start of `>>`, `>=` or `>>>`. This also joins `>>=`, which has level 0, ends the
    // loop and is then seen by parse_assignment_rest() as an assignment operator.
    if (at(Tok::Greater)) lex_.rescan_greater(tok_);
    int prec = token_precedence(tok_.kind);
    // After a line break, `as` or `satisfies` is an ordinary name that begins the next statement.
    const bool type_op = ts_ && (at_contextual(Tok::As) || at_contextual(Tok::Satisfies)) && !tok_.newline_before;
    if (type_op) prec = level(Precedence::Relational);
    // In `for (x in y)` the `in` belongs to the loop, so it must end the expression `x`.
    if (at(Tok::In) && has(kNoIn)) prec = 0;
    if (prec == 0 || prec <= min_prec) {
      // `**` is right-associative: an equal precedence continues on the right.
      if (!(prec == level(Precedence::Exponential) && min_prec == prec)) break;
    }
    // Operators of one level are joined by this loop without recursion, but each makes the tree
    // one level deeper on the left. The count applies the depth limit to input such as `a + a +
    // a`.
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
    // Made before its right operand, so that only the left one moves behind it in the node order.
    Expression* e = begin_binary(op, left, start);
    const uint32_t right_start = tok_.start;
    Expression* right;
    // Passing prec - 1 lets a following `**` be taken on the right, so `a ** b ** c` is `a ** (b
    // ** c)`. Lower operators have at most that level and still stop. This recursion grows with
    // the input and needs its own Nest; with other operators the bound rises at each step, so the
    // number of levels limits it.
    if (op == Tok::Star2) {
      Nest nest(*this);
      right = parse_binary(prec - 1, parse_unary(), right_start);
    } else {
      right = parse_binary(prec, parse_unary(), right_start);
    }
    left = end_binary(e, right, start);
  }
  return left;
}

// Reads `as T` or `satisfies T` after an expression. The right side is a type, so the usual pair
// of begin_binary() and end_binary() does not apply; the loop in parse_binary() goes on
// afterwards, which allows `x as A as B`.
Expression* Parser::parse_type_operator_rest(Expression* left, uint32_t start) {
  const bool is_as = at(Tok::As);
  advance();
  TSType* type;
  // `const` is a keyword and no type name, so `as const` is stored by hand as a reference to a
  // type named `const`. It has no such meaning after `satisfies`.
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

// Makes the node for a binary operator with only its left side. The right side is missing until
// end_binary() is called with the same node, so nothing should read it in between. The operator
// decides the kind: logical, `#x in y`, or ordinary binary.
Expression* Parser::begin_binary(Tok op, Expression* left, uint32_t start) {
  if (op == Tok::Pipe2 || op == Tok::Amp2 || op == Tok::Question2) {
    auto* e = make<LogicalExpression>(NodeKind::LogicalExpression, start);
    wrap(e, left);
    e->left = left;
    e->logical_operator = op == Tok::Pipe2  ? LogicalOperator::Or
                          : op == Tok::Amp2 ? LogicalOperator::And
                                            : LogicalOperator::Coalesce;
    return e;
  }
  // parse_binary() has already reported a private name before other operators, so this node stores
  // no operator: it stands for `in`.
  if (left->kind == NodeKind::PrivateIdentifier) {
    auto* e = make<PrivateInExpression>(NodeKind::PrivateInExpression, start);
    wrap(e, left);
    e->left = cast<PrivateIdentifier>(left);
    return e;
  }
  auto* e = make<BinaryExpression>(NodeKind::BinaryExpression, start);
  wrap(e, left);
  e->left = left;
  e->binary_operator = binary_operator(op);
  return e;
}

// Fills in the right side and finishes the node that begin_binary() made. The cases follow the
// three kinds made there, so a new kind must be added in both places.
Expression* Parser::end_binary(Expression* e, Expression* right, uint32_t start) {
  // In `1 + #x in y`, `+` binds tighter than `in`, so `#x` ends up alone as the right side of the
  // sum, where a private name has no value.
  if (right->kind == NodeKind::PrivateIdentifier) report_node(right, "Unexpected private name");
  if (auto* logical = dyn_cast<LogicalExpression>(e)) {
    logical->right = right;
    const bool coalesce = logical->logical_operator == LogicalOperator::Coalesce;
    for (const Node* side : {static_cast<const Node*>(logical->left), static_cast<const Node*>(right)}) {
      if (side->kind == NodeKind::LogicalExpression &&
          coalesce != (cast<LogicalExpression>(side)->logical_operator == LogicalOperator::Coalesce)) {
        report(start, prev_end_, "`??` cannot be mixed with `||` or `&&` without parentheses");
        break;
      }
    }
    return finish(logical);
  }
  if (auto* in = dyn_cast<PrivateInExpression>(e)) {
    in->right = right;
    return finish(in);
  }
  auto* binary = cast<BinaryExpression>(e);
  binary->right = right;
  return finish(binary);
}

Expression* Parser::parse_unary() {
  // Most operands start with no operator: they go on before this function's
  // frame is set up, by a jump.
  if (!may_start_with_operator(tok_.kind)) return parse_update_or_lhs();
  return parse_unary_operator();
}

// Reads a prefix operator with its operand. Some tokens are operators only in certain contexts,
// such as `await` outside an async function or `<` when JSX is on; these match no branch and go on
// to parse_update_or_lhs() as ordinary operands.
Expression* Parser::parse_unary_operator() {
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
    // The operand is read at the unary level, so operators may be stacked, as in `!!a`, and `-a *
    // b` means `(-a) * b`.
    e->argument = parse_unary();
    if (op == UnaryOperator::Delete) {
      // Parentheses do not change what is deleted: `delete (x)` is judged like `delete x`.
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
    // Reading a unary operand accepts too much at first: `++-a` is parsed and then reported,
    // because `-a` is no assignment target.
    e->argument = parse_unary();
    if (!is_simple_assignment_target(e->argument)) {
      report_node(e->argument, "Invalid target of an increment or decrement");
    } else {
      to_assignment_target(e->argument, false);
    }
    return finish(e);
  }
  // Without kAwait the word may be an ordinary name, except in a class static block, where the
  // next test stops with an error.
  if (at(Tok::Await) && has(kAwait)) {
    Nest nest(*this);
    return parse_await(start);
  }
  if (at(Tok::Await) && has(kStaticBlock)) fail(tok_.start, tok_.end, "`await` is not allowed in class static blocks");
  // With JSX on, `<` opens an element instead, so assertions exist only without it. split_less()
  // divides a `<<` so that its first half opens the assertion and the second half stays for the
  // type.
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
  // Checked after advance(), when prev_end_ is the end of `await`, so the report covers the word
  // itself.
  if (has(kAsyncArrowParams)) report(start, prev_end_, "`await` is not allowed in parameters");
  auto* e = make<AwaitExpression>(NodeKind::AwaitExpression, start);
  e->argument = parse_unary();
  return finish(e);
}

// Reads `yield`, `yield x` or `yield* x`. The argument has to begin on the same line; after a line
// break, `yield` stands alone and the next line is separate. In `(yield)` or `[yield, 1]` the
// following token cannot begin an expression, so there is no argument either.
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
  if ((at(Tok::Plus2) || at(Tok::Minus2)) && !tok_.newline_before) return parse_postfix_update(e, start);
  return e;
}

// Wraps an operand in a postfix `++` or `--`. The callers have checked that one of the two is the
// current token and that no line break precedes it.
Expression* Parser::parse_postfix_update(Expression* e, uint32_t start) {
  if (!is_simple_assignment_target(e)) {
    report_node(e, "Invalid target of an increment or decrement");
  } else {
    to_assignment_target(e, false);
  }
  auto* u = make<UpdateExpression>(NodeKind::UpdateExpression, start);
  wrap(u, e);
  // The operator is taken from the current token, so this must come before advance().
  u->update_operator = at(Tok::Plus2) ? UpdateOperator::Increment : UpdateOperator::Decrement;
  u->argument = e;
  advance();
  return finish(u);
}

// Reads an operand together with its members and calls. parse_new() comes back with its own
// arguments included, so in `new A(1).b` the tail adds `.b` to the finished `new` expression.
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
  if (ends_operand(tok_.kind)) return e;
  return parse_call_tail(e, start, false);
}

// Checks `super` by the token that follows it, but makes a node for the word alone; the caller's
// call tail then builds the call or member around it. `super?.x` fails here, since `?.` is not
// among the accepted tokens.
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

// Reads `import.meta`, `import.source(x)` or `import.defer(x)`, and `import(x)`. The token must be
// `import`; `start` is passed in because it is consumed first.
Expression* Parser::parse_import_expression(uint32_t start) {
  advance();  // import
  if (at(Tok::Dot)) {
    advance();
    if (at_contextual(Tok::Meta)) {
      if (!has(kModuleGoal) && !ts_) report(start, tok_.end, "`import.meta` is only valid in a module");
      saw_module_syntax_ = true;
      auto* m = make<MetaProperty>(NodeKind::MetaProperty, start);
      m->meta = make<Identifier>(NodeKind::IdentifierName, start);
      // The word has been consumed by now, so its node is built by hand: `import` has six letters
      // and ends at start + 6.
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
      // This form takes one argument. A comma after it is skipped, but a second argument would
      // fail at the `)`.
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
  // The options are optional, and a trailing comma is accepted after either argument: `import(a,)`
  // leaves options unset, `import(a, b,)` sets them.
  if (eat(Tok::Comma) && !at(Tok::RParen)) {
    e->options = parse_assignment();
    eat(Tok::Comma);
  }
  expect(Tok::RParen);
  return finish(e);
}

// Reads `new.target` or a `new` expression. The callee is read without calls, so the first `(`
// supplies the arguments of this `new`. In `new new X(1)(2)` the inner call of this method takes
// `(1)` and the outer one takes `(2)`.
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
    // As for `import`, the node for `new` is built after the word was consumed; three letters end
    // at start + 3.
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
    // One token of lookahead separates `new super()` from `new super.x()`, which is an ordinary
    // member as callee.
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
  // Null when `<` turns out to be a comparison, as in `new A < b`; the token then stays for
  // parse_binary().
  if (ts_ && (at(Tok::Less) || at(Tok::Shl))) n->type_arguments = try_parse_type_arguments_in_expression();
  if (at(Tok::LParen)) parse_arguments(n->arguments);
  if (at(Tok::QuestionDot)) fail(tok_.start, tok_.end, "An optional chain cannot follow a `new` expression");
  return finish(n);
}

// Reads an argument list with both parentheses. The loop tests for `)` again after a separator, so
// `f(a,)` has one argument. Inside, `in` is allowed again even in the head of a `for`.
inline void Parser::take_arguments(List<Node>& out) {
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

// The shared out-of-line copy of take_arguments(); the plain call in take_call_tail() uses the
// inline body.
void Parser::parse_arguments(List<Node>& out) { take_arguments(out); }


// Likewise the shared copy of take_call_tail(), which parse_name_chain() uses inline.
Expression* Parser::parse_call_tail(Expression* expr, uint32_t start, bool no_call) {
  return take_call_tail(expr, start, no_call);
}


// The lexer first reads `/` or `/=` as an operator. Where an operand is expected it can only begin
// a regular expression, so the token is read again from there. Afterwards value holds the pattern
// and raw the flags; both must be copied before advance() replaces the token.
Expression* Parser::parse_regex() {
  lex_.rescan_regex(tok_);
  auto* r = make<RegExpLiteral>(NodeKind::RegExpLiteral, tok_.start);
  r->pattern = tok_.value;
  r->flags = tok_.raw;
  r->end = tok_.end;
  advance();
  return r;
}

// Reads one operand without what follows it. Tokens with a fixed meaning are handled in the
// switch; those that leave it may still be names, such as contextual keywords, and are tried as
// identifiers before the error reports at the end.
Expression* Parser::parse_primary() {
  // A plain name, the commonest operand, before this function's frame is set up.
  if (tok_.kind == Tok::Identifier) return parse_identifier_reference();
  const uint32_t start = tok_.start;
  switch (tok_.kind) {
    case Tok::This: {
      advance();
      return finish(make<ThisExpression>(NodeKind::ThisExpression, start));
    }
    case Tok::Null: advance(); return finish(make<NullLiteral>(NodeKind::NullLiteral, start));
    case Tok::True:
    case Tok::False: {
      auto* b = make<BooleanLiteral>(NodeKind::BooleanLiteral, start);
      // Reads the token's kind, so it has to happen before advance().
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
    case Tok::TemplateHead: return parse_template(false);
    case Tok::Slash:
    case Tok::SlashEq: return parse_regex();
    case Tok::LBracket: return parse_array_literal();
    case Tok::LBrace: return parse_object_literal();
    case Tok::LParen: return parse_paren_expression();
    case Tok::Function: return parse_function_expression(start, false);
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
      // A private name can stand alone only as the left side of `#x in obj`; begin_binary() turns
      // it into a PrivateInExpression. Elsewhere it comes after `.` and is read by
      // take_call_tail().
      if (peek().kind == Tok::In) {
        auto* p = make<PrivateIdentifier>(NodeKind::PrivateIdentifier, start);
        p->name = tok_.value;
        advance();
        return finish(p);
      }
      // fail() does not return, so control does not run on into the next case.
      fail(tok_.start, tok_.end, "A private name can only be used after `.` or before `in`");
    case Tok::Async:
      if (!tok_.escaped) {
        const Ahead n = peek();
        // After a line break, `async` is a name and `function` begins a new statement.
        if (n.kind == Tok::Function && !n.newline_before) {
          advance();
          return parse_function_expression(start, true);
        }
      }
      break;
    case Tok::New: return parse_new();
    case Tok::Super: return parse_super();
    case Tok::Import: return parse_import_expression(start);
    default: break;
  }
  if (at_identifier()) {
    if (at(Tok::Let) && has(kStrict)) fail(tok_.start, tok_.end, "`let` is a reserved word in strict mode");
    return parse_identifier_reference();
  }
  if (is_keyword(tok_.kind) && tok_.escaped) fail(tok_.start, tok_.end, "Keywords cannot contain escape characters");
  if (is_keyword(tok_.kind)) check_identifier(tok_, false);
  // Reached only if check_identifier() returned without failing. It does not return either, which
  // is why no value follows.
  fail_unexpected();
}

// Reads a parenthesized expression. parse_full_assignment() has tried it as arrow parameters
// before, so an empty `()` is an error here. Without preserve_parens the inner expression is
// returned bare; callers hold the start of the `(` themselves, so `(a).b` still begins there.
Expression* Parser::parse_paren_expression() {
  Nest nest(*this);
  const uint32_t start = tok_.start;
  expect(Tok::LParen);
  // Inside parentheses neither `in` nor `:` can be taken for part of an enclosing `for` head or
  // conditional, so both flags are cleared.
  CtxScope c(*this, 0, kNoIn | kConditionalConsequent);
  if (at(Tok::RParen)) fail(tok_.start, tok_.end, "Expected an expression inside the parentheses");
  if (!options_.preserve_parens) {
    Expression* e = parse_expression();
    expect(Tok::RParen);
    return e;
  }
  // Made before its expression, so that the node order needs no shift of a
  // subtree that may be a whole JSX body.
  auto* p = make<ParenthesizedExpression>(NodeKind::ParenthesizedExpression, start);
  p->expression = parse_expression();
  expect(Tok::RParen);
  return finish(p);
}

Expression* Parser::parse_array_literal() {
  Nest nest(*this);
  auto* a = make<ArrayExpression>(NodeKind::ArrayExpression, tok_.start);
  advance();
  CtxScope c(*this, 0, kNoIn);
  const size_t m = mark();
  while (!at(Tok::RBracket)) {
    // A comma where an element could begin is a hole. It consumes its own comma and expects no
    // separator. For `[a,,]`, `a` takes the first comma as its separator, the second one becomes a
    // hole, and the list has two entries.
    if (at(Tok::Comma)) {
      auto* hole = make<Elision>(NodeKind::Elision, tok_.start);
      scratch_.push_back(hole);
      advance();
      continue;
    }
    if (at(Tok::Ellipsis)) {
      auto* s = make<SpreadElement>(NodeKind::SpreadElement, tok_.start);
      advance();
      // Set directly before parse_assignment(), which consumes it. An array rest may hold a
      // pattern, so in `[...{a = 1}] = x` the pending error must survive until the `=` is seen.
      element_context_ = true;
      s->argument = parse_assignment();
      scratch_.push_back(finish(s));
      // Allowed in a literal, but not if it becomes a pattern; to_rest_element() looks the
      // position up.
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
  advance_to_property_key();
  CtxScope c(*this, 0, kNoIn);
  const size_t m = mark();
  bool proto = false;
  while (!at(Tok::RBrace)) {
    Node* member;
    bool is_proto;
    // Fast path for `name: value`, which also settles that `get: 1` or `async: 1` are ordinary
    // keys. If something other than spaces precedes the `:`, parse_object_member() reads the
    // property with the same result.
    if (is_identifier_name(tok_.kind) && next_byte() == ':') {
      is_proto = tok_.value == "__proto__";
      member = parse_named_property();
    } else {
      member = parse_object_member();
      auto* p = dyn_cast<ObjectProperty>(member);
      // Only the form `__proto__: x`, with a name or a string as key, sets the prototype. Computed
      // keys, shorthands, methods and accessors of that name do not count as duplicates.
      is_proto = p && !p->computed && !p->shorthand && !p->method && p->property_kind == PropertyKind::Init &&
                 ((p->key->kind == NodeKind::IdentifierName && cast<Identifier>(p->key)->name == "__proto__") ||
                  (p->key->kind == NodeKind::StringLiteral && cast<StringLiteral>(p->key)->value == "__proto__"));
    }
    if (is_proto) {
      // Two `__proto__: x` are an error unless the literal becomes a pattern.
      if (proto && cover_init_start_ == kNoId) {
        const Node* key = cast<ObjectProperty>(member)->key;
        cover_init_start_ = key->start;
        cover_init_end_ = key->end;
        cover_message_ = "Duplicate `__proto__` property in an object literal";
      }
      proto = true;
    }
    scratch_.push_back(member);
    if (!at(Tok::RBrace)) {
      if (!at(Tok::Comma)) fail_separator(Tok::RBrace);
      advance_to_property_key();
      if (member->kind == NodeKind::SpreadElement) trailing_comma_spreads_.insert(member->start);
    }
  }
  o->properties = take_list<Node>(m);
  expect(Tok::RBrace);
  return finish(o);
}

// Reads a property name and sets `computed` in every case. For `[x]` the result is the expression
// between the brackets, so the flag is what tells `[a]` from `a`. The current token afterwards is
// the one behind the key.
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

inline Expression* Parser::parse_nested_object() {
  // parse_literal_operand() for a value that is an object literal, mostly
  // the whole value: its parent keeps what may still make it a pattern.
  Nest nest(*this);
  const uint32_t start = tok_.start;
  element_context_ = false;
  CtxScope ctx(*this, 0, kConditionalConsequent);
  const uint32_t saved_cover = cover_init_start_;
  cover_init_start_ = kNoId;
  Expression* value = parse_object_literal();
  // The value ends here, so it can go to the parent unconverted, with its pending error kept as in
  // parse_assignment_rest(). Other tokens, as in `{ a: { b } = c }` or `{ a: {}.b }`, need the
  // complete tail.
  if (at(Tok::Comma) || at(Tok::RBrace)) [[likely]] {
    if (saved_cover != kNoId) cover_init_start_ = saved_cover;
    return value;
  }
  return finish_literal_operand(start, value, saved_cover);
}

Expression* Parser::finish_literal_operand(uint32_t start, Expression* left, uint32_t saved_cover) {
  // `element` is true because the literal is the value of a property and may become part of the
  // parent's pattern.
  return literal_operand_tail(start, left, true, saved_cover);
}

// Reads `name: value`. The caller must have seen a name as the current token and a `:` behind it,
// since the colon is skipped without a test. The key is made first, while tok_ still holds the
// name.
inline Node* Parser::parse_named_property() {
  auto* p = make<ObjectProperty>(NodeKind::ObjectProperty, tok_.start);
  p->key = make_identifier(NodeKind::IdentifierName, tok_);
  // The caller saw the `:` after spaces at most; mostly it comes right after the name.
  if (right_after_token(':')) {
    advance_onto(Tok::Colon);
  } else {
    advance();
  }
  advance();  // :
  // Mostly a string or a name, as parse_assignment() would read it, without its call.
  unsigned char c;
  size_t next;
  if (at_plain_operand(c, next)) {
    p->value = take_plain_operand(c, next);
    return finish(p);
  }
  if (at(Tok::LBrace) && !tokens_) {
    p->value = parse_nested_object();
    return finish(p);
  }
  element_context_ = true;
  p->value = parse_assignment();
  return finish(p);
}

// Reads any member of an object literal: a spread, a method, an accessor, `key: value` or a
// shorthand. Words such as `async` and `get` count as modifiers only if a property name follows,
// so the method first settles the modifiers, then reads the key and lets the next token decide the
// form.
Node* Parser::parse_object_member() {
  const uint32_t start = tok_.start;
  if (at(Tok::Ellipsis)) {
    auto* s = make<SpreadElement>(NodeKind::SpreadElement, start);
    advance();
    // element_context_ is not set here, unlike in arrays: an object rest must be a simple target,
    // so a literal after `...` can never become a pattern.
    s->argument = parse_assignment();
    return finish(s);
  }
  bool is_async = false;
  bool generator = false;
  PropertyKind kind = PropertyKind::Init;
  // Separates `{ async f() {} }` and `{ async *f() {} }` from `{ async }`, `{ async: 1 }` and `{
  // async() {} }`, where `async` is the key itself.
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
  // After `async` or `*`, the word `get` is the name of the method, as in `{ async get() {} }`. In
  // `{ get() {} }` a `(` follows, which begins no property name, so it is a name there too.
  if (!is_async && !generator && (at_contextual(Tok::Get) || at_contextual(Tok::Set))) {
    const Ahead n = peek();
    if (is_property_name_start(n)) {
      kind = at(Tok::Get) ? PropertyKind::Get : PropertyKind::Set;
      advance();
    }
  }
  auto* p = make<ObjectProperty>(NodeKind::ObjectProperty, start);
  p->property_kind = kind;
  // Copied because parse_property_key() moves on. A shorthand is a key and a variable reference at
  // once, and the checks for reserved words and escapes below need its token.
  const Token key_tok = tok_;
  p->key = parse_property_key(p->computed, false);
  if (at(Tok::LParen) || (ts_ && at(Tok::Less))) {
    p->method = kind == PropertyKind::Init;
    uint32_t flags = kFnMethod;
    if (is_async) flags |= kFnAsync;
    if (generator) flags |= kFnGenerator;
    if (kind == PropertyKind::Get) flags |= kFnGetter;
    if (kind == PropertyKind::Set) flags |= kFnSetter;
    // The function begins at its parameter list or type parameters, while the property begins at
    // the first modifier or the key.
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
  // Key and value need separate nodes: the key stays an IdentifierName while the copy becomes an
  // IdentifierReference.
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
    // Noted after the default value was read, so that the range covers it. For `{ a = 1 }` at
    // position 0 the range is 2 to 7. The note is dropped if the literal becomes a pattern, and
    // otherwise reported by check_cover_init().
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

// Reads template literals and, with `types` set, the templates of the type syntax, whose
// substitutions are types. The current token must be a complete template or the head of one.
TemplateLiteral* Parser::parse_template_parts(bool tagged, bool types) {
  auto* t = make<TemplateLiteral>(NodeKind::TemplateLiteral, tok_.start);
  // Quasis and substitutions alternate in scratch_ and are split at the end.
  const size_t m = mark();
  auto quasi = [&](bool tail) {
    const bool closes = tok_.kind == Tok::NoSubstitutionTemplate || tok_.kind == Tok::TemplateTail;
    // The element leaves out the delimiters: one character in front, a backtick or `}`, and behind
    // it either a backtick or the two of `${`. In `ab${x}c` between backticks, the head token
    // covers 0 to 5 and its element 1 to 3; the tail covers 6 to 9 and its element 7 to 8.
    auto* q = make<TemplateElement>(NodeKind::TemplateElement, tok_.start + 1);
    uint32_t end = tok_.end - (closes ? 1 : 2);
    if (closes) {
      // An unterminated template has no closing "`".
      const std::string_view text = lex_.text();
      const size_t last = tok_.end - options_.base_offset - 1;
      if (tok_.end == tok_.start + 1 || last >= text.size() || text[last] != '`') end = tok_.end;
    }
    // Keeps the element from ending before it starts when the template is cut off.
    q->end = end < q->start ? q->start : end;
    q->raw = tok_.raw;
    q->cooked = tok_.value;
    // An invalid escape leaves the element without a cooked value. That is allowed in a tagged
    // template, whose tag can read the raw text; elsewhere it is reported.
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
      // The lexer has read `}` as a closing brace. It must be read again as the continuation of
      // the template before anything advances, or the text behind it would be split into ordinary
      // tokens.
      lex_.rescan_template_continuation(tok_);
      if (at(Tok::TemplateTail)) {
        quasi(true);
        advance();
        break;
      }
      quasi(false);
    }
  }
  // Text comes first and last, so there is one more quasi than substitutions. With two
  // substitutions n is 5 and quasis is 3: entries 0, 2 and 4 go to q, 1 and 3 to e.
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
  // take_list() is not used for the two interleaved lists, so the entries must be removed from
  // scratch_ by hand, or the enclosing list would pick them up.
  scratch_.resize(m);
  t->quasis = List<TemplateElement>(reinterpret_cast<TemplateElement* const*>(q), quasis);
  t->expressions = List<Expression>(e, n - quasis);
  return finish(t);
}

bool Parser::tsx_arrow_candidate_from_tokens() {
  // Two tokens settle an element, the common case; a third and fourth are read only when needed.
  Tok ahead[4];
  peek_kinds(ahead, 2);
  if (ahead[0] == Tok::Const || ahead[1] == Tok::Extends) peek_kinds(ahead, 4);
  // A leading `const` shifts the name by one place. The array is uninitialized beyond what was
  // read: ahead[i + 2] is used only after `extends`, and in that case four tokens were read.
  const int i = ahead[0] == Tok::Const ? 1 : 0;
  if (ahead[i] == Tok::Identifier || is_keyword(ahead[i])) {
    if (ahead[i + 1] == Tok::Comma || ahead[i + 1] == Tok::Eq) return true;
    if (ahead[i + 1] == Tok::Extends) {
      const Tok fourth = ahead[i + 2];
      // `extends` may also be an attribute of an element: `<T extends>`, `<T extends={x}>` and `<T
      // extends/>` are JSX, while another token after it begins a constraint.
      return fourth != Tok::Eq && fourth != Tok::Greater && fourth != Tok::Slash;
    }
  }
  return false;
}

bool Parser::can_follow_type_arguments_in_expression() const {
  // Judges the token after a closing `>` to decide between type arguments and two comparisons. `+`
  // and `-` must be handled in this switch, because the test below would take them for binary
  // operators and answer yes.
  switch (tok_.kind) {
    case Tok::LParen:
    case Tok::NoSubstitutionTemplate:
    case Tok::TemplateHead: return true;
    // `f < T > +x` and `a < b > c` compare; `<` and `>` never follow a type list.
    case Tok::Less:
    case Tok::Greater:
    case Tok::Plus:
    case Tok::Minus: return false;
    default: break;
  }
  const bool binary = token_precedence(tok_.kind) > 0 || ((at(Tok::As) || at(Tok::Satisfies)) && !tok_.escaped);
  // In `a < b > c` the name `c` begins an expression on the same line, so the answer is no and the
  // text is a comparison. In `f<T>;` or `f<T> && x` no operand follows, so `<T>` can only be a
  // type list.
  return tok_.newline_before || binary || !starts_expression(tok_.kind);
}

}  // namespace korvo::js::detail
