// Class `Compiler`: scanning the sources, path questions, source-path
// resolution and the design-system import selections.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';

import { compilerFor, cssImport, project, write } from './compiler_support.mjs';

test('scan uses the configuration unless told otherwise', () => {
  const dir = project({
    'src/a.tsx': '', 'src/b.ts': '', 'src/types.d.ts': '', 'src/c.css': '',
    'doduda-vezovi/gen.ts': '', 'node_modules/x/index.ts': '',
  });
  const compiler = compilerFor({ cwd: dir, include: ['src/**/*.{ts,tsx}', 'doduda-vezovi/**/*.ts'] });
  assert.deepEqual(compiler.scan(), [path.join(dir, 'src/a.tsx'), path.join(dir, 'src/b.ts')]);
  assert.deepEqual(compiler.scan({ include: [] }), []);
  // Given excludes replace the defaults, so the output folder is scanned
  // (an empty list still leaves declaration files out).
  assert.deepEqual(compiler.scan({ exclude: [] }).map((f) => path.relative(dir, f)),
    ['doduda-vezovi/gen.ts', 'src/a.tsx', 'src/b.ts']);
  assert.deepEqual(compiler.scan({ exclude: ['**/b.ts'] }).map((f) => path.relative(dir, f)),
    ['doduda-vezovi/gen.ts', 'src/a.tsx', 'src/types.d.ts']);
  assert.deepEqual(compiler.scan({ cwd: path.join(dir, 'src'), include: ['*.css'] }), [path.join(dir, 'src/c.css')]);
  assert.throws(() => compiler.scan({ include: null }), /ScanOptions\.include/);
});

test('scan lists one file or many as slash text, whatever the names hold', () => {
  const dir = project({ 'src/a.tsx': '', 'src/é.tsx': '', 'src/b\\c.tsx': '', 'src/ü/d.tsx': '' });
  fs.writeFileSync(Buffer.concat([Buffer.from(`${dir}/src/`), Buffer.from([0x66, 0xff, 0x2e, 0x74, 0x73, 0x78])]), '');
  const compiler = compilerFor({ cwd: dir, include: ['src/**/*.tsx'] });
  const cases = [
    [['src/a.tsx'], ['src/a.tsx']],
    // A backslash reads as a slash, so that name stands two folders deep.
    [['src/*.tsx'], ['src/a.tsx', 'src/f\ufffd.tsx', 'src/é.tsx']],
    [['src/é.tsx'], ['src/é.tsx']],
    [['src/**/*.tsx'], ['src/a.tsx', 'src/b/c.tsx', 'src/f\ufffd.tsx', 'src/é.tsx', 'src/ü/d.tsx']],
    [['src/a.tsx', 'src/ü/*.tsx'], ['src/a.tsx', 'src/ü/d.tsx']],
    [['src/none.tsx'], []],
  ];
  for (const [include, expected] of cases) {
    assert.deepEqual(compiler.scan({ include }), expected.map((f) => `${dir}/${f}`), include.join(' '));
  }
});

test('isSourceFile judges paths lexically and through links', () => {
  const dir = project({ 'real/src/a.tsx': '' });
  fs.symlinkSync(path.join(dir, 'real'), path.join(dir, 'link'));
  const compiler = compilerFor({ cwd: path.join(dir, 'real') });
  assert.equal(compiler.isSourceFile('src/a.tsx'), true);
  assert.equal(compiler.isSourceFile('./src/x/../a.tsx'), true);
  assert.equal(compiler.isSourceFile(path.join(dir, 'link/src/a.tsx')), true);
  assert.equal(compiler.isSourceFile(path.join(dir, 'real/doduda-vezovi/a.ts')), false);
  assert.equal(compiler.isSourceFile('src/a.css'), false);
});

test('path helpers', () => {
  const dir = project({ 'a.txt': 'hello', 'bad.txt': Buffer.from([0xc3]) });
  const compiler = compilerFor({ cwd: '' });
  assert.equal(compiler.exists(dir), true);
  assert.equal(compiler.exists(path.join(dir, 'nope')), false);
  const cases = [['/a/b/c.ts', '/a/b'], ['c.ts', ''], ['/', ''], ['', ''], ['/a', '/'], ['a/b/', 'a']];
  for (const [input, parent] of cases) assert.equal(compiler.dirname(input), parent, input);
  assert.equal(compiler.realpath(path.join(dir, 'missing')), path.join(dir, 'missing'));
  fs.symlinkSync(path.join(dir, 'a.txt'), path.join(dir, 'l.txt'));
  assert.equal(compiler.realpath(path.join(dir, 'l.txt')), path.join(dir, 'a.txt'));
  assert.equal(compiler.joinPath(['', 'a', 'b']), 'a/b');
  assert.equal(compiler.joinPath(['a', '/abs', 'c']), '/abs/c');
  assert.equal(compiler.joinPath([]), '');
  assert.equal(compiler.readFile(path.join(dir, 'a.txt')), 'hello');
  assert.equal(compiler.readFile(path.join(dir, 'bad.txt')), null);
  assert.equal(compiler.readFile(path.join(dir, 'missing')), null);
  assert.equal(compiler.resolvePath('x/../y'), 'x/../y');
  assert.equal(compiler.resolvePath('/abs', '/base'), '/abs');
  assert.equal(compilerFor({ cwd: '/proj' }).resolvePath('src/a.ts'), '/proj/src/a.ts');
  assert.equal(compiler.resolvePath('a.ts', '/base'), '/base/a.ts');
});

test('strings come in whole at every length, whatever characters end them', () => {
  const compiler = compilerFor();
  // Around the size a string is first converted into, with characters of one
  // to four bytes (and a lone surrogate, read as U+FFFD) at the end.
  for (const tail of ['a', '\u00e9', '\u65e5', '\u{1F600}', '\uD800']) {
    for (let length = 236; length <= 264; length++) {
      const text = '/' + 'x'.repeat(length) + tail.repeat(3);
      assert.equal(compiler.resolvePath(text), text.replace(/\uD800/g, '\uFFFD'), `${length} ${tail.codePointAt(0)}`);
    }
  }
  assert.equal(compiler.resolvePath('/'), '/');
});

test('resolveSourcePath maps other spellings of a path to the stored text', () => {
  const dir = project({ 'real/src/a.tsx': `${cssImport}css({ color: 'red' });` });
  fs.symlinkSync(path.join(dir, 'real'), path.join(dir, 'link'));
  const cwd = path.join(dir, 'link');
  const compiler = compilerFor({ cwd });
  const stored = path.join(cwd, 'src/a.tsx');
  compiler.parseFiles([stored]);
  assert.equal(compiler.resolveSourcePath(stored), stored);
  assert.equal(compiler.resolveSourcePath('src/./x/../a.tsx'), stored);
  assert.equal(compiler.resolveSourcePath(path.join(dir, 'real/src/a.tsx')), stored);
  assert.equal(compiler.resolveSourcePath('./nowhere/../b.tsx'), './nowhere/../b.tsx');
  assert.deepEqual(compiler.resolveSourcePaths([]), []);
  assert.deepEqual(compiler.resolveSourcePaths(['src/a.tsx', 'zzz']), [stored, 'zzz']);
});

test('designSystemImportSelections lists what the sources import from each package', () => {
  const dir = project({
    'node_modules/@ds/ui/package.json': '{"name": "@ds/ui"}',
    'node_modules/@ds/ui/lib/parts/recipes.ts': 'export const button = 1; export const card = 2;',
    'node_modules/@ds/other/package.json': '{"name": "@ds/other"}',
    'node_modules/@ds/other/index.ts': 'export default 1;',
    'src/a.tsx': "import { card, button as b } from '@ds/ui/lib/parts/recipes';\nimport ui from '@ds/ui';\nimport type { T } from '@ds/types';\n",
    'src/b.ts': "import * as everything from '@ds/other';\nimport '@ds/side';\nimport { x } from '@ds/skip/me';\nimport { y } from '@ds/skip/keep';\n",
  });
  const compiler = compilerFor({ cwd: dir });
  const queries = [
    { packageRoots: ['@ds/ui'] },
    { packageRoots: ['@ds/other'] },
    { packageRoots: ['', ''] },
    { packageRoots: ['@ds/side'] },
    { packageRoots: ['@ds/skip'], excludeModules: ['@ds/skip/me'] },
    { packageRoots: ['@ds/types'] },
  ];
  assert.deepEqual(compiler.designSystemImportSelections(queries), [
    [{ name: 'button', from: 'lib/parts/recipes.ts' }, { name: 'card', from: 'lib/parts/recipes.ts' }, { name: 'default' }]
      .sort((x, y) => (x.name < y.name ? -1 : 1)),
    null,
    [],
    null,
    [{ name: 'y', from: 'keep' }],
    [],
  ]);
  assert.deepEqual(compiler.designSystemImportSelections([]), []);
  assert.throws(() => compiler.designSystemImportSelections([{}]), /Missing field `packageRoots`/);
  assert.throws(() => compiler.designSystemImportSelections([3]), /DesignSystemImportPackageQuery/);

  // Without cross-file resolution the subpath stays as written.
  const plain = compilerFor({ cwd: dir }, { crossFile: false });
  assert.deepEqual(plain.designSystemImportSelections([{ packageRoots: ['@ds/ui'] }])[0][0],
    { name: 'button', from: 'lib/parts/recipes' });

  // A source file that cannot be read fails the call rather than answering
  // from part of the project.
  write(dir, 'src/c.ts', Buffer.from([0xff]));
  assert.throws(() => compiler.designSystemImportSelections(queries),
    { message: `scan failed: failed to read \`${path.join(dir, 'src/c.ts')}\`: stream did not contain valid UTF-8` });
});
