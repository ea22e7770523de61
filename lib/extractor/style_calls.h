// The style-call stage: every call of a matched style function (`css`, `cva`,
// `sva`, recipes, patterns, `token`, namespace members, `.raw` forms, JSX
// factory calls) is classified, its arguments evaluated statically and the
// call recorded, or reported when nothing static could be taken from it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/extractor/records.h"
#include "lib/extractor/sites.h"
#include "lib/extractor/source.h"
#include "lib/extractor/stage_state.h"
#include "lib/js/ast.h"

namespace korvo::extractor {

struct CallStageOutput {
  std::vector<ExtractedCall> calls;
  Diagnostics diagnostics;
  std::vector<TokenReference> token_sites;
};
struct CallStageOptions {
  const LineIndex* line_index = nullptr;  // places diagnostics by line and column
  SiteCollector* sites = nullptr;         // inspection only
  bool detailed = false;                  // keep the evaluated arguments and their details
  bool token_sites = true;                // record the sites of `token(...)` calls
};
// Every call of the program, in source order, an outer call before the calls inside it.
void extract_style_calls(const js::Program& program, const ExtractState& state, const CallStageOptions& options,
                         CallStageOutput& out);

// What the callee of a style call says about it. Its views borrow the matched
// import and the call's tree, which outlive it: the texts are copied once,
// into the recorded call.
struct CalleeMatch {
  std::string_view name;      // the imported name or namespace member; a factory call's is `factory_name`
  std::string factory_name;   // a factory member path: `styled.div`
  std::string_view alias;     // the matched import's local name
  MatchCategory category = MatchCategory::Css;
  bool raw = false;                        // `x.raw(...)`
  bool factory_member = false;             // `styled.div(...)`
  std::optional<std::string> recipe_name;  // Jsx only: the recipe a factory call is given

  // The name the call is recorded under.
  std::string_view recorded_name() const { return factory_member ? std::string_view(factory_name) : name; }
};

// The warning that the style call `name` of `category` at `span` received an
// argument without a static value; placed by line and column when `lines` is given.
Diagnostic unextractable_call_warning(MatchCategory category, std::string_view name, Span span,
                                      const LineIndex* lines);

// The classification of one call; none when it is not a style call.
std::optional<CalleeMatch> classify_style_call(const js::CallExpression& call, const ExtractState& state);

}  // namespace korvo::extractor
