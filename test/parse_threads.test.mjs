// parseFiles on one thread and on several must leave everything the module
// reports identical: results, stored files, atoms, recipes, CSS, affected files.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';

import { compilerFor, cssImport, importMap, project, write } from './compiler_support.mjs';

const cssModule = importMap.css[0];

// An app whose files reach each other in every way extraction follows.
function app() {
  const files = {
    'src/theme/colors.ts': "export const brand = 'red';\nexport const accent = 'blue';\n",
    'src/theme/index.ts': "export * from './colors';\nexport { brand as primary } from './colors';\n",
    'src/theme/space.ts': 'export const gap = (n: number) => n * 4;\n',
    // Mutually importing constants: what each sees depends on which is analysed first.
    'src/cycle/a.ts': "import { b } from './b';\nexport const a = b ?? 'red';\n",
    'src/cycle/b.ts': "import { a } from './a';\nexport const b = a ?? 'blue';\n",
    'src/recipes.ts': `import { cva } from '${cssModule}';\nexport const button = cva({ base: { color: 'red' }, variants: { size: { sm: { color: 'blue' } } } });\n`,
    'src/bad.ts': Buffer.from([0x63, 0x6f, 0x6e, 0x73, 0x74, 0x20, 0xff, 0x3b]),
    'node_modules/lib/package.json': '{"main": "index.js"}',
    'node_modules/lib/index.js': "export const tone = 'red';\n",
  };
  for (let i = 0; i < 48; i++) {
    const lines = [cssImport, "import { brand, primary, accent } from '../theme';", "import { gap } from '../theme/space';"];
    if (i % 3 === 0) lines.push("import { a } from '../cycle/a';");
    if (i % 4 === 0) lines.push("import { b } from '../cycle/b';");
    if (i % 5 === 0) lines.push("import { button } from '../recipes';");
    if (i % 6 === 0) lines.push("import { tone } from 'lib';");
    if (i % 7 === 0) lines.push("import { later } from '../not-yet';");
    lines.push(`export const c${i} = css({ color: ${['brand', 'primary', 'accent'][i % 3]}, margin: gap(${i % 5}) });`);
    if (i % 3 === 0) lines.push('css({ borderColor: a });');
    if (i % 4 === 0) lines.push('css({ outlineColor: b });');
    if (i % 5 === 0) lines.push("button({ size: 'sm' });");
    if (i % 6 === 0) lines.push('css({ color: tone });');
    if (i % 7 === 0) lines.push('css({ color: later, _hover: { color: brand } });');
    files[`src/components/C${i}.tsx`] = lines.join('\n') + '\n';
  }
  return project(files);
}

// The order of a real app's scan, with a path listed twice and two that cannot be read.
function listed(dir) {
  const paths = [];
  const walk = (folder) => {
    for (const name of fs.readdirSync(folder).sort()) {
      const file = path.join(folder, name);
      if (fs.statSync(file).isDirectory()) walk(file);
      else paths.push(file);
    }
  };
  walk(path.join(dir, 'src'));
  paths.splice(10, 0, paths[3], path.join(dir, 'src/missing.ts'));
  return paths;
}

// Everything a caller can ask of the compiler after parsing.
function report(compiler, paths) {
  return {
    files: paths.map((p) => compiler.getFile(p)),
    manifest: compiler.fileManifest(),
    atoms: compiler.atoms(),
    recipes: compiler.recipes(),
    encodedRecipes: compiler.encodedRecipes(),
    css: compiler.compile().css,
    keyframes: compiler.getKeyframeCss().css,
    affected: compiler.affectedFiles(),
  };
}

// Runs the same rounds of parseFiles with KORVO_THREADS at `threads`.
function rounds(dir, threads) {
  const before = process.env.KORVO_THREADS;
  process.env.KORVO_THREADS = String(threads);
  try {
    const compiler = compilerFor({ include: ['src/**/*.{ts,tsx}'] });
    const paths = listed(dir);
    const out = [];
    out.push(compiler.parseFiles(paths), report(compiler, paths));
    // Unchanged files are reused.
    out.push(compiler.parseFiles(paths), report(compiler, paths));
    // A module many files read changes, and a missing one appears.
    write(dir, 'src/theme/colors.ts', "export const brand = 'blue';\nexport const accent = 'red';\n");
    write(dir, 'src/not-yet.ts', "export const later = 'blue';\n");
    const again = [path.join(dir, 'src/not-yet.ts'), ...paths];
    out.push(compiler.parseFiles(again), report(compiler, again));
    // The missing module appears halfway through a batch: files before it
    // are taken as extracted ahead, files after it are extracted again.
    write(dir, 'src/theme/colors.ts', "export const brand = 'red';\nexport const accent = 'blue';\n");
    fs.rmSync(path.join(dir, 'src/not-yet.ts'));
    out.push(compiler.parseFiles(paths), report(compiler, paths));
    write(dir, 'src/not-yet.ts', "export const later = 'red';\n");
    const halfway = [...paths.slice(0, 25), path.join(dir, 'src/not-yet.ts'), ...paths.slice(25)];
    out.push(compiler.parseFiles(halfway), report(compiler, halfway));
    // Back as it was, for the next run.
    fs.rmSync(path.join(dir, 'src/not-yet.ts'));
    return out;
  } finally {
    if (before === undefined) delete process.env.KORVO_THREADS;
    else process.env.KORVO_THREADS = before;
  }
}

test('parseFiles on several threads reports and stores what one thread does', () => {
  const dir = app();
  const one = rounds(dir, 1);
  for (const threads of [2, 8]) {
    const many = rounds(dir, threads);
    assert.deepEqual(many, one, `${threads} threads`);
  }
  // The app exercises what it should: values across files, a read failure, a recipe.
  const [results, first] = one;
  assert.ok(results.some((r) => r.diagnostics.some((d) => d.code === 'source_not_found')));
  assert.ok(results.some((r) => r.diagnostics.some((d) => d.code === 'source_read_failed')));
  assert.match(first.css, /margin: 16px/);
  assert.match(first.css, /\.color_blue/);
  assert.ok(first.recipes.length > 0);
});

test('parseFiles on several threads returns the results of a large batch in order', () => {
  // Enough files that every worker writes many results ahead of their turn;
  // some with diagnostics, one unreadable.
  const files = {};
  for (let i = 0; i < 700; i++) {
    const style = i % 9 === 0 ? `{ color: 'red', margin: ${i} }` : `{ padding: ${i % 13} }`;
    files[`src/f${String(i).padStart(3, '0')}.ts`] = `${cssImport}\nexport const s = css(${style});\n`;
  }
  const dir = project(files);
  const paths = Object.keys(files).map((name) => path.join(dir, name));
  paths.splice(400, 0, path.join(dir, 'src/missing.ts'));
  const results = (threads) => {
    const before = process.env.KORVO_THREADS;
    process.env.KORVO_THREADS = String(threads);
    try {
      return compilerFor({ include: ['src/**/*.ts'] }).parseFiles(paths);
    } finally {
      if (before === undefined) delete process.env.KORVO_THREADS;
      else process.env.KORVO_THREADS = before;
    }
  };
  const one = results(1);
  assert.equal(one.length, paths.length);
  assert.deepEqual(one.map((r) => r.path), paths);
  assert.equal(one[400].diagnostics[0].code, 'source_not_found');
  for (const threads of [2, 8]) assert.deepEqual(results(threads), one, `${threads} threads`);
});

test('parseFiles hands back the path texts it read, whatever becomes of the caller array', () => {
  const dir = project({ 'src/a.ts': `${cssImport}\nexport const s = css({ color: 'red' });\n` });
  const real = path.join(dir, 'src/a.ts');
  // A large batch; missing files keep it quick.
  const given = Array.from({ length: 9000 }, (_, i) => (i % 1000 === 7 ? real : path.join(dir, `src/none/${i}.ts`)));
  for (const threads of [1, 4]) {
    const before = process.env.KORVO_THREADS;
    process.env.KORVO_THREADS = String(threads);
    try {
      const got = compilerFor({ include: ['src/**/*.ts'] }).parseFiles([...given]);
      assert.equal(got.length, given.length);
      assert.ok(got.every((r, i) => r.path === given[i]), `${threads} threads`);
      assert.equal(got[7].cssCalls, 1);
      assert.equal(got[8].diagnostics[0].code, 'source_not_found');
    } finally {
      if (before === undefined) delete process.env.KORVO_THREADS;
      else process.env.KORVO_THREADS = before;
    }
  }
  // A callback that runs inside the batch empties the array, and an element
  // read through a getter answers another text the second time.
  const compiler = compilerFor({ include: ['src/**/*.ts'] });
  const paths = [real, path.join(dir, 'src/none/x.ts'), real];
  let reads = 0;
  Object.defineProperty(paths, 1, { get: () => (reads++ === 0 ? path.join(dir, 'src/none/x.ts') : 'other'), enumerable: true });
  compiler.registerSourceTransform('empties', undefined, () => {
    paths.length = 0;
  });
  const got = compiler.parseFiles(paths);
  assert.deepEqual(got.map((r) => r.path), [real, path.join(dir, 'src/none/x.ts'), real]);
  assert.equal(got[2].cssCalls, 1);
});

test('parseFiles results are the ones parseFile gives, each with its own lists', () => {
  const files = {
    'src/plain.ts': `${cssImport}\nexport const s = css({ color: 'red' });\n`,
    'src/warned.ts': `${cssImport}\nexport const s = css({ color: 'red', _unheard: { color: 'blue' } });\n`,
    'src/broken.ts': `${cssImport}\ncss({ color: 'red' `,
    'src/é.tsx': `${cssImport}\nexport const s = <div className={css({ padding: 2 })} />;\n`,
    'src/\uFFFD.ts': `${cssImport}\ncss({ margin: 1 });\n`,
  };
  for (let i = 0; i < 40; i++) files[`src/many/f${i}.ts`] = files[['src/plain.ts', 'src/warned.ts', 'src/broken.ts'][i % 3]];
  const dir = project(files);
  const paths = Object.keys(files).map((name) => path.join(dir, name));
  // A lone surrogate names the file its replacement character names.
  const lone = path.join(dir, 'src/\uD800.ts');
  const expected = compilerFor({ include: ['src/**/*.{ts,tsx}'] });
  const want = [...paths, lone].map((p) => expected.parseFile(p));
  assert.equal(want.at(-1).path, path.join(dir, 'src/\uFFFD.ts'));
  assert.ok(want.some((r) => r.diagnostics.length > 0));
  for (const threads of [1, 4]) {
    const before = process.env.KORVO_THREADS;
    process.env.KORVO_THREADS = String(threads);
    try {
      const got = compilerFor({ include: ['src/**/*.{ts,tsx}'] }).parseFiles([...paths, lone]);
      assert.equal(JSON.stringify(got), JSON.stringify(want), `${threads} threads`);
      assert.deepEqual(got, want);
      assert.ok(got.every((r) => !Object.isFrozen(r) && Object.getPrototypeOf(r) === Object.prototype));
      assert.equal(new Set(got.map((r) => r.diagnostics)).size, got.length);
      got[0].diagnostics.push('mine');
      assert.equal(got[1].diagnostics.includes('mine'), false);
    } finally {
      if (before === undefined) delete process.env.KORVO_THREADS;
      else process.env.KORVO_THREADS = before;
    }
  }
});
