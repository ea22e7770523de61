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

test('the bundled example renders with the design system', async () => {
  const dir = project();
  fs.cpSync(demo.example, dir, {
    recursive: true,
    filter: (src) => !/(styled\.css|shop-styles|dist)$/.test(src),
  });
  fs.symlinkSync(path.join(root, 'node_modules'), path.join(dir, 'node_modules'), 'dir');
  const built = demo.build({ dir });
  assert.deepEqual(built.diagnostics, []);
  const { page } = demo.bundle(dir);

  const { tokens, semanticTokens } = JSON.parse(fs.readFileSync(path.join(dir, 'korvo.config.json'), 'utf8')).theme;
  const color = (name) => rgb(name.split('.').reduce((group, key) => group[key], tokens.colors).value);
  const rem = (name) => `${parseFloat(tokens.spacing[name].value) * 16}px`;
  const semantic = (name, condition) => color(semanticTokens.colors[name].value[condition].replace(/^\{colors\.|\}$/g, ''));

  const { browser, tab, errors } = await demo.openPage(page, { width: 1280, height: 800 });
  try {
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
    // A semantic token, light and under the dark condition.
    const app = '#root > div';
    assert.deepEqual(await styles(app, 'background-color'), [semantic('bg', 'base')]);
    await tab.evaluate(() => document.documentElement.classList.add('dark'));
    assert.deepEqual(await styles(app, 'background-color'), [semantic('bg', '_dark')]);
    // A responsive padding: the md value from 768px on, the base one below.
    assert.deepEqual(await styles('main', 'padding-left'), [rem('8')]);
    await tab.setViewportSize({ width: 600, height: 800 });
    assert.deepEqual(await styles('main', 'padding-left'), [rem('4')]);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});
