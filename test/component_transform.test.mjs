// transformSource on Vue, Svelte and Astro files: the markup around the
// script text stays byte for byte, props stay unknown, helpers go only where
// the template sees them; and random components rendered with their own
// compilers and server renderers give the same markup rewritten as written.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import test from 'node:test';

import esbuild from 'esbuild';

import { stylesheetClasses, writeArtifacts } from './artifact_support.mjs';
import { korvo } from './support.mjs';
import { config, generatedRuntime, seededRandom, transformHelpers } from './transform_support.mjs';

const require = createRequire(import.meta.url);
const vueSfc = require('vue/compiler-sfc');
const { createSSRApp } = require('vue');
const vueServer = require('vue/server-renderer');
const svelteCompiler = await import('svelte/compiler');
const svelteServer = await import('svelte/server');

const designSystem = config({ outExtension: 'mjs', forceImportExtension: true });
const { dir, compiler } = writeArtifacts(designSystem);
const generated = await generatedRuntime(dir);
const frameworkModules = {
  vue: require('vue'),
  'vue/server-renderer': vueServer,
  'svelte/internal/server': await import('svelte/internal/server'),
  'svelte/internal/flags/legacy': await import('svelte/internal/flags/legacy'),
};
const modules = { ...generated, ...frameworkModules, '@korvocss-internal/css': transformHelpers(generated) };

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

function component(name, code) {
  return name.endsWith('.vue') ? vueComponent(name, code) : svelteComponent(name, code);
}

async function renderWith(name, compiled, props) {
  if (name.endsWith('.vue')) return vueServer.renderToString(createSSRApp(compiled, props));
  return svelteServer.render(compiled, { props }).body;
}

const render = (name, code, props) => renderWith(name, component(name, code), props);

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

// ---------------------------------------------------------------- random components

// The markup of a rendered page as a list of tags (attributes sorted, the
// class attribute as its set of classes that some rule styles or the file
// writes itself, left out when none is) and trimmed texts; comments, which
// the renderers use as hydration marks, are dropped.
function normalize(html, styled) {
  const out = [];
  for (const m of html.replace(/<!--[\s\S]*?-->/g, '').matchAll(/<(\/?)([A-Za-z][\w:-]*)((?:"[^"]*"|'[^']*'|[^'">])*)>|([^<]+)/g)) {
    if (m[4] !== undefined) {
      const text = m[4].replace(/\s+/g, ' ').trim();
      if (text) out.push(text);
      continue;
    }
    const attrs = [];
    for (const a of m[3].matchAll(/([^\s=/]+)(?:\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))?/g)) {
      const value = a[2] ?? a[3] ?? a[4] ?? '';
      if (a[1] !== 'class') {
        attrs.push(`${a[1]}=${value}`);
        continue;
      }
      const classes = [...new Set(value.split(/\s+/).filter((c) => c && styled(c)))].sort();
      if (classes.length) attrs.push(`class=${classes.join(' ')}`);
    }
    out.push(`<${m[1]}${m[2]} ${attrs.sort().join(' ')}>`);
  }
  return out;
}

// A seeded generator of Vue and Svelte components whose styles depend on
// their props a, b (booleans), t (a size or nothing) and n (a number).
function componentGenerator(seed) {
  const random = seededRandom(seed);
  const pick = (list) => list[Math.floor(random() * list.length)];
  const chance = (p) => random() < p;
  const values = {
    color: ["'red'", "'blue'", "'gray'"], bg: ["'red'", "'gray'"], p: ["'1'", "'2'"], m: ["'1'", "'4'"],
    fontSize: ["'12px'", "'14px'"],
  };
  const style = (prop, depth = 0) => {
    const entries = [];
    const used = new Set();
    for (let i = 0; i < 1 + Math.floor(random() * 3); i++) {
      if (depth === 0 && chance(0.15)) {
        const c = pick(['_hover', 'md']);
        if (!used.has(c)) entries.push(`${c}: ${style(prop, 1)}`);
        used.add(c);
        continue;
      }
      const property = pick(Object.keys(values));
      if (used.has(property)) continue;
      used.add(property);
      const value = () => pick(values[property]);
      const r = random();
      const text = r < 0.4 ? value() : r < 0.55 ? `${prop('a')} ? ${value()} : ${value()}` : r < 0.7 ? `${prop('b')} && ${value()}`
        : r < 0.8 ? `${prop('a')} ? ${prop('b')} && ${value()} : ${value()}` : `${prop('t')} === 'sm' ? ${value()} : ${value()}`;
      entries.push(`${property}: ${text}`);
    }
    if (chance(0.1)) entries.push(`zIndex: ${prop('n')}`);
    return `{ ${entries.join(', ')} }`;
  };
  // A class expression of the props, written with single quotes.
  const expression = (prop, local = true) => {
    const r = local ? random() : random() * 0.85;
    if (r < 0.45) return `css(${style(prop)})`;
    if (r < 0.55) return `css(${prop('a')} && ${style(() => 'true')}, ${style(prop)})`;
    if (r < 0.65) return pick([`button({ size: ${prop('a')} ? 'lg' : 'sm' })`, `button({ size: ${prop('t')} })`, "button({ tone: 'ghost' })", 'button()']);
    if (r < 0.75) return pick([`stack({ gap: ${prop('a')} ? '1' : '4' })`, 'stack({})', "stack({ gap: '1' })"]);
    if (r < 0.85) return `cx(css(${style(prop)}), 'own')`;
    return `tone({ on: ${prop('b')} })`;
  };
  const imports = ["import { css, cva, cx } from 'doduda-vezovi/css'", "import { stack } from 'doduda-vezovi/patterns'",
    "import { button } from 'doduda-vezovi/recipes'"];
  const tone = `const tone = cva({ base: { p: '1' }, variants: { on: { true: { color: 'red' }, false: { color: 'blue' } } } })`;
  const bare = (name) => name;

  // A component whose script only imports the style functions, its styles
  // fixed: the script text is the import lines alone.
  if (chance(0.15)) {
    const fixed = (name) => ({ a: 'true', b: 'false', t: "'sm'", n: '2' })[name];
    const elements = [];
    for (let i = 0; i < 1 + Math.floor(random() * 2); i++) elements.push(expression(fixed, false));
    const first = Math.floor(random() * imports.length);
    const lines = [...imports.slice(first), ...imports.slice(0, first)];
    const script = (open) => `${open}\n${pick(['', '  '])}${lines.join('\n')}${pick(['', ';'])}\n</script>`;
    if (chance(0.5)) {
      const template = `<template>\n  <div>${elements.map((e) => `<span :class="${e}">x</span>`).join('')}</div>\n</template>`;
      const parts = [script('<script setup>'), template];
      return { name: `random_${seed}.vue`, source: `${(chance(0.5) ? parts : parts.reverse()).join('\n')}\n` };
    }
    const markup = `<div>${elements.map((e) => `<span class={${e}}>x</span>`).join('')}</div>`;
    const parts = [script(pick(['<script>', '<script module>', '<script context="module">'])), markup];
    return { name: `random_${seed}.svelte`, source: `${(chance(0.5) ? parts : parts.reverse()).join('\n')}\n` };
  }

  if (chance(0.5)) {
    // Vue: a setup script, an options-API script, or both.
    const kind = pick(['setup', 'setup', 'options', 'both']);
    const elements = [];
    const scriptUses = [];
    for (let i = 0; i < 1 + Math.floor(random() * 3); i++) {
      const single = chance(0.3);
      let text = expression(bare);
      if (kind === 'setup' && chance(0.2)) {
        scriptUses.push(`const k${i} = ${expression((name) => `props.${name}`)}`);
        text = `k${i}`;
      } else if (kind === 'options' && chance(0.2)) {
        scriptUses.push(`k${i}() { return ${expression((name) => `this.${name}`)} }`);
        text = `k${i}`;
      }
      const attr = single ? `:class='${text.replaceAll("'", '"')}'` : `:class="${text}"`;
      const tag = pick(['div', 'span', 'p']);
      elements.push(chance(0.3) ? `<${tag} v-if="${pick(['a', 'b', '!a'])}" ${attr}>x</${tag}>` : `<${tag} ${attr} title="t${i}">x</${tag}>`);
    }
    const template = `<template>\n  <section>\n    ${elements.join('\n    ')}\n  </section>\n</template>`;
    const props = "{ a: Boolean, b: Boolean, t: String, n: Number }";
    const lines = [...imports, tone];
    let scripts;
    if (kind === 'setup') {
      scripts = [`<script setup>\n${[...(chance(0.5) ? lines : lines.reverse()), `const props = defineProps(${props})`, ...scriptUses].join('\n')}\n</script>`];
    } else if (kind === 'options') {
      const computed = scriptUses.length ? `, computed: { ${scriptUses.join(', ')} }` : '';
      scripts = [`<script>\n${lines.join('\n')}\nexport default { props: ${props}, methods: { css, cx, button, stack, tone }${computed} }\n</script>`];
    } else {
      scripts = [`<script>\n${lines.join('\n')}\nexport default { inheritAttrs: false }\n</script>`, `<script setup>\ndefineProps(${props})\n</script>`];
    }
    const parts = chance(0.5) ? [...scripts, template] : [template, ...scripts];
    return { name: `random_${seed}.vue`, source: `${parts.join('\n')}\n` };
  }
  // Svelte: props as `export let` or `$props()`; imports in the instance or
  // the module script.
  const runes = chance(0.25);
  const elements = [];
  const scriptUses = [];
  for (let i = 0; i < 1 + Math.floor(random() * 3); i++) {
    let text = expression(bare);
    if (chance(0.2)) {
      scriptUses.push(`const k${i} = ${expression(bare)}`);
      text = `k${i}`;
    }
    const tag = pick(['div', 'span', 'p']);
    const attr = chance(0.25) ? `class="own {${text}}"` : `class={${text}}`;
    const element = `<${tag} ${attr} title="t${i}">x</${tag}>`;
    elements.push(chance(0.3) ? `{#if ${pick(['a', 'b', '!a'])}}${element}{/if}` : element);
  }
  const props = runes ? ['let { a = false, b = false, t = undefined, n = 0 } = $props()']
    : ['export let a = false', 'export let b = false', 'export let t = undefined', 'export let n = 0'];
  const markup = `<section>\n  ${elements.join('\n  ')}\n</section>`;
  let scripts;
  if (!runes && chance(0.3)) {
    const open = pick(['<script context="module">', '<script module>']);
    scripts = [`${open}\n  ${[...imports, tone].join('\n  ')}\n</script>`, `<script>\n  ${[...props, ...scriptUses].join('\n  ')}\n</script>`];
  } else {
    const lines = [...imports, tone, ...props];
    scripts = [`<script>\n  ${[...(chance(0.5) ? lines : lines.reverse()), ...scriptUses].join('\n  ')}\n</script>`];
  }
  return { name: `random_${seed}.svelte`, source: `${(chance(0.7) ? [...scripts, markup] : [markup, ...scripts]).join('\n')}\n` };
}

const componentProps = [];
for (const a of [true, false]) {
  for (const b of [true, false]) {
    for (const t of ['sm', undefined]) componentProps.push({ a, b, t, n: 3 });
  }
}

// Renders each component written and rewritten under every choice of props.
// Returns how many were rewritten.
async function compareComponents(components) {
  const files = components.map((c) => ({ path: `/app/src/${c.name}`, content: c.source }));
  const sheet = new Set(stylesheetClasses(korvo.compile({ files, config: designSystem }).css));
  const own = new Set(['own', 'x']);
  const styled = (c) => sheet.has(c) || own.has(c);
  let rewritten = 0;
  for (const c of components) {
    const result = compiler.transformSource({ path: `/app/src/${c.name}`, source: c.source });
    if (result.changed) rewritten++;
    const original = component(c.name, c.source);
    let compiled;
    try {
      compiled = component(c.name, result.code);
    } catch (error) {
      assert.fail(`${c.name}: the rewritten component does not compile (${error.message})\n${c.source}\n---\n${result.code}`);
    }
    for (const props of componentProps) {
      const page = await renderWith(c.name, original, props);
      const expected = normalize(page, styled);
      let html;
      try {
        html = await renderWith(c.name, compiled, props);
      } catch (error) {
        assert.fail(`${c.name}: the rewritten component does not render (${error.message})\n${c.source}\n---\n${result.code}`);
      }
      // Where nothing is left for the runtime, every class comes from the
      // rewrite: it has a rule, or the runtime names it too (a false value).
      if (!result.bailed) {
        const named = new Set([...page.matchAll(/class="([^"]*)"/g)].flatMap((m) => m[1].split(/\s+/)));
        for (const m of html.matchAll(/class="([^"]*)"/g)) {
          for (const cls of m[1].split(/\s+/).filter(Boolean)) {
            assert.ok(styled(cls) || named.has(cls), `${c.name}: ${cls} has no rule in the stylesheet\n${c.source}\n---\n${result.code}`);
          }
        }
      }
      assert.deepEqual(normalize(html, styled), expected, `${c.name} with ${JSON.stringify(props)}\n${c.source}\n---\n${result.code}`);
    }
  }
  return rewritten;
}

test('random Vue and Svelte components render the same rewritten as written', async () => {
  const first = Number(process.env.KORVO_COMPONENT_SEED ?? 1);
  const count = Number(process.env.KORVO_COMPONENT_CASES ?? 300);
  const components = [];
  for (let seed = first; seed < first + count; seed++) components.push(componentGenerator(seed));
  const rewritten = await compareComponents(components);
  assert.ok(rewritten > count / 2, `only ${rewritten} of ${count} components were rewritten`);
});
