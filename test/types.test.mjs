import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { root } from './support.mjs';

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
