'use strict';
// `npm run bench:parse -- PATH...`: parses every .js .mjs .cjs .jsx .ts .mts .cts
// and .tsx file under the paths (files or folders; .d.ts as declarations) and
// prints one JSON line: {"files","bytes","errors","errorFiles","lexMBs","parseMBs","semanticMBs"}.
// The build's own output goes to stderr so that stdout holds only that line.
const { spawnSync } = require('child_process');
const path = require('path');

const root = path.resolve(__dirname, '..');
const dir = process.env.KORVO_BUILD_DIR || 'build';
const built = spawnSync(
  process.execPath,
  ['-e', `require(${JSON.stringify(path.join(root, 'scripts', 'common.js'))}).build(${JSON.stringify({ dir, options: { KORVO_BENCH: 'ON' }, targets: ['korvo_js_parse'] })})`],
  { cwd: root, stdio: ['ignore', 2, 2] },
);
if (built.status !== 0) process.exit(built.status || 1);
const args = process.argv.slice(2).map((p) => path.resolve(process.env.INIT_CWD || process.cwd(), p));
const run = spawnSync(path.join(root, dir, 'bin', 'korvo_js_parse'), args, { stdio: 'inherit' });
if (run.error) throw run.error;
process.exit(run.status === null ? 1 : run.status);
