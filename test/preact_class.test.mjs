// Preact users write `class`: the generated factory, the pattern and recipe
// components built on it, and the transformed source join it with
// `className` and the style classes, rendered on the server.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import { pathToFileURL } from 'node:url';

import esbuild from 'esbuild';
import { h } from 'preact';
import renderToString from 'preact-render-to-string';

import { importGenerated, outdir, writeArtifacts } from './artifact_support.mjs';
import { importMap } from './compiler_support.mjs';

const config = {
  include: ['src/**/*.tsx'],
  jsxFramework: 'preact',
  outExtension: 'mjs',
  forceImportExtension: true,
  importMap,
  theme: {
    tokens: { colors: { red: { value: '#f00' } }, spacing: { 1: { value: '4px' } } },
    recipes: { badge: { className: 'badge', base: { color: 'red' }, variants: { big: { true: { padding: '1' } } } } },
    slotRecipes: { card: { className: 'card', slots: ['root'], base: { root: { color: 'red' } } } },
  },
  patterns: { stack: { properties: { gap: { type: 'token', value: 'spacing', property: 'gap' } } } },
  utilities: { color: { values: 'colors' }, padding: { values: 'spacing' }, gap: { values: 'spacing' } },
};

// The sorted classes of the rendered root element.
function rootClasses(html) {
  const match = /^<[a-z0-9]+[^>]*?\sclass="([^"]*)"/.exec(html);
  assert.ok(match, html);
  return match[1].split(' ').filter(Boolean).sort();
}

test('the Preact factory and the components on it keep the element class', async () => {
  const { dir } = writeArtifacts(config);
  const jsx = await importGenerated(dir, 'jsx/index');
  const { badge, card } = await importGenerated(dir, 'recipes/index');
  const render = (component, props) => rootClasses(renderToString(h(component, props, 'x')));

  const cases = [
    [jsx.styled.span, { class: 'own', color: 'red' }, ['color_red', 'own']],
    [jsx.styled.span, { className: 'named', class: 'own', color: 'red' }, ['color_red', 'named', 'own']],
    [jsx.styled.span, { class: 'own', unstyled: true }, ['own']],
    [jsx.styled('span', badge), { class: 'own', big: true }, ['badge', 'badge--big_true', 'own']],
    [jsx.Stack, { class: 'own', gap: '1' }, ['gap_1', 'own']],
    [jsx.createRecipeContext(badge).withContext('span'), { class: 'own', big: true }, ['badge', 'badge--big_true', 'own']],
    [jsx.createSlotRecipeContext(card).withProvider('div', 'root'), { class: 'own' }, ['card__root', 'own']],
  ];
  for (const [component, props, expected] of cases) {
    assert.deepEqual(render(component, props), expected, JSON.stringify(props));
  }
});

test('the transform joins a Preact element class into the class attribute it writes', async () => {
  const { dir, compiler } = writeArtifacts(config);
  const source = `import { styled } from 'doduda-vezovi/jsx';
export const One = () => <styled.span class="own" color="red">x</styled.span>;
export const Two = () => <styled.span className="named" class={'own'} color="red">x</styled.span>;
`;
  const file = path.join(dir, 'src', 'a.tsx');
  const { code } = compiler.transformSource({ path: file, source });
  assert.ok(!/styled\./.test(code), code);

  // Rendered as Preact renders the rewritten elements.
  const { code: js } = esbuild.transformSync(code.replace(/^import .*$/gm, ''), {
    loader: 'tsx', jsx: 'transform', jsxFactory: 'h', format: 'esm',
  });
  const out = path.join(dir, 'transformed.mjs');
  const cx = pathToFileURL(path.join(dir, outdir, 'css', 'index.mjs')).href;
  fs.writeFileSync(out, `import { h } from 'preact';\nimport { cx as __pcx } from '${cx}';\n${js}`);
  const transformed = await import(pathToFileURL(out).href);
  const expected = { One: ['color_red', 'own'], Two: ['color_red', 'named', 'own'] };
  for (const [name, classes] of Object.entries(expected)) {
    assert.deepEqual(rootClasses(renderToString(h(transformed[name], null))), classes, `${name}: ${code}`);
  }

  // Two expressions make no one class here: the element is left to the factory.
  const both = `import { styled } from 'doduda-vezovi/jsx';
export const A = ({ a, b }) => <styled.span className={a} class={b} color="red">x</styled.span>;
`;
  const left = compiler.transformSource({ path: file, source: both });
  assert.match(left.code, /<styled\.span className=\{a\} class=\{b\} color="red">/);
  assert.equal(left.bailed, true);
});
