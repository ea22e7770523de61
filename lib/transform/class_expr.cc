/*
 * Works on a small tree of class strings, conditionals and concatenations: it finds the tokens
 * that the leaves share, moves them to the front, removes empty texts and prints the result as
 * JavaScript. Hoisting reads all parts first, then strips the shared tokens from them, which can
 * leave empty texts behind; simplifying is a separate pass that clears those away. The printer
 * decides part by part where the separating space goes, since a part may turn out empty. The last
 * function stands apart: it walks an evaluated value, not the tree.
 */
#include "lib/transform/class_expr.h"

#include <algorithm>
#include <optional>

#include "absl/container/flat_hash_set.h"

#include "lib/shared/json.h"
#include "lib/shared/limits.h"
#include "lib/shared/str_cat.h"
#include "lib/shared/text.h"
#include "lib/shared/utf8.h"

namespace korvo::transform {
namespace {

// Runs of characters that are not Unicode white space.
std::vector<std::string_view> class_tokens(std::string_view text) {
  std::vector<std::string_view> out;
  size_t i = 0;
  size_t token_start = std::string_view::npos;
  while (i < text.size()) {
    // The decoder moves i past the character, so its first byte is saved here: a token ends just
    // before the white space that closes it, however many bytes that takes.
    const size_t at = i;
    bool valid = true;
    const char32_t c = utf8_decode(text, i, valid);
    if (is_unicode_whitespace(c)) {
      if (token_start != std::string_view::npos) out.push_back(text.substr(token_start, at - token_start));
      token_start = std::string_view::npos;
    } else if (token_start == std::string_view::npos) {
      token_start = at;
    }
  }
  if (token_start != std::string_view::npos) out.push_back(text.substr(token_start));
  return out;
}

using TokenSet = absl::flat_hash_set<std::string_view>;

// Intersects the tokens of the leaves it is shown and keeps its state between calls to walk. The
// first leaf fills common and sets its order; later leaves can only remove from it. Once it is
// empty, stop makes further walks return at once. Leaves "s x" and "s y" take common from [s, x]
// to [s].
struct CommonWalk {
  std::optional<std::vector<std::string>> common;
  bool stop = false;
  bool seen_leaf = false;

  void walk(const ClassExpr& e) {
    if (stop) return;
    if (const ClassText* t = e.as_text()) {
      const std::vector<std::string_view> tokens = class_tokens(t->classes);
      seen_leaf = true;
      if (!common) {
        common.emplace(tokens.begin(), tokens.end());
      } else {
        const TokenSet present(tokens.begin(), tokens.end());
        std::erase_if(*common, [&](const std::string& token) { return !present.contains(token); });
      }
      if (common->empty()) stop = true;
    } else if (const ClassCond* c = e.as_cond()) {
      walk(*c->consequent);
      walk(*c->alternate);
    } else {
      for (const ClassExpr& part : e.as_concat()->parts) walk(part);
    }
  }
};

// White space between the remaining tokens becomes single spaces. The tokens in kept are views
// into t->classes, so join has to finish the new string before the assignment replaces the old
// one.
void strip_class_tokens(ClassExpr& e, const TokenSet& common) {
  if (auto* t = std::get_if<ClassText>(&e.v)) {
    std::vector<std::string_view> kept;
    for (std::string_view token : class_tokens(t->classes)) {
      if (!common.contains(token)) kept.push_back(token);
    }
    t->classes = join(kept, " ");
  } else if (auto* c = std::get_if<ClassCond>(&e.v)) {
    strip_class_tokens(*c->consequent, common);
    strip_class_tokens(*c->alternate, common);
  } else {
    for (ClassExpr& part : std::get<ClassConcat>(e.v).parts) strip_class_tokens(part, common);
  }
}

// Tells whether some text inside is empty, not whether the whole can be: "a" with c ? "x" : ""
// counts too. That suits the printer, because prefix_class_space then gives " a" + (c ? " x" :
// ""), which is right for both values of c.
bool can_be_empty(const ClassExpr& e) {
  if (const ClassText* t = e.as_text()) return t->classes.empty();
  if (const ClassCond* c = e.as_cond()) return can_be_empty(*c->consequent) || can_be_empty(*c->alternate);
  const auto& parts = e.as_concat()->parts;
  return std::any_of(parts.begin(), parts.end(), [](const ClassExpr& p) { return can_be_empty(p); });
}

// The same expression with one space before its first class.
ClassExpr prefix_class_space(const ClassExpr& e) {
  if (const ClassText* t = e.as_text()) return ClassExpr::text(t->classes.empty() ? "" : " " + t->classes);
  if (const ClassCond* c = e.as_cond()) {
    return make_cond(c->test, prefix_class_space(*c->consequent), prefix_class_space(*c->alternate));
  }
  std::vector<ClassExpr> parts;
  const auto& source = e.as_concat()->parts;
  for (size_t i = 0; i < source.size(); ++i) {
    parts.push_back(i == 0 ? prefix_class_space(source[i]) : clone_class_expr(source[i]));
  }
  return ClassExpr::concat(std::move(parts));
}

void print(const ClassExpr& e, std::string& out);

// A conditional binds looser than "+", so without the parentheses the operands before it would
// become part of its test.
void print_operand(const ClassExpr& e, std::string& out) {
  if (const ClassText* t = e.as_text()) {
    append_json_string(out, t->classes);
    return;
  }
  out.push_back('(');
  print(e, out);
  out.push_back(')');
}

void print(const ClassExpr& e, std::string& out) {
  if (const ClassText* t = e.as_text()) {
    append_json_string(out, t->classes);
  } else if (const ClassCond* c = e.as_cond()) {
    out += c->test;
    out += " ? ";
    // The conditional operator groups to the right, so one nested in the alternate reads correctly
    // without parentheses. A concatenation needs none in either branch, as "+" binds tighter.
    if (c->consequent->as_cond()) {
      out.push_back('(');
      print(*c->consequent, out);
      out.push_back(')');
    } else {
      print(*c->consequent, out);
    }
    out += " : ";
    print(*c->alternate, out);
  } else {
    const auto& parts = e.as_concat()->parts;
    for (size_t i = 0; i < parts.size(); ++i) {
      if (i == 0) {
        print_operand(parts[i], out);
      } else if (can_be_empty(parts[i])) {
        out += " + ";
        print_operand(prefix_class_space(parts[i]), out);
      } else {
        out += R"( + " " + )";
        print_operand(parts[i], out);
      }
    }
  }
}

// Records a test before the ranges inside its branches, and an object's dynamic entries before its
// plain properties; callers see this order, so moving a push changes the result. A value past the
// depth limit adds nothing.
void collect(const EvalValue& value, std::vector<Span>& ranges, uint32_t& depth) {
  DepthGuard guard(depth);
  if (guard.exceeded()) return;
  switch (value.kind()) {
    case EvalValue::Kind::Object: {
      const auto& object = *value.get_if<EvalValue::Object>();
      for (const extractor::DynamicEntry& entry : object.dynamic_entries) {
        if (const auto* c = entry.get_if<extractor::DynamicEntry::ConditionalSpread>()) {
          ranges.push_back(c->test_span);
          collect(c->consequent, ranges, depth);
          collect(c->alternate, ranges, depth);
        } else if (const auto* g = entry.get_if<extractor::DynamicEntry::GuardedSpread>()) {
          ranges.push_back(g->test_span);
          collect(g->value, ranges, depth);
        }
      }
      for (const extractor::EvalProperty& p : object.properties) collect(p.value, ranges, depth);
      break;
    }
    case EvalValue::Kind::Array:
      for (const EvalValue& item : value.get_if<EvalValue::Array>()->elements) collect(item, ranges, depth);
      break;
    case EvalValue::Kind::Alternatives:
      for (const EvalValue& item : value.get_if<EvalValue::Alternatives>()->values) collect(item, ranges, depth);
      break;
    case EvalValue::Kind::Conditional: {
      const auto& c = *value.get_if<EvalValue::Conditional>();
      ranges.push_back(c.test_span);
      collect(*c.consequent, ranges, depth);
      collect(*c.alternate, ranges, depth);
      break;
    }
    case EvalValue::Kind::Guarded: {
      const auto& g = *value.get_if<EvalValue::Guarded>();
      ranges.push_back(g.test_span);
      collect(*g.value, ranges, depth);
      break;
    }
    default: break;
  }
}

}  // namespace

// The branches are held by unique_ptr, which makes ClassExpr movable but not copyable, so a copy
// has to rebuild the tree.
ClassExpr clone_class_expr(const ClassExpr& e) {
  if (const ClassText* t = e.as_text()) return ClassExpr::text(t->classes);
  if (const ClassCond* c = e.as_cond()) {
    return make_cond(c->test, clone_class_expr(*c->consequent), clone_class_expr(*c->alternate));
  }
  std::vector<ClassExpr> parts;
  for (const ClassExpr& part : e.as_concat()->parts) parts.push_back(clone_class_expr(part));
  return ClassExpr::concat(std::move(parts));
}

ClassExpr make_cond(std::string test, ClassExpr consequent, ClassExpr alternate) {
  return ClassExpr{ClassCond{std::move(test), std::make_unique<ClassExpr>(std::move(consequent)),
                             std::make_unique<ClassExpr>(std::move(alternate))}};
}

// Needs two passes, since no token is known to be shared until the last leaf is read.
ClassExpr hoist_common_classes(std::vector<ClassExpr> parts) {
  CommonWalk walk;
  for (const ClassExpr& part : parts) {
    if (walk.stop) break;
    walk.walk(part);
  }
  // With nothing shared, or no leaf at all, the parts go back untouched, and a single part comes
  // back bare, not wrapped in a concatenation.
  if (walk.stop || !walk.seen_leaf) {
    if (parts.size() == 1) return std::move(parts[0]);
    return ClassExpr::concat(std::move(parts));
  }
  // These views point into walk.common, not into the parts, so they stay valid while the loop
  // below rewrites the leaves.
  const std::vector<std::string_view> common(walk.common->begin(), walk.common->end());
  const TokenSet common_set(common.begin(), common.end());
  std::vector<ClassExpr> out;
  out.reserve(parts.size() + 1);
  out.push_back(ClassExpr::text(join(common, " ")));
  for (ClassExpr& part : parts) {
    strip_class_tokens(part, common_set);
    out.push_back(std::move(part));
  }
  return ClassExpr::concat(std::move(out));
}

// Works from the leaves up: a nested concatenation of empty texts has already become an empty text
// when its parent looks at it, and is dropped there too. A conditional is kept even when both its
// branches are empty.
ClassExpr simplify_class_expr(ClassExpr e) {
  if (auto* c = std::get_if<ClassCond>(&e.v)) {
    *c->consequent = simplify_class_expr(std::move(*c->consequent));
    *c->alternate = simplify_class_expr(std::move(*c->alternate));
    return e;
  }
  if (auto* concat = std::get_if<ClassConcat>(&e.v)) {
    std::vector<ClassExpr> kept;
    for (ClassExpr& part : concat->parts) {
      ClassExpr simple = simplify_class_expr(std::move(part));
      if (const ClassText* t = simple.as_text(); t && t->classes.empty()) continue;
      kept.push_back(std::move(simple));
    }
    if (kept.empty()) return ClassExpr::text("");
    if (kept.size() == 1) return std::move(kept[0]);
    return ClassExpr::concat(std::move(kept));
  }
  return e;
}

std::string class_expr_to_js(const ClassExpr& e) {
  std::string out;
  print(e, out);
  return out;
}

// A concatenation of one part prints as that operand alone, which is a literal or already in
// parentheses, so it needs no more.
bool needs_parentheses(const ClassExpr& e) {
  if (e.as_cond()) return true;
  const ClassConcat* concat = e.as_concat();
  return concat != nullptr && concat->parts.size() > 1;
}

void collect_test_spans(const EvalValue& value, std::vector<Span>& ranges) {
  uint32_t depth = 0;
  collect(value, ranges, depth);
}

}  // namespace korvo::transform
