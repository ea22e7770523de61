/*
 * Turns a path into a component kind and a source into masked script text. The extension, cut from
 * the end of the path, picks the kind; the kind then picks both the lowering routine and the mask
 * rules its output must meet. Callers should pass the same kind to both steps, because the rules
 * differ between kinds.
 */
#include "lib/sfc/component.h"

#include "lib/sfc/astro/lower.h"
#include "lib/sfc/mdx.h"
#include "lib/sfc/svelte.h"
#include "lib/sfc/vue.h"

namespace korvo::sfc {

std::string_view component_kind_name(ComponentKind kind) {
  switch (kind) {
    case ComponentKind::Vue: return "vue";
    case ComponentKind::Svelte: return "svelte";
    case ComponentKind::Astro: return "astro";
    case ComponentKind::Mdx: return "mdx";
    // Script shares the return after the switch, so the function also ends properly for a value
    // outside the enumerators.
    case ComponentKind::Script: break;
  }
  return "script";
}

std::string_view file_name_of(std::string_view path) {
  // From the end: a character-set search tests the set for every byte.
  size_t start = path.size();
  while (start > 0 && path[start - 1] != '/' && path[start - 1] != '\\') --start;
  // A path ending in a separator gives an empty name.
  return path.substr(start);
}

std::string_view file_extension_of(std::string_view path) {
  // From the end, stopping at the first dot: an extension is a few bytes.
  size_t at = path.size();
  while (at > 0 && path[at - 1] != '.' && path[at - 1] != '/' && path[at - 1] != '\\') --at;
  // An `at` below 2 means no dot was found or the dot is the first byte, and testing it first
  // keeps `at - 2` in range. For "src/.mdx" `at` is 5 and byte 3 is a slash, so the result is
  // empty.
  if (at < 2 || path[at - 1] != '.' || path[at - 2] == '/' || path[at - 2] == '\\') return {};
  return path.substr(at);
}

namespace {

// `lower` holds lowercase ASCII letters only: each byte of `text` is that
// letter in either case.
bool is_letters_in_any_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    // Setting bit 0x20 maps `V` (0x56) to `v` (0x76) and leaves `v` alone. For a lowercase letter
    // no other byte gives a match; for other characters one could, as 0x0D would for a hyphen.
    if ((static_cast<unsigned char>(text[i]) | 0x20) != static_cast<unsigned char>(lower[i])) return false;
  }
  return true;
}

}  // namespace

ComponentKind component_kind(std::string_view path) {
  const std::string_view ext = file_extension_of(path);
  // Switching on the length first means most other extensions are rejected without comparing a
  // letter.
  switch (ext.size()) {
    case 3:
      if (is_letters_in_any_case(ext, "vue")) return ComponentKind::Vue;
      if (is_letters_in_any_case(ext, "mdx")) return ComponentKind::Mdx;
      break;
    case 5:
      if (is_letters_in_any_case(ext, "astro")) return ComponentKind::Astro;
      break;
    case 6:
      if (is_letters_in_any_case(ext, "svelte")) return ComponentKind::Svelte;
      break;
    default: break;
  }
  return ComponentKind::Script;
}

// Only the Astro and MDX branches fill in diagnostics; for the other kinds the list stays empty.
LoweredComponent lower_component(ComponentKind kind, std::string_view source) {
  LoweredComponent out;
  out.kind = kind;
  switch (kind) {
    case ComponentKind::Vue:
      out.text = lower_vue(source, vue_script_blocks(source), vue_template_blocks(source));
      break;
    case ComponentKind::Svelte:
      out.text = lower_svelte(source, scan_markup_blocks(source, BraceMode::Brace, "svelte:head"));
      break;
    case ComponentKind::Astro: {
      AstroLowering r = lower_astro(source);
      out.text = std::move(r.text);
      out.diagnostics = std::move(r.diagnostics);
      break;
    }
    case ComponentKind::Mdx: {
      MdxLowering r = lower_mdx(source);
      out.text = std::move(r.text);
      out.diagnostics = std::move(r.diagnostics);
      break;
    }
    case ComponentKind::Script: out.text = std::string(source); break;
  }
  return out;
}

// Both flags are false for Vue, Svelte and plain script.
MaskCheck mask_rules(ComponentKind kind) {
  return MaskCheck{.allow_trailing_bracket = kind == ComponentKind::Astro,
                   .allow_semicolon_over_break = kind == ComponentKind::Mdx};
}

}  // namespace korvo::sfc
