'use strict';
// `npm run bench [-- NAME...]`: builds and runs the C++ benchmarks (build/bench/*).
const fs = require('fs');
const path = require('path');
const { must, build } = require('./common');

const dir = path.join(build({ options: { KORVO_BENCH: 'ON' } }), 'bench');
const wanted = process.argv.slice(2);
const names = fs.existsSync(dir) ? fs.readdirSync(dir).filter((f) => !f.includes('.')).sort() : [];
for (const name of names) {
  if (wanted.length && !wanted.some((w) => name.includes(w))) continue;
  console.log(`== ${name}`);
  must(path.join(dir, name), []);
}
