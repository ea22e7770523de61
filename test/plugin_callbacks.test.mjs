// What a plugin author is told of the JavaScript a configuration names (the
// README's build guide and index.d.ts): what each callback receives, where its
// result goes, and that the generated runtime names the classes the
// stylesheet holds.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import { pathToFileURL } from 'node:url';

import esbuild from 'esbuild';

import { compilerFor, cssImport, project } from './compiler_support.mjs';

const demo = (await import('../scripts/demo.js')).default;
const patternImport = "import { grid } from 'doduda-vezovi/patterns';\n";

function utilities(compiler) {
  return compiler.compile().css.split('@layer utilities')[1] ?? '';
}

// The generated modules of `compiler` bundled into one ES module and loaded.
async function runtime(dir, compiler, entry) {
  compiler.writeArtifacts({ outdir: 'doduda-vezovi' });
  const main = path.join(dir, 'entry.js');
  fs.writeFileSync(main, entry);
  const out = path.join(dir, `runtime-${Date.now()}-${Math.random()}.mjs`);
  await esbuild.build({ entryPoints: [main], bundle: true, format: 'esm', platform: 'node', outfile: out, logLevel: 'silent' });
  return import(pathToFileURL(out).href);
}

test('utility callbacks: values from the theme, styles from the transform under the class the runtime names', async () => {
  const dir = project();
  let palette;
  const compiler = compilerFor({
    cwd: dir,
    theme: { tokens: { colors: { red: { value: '#f00' }, brand: { 500: { value: '#2d6cb4' } } } }, textStyles: { body: { value: { tint: 'pink' } } } },
    globalCss: { body: { tint: 'blue' } },
    utilities: {
      tint: { property: 'color', values: 'colors', transform: { kind: 'js-callback', id: 'tint' } },
      accent: { property: 'accentColor', values: { kind: 'js-callback', id: 'shades' } },
    },
  }, null, { shades: (theme) => { palette = theme('colors'); return { brand: palette['brand.500'] }; } });
  assert.equal(palette['brand.500'], '#2d6cb4');
  const calls = [];
  compiler.registerUtilityTransform('tint', (value, rawValue) => {
    calls.push([value, rawValue]);
    return { color: value, outlineColor: rawValue };
  });
  compiler.parseFileSource(path.join(dir, 'a.ts'), `${cssImport}css({ tint: 'red', accent: 'brand' }); css({ tint: 'green' });`);
  const css = utilities(compiler);
  // The token's CSS value beside the value as written; the configuration's
  // styles go through it when the CSS is written.
  assert.deepEqual(calls.sort(), [['blue', 'blue'], ['green', 'green'], ['pink', 'pink'], ['var(--colors-red)', 'red']]);
  assert.match(css, /\.tint_red \{\n\s+color: var\(--colors-red\);\n\s+outline-color: red;/);
  assert.match(css, /\.accent_brand \{\n\s+accent-color: #2d6cb4;/);
  const { css: run } = await runtime(dir, compiler, "export { css } from './doduda-vezovi/css/index.js';\n");
  for (const style of [{ tint: 'red' }, { tint: 'green' }, { accent: 'brand' }]) {
    const name = run(style);
    assert.ok(css.includes(`.${name} {`), `${name} for ${JSON.stringify(style)}`);
  }
});

test('pattern transforms: defaults under the props, conditions expanded, responsive objects whole', () => {
  const patterns = {
    grid: { properties: { columns: { type: 'number' } }, defaultValues: { gap: '2' }, transform: { kind: 'js-callback', id: 'grid' } },
  };
  const cases = [
    ['a ternary: one call per alternative', 'grid({ columns: wide ? 4 : 2 })', [{ gap: '2', columns: 4 }, { gap: '2', columns: 2 }]],
    ['a responsive object: one call, the object whole', 'grid({ columns: { base: 1, md: 3 } })', [{ gap: '2', columns: { base: 1, md: 3 } }]],
    ['a prop over a default', "grid({ gap: '4', columns: 3 })", [{ gap: '4', columns: 3 }]],
  ];
  for (const [name, call, want] of cases) {
    const compiler = compilerFor({ patterns });
    const calls = [];
    compiler.registerPatternTransform('grid', (props) => {
      calls.push(props);
      return { display: 'grid' };
    });
    compiler.parseFileSource('/a.ts', `${patternImport}export const f = (wide) => ${call};`);
    assert.deepEqual(calls, want, name);
    assert.match(utilities(compiler), /\.display_grid/, name);
  }

  // null, or no function registered yet: the call writes no style.
  const none = compilerFor({ patterns });
  none.parseFileSource('/a.ts', `${patternImport}grid({ columns: 3 });`);
  assert.deepEqual(none.getFile('/a.ts').atoms, []);
  none.registerPatternTransform('grid', () => null);
  none.parseFileSource('/a.ts', `${patternImport}grid({ columns: 3 });`);
  assert.deepEqual(none.getFile('/a.ts').atoms, []);
});

test('a pattern property\'s `property` types the prop and lists staticCss values, but renames nothing', () => {
  const compiler = compilerFor({
    utilities: { display: { values: ['flex', 'grid'] } },
    patterns: {
      box: {
        properties: {
          columns: { type: 'number', property: 'gridTemplateColumns' },
          mode: { type: 'property', property: 'display' },
          w: { property: 'width' },
        },
      },
    },
    staticCss: { patterns: { box: [{ properties: { mode: ['*'] } }] } },
  });
  compiler.parseFileSource('/a.ts', "import { box } from 'doduda-vezovi/patterns';\nbox({ columns: 3, w: '10px' });");
  const css = utilities(compiler);
  for (const rule of ['.columns_3 {\n    columns: 3;', '.w_10px {\n    w: 10px;', '.mode_flex {\n    mode: flex;', '.mode_grid {\n    mode: grid;']) {
    assert.ok(css.includes(rule), rule);
  }
  const types = compiler.generateArtifact('patterns').files.find((f) => f.path === 'patterns/box.d.ts').code;
  assert.match(types, /mode\?: SystemProperties\["display"\]/);
  assert.match(types, /w\?: SystemProperties\["width"\]/);
});

test('codegenSource is the pattern configuration the generated module runs; without it the props are the style', async () => {
  const dir = project();
  const transform = (props) => ({ display: 'grid', gridTemplateColumns: `repeat(${props.columns}, 1fr)`, gap: props.gap });
  const columns = { columns: { type: 'number' } };
  const compiler = compilerFor({
    cwd: dir,
    patterns: {
      own: { properties: columns, defaultValues: { gap: '2' }, codegenSource: `{ transform: ${transform} }` },
      ownWithDefaults: { properties: columns, defaultValues: { gap: '2' }, codegenSource: `{ transform: ${transform}, defaultValues: { gap: '2' } }` },
      plain: { properties: columns, defaultValues: { gap: '2' } },
    },
  });
  const run = await runtime(dir, compiler, "export * from './doduda-vezovi/patterns/index.js';\n");
  // The text replaces the whole object: the configured defaults stay behind.
  assert.equal(run.own({ columns: 3 }), 'display_grid grid-template-columns_repeat(3,_1fr)');
  assert.equal(run.ownWithDefaults({ columns: 3 }), 'display_grid grid-template-columns_repeat(3,_1fr) gap_2');
  assert.equal(run.plain({ columns: 3 }), 'gap_2 columns_3');
});

test('the example builds alone from its own folder, and its grid names in the browser the classes of its stylesheet', async () => {
  const dir = project();
  fs.cpSync(demo.example, dir, { recursive: true, filter: (src) => !/styled\.css$|shop-styles|dist/.test(src) });
  fs.writeFileSync(path.join(dir, 'src', 'Wide.tsx'),
    "import { Grid } from 'shop-styles/jsx';\nexport const Wide = () => <Grid columns={{ base: 1, md: 3 }} />;\n");
  const built = demo.build({ dir });
  assert.deepEqual(built.diagnostics, []);
  const css = fs.readFileSync(built.path, 'utf8');
  assert.doesNotMatch(css, /object Object/);
  const main = path.join(dir, 'entry.js');
  fs.writeFileSync(main, "export { grid } from './shop-styles/patterns/index.js';\n");
  const out = path.join(dir, 'grid.mjs');
  await esbuild.build({ entryPoints: [main], bundle: true, format: 'esm', platform: 'node', outfile: out, logLevel: 'silent' });
  const { grid } = await import(pathToFileURL(out).href);
  for (const columns of [3, { base: 1, md: 3 }]) {
    for (const name of grid({ columns }).split(' ')) {
      const selector = `.${name.replace(/[^\w-]/g, (c) => `\\${c}`)}`;
      assert.ok(css.includes(selector), `${selector} for ${JSON.stringify(columns)}`);
    }
  }
});
