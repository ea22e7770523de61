'use strict';
// `npm test`: build if needed, the C++ tests through ctest, then the JavaScript
// tests through `node --test`. With --sanitize: the C++ tests only, built with
// AddressSanitizer and UndefinedBehaviorSanitizer in their own build tree.
const fs = require('fs');
const path = require('path');
const { root, must, build, jobs } = require('./common');

const sanitize = process.argv.includes('--sanitize');

if (sanitize) {
  const dir = build({
    dir: 'build-asan',
    type: 'Debug',
    // -Og with line tables: readable stack traces, and a fifth less compile
    // time than -O1 for tests that run a third longer.
    options: {
      KORVO_SANITIZE: 'address,undefined',
      KORVO_MODULE: 'OFF',
      KORVO_BENCH: 'OFF',
      CMAKE_CXX_FLAGS_DEBUG: '-Og -g1',
    },
  });
  const env = {
    ...process.env,
    ASAN_OPTIONS: 'detect_leaks=1:abort_on_error=1:strict_string_checks=1',
    UBSAN_OPTIONS: 'print_stacktrace=1:halt_on_error=1',
  };
  must('ctest', ['--test-dir', dir, '--output-on-failure', '-j', jobs()], { env });
  process.exit(0);
}

const dir = build();
must('ctest', ['--test-dir', dir, '--output-on-failure', '-j', jobs()]);

const testDir = path.join(root, 'test');
const files = fs
  .readdirSync(testDir)
  .filter((f) => /\.test\.(mjs|cjs|js)$/.test(f))
  .map((f) => path.join('test', f))
  .sort();
if (files.length) must(process.execPath, ['--test', '--test-concurrency=' + jobs(), ...files]);
