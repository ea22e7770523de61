'use strict';
// `npm run bench [-- NAME... --benchmark_FLAG...]`: builds and runs the C++
// benchmarks (build/bench/*), those whose name contains one of the NAMEs, or
// all; flags beginning with --benchmark go to each of them
// (`--benchmark_min_time=0.001` for one short pass over everything).
const fs = require('fs');
const path = require('path');
const { must, build } = require('./common');

const dir = path.join(build({ options: { KORVO_BENCH: 'ON' } }), 'bench');
const args = process.argv.slice(2);
const flags = args.filter((a) => a.startsWith('--benchmark'));
const wanted = args.filter((a) => !a.startsWith('--benchmark'));
// The folder also holds CMake's own files and folders.
const isProgram = (name) => {
  const stat = fs.statSync(path.join(dir, name));
  return stat.isFile() && (stat.mode & 0o111) !== 0;
};
const names = fs.existsSync(dir) ? fs.readdirSync(dir).filter(isProgram).sort() : [];
for (const name of names) {
  if (wanted.length && !wanted.some((w) => name.includes(w))) continue;
  console.log(`== ${name}`);
  must(path.join(dir, name), flags);
}
