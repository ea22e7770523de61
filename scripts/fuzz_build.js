'use strict';
// The README's fuzz build, configured and built (not run) in build-fuzz/: the
// libraries and the libFuzzer targets under clang, so that they keep compiling.
const { build } = require('./common');

const started = Date.now();
build({
  dir: 'build-fuzz',
  options: {
    CMAKE_CXX_COMPILER: 'clang++',
    KORVO_FUZZ: 'ON',
    KORVO_TESTS: 'OFF',
    KORVO_BENCH: 'OFF',
    KORVO_MODULE: 'OFF',
  },
});
console.log(`korvo: fuzz targets built in ${Math.round((Date.now() - started) / 1000)}s`);
