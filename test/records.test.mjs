import { test } from 'node:test';
import assert from 'node:assert/strict';
import { korvo, matchers, throwsWith } from './support.mjs';

const scanOf = (imports, diagnostics = []) => ({ imports, diagnostics });
const record = (over = {}) => ({
  module: 'doduda-vezovi/css',
  kind: 'value',
  typeOnly: false,
  specifiers: [{ kind: 'named', imported: 'css', local: 'css', typeOnly: false, span: { start: 0, end: 1 } }],
  span: { start: 0, end: 10 },
  ...over,
});

test('Matchers: missing fields, nested suffixes and primitives where records belong', () => {
  const cases = [
    ['no tokens', { ...matchers(), tokens: undefined }, 'Missing field `tokens`', 'InvalidArg'],
    ['empty css', matchers({ css: {} }), 'Missing field `modules` on Matchers.css', 'InvalidArg'],
    ['css is a number', matchers({ css: 5 }), 'Missing field `modules` on Matchers.css', 'InvalidArg'],
    ['modules is a string', matchers({ css: { modules: 'doduda-vezovi/css' } }),
      'Failed to get Array length on Matcher.modules on Matchers.css', 'ArrayExpected'],
    ['a bad name', matchers({ recipe: { modules: [], names: ['a', 7] } }),
      'Expected a string, got number on Matcher.names on Matchers.recipe', 'StringExpected'],
    ['a hole in names', matchers({ recipe: { modules: [], names: [, 'a'] } }), // eslint-disable-line no-sparse-arrays
      'Expected a string, got undefined on Matcher.names on Matchers.recipe', 'StringExpected'],
    ['framework is null', matchers({ jsxFramework: null }), 'Expected a string, got null on Matchers.jsxFramework', 'StringExpected'],
    ['a token value is a number', matchers({ tokenDictionary: { values: { 'colors.red': 1 }, vars: {} } }),
      'Expected a string, got number on TokenDictionary.values on Matchers.tokenDictionary', 'StringExpected'],
    ['no vars', matchers({ tokenDictionary: { values: {} } }),
      'Missing field `vars` on Matchers.tokenDictionary', 'InvalidArg'],
    ['factories not a list', matchers({ jsxFactories: {} }), 'Failed to get Array length on Matchers.jsxFactories', 'ArrayExpected'],
  ];
  for (const [what, m, message, code] of cases) {
    const err = throwsWith(assert, () => new korvo.Extractor(m), message, code);
    assert.ok(err instanceof Error, what);
  }
});

test('Matchers: undefined is absent, null is present', () => {
  assert.ok(new korvo.Extractor(matchers({ jsx: undefined, tokenDictionary: undefined })));
  // Reading `modules` of null raises JavaScript's own TypeError, passed on unchanged.
  assert.throws(() => new korvo.Extractor(matchers({ jsx: null })), TypeError);
  const values = { 'colors.red': '#f00', 'colors.blue': undefined };
  assert.ok(new korvo.Extractor(matchers({ tokenDictionary: { values, vars: {} } })));
});

test('fields are read in their fixed order through getters, inherited ones included', () => {
  const read = [];
  const base = matchers();
  const proxy = new Proxy(Object.create({ jsxFactories: ['styled'] }), {
    get(target, key) {
      read.push(key);
      return key in base ? base[key] : target[key];
    },
  });
  korvo.extract('a.ts', '', proxy);
  assert.deepEqual(read, ['css', 'recipe', 'pattern', 'jsx', 'tokens', 'jsxFramework', 'tokenDictionary', 'jsxFactories']);
});

test('the first failing field stops the read, and a throwing getter passes its own error through', () => {
  const read = [];
  const m = {
    get css() { read.push('css'); return {}; },
    get recipe() { read.push('recipe'); return { modules: [] }; },
  };
  throwsWith(assert, () => korvo.extract('a.ts', '', m), 'Missing field `modules` on Matchers.css');
  assert.deepEqual(read, ['css']);
  const thrown = new RangeError('from a getter');
  const bad = { get css() { throw thrown; } };
  assert.throws(() => korvo.extract('a.ts', '', bad), (err) => err === thrown);
});

test('ImportScanResult: enums are case-sensitive strings, element errors carry no index', () => {
  const m = matchers();
  const cases = [
    ['Value', scanOf([record(), record({ kind: 'Value' })]),
      'value `Value` does not match any variant of enum `ImportKind` on ImportRecord.kind on ImportScanResult.imports', 'InvalidArg'],
    ['number kind', scanOf([record({ kind: 1 })]),
      'Failed to convert napi value into enum `ImportKind`. StringExpected, Expected a string, got number on ImportRecord.kind on ImportScanResult.imports',
      'StringExpected'],
    ['specifier kind', scanOf([record({ specifiers: [{ kind: 'all', imported: 'a', local: 'a', typeOnly: false, span: { start: 0, end: 0 } }] })]),
      'value `all` does not match any variant of enum `ImportSpecifierKind` on ImportSpecifier.kind on ImportRecord.specifiers on ImportScanResult.imports',
      'InvalidArg'],
    ['typeOnly not boolean', scanOf([record({ typeOnly: 0 })]),
      'Expected a boolean, got number on ImportRecord.typeOnly on ImportScanResult.imports', 'BooleanExpected'],
    ['span without end', scanOf([record({ span: { start: 1 } })]),
      'Missing field `end` on ImportRecord.span on ImportScanResult.imports', 'InvalidArg'],
    ['span of strings', scanOf([record({ span: { start: '1', end: 2 } })]),
      'Expected a number, got string on Span.start on ImportRecord.span on ImportScanResult.imports', 'NumberExpected'],
    ['no diagnostics', { imports: [] }, 'Missing field `diagnostics`', 'InvalidArg'],
    ['a malformed diagnostic', scanOf([], [{ code: 'x', message: 'y', severity: 'fatal' }]),
      'value `fatal` does not match any variant of enum `DiagnosticSeverity` on Diagnostic.severity on ImportScanResult.diagnostics',
      'InvalidArg'],
    ['a bad label', scanOf([], [{ code: 'x', message: 'y', severity: 'info', labels: [{ message: 1 }] }]),
      'Expected a string, got number on DiagnosticLabel.message on Diagnostic.labels on ImportScanResult.diagnostics',
      'StringExpected'],
    ['a bad location', scanOf([], [{ code: 'x', message: 'y', severity: 'info', location: { start: { line: 1, column: 1 }, end: { line: 1 } } }]),
      'Missing field `column` on SourceRange.end on Diagnostic.location on ImportScanResult.diagnostics', 'InvalidArg'],
  ];
  for (const [what, scan, message, code] of cases) {
    const err = throwsWith(assert, () => korvo.matchImports(scan, m), message, code);
    assert.ok(err instanceof Error, what);
  }
});

test('ImportScanResult: numbers are not checked against each other, labels may be empty', () => {
  const scan = scanOf(
    [record({ span: { start: -1, end: 2.9 } })],
    [{ code: 'x', message: 'y', severity: 'warning', file: 'a.ts', labels: [{}], help: ['h'], span: { start: 9, end: 1 } }],
  );
  assert.deepEqual(korvo.matchImports(scan, matchers()), [
    { category: 'css', module: 'doduda-vezovi/css', name: 'css', alias: 'css', kind: 'named' },
  ]);
});

test('type-only and default bindings are never matched', () => {
  const scan = scanOf([
    record({ typeOnly: true }),
    record({ specifiers: [{ kind: 'default', imported: 'default', local: 'css', typeOnly: false, span: { start: 0, end: 0 } }] }),
    record({ specifiers: [{ kind: 'named', imported: 'css', local: 'css', typeOnly: true, span: { start: 0, end: 0 } }] }),
  ]);
  assert.deepEqual(korvo.matchImports(scan, matchers()), []);
});
