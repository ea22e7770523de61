import { test } from 'node:test';
import assert from 'node:assert/strict';
import { korvo, matchers, throwsWith } from './support.mjs';

const jsxSource = [
  'import { css } from "doduda-vezovi/css";',
  'import { Box, styled } from "doduda-vezovi/jsx";',
  'import type { T } from "doduda-vezovi/types";',
  'export const A = () => <Box color="red" p={2} />;',
].join('\n');

const callSource = [
  'import { css } from "doduda-vezovi/css";',
  'const n = Math.random();',
  'export const a = css({ color: "red", big: 1e308 * 10, small: -1e308 * 10, i: 4, f: 1.5 }, n);',
  'export const c = css({ m: 1, m: 2 });',
].join('\n');

test('extract returns calls, JSX usages and diagnostics with fixed keys', () => {
  const result = korvo.extract('a.tsx', jsxSource, matchers());
  assert.deepEqual(Object.keys(result), ['calls', 'jsx', 'diagnostics']);
  assert.deepEqual(result.diagnostics, []);
  assert.equal(result.jsx.length, 1);
  const [box] = result.jsx;
  assert.deepEqual(Object.keys(box), ['category', 'kind', 'name', 'alias', 'data', 'span']);
  assert.deepEqual(box, {
    category: 'jsx',
    kind: 'component',
    name: 'Box',
    alias: 'Box',
    data: { color: 'red', p: 2 },
    span: box.span,
  });
  assert.deepEqual(Object.keys(box.span), ['start', 'end']);
  assert.equal(jsxSource.slice(box.span.start, box.span.start + 4), '<Box');
});

test('extractDebug adds the import records and matched imports, and agrees with extract', () => {
  const m = matchers();
  const debug = korvo.extractDebug('a.tsx', jsxSource, m);
  assert.deepEqual(Object.keys(debug), ['imports', 'matched', 'calls', 'jsx', 'diagnostics']);
  const plain = korvo.extract('a.tsx', jsxSource, m);
  assert.deepEqual({ calls: debug.calls, jsx: debug.jsx, diagnostics: debug.diagnostics }, plain);
  assert.deepEqual(
    debug.imports.map((r) => [r.module, r.kind, r.typeOnly, r.specifiers.map((s) => [s.kind, s.imported, s.local, s.typeOnly])]),
    [
      ['doduda-vezovi/css', 'value', false, [['named', 'css', 'css', false]]],
      ['doduda-vezovi/jsx', 'value', false, [['named', 'Box', 'Box', false], ['named', 'styled', 'styled', false]]],
      ['doduda-vezovi/types', 'value', true, [['named', 'T', 'T', false]]],
    ],
  );
  assert.deepEqual(Object.keys(debug.imports[0]), ['module', 'kind', 'typeOnly', 'specifiers', 'span']);
  assert.deepEqual(Object.keys(debug.imports[0].specifiers[0]), ['kind', 'imported', 'local', 'typeOnly', 'span']);
  assert.deepEqual(debug.matched, [
    { category: 'css', module: 'doduda-vezovi/css', name: 'css', alias: 'css', kind: 'named' },
    { category: 'jsx', module: 'doduda-vezovi/jsx', name: 'Box', alias: 'Box', kind: 'named' },
    { category: 'jsx', module: 'doduda-vezovi/jsx', name: 'styled', alias: 'styled', kind: 'named' },
  ]);
});

test('a file that does not parse gives a warning with span and location, never a throw', () => {
  const result = korvo.extract('a.ts', 'const = ;', matchers());
  assert.deepEqual(result.calls, []);
  const [d] = result.diagnostics;
  assert.deepEqual(Object.keys(d), ['code', 'message', 'severity', 'span', 'location']);
  assert.equal(d.code, 'js_parse_error');
  assert.equal(d.severity, korvo.DiagnosticSeverity.Warning);
  assert.match(d.message, /Korvo could not fully parse this file; some styles may be missing\.$/);
  assert.deepEqual(d.location, { start: { line: 1, column: 7 }, end: { line: 1, column: 8 } });
  assert.ok(!('file' in d) && !('labels' in d) && !('help' in d));
});

test('a static key named __proto__ stays an own property of the value', () => {
  const source = 'import { Box } from "doduda-vezovi/jsx";\n<Box __proto__="x" css={{ ["__proto__"]: { color: "red" } }} />';
  const [usage] = korvo.extract('a.tsx', source, matchers()).jsx;
  assert.deepEqual(Object.keys(usage.data), ['__proto__', 'css']);
  assert.equal(Object.getPrototypeOf(usage.data), Object.prototype);
  assert.equal(Object.getOwnPropertyDescriptor(usage.data, '__proto__').value, 'x');
  assert.deepEqual(Object.getOwnPropertyDescriptor(usage.data.css, '__proto__').value, { color: 'red' });
});

test('an extraction that finds nothing returns three empty arrays', () => {
  assert.deepEqual(korvo.extract('a.ts', 'export const x = 1;', matchers()), { calls: [], jsx: [], diagnostics: [] });
});

test('extracted calls: missing arguments, infinities, numbers, repeated keys', () => {
  const { calls } = korvo.extract('a.ts', callSource, matchers());
  const [a, c] = calls;
  assert.deepEqual(Object.keys(a), ['category', 'name', 'alias', 'data', 'span']);
  assert.deepEqual(a.data, [
    { kind: 'value', value: { color: 'red', big: null, small: null, i: 4, f: 1.5 } },
    { kind: 'missing' },
  ]);
  assert.deepEqual(Object.keys(a.data[1]), ['kind']);
  assert.equal(callSource.slice(a.span.start, a.span.end).slice(0, 4), 'css(');
  assert.deepEqual(c.data[0].value, { m: 2 });
  assert.deepEqual(Object.keys(c.data[0].value), ['m']);
});

test('static values: a repeated key keeps its first place, conditional values name their branches', () => {
  const source = [
    'import { css } from "doduda-vezovi/css";',
    'const flag = Math.random() > 0.5;',
    'css({ a: 1, b: 2, a: 3 }, flag ? { color: "red" } : "x", 2 ** 53);',
  ].join('\n');
  const [call] = korvo.extract('a.ts', source, matchers()).calls;
  assert.deepEqual(Object.keys(call.data[0].value), ['a', 'b']);
  assert.deepEqual(call.data.map((d) => d.value), [
    { a: 3, b: 2 },
    { kind: 'conditional', branches: [{ color: 'red' }, 'x'] },
    2 ** 53,
  ]);
});

test('a token dictionary in the Matchers resolves token references', () => {
  const source = 'import { css } from "doduda-vezovi/css";\nimport { token } from "doduda-vezovi/tokens";\ncss({ color: token("colors.red") });';
  const tokenDictionary = { values: { 'colors.red': '#f00' }, vars: { 'colors.red': 'var(--colors-red)' } };
  const [withTokens] = korvo.extract('a.ts', source, matchers({ tokenDictionary })).calls;
  assert.deepEqual(withTokens.data[0].value, { color: '#f00' });
  const [built] = new korvo.Extractor(matchers({ tokenDictionary })).extract('a.ts', source).calls;
  assert.deepEqual(built.data, withTokens.data);
  const [without] = korvo.extract('a.ts', source, matchers()).calls;
  assert.notDeepEqual(without.data, withTokens.data);
});

test('a token dictionary given in any key order finds every value and variable', () => {
  const source = [
    'import { css } from "doduda-vezovi/css";',
    'import { token } from "doduda-vezovi/tokens";',
    'css({ a: token("colors.a"), m: token("colors.m"), z: token("colors.z"),',
    '  va: token.var("colors.a"), vm: token.var("colors.m"), vz: token.var("colors.z") });',
  ].join('\n');
  const values = { 'colors.z': '#00z', 'colors.a': '#00a', 'colors.m': '#00m' };
  const vars = { 'colors.m': 'var(--m)', 'colors.z': 'var(--z)', 'colors.a': 'var(--a)' };
  const [call] = korvo.extract('a.ts', source, matchers({ tokenDictionary: { values, vars } })).calls;
  assert.deepEqual(call.data[0].value, { a: '#00a', m: '#00m', z: '#00z', va: 'var(--a)', vm: 'var(--m)', vz: 'var(--z)' });
});

test('extractJsx takes the matched imports given and needs jsxFramework', () => {
  const matched = korvo.extractDebug('a.tsx', jsxSource, matchers()).matched;
  const found = korvo.extractJsx('a.tsx', jsxSource, matched, matchers());
  assert.deepEqual(Object.keys(found), ['jsx', 'diagnostics']);
  assert.deepEqual(found.jsx.map((j) => j.name), ['Box']);
  // Without a framework the text is not even parsed.
  const m = matchers();
  delete m.jsxFramework;
  assert.deepEqual(korvo.extractJsx('a.tsx', 'this does not parse (', matched, m), { jsx: [], diagnostics: [] });
});

test('extractCalls takes the matched imports given and always parses', () => {
  const parsed = korvo.extractCalls('a.ts', 'const = ;', [], matchers());
  assert.deepEqual(Object.keys(parsed), ['calls', 'diagnostics']);
  assert.equal(parsed.diagnostics[0].code, 'js_parse_error');
});

test('extractCalls reports the calls of the matched imports', () => {
  const matched = [{ category: 'css', module: 'doduda-vezovi/css', name: 'css', alias: 'css', kind: 'named' }];
  const { calls } = korvo.extractCalls('a.ts', callSource, matched, matchers());
  assert.deepEqual(calls, korvo.extract('a.ts', callSource, matchers()).calls);
  assert.equal(calls.length, 2);
  assert.equal(korvo.extractCalls('a.ts', callSource, [], matchers()).calls.length, 0);
});

test('scanImports splits component files by extension and its result feeds matchImports', () => {
  const vue = '<template><Box /></template>\n<script setup lang="ts">import { css } from "doduda-vezovi/css"</script>';
  const scan = korvo.scanImports('Card.vue', vue);
  assert.deepEqual(Object.keys(scan), ['imports', 'diagnostics']);
  assert.deepEqual(scan.imports.map((r) => r.module), ['doduda-vezovi/css']);
  const [record] = scan.imports;
  assert.equal(vue.slice(record.span.start, record.span.end), 'import { css } from "doduda-vezovi/css"');
  // The same text under another extension is script, and the markup does not parse.
  assert.ok(korvo.scanImports('Card.ts', vue).diagnostics.length > 0);
  assert.deepEqual(korvo.matchImports(scan, matchers()), [
    { category: 'css', module: 'doduda-vezovi/css', name: 'css', alias: 'css', kind: 'named' },
  ]);
});

test('matchImports follows names: absent accepts all, empty accepts none, namespaces always', () => {
  const scan = korvo.scanImports(
    'a.ts',
    'import { css, cx } from "doduda-vezovi/css"; import * as p from "doduda-vezovi/patterns"; import { stack } from "doduda-vezovi/patterns";',
  );
  const m = matchers({ css: { modules: ['doduda-vezovi/css'], names: ['cx', 'cx'] }, pattern: { modules: ['doduda-vezovi/patterns'], names: [] } });
  assert.deepEqual(
    korvo.matchImports(scan, m).map((x) => [x.category, x.name, x.alias, x.kind]),
    [['css', 'cx', 'cx', 'named'], ['pattern', '*', 'p', 'namespace']],
  );
});

test('argument errors of the free functions', () => {
  const m = matchers();
  throwsWith(assert, () => korvo.extract('a.ts', 42, m), 'Expected a string, got number for argument `source`', 'StringExpected');
  throwsWith(assert, () => korvo.extract(undefined, '', m), 'Expected a string, got undefined for argument `path`', 'StringExpected');
  // Two arguments: reading `css` of undefined raises JavaScript's own TypeError.
  assert.throws(() => korvo.extract('a.ts', ''), TypeError);
  throwsWith(assert, () => korvo.extractJsx('a.tsx', '', [{}], m), 'Missing field `category`', 'InvalidArg');
  throwsWith(
    assert,
    () => korvo.extractCalls('a.ts', '', [{ category: 'CSS', module: '', name: '', alias: '', kind: 'named' }], m),
    'value `CSS` does not match any variant of enum `MatchCategory` on MatchedImport.category',
    'InvalidArg',
  );
  throwsWith(assert, () => korvo.extractJsx('a.tsx', '', 'x', m), 'Failed to get Array length', 'ArrayExpected');
  throwsWith(assert, () => korvo.scanImports('a.ts'), 'Expected a string, got undefined for argument `source`');
});

test('an Extractor keeps its settings and agrees with the free functions', () => {
  const m = matchers();
  const extractor = new korvo.Extractor(m);
  assert.deepEqual(Object.keys(extractor), []);
  assert.deepEqual(extractor.extract('a.tsx', jsxSource), korvo.extract('a.tsx', jsxSource, m));
  assert.deepEqual(extractor.extractDebug('a.tsx', jsxSource), korvo.extractDebug('a.tsx', jsxSource, m));
  const scan = korvo.scanImports('a.tsx', jsxSource);
  assert.deepEqual(extractor.matchImports(scan), korvo.matchImports(scan, m));
  // The settings do not follow later changes of the object they were built from.
  m.jsx.modules = [];
  assert.equal(extractor.extract('a.tsx', jsxSource).jsx.length, 1);
  // Two instances from equal settings are independent.
  const other = new korvo.Extractor(matchers({ jsxFramework: undefined }));
  assert.equal(other.extract('a.tsx', jsxSource).jsx.length, 0);
  assert.equal(extractor.extract('a.tsx', jsxSource).jsx.length, 1);
});

test('Extractor argument errors', () => {
  assert.throws(() => new korvo.Extractor(), TypeError);
  throwsWith(assert, () => new korvo.Extractor({}), 'Missing field `css`', 'InvalidArg');
  const extractor = new korvo.Extractor(matchers());
  throwsWith(assert, () => extractor.extract('a.ts'), 'Expected a string, got undefined for argument `source`', 'StringExpected');
  throwsWith(assert, () => extractor.matchImports({ imports: [] }), 'Missing field `diagnostics`', 'InvalidArg');
});

test('a getter that calls the same Extractor runs inside the outer call', () => {
  const extractor = new korvo.Extractor(matchers());
  let inner;
  const scan = {
    get imports() {
      inner = extractor.extract('b.tsx', jsxSource);
      return [];
    },
    diagnostics: [],
  };
  assert.deepEqual(extractor.matchImports(scan), []);
  assert.equal(inner.jsx.length, 1);
});

test('Vue templates are extracted with spans in the component file', () => {
  const vue = '<script setup lang="ts">\nimport { Box } from "doduda-vezovi/jsx"\n</script>\n<template><Box color="red" /></template>';
  const { jsx, diagnostics } = korvo.extract('Card.vue', vue, matchers({ jsxFramework: 'vue' }));
  assert.deepEqual(diagnostics, []);
  for (const usage of jsx) assert.equal(vue.slice(usage.span.start, usage.span.start + 4), '<Box');
});
