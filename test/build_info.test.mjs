// Build information and the design-system manifest through class `Compiler`:
// what one compiler learnt is stored, a fresh one restores it and writes the
// same CSS without parsing, and whatever comes back from outside is read
// strictly.
import assert from 'node:assert/strict';
import path from 'node:path';
import test from 'node:test';

import { compilerFor, cssImport, importMap, project, write } from './compiler_support.mjs';

const recipeImport = `import { button, card } from '${importMap.recipe[0]}';\n`;
const cssFunctions = `import { css, cva, keyframes, viewTransition, positionTry } from '${importMap.css[0]}';\n`
  + `import { token } from '${importMap.tokens[0]}';\n`;

// A design system with every kind of thing build information carries.
const system = {
  conditions: { hover: '&:hover', dark: '.dark &' },
  theme: {
    tokens: { colors: { red: { value: '#f00' }, blue: { value: '#00f' } }, spacing: { sm: { value: '4px' } } },
    recipes: {
      button: {
        className: 'btn',
        base: { color: 'red' },
        variants: { size: { sm: { padding: '1px' }, lg: { padding: '9px', _hover: { margin: '2px' } } } },
        compoundVariants: [{ size: 'lg', css: { color: 'blue' } }],
      },
    },
    slotRecipes: {
      card: {
        className: 'card',
        slots: ['root', 'title'],
        base: { root: { color: 'red' }, title: { margin: '1px' } },
        variants: { tone: { loud: { title: { color: 'blue' } } } },
      },
    },
  },
  staticCss: { recipes: { button: [{ size: ['sm'] }] } },
};

const sources = {
  'src/a.ts': `${cssImport}${recipeImport}css({ color: 'red', _hover: { color: 'blue' } });\nbutton({ size: 'lg' });\ncard({ tone: 'loud' });\n`,
  'src/b.ts': `${cssFunctions}${recipeImport}cva({ base: { color: 'blue' }, variants: { v: { a: { margin: '3px' } } } });\n`
    + "keyframes({ '0%': { opacity: 0 }, '100%': { opacity: 1 } });\n"
    + "viewTransition({ old: { opacity: 0 } });\npositionTry({ top: 'anchor(bottom)' });\n"
    + "css({ margin: '2px !important', color: 'red', padding: 'sm', _dark: { color: token.var('colors.blue') } });\nbutton();\n",
  'src/c.ts': `${cssImport}import { a } from './a';\ncss({ gap: '5px' });\nexport const c = 1;\n`,
};

// A folder with the sources and a compiler that has parsed them in `order`.
function parsed(order = Object.keys(sources), extra = {}) {
  const dir = project(sources);
  const compiler = compilerFor({ ...system, ...extra, cwd: dir });
  compiler.parseFiles(order.map((f) => path.join(dir, f)));
  return { dir, compiler };
}

const fresh = (dir, extra = {}) => compilerFor({ ...system, ...extra, cwd: dir });

test('a fresh compiler restores the same CSS, byte for byte, without parsing', () => {
  const { dir, compiler } = parsed();
  const cold = compiler.compile().css;
  const info = compiler.serializeBuildInfo('1.2.3');
  assert.equal(info.schemaVersion, 8);
  assert.equal(info.korvo, '1.2.3');
  assert.deepEqual(Object.keys(info), ['schemaVersion', 'korvo', 'configFingerprint', 'strings', 'atoms', 'tokenRefs',
    'recipes', 'viewTransitions', 'positionTry', 'keyframes', 'modules', 'exports']);

  // Tooling keeps it as JSON text.
  const warm = fresh(dir);
  assert.equal(warm.applyBuildInfo('app', JSON.parse(JSON.stringify(info))), true);
  assert.deepEqual(warm.fileManifest(), [{ path: 'buildinfo:app', hash: '0000000000000000' }]);
  const restored = warm.compile();
  assert.equal(restored.css, cold);
  assert.ok(cold.includes('.btn--size_sm'), 'static CSS rows merge in among the restored ones');
  // What was restored is not written again.
  assert.deepEqual(warm.serializeBuildInfo('x').modules, {});
});

test('two compilers that parse the files in different orders write the same text', () => {
  const order = Object.keys(sources);
  const one = parsed(order);
  const two = parsed([...order].reverse());
  const text = (c, dir) => JSON.stringify(c.serializeBuildInfo('k')).replaceAll(dir, '<dir>');
  assert.equal(text(one.compiler, one.dir), text(two.compiler, two.dir));
});

test('a file changed after the apply is parsed again; taken out, the restored styles stay', () => {
  const { dir, compiler } = parsed();
  const info = compiler.serializeBuildInfo('k');
  const warm = fresh(dir);
  warm.applyBuildInfo('app', info);
  const restored = warm.compile().css;
  const file = write(dir, 'src/a.ts', `${cssImport}css({ color: 'red', outlineColor: 'green' });\n`);
  warm.parseFiles([file]);
  const changed = warm.compile().css;
  assert.match(changed, /outline-color: green/);
  assert.deepEqual(warm.fileManifest().map((f) => f.path), [file, 'buildinfo:app']);
  assert.equal(warm.removeFile(file), true);
  assert.equal(warm.compile().css, restored);
});

test('a module left out of the filter takes its own styles out of the CSS, shared ones stay', () => {
  const { dir, compiler } = parsed();
  const info = compiler.serializeBuildInfo('k');
  const warm = fresh(dir);
  warm.applyBuildInfo('app', info);
  assert.match(warm.compile().css, /gap: 5px/);
  const kept = Object.keys(info.modules).filter((m) => !m.endsWith('src/c.ts'));
  assert.equal(warm.applyBuildInfo('app', info, kept), true);
  const css = warm.compile().css;
  assert.doesNotMatch(css, /gap: 5px/);
  assert.match(css, /\.color_red \{/);
  assert.equal(warm.fileManifest().length, 1);
});

test('serializing changes nothing: the next build does the same and gives the same', () => {
  const run = (serialize) => {
    const { dir, compiler } = parsed();
    const before = compiler.compile().css;
    if (serialize) compiler.serializeBuildInfo('k', [{ name: 'ds', packageRoots: ['ds-kit'] }]);
    const same = compiler.compile().css;
    const file = write(dir, 'src/d.ts', `${cssImport}import { c } from './c';\ncss({ color: 'blue' });\n`);
    const results = compiler.parseFiles([file, path.join(dir, 'src/a.ts')]);
    return { before, same, after: compiler.compile().css.replaceAll(dir, ''), results: JSON.stringify(results).replaceAll(dir, ''),
      affected: compiler.affectedFiles().length };
  };
  const plain = run(false);
  const serialized = run(true);
  assert.equal(serialized.same, serialized.before);
  assert.deepEqual(serialized, { ...plain, before: serialized.before, same: serialized.same });
});

test('the schema version is checked, the configuration fingerprint is not', () => {
  const { dir, compiler } = parsed();
  const info = compiler.serializeBuildInfo('k');
  // A design system's build information is made to be applied to an application with another configuration.
  const other = fresh(dir, { conditions: { hover: '&:hover', dark: '.dark &', focus: '&:focus' } });
  assert.notEqual(other.serializeBuildInfo('k').configFingerprint, info.configFingerprint);
  assert.equal(other.applyBuildInfo('ds', info), true);
  assert.match(other.compile().css, /gap: 5px/);

  const warm = fresh(dir);
  const empty = warm.compile().css;
  for (const schemaVersion of [7, 9]) {
    assert.equal(warm.applyBuildInfo('app', { ...info, schemaVersion }), false);
    assert.equal(warm.compile().css, empty);
    assert.deepEqual(warm.fileManifest(), []);
  }
  assert.equal(warm.buildInfoSchemaVersion('ignored'), 8);
});

test('what cannot be read is thrown with the reader text, and nothing is applied', () => {
  const { dir, compiler } = parsed();
  const info = compiler.serializeBuildInfo('k');
  const warm = fresh(dir);
  const { modules: _modules, korvo, ...noModules } = info;
  const cases = [
    [{ ...info, schemaVersion: 8.5 }, 'invalid type: floating point `8.5`, expected u32'],
    [{ ...info, schemaVersion: -1 }, 'invalid value: integer `-1`, expected u32'],
    [{ ...info, schemaVersion: 4294967296 }, 'invalid type: floating point `4294967296.0`, expected u32'],
    [{ ...info, schemaVersion: -3000000000 }, 'invalid type: floating point `-3000000000.0`, expected u32'],
    [{ ...info, schemaVersion: 1e21 }, 'invalid type: floating point `1e21`, expected u32'],
    [{ ...info, schemaVersion: '8' }, 'invalid type: string "8", expected u32'],
    [{ ...info, schemaVersion: null }, 'invalid type: null, expected u32'],
    [{ ...info, tokenRefs: null }, 'invalid type: null, expected a sequence'],
    [{ ...info, atoms: [{ p: 0, v: 'x' }] }, 'data did not match any variant of untagged enum BuildValue'],
    [{ ...info, atoms: [[0]] }, 'invalid length 1, expected struct BuildAtom with 4 elements'],
    [noModules, 'missing field `korvo`'],
    [{ ...noModules, korvo }, 'missing field `modules`'],
    ['info', 'invalid type: string "info", expected struct BuildInfo'],
    [8, 'invalid type: integer `8`, expected struct BuildInfo'],
    [true, 'invalid type: boolean `true`, expected struct BuildInfo'],
    [null, 'invalid type: null, expected struct BuildInfo'],
  ];
  for (const [value, message] of cases) {
    assert.throws(() => warm.applyBuildInfo('app', value), { message, code: 'GenericFailure' }, message);
  }
  // Undefined members count as absent; keys the record does not have are skipped.
  assert.equal(warm.applyBuildInfo('app', { ...info, tokenRefs: undefined, extra: { schemaVersion: 'x' } }), true);
});

test('hostile build information is refused without a crash and leaves the CSS as it was', () => {
  const { dir, compiler } = parsed();
  const info = compiler.serializeBuildInfo('k');
  const warm = fresh(dir);
  warm.applyBuildInfo('app', info);
  const css = warm.compile().css;
  let deep = {};
  for (let i = 0; i < 5000; i++) deep = { x: deep };
  const cyclic = { ...info };
  cyclic.self = cyclic;
  const huge = { ...info, atoms: Array.from({ length: 200000 }, (_, i) => ({ p: 4000000000, v: i })) };
  const thrown = [
    [{ ...info, keyframes: [{ name: 0, stops: deep }] }, /nested more than 1000 levels deep/],
    [cyclic, /contains itself|nested more than 1000 levels deep/],
    [{ ...info, strings: [...info.strings, () => 1] }, /./],
    [{ ...info, atoms: [{ p: 0, v: 0, c: [Infinity] }] }, /./],
  ];
  for (const [value, message] of thrown) {
    assert.throws(() => warm.applyBuildInfo('app', value), message);
    assert.equal(warm.compile().css, css);
  }
  const refused = [
    huge,
    { ...info, atoms: [{ p: info.strings.length, v: 0 }] },
    { ...info, recipes: { base: [{ r: 0, cls: 0, slot: 4294967295, entries: [] }] } },
  ];
  for (const value of refused) {
    assert.equal(warm.applyBuildInfo('app', value), false);
    assert.equal(warm.compile().css, css);
  }
  assert.equal(warm.applyBuildInfo('app', info, [Object.keys(info.modules)[0], 'x']), true);
  assert.equal(warm.applyBuildInfo('app', { ...info, modules: { m: { atoms: [info.atoms.length] } } }, ['m']), false);
  // A lone surrogate becomes U+FFFD on the way in; the text is applied, not a crash.
  assert.equal(warm.applyBuildInfo('odd', { ...info, strings: info.strings.map((s) => `${s}\ud800`) }), true);
});

test('arguments: the name, the dependencies and the module list', () => {
  const { compiler } = parsed();
  assert.throws(() => compiler.serializeBuildInfo(), { code: 'StringExpected' });
  assert.deepEqual(compiler.serializeBuildInfo('k', null), compiler.serializeBuildInfo('k'));
  const deps = compiler.serializeBuildInfo('k', [{ name: 'ds', packageRoots: ['ds-kit'] }, { name: 'ds', packageRoots: [] }]);
  assert.deepEqual(deps.designSystemDependencies, ['ds', 'ds']);
  assert.throws(() => compiler.serializeBuildInfo('k', [{ packageRoots: [] }]), /Missing field `name`/);
  assert.throws(() => compiler.serializeBuildInfo('k', [{ name: 'ds' }]), /Missing field `packageRoots`/);
  assert.throws(() => compiler.serializeBuildInfo('k', [{ name: 'ds', packageRoots: [], excludeModules: null }]),
    /BuildInfoDesignSystemDependency\.excludeModules/);
  assert.throws(() => compiler.serializeBuildInfo('k', 'ds'));
  const info = compiler.serializeBuildInfo('k');
  assert.throws(() => compiler.applyBuildInfo(1, info), { code: 'StringExpected' });
  assert.throws(() => compiler.applyBuildInfo('app', info, 'src/a.ts'));
  assert.equal(compiler.applyBuildInfo('app', info, null), true);
});

test('the design-system manifest: exact JSON, key order and schema version', () => {
  const { compiler } = parsed();
  assert.equal(compiler.designSystemManifestSchemaVersion(), 1);
  const manifest = compiler.createDesignSystemManifest({
    files: ['dist/a.css'], designSystem: 'ds', importMap: { tokens: 'ds/tokens', css: null, jsx: 'ds/jsx', other: 1 },
    spec: 'spec.json', buildInfo: 'build-info.json', preset: 'ds/preset', korvo: '1.0.0', version: '', name: '@acme/ds',
    schemaVersion: 5,
  });
  assert.equal(JSON.stringify(manifest), JSON.stringify({
    schemaVersion: 1, name: '@acme/ds', version: '', korvo: '1.0.0', preset: 'ds/preset', buildInfo: 'build-info.json',
    spec: 'spec.json', importMap: { jsx: 'ds/jsx', tokens: 'ds/tokens' }, designSystem: 'ds', files: ['dist/a.css'],
  }));
  const minimal = { name: 'n', korvo: 'k', preset: 'p', buildInfo: 'b' };
  assert.equal(JSON.stringify(compiler.createDesignSystemManifest({ ...minimal, version: null, importMap: null, files: [] })),
    '{"schemaVersion":1,"name":"n","korvo":"k","preset":"p","buildInfo":"b"}');
  const cases = [
    [{ korvo: 'k', buildInfo: 'b' }, 'missing field `name`'],
    [{ ...minimal, files: null }, 'invalid type: null, expected a sequence'],
    [{ ...minimal, importMap: { css: 1 } }, 'invalid type: integer `1`, expected a string'],
    [{ ...minimal, importMap: ['a', 'b', 'c', 'd', 'e', 'f'] }, 'invalid length 6, expected fewer elements in array'],
    [{ ...minimal, importMap: 'css' }, 'invalid type: string "css", expected struct ManifestImportMap'],
    [null, 'invalid type: null, expected struct ManifestInput'],
  ];
  for (const [input, message] of cases) assert.throws(() => compiler.createDesignSystemManifest(input), { message }, message);
});
