// Helpers shared by the module's JavaScript tests: loading the module, running
// code in a fresh process, and the `Matchers` of a small design system.
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
export const korvo = createRequire(import.meta.url)('../index.js');

// Runs `code` (CommonJS, with `korvo` in scope) in a new Node process and
// returns what it printed as JSON on its last line.
export function inFreshProcess(code, { env = {}, args = [] } = {}) {
  const script = `const korvo = require(${JSON.stringify(path.join(root, 'index.js'))});\n${code}`;
  const cleanEnv = { ...process.env };
  for (const name of ['KORVO_TRACE', 'KORVO_TRACE_OUTPUT', 'KORVO_TRACE_FILE']) delete cleanEnv[name];
  const r = spawnSync(process.execPath, [...args, '-e', script], {
    cwd: root,
    encoding: 'utf8',
    env: { ...cleanEnv, ...env },
  });
  if (r.status !== 0) throw new Error(`child failed (${r.status}): ${r.stderr}`);
  const lines = r.stdout.trim().split('\n');
  return { value: JSON.parse(lines[lines.length - 1]), stderr: r.stderr };
}

export function matchers(extra = {}) {
  return {
    css: { modules: ['styled-system/css'] },
    recipe: { modules: ['styled-system/recipes'] },
    pattern: { modules: ['styled-system/patterns'] },
    jsx: { modules: ['styled-system/jsx'] },
    tokens: { modules: ['styled-system/tokens'] },
    jsxFramework: 'react',
    ...extra,
  };
}

// Asserts that `fn` throws an Error with exactly this message and code.
export function throwsWith(assert, fn, message, code) {
  let caught;
  try {
    fn();
  } catch (err) {
    caught = err;
  }
  assert.ok(caught, `expected a throw with: ${message}`);
  assert.equal(caught.message, message);
  if (code !== undefined) assert.equal(caught.code, code);
  return caught;
}
