// transformSource on Vue, Svelte and Astro files: the markup around the
// script text stays byte for byte, props stay unknown, helpers go only where
// the template sees them; and random components rendered with their own
// compilers and server renderers give the same markup rewritten as written.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import test from 'node:test';

import esbuild from 'esbuild';

import { importGenerated, stylesheetClasses, writeArtifacts } from './artifact_support.mjs';
import { korvo } from './support.mjs';
import { config } from './transform_support.mjs';

const require = createRequire(import.meta.url);
const vueSfc = require('vue/compiler-sfc');
const { createSSRApp } = require('vue');
const vueServer = require('vue/server-renderer');
const svelteCompiler = await import('svelte/compiler');
const svelteServer = await import('svelte/server');

const designSystem = config({ outExtension: 'mjs', forceImportExtension: true });
const { dir, compiler } = writeArtifacts(designSystem);
const generated = {
  'doduda-vezovi/css': await importGenerated(dir, 'css/index'),
  'doduda-vezovi/patterns': await importGenerated(dir, 'patterns/index'),
  'doduda-vezovi/recipes': await importGenerated(dir, 'recipes/index'),
};
// What rewritten code imports from the runtime module: the class joiner, and
// recipe wrappers that only add metadata or memoise.
const runtimeHelpers = {
  cx: generated['doduda-vezovi/css'].cx,
  attachRecipe: (fn, config, variantKeys, variantMap) => Object.assign(fn, { config, variantKeys, variantMap }),
  memoRecipe: (fn) => fn,
};
const frameworkModules = {
  vue: require('vue'),
  'vue/server-renderer': vueServer,
  'svelte/internal/server': await import('svelte/internal/server'),
  'svelte/internal/flags/legacy': await import('svelte/internal/flags/legacy'),
};
const modules = { ...generated, ...frameworkModules, '@korvocss-internal/css': runtimeHelpers };

function evaluate(name, code) {
  const js = esbuild.transformSync(code, { loader: 'ts', format: 'cjs', sourcefile: name }).code;
  const module = { exports: {} };
  new Function('require', 'module', 'exports', js)((id) => {
    if (!(id in modules)) throw new Error(`${name}: unexpected import of ${id}`);
    return modules[id];
  }, module, module.exports);
  return module.exports.default;
}

// A Vue file compiled for the server renderer as a bundler plugin would.
function vueComponent(name, code) {
  const { descriptor, errors } = vueSfc.parse(code, { filename: name });
  if (errors.length) throw new Error(`${name}: ${errors[0].message}`);
  let js = 'const __sfc__ = {};\n';
  let bindings;
  if (descriptor.script || descriptor.scriptSetup) {
    const script = vueSfc.compileScript(descriptor, { id: 'c', genDefaultAs: '__sfc__' });
    js = script.content;
    bindings = script.bindings;
  }
  if (descriptor.template) {
    const template = vueSfc.compileTemplate({
      source: descriptor.template.content, filename: name, id: 'c', ssr: true, ssrCssVars: [],
      compilerOptions: { bindingMetadata: bindings },
    });
    if (template.errors.length) throw new Error(`${name}: ${template.errors[0].message ?? template.errors[0]}`);
    js += `\n${template.code}\n__sfc__.ssrRender = ssrRender;\n`;
  }
  return evaluate(name, `${js}\nexport default __sfc__;\n`);
}

function svelteComponent(name, code) {
  return evaluate(name, svelteCompiler.compile(code, { generate: 'server', filename: name }).js.code);
}

async function render(name, code, props) {
  if (name.endsWith('.vue')) return vueServer.renderToString(createSSRApp(vueComponent(name, code), props));
  return svelteServer.render(svelteComponent(name, code), { props }).body;
}

// The regions of a component file that are its own script text: script
// contents, the frontmatter, and the given template expressions.
function ownRegions(source, expressions) {
  const regions = [];
  for (const m of source.matchAll(/<script\b[^>]*>([\s\S]*?)<\/script>/g)) {
    const start = m.index + m[0].indexOf('>') + 1;
    regions.push([start, start + m[1].length]);
  }
  const fm = /^---([\s\S]*?)---/.exec(source);
  if (fm) regions.push([3, 3 + fm[1].length]);
  for (const e of expressions) {
    for (let at = source.indexOf(e); at >= 0; at = source.indexOf(e, at + 1)) regions.push([at, at + e.length]);
  }
  return regions.sort((x, y) => x[0] - y[0]);
}

// The new text of each region when every byte outside them is unchanged;
// fails otherwise.
function regionsOf(source, code, regions) {
  const escape = (s) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  let pattern = '^';
  let at = 0;
  for (const [start, end] of regions) {
    pattern += `${escape(source.slice(at, start))}([\\s\\S]*?)`;
    at = end;
  }
  const match = new RegExp(`${pattern}${escape(source.slice(at))}$`).exec(code);
  assert.ok(match, `bytes outside the script text changed\n${source}\n---\n${code}`);
  return match.slice(1);
}

const cssImport = "import { css } from 'doduda-vezovi/css'";
const call = "css({ color: 'blue' })";
const divVue = `<template><div :class="${call}">hi</div></template>`;
const divSvelte = `<div class={${call}}>hi</div>`;

test('a component whose script only imports the style function keeps its markup', async () => {
  const cases = [
    ['A.vue', `<script setup>\n${cssImport}\n</script>\n${divVue}\n`],
    ['A.vue', `${divVue}\n<script setup>\n${cssImport}\n</script>\n`],
    ['A.vue', `<script>\n${cssImport}\n</script>\n${divVue}\n`],
    ['A.vue', `${divVue}\n<script>\n${cssImport};\n</script>\n`],
    ['A.vue', `<script setup>${cssImport}</script>${divVue}`],
    ['A.vue', `<script setup lang="ts">\r\n${cssImport};\r\n</script>\r\n${divVue}\r\n`],
    ['A.vue', `<script>\n${cssImport}\n</script>\n<script setup>\nconst a = 1\n</script>\n${divVue}\n`],
    ['A.vue', `<script>\nexport default { name: 'A' }\n</script>\n<script setup>\nconst a = 1\n${cssImport}\n</script>\n${divVue}\n`],
    ['A.vue', `<script setup>\nconst a = 1\n${cssImport}\n</script>\n${divVue}\n`],
    ['A.svelte', `<script>\n  ${cssImport}\n</script>\n\n${divSvelte}\n`],
    ['A.svelte', `${divSvelte}\n<script>\n  ${cssImport}\n</script>\n`],
    ['A.svelte', `<script>${cssImport}</script>${divSvelte}`],
    ['A.svelte', `<script>\n  let a = 1\n  ${cssImport}\n</script>\n${divSvelte}\n`],
    ['A.svelte', `<script context="module">\n  ${cssImport}\n</script>\n<script>\n  let a = 1\n</script>\n${divSvelte}\n`],
    ['A.svelte', `<script module>${cssImport}</script><script>let a = 1</script>${divSvelte}`],
    ['A.svelte', `<script>\n  ${cssImport}\n</script>\n<div class="x {${call}}">hi</div>\n`],
    ['A.astro', `---\n${cssImport}\n---\n<div class={${call}}>hi</div>\n`],
    ['A.astro', `---\nconst a = 1\n${cssImport}\n---\n<div class={${call}}>hi</div>\n`],
    ['A.astro', `---\n${cssImport}\n---<div class={${call}}/>`],
  ];
  for (const [name, source] of cases) {
    const result = compiler.transformSource({ path: `/app/src/${name}`, source });
    assert.equal(result.bailed, false, source);
    const regions = ownRegions(source, [call]);
    const texts = regionsOf(source, result.code, regions);
    regions.forEach(([start, end], i) => {
      const before = source.slice(start, end);
      if (before === call) {
        assert.match(texts[i], /^(&quot;|")color_blue(&quot;|")$/, result.code);
      } else {
        // The import goes with its ";" and line feed, nothing else of the script.
        assert.equal(texts[i], before.replace(/import \{ css \} from 'doduda-vezovi\/css';?\n?/, ''), result.code);
      }
    });
    if (!name.endsWith('.astro')) {
      assert.match(await render(name, result.code, {}), /<div class="(x )?color_blue"[^>]*>hi<\/div>/, result.code);
    }
  }
});

test('helper imports and rewrites that need them stay inside the script text', async () => {
  const partial = "css({ color: 'blue', zIndex: n })";
  const cases = [
    ['A.vue', `<template><div :class="${partial}" /></template>\n<script setup>\n${cssImport}\ndefineProps(['n'])\n</script>\n`],
    ['A.vue', `<script setup>defineProps(['n'])</script>\n<script>\n${cssImport}\n</script>\n<template><div :class="${partial}" /></template>\n`],
    ['A.svelte', `<div class={${partial}}></div>\n<script>\n  ${cssImport}\n  export let n\n</script>\n`],
    ['A.svelte', `<script context="module">${cssImport}</script><script>export let n</script><div class={${partial}}></div>`],
    ['A.astro', `---\n${cssImport}\nconst { n } = Astro.props\n---\n<div class={${partial}} />\n`],
  ];
  for (const [name, source] of cases) {
    const result = compiler.transformSource({ path: `/app/src/${name}`, source });
    assert.equal(result.helper.needsCx, true, result.code);
    regionsOf(source, result.code, ownRegions(source, [partial]));
    assert.match(result.code, /import \{ cx as __pcx \} from '@korvocss-internal\/css';\n/);
    if (!name.endsWith('.astro')) {
      const html = await render(name, result.code, { n: 3 });
      assert.deepEqual(html.match(/class="([^"]*)"/)[1].split(' ').sort(), ['color_blue', 'z-index_3'], result.code);
    }
  }
});

test('a Svelte prop set by the parent is no constant, in the sheet and in the rewrite', async () => {
  const source = `<script>\n  ${cssImport}\n  export let k = undefined\n  export let on = false\n</script>\n` +
    "<span class={css({ fontSize: k === 'sm' ? '12px' : '14px', color: on && 'red' })}></span>\n";
  const path = '/app/src/Prop.svelte';
  const sheet = stylesheetClasses(korvo.compile({ files: [{ path, content: source }], config: designSystem }).css);
  for (const c of ['font-size_12px', 'font-size_14px', 'color_red']) assert.ok(sheet.includes(c), `${c}: ${sheet}`);
  const result = compiler.transformSource({ path, source });
  assert.doesNotMatch(result.code, /color_false/);
  const classes = async (props) => (await render('Prop.svelte', result.code, props)).match(/class="([^"]*)"/)[1].split(' ').sort();
  assert.deepEqual(await classes({ k: 'sm', on: true }), ['color_red', 'font-size_12px']);
  assert.deepEqual(await classes({}), ['font-size_14px']);
  // A module script's `export let` is the module's own constant.
  const module = `<script context="module">\n  ${cssImport}\n  export let on = false\n</script>\n` +
    "<span class={css({ color: on ? 'red' : 'blue' })}></span>\n";
  assert.match(compiler.transformSource({ path, source: module }).code, /class=\{"color_blue"\}/);
});

test('a Vue template without a setup script gets no helper it cannot see', async () => {
  const source = `<script>\n${cssImport}\nexport default { props: { n: Number, on: Boolean }, methods: { css } }\n</script>\n` +
    "<template><div :class=\"css({ color: 'blue', zIndex: n })\"><b :class=\"css({ color: on ? 'red' : 'blue' })\" /></div></template>\n";
  const result = compiler.transformSource({ path: '/app/src/Options.vue', source });
  assert.equal(result.bailed, true);
  assert.doesNotMatch(result.code, /__pcx/);
  // A rewrite that needs no helper is still made.
  assert.match(result.code, /:class="on \? &quot;color_red&quot; : &quot;color_blue&quot;"/);
  const html = await render('Options.vue', result.code, { n: 2, on: true });
  assert.equal(html, '<div class="color_blue z-index_2"><b class="color_red"></b></div>');
  assert.equal(html, await render('Options.vue', source, { n: 2, on: true }));
});
