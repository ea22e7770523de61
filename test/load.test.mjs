import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

test('the module loads through index.js in a fresh process', () => {
  const r = spawnSync(process.execPath, ['-e', "const k = require('./index.js'); console.log(typeof k)"], {
    cwd: root,
    encoding: 'utf8',
  });
  assert.equal(r.status, 0, r.stderr);
  assert.equal(r.stdout.trim(), 'object');
});

test('loading twice in one process gives the same exports object', () => {
  const require = createRequire(import.meta.url);
  const a = require('../index.js');
  const b = require('../index.js');
  assert.equal(a, b);
});
