// Values the transform computes must be the values the generated runtime
// computes: each case runs as written against the artifacts that
// writeArtifacts() writes, and as transformSource() rewrote it, for every
// choice of its parameters; the two must render the same classes, or the
// case must be left to the runtime.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { describe, test } from 'node:test';

import esbuild from 'esbuild';

import { writeArtifacts } from './artifact_support.mjs';
import { config, generatedRuntime, seededRandom, transformHelpers } from './transform_support.mjs';

const require = createRequire(import.meta.url);
const React = require('react');
const jsxRuntime = require('react/jsx-runtime');
const { renderToStaticMarkup } = require('react-dom/server');

// The transform tests' design system with a recipe and a slot recipe that
// have defaults; `_focus` stays an unknown condition.
const designSystem = config({ outExtension: 'mjs', forceImportExtension: true });
designSystem.theme.recipes.badge = {
  className: 'badge', base: { m: '1' },
  variants: { tone: { loud: { color: 'red' }, calm: { color: 'gray' } }, wide: { true: { p: '4' } } },
  defaultVariants: { tone: 'calm' },
};
designSystem.theme.slotRecipes = {
  card: {
    className: 'card', slots: ['root', 'label'], base: { root: { m: '1' } },
    variants: { size: { sm: { root: { p: '1' } }, lg: { root: { p: '4' }, label: { color: 'red' } } } },
    defaultVariants: { size: 'sm' },
  },
};

const { dir, compiler } = writeArtifacts(designSystem);
const generated = await generatedRuntime(dir);
const modules = {
  ...generated,
  '@korvocss-internal/css': transformHelpers(generated),
  react: React,
  'react/jsx-runtime': jsxRuntime,
};

const head = "import { css } from 'doduda-vezovi/css';\nimport { stack } from 'doduda-vezovi/patterns';\n" +
  "import { badge, button, card } from 'doduda-vezovi/recipes';\nimport { styled, Stack } from 'doduda-vezovi/jsx';\n";

function evaluate(code) {
  const js = esbuild.transformSync(code, { loader: 'tsx', format: 'cjs', jsx: 'automatic' }).code;
  const module = { exports: {} };
  new Function('require', 'module', 'exports', js)((id) => {
    if (!(id in modules)) throw new Error(`unexpected import of ${id}`);
    return modules[id];
  }, module, module.exports);
  return module.exports;
}

// A result as its sorted classes: strings as they are, elements as the
// markup they render, slot maps slot by slot. The runtime also names a
// class for a false value (`b && 'red'` gives color_false), which no rule
// styles: those are left out.
function classes(value) {
  if (typeof value === 'string') return [...new Set(value.split(/\s+/))].filter((c) => c && !c.endsWith('_false')).sort();
  if (React.isValidElement(value)) {
    const html = renderToStaticMarkup(value);
    return html.replace(/\sclass="([^"]*)"/g, (_, c) => ` class="${classes(c).join(' ')}"`);
  }
  if (value && typeof value === 'object') return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, classes(v)]));
  return value;
}

function choices(names) {
  let out = [{}];
  for (const name of names) out = out.flatMap((c) => [true, false].map((v) => ({ ...c, [name]: v })));
  return out;
}

// Transforms `export const run = ({ a, b }) => <expr>` and compares both runs
// for every choice of a and b. Returns the transform result.
function compareCase(expr) {
  const source = `${head}export const run = ({ a, b }) => ${expr};\n`;
  const path = '/app/src/values.tsx';
  const result = compiler.transformSource({ path, source });
  const original = evaluate(source);
  const rewritten = evaluate(result.code);
  for (const params of choices(['a', 'b'])) {
    const got = classes(rewritten.run(params));
    const expected = classes(original.run(params));
    assert.deepEqual(got, expected, `${expr} with ${JSON.stringify(params)}: ${JSON.stringify(got)} for ` +
      `${JSON.stringify(expected)}\n---\n${result.code}`);
  }
  return result;
}

// Each case is [expression, 'rewritten' or 'left']: computed as the runtime
// computes it for every choice of a and b, and either rewritten or left
// whole for the runtime.
function check(cases) {
  for (const [expr, outcome] of cases) {
    const result = compareCase(expr);
    if (outcome === 'left') {
      assert.ok(result.code.includes(expr) && result.bailed, `${expr} should be left for the runtime\n${result.code}`);
    } else {
      assert.ok(!result.code.includes(expr) && !result.bailed, `${expr} should be rewritten\n${result.code}`);
    }
  }
}

describe('the transform computes values as the runtime computes them', () => {
  test('a condition the system does not know leaves the call to the runtime', () => {
    check([
      ["css({ color: a ? 'red' : 'blue', _focus: { color: 'gray' } })", 'left'],
      ["css({ _focus: { color: a ? 'red' : 'blue' } })", 'left'],
      ["css({ p: a ? '1' : '2', _focus: a ? { color: 'red' } : { color: 'blue' } })", 'left'],
      ["css({ color: a ? 'red' : 'blue' }, b && { _focus: { color: 'gray' } })", 'left'],
      ["css({ ...(a ? { _focus: { color: 'red' } } : { color: 'blue' }), p: b ? '1' : '2' })", 'left'],
      ["css({ color: b ? 'red' : 'blue', _hover: { _focus: { color: 'gray' } } })", 'left'],
      ["<styled.div color={a ? 'red' : 'blue'} css={{ _focus: { color: 'gray' } }} />", 'left'],
      ["<Stack gap={a ? '1' : '4'} css={{ _focus: { color: 'gray' } }} />", 'left'],
      // A known condition, and a branch that styles nothing, are lowered.
      ["css({ color: a ? 'red' : 'blue', _hover: { color: 'gray' } })", 'rewritten'],
      ["css({ color: a ? 'red' : null, p: b ? '1' : '2' })", 'rewritten'],
    ]);
  });

  test('a guard inside a branch gives its value only when its test holds', () => {
    check([
      ["css({ color: a ? b && 'red' : 'blue' })", 'rewritten'],
      ["css({ color: a ? 'blue' : b && 'red', p: '1' })", 'rewritten'],
      ["css({ color: a && (b && 'red') })", 'rewritten'],
      ["css({ color: a ? (b ? 'red' : 'blue') : 'gray', p: b && '1' })", 'rewritten'],
      ["css({ color: ['red', a ? b && 'blue' : 'gray'] })", 'rewritten'],
      ["css({ _hover: { color: a ? b && 'red' : 'blue' }, p: b ? '1' : '2' })", 'rewritten'],
      ["<styled.div color={a ? b && 'red' : 'blue'} p='1' />", 'rewritten'],
      ["<styled.div css={{ color: a ? b && 'red' : 'blue' }} />", 'rewritten'],
      ["<Stack gap={a ? '4' : '1'} color={a ? b && 'red' : 'blue'} />", 'rewritten'],
      // Guards deeper in a branch, or where false is not the key left out
      // (a recipe prop, a pattern default, a css key over another prop).
      ["css({ _hover: a ? { color: b && 'red' } : {} })", 'left'],
      ["css({ _hover: a && { color: b && 'red' } })", 'left'],
      ["css({ color: a ? ['red', b && 'blue'] : 'gray' })", 'left'],
      ["css({ ...(a && { color: b && 'red' }), p: '1' })", 'left'],
      ["css({ ...(a ? { color: b && 'red' } : {}), p: '1' })", 'left'],
      ["css({ color: a ? b && 'red' : 'blue' }, { color: 'gray' })", 'left'],
      ["button({ size: a ? b && 'lg' : 'sm' })", 'left'],
      ["card({ size: a ? b && 'lg' : 'sm' })", 'left'],
      ["<Stack gap={a ? b && '4' : '1'} />", 'left'],
      ["<styled.div m='2' css={{ m: a ? b && '4' : '1' }} />", 'left'],
      ["<styled.div margin='2' css={{ m: a ? b && '4' : '1' }} />", 'left'],
      ["<styled.div p='1' css={{ color: a ? b && 'red' : 'blue' }} />", 'rewritten'],
    ]);
  });

  test('an undefined recipe or pattern prop selects its default', () => {
    check([
      // The value read does not tell undefined from null, which keeps the
      // default away: such props stay for the runtime.
      ["badge({ tone: a ? 'loud' : undefined })", 'left'],
      ["badge({ tone: a ? 'loud' : undefined, wide: b ? true : undefined })", 'left'],
      ['button({ size: undefined })', 'left'],
      ["button({ size: a ? 'lg' : null })", 'left'],
      ["card({ size: a ? 'lg' : undefined })", 'left'],
      ['card({ size: undefined })', 'left'],
      ['stack({ gap: undefined })', 'left'],
      ['stack.raw({ gap: undefined })', 'left'],
      // A raw style read by a css call is one of two styles, not both.
      ['css(stack.raw({ gap: undefined }))', 'left'],
      ["css(stack.raw({ gap: null }), { color: 'red' })", 'left'],
      ['<Stack gap={undefined} />', 'left'],
      ["<Stack gap={a ? '4' : undefined} />", 'left'],
      // Props without a default, and props left out, are computed.
      ["badge({ wide: a ? true : undefined })", 'rewritten'],
      ["button({ tone: a ? 'solid' : undefined })", 'rewritten'],
      ["button({ size: a ? 'lg' : 'sm', tone: b ? 'solid' : undefined })", 'rewritten'],
      ["badge(a ? { tone: 'loud' } : {})", 'rewritten'],
      ["card({ ...(a ? { size: 'lg' } : {}) })", 'rewritten'],
    ]);
  });

  test('a recipe call given a prop that is no variant stays for the runtime, which names a class for it', () => {
    check([
      ["button({ size: 'lg', title: 'x' })", 'left'],
      ["button({ size: a ? 'lg' : 'sm', css: { color: 'blue' } })", 'left'],
      ["badge(a ? { tone: 'loud' } : { extra: 1 })", 'left'],
      ["card({ size: 'lg', title: 'x' })", 'left'],
      ["button({ size: a ? 'lg' : 'sm', tone: 'solid' })", 'rewritten'],
    ]);
  });

  test('a top-level base is spread over the other keys before the classes are named', () => {
    check([
      ["css({ color: 'red', base: { color: 'blue' } })", 'rewritten'],
      ["css({ base: { color: 'blue', p: '1' }, color: 'red' })", 'rewritten'],
      ["css({ m: '1', base: { margin: '2' } })", 'rewritten'],
      ["css({ base: null, color: 'red' })", 'rewritten'],
      // Merged first: a base in a later argument replaces a whole condition.
      ["css({ _hover: { color: 'red' } }, { base: { _hover: { p: '1' } } })", 'rewritten'],
      ["css({ color: a ? 'red' : 'gray', base: { color: b ? 'blue' : 'gray' } })", 'rewritten'],
      ["css({ _hover: { color: 'red' }, base: { _hover: { p: a ? '1' : '2' } } })", 'rewritten'],
      ["css(b ? { p: '1', base: { color: 'blue' } } : { color: 'red' }, { color: a ? 'gray' : 'red' })", 'rewritten'],
      ["<styled.div color='red' base={{ color: 'blue' }} />", 'rewritten'],
      // A base prop beside a prop that varies: the props are merged first.
      ["<styled.section p='1' base={{ m: '1', color: b ? 'red' : 'gray' }} color={a ? 'blue' : 'red'} />", 'rewritten'],
      ["<styled.div p={a ? '2' : '1'} fontSize={a ? '12px' : undefined} base={{ bg: a ? 'gray' : 'red' }} bg='blue' />", 'rewritten'],
      // A false value in it replaces the other keys' value too.
      ["css({ color: 'red', base: { color: a && 'blue' } })", 'left'],
      ["<styled.div color='red' css={{ base: { color: 'blue' } }} />", 'left'],
    ]);
  });

  test('null in a later style replaces nothing', () => {
    check([
      ["css({ color: 'red' }, { p: '1', color: null })", 'rewritten'],
      ["css({ color: 'red', p: '1' }, { color: null, m: a ? '1' : '4' })", 'rewritten'],
      ["css({ color: a ? 'red' : 'blue' }, { color: null, p: '2' })", 'rewritten'],
      ["css({ _hover: { color: 'red' } }, { _hover: { color: null }, p: '1' })", 'rewritten'],
      ["css({ color: 'red' }, a ? { color: null, p: '1' } : { p: '2' })", 'rewritten'],
      ["css({ color: 'red' }, a && { color: null, p: '1' })", 'rewritten'],
      ["css.raw({ color: 'red' }, { p: '1', color: null })", 'rewritten'],
      ["<styled.div color='red' css={{ color: null, p: '1' }} />", 'rewritten'],
      ["<styled.div color={a ? 'red' : 'blue'} css={{ color: b ? 'gray' : undefined }} />", 'rewritten'],
    ]);
  });

  test('a pattern raw call without argument applies the defaults', () => {
    check([
      ['css(stack.raw())', 'rewritten'],
      ['stack.raw()', 'rewritten'],
      ["css(stack.raw(), { color: 'red' })", 'rewritten'],
      ["css(stack.raw(), a ? { gap: '4' } : { color: 'red' })", 'rewritten'],
      ["css(stack.raw({}), a && { color: 'red' })", 'rewritten'],
    ]);
  });

  test('a spread branch holding choices of its own keeps its static values', () => {
    check([
      ["css({ ...(a ? { p: '2' } : { color: 'red', margin: b ? '2' : '4' }) }, { p: '1' })", 'rewritten'],
      ["css({ p: '1', ...(a ? { p: '2' } : { p: '1', color: 'red', margin: a && '2' }) })", 'left'],
    ]);
  });

  test('a css prop merges over the style props beside it', () => {
    check([
      ["<styled.div m='2' css={{ m: a ? '4' : '1' }} color={b ? 'red' : 'blue'} />", 'rewritten'],
      ["<styled.div m='2' css={a ? { m: '4' } : {}} color={b ? 'red' : 'blue'} />", 'rewritten'],
      ["<styled.div m='2' css={[{ m: a ? '4' : '1' }]} color={b ? 'red' : 'blue'} />", 'rewritten'],
      ["<styled.div margin='2' css={{ m: a ? '4' : '1' }} color={b ? 'red' : 'blue'} />", 'rewritten'],
      ["<styled.div m={a ? '1' : '2'} css={{ m: b ? '4' : undefined }} />", 'rewritten'],
      ["<styled.div css={{ _hover: { m: a ? '4' : '1' } }} _hover={{ m: '2' }} color={b ? 'red' : 'blue'} />", 'rewritten'],
      ["<Stack gap='1' css={{ gap: a ? '4' : '2' }} color={b ? 'red' : 'blue'} />", 'rewritten'],
    ]);
  });
});

// A seeded generator of expressions of these shapes: choices nested in
// branches, guards, null and undefined, unknown conditions, later arguments
// over earlier ones, raw pattern calls, recipe and pattern props with
// defaults, and css props beside style props.
function generator(seed) {
  const random = seededRandom(seed);
  const pick = (list) => list[Math.floor(random() * list.length)];
  const chance = (p) => random() < p;
  const values = { color: ["'red'", "'blue'", "'gray'"], p: ["'1'", "'2'"], m: ["'1'", "'4'"], margin: ["'2'"] };
  const value = (property, depth = 0) => {
    const plain = () => pick([...values[property], ...(chance(0.15) ? ['null', 'undefined'] : [])]);
    const r = random();
    if (depth > 1 || r < 0.5) return plain();
    if (r < 0.75) return `${pick(['a', 'b'])} ? ${value(property, depth + 1)} : ${value(property, depth + 1)}`;
    if (r < 0.88) return `${pick(['a', 'b'])} && ${plain()}`;
    return `${pick(['a', 'b'])} ? (${pick(['a', 'b'])} && ${plain()}) : ${plain()}`;
  };
  const style = (depth = 0) => {
    const entries = [];
    const used = new Set();
    for (let i = 0; i < 1 + Math.floor(random() * 3); i++) {
      if (depth === 0 && chance(0.2)) {
        const c = pick(['_hover', '_hover', 'md', '_focus']);
        if (!used.has(c)) entries.push(`${c}: ${chance(0.2) ? `a ? ${style(1)} : {}` : style(1)}`);
        used.add(c);
        continue;
      }
      const property = pick(Object.keys(values));
      if (used.has(property)) continue;
      used.add(property);
      entries.push(`${property}: ${value(property)}`);
    }
    if (depth === 0 && chance(0.15)) entries.push(`...(${pick(['a', 'b'])} ${chance(0.5) ? `? ${style(1)} : ${style(1)}` : `&& ${style(1)}`})`);
    return `{ ${entries.join(', ')} }`;
  };
  const tone = () => pick(["'loud'", "'calm'", 'undefined', 'null', "a ? 'loud' : undefined", "a ? 'loud' : 'calm'", "b && 'loud'"]);
  const size = () => pick(["'sm'", "'lg'", 'undefined', "a ? 'lg' : undefined", "a ? 'lg' : 'sm'", "a ? b && 'lg' : 'sm'"]);
  const r = random();
  if (r < 0.4) {
    const args = [];
    for (let i = 0; i < 1 + Math.floor(random() * 3); i++) {
      const k = random();
      args.push(k < 0.6 ? style() : k < 0.75 ? `a && ${style(1)}` : k < 0.85 ? `b ? ${style(1)} : ${style(1)}` : pick(['stack.raw()', 'stack.raw({})', "stack.raw({ gap: '4' })"]));
    }
    return `css(${args.join(', ')})`;
  }
  if (r < 0.55) return pick([`badge({ tone: ${tone()}, wide: ${pick(['true', 'a', 'undefined', 'b ? true : undefined'])} })`, `button({ size: ${size()}, tone: ${pick(["'solid'", 'undefined', "b ? 'ghost' : undefined"])} })`, `card({ size: ${size()} })`]);
  if (r < 0.65) return pick([`stack({ gap: ${pick(["'1'", "a ? '4' : '1'", 'undefined', "a ? '4' : undefined"])} })`, `<Stack gap=${pick(["'1'", "{a ? '4' : '1'}", '{undefined}', "{a ? '4' : undefined}"])} color={${value('color')}} />`]);
  const props = [];
  for (const property of ['m', 'color', 'p']) {
    if (chance(0.5)) props.push(chance(0.5) ? `${property}=${pick(values[property])}` : `${property}={${value(property)}}`);
  }
  return `<styled.div ${props.join(' ')} css={${chance(0.2) ? `a ? ${style(1)} : {}` : style()}} />`;
}

test('random expressions of these shapes give what the runtime gives', () => {
  let rewritten = 0;
  const count = 400;
  for (let seed = 1; seed <= count; seed++) {
    const expr = generator(seed);
    try {
      rewritten += compareCase(expr).bailed ? 0 : 1;
    } catch (error) {
      assert.fail(`seed ${seed}: ${error.message}`);
    }
  }
  assert.ok(rewritten > count / 4, `only ${rewritten} of ${count} were rewritten`);
});
