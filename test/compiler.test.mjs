// Class `Compiler`, its main road: construction from a configuration, files
// parsed and refreshed, and the CSS returned and written.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';

import { throwsWith } from './support.mjs';
import { Compiler, compilerFor, config, cssImport, project, write } from './compiler_support.mjs';

test('fromConfig: what the configuration text gets wrong is thrown with its text', () => {
  const warned = { conditions: { bad: 'nope' } };
  const cases = [
    ['{', /^invalid config JSON: .* at line 1 column 2$/],
    ['{} x', /^invalid config JSON: trailing characters at line 1 column 4$/],
    ['{"prefix":"x"}\u0000{"prefix":"y"}', /^invalid config JSON: trailing characters at line 1 column 15$/],
    [JSON.stringify({ ...warned, validation: 'error' }),
      /^Invalid config:\n- \[config_condition_selector_invalid\] Selectors should contain the `&` character: `nope`$/],
    [JSON.stringify({ include: 3, validation: 'none' }), /^invalid config: [^\n]+$/],
    [JSON.stringify({ ...warned, include: 3 }), /^invalid config: [^\n]+\nInvalid config:\n- \[config_/],
    [JSON.stringify({ theme: { tokens: { colors: { red: { value: '#f00' }, bad: { value: '{colors.red/}' } } } } }),
      /^invalid token config: Token error: Invalid color mix at colors\.red\/: colors\.red\/$/],
  ];
  for (const [text, message] of cases) {
    assert.throws(() => Compiler.fromConfig(text), (err) => message.test(err.message) && err.code === 'GenericFailure', text);
  }
  // White space after the value is fine; warn mode keeps what validation found.
  assert.ok(Compiler.fromConfig('{} \t\r\n') instanceof Compiler);
  assert.ok(Compiler.fromConfig(JSON.stringify(warned)) instanceof Compiler);
});

test('fromConfig: arguments and the class itself', () => {
  for (const options of [undefined, null, {}, { crossFile: true }, { crossFile: false }]) {
    assert.ok(Compiler.fromConfig('{}', options) instanceof Compiler);
  }
  assert.throws(() => Compiler.fromConfig('{}', { crossFile: null }), /ProjectOptions\.crossFile/);
  assert.throws(() => Compiler.fromConfig(42), { code: 'StringExpected' });
  throwsWith(assert, () => new Compiler(), 'Class `Compiler` has no constructor; use `Compiler.fromConfig` to create one');
  assert.throws(() => Compiler.fromConfig.call({}, '{}'));
});

test('fromConfig: values callbacks supply utility values through `theme`', () => {
  const utilities = { tint: { property: 'color', values: { kind: 'js-callback', id: 'tints' } } };
  let kept;
  const calls = [];
  const compiler = compilerFor({ utilities }, null, {
    tints: (theme) => {
      calls.push(theme.name);
      kept = theme;
      return theme('colors');
    },
    unused: () => assert.fail('a callback no utility names is never called'),
  });
  assert.deepEqual(calls, ['theme']);
  assert.deepEqual({ ...kept('colors') }, { red: '#f00', blue: '#00f', colorPalette: 'var(--colors-color-palette)' });
  assert.equal(kept('sizes'), null, 'a kept theme answers after construction; a category without tokens is null');
  assert.throws(() => kept(), /Missing argument `category`/);
  assert.throws(() => kept(1), { code: 'StringExpected' });

  const dir = project({ 'src/a.tsx': `${cssImport}css({ tint: 'blue' });\n` });
  compiler.parseFile(path.join(dir, 'src/a.tsx'));
  assert.match(compiler.compile().css, /\.tint_blue \{\n\s+color: #00f;/);

  // A referenced id with no function keeps the reference object itself.
  assert.ok(compilerFor({ utilities }, null, { other: () => ({}) }) instanceof Compiler);
});

test('fromConfig: failing values callbacks end construction, in name order', () => {
  const ref = (id) => ({ property: 'color', values: { kind: 'js-callback', id } });
  const utilities = { a: ref('ca'), b: ref('cb') };
  const make = (callbacks) => () => compilerFor({ utilities }, null, callbacks);
  let bCalled = false;
  throwsWith(assert, make({ ca: () => { throw new Error('first'); }, cb: () => { bCalled = true; } }),
    'Utility values callback `ca` for `a` threw: Error: first', 'GenericFailure');
  assert.equal(bCalled, false);
  const invalid = 'Utility values callback `ca` for `a` returned invalid values: ';
  for (const value of [3, true]) assert.throws(make({ ca: () => value }), (e) => e.message.startsWith(invalid));
  for (const value of [undefined, () => {}, Symbol('s')]) {
    assert.throws(make({ ca: () => value }), (e) => e.message.startsWith('Utility values callback `ca` for `a` threw: '));
  }
  assert.throws(make({ ca: (theme) => theme() }), /threw: .*Missing argument `category`/);
  const cyclic = [];
  cyclic.push(cyclic);
  throwsWith(assert, make({ ca: () => cyclic }),
    'Utility values callback `ca` for `a` threw: Failed to convert a value to JSON: the value contains itself (a cycle) at `[0]`');
  // Null removes the values; strings, lists and objects are values.
  for (const value of [null, 'colors', ['a', 'b'], { x: '1px' }]) assert.ok(make({ ca: () => value, cb: () => value })());
});

test('parseFiles: one result per path, unreadable files as diagnostics', () => {
  const dir = project({
    'src/a.tsx': `${cssImport}export const a = css({ color: 'red' });\n`,
    'src/bad.ts': Buffer.from([0x61, 0xff, 0x0a]),
  });
  const compiler = compilerFor({ cwd: dir });
  const a = path.join(dir, 'src/a.tsx');
  const missing = path.join(dir, 'src/missing.tsx');
  const bad = path.join(dir, 'src/bad.ts');
  assert.deepEqual(compiler.parseFiles([]), []);
  assert.equal(compiler.isEmpty(), true);
  const results = compiler.parseFiles([missing, a, bad]);
  assert.deepEqual(results.map((r) => r.path), [missing, a, bad]);
  assert.deepEqual(results[0], {
    path: missing, cssCalls: 0, cvaCalls: 0, svaCalls: 0, jsxUsages: 0,
    diagnostics: [{ code: 'source_not_found', message: `failed to read \`${missing}\`: No such file or directory`, severity: 'warning', file: missing }],
  });
  assert.equal(results[1].cssCalls, 1);
  assert.equal(results[2].diagnostics[0].code, 'source_read_failed');
  assert.equal(results[2].diagnostics[0].message, `failed to read \`${bad}\`: stream did not contain valid UTF-8`);
  assert.equal(compiler.getFile(missing), null);
  assert.deepEqual(compiler.getFile(a).atoms, [{ prop: 'color', value: 'red', conditions: [] }]);

  // A missing file read alone throws, and stores nothing.
  throwsWith(assert, () => compiler.parseFile(missing), `failed to read \`${missing}\`: No such file or directory`);
  // A failure recorded alone keeps the project from being empty; removing it empties it.
  const other = compilerFor({ cwd: dir });
  other.parseFiles([missing]);
  assert.equal(other.isEmpty(), false);
  assert.equal(other.removeFile(missing), true);
  assert.equal(other.isEmpty(), true);
  assert.equal(other.removeFile(missing), false);
});

test('parseFiles: a long batch keeps each result with its own path and text', () => {
  // Several hundred files, so that the batch spans more than one run of reads,
  // with unreadable files and a repeated path at the runs' edges.
  const files = {};
  for (let i = 0; i < 600; i++) files[`src/c${i}.tsx`] = `${cssImport}export const c = css({ width: '${i}px' });\n`;
  const dir = project(files);
  const compiler = compilerFor({ cwd: dir });
  const paths = Object.keys(files).map((f) => path.join(dir, f));
  const missing = (n) => path.join(dir, `src/missing${n}.tsx`);
  const batch = [...paths];
  for (const at of [511, 256, 255, 0]) batch.splice(at, 0, missing(at));
  batch.push(paths[7]);
  const results = compiler.parseFiles(batch);
  assert.deepEqual(results.map((r) => r.path), batch);
  results.forEach((r, i) => {
    const unreadable = r.path.includes('missing');
    assert.equal(r.cssCalls, unreadable ? 0 : 1, r.path);
    assert.equal(r.diagnostics.length, unreadable ? 1 : 0, r.path);
    if (unreadable) assert.equal(r.diagnostics[0].code, 'source_not_found', `${i}`);
  });
  for (const i of [0, 255, 256, 599]) {
    assert.deepEqual(compiler.getFile(paths[i]).atoms, [{ prop: 'width', value: `${i}px`, conditions: [] }]);
  }
});

test('the manifest that compile() and fileManifest() hand over follows every edit, as a fresh compiler lists it', () => {
  const source = (n) => `${cssImport}css({ width: '${n}px' });`;
  const texts = new Map();
  const edited = compilerFor();
  const held = [];
  // The module keeps the last manifest it handed over to convert only what
  // changed: the edited compiler's must be the last one before each edit.
  const check = (step) => {
    const listed = edited.fileManifest();
    const compiled = edited.compile().manifest.files;
    const fresh = compilerFor();
    for (const [file, text] of [...texts].sort()) fresh.parseFileSource(file, text);
    const expected = fresh.fileManifest();
    assert.deepEqual(listed, expected, step);
    assert.deepEqual(compiled, expected, step);
    held.push([listed, structuredClone(expected), step]);
    // Entries are shared from one manifest to the next: frozen, so nobody's
    // change reaches another's; the arrays are each caller's own.
    if (compiled.length > 0) assert.throws(() => { compiled[0].hash = 'changed'; }, TypeError, step);
    compiled.reverse();
    compiled.push({ path: 'src/not-a-file.tsx', hash: '0000000000000000' });
    edited.fileManifest();
  };
  const put = (file, n, how = 'parse') => {
    if (how === 'refresh') assert.equal(edited.refreshFileSource(file, source(n)), true);
    else edited.parseFileSource(file, source(n));
    texts.set(file, source(n));
  };
  for (let i = 0; i < 100; i++) put(`src/f${i}.tsx`, i);
  check('first parse');
  put('src/f7.tsx', 1007, 'refresh');
  check('one file refreshed');
  put('src/f7.tsx', 2007);
  put('src/f8.tsx', 2008, 'refresh');
  check('two files changed');
  for (let i = 0; i < 100; i++) put(`src/f${i}.tsx`, 3000 + i, 'refresh');
  check('every file changed');
  edited.removeFile('src/f3.tsx');
  texts.delete('src/f3.tsx');
  put('src/e.tsx', 1);
  check('one file replaced by another');
  // What an earlier call handed over is never changed by a later one.
  for (const [list, expected, step] of held) assert.deepEqual(list, expected, `held from: ${step}`);
});

test('manifest hashes spell each file\'s content hash in 16 lowercase hex digits, most significant first', () => {
  // The content hashes of these texts, as the store keeps them.
  const texts = [
    ['', 'c15c636231f9c328'],
    ['abc', '46984880e1507cc2'],
    ['{}', '1546214771c65ee7'],
    ['abcdefghijklmnopqrstuvwxyz0123456789', '1f7c4255a0dfdf70'],
  ];
  const compiler = compilerFor();
  texts.forEach(([text], i) => compiler.parseFileSource(`src/f${i}.tsx`, text));
  const want = texts.map(([, hash], i) => ({ path: `src/f${i}.tsx`, hash }));
  assert.deepEqual(compiler.fileManifest(), want);
  // A later manifest that makes only the changed entry anew spells it the same way.
  compiler.parseFileSource('src/f1.tsx', '');
  want[1] = { path: 'src/f1.tsx', hash: texts[0][1] };
  assert.deepEqual(compiler.compile().manifest.files, want);
});

test('the manifest gives back every path text as stored, whatever its characters', () => {
  const compiler = compilerFor();
  const paths = ['src/a.tsx', 'src/ä ü.tsx', 'src/😀/x.tsx', 'src/日本.tsx', 'src/', ' '];
  for (const file of paths) compiler.parseFileSource(file, `${cssImport}css({ color: 'red' });`);
  const byBytes = [...paths].sort((a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)));
  assert.deepEqual(compiler.compile().manifest.files.map((f) => f.path), byBytes);
  compiler.removeFile('src/日本.tsx');
  assert.deepEqual(compiler.fileManifest().map((f) => f.path), byBytes.filter((p) => p !== 'src/日本.tsx'));
});

test('the manifest lists the stored path texts whatever parseFiles batches came before, in any compiler', () => {
  const names = ['a.tsx', 'b/c.tsx', 'b/d.tsx', 'é.tsx', '\uFFFD.tsx', 'z.tsx', 'y.tsx'];
  const files = {};
  for (const name of names) files[`src/${name}`] = `${cssImport}css({ color: 'red' });`;
  const dir = project(files);
  const full = (name) => path.join(dir, 'src', name);
  const byBytes = (list) => [...list].sort((a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)));
  const listed = (compiler) => compiler.fileManifest().map((f) => f.path);
  const first = compilerFor({ include: ['src/**/*.tsx'] });
  first.parseFiles(names.slice(0, 4).map(full));
  // A lone surrogate is stored as the replacement character it reads as.
  first.parseFiles([...names.slice(4, 6), '\uD800.tsx'].map(full));
  const stored = names.slice(0, 6).map(full);
  assert.deepEqual(listed(first), byBytes(stored));
  // The last batch was another compiler's, holding more, fewer or other paths.
  const second = compilerFor({ include: ['src/**/*.tsx'] });
  second.parseFiles(names.map(full).reverse());
  assert.deepEqual(listed(second), byBytes(names.map(full)));
  const third = compilerFor({ include: ['src/**/*.tsx'] });
  third.parseFiles(byBytes(names.map(full)));
  assert.deepEqual(listed(third), byBytes(names.map(full)));
  first.removeFile(full('b/c.tsx'));
  assert.deepEqual(listed(first), byBytes(stored.filter((p) => p !== full('b/c.tsx'))));
  second.parseFiles([full('y.tsx')]);
  first.parseFiles([full('y.tsx'), full('b/c.tsx')]);
  assert.deepEqual(listed(first), byBytes([...stored, full('y.tsx')]));
  first.parseFileSource('src/x.tsx', `${cssImport}css({ color: 'blue' });`);
  assert.deepEqual(first.compile().manifest.files.map((f) => f.path), byBytes([...stored, full('y.tsx'), 'src/x.tsx']));
  assert.deepEqual(listed(second), byBytes(names.map(full)));
});

test('parseFileSource and refreshFileSource keep the store keyed by the exact path text', () => {
  const compiler = compilerFor();
  const first = compiler.parseFileSource('src/a.tsx', `${cssImport}css({ color: 'red' });`);
  assert.equal(first.cssCalls, 1);
  compiler.parseFileSource('./src/a.tsx', `${cssImport}css({ color: 'blue' });`);
  assert.deepEqual(compiler.fileManifest().map((f) => f.path), ['./src/a.tsx', 'src/a.tsx']);
  for (const { hash } of compiler.fileManifest()) assert.match(hash, /^[0-9a-f]{16}$/);

  assert.equal(compiler.refreshFileSource('src/other.tsx', `${cssImport}css({ color: 'red' });`), false);
  assert.equal(compiler.getFile('src/other.tsx'), null);
  assert.equal(compiler.refreshFileSource('src/a.tsx', `${cssImport}css({ color: 'blue' });`), true);
  // A refresh only adds styles; the next normal parse of the same text rebuilds the file exactly.
  assert.deepEqual(compiler.getFile('src/a.tsx').atoms.map((atom) => atom.value), ['blue', 'red']);
  compiler.parseFileSource('src/a.tsx', `${cssImport}css({ color: 'blue' });`);
  assert.deepEqual(compiler.getFile('src/a.tsx').atoms.map((atom) => atom.value), ['blue']);

  assert.equal(compiler.removeFile('src/a.tsx'), true);
  assert.equal(compiler.removeFile('src/a.tsx'), false);
  compiler.clear();
  assert.equal(compiler.isEmpty(), true);
  assert.deepEqual(compiler.fileManifest(), []);
});

test('affectedFiles: a changed module marks the files that import it, once', () => {
  const dir = project({
    'src/tokens.ts': "export const brand = 'red';\n",
    'src/app.tsx': `${cssImport}import { brand } from './tokens';\nexport const a = css({ color: brand });\n`,
  });
  const compiler = compilerFor({ cwd: dir });
  const app = path.join(dir, 'src/app.tsx');
  const tokens = path.join(dir, 'src/tokens.ts');
  compiler.parseFiles([app]);
  assert.deepEqual(compiler.getFile(app).atoms, [{ prop: 'color', value: 'red', conditions: [] }]);
  assert.equal(compiler.refreshFile(path.join(dir, 'src/unrelated.ts')), false);
  compiler.affectedFiles();

  write(dir, 'src/tokens.ts', "export const brand = 'blue';\n");
  // Not stored itself, but imported: the importer becomes affected.
  assert.equal(compiler.refreshFile(tokens), false);
  assert.deepEqual(compiler.affectedFiles(), [app]);
  assert.deepEqual(compiler.affectedFiles(), []);
  compiler.parseFiles([app]);
  assert.deepEqual(compiler.getFile(app).atoms, [{ prop: 'color', value: 'blue', conditions: [] }]);

  // Without cross-file analysis the import is not followed.
  const alone = compilerFor({ cwd: dir }, { crossFile: false });
  alone.parseFiles([app]);
  assert.deepEqual(alone.getFile(app).atoms, []);
});

// A batch sees files come and go on disk: a stored file found missing takes
// its styles out of the CSS and marks its importers; a module created where an
// import had failed marks the importer although the batch never saw it before.
test('parseFiles: files deleted and created on disk update the CSS and the affected files', () => {
  const dir = project({
    'src/tokens.ts': "export const brand = 'red';\n",
    'src/app.tsx': `${cssImport}import { brand } from './tokens';\nimport { gap } from './late';\nexport const a = css({ color: brand, margin: gap });\n`,
    'src/b.tsx': `${cssImport}export const b = css({ color: 'blue' });\n`,
  });
  const compiler = compilerFor({ cwd: dir });
  const [app, tokens, b, late] = ['app.tsx', 'tokens.ts', 'b.tsx', 'late.ts'].map((f) => path.join(dir, 'src', f));
  compiler.parseFiles([app, tokens, b]);
  assert.match(compiler.compile().css, /\.color_blue/);
  assert.deepEqual(compiler.affectedFiles(), []);

  fs.rmSync(b);
  const [gone] = compiler.parseFiles([b]);
  assert.deepEqual(gone.diagnostics.map((d) => d.code), ['source_not_found']);
  assert.doesNotMatch(compiler.compile().css, /\.color_blue/);
  assert.equal(compiler.getFile(b), null);
  assert.deepEqual(compiler.compile().diagnostics.filter((d) => d.file === b).map((d) => d.code), ['source_not_found']);

  fs.rmSync(tokens);
  compiler.parseFiles([tokens]);
  assert.deepEqual(compiler.affectedFiles(), [app]);

  write(dir, 'src/late.ts', "export const gap = '2px';\n");
  compiler.parseFiles([late]);
  assert.deepEqual(compiler.affectedFiles(), [app]);
  compiler.parseFiles([app]);
  assert.deepEqual(compiler.getFile(app).atoms, [{ prop: 'margin', value: '2px', conditions: [] }]);
});

// A module created where an import had failed, and never handed to the
// compiler: the next extraction that asks finds it, and the stored files that
// imported it through another module are named as affected.
test('a module created after an import of it failed is seen by the next extraction that asks', () => {
  const module = 'import { m } from "./missing";\nexport const z = m;\n';
  const importer = `${cssImport}import { z } from '../lib/b';\nexport const a = css({ color: z, margin: '1px' });\n`;
  const styles = (data) => data.map((arg) => arg.value);
  for (const ask of ['extractFileSource', 'parseFile', 'parseFiles', 'affectedFiles']) {
    const dir = project({ 'lib/b.ts': module, 'src/a.ts': importer, 'src/c.ts': importer });
    const compiler = compilerFor({ cwd: dir });
    const [a, c] = ['a.ts', 'c.ts'].map((f) => path.join(dir, 'src', f));
    assert.deepEqual(styles(compiler.extractFileSource(a, importer).calls[0].data), [{ margin: '1px' }]);
    compiler.parseFiles([a, c]);
    assert.deepEqual(compiler.affectedFiles(), []);

    write(dir, 'lib/missing.ts', 'export const m = "created";\n');
    const whole = [{ color: 'created', margin: '1px' }];
    const atoms = [{ prop: 'color', value: 'created', conditions: [] }, { prop: 'margin', value: '1px', conditions: [] }];
    if (ask === 'extractFileSource') {
      assert.deepEqual(styles(compiler.extractFileSource(a, importer).calls[0].data), whole, ask);
      assert.deepEqual(compiler.affectedFiles(), [a, c], ask);
    } else if (ask === 'affectedFiles') {
      // Nothing asked since the file was created.
      assert.deepEqual(compiler.affectedFiles(), [], ask);
    } else {
      if (ask === 'parseFile') compiler.parseFile(a);
      else compiler.parseFiles([a]);
      assert.deepEqual(compiler.getFile(a).atoms, atoms, ask);
      assert.deepEqual(compiler.affectedFiles(), [c], ask);
    }
    compiler.parseFiles([a, c]);
    assert.deepEqual(compiler.getFile(c).atoms, atoms, ask);
  }
});

test('extractFileSource extracts without storing', () => {
  const compiler = compilerFor();
  const result = compiler.extractFileSource('/a.tsx', `${cssImport}css({ color: 'red' });`);
  assert.deepEqual(Object.keys(result), ['calls', 'jsx', 'diagnostics']);
  assert.equal(result.calls.length, 1);
  assert.equal(compiler.isEmpty(), true);
});

test('compile, getLayerCss, getKeyframeCss and getSplitCss', () => {
  const compiler = compilerFor({ theme: { ...config().theme, keyframes: { spin: { to: { rotate: '1turn' } } } } });
  const empty = compiler.compile();
  assert.deepEqual(Object.keys(empty), ['css', 'manifest', 'layerRanges', 'diagnostics']);
  assert.deepEqual(empty.manifest, { files: [], tokens: ['colors.blue', 'colors.colorPalette', 'colors.red'] });
  compiler.parseFileSource('/src/a.tsx', `${cssImport}css({ color: 'red', _hover: { color: 'blue' } });`);

  const whole = compiler.compile(null);
  assert.match(whole.css, /^@layer reset, base, tokens, recipes, utilities;/);
  // Ranges are byte offsets into the UTF-8 text.
  const bytes = Buffer.from(whole.css);
  const section = ({ start, end }) => bytes.subarray(start, end).toString();
  assert.match(section(whole.layerRanges.utilities), /^@layer utilities \{[\s\S]*\.color_red[\s\S]*\}\n$/);
  assert.deepEqual(whole.manifest.files.map((f) => f.path), ['/src/a.tsx']);
  assert.doesNotMatch(compiler.compile({ emitLayerDeclaration: false }).css, /^@layer reset,/);
  assert.doesNotMatch(compiler.compile({ polyfill: true, emitLayerDeclaration: true }).css, /^@layer reset,/);
  assert.ok(compiler.compile({ minify: true }).css.length < whole.css.length);
  assert.throws(() => compiler.compile({ minify: null }), /CompileOptions\.minify/);

  const tokens = section(whole.layerRanges.tokens);
  const utilitiesCss = section(whole.layerRanges.utilities);
  const layered = compiler.getLayerCss({ layers: ['utilities', 'tokens', 'nonsense'] });
  assert.equal(layered.css, utilitiesCss + tokens);
  assert.deepEqual(layered.layerRanges, {});
  assert.equal(compiler.getLayerCss({ layers: ['utilities', 'utilities'] }).css, utilitiesCss + utilitiesCss);
  assert.equal(compiler.getLayerCss({ layers: ['tokens'], emitLayerDeclaration: true }).css, `@layer tokens;\n${tokens}`);
  assert.equal(compiler.getLayerCss({ layers: [], emitLayerDeclaration: true }).css, '');
  assert.throws(() => compiler.getLayerCss({}), /Missing field `layers`/);
  assert.throws(() => compiler.getLayerCss(), /LayerCssOptions/);

  assert.match(compiler.getKeyframeCss().css, /@keyframes spin/);
  const split = compiler.getSplitCss();
  assert.equal(split.files[0].path, 'styles.css');
  assert.ok(split.files.every((f) => typeof f.code === 'string'));
  const onlyUtilities = compiler.getSplitCss({ layers: ['utilities'] });
  assert.ok(onlyUtilities.files.length < split.files.length);
});

test('a long stylesheet arrives as the characters its file holds, with few or many non-ASCII runs', () => {
  for (const unicodeEvery of [100, 1]) {
    const dir = project();
    const compiler = compilerFor({ cwd: dir });
    const lines = [];
    for (let i = 0; i < 300; i++) {
      lines.push(i % unicodeEvery === 0 ? `css({ content: '"→ ${i} ünï 🎨"' });` : `css({ margin: '${i}px' });`);
    }
    compiler.parseFileSource(path.join(dir, 'src/a.tsx'), cssImport + lines.join('\n'));
    const written = compiler.writeCss({ outfile: 'long.css' });
    assert.ok(written.css.length > 8192);
    assert.equal(fs.readFileSync(written.path, 'utf8'), written.css);
    assert.equal(compiler.compile().css, written.css);
    assert.match(written.css, /→ 299 ünï 🎨|margin: 299px/);
    assert.match(written.css, /→ 0 ünï 🎨/);
  }
});

test('writeCss writes only when the bytes change; writeSplitCss stays inside its folder', () => {
  const dir = project();
  const compiler = compilerFor({ cwd: dir });
  compiler.parseFileSource(path.join(dir, 'src/a.tsx'), `${cssImport}css({ color: 'red' });`);
  const first = compiler.writeCss({ outfile: 'out/nested/styles.css' });
  const file = path.join(dir, 'out/nested/styles.css');
  assert.equal(first.path, file);
  assert.deepEqual(Object.keys(first), ['path', 'css', 'manifest', 'layerRanges', 'diagnostics']);
  assert.equal(fs.readFileSync(file, 'utf8'), first.css);
  const past = new Date(Date.now() - 3600_000);
  fs.utimesSync(file, past, past);
  const before = fs.statSync(file).mtimeMs;
  const second = compiler.writeCss({ outfile: 'out/nested/styles.css' });
  assert.deepEqual(second, first);
  assert.equal(fs.statSync(file).mtimeMs, before, 'unchanged bytes are not written again');

  const elsewhere = project();
  assert.equal(compiler.writeCss({ outfile: 'x.css', cwd: elsewhere }).path, path.join(elsewhere, 'x.css'));
  assert.equal(compiler.writeCss({ outfile: path.join(elsewhere, 'abs.css'), cwd: '/nowhere' }).path, path.join(elsewhere, 'abs.css'));
  const layer = compiler.writeLayerCss({ outfile: 'layer.css', layers: ['utilities'] });
  assert.equal(fs.readFileSync(layer.path, 'utf8'), layer.css);
  fs.mkdirSync(path.join(dir, 'taken.css'));
  assert.throws(() => compiler.writeCss({ outfile: 'taken.css' }), /Is a directory/);

  // Configured names that look like paths never leave the output folder.
  const hostile = compilerFor({
    cwd: dir,
    theme: { recipes: { '../../evil': { className: 'evil', base: { color: 'red' }, staticCss: ['*'] } } },
    themes: { '../x': { tokens: { colors: { red: { value: '#900' } } } } },
  });
  const written = hostile.writeSplitCss({});
  const root = path.join(dir, 'doduda-vezovi');
  assert.equal(written.root, root);
  assert.deepEqual(Object.keys(written), ['root', 'paths', 'files', 'diagnostics']);
  assert.equal(written.paths.length, written.files.length);
  for (const [i, full] of written.paths.entries()) {
    assert.ok(full.startsWith(`${root}/`) && !full.includes('..'), full);
    assert.equal(full, `${root}/${written.files[i].path}`);
    assert.equal(fs.readFileSync(full, 'utf8'), written.files[i].code);
  }
  // An empty output folder is the default one, not the project folder itself.
  assert.equal(compilerFor({ cwd: dir, outdir: '' }).writeSplitCss({}).root, root);
});

test('atoms, recipes, slotRecipes, encodedRecipes and staticPatternAtoms', () => {
  const compiler = compilerFor({
    theme: {
      ...config().theme,
      recipes: { button: { className: 'btn', base: { color: 'red' }, variants: { size: { sm: { color: 'blue' } } }, defaultVariants: { size: 'sm' } } },
      slotRecipes: { card: { className: 'card', slots: ['root', 'title'], base: { root: { color: 'red' } } } },
    },
  });
  assert.deepEqual(compiler.atoms(), []);
  assert.deepEqual(compiler.recipes(), [{
    file: 'theme.recipes.button', spanStart: 0,
    recipe: { base: { color: 'red' }, variants: [{ name: 'size', options: [{ key: 'sm', style: { color: 'blue' } }] }], defaultVariants: [['size', 'sm']] },
  }]);
  assert.deepEqual(compiler.slotRecipes().map((r) => [r.file, r.recipe.slots, r.recipe.base]),
    [['theme.slotRecipes.card', ['root', 'title'], [['root', { color: 'red' }]]]]);
  assert.deepEqual(compiler.encodedRecipes(), { base: [], variants: [], atomic: [] });
  assert.deepEqual(compiler.staticPatternAtoms(), { atoms: [], diagnostics: [] });

  compiler.parseFileSource('/src/a.tsx', `import { css, cva } from 'doduda-vezovi/css';
import { button } from 'doduda-vezovi/recipes';
const b = cva({ base: { color: 'blue' } });
const c = cva({});
css({ color: 'red', _hover: { color: 'blue' } });
button({ size: 'sm' });`);
  assert.deepEqual(compiler.atoms().map((a) => [a.prop, a.value, a.conditions]),
    [['color', 'blue', []], ['color', 'red', []], ['color', 'blue', ['_hover']]]);
  const fileRecipes = compiler.recipes().slice(1);
  assert.deepEqual(fileRecipes.map((r) => [r.file, r.recipe]), [['/src/a.tsx', { base: { color: 'blue' } }], ['/src/a.tsx', {}]]);
  assert.ok(fileRecipes[0].spanStart < fileRecipes[1].spanStart);
  const encoded = compiler.encodedRecipes();
  assert.ok(encoded.base.length + encoded.variants.length > 0);
  assert.equal('compounds' in encoded, false);
  assert.deepEqual(Object.keys(encoded.base[0] ?? encoded.variants[0]).slice(0, 3), ['recipe', 'slot', 'className']);

  const patterns = compilerFor({
    patterns: { stack: { properties: { gap: { type: 'string' } } } },
    staticCss: { patterns: { stack: [{ properties: { gap: ['2'] } }], nothing: [{ properties: { a: ['1'] } }] } },
  }).staticPatternAtoms();
  assert.deepEqual(patterns.diagnostics.map((d) => d.code), ['static_css_pattern_unknown']);
});

test('compile after edits and removals gives what a fresh compiler gives for the same files', () => {
  const extra = {
    theme: { ...config().theme, breakpoints: { md: '48rem' }, textStyles: { body: { value: { fontSize: '14px', lineHeight: '1.5' } } } },
  };
  const unsafe = "color: 'red; } body { color: blue'";
  const steps = [
    { 'a.tsx': `css({ color: 'red', _hover: { color: 'blue' } })`, 'b.tsx': `css({ ${unsafe}, textStyle: 'body' })` },
    { 'a.tsx': `css({ color: 'red', md: { margin: '2px' } })`, 'b.tsx': `css({ ${unsafe}, textStyle: 'body' })`, 'c.tsx': `css({ ${unsafe} })` },
    // The file that first met the unsafe value is gone; its finding must stay.
    { 'a.tsx': `css({ color: 'red', md: { margin: '2px' } })`, 'c.tsx': `css({ ${unsafe} })` },
    // As many files as before, but another set.
    { 'a.tsx': `css({ margin: '2px', color: 'red!' })`, 'd.tsx': `css({ textStyle: 'body', _hover: { color: 'red' } })` },
    {},
  ];
  const outputs = (compiler) => [
    compiler.compile(),
    compiler.compile({ minify: true }),
    compiler.getLayerCss({ layers: ['utilities'] }),
  ];
  const kept = compilerFor(extra);
  const other = compilerFor(extra);
  let stored = new Set();
  for (const [i, files] of steps.entries()) {
    for (const name of stored) if (!(name in files)) kept.removeFile(`/src/${name}`);
    for (const [name, body] of Object.entries(files)) kept.parseFileSource(`/src/${name}`, `${cssImport}${body};\n`);
    stored = new Set(Object.keys(files));
    const fresh = compilerFor(extra);
    for (const [name, body] of Object.entries(files)) fresh.parseFileSource(`/src/${name}`, `${cssImport}${body};\n`);
    // Another compiler in between must not leave its manifest behind.
    other.parseFileSource(`/src/other${i}.tsx`, `${cssImport}css({ color: 'blue' });\n`);
    other.compile();
    assert.deepEqual(outputs(kept), outputs(fresh), `step ${i}`);
  }
});

test('compile returns CSS beyond ASCII intact, its ranges counting UTF-8 bytes', () => {
  const compiler = compilerFor();
  const value = '"é😀\uFEFF中"';
  compiler.parseFileSource('/src/a.tsx', `${cssImport}css({ content: '${value}' });\n`);
  const { css, layerRanges } = compiler.compile();
  const bytes = Buffer.from(css);
  assert.equal(bytes.length, layerRanges.utilities.end);
  assert.match(bytes.subarray(layerRanges.utilities.start).toString(), new RegExp(`content: ${value};`));
  assert.ok(css.includes("--made-with-korvo: '\u{1F3A8}'"));
});
