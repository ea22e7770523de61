// The source transform against the generated runtime. Each module of a
// corpus, and of a seeded random generator, runs twice in Node with the
// artifacts writeArtifacts() writes, once as written and once as
// transformSource() rewrote it, for every choice of its parameters, under
// several design systems. Class strings must hold the same classes, and
// JSX must render (React's static renderer) the same elements with the same
// attributes and classes, order aside. Every class of a module the
// transform did not bail on must have a rule in the stylesheet.
//   KORVO_DIFFERENTIAL_SEEDS=N  modules per design system (default below)
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import test from 'node:test';

import esbuild from 'esbuild';

import { stylesheetClasses, writeArtifacts } from './artifact_support.mjs';
import { korvo, root } from './support.mjs';
import { config, generatedRuntime, seededRandom, transformHelpers } from './transform_support.mjs';

const require = createRequire(import.meta.url);
const React = require('react');
const jsxRuntime = require('react/jsx-runtime');
const { renderToStaticMarkup } = require('react-dom/server');

const seedsPerSystem = Number(process.env.KORVO_DIFFERENTIAL_SEEDS || 80);

// The design systems: the transform tests' one with a dark condition and a
// second breakpoint, written as modules Node loads as they stand, and
// variations of its class names and JSX settings.
const variations = [
  { name: 'defaults', extra: {} },
  { name: 'hashed with a prefix', extra: { hash: true, prefix: 'kv' } },
  { name: 'a dash separator and a factory named ui', extra: { separator: '-', jsxFactory: 'ui' } },
  { name: 'object hash and prefix, = separator', extra: { hash: { cssVar: true, className: true }, prefix: { className: 'q', cssVar: 'v' }, separator: '=' } },
  { name: 'minimal style props without shorthands', extra: { jsxStyleProps: 'minimal', shorthands: false } },
  { name: 'no style props', extra: { jsxStyleProps: 'none' } },
];

// A package of components the design system knows nothing of: each renders
// every prop it receives, so that a prop the rewrite took shows.
const foreign = {};
for (const name of ['Avatar', 'Badge']) {
  foreign[name] = (props) => {
    const { children, ...rest } = props;
    const shown = Object.fromEntries(Object.keys(rest).sort().map((k) => [k, typeof rest[k] === 'function' ? 'fn' : rest[k]]));
    return React.createElement(`acme-${name.toLowerCase()}`, { 'data-props': JSON.stringify(shown) }, children);
  };
}

async function designSystem(variation) {
  const ds = config({ outExtension: 'mjs', forceImportExtension: true, conditions: { hover: '&:hover', dark: '.dark &' }, ...variation.extra });
  ds.theme.breakpoints = { sm: '40rem', md: '48rem' };
  const { dir, compiler } = writeArtifacts(ds);
  const generated = await generatedRuntime(dir);
  const modules = {
    ...generated, '@korvocss-internal/css': transformHelpers(generated), '@acme/ui': foreign, react: React, 'react/jsx-runtime': jsxRuntime,
  };
  return { ...variation, config: ds, compiler, modules, factory: variation.extra.jsxFactory ?? 'styled' };
}

function evaluate(system, name, code) {
  const js = esbuild.transformSync(code, { loader: 'tsx', format: 'cjs', jsx: 'automatic', sourcefile: name }).code;
  const module = { exports: {} };
  new Function('require', 'module', 'exports', js)((id) => {
    if (!(id in system.modules)) throw new Error(`${name}: unexpected import of ${id}`);
    return system.modules[id];
  }, module, module.exports);
  return module.exports;
}

// Static markup as a tree of { tag, attributes, children }; text as strings.
function parseMarkup(html) {
  const top = { children: [] };
  const stack = [top];
  const token = /<\/([^\s>]+)>|<([^\s/>]+)((?:\s+[^\s=/>]+(?:="[^"]*")?)*)\s*(\/?)>|([^<]+)/g;
  for (const m of html.matchAll(token)) {
    const parent = stack[stack.length - 1];
    if (m[1]) {
      stack.pop();
    } else if (m[2]) {
      const attributes = [...m[3].matchAll(/([^\s=]+)(?:="([^"]*)")?/g)].map((a) => [a[1], a[2] ?? '']);
      const node = { tag: m[2], attributes, children: [] };
      parent.children.push(node);
      if (!m[4]) stack.push(node);
    } else {
      parent.children.push(m[5]);
    }
  }
  return top.children;
}

// A result as the runtime's user sees it: a class string as its set of
// classes, a React element as its rendered tree with attributes sorted and
// classes as sets, objects and arrays entry by entry.
function observed(value) {
  const node = (n) => {
    if (typeof n === 'string') return n;
    const attributes = n.attributes.map(([name, v]) => (name === 'class' ? [name, classSet(v)] : [name, v]));
    attributes.sort((x, y) => (x[0] < y[0] ? -1 : x[0] > y[0] ? 1 : 0));
    return { tag: n.tag, attributes, children: n.children.map(node) };
  };
  if (typeof value === 'string') return { classes: classSet(value) };
  if (React.isValidElement(value)) {
    const error = console.error;
    console.error = () => {};  // React's warnings about unknown DOM props
    try {
      return { markup: parseMarkup(renderToStaticMarkup(value)).map(node) };
    } catch (e) {
      return { throws: e.message };
    } finally {
      console.error = error;
    }
  }
  if (Array.isArray(value)) return value.map(observed);
  if (value && typeof value === 'object') return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, observed(v)]));
  return value;
}

function classSet(text) {
  return [...new Set(text.split(/\s+/).filter(Boolean))].sort();
}

// The tree with only the classes `keep` accepts: the runtime also names
// classes that no rule styles (it writes one for a false value, as
// `cond && value` gives), which change nothing; an empty class attribute
// is none. Calls `each` with every class met.
function restrict(tree, keep, each = () => {}) {
  const classes = (list) => {
    for (const c of list) each(c);
    return list.filter(keep);
  };
  const node = (n) => {
    if (typeof n === 'string') return n;
    const attributes = [];
    for (const [name, v] of n.attributes) {
      if (name !== 'class') attributes.push([name, v]);
      else if (classes(v).length) attributes.push([name, v.filter(keep)]);
    }
    return { tag: n.tag, attributes, children: n.children.map(node) };
  };
  if (Array.isArray(tree)) return tree.map((t) => restrict(t, keep, each));
  if (!tree || typeof tree !== 'object') return tree;
  if (tree.classes) return { classes: classes(tree.classes) };
  if (tree.markup) return { markup: tree.markup.map(node) };
  if (tree.throws) return tree;
  return Object.fromEntries(Object.entries(tree).map(([k, v]) => [k, restrict(v, keep, each)]));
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
// Returns the transform result.
function compare(system, mod, sheet) {
  const file = `/app/src/${mod.name}`;
  const result = system.compiler.transformSource({ path: file, source: mod.source });
  const where = `${system.name}: ${mod.name}`;
  let original;
  try {
    original = evaluate(system, mod.name, mod.source);
  } catch (error) {
    assert.fail(`${where}: the module does not load (${error.message})\n${mod.source}`);
  }
  let rewritten;
  try {
    rewritten = evaluate(system, mod.name, result.code);
  } catch (error) {
    assert.fail(`${where}: the rewritten module does not load (${error.message})\n${result.code}`);
  }
  const classes = sheet ?? new Set(stylesheetClasses(korvo.compile({ files: [{ path: file, content: mod.source }], config: system.config }).css));
  const own = new Set(mod.own ?? []);
  const keep = (c) => classes.has(c) || own.has(c);
  const call = mod.call ?? ((exports, props) => exports.run(props));
  // Where nothing is left for the runtime, every class comes from the rewrite.
  const ruled = (c) => assert.ok(result.bailed || keep(c), `${where}: ${c} has no rule in the stylesheet\n${result.code}`);
  for (const props of choices(mod.params ?? {})) {
    const expected = restrict(observed(call(original, props)), keep);
    const got = restrict(observed(call(rewritten, props)), keep, ruled);
    assert.deepEqual(got, expected, `${where} with ${JSON.stringify(props)}\n${mod.source}\n---\n${result.code}`);
  }
  return result;
}

const systems = [];
for (const variation of variations) systems.push(await designSystem(variation));

const head = (factory) => "import { css, cva, sva, cx } from 'doduda-vezovi/css';\nimport { stack } from 'doduda-vezovi/patterns';\n" +
  `import { button } from 'doduda-vezovi/recipes';\nimport { ${factory}, Stack } from 'doduda-vezovi/jsx';\n`;

// Each entry: a module body (below the shared imports), its parameters, and
// the classes it writes itself.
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
  <Stack gap={on ? '1' : '4'} />, css(stack.raw({ gap: '4' }), { color: 'red' })];` },
  { name: 'recipes.tsx', params: { big: [true, false] }, body: `
export const run = ({ big }) => [button({ size: big ? 'lg' : 'sm' }), button({ tone: 'ghost' }), button()];` },
  { name: 'elements.tsx', params: { on: [true, false], tag: ['section', 'a'] }, own: ['own'], body: `
export const run = ({ on, tag }) => [
  <FACTORY.div color="red" p="1">x</FACTORY.div>,
  <FACTORY.div as="span" color={on ? 'red' : 'blue'} />,
  <FACTORY.div as={tag} bg="gray" className="own" />,
  <FACTORY.div as="x y" color="red" />,
  <FACTORY.div as="Foo" color="red" />,
  <FACTORY.div as="a.b" color="red" />,
  <FACTORY.div as="my-el" color="red" />,
];` },
  // Elements the transform does not own, and props it cannot compute.
  { name: 'foreign_elements.tsx', params: { k: ['red', 'blue'], n: [1, 2] }, own: ['own'], body: `
import { Avatar } from '@acme/ui';
const Panel = (props) => <section {...props} />;
const Link = FACTORY('a', { base: { color: 'red' } });
const Cta = FACTORY('button', { base: { color: 'red' }, variants: { tone: { x: { bg: 'blue' } } } });
const Button = FACTORY('button', button);
const rest = { title: 'x', color: 'red' };
export const run = ({ k, n }) => [
  <Avatar color="red" src="/a.png" />,
  <Panel color="red" title="t" />,
  <Cta tone="x" color="blue" />,
  <Link color={k} />,
  <Button className={cx('own')} color="blue" size="lg" />,
  <FACTORY.div {...rest} />,
  <FACTORY.span css={{ zIndex: n, fontSize: '14px' }} />,
];` },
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
  { name: 'elements.tsx', params: { on: [true, false], cls: ['x', undefined] }, call: (m, p) => m.Card({ on: p.on, cls: p.cls, go() {} }), own: ['title', 'x'] },
];

test('corpus modules give the same classes and markup rewritten as the runtime gives them', () => {
  for (const system of systems) {
    for (const mod of corpus) compare(system, { ...mod, source: head(system.factory) + mod.body.replaceAll('FACTORY', system.factory) });
  }
  const defaults = systems[0];
  for (const mod of fixtures) {
    compare(defaults, { ...mod, source: fs.readFileSync(path.join(root, 'test', 'fixtures', 'transform', mod.name), 'utf8') });
  }
});

// The values the generator writes for each parameter.
const parameterValues = {
  a: [true, false], b: [true, false], m: ['1', '4'], n: [1, 2], k: ['red', 'blue'], cls: ['own', undefined],
  x: [{}, { color: 'blue', title: 'z' }], s: ['sm', undefined], t: ['y', 'x l', undefined], o: [true, false, undefined],
  l: [1, '2', undefined],
};

// A seeded generator of such modules, from the families it is given; option
// names that are numbers or hold a space and value texts that are written
// otherwise in class names included. Returns the source (below the shared
// imports) and the parameters it reads.
function generator(seed, { factory, families }) {
  const random = seededRandom(seed);
  const pick = (list) => list[Math.floor(random() * list.length)];
  const chance = (p) => random() < p;
  const on = (family) => families.has(family);
  const read = new Set();
  const param = (name) => {
    read.add(name);
    return name;
  };
  const values = {
    color: ["'red'", "'blue'", "'gray'"], bg: ["'red'", "'blue'"], backgroundColor: ["'gray'"],
    p: ["'1'", "'2'"], padding: ["'4'"], m: ["'1'", "'4'"], margin: ["'2'"], fontSize: ["'12px'", "'14px'"], gap: ["'1px'"],
    opacity: ["'.5'", "'1.0'", '0.5'],
  };
  const properties = Object.keys(values);
  // What a css prop sets beside the style props, unless it may override them.
  const cssPropValues = { display: ["'flex'", "'block'"], letterSpacing: ["'1px'", "'2px'"], zIndex: ['1', "'2'"] };
  // `base` at the top of a css object is spread over the other keys.
  const conditions = ['_hover', 'md', 'sm', '_dark', ...(on('unknownConditions') ? ['_focus'] : []), ...(on('baseKey') ? ['base'] : [])];

  // One value of a property; `dynamic` lets it depend on the parameters.
  const valueOf = (property, dynamic) => {
    const value = () => pick(values[property] ?? cssPropValues[property]);
    if (dynamic && chance(0.35)) {
      const r = random();
      if (r < 0.3) return `${param('a')} ? ${value()} : ${value()}`;
      if (r < 0.5) return `${param('b')} && ${value()}`;
      if (r < 0.6 && on('guardsInsideBranches')) return `${param('a')} ? ${param('b')} && ${value()} : ${value()}`;
      if (r < 0.7 && on('undefinedAndNull') && (!laterArgument || on('nullInLaterArguments'))) {
        return pick(['undefined', 'null', `${param('a')} ? ${value()} : undefined`, `${param('b')} ? null : ${value()}`]);
      }
      if (r < 0.85 && ['p', 'm', 'margin', 'padding'].includes(property)) return param('m');
      return value();
    }
    if (chance(0.1)) return `{ ${pick(['sm', 'md'])}: ${value()} }`;
    return value();
  };

  // A style object.
  let pool = properties;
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
      const property = pick(pool);
      const longhand = { m: 'margin', p: 'padding', bg: 'backgroundColor' }[property] ?? property;
      if (used.has(property) || (used.has(longhand) && !on('shorthandBesideLonghand'))) continue;
      used.add(property);
      used.add(longhand);
      entries.push(`${property}: ${valueOf(property, dynamic)}`);
    }
    // A guarded spread of a key the object sets too, before or after it, or
    // of a constant.
    if (dynamic && depth === 0 && on('guardedSpreads') && chance(0.15)) {
      const keys = [...used].filter((k) => values[k] ?? cssPropValues[k]);
      const key = keys.length ? pick(keys) : pick(pool);
      const spread = chance(0.25) ? `...(${param('b')} && ${define('s0', "const s0 = { color: 'blue', p: '1' };")})`
        : `...(${param('b')} && { ${key}: ${pick(values[key] ?? cssPropValues[key])} })`;
      if (chance(0.5)) entries.unshift(spread);
      else entries.push(spread);
    }
    return `{ ${entries.join(', ')} }`;
  };

  // An undefined or null value in a later argument of a css call.
  let laterArgument = false;
  const cssCall = () => {
    const args = [];
    const n = 1 + Math.floor(random() * 3);
    for (let i = 0; i < n; i++) {
      laterArgument = i > 0;
      const r = random();
      if (r < 0.45) args.push(style(true));
      else if (r < 0.6) args.push(`${param('a')} && ${style(false)}`);
      else if (r < 0.75) args.push(`${param('b')} ? ${style(false)} : ${style(false)}`);
      else if (r < 0.85) args.push(`{ ...(${param('a')} ? ${style(false)} : ${style(false)}), ${style(false).slice(2, -2)} }`);
      else if (r < 0.92 && on('rawCalls')) {
        args.push(pick([`stack.raw({ gap: ${pick(["'1'", "'4'"])} })`, `stack.raw({ gap: ${param('a')} ? '1' : '4' })`, 'stack.raw({})',
          ...(on('undefinedAndNull') ? ['stack.raw({ gap: undefined })', `stack.raw({ gap: ${param('a')} ? '1' : undefined })`] : [])]));
      }
      else if (r < 0.95 && on('rawWithoutArguments')) args.push('stack.raw()');
      else args.push('{}');
    }
    laterArgument = false;
    if (on('nullInLaterArguments') && chance(0.2)) args.push(`{ ${pick(properties)}: null, display: 'flex' }`);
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
  const recipeProps = () => {
    const props = [`size: ${param('s')}`, `tone: ${param('t')}`];
    if (chance(0.3)) props.push(`on: ${param('o')}`);
    if (chance(0.3)) props.push(`level: ${param('l')}`);
    if (on('undefinedRecipeProps') && chance(0.3)) props.push(`tone: ${param('a')} ? 'x' : undefined`);
    // The runtime names a class for a prop that is no variant too.
    if (on('recipeExtraProps') && chance(0.15)) props.push(pick(["title: 'x'", "css: { color: 'red' }"]));
    return `{ ${props.join(', ')} }`;
  };

  // JSX: the attributes of an element, its kinds and the components that
  // stand beside the system's own.
  const definitions = [];
  const defined = new Set();
  const define = (name, text) => {
    if (!defined.has(name)) definitions.push(text);
    defined.add(name);
    return name;
  };
  const styleProps = ['color', 'bg', 'p', 'm', 'fontSize', 'opacity'];
  const styleAttribute = (property) => {
    const value = () => pick(values[property]);
    const r = random();
    if (r < 0.4) {
      const v = value();
      return v.startsWith("'") ? `${property}="${v.slice(1, -1)}"` : `${property}={${v}}`;
    }
    if (r < 0.6) return `${property}={${param('a')} ? ${value()} : ${value()}}`;
    if (r < 0.7) return `${property}={${param('b')} && ${value()}}`;
    if (r < 0.8 && on('undefinedAndNull')) return `${property}={${pick(['undefined', 'null', `${param('a')} ? ${value()} : undefined`])}}`;
    if (r < 0.85 && on('runtimeValues')) return ['p', 'm'].includes(property) ? `${property}={${param('m')}}` : `${property}={${param('k')}}`;
    if (r < 0.9 && on('guardsInsideBranches')) return `${property}={${param('a')} ? ${param('b')} && ${value()} : ${value()}}`;
    return `${property}={${value()}}`;
  };
  const otherAttribute = () => pick(['title="t"', 'id="i"', 'data-x="1"', 'onClick={go}', 'aria-label="l"', 'href="/h"', 'hidden']);
  const attributes = (kind) => {
    const out = [];
    const used = new Set();
    for (let i = 0; i < 1 + Math.floor(random() * 4); i++) {
      const r = random();
      if (r < 0.55) {
        const property = pick(styleProps);
        if (used.has(property)) continue;
        used.add(property);
        out.push(styleAttribute(property));
      } else if (r < 0.62 && on('conditionProps')) {
        const condition = pick(['_hover', 'md', 'base']);
        if (used.has(condition)) continue;
        used.add(condition);
        out.push(`${condition}={${style(true, 1)}}`);
      } else if (r < 0.7) {
        out.push(otherAttribute());
      } else if (r < 0.78 && on('classNames') && !used.has('class')) {
        used.add('class');
        out.push(pick(['className="own"', `className={${param('cls')}}`, `className={cx('own', ${param('a')} && 'on')}`,
          `className={[${param('cls')}]}`]));
      } else if (r < 0.84 && on('cssProps') && !used.has('css')) {
        used.add('css');
        // The css prop merges over the style props, as a later css argument.
        laterArgument = true;
        if (!on('cssPropOverridesStyleProps')) pool = Object.keys(cssPropValues);
        const cssStyle = style(true);
        pool = properties;
        laterArgument = false;
        out.push(pick([`css={${cssStyle}}`, `css={{ zIndex: ${param('n')}, letterSpacing: '1px' }}`,
          `css={{ display: ${param('a')} ? 'flex' : 'block' }}`]));
      } else if (r < 0.89 && on('constantSpreads')) {
        const name = pick(['rest', 'tone', 'mixed']);
        define(name, { rest: "const rest = { title: 'x', color: 'red' };", tone: "const tone = { color: 'blue', p: '2' };",
          mixed: "const mixed = { onClick: go, m: '1', 'data-y': 'y' };" }[name]);
        out.push(`{...${name}}`);
      } else if (r < 0.93 && on('conditionalSpreads')) {
        out.push(pick([`{...(${param('a')} ? { color: 'red', title: 'x' } : { color: 'blue' })}`, `{...(${param('b')} && { p: '1', onClick: go })}`,
          `{...(${param('a')} ? { bg: 'red' } : { bg: 'blue' })}`,
          ...(on('guardedSpreads') ? [`{...(${param('a')} && { color: 'blue' })}`, `{...(${param('b')} && ${define('tone', "const tone = { color: 'blue', p: '2' };")})}`] : [])]));
      } else if (r < 0.96 && on('runtimeSpreads')) {
        out.push(`{...${param('x')}}`);
      } else if (on('cssPropOverridesStyleProps') && kind === 'factory' && !used.has('css')) {
        used.add('css');
        out.push(`m="2" css={{ m: ${param('a')} ? '4' : '1' }}`);
      }
    }
    if (kind === 'recipe') out.push(`size=${pick(['"sm"', '"lg"'])}`);
    return out.length ? ` ${out.join(' ')}` : '';
  };
  const jsxElement = (depth = 0) => {
    const kinds = [];
    if (on('factoryElements')) kinds.push('factory', 'factory', 'factory');
    if (on('patternElements')) kinds.push('pattern');
    if (on('factoryComponents')) kinds.push('component');
    if (on('localComponents')) kinds.push('local');
    if (on('importedComponents')) kinds.push('imported');
    if (on('variantComponents')) kinds.push('variants');
    if (on('recipeComponents')) kinds.push('recipe');
    if (on('compiledCalls')) kinds.push('call');
    const kind = pick(kinds);
    const child = depth === 0 && chance(0.25) ? jsxElement(1) : '';
    const children = child.startsWith('jsx(') ? `{${child}}` : child || (chance(0.2) ? 'x' : '');
    const element = (tag, kindName = kind) => (children ? `<${tag}${attributes(kindName)}>${children}</${tag}>` : `<${tag}${attributes(kindName)} />`);
    switch (kind) {
      case 'factory': {
        const as = pick(['', '', '', ' as="span"', ` as={${define('Panel', 'const Panel = (props) => <section {...props} />;')}}`]);
        const tag = `${factory}.${pick(['div', 'span', 'section'])}`;
        return children ? `<${tag}${as}${attributes('factory')}>${children}</${tag}>` : `<${tag}${as}${attributes('factory')} />`;
      }
      case 'pattern': return element('Stack').replace('<Stack', `<Stack gap=${pick(['"1"', '"4"', `{${param('b')} ? '1' : '4'}`])}`);
      case 'component': {
        const name = pick(['Link', 'Tag']);
        define(name, name === 'Link'
          ? `const Link = ${factory}('a', { base: ${style(false)} });`
          : `const Tag = ${factory}('span', { base: ${style(false)} }, { defaultProps: { ${pick(['color', 'p'])}: ${pick(["'blue'", "'1'"])} } });`);
        return element(name);
      }
      case 'local': return element(define('Panel', 'const Panel = (props) => <section {...props} />;'));
      case 'imported': return element(pick(['Avatar', 'Badge']));
      case 'variants':
        define('Cta', `const Cta = ${factory}('button', { base: ${style(false)}, variants: { tone: { x: { bg: 'blue' }, y: { p: '1' } } } });`);
        return element('Cta').replace('<Cta', `<Cta tone=${pick(['"x"', '"y"'])}`);
      case 'recipe': return element(define('Button', `const Button = ${factory}('button', button);`), 'recipe');
      case 'call': {
        const props = [`${pick(styleProps.slice(0, 4))}: ${pick(["'red'", "'1'"])}`, pick(["title: 't'", `color: ${param('a')} ? 'red' : 'blue'`, "children: 'x'"])];
        return `jsx(${factory}.${pick(['div', 'span'])}, { ${props.join(', ')} })`;
      }
    }
    return '';
  };

  const pieces = [];
  const recipes = [];
  const inner = chance(0.5);
  for (let i = 0; i < 1 + Math.floor(random() * 3); i++) {
    const r = random();
    if (r < 0.2 && on('cssCalls')) {
      pieces.push(cssCall());
    } else if (r < 0.35 && on('cva')) {
      const base = chance(0.8) ? [`base: ${style(inner && chance(0.3))}`] : [];
      const name = `r${recipes.length}`;
      recipes.push(`const ${name} = cva({ ${[...base, ...recipeParts(() => style(false))].join(', ')} });`);
      pieces.push(`${name}(${recipeProps()})`);
      if (chance(0.3)) pieces.push(`${name}()`);
    } else if (r < 0.45 && on('sva')) {
      const slotStyle = () => `{ ${['root', 'label'].filter(() => chance(0.6)).map((s) => `${s}: ${style(false)}`).join(', ')} }`;
      const name = `r${recipes.length}`;
      const own = chance(0.3) ? [`className: 'card'`] : [];
      recipes.push(`const ${name} = sva({ ${[...own, "slots: ['root', 'label']", `base: ${slotStyle()}`, ...recipeParts(slotStyle)].join(', ')} });`);
      pieces.push(`${name}(${recipeProps()})`);
    } else if (r < 0.5 && on('patterns')) {
      pieces.push(pick([`stack({ gap: ${param('a')} ? '1' : '4' })`, `stack({ gap: ${param('b')} && '1' })`, `stack({ gap: '4' })`, 'stack({})']));
    } else if (r < 0.55 && on('recipes')) {
      pieces.push(pick([`button({ size: ${param('a')} ? 'lg' : 'sm' })`, "button({ tone: 'ghost' })", 'button()',
        ...(on('recipeExtraProps') ? ["button({ size: 'lg', title: 'x' })", "button({ css: { color: 'blue' } })"] : [])]));
    } else if (families.size) {
      pieces.push(jsxElement());
    }
  }
  // Definitions inside the function may read its parameters in their base.
  const args = ['a', 'b', 'm', 'n', 'k', 'cls', 'x', 's', 't', 'o', 'l'];
  const body = inner ? `{\n  ${recipes.join('\n  ')}\n  return [${pieces.join(', ')}];\n}` : `[${pieces.join(', ')}]`;
  const source = "import { Avatar, Badge } from '@acme/ui';\nimport { jsx } from 'react/jsx-runtime';\nconst go = () => {};\n" +
    `${definitions.join('\n')}\n${inner ? '' : recipes.join('\n')}\nexport const run = ({ ${args.join(', ')} }) => ${body};\n`;
  return { source, params: Object.fromEntries([...read].sort().map((name) => [name, parameterValues[name]])) };
}

const families = [
  'cssCalls', 'cva', 'sva', 'patterns', 'recipes', 'rawCalls', 'undefinedAndNull', 'runtimeValues', 'classNames', 'cssProps',
  'constantSpreads', 'conditionalSpreads', 'runtimeSpreads', 'factoryElements', 'patternElements', 'factoryComponents',
  'localComponents', 'importedComponents', 'variantComponents', 'recipeComponents', 'compiledCalls', 'guardsInsideBranches',
  'undefinedRecipeProps', 'nullInLaterArguments', 'rawWithoutArguments', 'unknownConditions', 'cssPropOverridesStyleProps',
  'shorthandBesideLonghand', 'guardedSpreads', 'baseKey', 'recipeExtraProps', 'conditionProps',
];

test('randomly generated modules give the same classes and markup rewritten as the runtime gives them', () => {
  let rewritten = 0;
  let total = 0;
  for (const [index, system] of systems.entries()) {
    const modules = [];
    for (let i = 1; i <= seedsPerSystem; i++) {
      const seed = index * 100003 + i;
      const { source, params } = generator(seed, { factory: system.factory, families: new Set(families) });
      modules.push({ name: `random_${seed}.tsx`, source: head(system.factory) + source, params, own: ['card__root', 'card__label', 'own', 'on'] });
    }
    const files = modules.map((m) => ({ path: `/app/src/${m.name}`, content: m.source }));
    const sheet = new Set(stylesheetClasses(korvo.compile({ files, config: system.config }).css));
    for (const mod of modules) rewritten += compare(system, mod, sheet).changed ? 1 : 0;
    total += modules.length;
  }
  assert.ok(rewritten > total / 2, `only ${rewritten} of ${total} modules were rewritten`);
});
