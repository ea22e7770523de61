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

// Runs `code` (CommonJS, with `korvo`, `peakKb()`, the process's peak
// resident memory so far, and `cpuMs()`, the processor time it has used, in
// scope; a loaded machine stretches wall time far more) in a new Node process capped at
// `seconds` of wall time and `megabytes` of address space, so that a
// blow-up ends the child and not the test run. Returns what the child
// printed as JSON on its last line; a child that was killed or failed throws
// with the reason.
export function inBoundedProcess(code, { seconds = 20, megabytes = 2048 } = {}) {
  const script = `const korvo = require(${JSON.stringify(path.join(root, 'index.js'))});
const peakKb = () => Number(/VmHWM:\\s*(\\d+)/.exec(require('fs').readFileSync('/proc/self/status', 'utf8'))[1]);
const cpuMs = () => { const { user, system } = process.cpuUsage(); return (user + system) / 1000; };
${code}`;
  const r = spawnSync('/bin/sh', ['-c', `ulimit -v ${megabytes * 1024} && exec "$0" -e "$1"`, process.execPath, script], {
    cwd: root,
    encoding: 'utf8',
    timeout: seconds * 1000,
    killSignal: 'SIGKILL',
    maxBuffer: 64 << 20,
  });
  if (r.error?.code === 'ETIMEDOUT' || r.signal === 'SIGKILL') throw new Error(`child ran past ${seconds} s`);
  if (r.status !== 0) throw new Error(`child failed (${r.status} ${r.signal ?? ''}): ${r.stderr.slice(-2000)}`);
  const lines = r.stdout.trim().split('\n');
  return JSON.parse(lines[lines.length - 1]);
}

export function matchers(extra = {}) {
  return {
    css: { modules: ['doduda-vezovi/css'] },
    recipe: { modules: ['doduda-vezovi/recipes'] },
    pattern: { modules: ['doduda-vezovi/patterns'] },
    jsx: { modules: ['doduda-vezovi/jsx'] },
    tokens: { modules: ['doduda-vezovi/tokens'] },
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
