/*
 * Generates small functions that turn a style block into the name under which the stylesheet
 * defines it. Three of them hash the block's stable text, put a kind mark before it and add the
 * configured prefix; they share hashing_module for their imports and filled for the prefix.
 * firstThatWorks only joins its arguments into a text and depends on no configuration. Each module
 * pairs a function type with a constant of that type, so the types can be stricter than the body.
 */
#include "lib/codegen/artifacts/hashed_helpers.h"

#include "lib/codegen/placeholders.h"
#include "lib/jsgen/quote.h"

namespace korvo::codegen {
namespace {

// A string is taken as a configured name: "fade" with prefix "ko" gives "ko-vt_fade". From an
// object only the four known keys with a defined value are hashed, so a stray key or an explicit
// undefined leaves the name as it was.
constexpr std::string_view kViewTransition = R"(function viewTransition(options: any): string {
  const prefix: string | null = __PREFIX__
  let base: string
  if (typeof options === 'string') {
    base = 'vt_' + options
  } else {
    const picked: Record<string, unknown> = {}
    if (options && typeof options === 'object') {
      for (const key of ['group', 'imagePair', 'old', 'new']) {
        if (Object.prototype.hasOwnProperty.call(options, key) && options[key] !== undefined) picked[key] = options[key]
      }
    }
    base = 'vt_' + toHash(stableStringify(picked))
  }
  return prefix ? prefix + '-' + base : base
})";

// The dashes go before the prefix, because CSS requires a position-try name to be a dashed
// identifier: "below" with prefix "ko" gives "--ko-pt_below". Here the whole object is hashed.
constexpr std::string_view kPositionTry = R"(function positionTry(options: any): string {
  const prefix: string | null = __PREFIX__
  const wrap = (base: string): string => '--' + (prefix ? prefix + '-' + base : base)
  if (typeof options === 'string') return wrap('pt_' + options)
  const block = options && typeof options === 'object' ? options : {}
  return wrap('pt_' + toHash(stableStringify(block)))
})";

// There is no form by name: anything that is not an object is hashed as an empty block.
constexpr std::string_view kKeyframes = R"(function keyframes(keyframe: any): string {
  const prefix: string | null = __PREFIX__
  const block = keyframe && typeof keyframe === 'object' ? keyframe : {}
  const base = 'kf_' + toHash(stableStringify(block))
  return prefix ? prefix + '-' + base : base
})";

// The result is a marker text such as "firstThatWorks(a, b)"; the cast to never lets it stand
// where any property type is expected.
constexpr std::string_view kFirstThatWorks =
    "(...values: Array<FirstThatWorksMember | undefined>) => `firstThatWorks(${values.join(', ')})` as never";

// Visible in the type output only, so it leaves nothing in the JavaScript.
CodeItem type_alias(std::string name, std::string type, std::vector<std::string> type_params = {}) {
  TypeAliasItem alias;
  alias.name = std::move(name);
  alias.type_params = std::move(type_params);
  alias.type = CodeType::raw(std::move(type));
  alias.exported = true;
  return {ItemVisibility::kTypes, std::move(alias)};
}

// The configured names as string literal types joined with " | ".
std::string name_union(const config::SortedMap<Json>& names) {
  // Stays empty for no names; callers test for that, since a union with nothing after its bar is
  // not a type.
  std::string out;
  for (const auto& [name, value] : names) {
    if (!out.empty()) out += " | ";
    out += jsgen::quote_js_string(name);
  }
  return out;
}

std::string filled(std::string_view text, const CodegenContext& context) {
  const std::string prefix = class_prefix_json(context.config);
  return fill_placeholders(text, {{"__PREFIX__", prefix}});
}

CodeModule hashing_module(const CodegenContext& context, std::string type_name) {
  CodeModule module;
  module.imports.push_back(named_import_2("stableStringify", "toHash", helpers_source(context)));
  module.imports.push_back(type_import_1(std::move(type_name), "../types/system"));
  return module;
}

}  // namespace

CodeModule view_transition_module(const CodegenContext& context) {
  CodeModule module = hashing_module(context, "SystemStyleObject");
  module.items.push_back(
      type_alias("ViewTransitionStyleObject",
                 "{ group?: SystemStyleObject; imagePair?: SystemStyleObject; old?: SystemStyleObject; "
                 "new?: SystemStyleObject }"));
  const std::string names = name_union(context.config.theme.view_transitions);
  // Configured names join the parameter type as literals, so a misspelt name is a type error
  // although the body accepts any string.
  module.items.push_back(
      type_alias("ViewTransitionFn", names.empty() ? "(options: ViewTransitionStyleObject) => string"
                                                   : "(options: ViewTransitionStyleObject | " + names + ") => string"));
  module.items.push_back(exported_const_item("viewTransition", "ViewTransitionFn", filled(kViewTransition, context)));
  return module;
}

CodeModule position_try_module(const CodegenContext& context) {
  CodeModule module = hashing_module(context, "SystemStyleObject");
  const std::string names = name_union(context.config.theme.position_try);
  module.items.push_back(type_alias("PositionTryFn", names.empty()
                                                         ? "(options: SystemStyleObject) => string"
                                                         : "(options: SystemStyleObject | " + names + ") => string"));
  module.items.push_back(exported_const_item("positionTry", "PositionTryFn", filled(kPositionTry, context)));
  return module;
}

CodeModule keyframes_module(const CodegenContext& context) {
  CodeModule module = hashing_module(context, "CssKeyframes");
  module.items.push_back(type_alias("KeyframesFn", "(keyframe: CssKeyframes[string]) => string"));
  module.items.push_back(exported_const_item("keyframes", "KeyframesFn", filled(kKeyframes, context)));
  return module;
}

CodeModule first_that_works_module() {
  CodeModule module;
  module.items.push_back(type_alias("FirstThatWorksMember", "string | number"));
  module.items.push_back(type_alias("FirstThatWorksMemberOf", "Extract<T, FirstThatWorksMember>", {"T"}));
  // Two to six arguments are typed, though the body takes any number. The optional ones default to
  // never, so an omitted argument adds nothing to the returned union.
  module.items.push_back(
      type_alias("FirstThatWorksFn",
                 "<\n"
                 "  T = FirstThatWorksMember,\n"
                 "  A extends FirstThatWorksMemberOf<T> = FirstThatWorksMemberOf<T>,\n"
                 "  B extends FirstThatWorksMemberOf<T> = FirstThatWorksMemberOf<T>,\n"
                 "  C extends FirstThatWorksMemberOf<T> = never,\n"
                 "  D extends FirstThatWorksMemberOf<T> = never,\n"
                 "  E extends FirstThatWorksMemberOf<T> = never,\n"
                 "  F extends FirstThatWorksMemberOf<T> = never,\n"
                 ">(\n"
                 "  first: A,\n"
                 "  second: B,\n"
                 "  third?: C,\n"
                 "  fourth?: D,\n"
                 "  fifth?: E,\n"
                 "  sixth?: F,\n"
                 ") => T extends FirstThatWorksMember ? A | B | C | D | E | F : FirstThatWorksMemberOf<T>"));
  module.items.push_back(exported_const_item("firstThatWorks", "FirstThatWorksFn", std::string(kFirstThatWorks)));
  return module;
}

}  // namespace korvo::codegen
