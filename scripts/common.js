'use strict';
// Shared by the install, build, test and demo scripts: Debian packages, chromium, CMake configure and build.
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const root = path.resolve(__dirname, '..');
const debianPackages = ['cmake', 'g++', 'pkg-config', 'libre2-dev', 'libabsl-dev', 'nlohmann-json3-dev', 'libgtest-dev', 'libgmock-dev', 'libbenchmark-dev'];

function run(cmd, args, opts = {}) {
  const r = spawnSync(cmd, args, { stdio: 'inherit', cwd: root, ...opts });
  if (r.error) throw r.error;
  return r.status;
}

function must(cmd, args, opts) {
  const status = run(cmd, args, opts);
  if (status !== 0) {
    console.error(`korvo: \`${[cmd, ...args].join(' ')}\` failed with exit code ${status}`);
    process.exit(status || 1);
  }
}

function missingDebianPackages() {
  return debianPackages.filter((pkg) => {
    const r = spawnSync('dpkg-query', ['-W', '-f=${Status}', pkg], { encoding: 'utf8' });
    if (r.error) return false; // not a Debian system: let CMake say what is missing
    return !/install ok installed/.test(r.stdout || '');
  });
}

function ensureDebianPackages() {
  const missing = missingDebianPackages();
  if (missing.length === 0) return;
  const line = `apt-get install -y ${missing.join(' ')}`;
  if (typeof process.getuid === 'function' && process.getuid() === 0) {
    console.log(`korvo: installing ${missing.join(', ')}`);
    const env = { ...process.env, DEBIAN_FRONTEND: 'noninteractive' };
    if (run('apt-get', ['install', '-y', '--no-install-recommends', ...missing], { env }) !== 0) {
      must('apt-get', ['update'], { env });
      must('apt-get', ['install', '-y', '--no-install-recommends', ...missing], { env });
    }
    return;
  }
  console.error(`korvo: missing build packages; run as root: ${line}`);
  process.exit(1);
}

function hasProgram(name) {
  const r = spawnSync('sh', ['-c', `command -v ${name}`], { stdio: 'ignore' });
  return r.status === 0;
}

// The path of Debian's chromium (the demo renders its page in it), or null.
function findChromium() {
  for (const name of ['chromium', 'chromium-browser']) {
    const r = spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' });
    if (r.status === 0 && r.stdout.trim()) return r.stdout.trim();
  }
  return null;
}

// Installs chromium as root when it is missing; otherwise says how. The
// build needs no browser, so a missing one stops nothing here.
function ensureChromium() {
  if (findChromium()) return;
  if (typeof process.getuid === 'function' && process.getuid() === 0) {
    console.log('korvo: installing chromium (the demo renders its page in it)');
    const env = { ...process.env, DEBIAN_FRONTEND: 'noninteractive' };
    if (run('apt-get', ['install', '-y', '--no-install-recommends', 'chromium'], { env }) !== 0) {
      must('apt-get', ['update'], { env });
      must('apt-get', ['install', '-y', '--no-install-recommends', 'chromium'], { env });
    }
    return;
  }
  console.log('korvo: npm run demo renders its page in chromium; run as root: apt-get install -y chromium');
}

// One compile job per core, but no more than memory allows: a sanitizer build
// of the larger files takes about a gigabyte each.
function jobs() {
  const cores = os.availableParallelism ? os.availableParallelism() : os.cpus().length;
  const byMemory = Math.floor(os.totalmem() / (1.5 * 1024 ** 3));
  return String(Math.max(1, Math.min(cores, byMemory)));
}

// Configures (once) and builds one build tree. A second call rebuilds only what changed.
function build({ dir = 'build', type = 'Release', options = {}, targets = [] } = {}) {
  const buildDir = path.join(root, dir);
  const cache = path.join(buildDir, 'CMakeCache.txt');
  const defs = {
    CMAKE_BUILD_TYPE: type,
    KORVO_NODE_API_HEADERS_DIR: require('node-api-headers').include_dir,
    ...options,
  };
  const stamp = path.join(buildDir, '.korvo-configure.json');
  const wanted = JSON.stringify(defs);
  if (!fs.existsSync(cache) || !fs.existsSync(stamp) || fs.readFileSync(stamp, 'utf8') !== wanted) {
    const args = ['-S', root, '-B', buildDir];
    if (!fs.existsSync(cache) && hasProgram('ninja')) args.push('-G', 'Ninja');
    for (const [k, v] of Object.entries(defs)) args.push(`-D${k}=${v}`);
    must('cmake', args);
    fs.writeFileSync(stamp, wanted);
  }
  const args = ['--build', buildDir, '--parallel', process.env.KORVO_JOBS || jobs()];
  for (const t of targets) args.push('--target', t);
  must('cmake', args);
  return buildDir;
}

module.exports = { root, run, must, ensureDebianPackages, ensureChromium, findChromium, build, jobs };
