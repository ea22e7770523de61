// Configured names in the generated modules: names that are no identifiers
// or are reserved words become safe bindings, names alike after case
// conversion keep a module and exports each, a pattern's codegen source is
// used only when it is one expression, and overlay paths stay string data.
import assert from 'node:assert/strict';
import path from 'node:path';
import test from 'node:test';

import ts from 'typescript';

import { generatedTypeFiles, importGenerated, outdir, typeCheck, writeArtifacts } from './artifact_support.mjs';
import { Compiler } from './compiler_support.mjs';

const runnable = { outExtension: 'mjs', forceImportExtension: true, jsxFramework: 'react' };

test('configured names become safe bindings and stay exact in strings', async () => {
  const { dir } = writeArtifacts({
    ...runnable,
    jsxFactory: 'my-factory',
    theme: {
      recipes: {
        delete: { className: 'del', base: { color: 'red' }, variants: { size: { sm: { color: 'blue' } } } },
        'a"b\\c': { className: 'quoted', base: { color: 'red' } },
      },
    },
    patterns: {
      class: { properties: {} },
      'my-box': { jsxName: 'my-box', properties: {} },
    },
    utilities: { color: {} },
  });
  const recipes = await importGenerated(dir, 'recipes/index');
  assert.equal(typeof recipes.delete_, 'function');
  assert.equal(recipes.delete_({ size: 'sm' }), 'del del--size_sm');
  assert.equal(recipes.a_b_c.__name__, 'a"b\\c');
  const patterns = await importGenerated(dir, 'patterns/index');
  assert.deepEqual(Object.keys(patterns).filter((k) => !k.endsWith('Raw')).sort(), ['class_', 'my_box']);
  // The component of my-box is named like its pattern function, which its
  // module imports: it takes "Component" after it.
  const jsx = await importGenerated(dir, 'jsx/index');
  for (const name of ['my_factory', 'my_boxComponent', 'Class']) assert.ok(jsx[name], `${name} among ${Object.keys(jsx)}`);
});

test('names alike after case conversion keep a module and exports each', async () => {
  const config = {
    ...runnable,
    patterns: { myBox: { properties: {}, defaultValues: { color: 'red' } }, 'my-box': { properties: {} } },
    theme: {
      recipes: { fooBar: { className: 'one', base: { color: 'red' } }, 'foo-bar': { className: 'two', base: { color: 'blue' } } },
    },
    utilities: { color: {} },
  };
  const { dir } = writeArtifacts(config);
  const patterns = await importGenerated(dir, 'patterns/index');
  assert.equal(patterns.myBox(), 'color_red');
  assert.equal(patterns.my_box(), '');
  const recipes = await importGenerated(dir, 'recipes/index');
  assert.deepEqual([recipes.fooBar(), recipes.foo_bar()], ['one', 'two']);
  const jsx = await importGenerated(dir, 'jsx/index');
  const components = Object.keys(jsx).filter((k) => k.startsWith('MyBox'));
  assert.equal(components.length, 2, Object.keys(jsx).join(' '));
  assert.notEqual(jsx[components[0]], jsx[components[1]]);

  // The declarations export every type once: an ambiguous re-export would
  // fail here, where at run time it silently drops the name.
  const usage = `import type { MyBoxProperties, MyBoxProps, FooBarRecipe } from './${outdir}/index-types.mjs';
export type All = [MyBoxProperties, MyBoxProps, FooBarRecipe];
`;
  const fs = await import('node:fs');
  fs.writeFileSync(
    path.join(dir, outdir, 'index-types.mts'),
    "export type * from './patterns/index.mjs';\nexport type * from './recipes/index.mjs';\nexport type * from './jsx/index.mjs';\n",
  );
  fs.writeFileSync(path.join(dir, 'usage.mts'), usage);
  const files = ['usage.mts', ...generatedTypeFiles(dir).filter((f) => /(patterns|recipes|jsx)[/\\]|index-types/.test(f))];
  const errors = await typeCheck(dir, files, ['--module', 'nodenext', '--moduleResolution', 'nodenext', '--jsx', 'react-jsx']);
  assert.equal(errors, '', errors);
});

test('token categories and value types alike after case conversion get a type each', async () => {
  const config = {
    ...runnable,
    strictTokens: true,
    theme: {
      tokens: {
        'my-cat': { x: { value: '1px' } },
        myCat: { y: { value: '2px' } },
        sizes: { s: { value: '1px' } },
        Sizes: { t: { value: '2px' } },
        'x-1': { a: { value: '1px' } },
        x1: { b: { value: '2px' } },
      },
    },
    utilities: {
      columnGap: { values: 'my-cat' },
      gap: { values: 'myCat' },
      width: { values: 'sizes' },
      height: { values: 'Sizes' },
      rowGap: { values: 'x-1' },
      margin: { values: 'x1' },
      'my-util': { values: ['mine'] },
      myUtil: { values: ['yours'] },
    },
  };
  const { dir } = writeArtifacts(config);
  // Each utility takes its own category's tokens, and no other.
  const usage = `import { css } from './${outdir}/css/index.mjs';
export const ok = [
  css({ columnGap: 'x', gap: 'y', width: 's', height: 't', rowGap: 'a', margin: 'b' }),
];
// @ts-expect-error a token of my-cat, not of myCat
css({ gap: 'x' });
// @ts-expect-error a token of myCat, not of my-cat
css({ columnGap: 'y' });
// @ts-expect-error a token of Sizes, not of sizes
css({ width: 't' });
// @ts-expect-error a token of x1, not of x-1
css({ rowGap: 'b' });
`;
  const fs = await import('node:fs');
  fs.writeFileSync(path.join(dir, 'usage.mts'), usage);
  const files = ['usage.mts', ...generatedTypeFiles(dir)];
  const errors = await typeCheck(dir, files, ['--module', 'nodenext', '--moduleResolution', 'nodenext', '--jsx', 'react-jsx']);
  assert.equal(errors, '', errors);

  // The value types of two utilities named alike hold each one's own values.
  const system = fs.readFileSync(path.join(dir, outdir, 'types', 'system.d.mts'), 'utf8');
  const aliasOf = (key) => new RegExp(`\\n\\s*${key}\\?: ConditionalValue<(\\w+)>`).exec(system)?.[1];
  const [mine, yours] = [aliasOf('"my-util"'), aliasOf('myUtil')];
  assert.ok(mine && yours && mine !== yours, `${mine} ${yours}`);
  assert.match(system, new RegExp(`type ${mine} = [^\\n]*"mine"`));
  assert.match(system, new RegExp(`type ${yours} = [^\\n]*"yours"`));
});

test('a codegen source that is not one expression is reported and runs nothing', async () => {
  const config = {
    ...runnable,
    patterns: {
      bad: { properties: {}, codegenSource: '{ transform: (p) => p }; globalThis.korvoHacked = 1' },
      good: {
        properties: {},
        // The marker-like text inside the expression stays a string.
        codegenSource: '{ transform: (p) => ({ content: "export default 1; x()", ...p }) }',
      },
    },
    utilities: { content: {}, color: {} },
  };
  const { dir, compiler } = writeArtifacts(config);
  const reported = compiler.diagnostics().filter((d) => d.code === 'config_pattern_codegen_source_invalid');
  assert.deepEqual(reported.map((d) => d.message), [
    '`patterns.bad.codegenSource` is not one JavaScript expression (the configuration object of the generated pattern); the generated pattern throws when it is called',
  ]);
  const patterns = await importGenerated(dir, 'patterns/index');
  assert.equal(globalThis.korvoHacked, undefined);
  assert.equal(patterns.good.raw({ color: 'red' }).content, 'export default 1; x()');
  assert.throws(() => patterns.bad(), { message: /codegen source of pattern "bad" is not one JavaScript expression/ });
});

test('overlay paths are written as string literals into imports and re-exports', () => {
  const overlay = {
    jsx: 'o/j"sx', recipes: "o/rec'ipes", patterns: 'o/pat\\terns', css: 'o/c"s\'s', helpers: 'o/hel\npers',
    ownedRecipes: ['button'], ownedPatterns: ['stack'], virtualizeHelpers: true, virtualizeCss: true,
  };
  const compiler = Compiler.fromConfig(JSON.stringify({
    jsxFramework: 'react',
    outExtension: 'ts',
    theme: { recipes: { button: { className: 'b' }, badge: { className: 'c' } } },
    patterns: { stack: { properties: {} }, box: { properties: {} } },
  }));
  const sources = new Set();
  for (const artifact of compiler.generateArtifacts({ overlay })) {
    for (const file of artifact.files) {
      const parsed = ts.createSourceFile(file.path, file.code, ts.ScriptTarget.Latest, true, ts.ScriptKind.TS);
      assert.deepEqual(parsed.parseDiagnostics.map((d) => d.messageText), [], file.path);
      for (const statement of parsed.statements) {
        if ((ts.isImportDeclaration(statement) || ts.isExportDeclaration(statement)) && statement.moduleSpecifier) {
          sources.add(statement.moduleSpecifier.text);
        }
      }
    }
  }
  for (const root of Object.values(overlay).filter((v) => typeof v === 'string')) {
    assert.ok([...sources].some((s) => s === root || s.startsWith(`${root}/`)), `${JSON.stringify(root)} among ${[...sources].join(' | ')}`);
  }
});
