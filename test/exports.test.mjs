import { test } from 'node:test';
import assert from 'node:assert/strict';
import { inFreshProcess, korvo, matchers, throwsWith } from './support.mjs';

const kExports = [
  'startTracing', 'ExtractedArgKind', 'shutdownTracing', 'takeTimingsJson', 'DiagnosticSeverity',
  'extractJsx', 'flushTracing', 'extractCalls', 'compile', 'extract', 'extractDebug', 'ImportKind',
  'scanImports', 'ImportSpecifierKind', 'JsxKind', 'MatchCategory', 'matchImports', 'Compiler', 'Extractor',
];

const kCompilerMethods = [
  // build information
  'applyBuildInfo', 'buildInfoSchemaVersion', 'serializeBuildInfo',
  // introspection
  'diagnostics', 'inspectFileSource', 'inspectUsageRequirements', 'resolveUtilityValue', 'sources',
  'suggestSemanticTokens', 'suggestTokens', 'summary',
  // transform registration
  'registerPatternTransform', 'registerSourceTransform', 'registerUtilityTransform',
  // design-system manifest
  'createDesignSystemManifest', 'designSystemManifestSchemaVersion',
  // source transform
  'transformSource',
  // CSS
  'compile', 'getKeyframeCss', 'getLayerCss', 'getSplitCss', 'writeCss', 'writeLayerCss', 'writeSplitCss',
  // files
  'affectedFiles', 'clear', 'designSystemImportSelections', 'dirname', 'exists', 'extractFileSource',
  'fileManifest', 'getFile', 'isEmpty', 'isSourceFile', 'joinPath', 'parseFile', 'parseFileSource',
  'parseFiles', 'readFile', 'realpath', 'refreshFile', 'refreshFileSource', 'removeFile', 'resolvePath',
  'resolveSourcePath', 'resolveSourcePaths', 'scan',
  // configuration
  'config', 'configFingerprint', 'hasLayerDeclaration', 'layers', 'spec', 'stripLayerOrderStatements',
  'tokenDictionary',
  // artifacts
  'generateAffectedArtifacts', 'generateArtifact', 'generateArtifacts', 'writeArtifacts',
  // recipes and atoms
  'atoms', 'encodedRecipes', 'recipes', 'slotRecipes', 'staticPatternAtoms',
];

const kEnums = {
  ExtractedArgKind: { Value: 'value', Missing: 'missing' },
  DiagnosticSeverity: { Info: 'info', Warning: 'warning', Error: 'error' },
  ImportKind: { SideEffect: 'sideEffect', Value: 'value' },
  ImportSpecifierKind: { Named: 'named', Default: 'default', Namespace: 'namespace' },
  JsxKind: { Factory: 'factory', Pattern: 'pattern', Recipe: 'recipe', Component: 'component' },
  MatchCategory: { Css: 'css', Recipe: 'recipe', Pattern: 'pattern', Jsx: 'jsx', Tokens: 'tokens' },
};

test('a fresh process sees every export in registration order, and the class tables', () => {
  const { value } = inFreshProcess(`
    const proto = korvo.Compiler.prototype;
    const attrs = (o, k) => { const d = Object.getOwnPropertyDescriptor(o, k); return [d.writable, d.enumerable, d.configurable]; };
    console.log(JSON.stringify({
      keys: Object.keys(korvo),
      types: Object.fromEntries(Object.entries(korvo).map(([k, v]) => [k, typeof v])),
      compiler: Object.getOwnPropertyNames(proto),
      compilerStatics: Object.getOwnPropertyNames(korvo.Compiler),
      extractor: Object.getOwnPropertyNames(korvo.Extractor.prototype),
      fromConfig: attrs(korvo.Compiler, 'fromConfig'),
      methodAttrs: [...new Set(Object.getOwnPropertyNames(proto).filter((k) => k !== 'constructor').map((k) => attrs(proto, k).join()))],
      extractorAttrs: [...new Set(['extract', 'extractDebug', 'matchImports'].map((k) => attrs(korvo.Extractor.prototype, k).join()))],
      functionNames: Object.entries(korvo).filter(([, v]) => typeof v === 'function').map(([k, v]) => [k, v.name]),
    }));
  `);
  assert.deepEqual(value.keys, kExports);
  for (const name of Object.keys(kEnums)) assert.equal(value.types[name], 'object', name);
  assert.deepEqual(value.compiler, ['constructor', ...kCompilerMethods]);
  assert.equal(kCompilerMethods.length, 63);
  assert.ok(value.compilerStatics.includes('fromConfig'));
  assert.deepEqual(value.extractor, ['constructor', 'extract', 'extractDebug', 'matchImports']);
  assert.deepEqual(value.fromConfig, [false, false, false]);
  assert.deepEqual(value.methodAttrs, ['true,true,true']);
  assert.deepEqual(value.extractorAttrs, ['true,true,true']);
  for (const [key, name] of value.functionNames) assert.equal(name, key);
});

test('enum members are fixed strings that are neither enumerable nor writable', () => {
  for (const [name, members] of Object.entries(kEnums)) {
    const object = korvo[name];
    assert.deepEqual(Object.keys(object), [], name);
    assert.deepEqual(Object.getOwnPropertyNames(object), Object.keys(members), name);
    for (const [member, text] of Object.entries(members)) {
      assert.equal(object[member], text, `${name}.${member}`);
      const d = Object.getOwnPropertyDescriptor(object, member);
      assert.deepEqual([d.writable, d.enumerable, d.configurable], [false, false, false]);
    }
  }
  assert.throws(() => {
    'use strict';
    korvo.DiagnosticSeverity.Warning = 'x';
  }, TypeError);
  assert.equal(korvo.DiagnosticSeverity.Warning, 'warning');
});

test('Compiler cannot be constructed with new; fromConfig cannot be reassigned', () => {
  throwsWith(assert, () => new korvo.Compiler(), 'Class `Compiler` has no constructor; use `Compiler.fromConfig` to create one', 'GenericFailure');
  const original = korvo.Compiler.fromConfig;
  assert.throws(() => {
    'use strict';
    korvo.Compiler.fromConfig = () => {};
  }, TypeError);
  assert.equal(korvo.Compiler.fromConfig, original);
});

test('a method refuses a this of another class, or of none, before reading its arguments', () => {
  const extractor = new korvo.Extractor(matchers());
  const extractorText = 'Failed to unwrap exclusive reference of `Extractor` type from napi value';
  const compilerText = 'Failed to unwrap exclusive reference of `Compiler` type from napi value';
  const cases = [
    ['plain object', () => korvo.Extractor.prototype.extract.call({}, 'a.ts', 'x'), extractorText],
    ['bad this and bad arguments', () => korvo.Extractor.prototype.extract.call({}, 1, 2), extractorText],
    ['undefined', () => korvo.Extractor.prototype.matchImports.call(undefined, null), extractorText],
    ['a primitive', () => korvo.Extractor.prototype.extractDebug.call(5, 'a', 'b'), extractorText],
    ['an Extractor for a Compiler method', () => korvo.Compiler.prototype.compile.call(extractor), compilerText],
    ['a plain object for a Compiler method', () => korvo.Compiler.prototype.parseFiles.call({}, []), compilerText],
  ];
  for (const [what, fn, text] of cases) {
    const err = throwsWith(assert, fn, text, 'InvalidArg');
    assert.ok(err instanceof Error, what);
  }
});

test('constructing an Extractor twice on one object is refused and keeps the first settings', () => {
  const extractor = new korvo.Extractor(matchers());
  assert.throws(() => korvo.Extractor.call(extractor, matchers()), {
    name: 'TypeError', message: "Class constructor Extractor cannot be invoked without 'new'",
  });
  assert.deepEqual(extractor.extract('a.ts', '').calls, []);
});

test('worker threads load the module with the same exports and can extract', async () => {
  const { Worker } = await import('node:worker_threads');
  const { root } = await import('./support.mjs');
  const code = `
    const { parentPort } = require('node:worker_threads');
    const korvo = require(${JSON.stringify(root + '/index.js')});
    const m = { css: { modules: ['c'] }, recipe: { modules: ['r'] }, pattern: { modules: ['p'] }, tokens: { modules: ['t'] },
                jsx: { modules: ['doduda-vezovi/jsx'] }, jsxFramework: 'react' };
    const r = new korvo.Extractor(m).extract('a.tsx', 'import { Box } from "doduda-vezovi/jsx"; <Box color="red" />');
    parentPort.postMessage({ keys: Object.keys(korvo), jsx: r.jsx.map((j) => j.data) });
  `;
  const results = await Promise.all([1, 2].map(() => new Promise((resolve, reject) => {
    const worker = new Worker(code, { eval: true });
    worker.once('message', resolve);
    worker.once('error', reject);
  })));
  for (const result of results) {
    assert.deepEqual(result.keys, kExports);
    assert.deepEqual(result.jsx, [{ color: 'red' }]);
  }
});
