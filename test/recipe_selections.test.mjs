// Recipe selections match by text on every route: the generated runtime,
// transformSource and the stylesheet name the same classes whether a
// variant, a compound variant or a default is written 1 or '1', true or
// 'true', alone or in a list.
import assert from 'node:assert/strict';
import test from 'node:test';

import { importGenerated, stylesheetClasses, writeArtifacts } from './artifact_support.mjs';
import { importMap } from './compiler_support.mjs';

const config = {
  include: ['src/**/*.ts'],
  outExtension: 'mjs',
  forceImportExtension: true,
  importMap,
  utilities: { opacity: {}, color: {}, zIndex: {} },
  theme: {
    recipes: {
      num: {
        className: 'num',
        base: { color: 'gray' },
        variants: { level: { 1: { color: 'red' }, 2: { color: 'blue' } } },
        compoundVariants: [{ level: 1, css: { opacity: 0.5 } }],
      },
      listed: {
        className: 'listed',
        base: { color: 'gray' },
        variants: { level: { 1: { color: 'red' }, 2: { color: 'blue' }, 3: { color: 'green' } } },
        compoundVariants: [{ level: [1, 2], css: { opacity: 0.25 } }],
      },
      flag: {
        className: 'flag',
        base: { color: 'gray' },
        variants: { on: { true: { color: 'red' }, false: { color: 'blue' } } },
        compoundVariants: [{ on: true, css: { opacity: 0.75 } }],
      },
      defaulted: {
        className: 'defaulted',
        base: { color: 'gray' },
        variants: { level: { 1: { color: 'red' }, 2: { color: 'blue' } } },
        defaultVariants: { level: '1' },
        compoundVariants: [{ level: 1, css: { opacity: 0.1 } }],
      },
    },
    slotRecipes: {
      card: {
        className: 'card',
        slots: ['root', 'label'],
        base: { root: { color: 'gray' }, label: { color: 'gray' } },
        variants: { level: { 1: { root: { color: 'red' } }, 2: { root: { color: 'blue' } } } },
        compoundVariants: [{ level: 1, css: { label: { opacity: 0.5 } } }],
      },
    },
  },
};

// Each call, and the compound classes it must give (slot recipes per slot).
const kCalls = [
  ["num({ level: '1' })", ['num--compound__level_1']],
  ['num({ level: 1 })', ['num--compound__level_1']],
  ["num({ level: '2' })", []],
  ["listed({ level: '2' })", ['listed--compound__level_1|2']],
  ['listed({ level: 1 })', ['listed--compound__level_1|2']],
  ["listed({ level: '3' })", []],
  ["flag({ on: 'true' })", ['flag--compound__on_true']],
  ['flag({ on: true })', ['flag--compound__on_true']],
  ['flag({ on: false })', []],
  ['defaulted()', ['defaulted--compound__level_1']],
  ['defaulted({ level: 1 })', ['defaulted--compound__level_1']],
  ["defaulted({ level: '2' })", []],
  ["card({ level: '1' }).label", ['card__label--compound__level_1']],
  ['card({ level: 1 }).label', ['card__label--compound__level_1']],
  ["card({ level: '2' }).label", []],
];

const classes = (text) => text.split(' ').filter(Boolean).sort();

test('compound variants and defaults match by text at run time as in the transform and the stylesheet', async () => {
  const { dir, compiler } = writeArtifacts(config);
  const recipes = await importGenerated(dir, 'recipes/index');
  const source = `import { num, listed, flag, defaulted, card } from 'doduda-vezovi/recipes';\n${kCalls
    .map(([call], i) => `export const c${i} = ${call};`)
    .join('\n')}\n`;
  compiler.parseFileSource(`${dir}/src/a.ts`, source);
  const defined = stylesheetClasses(compiler.compile().css);
  const { code } = compiler.transformSource({ path: `${dir}/src/a.ts`, source });
  const transformed = await import(`data:text/javascript,${encodeURIComponent(code)}`);

  kCalls.forEach(([call, compounds], i) => {
    const runtime = classes(new Function('r', `const { num, listed, flag, defaulted, card } = r; return ${call}`)(recipes));
    assert.deepEqual(runtime, classes(transformed[`c${i}`]), `${call}: runtime against transform`);
    const found = runtime.filter((c) => c.includes('--compound__'));
    assert.deepEqual(found, compounds, `${call}: ${runtime.join(' ')}`);
    for (const name of found) assert.ok(defined.includes(name), `${call}: ${name} not among ${defined.join(' ')}`);
  });
});

test('cva compound variants match by text at run time and in the function the transform writes', async () => {
  const { dir, compiler } = writeArtifacts(config);
  const { css, cva, cx } = await importGenerated(dir, 'css/index');
  const definition = {
    variants: { level: { 1: { color: 'red' }, 2: { color: 'green' } }, on: { true: {} } },
    compoundVariants: [{ level: 1, css: { opacity: 0.5 } }, { on: 'true', level: [1, 2], css: { zIndex: 1 } }],
  };
  const recipe = cva(definition);
  assert.equal(recipe({ level: '1' }), css({ color: 'red', opacity: 0.5 }));
  assert.equal(recipe({ level: 1, on: true }), css({ color: 'red', opacity: 0.5, zIndex: 1 }));
  assert.equal(recipe({ level: '2', on: 'true' }), css({ color: 'green', zIndex: 1 }));
  assert.equal(recipe({ level: 2 }), css({ color: 'green' }));

  // The transform turns the definition into a function of its own.
  const source = `import { cva } from 'doduda-vezovi/css';\nexport const r = cva(${JSON.stringify(definition)});\n`;
  const { code } = compiler.transformSource({ path: `${dir}/src/cva.ts`, source });
  assert.match(code, /__pr\(/);
  const body = code.replace(/^import .*$/gm, '').replace('export const r =', 'return');
  const written = new Function('__pcx', '__pr', body)(cx, (fn) => fn);
  for (const props of [{ level: '1' }, { level: 1, on: true }, { level: '2', on: 'true' }, { level: 2 }, { on: true }]) {
    assert.deepEqual(classes(written(props)), classes(recipe(props)), JSON.stringify(props));
  }
});
