/*
 * Reads a filter from JSON into lists of compiled patterns, and tests a path and a text against
 * them. parse_hook_filter hands each list through read_list_into to parse_hook_filter_patterns,
 * and the first error ends the reading. Matching uses only the compiled patterns, not the JSON. A
 * file passes when neither exclude list hits and each non-empty include list has a hit.
 */
#include "lib/compiler/hook_filter.h"

#include <re2/re2.h>

#include <utility>

#include "lib/shared/js_regex.h"

namespace korvo::compiler {
namespace {

Result<HookPattern> text_pattern(const std::string& text, HookSide side) {
  HookPattern out;
  out.text = text;
  if (side == HookSide::Id) {
    std::string_view glob = text;
    if (glob.size() >= 2 && glob.starts_with("./")) glob.remove_prefix(2);
    Result<glob::Glob> compiled = glob::Glob::compile(glob);
    if (!compiled.ok()) {
      return Error("invalid hook filter glob `" + text + "`: " + compiled.error().message);
    }
    out.glob = std::make_shared<const glob::Glob>(std::move(compiled).value());
  }
  return out;
}

// The result points into `object` and is valid only as long as that is. A member holding null
// gives a pointer, not nullptr, so it counts as present.
const Json* member(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

Result<void> read_list_into(const Json* value, HookSide side, std::vector<HookPattern>& out) {
  // An absent list leaves `out` empty, which means no constraint; a list given as null goes on to
  // the parser and is refused.
  if (value == nullptr) return {};
  Result<std::vector<HookPattern>> list = parse_hook_filter_patterns(*value, side);
  if (!list.ok()) return std::move(list).error();
  out = std::move(list).value();
  return {};
}

bool id_pattern_matches(const HookPattern& pattern, std::string_view id) {
  if (pattern.regex) return re2::RE2::PartialMatch(id, *pattern.regex);
  // A string read for the code side has neither regex nor glob, so it matches no path.
  return pattern.glob && pattern.glob->matches(id);
}

}  // namespace

Result<HookPattern> parse_hook_filter_pattern(const Json& value) {
  // Strings are handled by parse_hook_filter_patterns before this call; one passed here directly
  // is refused.
  if (!value.is_object()) return Error("hook filter pattern must be a string or regex object");
  const Json* kind = member(value, "kind");
  if (kind == nullptr || !kind->is_string() || kind->get_ref<const std::string&>() != "regex") {
    return Error("hook filter pattern object must have kind: \"regex\"");
  }
  const Json* source = member(value, "source");
  if (source == nullptr || !source->is_string()) return Error("hook filter regex is missing `source`");
  const Json* flags_value = member(value, "flags");
  // Flags that are not a string count as no flags and raise no error.
  const std::string flags = flags_value != nullptr && flags_value->is_string() ? flags_value->get<std::string>() : "";
  const std::string& text = source->get_ref<const std::string&>();
  std::unique_ptr<re2::RE2> regex = js_regex_to_pattern(text, flags);
  if (!regex) return Error("invalid hook filter regex /" + text + "/" + flags);
  HookPattern out;
  out.text = text;
  out.regex = std::move(regex);
  return out;
}

Result<std::vector<HookPattern>> parse_hook_filter_patterns(const Json& value, HookSide side) {
  std::vector<HookPattern> out;
  // An element that is itself an array is not a string and ends up refused as a non-object, so
  // lists cannot be nested.
  const auto read_one = [&](const Json& element) -> Result<void> {
    Result<HookPattern> pattern = element.is_string() ? text_pattern(element.get_ref<const std::string&>(), side)
                                                      : parse_hook_filter_pattern(element);
    if (!pattern.ok()) return std::move(pattern).error();
    out.push_back(std::move(pattern).value());
    return {};
  };
  if (value.is_array()) {
    out.reserve(value.size());
    for (const Json& element : value) {
      Result<void> read = read_one(element);
      if (!read.ok()) return std::move(read).error();
    }
    return out;
  }
  Result<void> read = read_one(value);
  if (!read.ok()) return std::move(read).error();
  return out;
}

Result<HookFilter> parse_hook_filter(const Json& value) {
  HookFilter out;
  if (value.is_null()) return out;
  if (!value.is_object()) return Error("hook filter must be an object");
  if (const Json* id = member(value, "id")) {
    const Json* include = id->is_object() ? member(*id, "include") : nullptr;
    const Json* exclude = id->is_object() ? member(*id, "exclude") : nullptr;
    // Either key makes `id` a pair of lists. Otherwise the whole value is read as patterns, so
    // `{}` fails for its missing kind.
    if (include != nullptr || exclude != nullptr) {
      Result<void> read = read_list_into(include, HookSide::Id, out.id_include);
      // Exclude is read only if include succeeded, so include's error is the one reported when
      // both are bad.
      if (read.ok()) read = read_list_into(exclude, HookSide::Id, out.id_exclude);
      if (!read.ok()) return std::move(read).error();
    } else {
      Result<void> read = read_list_into(id, HookSide::Id, out.id_include);
      if (!read.ok()) return std::move(read).error();
    }
  }
  if (const Json* code = member(value, "code")) {
    // Unlike `id`, `code` has no short form: a bare string or a list is an error.
    if (!code->is_object()) return Error("hook filter `code` must be an object");
    Result<void> read = read_list_into(member(*code, "include"), HookSide::Code, out.code_include);
    if (read.ok()) read = read_list_into(member(*code, "exclude"), HookSide::Code, out.code_exclude);
    if (!read.ok()) return std::move(read).error();
  }
  return out;
}

bool code_pattern_matches(const HookPattern& pattern, std::string_view code) {
  if (pattern.regex) return re2::RE2::PartialMatch(code, *pattern.regex);
  // An empty text is found at position 0 of any code, so it always matches.
  return code.find(pattern.text) != std::string_view::npos;
}

bool hook_filter_matches(const HookFilter& filter, std::string_view id, std::string_view code) {
  for (const HookPattern& pattern : filter.id_exclude) {
    if (id_pattern_matches(pattern, id)) return false;
  }
  if (!filter.id_include.empty()) {
    bool any = false;
    for (const HookPattern& pattern : filter.id_include) {
      if (id_pattern_matches(pattern, id)) {
        any = true;
        break;
      }
    }
    // A hit in the include list does not admit the file yet, because the code lists still have to
    // agree.
    if (!any) return false;
  }
  for (const HookPattern& pattern : filter.code_exclude) {
    if (code_pattern_matches(pattern, code)) return false;
  }
  if (filter.code_include.empty()) return true;
  for (const HookPattern& pattern : filter.code_include) {
    if (code_pattern_matches(pattern, code)) return true;
  }
  return false;
}

}  // namespace korvo::compiler
