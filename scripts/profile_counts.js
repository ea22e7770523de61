'use strict';
// `node scripts/profile_counts.js [LIMIT]`: after a profile-guided build, how
// many branches the training counted in each source's code, from the counts
// in build-pgo/profile (read with GCC's gcov-dump), the least first; and the
// sources under LIMIT (10,000 by default), the candidates for
// cmake/unprofiled.cmake. Only the sources that took the profile have counts.
const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');

const root = path.resolve(__dirname, '..');
const profile = path.join(root, 'build-pgo', 'profile');
const limit = Number(process.argv[2] || 10000);
if (!fs.existsSync(profile)) {
  console.error('korvo: no build-pgo/profile; run `npm run build` with GCC and without KORVO_PGO=0 first');
  process.exit(1);
}

const rows = [];
for (const name of fs.readdirSync(profile).filter((f) => f.endsWith('.gcda'))) {
  const r = spawnSync('gcov-dump', ['-l', path.join(profile, name)], { encoding: 'utf8', maxBuffer: 256 << 20 });
  if (r.status !== 0) throw new Error(`gcov-dump failed on ${name}: ${r.stderr}`);
  // The arc counters of every function: one count per branch taken.
  let branches = 0;
  let inArcs = false;
  for (const line of r.stdout.split('\n')) {
    if (/COUNTERS arcs/.test(line)) inArcs = true;
    else if (/COUNTERS|FUNCTION/.test(line)) inArcs = false;
    else if (inArcs) {
      const counts = /:\s+\d+: (.*)$/.exec(line);
      if (counts) for (const n of counts[1].trim().split(/\s+/)) branches += Number(n);
    }
  }
  // lib#project#CMakeFiles#korvo_project.dir#parse.cc.gcda -> lib/project/parse.cc
  const source = name.replaceAll('#', '/').replace(/CMakeFiles\/[^/]+\.dir\//, '').replace(/\.gcda$/, '');
  rows.push([branches, source]);
}
rows.sort((a, b) => a[0] - b[0] || a[1].localeCompare(b[1]));
const total = rows.reduce((n, [b]) => n + b, 0);
for (const [branches, source] of rows) console.log(`${String(branches).padStart(12)}  ${source}`);
const under = rows.filter(([b]) => b < limit).map(([, s]) => s);
console.log(`\n${total} branches counted in ${rows.length} sources; ${under.length} under ${limit}:`);
for (const source of under) console.log(`  ${source}`);
