/*
 * Answers three questions about a parsed module by reading its tree, without changing it. The
 * export scan and the import check go through the top-level statements, and the import check then
 * goes through the program's list of calls. The insertion offset is worked out from the source
 * text together with the spans of directives, comments and the hashbang. Type-only imports and
 * exports are left out throughout, since they bind no value at run time. The three functions share
 * no state and can be called in any order.
 */
#include "lib/extractor/program_scan.h"

#include <algorithm>

#include "absl/container/flat_hash_set.h"
#include "lib/extractor/ast_util.h"

namespace korvo::extractor {
namespace {

// Every name a binding pattern binds, in source order.
void push_bound_names(const js::Node* pattern, std::vector<std::string>& out) {
  // An explicit stack replaces recursion, so a deeply nested pattern costs heap memory and not
  // native stack.
  std::vector<const js::Node*> stack{pattern};
  while (!stack.empty()) {
    const js::Node* node = stack.back();
    stack.pop_back();
    // A pattern without a rest element still pushes its null rest pointer, which is dropped here.
    if (!node) continue;
    const size_t first = stack.size();
    switch (node->kind) {
      case js::NodeKind::BindingIdentifier:
      case js::NodeKind::IdentifierReference: out.emplace_back(js::cast<js::Identifier>(node)->name); break;
      case js::NodeKind::ObjectPattern: {
        const auto* object = js::cast<js::ObjectPattern>(node);
        for (const js::Node* prop : object->properties) {
          if (const auto* bp = js::dyn_cast<js::BindingProperty>(prop)) stack.push_back(bp->value);
        }
        stack.push_back(object->rest);
        break;
      }
      case js::NodeKind::ArrayPattern: {
        const auto* array = js::cast<js::ArrayPattern>(node);
        for (const js::Node* element : array->elements) stack.push_back(element);
        stack.push_back(array->rest);
        break;
      }
      // Only the target is followed: names inside the default value are read, not bound.
      case js::NodeKind::AssignmentPattern: stack.push_back(js::cast<js::AssignmentPattern>(node)->left); break;
      case js::NodeKind::RestElement: stack.push_back(js::cast<js::RestElement>(node)->argument); break;
      default: break;
    }
    // Children were pushed in source order but pop from the back, so the part added by this node
    // is reversed, leaving waiting siblings below it alone. For `{ b, c: [d] }` the stack becomes
    // null, `[d]`, b; b pops first, then the array, and the names come out as b, d.
    std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(first), stack.end());
  }
}

// A variable declaration can add many names, a function, class or enum at most one, and any other
// declaration adds none.
void push_declared_names(const js::Node* declaration, std::vector<std::string>& out) {
  if (const auto* vars = js::dyn_cast<js::VariableDeclaration>(declaration)) {
    for (const js::VariableDeclarator* d : vars->declarations) push_bound_names(d->id, out);
  } else if (const auto* fn = js::dyn_cast<js::Function>(declaration)) {
    if (fn->id) out.emplace_back(fn->id->name);
  } else if (const auto* cls = js::dyn_cast<js::Class>(declaration)) {
    if (cls->id) out.emplace_back(cls->id->name);
  } else if (const auto* en = js::dyn_cast<js::TSEnumDeclaration>(declaration)) {
    if (en->id) out.emplace_back(en->id->name);
  }
}

// A node without an export name gives an empty string.
std::string name_text(const js::Node* node) { return std::string(module_export_name(node).value_or("")); }

// One line break: CR LF, CR or LF.
uint32_t skip_line_break(std::string_view text, uint32_t pos) {
  // CR LF has to be tested as a pair, or the offset would land between the two characters. Without
  // a break at `pos`, or at the end of the text, `pos` comes back unchanged.
  if (pos < text.size() && text[pos] == '\r') return pos + 1 < text.size() && text[pos + 1] == '\n' ? pos + 2 : pos + 1;
  if (pos < text.size() && text[pos] == '\n') return pos + 1;
  return pos;
}

}  // namespace

ExportScan scan_exports(const js::Program& program) {
  ExportScan out;
  for (const js::Node* statement : program.body) {
    if (const auto* named = js::dyn_cast<js::ExportNamedDeclaration>(statement)) {
      if (named->type_only) continue;
      if (named->declaration) {
        push_declared_names(named->declaration, out.exports);
      } else if (named->source) {
        for (const js::ExportSpecifier* spec : named->specifiers) {
          if (spec->type_only) continue;
          // With a source module the local name is that module's export, so `export { w as "w-x" }
          // from './w'` is stored as "./w", "w", "w-x".
          out.reexports.push_back(
              ReExport{std::string(named->source->value), name_text(spec->local), name_text(spec->exported)});
        }
      } else {
        for (const js::ExportSpecifier* spec : named->specifiers) {
          if (!spec->type_only) out.exports.push_back(name_text(spec->exported));
        }
      }
    } else if (statement->kind == js::NodeKind::ExportDefaultDeclaration) {
      out.exports.emplace_back("default");
    } else if (const auto* all = js::dyn_cast<js::ExportAllDeclaration>(statement)) {
      if (all->type_only || !all->source) continue;
      // `export * as ns` adds the one known name ns, with "*" standing for the whole module. A
      // bare `export *` adds names that can't be known from this file, so just the module
      // specifier is kept.
      if (all->exported)
        out.reexports.push_back(ReExport{std::string(all->source->value), "*", name_text(all->exported)});
      else out.star_reexports.emplace_back(all->source->value);
    }
  }
  return out;
}

ImportInsertion import_insert_offset(const js::Program& program, const ComponentSource& component) {
  const std::string_view text = component.script_text();
  // Offsets are 32 bits wide, so a longer text is clamped rather than wrapped.
  const uint32_t length = text.size() > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(text.size());
  ImportInsertion out;
  if (!program.directives.empty()) {
    uint32_t pos = std::min(program.directives.back()->end, length);
    const auto& comments = program.comments;
    // Steps over blanks and comments that trail the last directive, so that an import is not put
    // in front of them. It stops at a line break, which is stepped over once afterwards, or at the
    // first other character.
    while (pos < length) {
      if (text[pos] == ' ' || text[pos] == '\t') {
        ++pos;
        continue;
      }
      // The binary search relies on comments being sorted by start. Only a comment that begins
      // exactly at `pos` continues the run.
      auto it = std::lower_bound(comments.begin(), comments.end(), pos,
                                 [](const js::Comment& c, uint32_t at) { return c.start < at; });
      if (it == comments.end() || it->start != pos) break;
      pos = std::min(it->end, length);
    }
    out.offset = skip_line_break(text, pos);
  } else if (program.hashbang) {
    out.offset = skip_line_break(text, std::min(program.hashbang->end, length));
  }
  // An offset already moved by a directive or hashbang is kept. Otherwise a lowered offset takes
  // precedence over both frontmatter cases.
  if (component.kind == ComponentKind::Astro && out.offset == 0) {
    if (component.lowered_insert_offset) {
      out.offset = skip_line_break(text, *component.lowered_insert_offset);
    } else if (!component.has_frontmatter) {
      // The new frontmatter goes after a byte order mark, which has to stay first in the file.
      out.offset = component.bom_len;
      out.needs_frontmatter = true;
    } else {
      out.offset = skip_line_break(text, component.frontmatter_body_start);
    }
  }
  return out;
}

bool calls_an_imported_name(const js::Program& program) {
  // The set holds views of names owned by the tree, and compares by text alone, without regard to
  // scopes.
  absl::flat_hash_set<std::string_view> names;
  for (const js::Node* statement : program.body) {
    const auto* decl = js::dyn_cast<js::ImportDeclaration>(statement);
    if (!decl || decl->type_only) continue;
    for (const js::Node* spec : decl->specifiers) {
      if (const auto* named = js::dyn_cast<js::ImportSpecifier>(spec)) {
        if (!named->type_only && named->local) names.insert(named->local->name);
      } else if (const auto* def = js::dyn_cast<js::ImportDefaultSpecifier>(spec)) {
        if (def->local) names.insert(def->local->name);
      } else if (const auto* ns = js::dyn_cast<js::ImportNamespaceSpecifier>(spec)) {
        if (ns->local) names.insert(ns->local->name);
      }
    }
  }
  if (names.empty()) return false;
  for (const js::CallExpression* call : program.calls) {
    const js::Node* callee = unwrap_expression(call->callee);
    if (const auto* member = js::dyn_cast<js::StaticMemberExpression>(callee)) {
      // One `.raw` is peeled off, so `button.raw()` is tested as `button`. Another member call
      // such as `b.other()` stays a member expression and fails the identifier cast below.
      if (member->property && member->property->name == "raw") callee = unwrap_expression(member->object);
    }
    const auto* id = js::dyn_cast<js::Identifier>(callee);
    if (id && names.contains(id->name)) return true;
  }
  return false;
}

}  // namespace korvo::extractor
