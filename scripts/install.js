'use strict';
// `npm install`: make sure the Debian build packages and chromium (for the
// demo) are there, then build the module and the C++ tests (Release).
// Unchanged sources are not rebuilt.
const { ensureDebianPackages, ensureChromium, build } = require('./common');

if (process.env.KORVO_SKIP_BUILD === '1') process.exit(0);
ensureDebianPackages();
ensureChromium();
build();
