'use strict';
// Loads the native module built by `npm install` (CMake, Release) and re-exports it.
const path = require('path');

const candidates = [
  process.env.KORVO_NATIVE_PATH,
  path.join(__dirname, 'build', 'Release', 'korvo.node'),
  path.join(__dirname, 'build', 'korvo.node'),
].filter(Boolean);

let native;
let lastError;
for (const file of candidates) {
  try {
    native = require(file);
    break;
  } catch (err) {
    if (err && err.code !== 'MODULE_NOT_FOUND') throw err;
    lastError = err;
  }
}
if (!native) {
  const err = new Error(
    'korvo: the native module is not built; run `npm install` (or `npm run build`) first' +
      (lastError ? ` (${lastError.message.split('\n')[0]})` : ''),
  );
  err.code = 'KORVO_NOT_BUILT';
  throw err;
}

module.exports = native;
