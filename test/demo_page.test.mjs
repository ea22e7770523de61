// The example page that `npm run demo` bundles, rendered in headless
// Chromium: the computed styles of its elements are the design system's.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import test from 'node:test';

import { project } from './compiler_support.mjs';
import { root } from './support.mjs';

const require = createRequire(import.meta.url);
const demo = require('../scripts/demo.js');

// "#2d6cb4" as the browser reports it.
function rgb(hex) {
  const n = parseInt(hex.slice(1), 16);
  return `rgb(${n >> 16}, ${(n >> 8) & 255}, ${n & 255})`;
}

// Every element's computed value of these properties, in document order.
const compared = ['display', 'color', 'background-color', 'padding-left', 'padding-top', 'margin-top', 'gap',
  'font-size', 'font-weight', 'border-radius', 'box-shadow', 'grid-template-columns', 'text-decoration-line',
  'animation-name', 'accent-color', 'max-width', 'justify-content', 'align-items', 'flex-direction'];

function computedStyles(tab) {
  return tab.$$eval('body *', (elements, names) => elements.map((el) => {
    const style = getComputedStyle(el);
    return [el.tagName, ...names.map((n) => style.getPropertyValue(n))].join(' | ');
  }), compared);
}

// The example built once, bundled as it is and through `transformSource`.
async function bundledExample() {
  const dir = project();
  fs.cpSync(demo.example, dir, {
    recursive: true,
    filter: (src) => !/(styled\.css|shop-styles|dist)$/.test(src),
  });
  fs.symlinkSync(path.join(root, 'node_modules'), path.join(dir, 'node_modules'), 'dir');
  const built = demo.build({ dir });
  assert.deepEqual(built.diagnostics, []);
  const runtime = await demo.bundle(dir);
  const transformed = await demo.bundle(dir, { compiler: built.compiler });
  return { dir, runtime, transformed };
}
let bundled;
const example = () => (bundled ??= bundledExample());

test('the bundled example renders with the design system, with its styles at runtime and as static classes', async () => {
  const { dir, runtime, transformed } = await example();
  const { tokens, semanticTokens } = JSON.parse(fs.readFileSync(path.join(dir, 'korvo.config.json'), 'utf8')).theme;
  const color = (name) => rgb(name.split('.').reduce((group, key) => group[key], tokens.colors).value);
  const rem = (name) => `${parseFloat(tokens.spacing[name].value) * 16}px`;
  const semantic = (name, condition) => color(semanticTokens.colors[name].value[condition].replace(/^\{colors\.|\}$/g, ''));

  const seen = [];
  for (const { page } of [runtime, transformed]) {
    const { browser, tab, errors } = await demo.openPage(page, { width: 1280, height: 800 });
    try {
      // A colour that transitions would be read half way after the dark switch.
      await tab.addStyleTag({ content: '* { transition: none !important; }' });
      const styles = (selector, ...properties) =>
        tab.$eval(selector, (el, names) => names.map((n) => getComputedStyle(el).getPropertyValue(n)), properties);

      // A colour token, through a utility shorthand.
      assert.deepEqual(await styles('header', 'background-color', 'color'), [color('brand.500'), color('white')]);
      // A recipe variant: the primary button and the ghost one, whose compound
      // variant underlines it.
      assert.deepEqual(await styles('article button', 'background-color', 'padding-left'), [color('brand.500'), rem('3')]);
      assert.deepEqual(await styles('footer button', 'background-color', 'text-decoration-line'), ['rgba(0, 0, 0, 0)', 'underline']);
      // The Grid pattern, its transform run at build time and in the browser.
      assert.equal((await styles('main > div', 'grid-template-columns'))[0].split(' ').length, 3);
      const wide = await computedStyles(tab);
      // A semantic token, light and under the dark condition.
      const app = '#root > div';
      assert.deepEqual(await styles(app, 'background-color'), [semantic('bg', 'base')]);
      await tab.evaluate(() => document.documentElement.classList.add('dark'));
      assert.deepEqual(await styles(app, 'background-color'), [semantic('bg', '_dark')]);
      const dark = await computedStyles(tab);
      // A responsive padding: the md value from 768px on, the base one below.
      assert.deepEqual(await styles('main', 'padding-left'), [rem('8')]);
      await tab.setViewportSize({ width: 600, height: 800 });
      assert.deepEqual(await styles('main', 'padding-left'), [rem('4')]);
      seen.push({ wide, dark, narrow: await computedStyles(tab) });
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  }
  assert.deepEqual(seen[1], seen[0], 'the transformed bundle styles every element as the runtime one does');
});

test('the transformed bundle ships the static styles as classes, through the example\'s runtime helpers', async () => {
  const { transformed } = await example();
  const modules = Object.fromEntries(transformed.modules.map((m) => [path.basename(m.path), m]));
  // theme.ts is no longer imported: its constants are in the class strings.
  assert.deepEqual(Object.keys(modules).sort(), ['App.tsx', 'Badge.tsx', 'Button.tsx', 'Header.tsx', 'ProductCard.tsx', 'main.tsx']);
  for (const m of Object.values(modules)) assert.deepEqual(m.diagnostics, [], m.path);
  // What stays a call of the generated style functions: only the recipe call
  // whose variants are props, known at run time alone.
  const calls = (code) => code.match(/\b(css|cva|button|card|stack)\(|<(Grid|Stack)\b/g) ?? [];
  const left = Object.entries(modules).flatMap(([name, m]) => calls(m.code).map((c) => `${name}: ${c}`));
  assert.deepEqual(left, ['Button.tsx: button('], left.join(', '));
  assert.equal(modules['Button.tsx'].bailed, true);
  for (const name of ['App.tsx', 'Badge.tsx', 'Header.tsx']) assert.equal(modules[name].bailed, false, name);
  // Each helper of "@korvocss-internal/css" is imported by some module and
  // resolves to the example's own module.
  for (const need of ['needsCx', 'needsAttachRecipe', 'needsMemoRecipe']) {
    assert.ok(Object.values(modules).some((m) => m.helper[need]), need);
  }
  assert.ok(transformed.inputs.includes('korvo-runtime.ts'), transformed.inputs.join(', '));
});
