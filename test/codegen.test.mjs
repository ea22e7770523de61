// The artifact methods of `Compiler`: generating by id, all at once or by
// changed configuration keys, and writing the files below a folder.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';

import { compilerFor, project } from './compiler_support.mjs';

const kAll = [
  'helpers', 'jsx-is-valid-prop', 'jsx-factory', 'jsx-helper', 'jsx-patterns', 'jsx-create-recipe-context',
  'jsx-create-slot-recipe-context', 'jsx-index', 'patterns', 'recipes', 'themes', 'types', 'css', 'cva', 'sva',
  'view-transition', 'position-try', 'keyframes', 'first-that-works', 'cx', 'tokens', 'css-index', 'conditions',
];

const ids = (artifacts) => artifacts.map((a) => a.id);
const inTableOrder = (list) => list.every((id, i) => i === 0 || kAll.indexOf(list[i - 1]) < kAll.indexOf(id));

test('unknown ids and keys are named exactly as given, before anything is built', () => {
  const compiler = compilerFor();
  assert.throws(() => compiler.generateArtifact('Css'), { message: 'unknown codegen artifact `Css`' });
  assert.throws(() => compiler.generateArtifact(' css'), { message: 'unknown codegen artifact ` css`' });
  assert.throws(() => compiler.generateAffectedArtifacts(['tokens', 'colours', 'nope']), {
    message: 'unknown config dependency `colours`',
  });
  assert.throws(() => compiler.generateArtifact(), /id/);
  assert.throws(() => compiler.generateArtifacts({ overlay: null }), /overlay/);
});

test('every artifact comes in table order, the design-system description only by id', () => {
  const compiler = compilerFor();
  const all = compiler.generateArtifacts();
  assert.ok(inTableOrder(ids(all)));
  assert.ok(!ids(all).includes('specs'));
  for (const id of ['css', 'cva', 'sva', 'tokens', 'conditions', 'css-index', 'recipes']) assert.ok(ids(all).includes(id), id);
  assert.deepEqual(compiler.generateArtifacts(null), all);
  const specs = compiler.generateArtifact('specs');
  assert.deepEqual(specs.files.map((f) => [f.path, f.dependencies.includes('tokens')]), [['specs/design-system.json', true]]);
  assert.equal(JSON.parse(specs.files[0].code).schemaVersion, 1);
});

test('an artifact with nothing to write is null by id and left out of lists', () => {
  const compiler = compilerFor({ jsxFramework: undefined, themes: undefined });
  assert.equal(compiler.generateArtifact('jsx-factory'), null);
  assert.equal(compiler.generateArtifact('themes'), null);
  // The artifacts after the empty JSX ones are all still there.
  const all = ids(compiler.generateArtifacts());
  assert.ok(!all.some((id) => id.startsWith('jsx-')));
  assert.ok(all.includes('css') && all.includes('tokens') && all.includes('conditions'));
});

test('affected artifacts follow the keys, in table order', () => {
  const compiler = compilerFor({ themes: { dark: {} } });
  assert.deepEqual(compiler.generateAffectedArtifacts([]), []);
  // Only the register types name the published design system.
  assert.deepEqual(ids(compiler.generateAffectedArtifacts(['designSystem'])), ['types']);
  assert.deepEqual(ids(compiler.generateAffectedArtifacts(['tokens', 'tokens'])), ids(compiler.generateAffectedArtifacts(['tokens'])));
  assert.deepEqual(ids(compiler.generateAffectedArtifacts(['outExtension'])), ids(compiler.generateArtifacts()));
  const themes = ids(compiler.generateAffectedArtifacts(['themes']));
  assert.ok(themes.includes('themes') && themes.includes('conditions'));
  assert.ok(inTableOrder(themes));
  const prefix = ids(compiler.generateAffectedArtifacts(['prefix']));
  assert.ok(prefix.includes('tokens') && prefix.includes('css') && !prefix.includes('cva'));
});

test('file names and dependencies follow the output extension', () => {
  const paths = (extra, options) => compilerFor(extra).generateArtifact('css', options).files.map((f) => f.path);
  assert.deepEqual(paths({}), ['css/css.js', 'css/css.d.ts']);
  assert.deepEqual(paths({ outExtension: 'mjs' }), ['css/css.mjs', 'css/css.d.ts']);
  assert.deepEqual(paths({ outExtension: 'mjs', forceImportExtension: true }), ['css/css.mjs', 'css/css.d.mts']);
  assert.deepEqual(paths({ outExtension: 'mjs', forceImportExtension: true }, { forceImportExtension: false }), [
    'css/css.mjs', 'css/css.d.ts',
  ]);
  assert.deepEqual(paths({ outExtension: 'ts' }), ['css/css.ts']);
  const [file] = compilerFor().generateArtifact('cva').files;
  assert.deepEqual(file.dependencies, ['outExtension', 'forceImportExtension']);
});

test('writeArtifacts writes each file once, leaves unchanged ones alone and stays inside its folder', async () => {
  const dir = project();
  const compiler = compilerFor({ cwd: dir });
  const first = compiler.writeArtifacts({ outdir: 'out' });
  assert.ok(first.length > 0);
  assert.ok(first.every((p) => p.startsWith(path.join(dir, 'out') + path.sep) && fs.existsSync(p)));
  const times = first.map((p) => fs.statSync(p).mtimeMs);
  await new Promise((resolve) => setTimeout(resolve, 20));
  assert.deepEqual(compiler.writeArtifacts({ outdir: 'out' }), first);
  assert.deepEqual(first.map((p) => fs.statSync(p).mtimeMs), times);

  assert.deepEqual(compiler.writeArtifacts({ outdir: path.join(dir, 'abs'), cwd: '/nowhere', artifacts: [] }), []);
  assert.ok(!fs.existsSync(path.join(dir, 'abs')));
  for (const bad of ['../escape.js', '/etc/x.js', '', 'a/../../b.js']) {
    const artifacts = [{ id: 'css', files: [{ path: 'ok.js', code: '1', dependencies: [] }, { path: bad, code: 'x', dependencies: [] }] }];
    assert.throws(() => compiler.writeArtifacts({ outdir: 'hand', artifacts }), {
      message: `artifact output path must be a contained relative path: ${bad}`,
    });
    assert.equal(fs.readFileSync(path.join(dir, 'hand', 'ok.js'), 'utf8'), '1');
  }
  assert.throws(() => compiler.writeArtifacts({ outdir: 'o', artifacts: [], overlay: { css: '' } }), /virtualizeCss|jsx/);
  assert.throws(() => compiler.writeArtifacts(null), /WriteArtifactsOptions/);
});
