'use strict';
// The source transform against parsing on the generated React app of the
// main-road bench: every module through `transformSource` and, side by side
// in the same process, through `parseFileSource` of a fresh compiler, pinned
// to one core, rounds alternating which goes first. Prints both throughputs
// in MB/s and their ratio (goal: transform at most 1.5x the parse).
//   node bench/transform_compare.js [--components N] [--rounds N]
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const { generate, median } = require('./tailwind_compare.js');

const root = path.resolve(__dirname, '..');

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i >= 0 ? Number(process.argv[i + 1]) : fallback;
}

const ms = (start) => Number(process.hrtime.bigint() - start) / 1e6;

function worker(app, rounds) {
  const korvo = require(path.join(root, 'index.js'));
  const configText = fs.readFileSync(path.join(app, 'korvo.config.json'), 'utf8');
  const dir = path.join(app, 'src');
  const files = fs.readdirSync(dir).sort().map((name) => {
    const file = path.join(dir, name);
    return { path: file, source: fs.readFileSync(file, 'utf8') };
  });
  const bytes = files.reduce((n, f) => n + Buffer.byteLength(f.source), 0);
  const parse = [];
  const transform = [];
  let changed = 0;
  const runParse = () => {
    const compiler = korvo.Compiler.fromConfig(configText);
    const t = process.hrtime.bigint();
    for (const f of files) compiler.parseFileSource(f.path, f.source);
    parse.push(ms(t));
  };
  const runTransform = () => {
    const compiler = korvo.Compiler.fromConfig(configText);
    const t = process.hrtime.bigint();
    changed = 0;
    for (const f of files) changed += compiler.transformSource({ path: f.path, source: f.source }).changed ? 1 : 0;
    transform.push(ms(t));
  };
  runParse();
  runTransform();
  parse.length = 0;
  transform.length = 0;
  for (let r = 0; r < rounds; r++) {
    if (r % 2 === 0) {
      runParse();
      runTransform();
    } else {
      runTransform();
      runParse();
    }
  }
  console.log(JSON.stringify({ files: files.length, bytes, changed, parse: median(parse), transform: median(transform) }));
}

function main() {
  const count = option('--components', 2000);
  const rounds = option('--rounds', 5);
  const dir = path.join(os.tmpdir(), 'korvo-transform-compare');
  const { apps } = generate(dir, count);
  const core = String(Math.max(0, os.cpus().length - 1));
  const r = spawnSync('taskset', ['-c', core, process.execPath, __filename, '--worker', apps.korvo, String(rounds)], {
    encoding: 'utf8', env: process.env,
  });
  if (r.status !== 0) throw new Error(`worker failed: ${r.stderr}`);
  const lines = r.stdout.trim().split('\n');
  const out = JSON.parse(lines[lines.length - 1]);
  const mbs = (msTime) => (out.bytes / 1e6 / (msTime / 1000)).toFixed(1);
  console.log(`${out.files} components (${(out.bytes / 1e6).toFixed(2)} MB), ${out.changed} rewritten, median of ${rounds} rounds on core ${core}`);
  console.log(`parseFileSource   ${out.parse.toFixed(1).padStart(8)} ms   ${mbs(out.parse).padStart(6)} MB/s`);
  console.log(`transformSource   ${out.transform.toFixed(1).padStart(8)} ms   ${mbs(out.transform).padStart(6)} MB/s`);
  console.log(`ratio ${(out.transform / out.parse).toFixed(3)} (goal <= 1.5)`);
}

if (process.argv[2] === '--worker') {
  worker(process.argv[3], Number(process.argv[4]));
} else {
  main();
}
