// The generated modules of a representative design system, written for every
// output extension: the declarations type-check under tsc --strict with a
// usage file, and the css, cva, sva and cx modules run and name exactly the
// classes that compile() writes for the same styles.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import test, { describe } from 'node:test';
import { promisify } from 'node:util';
import { pathToFileURL } from 'node:url';

import esbuild from 'esbuild';

import { Compiler, importMap, project, write } from './compiler_support.mjs';
import { korvo, root } from './support.mjs';

const tsc = path.join(root, 'node_modules', 'typescript', 'bin', 'tsc');

function designSystem(extra = {}) {
  return {
    include: ['src/**/*.{ts,tsx}'],
    outdir: 'doduda-vezovi',
    jsxFramework: 'react',
    importMap,
    conditions: { hover: '&:hover', dark: '.dark &' },
    theme: {
      breakpoints: { sm: '640px', md: '768px' },
      tokens: {
        colors: { red: { value: '#f00' }, blue: { value: '#00f' } },
        spacing: { 1: { value: '4px' }, 2: { value: '8px' } },
      },
      semanticTokens: { colors: { fg: { value: { base: '{colors.red}', _dark: '{colors.blue}' } } } },
      keyframes: { spin: { to: { rotate: '1turn' } } },
      recipes: {
        button: {
          className: 'button',
          base: { color: 'red' },
          variants: { size: { sm: { padding: '1' }, lg: { padding: '2' } } },
          compoundVariants: [{ size: 'lg', css: { color: 'blue' } }],
          defaultVariants: { size: 'sm' },
        },
      },
      slotRecipes: {
        card: { className: 'card', slots: ['root', 'title'], base: { root: { padding: '2' }, title: { color: 'fg' } } },
      },
    },
    themes: { dark: { tokens: { colors: { red: { value: '#a00' } } } } },
    patterns: {
      stack: { properties: { gap: { type: 'token', value: 'spacing', property: 'gap' } }, defaultValues: { gap: '1' } },
    },
    utilities: {
      color: { values: 'colors', shorthand: 'c' },
      padding: { values: 'spacing', shorthand: 'p' },
      marginTop: { className: 'mt', values: 'spacing', shorthand: 'mt' },
      gap: { values: 'spacing' },
      display: { className: 'd', values: ['flex', 'block'] },
    },
    ...extra,
  };
}

const kUsage = `
import { css, cva, sva, cx } from './doduda-vezovi/css/index{EXT}';
import { token } from './doduda-vezovi/tokens/index{EXT}';
import { button } from './doduda-vezovi/recipes/index{EXT}';
import { getTheme } from './doduda-vezovi/themes/index{EXT}';

const a: string = css({ color: 'red', p: '1', _hover: { color: 'blue' }, md: { mt: '2' } });
const b: string = css({ display: 'flex' }, { display: 'block' });
const recipe = cva({ base: { color: 'red' }, variants: { size: { sm: { padding: '1' } } } });
const c: string = recipe({ size: 'sm' });
const slots = sva({ slots: ['root', 'label'], base: { root: { color: 'red' } } });
const d: string = slots().root;
const e: string = cx('x', false, null, undefined, 'y');
const f: string = token('colors.red');
const g: string = button({ size: 'lg' });
const h: Promise<unknown> = getTheme('dark');
export const all = [a, b, c, d, e, f, g, h];
`;

function variants() {
  return [
    { outExtension: 'ts', forceImportExtension: false },
    { outExtension: 'ts', forceImportExtension: true },
    { outExtension: 'js', forceImportExtension: false },
    { outExtension: 'js', forceImportExtension: true },
    { outExtension: 'mjs', forceImportExtension: false },
    { outExtension: 'mjs', forceImportExtension: true },
  ];
}

// The extension a relative import takes under the variant, as TypeScript's
// node resolution wants it.
function importExtension({ outExtension, forceImportExtension }) {
  if (!forceImportExtension) return '';
  return outExtension === 'ts' ? '.ts' : `.${outExtension}`;
}

function writeVariant(variant) {
  const dir = project({ 'package.json': JSON.stringify({ type: 'module' }) });
  // Framework packages and their types resolve as in an application.
  fs.symlinkSync(path.join(root, 'node_modules'), path.join(dir, 'node_modules'), 'dir');
  const compiler = Compiler.fromConfig(JSON.stringify({ ...designSystem(variant), cwd: dir }));
  const written = compiler.writeArtifacts({ outdir: 'doduda-vezovi' });
  const ext = importExtension(variant);
  write(dir, `usage.ts`, kUsage.replaceAll('{EXT}', ext));
  return { dir, compiler, written };
}

async function typeCheck(dir, variant) {
  const resolution = variant.forceImportExtension
    ? ['--module', 'nodenext', '--moduleResolution', 'nodenext']
    : ['--module', 'esnext', '--moduleResolution', 'bundler'];
  const extensionFlags = variant.outExtension === 'ts' ? ['--allowImportingTsExtensions'] : [];
  const run = promisify(execFile);
  const r = await run(
    process.execPath,
    [tsc, '--noEmit', '--strict', '--target', 'es2022', '--lib', 'es2022,dom', '--jsx', 'react-jsx', ...resolution,
      ...extensionFlags, 'usage.ts', ...listFiles(dir, /\.(ts|tsx|mts)$/)],
    { cwd: dir, encoding: 'utf8' },
  ).catch((failed) => failed);
  return r.stdout + r.stderr;
}

// Every generated module but the JSX ones (and the type index that gathers
// them), which the framework tests check for each framework.
function listFiles(dir, pattern) {
  const out = [];
  const jsx = /(^|[\\/])(jsx[\\/]|types[\\/](jsx|index)\.)/;
  const walk = (d) => {
    for (const entry of fs.readdirSync(d, { withFileTypes: true })) {
      const full = path.join(d, entry.name);
      if (entry.isDirectory()) walk(full);
      else if (pattern.test(entry.name) && !jsx.test(path.relative(dir, full))) out.push(path.relative(dir, full));
    }
  };
  walk(path.join(dir, 'doduda-vezovi'));
  return out.sort();
}

// The generated css module, loaded as Node runs it (forced extensions) or
// bundled the way an application's bundler reads it.
async function loadRuntime(dir, variant) {
  const ext = variant.outExtension === 'ts' ? 'ts' : variant.outExtension;
  if (variant.forceImportExtension && ext !== 'ts') {
    const load = (stem) => import(pathToFileURL(path.join(dir, 'doduda-vezovi', `${stem}.${ext}`)).href);
    return { css: await load('css/index'), themes: await load('themes/index') };
  }
  const entry = write(dir, 'entry.ts', `export * from './doduda-vezovi/css/index'; export * as themes from './doduda-vezovi/themes/index';\n`);
  const out = path.join(dir, 'bundle.mjs');
  esbuild.buildSync({
    entryPoints: [entry], bundle: true, format: 'esm', platform: 'node', outfile: out, logLevel: 'silent',
    resolveExtensions: ['.ts', '.mts', '.js', '.mjs', '.json'],
  });
  const bundle = await import(pathToFileURL(out).href);
  return { css: bundle, themes: bundle.themes };
}

// CSS.escape, for finding a class name's selector in the stylesheet.
function cssEscape(value) {
  let out = '';
  for (let i = 0; i < value.length; i++) {
    const c = value.charCodeAt(i);
    const ch = value[i];
    if (c === 0) out += '\uFFFD';
    else if ((c >= 1 && c <= 31) || c === 127 || (i === 0 && c >= 48 && c <= 57) || (i === 1 && c >= 48 && c <= 57 && value[0] === '-')) {
      out += `\\${c.toString(16)} `;
    } else if (i === 0 && ch === '-' && value.length === 1) out += `\\${ch}`;
    else if (c >= 128 || ch === '-' || ch === '_' || /[0-9A-Za-z]/.test(ch)) out += ch;
    else out += `\\${ch}`;
  }
  return out;
}

const kStyles = [
  { color: 'red' },
  { color: 'red', p: '1', _hover: { color: 'blue' } },
  { md: { mt: '2' }, sm: { display: 'block' } },
  { padding: ['1', '2'] },
  { color: 'fg', _dark: { _hover: { color: 'red' } } },
  { display: 'flex', gap: '2', color: 'red !important' },
  { marginTop: '1', '&:is(.x)': { color: 'blue' } },
];

// The stylesheet compile() writes for one css() call, and how many atomic
// rules the call makes.
function compiledClasses(extra, style) {
  const config = designSystem(extra);
  const source = `import { css } from 'doduda-vezovi/css';\nexport const a = css(${JSON.stringify(style)});\n`;
  const { css } = korvo.compile({ files: [{ path: '/virtual/a.ts', content: source }], config, cwd: '/virtual' });
  const compiler = Compiler.fromConfig(JSON.stringify({ ...config, cwd: '/virtual' }));
  compiler.parseFileSource('/virtual/a.ts', source);
  return { css, count: compiler.atoms().length };
}

function assertSameClasses(runtime, extra, style) {
  const { css, count } = compiledClasses(extra, style);
  const names = runtime.css(style).split(' ').filter(Boolean);
  assert.equal(names.length, count, `${JSON.stringify(extra)}: ${names.join(' ')} for ${JSON.stringify(style)}`);
  for (const cls of names) {
    assert.ok(css.includes(`.${cssEscape(cls)}`), `${JSON.stringify(extra)}: ${cls} of ${JSON.stringify(style)} not in\n${css}`);
  }
}

// The runtime helpers and the type modules come from the templates; until
// they exist there is nothing to type-check or run.
const ready = Compiler.fromConfig(JSON.stringify(designSystem())).generateArtifact('helpers') !== null;
const skip = ready ? false : 'the runtime helpers are not generated yet';

describe('every output extension', { concurrency: true, skip }, () => {
  for (const variant of variants()) {
    const name = `${variant.outExtension}${variant.forceImportExtension ? ' with forced extensions' : ''}`;
    test(`generated modules for ${name} type-check and run`, async () => {
      const { dir, written } = writeVariant(variant);
      assert.ok(written.length > 25, `${written.length} files`);
      const errors = await typeCheck(dir, variant);
      assert.equal(errors, '', errors);

      const { css: runtime, themes } = await loadRuntime(dir, variant);
      for (const style of kStyles) assertSameClasses(runtime, variant, style);
      assert.equal(runtime.cx('a', '', false, 'b'), 'a b');
      const button = runtime.cva({ base: { color: 'red' }, variants: { size: { sm: { padding: '1' } } } });
      assert.equal(button({ size: 'sm' }), runtime.css({ color: 'red', padding: '1' }));
      const card = runtime.sva({ slots: ['root'], base: { root: { color: 'blue' } } });
      assert.equal(card().root, runtime.css({ color: 'blue' }));

      const dark = await themes.getTheme('dark');
      assert.equal(dark.name, 'dark');
      assert.equal(dark.id, 'korvo-theme-dark');
      assert.match(dark.css, /--colors-red/);
    });
  }
});

test('class names follow hashing and the prefix at run time as in the stylesheet', { skip }, async () => {
  for (const extra of [{ hash: true }, { prefix: 'tw' }, { hash: { className: true }, prefix: { className: 'kv' } }, { separator: '=' }]) {
    const variant = { outExtension: 'mjs', forceImportExtension: true, ...extra };
    const { dir } = writeVariant(variant);
    const { css: runtime } = await loadRuntime(dir, variant);
    for (const style of kStyles) assertSameClasses(runtime, variant, style);
  }
});

test('the naming helpers, the pattern and recipe runtimes and tokens behave as the stylesheet names things', { skip }, async () => {
  const variant = { outExtension: 'mjs', forceImportExtension: true, prefix: 'tw' };
  const { dir } = writeVariant(variant);
  const load = (stem) => import(pathToFileURL(path.join(dir, 'doduda-vezovi', `${stem}.mjs`)).href);
  const css = await load('css/index');
  // The stylesheet's own names for the same values (vt_, --pt_, kf_ and the hash of the stable text).
  assert.equal(css.viewTransition('fade'), 'tw-vt_fade');
  assert.equal(css.positionTry('top'), '--tw-pt_top');
  assert.equal(css.keyframes({ to: { opacity: 1 }, from: { opacity: 0 } }), 'tw-kf_feVUdh');
  assert.equal(css.keyframes('fade'), 'tw-kf_PJLV');
  assert.equal(css.viewTransition({ extra: 1 }), css.viewTransition({}));
  assert.equal(css.viewTransition({}), 'tw-vt_PJLV');
  assert.equal(css.firstThatWorks('grid', 'flex'), 'firstThatWorks(grid, flex)');

  const patterns = await load('patterns/runtime');
  for (const unit of ['1.5rem', '-2px', '10%', '3e2px']) assert.ok(patterns.isCssUnit(unit), unit);
  for (const other of ['px', 'calc(1px)', 'var(--x)', 3]) assert.ok(!patterns.isCssUnit(other), String(other));
  assert.ok(patterns.isCssFunction('min(1px, 2px)') && patterns.isCssFunction('calc(100% - 2px)'));
  assert.ok(patterns.isCssVar('var(--a)') && !patterns.isCssVar('var(--)'));
  assert.deepEqual(patterns.getPatternStyles({ defaultValues: (s) => ({ gap: s.wide ? '2' : '1', p: '1' }) }, { wide: 1, p: '3' }),
    { gap: '2', p: '3', wide: 1 });
  assert.deepEqual(patterns.getPatternStyles({}, { a: 1 }), { a: 1 });

  const recipes = await load('recipes/runtime');
  const button = recipes.createRecipe({
    name: 'button', className: 'btn', variantMap: { size: ['sm'] }, defaultVariants: { size: 'sm' },
    compoundVariants: [{ size: 'sm', className: 'special' }],
  });
  assert.equal(button.__name__, 'button');
  assert.deepEqual(button.variantKeys, ['size']);
  assert.ok(button().split(' ').includes('tw-special'), button());
  assert.throws(() => button({ size: { base: 'sm' } }), {
    message: '[recipe:btn:size] Conditions are not supported when using compound variants.',
  });
  const card = recipes.createSlotRecipe({ name: 'card', className: 'card', slots: ['root', 'label'], variantMap: {} });
  assert.deepEqual(Object.keys(card()), ['root', 'label']);
  assert.match(card().root, /^tw-card__root/);
  assert.match(card().label, /^tw-card__label/);

  const tokens = await load('tokens/index');
  assert.equal(tokens.token('spacing.1'), '4px');
  // A token that a theme changes has no one value: its variable stands for it.
  assert.equal(tokens.token('colors.red'), 'var(--tw-colors-red)');
  assert.equal(tokens.token('colors.missing', 'fallback'), 'fallback');
  assert.equal(tokens.token.var('colors.red'), 'var(--tw-colors-red)');
  assert.equal(tokens.token.var('constructor', 'x'), 'x');
});
