// The example app that `npm run demo` builds: its stylesheet must be valid CSS
// holding what the sources use, a second build must leave the file alone, and
// its sources type-check against the modules generated for it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import test from 'node:test';

import { project } from './compiler_support.mjs';

const require = createRequire(import.meta.url);
const { transform } = require('lightningcss');
const demo = require('../scripts/demo.js');

test('the example builds into valid CSS, once', () => {
  const dir = project();
  fs.cpSync(demo.example, dir, { recursive: true, filter: (src) => !src.endsWith('styled.css') && !src.includes('shop-styles') });
  const first = demo.build({ dir });
  assert.deepEqual(first.diagnostics, []);
  assert.equal(first.changed, true);
  assert.equal(first.path, path.join(dir, 'styled.css'));
  const css = fs.readFileSync(first.path);
  const parsed = transform({ filename: 'styled.css', code: css, errorRecovery: false });
  assert.deepEqual(parsed.warnings, []);

  const text = css.toString();
  for (const expected of [
    /^@layer reset, base, tokens, recipes, utilities;/, // layers
    /--colors-brand-500: #2d6cb4;/, // tokens
    /\.dark \{\n\s+--colors-bg: var\(--colors-gray-900\);/, // semantic tokens under a condition
    /\[data-korvo-theme="holiday"\]/, // a theme
    /\.button--tone_primary:hover/, // a recipe variant with a condition
    /\.card__price--onSale_true/, // a slot recipe variant
    /grid-template-columns: repeat\(3, minmax\(0, 1fr\)\);/, // a pattern through its JavaScript transform
    /\.accent-color_brand \{\n\s+accent-color: #2d6cb4;/, // utility values from a JavaScript callback
    /@media \(width >= 48rem\) \{\n\s+\.md\\:p_8/, // a breakpoint, from a constant of another module
  ]) {
    assert.match(text, expected);
  }

  const past = new Date(Date.now() - 3600_000);
  fs.utimesSync(first.path, past, past);
  const before = fs.statSync(first.path).mtimeMs;
  const second = demo.build({ dir });
  assert.equal(second.changed, false);
  assert.equal(fs.statSync(first.path).mtimeMs, before);
});

test('the example type-checks against the modules generated for it', () => {
  const dir = project();
  fs.cpSync(demo.example, dir, { recursive: true, filter: (src) => !src.includes('shop-styles') });
  fs.symlinkSync(path.join(demo.example, '..', '..', 'node_modules'), path.join(dir, 'node_modules'), 'dir');
  assert.match(demo.typeCheck(dir), /Cannot find module 'shop-styles\/css'/);
  const built = demo.build({ dir });
  assert.ok(built.artifacts.count > 20);
  assert.ok(fs.existsSync(path.join(dir, 'shop-styles', 'css', 'css.js')));
  assert.equal(demo.typeCheck(dir), '');
});
