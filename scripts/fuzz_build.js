'use strict';
// The README's fuzz build, configured and built (not run) in build-fuzz/: the
// libFuzzer targets and the code generator under clang, so that they keep
// compiling. The libraries only the module links are left out, and nothing is
// optimised (a quarter less compile time), for CI's time: a fuzzer to run is
// built as the README says.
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
    CMAKE_CXX_FLAGS_RELEASE: '-O0 -DNDEBUG',
  },
  targets: ['korvo_fuzzers'],
});
console.log(`korvo: fuzz targets built in ${Math.round((Date.now() - started) / 1000)}s`);
