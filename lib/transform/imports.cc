/*
 * Turns the kept rewrites of one file into edits of its import statements. The central question is
 * whether a reference is consumed, meaning that a rewrite covers it without repeating it; pruning,
 * the check for remaining style imports and the choice of runtime helpers all build on that
 * answer. Pruning removes or rebuilds style-module imports and leaves those of the runtime module
 * to the runtime step, which drops old helper imports and writes one fresh line after the hoisted
 * constants. The functions only append to the edit list they are given. Their lookups rely on the
 * rewrites being sorted and disjoint.
 */
#include "lib/transform/imports.h"

#include <algorithm>

#include "lib/transform/component_files.h"
#include "lib/transform/lib.h"

namespace korvo::transform {
namespace {

using extractor::ImportRecord;
using extractor::ImportSpecifier;
using extractor::ImportSpecifierKind;

bool is_astro(std::string_view path) { return has_extension(path, "astro"); }

bool is_js_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The end of an import statement with its ";" and line break, within the run
// of script text it starts in: in a component file the parsed statement may
// end at a ";" the lowering wrote into the markup after the script. None when
// the statement is not the file's own text.
std::optional<uint32_t> removal_end(const ImportInput& input, const ImportRecord& record) {
  const std::string_view source = input.source;
  const std::optional<uint32_t> limit = edit_limit(input.extraction, record.span.start, source.size());
  if (!limit) return std::nullopt;
  // The end is cut back in steps. Past the limit it returns to the limit and then over blanks, so
  // white space before the cut stays in the file. Trailing dashes are dropped next, because a
  // statement without ";" can have a span that runs into a closing "---" fence, which has to
  // survive the edit.
  size_t end = std::min<size_t>(record.span.end, source.size());
  if (end > *limit) {
    end = *limit;
    while (end > record.span.start && is_js_blank(source[end - 1])) --end;
  }
  while (end > 0 && source[end - 1] == '-') --end;
  if (end < *limit && source[end] == ';') ++end;
  if (end < *limit && source[end] == '\n') ++end;
  // An offset that does not fit 32 bits gives an empty range at the start instead of a truncated
  // end.
  if (end > UINT32_MAX) return record.span.start;
  return static_cast<uint32_t>(end);
}

// The kept rewrite whose span holds [start, end), if any; the rewrites are
// sorted and disjoint.
const Rewrite* rewrite_holding(const std::vector<Rewrite>& rewrites, Span span) {
  // Finds the first rewrite that starts after the span; since rewrites are disjoint, only the one
  // before it can hold the span. With rewrites [10,20) and [30,40), the span [32,35) steps back to
  // [30,40) and is held, while [22,25) steps back to [10,20) and is not, as 20 < 25.
  auto it = std::upper_bound(rewrites.begin(), rewrites.end(), span.start,
                             [](uint32_t at, const Rewrite& r) { return at < r.start; });
  if (it == rewrites.begin()) return nullptr;
  --it;
  return it->start <= span.start && it->end >= span.end ? &*it : nullptr;
}

// A reference is consumed when a rewrite replaces it and does not repeat it.
bool consumed(const std::vector<Rewrite>& rewrites, Span reference) {
  const Rewrite* r = rewrite_holding(rewrites, reference);
  if (r == nullptr) return false;
  // A kept range must cover the whole reference to count. In a partly rewritten css({ color:
  // 'red', p: props.p }) the output still calls css, so that reference is not consumed and its
  // import has to stay.
  return std::none_of(r->kept_ranges.begin(), r->kept_ranges.end(),
                      [&](const Span& kept) { return kept.start <= reference.start && kept.end >= reference.end; });
}

// Null means no references are recorded for the name. Pruning then keeps the name, while the
// helper check treats it as not called.
const extractor::ImportReference* references_of(const extractor::FileExtraction& extraction, std::string_view local) {
  for (const extractor::ImportReference& ref : extraction.import_references) {
    if (ref.local == local) return &ref;
  }
  return nullptr;
}

// The name has references and every one of them is consumed.
bool all_uses_consumed(const ImportInput& input, std::string_view local) {
  const extractor::ImportReference* ref = references_of(input.extraction, local);
  // A name without references is not a name whose uses were rewritten, so it is kept as the file
  // wrote it.
  if (ref == nullptr || ref->spans.empty()) return false;
  return std::all_of(ref->spans.begin(), ref->spans.end(), [&](const Span& s) { return consumed(input.rewrites, s); });
}

// The pointers lead into the configuration, which must outlive the list. The JSX matcher is
// optional and left out when absent.
std::vector<const extractor::Matcher*> matchers(const extractor::ExtractorConfig& config) {
  std::vector<const extractor::Matcher*> out = {&config.css, &config.recipe, &config.pattern};
  if (config.jsx) out.push_back(&*config.jsx);
  out.push_back(&config.tokens);
  return out;
}

// Matches by substring, so the text "ds/css" is found both in the specifier "ds/css" and in a
// resolved path such as "/app/ds/css/index.mjs". Empty texts are skipped because they would match
// every module.
bool names_a_style_module(const extractor::ExtractorConfig& config, std::string_view module) {
  for (const extractor::Matcher* m : matchers(config)) {
    for (const std::string& text : m->modules) {
      if (!text.empty() && module.find(text) != std::string_view::npos) return true;
    }
  }
  return false;
}

// Decides whether a specifier is worth a resolver call. A namespace import could reach any name,
// so it passes without a look at the names; a matcher without a name list accepts every named
// import.
bool qualifies(const extractor::ExtractorConfig& config, const ImportSpecifier& s) {
  if (s.type_only || s.kind == ImportSpecifierKind::Default) return false;
  if (s.kind == ImportSpecifierKind::Namespace) return true;
  for (const extractor::Matcher* m : matchers(config)) {
    if (!m->names || m->names->contains(s.imported)) return true;
  }
  return false;
}

bool is_style_module_import(const ImportInput& input, const ImportRecord& record) {
  const extractor::ExtractorConfig& config = input.system.extractor;
  if (names_a_style_module(config, record.module)) return true;
  if (input.host == nullptr) return false;
  for (const ImportSpecifier& s : record.specifiers) {
    if (!qualifies(config, s)) continue;
    // All specifiers share the record's module, so the first one that qualifies settles the answer
    // and the host is asked at most once per record.
    std::optional<std::string> resolved = input.host->resolve_specifier(input.path, record.module);
    return resolved && names_a_style_module(config, *resolved);
  }
  return false;
}

// Writes the default name, then the namespace, then the braces, the order JavaScript's import
// syntax requires. Keeping def, type Styles and cva as v gives "import def, { type Styles, cva as
// v } from 'ds/css';". The list must not be empty, or nothing would stand before "from"; both
// callers handle that case first.
std::string rebuilt_declaration(const ImportRecord& record, const std::vector<const ImportSpecifier*>& kept) {
  std::vector<std::string> parts;
  for (const ImportSpecifier* s : kept) {
    if (s->kind == ImportSpecifierKind::Default) {
      parts.push_back(s->local);
      break;
    }
  }
  for (const ImportSpecifier* s : kept) {
    if (s->kind == ImportSpecifierKind::Namespace) {
      parts.push_back("* as " + s->local);
      break;
    }
  }
  std::vector<std::string> named;
  for (const ImportSpecifier* s : kept) {
    if (s->kind != ImportSpecifierKind::Named) continue;
    std::string text = s->type_only ? "type " : "";
    text += s->imported == s->local ? s->local : s->imported + " as " + s->local;
    named.push_back(std::move(text));
  }
  if (!named.empty()) {
    std::string block = "{ ";
    for (size_t i = 0; i < named.size(); ++i) block += (i ? ", " : "") + named[i];
    parts.push_back(block + " }");
  }
  std::string out = "import ";
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? ", " : "") + parts[i];
  return out + " from '" + record.module + "';\n";
}

// Expects text whose only breaks are "\n"; with the ending "\r\n", an existing "\r\n" would become
// "\r\r\n".
std::string replace_line_breaks(std::string_view text, std::string_view ending) {
  if (ending == "\n") return std::string(text);
  std::string out;
  for (const char c : text) {
    if (c == '\n') {
      out += ending;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

bool helper_used_outside_rewrites(const ImportInput& input, std::string_view local) {
  const extractor::ImportReference* ref = references_of(input.extraction, local);
  if (ref == nullptr) return false;
  return std::any_of(ref->spans.begin(), ref->spans.end(), [&](const Span& s) { return !consumed(input.rewrites, s); });
}

// Without complete references, a helper that an earlier run imported may
// still be called.
bool helper_imported_before(const ImportInput& input, std::string_view local) {
  return std::any_of(input.extraction.imports.begin(), input.extraction.imports.end(), [&](const ImportRecord& r) {
    return r.module == kRuntimeModule &&
           std::any_of(r.specifiers.begin(), r.specifiers.end(), [&](const ImportSpecifier& s) { return s.local == local; });
  });
}

std::string placed(const ImportInput& input, uint32_t position, std::string_view text) {
  // Only Astro files take over the line ending of the source; elsewhere inserted lines end in
  // "\n".
  const std::string_view ending = is_astro(input.path) ? detect_line_ending(input.source) : "\n";
  const std::string body = replace_line_breaks(text, ending);
  // The body has to end in a line break here, so that the closing fence starts on its own line.
  if (input.extraction.needs_frontmatter) {
    return "---" + std::string(ending) + body + "---" + std::string(ending);
  }
  // Inserted text needs a statement boundary before it. At the start of the file, or after a line
  // break or ";", it goes in as it is; after anything else, such as the ">" of "<script setup>", a
  // line break is put first.
  const size_t at = std::min<size_t>(position, input.source.size());
  if (at == 0) return body;
  if (at == input.source.size() || on_char_boundary(input.source, static_cast<uint32_t>(at))) {
    const char before = input.source[at - 1];
    if (before == '\n' || before == '\r' || before == ';') return body;
  }
  return std::string(ending) + body;
}

bool is_helper_local(std::string_view local) {
  return local == kJoinHelper || local == kAttachHelper || local == kMemoHelper;
}

// An earlier run's import of the helpers goes; names the file imports from
// the runtime module itself stay.
void replace_runtime_import(const ImportInput& input, const ImportRecord& record, std::vector<Edit>& edits) {
  std::vector<const ImportSpecifier*> kept;
  for (const ImportSpecifier& s : record.specifiers) {
    // Judged by the local name, so another import from the runtime module under a name of its own
    // is kept.
    if (!is_helper_local(s.local)) kept.push_back(&s);
  }
  const std::optional<uint32_t> end = removal_end(input, record);
  if (!end) return;
  if (kept.empty()) {
    // A type-only declaration is not rebuilt, since rebuilt_declaration writes a plain "import"
    // and would turn it into a value import.
    edits.push_back({Edit::Kind::Remove, record.span.start, *end, {}});
  } else if (kept.size() < record.specifiers.size() && !record.type_only) {
    edits.push_back({Edit::Kind::Overwrite, record.span.start, *end, rebuilt_declaration(record, kept)});
  }
}

}  // namespace

// Compares module texts with the specifier as written and does not ask the host. One surviving
// reference is enough; names without recorded references do not count.
bool style_import_still_used(const ImportInput& input, const std::vector<const extractor::Matcher*>& enabled) {
  for (const ImportRecord& record : input.extraction.imports) {
    if (record.type_only || record.kind != extractor::ImportKind::Value) continue;
    const bool styled = std::any_of(enabled.begin(), enabled.end(), [&](const extractor::Matcher* m) {
      return std::any_of(m->modules.begin(), m->modules.end(), [&](const std::string& text) {
        return !text.empty() && record.module.find(text) != std::string::npos;
      });
    });
    if (!styled) continue;
    for (const ImportSpecifier& s : record.specifiers) {
      if (s.type_only) continue;
      const extractor::ImportReference* ref = references_of(input.extraction, s.local);
      if (ref == nullptr) continue;
      for (const Span& span : ref->spans) {
        if (!consumed(input.rewrites, span)) return true;
      }
    }
  }
  return false;
}

std::string_view detect_line_ending(std::string_view text) {
  const size_t at = text.find_first_of("\r\n");
  if (at == std::string_view::npos || text[at] == '\n') return "\n";
  return at + 1 < text.size() && text[at + 1] == '\n' ? "\r\n" : "\r";
}

void prune_import_edits(const ImportInput& input, std::vector<Edit>& edits) {
  const std::string_view ending = detect_line_ending(input.source);
  for (const ImportRecord& record : input.extraction.imports) {
    if (record.type_only || record.kind != extractor::ImportKind::Value) continue;
    // The runtime module's own imports are the runtime step's.
    if (record.module == kRuntimeModule || !is_style_module_import(input, record)) continue;
    std::vector<const ImportSpecifier*> kept;
    for (const ImportSpecifier& s : record.specifiers) {
      if (s.type_only || !all_uses_consumed(input, s.local)) kept.push_back(&s);
    }
    // Also passes over an import without specifiers, where 0 equals 0, so a side-effect import
    // never reaches the removal below.
    if (kept.size() == record.specifiers.size()) continue;
    const std::optional<uint32_t> end = removal_end(input, record);
    if (!end) continue;
    if (kept.empty()) {
      edits.push_back({Edit::Kind::Remove, record.span.start, *end, {}});
      continue;
    }
    std::string text = rebuilt_declaration(record, kept);
    // A span ending in "-" ran into the closing fence. The line break before the fence can then be
    // part of the replaced range, so the new text supplies it in the file's own line ending.
    if (is_astro(input.path) && record.span.end != 0 && record.span.end <= input.source.size() &&
        input.source[record.span.end - 1] == '-') {
      text = replace_line_breaks(text, ending);
    }
    edits.push_back({Edit::Kind::Overwrite, record.span.start, *end, std::move(text)});
  }
}

void runtime_import_edits(const ImportInput& input, std::vector<Edit>& edits) {
  const TransformPlan& plan = input.plan;
  const bool any_need = plan.needs_cx || plan.needs_attach_recipe || plan.needs_memo_recipe;
  std::string line;
  // With pruning off and no helper needed, earlier imports of the runtime module stay untouched
  // and no new line is written.
  if (input.prune_imports || any_need) {
    for (const ImportRecord& record : input.extraction.imports) {
      if (record.module == kRuntimeModule) replace_runtime_import(input, record, edits);
    }
    // A call the output keeps needs its helper whatever the options say.
    auto still_called = [&](std::string_view local) {
      return input.prune_imports ? helper_used_outside_rewrites(input, local) : helper_imported_before(input, local);
    };
    auto needed = [&](bool need, std::string_view local) { return need || still_called(local); };
    // HelperCx::False overrides the plan's need for the joiner, but not a call that remains in the
    // code, which would otherwise lose its import.
    const bool cx = (plan.needs_cx && input.helper_cx != HelperCx::False) || still_called(kJoinHelper);
    const bool attach = needed(plan.needs_attach_recipe, kAttachHelper);
    const bool memo = needed(plan.needs_memo_recipe, kMemoHelper);
    std::vector<std::string> specifiers;
    if (cx) specifiers.push_back("cx as " + std::string(kJoinHelper));
    if (attach) specifiers.push_back("attachRecipe as " + std::string(kAttachHelper));
    if (memo) specifiers.push_back("memoRecipe as " + std::string(kMemoHelper));
    if (!specifiers.empty()) {
      line = "import { ";
      for (size_t i = 0; i < specifiers.size(); ++i) line += (i ? ", " : "") + specifiers[i];
      line += " } from '" + std::string(kRuntimeModule) + "';\n";
    }
  }
  std::string declarations;
  // The index is part of the name: the first hoisted value becomes __ps0, the second __ps1, so the
  // order of the list must agree with the code that reads them.
  for (size_t i = 0; i < plan.hoisted.size(); ++i) {
    declarations += "const __ps" + std::to_string(i) + " = " + plan.hoisted[i] + ";\n";
  }
  // Without a script to hold them, nothing that reads them was kept.
  if (!input.insertion) return;
  const uint32_t at = *input.insertion;
  if (is_astro(input.path)) {
    // Both texts go into one edit because placed() may wrap its text in frontmatter fences, and
    // two edits would produce two blocks. Constants may precede the import, as JavaScript hoists
    // imports.
    const std::string text = declarations + line;
    if (!text.empty()) edits.push_back({Edit::Kind::AppendLeft, at, at, placed(input, at, text)});
    return;
  }
  if (!declarations.empty()) edits.push_back({Edit::Kind::AppendLeft, at, at, std::move(declarations)});
  if (!line.empty()) edits.push_back({Edit::Kind::AppendLeft, at, at, placed(input, at, line)});
}

}  // namespace korvo::transform
