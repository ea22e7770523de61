// Styles in decorated classes, whichever side of `export` the decorators stand
// on: found, written to the stylesheet and rewritten in place.
import assert from 'node:assert/strict';
import test from 'node:test';

import { compilerFor, cssImport } from './compiler_support.mjs';

const path = '/app/src/a.tsx';
const head = "const c = 'red';\n";

// Each row: the class statement, and what the transform makes of it. Every
// row styles `color_red` through the constant, some also `color_blue`.
const rows = [
  ['@d export default class { x = css({ color: c }) }', '@d export default class { x = "color_red" }'],
  ['@d export default class Card { x = css({ color: c }) }', '@d export default class Card { x = "color_red" }'],
  ['@d export default abstract class { x = css({ color: c }) }',
    '@d export default abstract class { x = "color_red" }'],
  ["@d(css({ color: 'blue' })) @e.f export default class { static x = css({ color: c }) }",
    '@d("color_blue") @e.f export default class { static x = "color_red" }'],
  ["@d(css({ color: c })) export default class extends B { y = css({ color: 'blue' }) }",
    '@d("color_red") export default class extends B { y = "color_blue" }'],
  ['@d export class A { x = css({ color: c }) }', '@d export class A { x = "color_red" }'],
  ["@d(css({ color: 'blue' })) export abstract class A { x = css({ color: c }) }",
    '@d("color_blue") export abstract class A { x = "color_red" }'],
  ["export default @d(css({ color: 'blue' })) class { x = css({ color: c }) }",
    'export default @d("color_blue") class { x = "color_red" }'],
  ['export default (@d class { x = css({ color: c }) })', 'export default (@d class { x = "color_red" })'],
];

const calls = (text) => (text.match(/css\(/g) ?? []).length;
const rules = (css) => [...css.matchAll(/^ {2}\.(color_\w+) \{$/gm)].map((m) => m[1]).sort();

test('decorated classes keep their styles in every export form', () => {
  for (const [statement, rewritten] of rows) {
    const source = `${cssImport}${head}${statement}\n`;
    const compiler = compilerFor();
    const file = compiler.parseFileSource(path, source);
    assert.equal(file.cssCalls, calls(statement), statement);
    assert.deepEqual(file.diagnostics, [], statement);
    const sheet = compiler.compile();
    assert.deepEqual(sheet.diagnostics, [], statement);
    assert.deepEqual(rules(sheet.css), statement.includes("'blue'") ? ['color_blue', 'color_red'] : ['color_red'],
      statement);
    const out = compiler.transformSource({ path, source });
    assert.deepEqual(out.diagnostics, [], statement);
    assert.equal(out.code, `${head}${rewritten}\n`, statement);
  }
});

test('decorators on both sides of export are a parse error that loses no style', () => {
  for (const statement of [
    "@d(css({ color: 'blue' })) export @e class A { x = css({ color: c }) }",
    "@d(css({ color: 'blue' })) export default @e class { x = css({ color: c }) }",
  ]) {
    const compiler = compilerFor();
    const file = compiler.parseFileSource(path, `${cssImport}${head}${statement}\n`);
    assert.equal(file.cssCalls, 2, statement);
    assert.deepEqual(file.diagnostics.map((d) => [d.code, d.message.split('.')[0], d.location.start]),
      [['js_parse_error', 'Decorators cannot appear both before and after `export`', { line: 3, column: 1 }]],
      statement);
    assert.deepEqual(rules(compiler.compile().css), ['color_blue', 'color_red'], statement);
  }
});
