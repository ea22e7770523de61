// Compiler.transformSource: its input and result records, the output folder,
// registered source transforms and modules that read other modules.
import assert from 'node:assert/strict';
import test from 'node:test';

import { compilerFor, cssImport, projectDir } from './transform_support.mjs';

const styled = `${cssImport}export const a = css({ color: 'red' });\n`;

test('the result lists its keys in order and carries a map only when the code changed', () => {
  const compiler = compilerFor();
  const changed = compiler.transformSource({ path: '/app/src/a.tsx', source: styled });
  assert.deepEqual(Object.keys(changed), ['code', 'changed', 'bailed', 'diagnostics', 'dependencies', 'helper', 'map']);
  assert.equal(changed.code, 'export const a = "color_red";\n');
  assert.deepEqual(changed.helper, { needsCx: false, needsAttachRecipe: false, needsMemoRecipe: false });
  const map = JSON.parse(changed.map);
  assert.deepEqual([map.version, map.sources, map.sourcesContent, map.names], [3, ['/app/src/a.tsx'], [styled], []]);

  const plain = compiler.transformSource({ path: '/app/src/b.tsx', source: 'export const b = 1;\n' });
  assert.deepEqual(Object.keys(plain), ['code', 'changed', 'bailed', 'diagnostics', 'dependencies', 'helper']);
  assert.equal(plain.changed, false);
});

test('the input is read field by field, with the options it names', () => {
  const compiler = compilerFor();
  const source = `${cssImport}import { styled } from 'doduda-vezovi/jsx';\nconst a = css({ color: 'red' });\n` +
    "const b = <styled.div color=\"red\" className={c} />;\n";
  const run = (extra) => compiler.transformSource({ path: '/app/src/a.tsx', source, ...extra }).code;
  const all = run({});
  assert.ok(all.includes('const a = "color_red"') && all.includes('<div className={(c || "") + " color_red"} />'));
  assert.ok(run({ targetsCss: true }).includes('<styled.div color="red"'));
  assert.equal(run({ targetsCss: false }), all);
  assert.ok(run({ helperCx: 'true' }).includes('__pcx(c, "color_red")'));
  assert.equal(run({ helperCx: 'TRUE' }), all);
  assert.equal(run({ mode: 'serve' }), all);
  assert.equal(run({ mode: 'Serve ', targetsJsx: undefined }), all);

  const throws = [
    [{ source }, /Missing field `path`/],
    [{ path: '/app/a.tsx' }, /Missing field `source`/],
    [{ path: '/app/a.tsx', source, helperCx: true }, /TransformSourceInput.*helperCx/],
    [{ path: '/app/a.tsx', source, targetsJsx: null }, /TransformSourceInput.*targetsJsx/],
  ];
  for (const [input, message] of throws) assert.throws(() => compiler.transformSource(input), message);
});

test('modules inside the output folder come back untouched', () => {
  const compiler = compilerFor();
  const cases = [
    ['/app/doduda-vezovi/css/index.mjs?v=3', false],
    ['/app//doduda-vezovi/./jsx/a.tsx', false],
    ['/app/doduda-vezovi-extra/a.tsx', true],
    // A relative id is never inside an absolute output folder.
    ['doduda-vezovi/a.tsx', true],
    ['/app/src/a.tsx?doduda-vezovi', true],
  ];
  for (const [path, transformed] of cases) {
    const r = compiler.transformSource({ path, source: styled });
    assert.equal(r.changed, transformed, path);
    assert.equal('map' in r, transformed, path);
    assert.equal(r.bailed, false, path);
  }
  // An empty folder is the default one; with an empty cwd it stays relative.
  const empty = compilerFor({ cwd: '', outdir: '' });
  const omitted = compilerFor({ cwd: '', outdir: undefined });
  for (const path of ['doduda-vezovi/x.ts', 'src/x.ts', '/doduda-vezovi/x.ts']) {
    assert.equal(empty.transformSource({ path, source: styled }).changed,
      omitted.transformSource({ path, source: styled }).changed, path);
  }
  assert.equal(empty.transformSource({ path: 'src/x.ts', source: styled }).changed, true);
});

test('registered source transforms run first; a failing one leaves the module', () => {
  const compiler = compilerFor();
  compiler.registerSourceTransform('mark', null, (path, code) => code.replace('MARK', "css({ color: 'blue' })"));
  const r = compiler.transformSource({ path: '/app/src/a.tsx', source: `${cssImport}const a = MARK;\n` });
  assert.equal(r.code, 'const a = "color_blue";\n');
  assert.ok(JSON.parse(r.map).sourcesContent[0].includes("css({ color: 'blue' })"));

  const failing = compilerFor();
  failing.registerSourceTransform('boom', null, () => { throw new Error('no'); });
  const failed = failing.transformSource({ path: '/app/src/a.tsx', source: styled });
  assert.equal(failed.code, styled);
  assert.equal(failed.bailed, true);
  assert.deepEqual(failed.diagnostics.map((d) => d.code), ['transform_callback_failed']);
});

test('recipes defined in other modules are evaluated and hoisted once', () => {
  const dir = projectDir({
    'src/recipes.ts': `import { cva } from 'doduda-vezovi/css';\n` +
      "export const pill = cva({ base: { color: 'red' }, variants: { size: { sm: { p: '1' }, lg: { p: '4' } } } });\n",
    'src/a.tsx': '',
  });
  const compiler = compilerFor({ cwd: dir });
  const source = "import { pill } from './recipes';\nconst a = pill({ size: 'lg' });\nconst b = pill({ size: 'lg' });\n" +
    "const c = pill({ size: 'sm' });\n";
  const r = compiler.transformSource({ path: `${dir}/src/a.tsx`, source });
  assert.equal(r.code, 'const __ps0 = "color_red p_4";\nconst __ps1 = "color_red p_1";\n' +
    "import { pill } from './recipes';\nconst a = __ps0;\nconst b = __ps0;\nconst c = __ps1;\n");
  assert.deepEqual(r.dependencies, [`${dir}/src/recipes.ts`]);

  // A wrapped name still calls the recipe; a parameter of the same name does not.
  const forms = "import { pill } from './recipes';\nconst a = (pill)({ size: 'lg' });\nconst b = pill!({ size: 'sm' });\n" +
    "function f(pill) { return pill({ size: 'sm' }); }\n";
  assert.equal(compiler.transformSource({ path: `${dir}/src/a.tsx`, source: forms }).code,
    'const __ps0 = "color_red p_4";\nconst __ps1 = "color_red p_1";\n' +
    "import { pill } from './recipes';\nconst a = __ps0;\nconst b = __ps1;\nfunction f(pill) { return pill({ size: 'sm' }); }\n");
});

test('the README example', () => {
  const compiler = compilerFor();
  const out = compiler.transformSource({
    path: '/app/src/Button.tsx',
    source: `import { css } from 'doduda-vezovi/css';
export const button = css({ color: 'red', _hover: { color: on ? 'blue' : 'gray' } });`,
  });
  assert.equal(out.code, 'export const button = on ? "color_red hover:color_blue" : "color_red hover:color_gray";');
  assert.deepEqual(out.helper, { needsCx: false, needsAttachRecipe: false, needsMemoRecipe: false });
  assert.equal(out.bailed, false);
});

test('a second pass keeps the import of every helper the file still calls, whatever helperCx says', () => {
  const compiler = compilerFor();
  const source = `${cssImport}export const a = (m) => css({ color: 'red', margin: m });\n`;
  const once = compiler.transformSource({ path: '/app/src/a.tsx', source });
  assert.ok(once.code.includes('__pcx("color_red", css({ margin: m }))'), once.code);
  for (const helperCx of [undefined, 'false', 'true']) {
    const twice = compiler.transformSource({ path: '/app/src/a.tsx', source: once.code, helperCx });
    assert.ok(twice.code.includes("import { cx as __pcx } from '@korvocss-internal/css';"), `${helperCx}: ${twice.code}`);
    assert.ok(twice.code.includes('__pcx("color_red", css({ margin: m }))'), twice.code);
  }
});

test('an import keeps the specifiers still used and drops the rewritten ones', () => {
  const compiler = compilerFor();
  const source = "import { css, keyframes as kf } from 'doduda-vezovi/css';\n" +
    "export const a = css({ color: 'red' });\nexport const b = kf('fade');\n";
  const r = compiler.transformSource({ path: '/app/src/a.tsx', source });
  assert.equal(r.code, "import { keyframes as kf } from 'doduda-vezovi/css';\n" +
    "export const a = \"color_red\";\nexport const b = kf('fade');\n");
  assert.equal(r.bailed, true);
  // A call left for the runtime keeps its own name imported.
  const left = compiler.transformSource({ path: '/app/src/b.tsx', source: `${cssImport}export const a = (x) => css(x);\n` });
  assert.equal(left.code, `${cssImport}export const a = (x) => css(x);\n`);
});

// Processor time of one transform of a module, in milliseconds.
function cpuMs(compiler, source) {
  const start = process.cpuUsage();
  compiler.transformSource({ path: '/app/src/big.tsx', source });
  const used = process.cpuUsage(start);
  return (used.user + used.system) / 1000;
}

test('lowering grows linearly with the static part of a style', () => {
  const compiler = compilerFor();
  const props = (n, dynamic) => Array.from({ length: n }, (_, i) => `'--v${i}': ${dynamic && i % 2 ? 'm' : `'${i}px'`}`).join(', ');
  const shapes = {
    'two conditionals': (n) => `${cssImport}export const f = (a, b) => css({ ${props(n)}, color: a ? 'red' : 'blue', margin: b ? '1' : '2' });\n`,
    'half dynamic': (n) => `${cssImport}export const f = (m) => css({ ${props(n, true)} });\n`,
  };
  for (const [name, shape] of Object.entries(shapes)) {
    // n against 16n: linear work grows about 16 times (up to 50 on a loaded
    // machine), quadratic about 256; the line sits at 100.
    const best = (n) => Math.min(...[0, 1, 2, 3, 4].map(() => cpuMs(compiler, shape(n))));
    const small = best(1000);
    const large = best(16000);
    assert.ok(large < Math.max(small, 1) * 100, `${name}: ${small.toFixed(1)} ms for 1000 properties, ${large.toFixed(1)} ms for 16000`);
  }
});
