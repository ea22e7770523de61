// The source transform against the generated runtime: each module of a
// corpus, and of a seeded random generator, runs twice in Node with the
// artifacts writeArtifacts() writes, once as written and once as
// transformSource() rewrote it, for every choice of its parameters. Both
// must give the same classes, and every class the rewritten module gives
// must have a rule in the stylesheet compile() writes for the module.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import test from 'node:test';

import esbuild from 'esbuild';

import { importGenerated, stylesheetClasses, writeArtifacts } from './artifact_support.mjs';
import { korvo, root } from './support.mjs';
import { config } from './transform_support.mjs';

const require = createRequire(import.meta.url);
const React = require('react');
const jsxRuntime = require('react/jsx-runtime');
const { renderToStaticMarkup } = require('react-dom/server');

// The transform tests' design system, with a dark condition and a second
// breakpoint, written as modules Node loads as they stand.
const designSystem = config({ outExtension: 'mjs', forceImportExtension: true, conditions: { hover: '&:hover', dark: '.dark &' } });
designSystem.theme.breakpoints = { sm: '40rem', md: '48rem' };

const { dir, compiler } = writeArtifacts(designSystem);
const generated = {
  'doduda-vezovi/css': await importGenerated(dir, 'css/index'),
  'doduda-vezovi/patterns': await importGenerated(dir, 'patterns/index'),
  'doduda-vezovi/recipes': await importGenerated(dir, 'recipes/index'),
  'doduda-vezovi/jsx': await importGenerated(dir, 'jsx/index'),
  'doduda-vezovi/tokens': await importGenerated(dir, 'tokens/index'),
};

// What rewritten code imports from the runtime module: the class joiner,
// and the recipe wrappers, which only add the recipe's metadata or memoise.
const runtimeHelpers = {
  cx: generated['doduda-vezovi/css'].cx,
  attachRecipe: (fn, config, variantKeys, variantMap) => Object.assign(fn, { config, variantKeys, variantMap }),
  memoRecipe: (fn) => fn,
};

const modules = { ...generated, '@korvocss-internal/css': runtimeHelpers, react: React, 'react/jsx-runtime': jsxRuntime };

function evaluate(name, code) {
  const js = esbuild.transformSync(code, { loader: 'tsx', format: 'cjs', jsx: 'automatic', sourcefile: name }).code;
  const module = { exports: {} };
  new Function('require', 'module', 'exports', js)((id) => {
    if (!(id in modules)) throw new Error(`${name}: unexpected import of ${id}`);
    return modules[id];
  }, module, module.exports);
  return module.exports;
}

// A result as sets of classes: a class string as its sorted distinct
// classes, a React element as those of every class attribute it renders,
// objects and arrays entry by entry.
function classSets(value) {
  if (typeof value === 'string') return [...new Set(value.split(/\s+/).filter(Boolean))].sort();
  if (React.isValidElement(value)) {
    let html;
    try {
      html = renderToStaticMarkup(value);
    } catch (error) {
      return { throws: error.message };
    }
    return [...html.matchAll(/\sclass="([^"]*)"/g)].map((m) => classSets(m[1]));
  }
  if (Array.isArray(value)) return value.map(classSets);
  if (value && typeof value === 'object') return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, classSets(v)]));
  return value;
}

function flatClasses(sets, out = new Set()) {
  if (Array.isArray(sets) && sets.every((s) => typeof s === 'string')) {
    for (const s of sets) out.add(s);
  } else if (sets && typeof sets === 'object') {
    for (const v of Object.values(sets)) flatClasses(v, out);
  }
  return out;
}

// Every combination of the parameters: { a: [true, false], t: ['x', undefined] }
// gives four objects.
function choices(params) {
  let out = [{}];
  for (const [key, values] of Object.entries(params)) {
    out = out.flatMap((c) => values.map((v) => ({ ...c, [key]: v })));
  }
  return out;
}

// Transforms and runs one module ({ name, source, params, own, call }):
// `call(exports, params)` gives its result (by default its export `run` of
// the parameters), and `own` lists the classes the module writes itself.
// Returns the transform result for further checks.
function compare(mod, sheet) {
  const path = `/app/src/${mod.name}`;
  const result = compiler.transformSource({ path, source: mod.source });
  const original = evaluate(mod.name, mod.source);
  let rewritten;
  try {
    rewritten = evaluate(mod.name, result.code);
  } catch (error) {
    assert.fail(`${mod.name}: the rewritten module does not load (${error.message})\n${result.code}`);
  }
  const classes = sheet ?? new Set(stylesheetClasses(korvo.compile({ files: [{ path, content: mod.source }], config: designSystem }).css));
  const call = mod.call ?? ((exports, props) => exports.run(props));
  const own = new Set(mod.own ?? []);
  // The runtime also names classes that no rule styles (it writes one for
  // a false value, as `cond && value` gives): they change nothing.
  const styled = (sets) => (Array.isArray(sets) && sets.every((c) => typeof c === 'string')
    ? sets.filter((c) => classes.has(c) || own.has(c))
    : sets && typeof sets === 'object'
      ? (Array.isArray(sets) ? sets.map(styled) : Object.fromEntries(Object.entries(sets).map(([k, v]) => [k, styled(v)])))
      : sets);
  for (const props of choices(mod.params ?? {})) {
    const expected = classSets(call(original, props));
    const got = classSets(call(rewritten, props));
    // Where nothing is left for the runtime, every class comes from the
    // rewrite.
    for (const c of result.bailed ? [] : flatClasses(got)) {
      assert.ok(classes.has(c) || own.has(c), `${mod.name}: ${c} has no rule in the stylesheet\n${result.code}`);
    }
    assert.deepEqual(styled(got), styled(expected), `${mod.name} with ${JSON.stringify(props)}\n${mod.source}\n---\n${result.code}`);
  }
  return result;
}

const head = "import { css, cva, sva, cx } from 'doduda-vezovi/css';\nimport { stack } from 'doduda-vezovi/patterns';\n" +
  "import { button } from 'doduda-vezovi/recipes';\nimport { styled, Stack } from 'doduda-vezovi/jsx';\n";

// Each entry: a module body (below the shared imports), its parameters, and
// whether the transform must leave something for the runtime.
const corpus = [
  { name: 'css_conditionals.tsx', params: { a: [true, false], b: [true, false] }, body: `
export const run = ({ a, b }) => [
  css({ color: a ? 'red' : 'blue', p: '2' }),
  css({ color: a ? 'red' : 'blue', bg: b ? 'gray' : 'red', m: '1', p: '4' }),
  css({ m: a && '2', _hover: { color: b ? 'blue' : 'gray' } }),
  css({ color: 'red' }, a && { color: 'blue' }, b ? { p: '1' } : { p: '4' }),
  css({ ...(a ? { color: 'red' } : { color: 'blue' }), p: '1' }),
  css(a ? { fontSize: '14px' } : {}, { fontSize: { sm: '14px' } }),
  css({ fontSize: { sm: '12px' } }, b ? { fontSize: '14px' } : {}),
  css({ p: a ? '1' : '2' }, { padding: { md: '4' } }),
];` },
  { name: 'css_spreads.tsx', params: { a: [true, false], m: ['1', '4'] }, body: `
const base = { color: 'red', p: '2' };
export const run = ({ a, m }) => [
  css({ ...base, bg: 'gray' }),
  css({ ...base, ...(a && { color: 'blue' }) }),
  css({ color: 'red', margin: m }),
  css({ p: '1', _hover: { m } }, { bg: 'blue' }),
];` },
  { name: 'cva_overlap.ts', params: { t: ['green', 'blue', undefined], s: ['sm', 'lg', undefined] }, body: `
const tone = cva({ base: { color: 'red' }, variants: { tone: { green: { color: 'green' }, blue: { color: 'blue' } } } });
const defaulted = cva({ base: { color: 'red' }, variants: { tone: { green: { color: 'green' } } }, defaultVariants: { tone: 'green' } });
const compound = cva({
  base: { p: '1' },
  variants: { size: { sm: { m: '1' }, lg: { m: '4' } }, tone: { green: { color: 'green' }, blue: { color: 'blue' } } },
  compoundVariants: [{ size: 'lg', tone: 'blue', css: { m: '2', color: 'gray' } }],
});
const two = cva({ variants: { size: { sm: { color: 'red' } }, tone: { green: { color: 'green' } } } });
export const run = ({ t, s }) => [tone({ tone: t }), defaulted({ tone: t }), compound({ size: s, tone: t }),
  two({ size: s, tone: t }), two({ tone: t, size: s })];` },
  { name: 'cva_disjoint.ts', params: { t: ['green', 'blue', undefined], s: ['sm', 'lg', undefined], on: [true, false, undefined] }, body: `
export const chip = cva({
  base: { color: 'red' },
  variants: { size: { sm: { p: '1' }, lg: { p: '4' } }, tone: { green: { bg: 'gray' }, blue: { bg: 'blue' } }, on: { true: { m: '1' }, false: { m: '2' } } },
  compoundVariants: [{ size: ['sm', 'lg'], tone: 'blue', css: { _hover: { color: 'blue' } } }, { on: false, css: { fontSize: '12px' } }],
  defaultVariants: { size: 'sm', on: true },
});
const local = cva({ base: { m: '1' }, variants: { wide: { true: { p: '4' }, false: { p: '1' } } } });
export const run = ({ t, s, on }) => [chip({ size: s, tone: t, on }), chip(), local({ wide: on }),
  cva({ base: { color: 'red' }, variants: { size: { sm: { p: '1' } } } })({ size: 'sm' })];` },
  { name: 'cva_compound_class.ts', params: { s: ['sm', 'lg'] }, own: ['extra'], body: `
const r = cva({ variants: { size: { sm: { p: '1' }, lg: { p: '4' } } }, compoundVariants: [{ size: 'lg', className: 'extra', css: { margin: '1px 2px' } }] });
export const run = ({ s }) => [r({ size: s }), cva({ compoundVariants: [{ className: 'extra', css: { margin: '1px 2px' } }] })({})];` },
  { name: 'cva_spaced_names.ts', params: { t: ['a  b', 'a b', 'x\\ny', 'x y', undefined] }, body: `
const r = cva({
  variants: { tone: { 'a  b': { color: 'red' }, 'x\\ny': { color: 'blue' } } },
  compoundVariants: [{ tone: 'a  b', css: { p: '1' } }],
  defaultVariants: { tone: 'x\\ny' },
});
export const run = ({ t }) => [r({ tone: t })];` },
  { name: 'sva_slots.ts', params: { t: ['warm', 'cold', undefined], b: [true, false] }, own: ['card__root'], body: `
const panel = sva({
  slots: ['root', 'label'],
  base: { root: { p: '2' }, label: { color: 'blue' } },
  variants: { tone: { warm: { root: { bg: 'red' } }, cold: { root: { bg: 'blue' }, label: { color: 'gray' } } } },
  compoundVariants: [{ tone: 'warm', css: { label: { m: '1' } } }],
});
const named = sva({ className: 'card', slots: ['root'], base: { root: { color: 'red' } } });
const guarded = (b) => sva({ slots: ['root', 'label'], base: { label: { gap: b && '1px' } } })({});
export const run = ({ t, b }) => [panel({ tone: t }), named(), guarded(b)];` },
  { name: 'patterns.tsx', params: { on: [true, false] }, body: `
export const run = ({ on }) => [stack({ gap: on ? '1' : '4' }), stack({ gap: on && '4' }), stack({}), stack({ gap: '1' }),
  <Stack gap={on ? '1' : '4'} />];` },
  { name: 'recipes.tsx', params: { big: [true, false] }, body: `
export const run = ({ big }) => [button({ size: big ? 'lg' : 'sm' }), button({ tone: 'ghost' }), button()];` },
  { name: 'elements.tsx', params: { on: [true, false], tag: ['section', 'a'] }, body: `
export const run = ({ on, tag }) => [
  <styled.div color="red" p="1">x</styled.div>,
  <styled.div as="span" color={on ? 'red' : 'blue'} />,
  <styled.div as={tag} bg="gray" className="own" />,
  <styled.div as="x y" color="red" />,
  <styled.div as="Foo" color="red" />,
  <styled.div as="a.b" color="red" />,
  <styled.div as="my-el" color="red" />,
];`, own: ['own'] },
];

// The modules of the transform's fixture folder, with the calls that choose
// between their classes.
const fixtures = [
  { name: 'conditional.tsx', params: { on: [true, false], dense: [true, false] }, call: (m, p) => m.pick(p.on, p.dense), own: ['btn', '|'] },
  { name: 'partial.tsx', params: { color: ['blue', 'red'], margin: ['4', '1'] }, call: (m, p) => m.box(p.color, p.margin) },
  { name: 'recipes.ts', params: { size: ['sm', 'lg', undefined], tone: ['calm', undefined], on: [true, false] },
    call: (m, p) => [m.chip({ size: p.size, tone: p.tone }), m.chip(), m.wide(p.on), m.panel({ tone: p.on ? 'warm' : undefined })] },
  { name: 'config_recipes.tsx', params: { big: [true, false] }, call: (m, p) => [m.primary, m.toggled(p.big), m.column] },
  { name: 'precedence.ts', params: { on: [true, false] }, call: (m, p) => [m.joined(p.on), m.parts(p.on), m.chosen(p.on)], own: ['card', 'yes', 'no'] },
];

test('corpus modules give the same classes rewritten as the runtime gives them', () => {
  for (const mod of corpus) compare({ ...mod, source: head + mod.body });
  for (const mod of fixtures) compare({ ...mod, source: fs.readFileSync(path.join(root, 'test', 'fixtures', 'transform', mod.name), 'utf8') });
});

// A seeded generator of such modules, option names that are numbers or hold
// a space and value texts that are written otherwise in class names included.
function generator(seed) {
  let state = seed >>> 0;
  const random = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const pick = (list) => list[Math.floor(random() * list.length)];
  const chance = (p) => random() < p;
  const values = {
    color: ["'red'", "'blue'", "'gray'"], bg: ["'red'", "'blue'"], backgroundColor: ["'gray'"],
    p: ["'1'", "'2'"], padding: ["'4'"], m: ["'1'", "'4'"], margin: ["'2'"], fontSize: ["'12px'", "'14px'"], gap: ["'1px'"],
    opacity: ["'.5'", "'1.0'", '0.5'],
  };
  const properties = Object.keys(values);
  const conditions = ['_hover', 'md', 'sm', '_dark'];

  // A style object; `dynamic` lets values depend on the parameters.
  const style = (dynamic, depth = 0) => {
    const entries = [];
    const used = new Set();
    const count = 1 + Math.floor(random() * 3);
    for (let i = 0; i < count; i++) {
      if (depth === 0 && chance(0.2)) {
        const c = pick(conditions);
        if (used.has(c)) continue;
        used.add(c);
        entries.push(`${c}: ${style(dynamic, 1)}`);
        continue;
      }
      const property = pick(properties);
      if (used.has(property)) continue;
      used.add(property);
      const value = () => pick(values[property]);
      let text = value();
      if (chance(0.1)) text = `{ ${pick(['sm', 'md'])}: ${value()} }`;
      if (dynamic && chance(0.3)) {
        const r = random();
        text = r < 0.45 ? `a ? ${value()} : ${value()}` : r < 0.8 ? `b && ${value()}` : ['p', 'm', 'margin', 'padding'].includes(property) ? 'm' : value();
      }
      entries.push(`${property}: ${text}`);
    }
    return `{ ${entries.join(', ')} }`;
  };

  const cssCall = () => {
    const args = [];
    const n = 1 + Math.floor(random() * 3);
    for (let i = 0; i < n; i++) {
      const r = random();
      if (r < 0.5) args.push(style(true));
      else if (r < 0.65) args.push(`a && ${style(false)}`);
      else if (r < 0.8) args.push(`b ? ${style(false)} : ${style(false)}`);
      else if (r < 0.9) args.push(`{ ...(a ? ${style(false)} : ${style(false)}), ${style(false).slice(2, -2)} }`);
      else args.push('{}');
    }
    return `css(${args.join(', ')})`;
  };

  const variantSets = { size: ['sm', 'lg'], tone: ['x', 'y', 'x l'], on: ['true', 'false'], level: ['1', '2'] };
  const selection = (name) => {
    if (name === 'on') return pick(['true', 'false']);
    const option = pick(variantSets[name]);
    return name === 'level' && chance(0.5) ? option : `'${option}'`;
  };
  const recipeParts = (slotStyle) => {
    const names = Object.keys(variantSets).filter(() => chance(0.6));
    const variants = names.map((name) => `${name}: { ${variantSets[name].filter(() => chance(0.85)).map((o) => `'${o}': ${slotStyle()}`).join(', ')} }`);
    const parts = [];
    if (variants.length) parts.push(`variants: { ${variants.join(', ')} }`);
    if (names.length && chance(0.4)) parts.push(`defaultVariants: { ${names.filter(() => chance(0.7)).map((n) => `${n}: ${selection(n)}`).join(', ')} }`);
    if (names.length && chance(0.5)) {
      const compounds = [];
      for (let i = 0; i < 1 + Math.floor(random() * 2); i++) {
        const keys = names.filter(() => chance(0.6)).map((n) => (chance(0.2) && n !== 'on' ? `${n}: [${variantSets[n].map((o) => `'${o}'`).join(', ')}]` : `${n}: ${selection(n)}`));
        compounds.push(`{ ${[...keys, `css: ${slotStyle()}`].join(', ')} }`);
      }
      parts.push(`compoundVariants: [${compounds.join(', ')}]`);
    }
    return parts;
  };
  const recipeProps = "{ size: s, tone: t, on: o, level: l }";

  const pieces = [];
  const definitions = [];
  const inner = chance(0.5);
  for (let i = 0; i < 1 + Math.floor(random() * 3); i++) {
    const r = random();
    if (r < 0.35) {
      pieces.push(cssCall());
    } else if (r < 0.65) {
      const base = chance(0.8) ? [`base: ${style(inner && chance(0.3))}`] : [];
      const name = `r${definitions.length}`;
      definitions.push(`const ${name} = cva({ ${[...base, ...recipeParts(() => style(false))].join(', ')} });`);
      pieces.push(`${name}(${recipeProps})`);
      if (chance(0.3)) pieces.push(`${name}()`);
    } else if (r < 0.85) {
      const slotStyle = () => `{ ${['root', 'label'].filter(() => chance(0.6)).map((s) => `${s}: ${style(false)}`).join(', ')} }`;
      const name = `r${definitions.length}`;
      const own = chance(0.3) ? [`className: 'card'`] : [];
      definitions.push(`const ${name} = sva({ ${[...own, "slots: ['root', 'label']", `base: ${slotStyle()}`, ...recipeParts(slotStyle)].join(', ')} });`);
      pieces.push(`${name}(${recipeProps})`);
    } else if (r < 0.92) {
      pieces.push(pick([`stack({ gap: a ? '1' : '4' })`, `stack({ gap: b && '1' })`, `stack({ gap: '4' })`, 'stack({})']));
    } else {
      // A JSX element: its style props as attributes, some of them choices.
      const attrs = [];
      const used = new Set();
      for (let k = 0; k < 1 + Math.floor(random() * 3); k++) {
        const property = pick(['color', 'bg', 'p', 'm', 'fontSize']);
        if (used.has(property)) continue;
        used.add(property);
        const value = () => pick(values[property]);
        attrs.push(chance(0.4) ? `${property}={a ? ${value()} : ${value()}}` : `${property}=${value().replaceAll("'", '"')}`);
      }
      const tag = pick(['', ' as="span"', ' as={Link}', ` className="own"`]);
      pieces.push(pick([`<styled.div${tag} ${attrs.join(' ')} />`, `<Stack gap={b ? '1' : '4'} ${attrs.join(' ')} />`]));
    }
  }
  // Definitions inside the function may read its parameters in their base.
  const body = inner ? `{\n  ${definitions.join('\n  ')}\n  return [${pieces.join(', ')}];\n}` : `[${pieces.join(', ')}]`;
  return `const Link = (props) => <a {...props} />;\n${inner ? '' : definitions.join('\n')}\nexport const run = ({ a, b, m, s, t, o, l }) => ${body};\n`;
}

const randomParams = {
  a: [true, false], b: [true, false], m: ['1', '4'], s: ['sm', undefined], t: ['y', 'x l', undefined],
  o: [true, false, undefined], l: [1, '2', undefined],
};

test('randomly generated modules give the same classes rewritten as the runtime gives them', () => {
  const modules = [];
  for (let seed = 1; seed <= 300; seed++) {
    modules.push({ name: `random_${seed}.tsx`, source: head + generator(seed), params: randomParams, own: ['card__root', 'card__label', 'own'] });
  }
  const files = modules.map((m) => ({ path: `/app/src/${m.name}`, content: m.source }));
  const sheet = new Set(stylesheetClasses(korvo.compile({ files, config: designSystem }).css));
  let rewritten = 0;
  for (const mod of modules) rewritten += compare(mod, sheet).changed ? 1 : 0;
  assert.ok(rewritten > 150, `only ${rewritten} of ${modules.length} modules were rewritten`);
});
