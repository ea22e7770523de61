/*
 * Replaces style calls, elements and token references in one source text with their class results,
 * and reports what must stay for the runtime. transform_source runs the stages in order: source
 * hook, extraction, planning, a check of what was left, then printing through apply_edits.
 * Planning only collects Rewrite spans; keep_disjoint reduces them to a list without overlaps, and
 * both the check and the printing work from that list. Spans are offsets into the text after the
 * hook, not the text received. The result's changed and bailed flags are independent: a file can
 * be partly rewritten and still need the runtime.
 */
#include "lib/transform/lib.h"

#include <algorithm>
#include <memory>

#include "absl/container/flat_hash_set.h"

#include "lib/extractor/cross_file_state.h"
#include "lib/extractor/extract.h"
#include "lib/extractor/source.h"
#include "lib/project/usage_encoding.h"
#include "lib/recipes/recipe.h"
#include "lib/sfc/vue.h"
#include "lib/sourcemap/text_editor.h"
#include "lib/system/inline_recipe.h"
#include "lib/system/style_encoding.h"
#include "lib/tracing/tracing.h"
#include "lib/transform/component_files.h"
#include "lib/transform/imports.h"
#include "lib/transform/jsx_rewrite.h"
#include "lib/transform/lib_rewrites.h"
#include "lib/transform/plan.h"

namespace korvo::transform {
namespace {

using extractor::ExtractedCall;
using extractor::ExtractedJsx;
using extractor::MatchCategory;
using tracing::Level;

// With no target chosen every category is on; choosing one turns the others off, so targets_css
// alone gives {true, false, false, false, false}. The values are positional and must follow the
// field order of Categories: css, patterns, recipes, tokens, jsx.
Categories enabled_categories(const TransformOptions& o) {
  const bool none = !o.targets_css && !o.targets_patterns && !o.targets_recipes && !o.targets_tokens && !o.targets_jsx;
  return Categories{none || o.targets_css, none || o.targets_patterns, none || o.targets_recipes,
                    none || o.targets_tokens, none || o.targets_jsx};
}

bool category_enabled(const Categories& on, MatchCategory category) {
  switch (category) {
    case MatchCategory::Css: return on.css;
    case MatchCategory::Recipe: return on.recipes;
    case MatchCategory::Pattern: return on.patterns;
    case MatchCategory::Jsx: return on.jsx;
    case MatchCategory::Tokens: return on.tokens;
  }
  // Reached only by a value outside the cases above, which counts as disabled.
  return false;
}

// The pointers lead into config, which must outlive the returned list. The jsx matcher is
// optional, so an enabled jsx category may still add nothing.
std::vector<const extractor::Matcher*> enabled_matchers(const extractor::ExtractorConfig& config,
                                                        const Categories& on) {
  std::vector<const extractor::Matcher*> out;
  if (on.css) out.push_back(&config.css);
  if (on.recipes) out.push_back(&config.recipe);
  if (on.patterns) out.push_back(&config.pattern);
  if (on.tokens) out.push_back(&config.tokens);
  if (on.jsx && config.jsx) out.push_back(&*config.jsx);
  return out;
}

// Fills code with the text even though nothing was rewritten, so the caller can use it without
// first looking at the other fields.
TransformResult untouched(std::string_view text, bool bailed) {
  TransformResult out;
  out.code = std::string(text);
  out.bailed = bailed;
  return out;
}

// Where the nested-property warnings need line and column: built once, on
// the first warning.
class LazyLines {
 public:
  // Keeps only a view, so the text must live as long as this object.
  explicit LazyLines(std::string_view text) : text_(text) {}
  const extractor::LineIndex& get() {
    if (!index_) index_ = std::make_unique<extractor::LineIndex>(text_);
    return *index_;
  }

 private:
  std::string_view text_;
  std::unique_ptr<extractor::LineIndex> index_;
};

// A definition that doesn't parse as a recipe, or a name other than these two, encodes nothing and
// so can't cause a warning.
void encode_recipe_definition(const system::System& system, encoder::AtomSink& sink, std::string_view name,
                              const LiteralValue& definition) {
  if (name == "cva") {
    if (std::optional<recipes::Recipe> r = recipes::parse_recipe_cloned(definition)) {
      system::encode_recipe_styles(system, sink, *r);
    }
  } else if (name == "sva") {
    if (std::optional<recipes::SlotRecipe> r = recipes::parse_slot_recipe_cloned(definition)) {
      system::encode_slot_recipe_styles(system, sink, *r);
    }
  }
}

// Styles left for the runtime are checked for keys that are neither a
// condition nor a selector, which the stylesheet would emit as properties.
// Anything left in an enabled category also means the file still needs the
// runtime.
void check_uncovered(const system::System& system, std::string_view path, std::string_view text,
                     const extractor::FileExtraction& extraction, const std::vector<Rewrite>& kept,
                     const Categories& on, Diagnostics& diagnostics, bool& bailed) {
  const SpanCover cover(kept);
  // One sink serves the whole file, and its encoded styles are never read here. Encoding runs only
  // for the nested_report it may leave behind.
  encoder::AtomSink sink = system::system_sink(system);
  LazyLines lines(text);
  auto report = [&](Span span) {
    if (!sink.nested_report) return;
    Diagnostic d =
        Diagnostic::warning("nested_property", system::check_condition_or_selector(system, *sink.nested_report));
    // Cleared after each item, or the next call or element without a problem of its own would
    // repeat this warning under its own span.
    sink.nested_report.reset();
    sink.nested = false;
    d.file = std::string(path);
    d.span = span;
    d.location = extractor::source_range_at(lines.get(), span);
    diagnostics.push_back(std::move(d));
  };
  // For a raw call no single rewrite covers the whole span, so its two outer edges are looked up
  // instead. A call at 10..50 with its argument at 14..49 may be rewritten as 10..14 and 49..50:
  // 10 is among the starts and 50 among the ends.
  absl::flat_hash_set<uint32_t> starts;
  absl::flat_hash_set<uint32_t> ends;
  for (const Rewrite& r : kept) {
    starts.insert(r.start);
    ends.insert(r.end);
  }
  for (const ExtractedCall& call : extraction.calls) {
    if (cover.covers(call.start, call.end)) continue;
    // A raw call replaced by its argument is rewritten around the argument.
    const bool unwrapped = call.details.raw && starts.contains(call.start) && ends.contains(call.end);
    // Factory calls define components and always stay.
    if (!unwrapped && call.category != MatchCategory::Jsx && category_enabled(on, call.category)) bailed = true;
    if (call.category == MatchCategory::Css && !call.details.raw && on.css) {
      // A css call takes any number of style arguments, and those without an extracted value are
      // skipped. The other names hold their definition in the first argument.
      if (call.name == "css") {
        for (const auto& arg : call.args) {
          if (arg) system::encode_style_list(system, sink, *arg);
        }
      } else if (!call.args.empty() && call.args[0]) {
        encode_recipe_definition(system, sink, call.name, *call.args[0]);
      }
    } else if (call.category == MatchCategory::Jsx && on.jsx) {
      // Finds the style argument by the form of the call: the first in `styled.span({...})`, the
      // second in `styled('div', {...})`. When the first argument has no string value, as in
      // `styled(Other, {...})`, style stays null and nothing is checked.
      const LiteralValue* style = nullptr;
      if (call.details.callee_is_member) {
        if (!call.args.empty() && call.args[0]) style = &*call.args[0];
      } else if (call.args.size() >= 2 && call.args[0] && call.args[0]->is_string() && call.args[1]) {
        style = &*call.args[1];
      }
      // The two shapes need different encoders, since the keys of a recipe, such as base and
      // variants, are not style properties. An object that looks like a recipe but fails to parse
      // is not tried as plain props.
      if (style && system::looks_like_recipe(*style)) {
        if (std::optional<recipes::Recipe> r = recipes::parse_recipe_cloned(*style)) {
          system::encode_recipe_styles(system, sink, *r);
        }
      } else if (style) {
        system::encode_props(system, sink, *style, false);
      }
    }
    report(Span{call.start, call.end});
  }
  // With jsx off, elements left as written neither set bailed nor give warnings.
  if (!on.jsx) return;
  for (const ExtractedJsx& usage : extraction.jsx) {
    if (cover.covers(usage.span.start, usage.span.end)) continue;
    bailed = true;
    if (system::match_recipe_names(system.recipe_index, usage.name).empty()) {
      system::encode_props(system, sink, usage.data, false);
    } else if (usage.data.is_object()) {
      // The other props of a recipe element may be variant choices such as `size`, which are no
      // styles, so only its css prop is encoded, wrapped again as an object with that one key.
      for (const LiteralEntry& e : usage.data.entries()) {
        if (e.key == "css") system::encode_props(system, sink, LiteralValue::object({{"css", e.value}}), false);
      }
    }
    report(usage.span);
  }
}

// Escapes an expression for the quoted attribute it is printed into. One pass over the input keeps
// the added ampersands from being escaped again: between double quotes, `a && "b"` becomes `a
// &amp;&amp; &quot;b&quot;`, while an apostrophe stays as it is.
std::string escaped_for_vue(std::string_view text, char quote) {
  std::string out;
  for (const char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '"' && quote == '"') {
      out += "&quot;";
    } else if (c == '\'' && quote != '"') {
      out += "&#39;";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

// Writes code, map and changed only when the edits apply and give a different text. In every other
// case out.code is left alone, and the caller has to fill it.
void apply_edits(std::string_view path, std::string_view text, std::vector<Edit> edits, TransformResult& out) {
  if (edits.empty()) return;
  sourcemap::TextEditor editor(text);
  for (Edit& e : edits) {
    switch (e.kind) {
      case Edit::Kind::Overwrite: editor.overwrite(e.start, e.end, std::move(e.text)); break;
      case Edit::Kind::Remove: editor.remove(e.start, e.end); break;
      case Edit::Kind::AppendLeft: editor.append_left(e.start, std::move(e.text)); break;
    }
  }
  // The edits succeed or fail as a whole: on an error none reaches the output, and the file is
  // marked as needing the runtime.
  Result<sourcemap::EditedText> edited = editor.apply();
  if (!edited.ok()) {
    Diagnostic d = Diagnostic::warning("transform_edit_failed",
                                       "The rewrites of this file could not be applied (" + edited.error().message +
                                           "), so it is left as it was and its styles run at runtime.");
    d.file = std::string(path);
    out.diagnostics.push_back(std::move(d));
    out.bailed = true;
    return;
  }
  if (edited->code == text) return;
  out.code = std::move(edited->code);
  out.map = sourcemap::source_map_json(edited->mappings, path, text);
  out.changed = true;
}

// Keeps the outermost of nested rewrites by sorting on start, longer first. From 0..20, 5..10 and
// 20..25 it keeps the first and the last. For equal spans the stable sort lets the one planned
// earlier win.
std::vector<Rewrite> keep_disjoint(std::vector<Rewrite> rewrites) {
  std::stable_sort(rewrites.begin(), rewrites.end(), [](const Rewrite& a, const Rewrite& b) {
    return a.start != b.start ? a.start < b.start : a.end > b.end;
  });
  std::vector<Rewrite> kept;
  kept.reserve(rewrites.size());
  uint32_t last_end = 0;
  for (Rewrite& r : rewrites) {
    // Ends are exclusive, so a rewrite starting exactly at last_end touches the previous one
    // without overlapping and is kept.
    if (r.start < last_end) continue;
    last_end = r.end;
    kept.push_back(std::move(r));
  }
  return kept;
}

// Ignores ASCII case, so `a.MDX` has the extension "mdx". The sizes are compared first because
// std::equal is given no end for the second text and would read past a shorter one.
bool has_extension(std::string_view path, std::string_view extension) {
  const std::string_view own = path_extension(path);
  return own.size() == extension.size() && std::equal(own.begin(), own.end(), extension.begin(), [](char a, char b) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(a) == lower(b);
         });
}

// Gives the part after the last dot of the file name, as a view into path: "ts" for `/app/a.d.ts`.
// It is empty for a name without a dot or with only a leading one, such as `.env`; dots in
// directory names don't count.
std::string_view path_extension(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

TransformResult transform_source(const system::System& system, std::string_view path, std::string_view received,
                                 const TransformOptions& options, const TransformCallbacks& callbacks) {
  KORVO_SPAN(span, Level::Info, "transform", "transform_source", {"path", path}, {"source_len", received.size()});
  // Owns the text a hook returns. It is declared out here because text, and later the extraction
  // and printing, look into it until the function ends.
  std::string hooked;
  std::string_view text = received;
  if (callbacks.source_hook) {
    // A Diagnostic from the hook ends the transform with the received text, a string replaces the
    // text, and any other outcome goes on with what was received.
    SourceHookOutcome outcome = callbacks.source_hook(path, received);
    if (auto* failure = std::get_if<Diagnostic>(&outcome)) {
      TransformResult out = untouched(received, true);
      out.diagnostics.push_back(std::move(*failure));
      return out;
    }
    if (auto* replaced = std::get_if<std::string>(&outcome)) {
      hooked = std::move(*replaced);
      text = hooked;
    }
  }
  // Tested after the hook, so an mdx file still comes back with the hook's replacement, marked as
  // needing the runtime.
  if (has_extension(path, "mdx")) return untouched(text, true);

  extractor::FileExtraction extraction;
  {
    KORVO_SPAN(stage, Level::Info, "transform", "transform_extract");
    // Engaged only when there is a host. It and the two callbacks below are handed to extract by
    // address, so they must stay alive until that call returns.
    std::optional<extractor::CrossFileState> cross_file;
    if (callbacks.host != nullptr) extractor::begin_cross_file_state(cross_file.emplace(), callbacks.host);
    extractor::PatternRawCallback patterns = [&](std::string_view name, const LiteralValue& props) {
      return project::pattern_raw_transform(system, callbacks.patterns, name, props);
    };
    extractor::RecipeRawCallback recipes = [&](std::string_view kind, const LiteralValue& definition,
                                               const LiteralValue& props) {
      return project::recipe_raw_evaluation(system, kind, definition, props);
    };
    extraction = extractor::extract(text, path, system.extractor,
                                    {.cross_file = cross_file ? &*cross_file : nullptr,
                                     .pattern_raw = &patterns,
                                     .recipe_raw = &recipes,
                                     .keep_details = true,
                                     .skip_script_chunks = true});
  }

  const Categories on = enabled_categories(options);
  const std::optional<uint32_t> insertion = script_insertion(extraction);
  TransformPlan plan;
  std::vector<Rewrite> kept;
  {
    KORVO_SPAN(stage, Level::Info, "transform", "transform_plan");
    const FileInput file{system, text, extraction, options.helper_cx};
    // The planning order decides ties: when two rewrites have the same span, keep_disjoint keeps
    // the first one added, so inline items come before calls, calls before elements, and elements
    // before token references.
    if (on.css) plan_inline_items(plan, file);
    for (const ExtractedCall& call : extraction.calls) {
      if (call.category == MatchCategory::Css && !call.details.raw) {
        if (on.css) plan_call(plan, file, call);
      } else {
        plan_driver_call(plan, file, call, on, callbacks.patterns);
      }
    }
    if (on.jsx) {
      const JsxFileFacts facts = extraction.jsx.empty() ? JsxFileFacts{} : jsx_file_facts(system, extraction);
      for (const ExtractedJsx& usage : extraction.jsx) {
        for (Rewrite& r : rewrite_jsx_element(system, text, usage, facts, options.helper_cx, callbacks.patterns)) {
          plan.rewrites.push_back(std::move(r));
        }
      }
    }
    if (on.tokens) plan_token_references(plan, file);
    // Must come before keep_disjoint, where a rewrite that is going to be dropped could first
    // displace a valid one nested in it.
    if (drop_foreign_rewrites(extraction, insertion, plan.rewrites)) plan.bailed = true;
    kept = keep_disjoint(std::move(plan.rewrites));
    plan.rewrites.clear();
    // Helper needs are gathered from the kept rewrites only; one lost to an enclosing rewrite
    // prints nothing and must not ask for a helper. Needs already set on the plan remain.
    for (const Rewrite& r : kept) {
      plan.needs_cx = plan.needs_cx || r.needs_cx;
      plan.needs_attach_recipe = plan.needs_attach_recipe || r.needs_attach_recipe;
      plan.needs_memo_recipe = plan.needs_memo_recipe || r.needs_memo_recipe;
    }
  }

  TransformResult out;
  out.diagnostics = std::move(extraction.diagnostics);
  // Appends to the extraction's diagnostics, so these must be moved into out first. It may also
  // set plan.bailed, which is why that flag is copied to out only further down.
  check_uncovered(system, path, text, extraction, kept, on, out.diagnostics, plan.bailed);
  if (plan.hashed_recipe_skipped) {
    plan.bailed = true;
    Diagnostic d = Diagnostic::warning(
        "transform_hashed_recipe_skipped",
        "Class names are hashed, so `cva` and `sva` recipes in this file weren't transformed and run at runtime "
        "instead. Other styles may not transform as expected either.");
    d.file = std::string(path);
    d.span = *plan.hashed_recipe_skipped;
    out.diagnostics.push_back(std::move(d));
  }
  out.dependencies.reserve(extraction.file_dependencies.size());
  for (const extractor::FileDependency& d : extraction.file_dependencies) out.dependencies.push_back(d.path);
  out.bailed = plan.bailed;

  {
    KORVO_SPAN(stage, Level::Info, "transform", "transform_print");
    std::vector<sfc::QuotedExpressionRange> vue_ranges;
    if (has_extension(path, "vue")) vue_ranges = sfc::vue_template_expression_ranges(text);
    std::vector<Edit> edits;
    edits.reserve(kept.size() + extraction.imports.size() + 2);
    for (Rewrite& r : kept) {
      // The start of the rewrite alone selects the template expression, from v.start up to but not
      // including v.end. Rewrites elsewhere in the vue file, as in its script, keep their text
      // unescaped.
      const auto range = std::find_if(vue_ranges.begin(), vue_ranges.end(), [&](const sfc::QuotedExpressionRange& v) {
        return v.start <= r.start && r.start < v.end;
      });
      if (range != vue_ranges.end()) r.text = escaped_for_vue(r.text, range->quote);
      // Moves the text out of the kept rewrite; its span and helper flags stay valid for the
      // import steps below.
      edits.push_back({Edit::Kind::Overwrite, r.start, r.end, std::move(r.text)});
    }
    const bool prune = extraction.details_complete;
    const ImportInput imports{.system = system,
                              .host = callbacks.host,
                              .path = path,
                              .source = text,
                              .extraction = extraction,
                              .rewrites = kept,
                              .plan = plan,
                              .helper_cx = options.helper_cx,
                              .prune_imports = prune,
                              .insertion = insertion};
    // Sets both flags because out.bailed was copied from the plan earlier and would not follow a
    // later change.
    if (style_import_still_used(imports, enabled_matchers(system.extractor, on))) out.bailed = plan.bailed = true;
    // A name the output still uses keeps its specifier, so the imports are
    // rebuilt even when something stays for the runtime.
    if (prune) prune_import_edits(imports, edits);
    runtime_import_edits(imports, edits);
    apply_edits(path, text, std::move(edits), out);
  }
  if (!out.changed) {
    out.code = std::string(text);
  } else {
    // Helper needs are reported only for changed code; when the edits failed or gave the same
    // text, the output holds no new helper calls.
    out.needs_cx = plan.needs_cx;
    out.needs_attach_recipe = plan.needs_attach_recipe;
    out.needs_memo_recipe = plan.needs_memo_recipe;
  }
  KORVO_EVENT(Level::Info, "transform", "transform_source", {"changed", out.changed}, {"bailed", out.bailed},
              {"rewrites", kept.size()});
  return out;
}

}  // namespace korvo::transform
