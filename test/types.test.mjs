import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { korvo, root } from './support.mjs';

test('index.d.ts declares the module strictly enough for a TypeScript user', () => {
  const tsc = path.join(root, 'node_modules', 'typescript', 'bin', 'tsc');
  const r = spawnSync(
    process.execPath,
    [tsc, '--noEmit', '--strict', '--module', 'nodenext', '--target', 'es2022', path.join(root, 'test', 'fixtures', 'types_usage.ts')],
    { cwd: root, encoding: 'utf8' },
  );
  assert.equal(r.status, 0, r.stdout + r.stderr);
});

test('index.d.ts declares every export and every method of both classes', async () => {
  const { createRequire } = await import('node:module');
  const ts = createRequire(import.meta.url)('typescript');
  const { korvo } = await import('./support.mjs');
  const fs = await import('node:fs');
  const text = fs.readFileSync(path.join(root, 'index.d.ts'), 'utf8');
  const file = ts.createSourceFile('index.d.ts', text, ts.ScriptTarget.Latest, true);
  const names = new Set();
  const members = {};
  file.forEachChild((node) => {
    if (ts.isVariableStatement(node)) for (const d of node.declarationList.declarations) names.add(d.name.text);
    else if (node.name) names.add(node.name.text);
    if (ts.isClassDeclaration(node)) members[node.name.text] = node.members.filter((m) => m.name).map((m) => m.name.text);
  });
  assert.deepEqual(Object.keys(korvo).filter((k) => !names.has(k)), []);
  for (const cls of ['Compiler', 'Extractor']) {
    const methods = Object.getOwnPropertyNames(korvo[cls].prototype).filter((k) => k !== 'constructor');
    assert.deepEqual(methods.filter((k) => !members[cls].includes(k)), [], cls);
  }
  assert.ok(members.Compiler.includes('fromConfig'));
});

// Writes `[type, value]` pairs as typed literals beside index.d.ts's import and
// runs tsc --strict on them; returns tsc's exit status and what it printed.
function typeCheckLiterals(name, pairs, extra = '') {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'korvo-types-'));
  const lines = [`import type * as korvo from ${JSON.stringify(path.join(root, 'index.js'))};`];
  pairs.forEach(([type, value], i) => {
    lines.push(`export const v${i}: ${type} = ${value === undefined ? 'undefined' : JSON.stringify(value)};`);
  });
  const file = path.join(dir, `${name}.ts`);
  fs.writeFileSync(file, `${lines.join('\n')}\n${extra}`);
  const tsc = path.join(root, 'node_modules', 'typescript', 'bin', 'tsc');
  const r = spawnSync(
    process.execPath,
    [tsc, '--noEmit', '--strict', '--module', 'nodenext', '--target', 'es2022', file],
    { cwd: root, encoding: 'utf8' },
  );
  fs.rmSync(dir, { recursive: true, force: true });
  return { status: r.status, output: r.stdout + r.stderr };
}

test('index.d.ts declares what the module takes and gives: every call of a small project, as typed literals', async () => {
  const { recordCalls } = await import('./types_runtime.mjs');
  const records = recordCalls();
  // Every method and free function was called, and every callback ran.
  const named = new Set(records.map(([type]) => /\['(\w+)'\]/.exec(type)?.[1]).filter(Boolean));
  const methods = (cls) => Object.getOwnPropertyNames(cls.prototype).filter((k) => k !== 'constructor');
  const functions = Object.keys(korvo).filter((k) => typeof korvo[k] === 'function' && !/^[A-Z]/.test(k));
  assert.deepEqual([...methods(korvo.Compiler), ...methods(korvo.Extractor), ...functions].filter((k) => !named.has(k)), []);
  for (const type of ['PatternTransform', 'UtilityTransform', 'SourceTransform', 'ThemeFunction']) {
    assert.ok(records.some(([t]) => t.includes(`korvo.${type}>`)), type);
  }
  const { status, output } = typeCheckLiterals('calls', records);
  assert.equal(status, 0, output);
});

test('UserConfig: the example and the tests configure with it; a misspelt or mistyped key is a type error', async () => {
  const { recordedConfig } = await import('./types_runtime.mjs');
  const { config: compilerConfig } = await import('./compiler_support.mjs');
  const { config: transformConfig } = await import('./transform_support.mjs');
  const example = JSON.parse(fs.readFileSync(path.join(root, 'examples', 'shop', 'korvo.config.json'), 'utf8'));
  const configs = [example, recordedConfig, compilerConfig(), transformConfig()];
  // Each wrong key or value is its own declaration, each expected to fail.
  const wrong = [
    { outDir: 'out' },
    { theme: { token: {} } },
    { theme: { tokens: { colors: { red: { value: 1 } } } } },
    { utilities: { padding: { shortHand: 'p' } } },
    { patterns: { box: { property: {} } } },
    { theme: { recipes: { button: { variant: {} } } } },
    { importMap: { css: 'doduda-vezovi/css' } },
    { outExtension: 'cjs' },
    { conditions: { hover: 1 } },
  ];
  const extra = wrong
    .map((c, i) => `// @ts-expect-error\nexport const wrong${i} = ${JSON.stringify(c)} satisfies korvo.UserConfig;`)
    .join('\n');
  const { status, output } = typeCheckLiterals('configs', configs.map((c) => ['korvo.UserConfig', c]), extra);
  assert.equal(status, 0, output);
});
