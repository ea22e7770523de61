// Values the transform computes must be the values the generated runtime
// computes: each case runs as written against the artifacts that
// writeArtifacts() writes, and as transformSource() rewrote it, for every
// choice of its parameters; the two must name the same styled classes, or
// the case must be left to the runtime.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { describe, test } from 'node:test';

import esbuild from 'esbuild';

import { importGenerated, writeArtifacts } from './artifact_support.mjs';
import { config } from './transform_support.mjs';

const require = createRequire(import.meta.url);
const React = require('react');
const jsxRuntime = require('react/jsx-runtime');
const { renderToStaticMarkup } = require('react-dom/server');

// The transform tests' design system with a recipe and a slot recipe that
// have defaults; `_focus` stays an unknown condition.
const designSystem = config({ outExtension: 'mjs', forceImportExtension: true });
designSystem.theme.recipes.badge = {
  className: 'badge', jsx: ['Badge'], base: { m: '1' },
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
const generated = {
  'doduda-vezovi/css': await importGenerated(dir, 'css/index'),
  'doduda-vezovi/patterns': await importGenerated(dir, 'patterns/index'),
  'doduda-vezovi/recipes': await importGenerated(dir, 'recipes/index'),
  'doduda-vezovi/jsx': await importGenerated(dir, 'jsx/index'),
};
const modules = {
  ...generated,
  '@korvocss-internal/css': { cx: generated['doduda-vezovi/css'].cx, attachRecipe: (fn) => fn, memoRecipe: (fn) => fn },
  react: React,
  'react/jsx-runtime': jsxRuntime,
};

const head = "import { css } from 'doduda-vezovi/css';\nimport { stack } from 'doduda-vezovi/patterns';\n" +
  "import { badge, button, card } from 'doduda-vezovi/recipes';\nimport { styled, Stack, Badge } from 'doduda-vezovi/jsx';\n";

function evaluate(code) {
  const js = esbuild.transformSync(code, { loader: 'tsx', format: 'cjs', jsx: 'automatic' }).code;
  const module = { exports: {} };
  new Function('require', 'module', 'exports', js)((id) => modules[id], module, module.exports);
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
export function compareCase(expr) {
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
