'use strict';
// A warm start from build information against a cold build, on the generated
// 2,000-component app of the main-road bench. Cold: fromConfig, scan,
// parseFiles, compile. Warm: fromConfig, the stored build information read
// from its JSON text, applyBuildInfo, compile. Every run is a fresh process
// (module loading is not timed); cold and warm alternate so that the
// machine's load falls on both alike. Prints medians, the ratio against the
// goal, and the size of the build information beside the CSS it restores.
//   node bench/build_info.js [--processes N] [--size 2000] [--modes one,all]
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const { generate, median } = require('./tailwind_compare.js');

const root = path.resolve(__dirname, '..');

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i >= 0 ? process.argv[i + 1] : fallback;
}

const ms = (start) => Number(process.hrtime.bigint() - start) / 1e6;

// One measured process; prints its result as the last line.
function worker(kind, app, infoFile) {
  const korvo = require(path.join(root, 'index.js'));
  const configText = fs.readFileSync(path.join(app, 'korvo.config.json'), 'utf8');
  const stored = kind === 'warm' ? fs.readFileSync(infoFile, 'utf8') : null;
  const start = process.hrtime.bigint();
  const compiler = korvo.Compiler.fromConfig(configText);
  const phases = { fromConfig: ms(start) };
  let mark = ms(start);
  const phase = (name) => {
    const now = ms(start);
    phases[name] = now - mark;
    mark = now;
  };
  if (kind === 'warm') {
    const info = JSON.parse(stored);
    phase('readJson');
    if (!compiler.applyBuildInfo('app', info)) throw new Error('build information was refused');
    phase('applyBuildInfo');
  } else {
    compiler.parseFiles(compiler.scan());
    phase('scanAndParse');
  }
  const css = compiler.compile().css;
  phase('compile');
  const total = ms(start);
  const out = { total, phases, cssBytes: Buffer.byteLength(css), cssHash: require('crypto').createHash('sha1').update(css).digest('hex') };
  if (kind === 'store') {
    const text = JSON.stringify(compiler.serializeBuildInfo('bench'));
    fs.writeFileSync(infoFile, text);
    out.infoBytes = Buffer.byteLength(text);
  }
  console.log(JSON.stringify(out));
}

function spawn(kind, app, infoFile, core) {
  const args = [__filename, '--worker', kind, app, infoFile];
  const r = core === null
    ? spawnSync(process.execPath, args, { encoding: 'utf8' })
    : spawnSync('taskset', ['-c', core, process.execPath, ...args], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`${kind} worker failed: ${r.stderr}`);
  const lines = r.stdout.trim().split('\n');
  return JSON.parse(lines[lines.length - 1]);
}

function main() {
  const processes = Number(option('--processes', 7));
  const count = Number(option('--size', 2000));
  const modes = option('--modes', 'one,all').split(',');
  const core = String(Math.max(0, os.cpus().length - 1));
  const dir = path.join(os.tmpdir(), `korvo-build-info-${count}`);
  const { apps } = generate(dir, count);
  const app = apps.korvo;
  const infoFile = path.join(dir, 'build-info.json');
  const stored = spawn('store', app, infoFile, null);
  console.log(`${count} components, ${os.cpus().length} cores, load average ${os.loadavg()[0].toFixed(1)}; ${processes} fresh processes per case`);
  console.log(`  build information ${stored.infoBytes} bytes of JSON for ${stored.cssBytes} bytes of CSS: ratio ${(stored.infoBytes / stored.cssBytes).toFixed(3)} (goal <= 2)`);
  for (const mode of modes) {
    const pin = mode === 'one' ? core : null;
    const runs = { cold: [], warm: [] };
    for (let p = 0; p < processes; p++) {
      for (const kind of ['cold', 'warm']) runs[kind].push(spawn(kind, app, infoFile, pin));
    }
    const same = runs.warm.every((r) => r.cssHash === stored.cssHash) && runs.cold.every((r) => r.cssHash === stored.cssHash);
    const cold = median(runs.cold.map((r) => r.total));
    const warm = median(runs.warm.map((r) => r.total));
    const phases = (list) => Object.keys(list[0].phases).map((k) => `${k} ${median(list.map((r) => r.phases[k])).toFixed(1)}`).join(', ');
    console.log(`  ${mode === 'one' ? `pinned to core ${core}` : 'all cores'}`);
    console.log(`    cold ${cold.toFixed(1)} ms (${phases(runs.cold)})`);
    console.log(`    warm ${warm.toFixed(1)} ms (${phases(runs.warm)})`);
    console.log(`    warm / cold ${(warm / cold).toFixed(3)} (goal <= 0.2); the same CSS every run: ${same}`);
  }
}

if (process.argv[2] === '--worker') {
  worker(process.argv[3], process.argv[4], process.argv[5]);
} else {
  main();
}
