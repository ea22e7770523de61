'use strict';
// `npm install`: make sure the Debian build packages and chromium (for the
// demo) are there, then build the module (Release). The C++ tests are built
// by `npm test`, the benchmarks by `npm run bench`. Unchanged sources are not
// rebuilt.
const { ensureDebianPackages, ensureChromium, build } = require('./common');

if (process.env.KORVO_SKIP_BUILD === '1') process.exit(0);
ensureDebianPackages();
ensureChromium();
build({ targets: ['korvo_node'] });
