import { test } from 'node:test';
import assert from 'node:assert/strict';
import { korvo, throwsWith } from './support.mjs';
import { config, cssImport } from './compiler_support.mjs';

const mixedBreakpoints = { theme: { breakpoints: { sm: '40em', md: '768px' } } };

function assertShape(result) {
  assert.deepEqual(Object.keys(result), ['css', 'manifest', 'layerRanges', 'diagnostics']);
  assert.ok(!('sourceMap' in result));
  assert.deepEqual(Object.keys(result.manifest), ['files', 'tokens']);
}

function assertPlaceholder(result, message) {
  assertShape(result);
  assert.equal(result.css, '');
  assert.deepEqual(result.manifest, { files: [], tokens: [] });
  assert.deepEqual(result.layerRanges, {});
  assert.equal(result.diagnostics.length, 1);
  const [d] = result.diagnostics;
  assert.deepEqual(Object.keys(d), ['code', 'message', 'severity']);
  assert.equal(d.code, 'compile_placeholder');
  assert.equal(d.severity, 'error');
  if (typeof message === 'string') assert.equal(d.message, message);
  else assert.match(d.message, message);
}

test('without a configuration the result is the placeholder, never a throw', () => {
  for (const input of [undefined, null, {}, { files: [] }, { config: undefined }]) {
    assertPlaceholder(korvo.compile(input), 'compile() requires a `config`');
  }
});

test('a configuration that cannot be read comes back as one placeholder diagnostic', () => {
  assertPlaceholder(korvo.compile({ config: null }), /^invalid config: /);
  assertPlaceholder(korvo.compile({ config: 'text' }), /^invalid config: /);
  assertPlaceholder(korvo.compile({ config: { theme: { tokens: 5 } } }), /^invalid config: [^\n]+$/);
  const badMix = { theme: { tokens: { colors: { red: { value: '#f00' }, bad: { value: '{colors.red/}' } } } } };
  assertPlaceholder(korvo.compile({ config: badMix }), 'invalid token config: Token error: Invalid color mix at colors.red/: colors.red/');
});

test('validation in error mode returns its diagnostics; in warn mode a read failure adds them as a second line', () => {
  const strict = korvo.compile({ config: { ...mixedBreakpoints, validation: 'error' } });
  assertShape(strict);
  assert.equal(strict.css, '');
  assert.deepEqual(strict.diagnostics.map((d) => d.code), ['config_breakpoint_units_mixed']);

  const unreadable = { theme: { ...mixedBreakpoints.theme, tokens: 5 } };
  const warned = korvo.compile({ config: { ...unreadable, validation: 'warn' } });
  assertPlaceholder(warned, /^invalid config: .+\nInvalid config:\n- \[config_breakpoint_units_mixed\] /);
  assertPlaceholder(korvo.compile({ config: { ...unreadable, validation: 'none' } }), /^invalid config: [^\n]+$/);
});

test('the files are parsed into a project of their own and its whole stylesheet comes back', () => {
  const files = [
    { path: 'src/a.tsx', content: cssImport + "export const a = css({ color: 'red', _hover: { color: 'blue' } });" },
    { path: 'src/b.tsx', content: 'export const = ;' },
  ];
  const result = korvo.compile({ config: config(), files });
  assertShape(result);
  assert.match(result.css, /^@layer reset, base, tokens, recipes, utilities;\n/);
  assert.match(result.css, /\.color_red \{\n\s+color: var\(--colors-red\);/);
  assert.match(result.css, /\.hover\\:color_blue:hover \{/);
  assert.deepEqual(result.manifest.files.map((f) => f.path), ['src/a.tsx', 'src/b.tsx']);
  for (const file of result.manifest.files) assert.match(file.hash, /^[0-9a-f]{16}$/);
  assert.deepEqual(Object.keys(result.layerRanges), ['base', 'tokens', 'utilities']);
  // Layer ranges are byte offsets into the UTF-8 text, which holds a 4-byte emoji.
  const { start, end } = result.layerRanges.utilities;
  assert.match(Buffer.from(result.css).subarray(start, end).toString(), /^@layer utilities \{[^]*\}\n$/);
  assert.equal(end, Buffer.byteLength(result.css));
  assert.deepEqual(result.diagnostics.map((d) => d.code), ['js_parse_error']);

  // The same as a Compiler that parsed the same texts.
  const compiler = korvo.Compiler.fromConfig(JSON.stringify(config()), { crossFile: false });
  for (const file of files) compiler.parseFileSource(file.path, file.content);
  assert.deepEqual(compiler.compile(), result);
});

test('an empty file list gives the CSS of the configuration alone; the layer declaration can be left out', () => {
  const alone = korvo.compile({ config: config(), files: [] });
  assertShape(alone);
  assert.deepEqual(alone.diagnostics, []);
  assert.match(alone.css, /--colors-red: #f00;/);
  assert.ok(!('utilities' in alone.layerRanges));
  assert.deepEqual(korvo.compile({ config: config() }), alone);
  // cwd and cacheDir are read, then change nothing.
  assert.deepEqual(korvo.compile({ config: config(), cwd: '/elsewhere', cacheDir: '/tmp/none' }), alone);
  const bare = korvo.compile({ config: config(), emitLayerDeclaration: false });
  assert.doesNotMatch(bare.css, /^@layer reset,/);
  assert.ok(bare.css.length < alone.css.length);
});

test('a configuration in warn mode compiles, its findings among the diagnostics', () => {
  const result = korvo.compile({ config: config({ theme: { ...config().theme, ...mixedBreakpoints.theme } }) });
  assertShape(result);
  assert.ok(result.diagnostics.some((d) => d.code === 'config_breakpoint_units_mixed'));
});

test('argument errors name the record and the field', () => {
  const cases = [
    [{ cwd: 5 }, 'Expected a string, got number on CompileInput.cwd', 'StringExpected'],
    [{ cacheDir: null }, 'Expected a string, got null on CompileInput.cacheDir', 'StringExpected'],
    [{ emitLayerDeclaration: 'yes' }, 'Expected a boolean, got string on CompileInput.emitLayerDeclaration', 'BooleanExpected'],
    [{ files: null }, 'Failed to get Array length on CompileInput.files', 'ArrayExpected'],
    [{ files: [{ path: 'a.ts' }] }, 'Missing field `content` on CompileInput.files', 'InvalidArg'],
    [{ files: [{ content: '' }] }, 'Missing field `path` on CompileInput.files', 'InvalidArg'],
    [{ files: [{ path: 1, content: '' }] }, 'Expected a string, got number on InputFile.path on CompileInput.files', 'StringExpected'],
    [{ config: { a: () => 1 } }, 'Failed to convert a value to JSON: a function has no JSON form at `a` on CompileInput.config', 'InvalidArg'],
    [{ config: { a: [1, undefined] } }, 'Failed to convert a value to JSON: undefined has no JSON form at `a[1]` on CompileInput.config', 'InvalidArg'],
    [{ config: { a: { b: Symbol('s') } } }, 'Failed to convert a value to JSON: a symbol has no JSON form at `a.b` on CompileInput.config', 'InvalidArg'],
    [{ config: { n: NaN } }, 'Failed to convert a value to JSON: the number NaN has no JSON form at `n` on CompileInput.config', 'InvalidArg'],
    [{ config: 10n }, 'Failed to convert a value to JSON: a BigInt has no JSON form on CompileInput.config', 'InvalidArg'],
  ];
  for (const [input, message, code] of cases) throwsWith(assert, () => korvo.compile(input), message, code);
  // The first bad field wins: files are read before cwd.
  throwsWith(assert, () => korvo.compile({ cwd: 5, files: 'x' }), 'Failed to get Array length on CompileInput.files');
});

test('a cyclic or too deep configuration fails the conversion instead of overflowing the stack', () => {
  const cyclic = { theme: { tokens: {} } };
  cyclic.theme.tokens.colors = cyclic.theme;
  throwsWith(
    assert,
    () => korvo.compile({ config: cyclic }),
    'Failed to convert a value to JSON: the value contains itself (a cycle) at `theme.tokens.colors` on CompileInput.config',
    'InvalidArg',
  );
  const self = [];
  self.push(self);
  throwsWith(assert, () => korvo.compile({ config: { a: self } }),
    'Failed to convert a value to JSON: the value contains itself (a cycle) at `a[0]` on CompileInput.config');

  let deep = 1;
  for (let i = 0; i < 100000; i++) deep = [deep];
  assert.throws(
    () => korvo.compile({ config: deep }),
    (err) => /^Failed to convert a value to JSON: the value is nested more than 1000 levels deep at `(\[0\]){16}\.\.\.` on CompileInput\.config$/.test(err.message) &&
      err.code === 'InvalidArg',
  );
});

test('a value nested exactly to the bound converts; one level more does not', () => {
  const nest = (levels) => {
    let value = {};
    for (let i = 1; i < levels; i++) value = { a: value };
    return value;
  };
  assertPlaceholder(korvo.compile({ config: { theme: 1, x: nest(999) } }), /^invalid config: /);
  assert.throws(() => korvo.compile({ config: { x: nest(1000) } }), /nested more than 1000 levels deep at `x.a.a/);
  // Shared (not cyclic) objects are fine.
  const shared = { v: 1 };
  assertShape(korvo.compile({ config: { a: shared, b: shared, c: [shared, shared] } }));
});
