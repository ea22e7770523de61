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

// One compile job (and one test process) per core, but no more than memory
// allows: a sanitizer build of the larger files takes about a gigabyte each.
// KORVO_JOBS sets the number, on a machine shared with others.
function jobs() {
  if (process.env.KORVO_JOBS) return process.env.KORVO_JOBS;
  const cores = os.availableParallelism ? os.availableParallelism() : os.cpus().length;
  const byMemory = Math.floor(os.totalmem() / (1.5 * 1024 ** 3));
  return String(Math.max(1, Math.min(cores, byMemory)));
}

// Configures (once) and builds one build tree, all of it or the given
// targets. A second call rebuilds only what changed. The C++ benchmarks are
// built only when asked (`npm run bench`, or KORVO_BENCH=1).
function cmakeBuild({ dir = 'build', type = 'Release', options = {}, targets = [] } = {}) {
  const buildDir = path.join(root, dir);
  const cache = path.join(buildDir, 'CMakeCache.txt');
  const defs = {
    CMAKE_BUILD_TYPE: type,
    KORVO_NODE_API_HEADERS_DIR: require('node-api-headers').include_dir,
    KORVO_BENCH: process.env.KORVO_BENCH === '1' ? 'ON' : 'OFF',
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
  const args = ['--build', buildDir, '--parallel', jobs()];
  for (const t of targets) args.push('--target', t);
  must('cmake', args);
  return buildDir;
}

// The Release module in build/ is optimised with a profile of how it runs:
// built once instrumented in build-pgo/, run on a training workload
// (scripts/pgo_train.js), then built again from the counts it left, which
// decide inlining, branch layout and which code is kept apart as cold.
// KORVO_PGO=0 skips it, for quicker rebuilds while working on the C++.
function profileWanted(dir, type) {
  if (dir !== 'build' || type !== 'Release' || process.env.KORVO_PGO === '0') return false;
  // The flags are GCC's; another compiler builds without a profile.
  const r = spawnSync(process.env.CXX || 'c++', ['--version'], { encoding: 'utf8' });
  return r.status === 0 && /Free Software Foundation/.test(r.stdout || '');
}

// Builds the instrumented module and trains it when it changed; the profile
// folder and the stamp touched after each training, or null when the training
// failed (the build then goes on without).
function trainProfile() {
  const genDir = 'build-pgo';
  const gen = path.join(root, genDir);
  const profile = path.join(gen, 'profile');
  cmakeBuild({
    dir: genDir,
    // The objects of what takes no profile too, which the final build links.
    targets: ['korvo_node', 'korvo_unprofiled'],
    options: {
      KORVO_TESTS: 'OFF',
      KORVO_BENCH: 'OFF',
      KORVO_PREBUILT_OBJECTS: '',
      // Only its counts are kept: a warning here must not stop the build.
      KORVO_WERROR: 'OFF',
      // File names relative to the build folder, so the other build finds them.
      KORVO_PROFILE_FLAGS: `-fprofile-generate="${profile}" -fprofile-update=prefer-atomic -fprofile-prefix-path="${gen}"`,
    },
  });
  const module = path.join(gen, 'korvo.node');
  const stamp = path.join(profile, '.trained');
  if (fs.existsSync(stamp) && fs.statSync(stamp).mtimeMs >= fs.statSync(module).mtimeMs) return { gen, profile, stamp };
  fs.rmSync(profile, { recursive: true, force: true });
  const env = { ...process.env, KORVO_NATIVE_PATH: module, KORVO_THREADS: '1' };
  const train = [path.join(__dirname, 'pgo_train.js'), path.join(gen, 'train')];
  // Without address randomisation most hash tables probe alike from run to
  // run, so most files' counts repeat. Where it is refused (some container
  // sandboxes), the run goes on with it.
  let status = 1;
  if (hasProgram('setarch') && os.machine) status = run('setarch', [os.machine(), '-R', process.execPath, ...train], { env });
  if (status !== 0) status = run(process.execPath, train, { env });
  if (status !== 0 || !fs.existsSync(profile)) {
    console.warn('korvo: the profile run failed; building the module without a profile');
    return null;
  }
  fs.writeFileSync(stamp, '');
  return { gen, profile, stamp };
}

// Configures (once) and builds one build tree; the Release module with a profile.
function build(args = {}) {
  const { dir = 'build', type = 'Release', options = {} } = args;
  // The cache keeps a setting until it is given again: an empty one clears it.
  const plain = () => cmakeBuild({ ...args, options: { ...options, KORVO_PROFILE_FLAGS: '', KORVO_PROFILE_STAMP: '', KORVO_PREBUILT_OBJECTS: '' } });
  if (!profileWanted(dir, type)) return plain();
  const trained = trainProfile();
  if (!trained) return plain();
  const { gen, profile, stamp } = trained;
  const flags = [
    `-fprofile-use="${profile}"`,
    `-fprofile-prefix-path="${path.join(root, dir)}"`,
    // Code the training never ran is optimised as if there were no profile.
    '-fprofile-partial-training',
    // Code the training never loaded has no counts at all.
    '-Wno-missing-profile',
    // A file edited and rebuilt outside these scripts has stale counts: GCC
    // drops them for what changed and warns in ways no flag turns off, so
    // warnings stay warnings here (the plain and sanitizer builds keep
    // failing on them).
    '-Wno-coverage-mismatch',
    '-Wno-error',
  ];
  // What takes no profile was compiled once, by the instrumented build.
  return cmakeBuild({
    ...args,
    options: { ...options, KORVO_PROFILE_FLAGS: flags.join(' '), KORVO_PROFILE_STAMP: stamp, KORVO_PREBUILT_OBJECTS: gen },
  });
}

module.exports = { root, run, must, ensureDebianPackages, ensureChromium, findChromium, build, jobs };
