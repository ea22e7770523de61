// Input an attacker controls (configuration, source files, paths, arguments)
// stays bounded: it is refused or reported, and never writes what nobody
// asked for, hangs the caller's process or takes its memory.
import assert from 'node:assert/strict';
import test from 'node:test';

import { compilerFor, cssImport } from './compiler_support.mjs';

test('layer names that CSS would not read are refused and the default names used everywhere', () => {
  const layers = { utilities: 'u}.INJ{color:red}@media print{.INJ{color:red}}.x{', base: 'b/*', tokens: 'app.tokens' };
  const compiler = compilerFor({ layers, globalCss: { body: { margin: '0' } } });
  compiler.parseFileSource('/src/a.tsx', `${cssImport}css({ color: 'red' });`);
  const sheets = [
    compiler.compile().css,
    compiler.compile({ minify: true }).css,
    compiler.getLayerCss({ layers: ['utilities', 'base'], emitLayerDeclaration: true }).css,
    ...compiler.getSplitCss().files.map((f) => f.code),
  ];
  for (const css of sheets) {
    assert.doesNotMatch(css, /INJ|\/\*/);
  }
  const whole = compiler.compile();
  assert.match(whole.css, /^@layer reset, base, app\.tokens, recipes, utilities;/);
  assert.match(whole.css, /@layer utilities \{\n {2}\.color_red/);
  assert.deepEqual(
    whole.diagnostics.filter((d) => d.code === 'config_layer_name_invalid').map((d) => d.message.split(' ')[0]),
    ['`layers.base`', '`layers.utilities`'],
  );
  assert.equal(compiler.getLayerCss({ layers: ['utilities'], emitLayerDeclaration: true }).css.split('\n')[0], '@layer utilities;');

  assert.throws(
    () => compilerFor({ layers, validation: 'error' }),
    /^Error: Invalid config:\n- \[config_layer_name_invalid\] `layers\.base`/,
  );
  // Without validation nothing is reported, and the names still fall back.
  const quiet = compilerFor({ layers, validation: 'none' });
  quiet.parseFileSource('/src/a.tsx', `${cssImport}css({ color: 'red' });`);
  assert.doesNotMatch(quiet.compile().css, /INJ|\/\*/);
});
