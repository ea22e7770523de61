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
    case ComponentKind::Script: break;
  }
  return "script";
}

std::string_view file_name_of(std::string_view path) {
  // From the end: a character-set search tests the set for every byte.
  size_t start = path.size();
  while (start > 0 && path[start - 1] != '/' && path[start - 1] != '\\') --start;
  return path.substr(start);
}

ComponentKind component_kind(std::string_view path) {
  const std::string_view name = file_name_of(path);
  const size_t dot = name.rfind('.');
  if (name == ".." || dot == std::string_view::npos || dot == 0) return ComponentKind::Script;
  std::string_view ext = name.substr(dot + 1);
  for (ComponentKind kind : {ComponentKind::Vue, ComponentKind::Svelte, ComponentKind::Astro, ComponentKind::Mdx})
    if (equals_ignore_ascii_case(ext, component_kind_name(kind))) return kind;
  return ComponentKind::Script;
}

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

MaskCheck mask_rules(ComponentKind kind) {
  return MaskCheck{.allow_trailing_bracket = kind == ComponentKind::Astro,
                   .allow_semicolon_over_break = kind == ComponentKind::Mdx};
}

}  // namespace korvo::sfc
