'use strict';
// `npm run demo`: builds the example React app in examples/shop into
// examples/shop/styled.css and its generated modules (examples/shop/<outdir>)
// with the module's own API, type-checks the example's sources against those
// modules with tsc, bundles the app with esbuild into a page of its own
// (examples/shop/dist/index.html), bundles it again through `transformSource`
// with the example's esbuild plugin, so that static styles ship as class
// strings (examples/shop/dist/static/index.html), renders both pages in
// headless Chromium, and says what it did.
const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { pathToFileURL } = require('url');

const { findChromium } = require('./common');

const example = path.join(__dirname, '..', 'examples', 'shop');

// Builds the example; returns what a caller may want to check or print.
// The app's own korvo-compiler.js supplies the JavaScript its configuration
// names, as an application's build would.
function build({ dir = example, outfile = 'styled.css' } = {}) {
  const korvo = require('../index.js');
  const started = process.hrtime.bigint();
  const { createCompiler } = require(path.join(dir, 'korvo-compiler.js'));
  const { compiler, config } = createCompiler(korvo.Compiler, { dir });

  const files = compiler.scan();
  const parsed = compiler.parseFiles(files);
  const target = path.join(dir, outfile);
  const before = fs.existsSync(target) ? fs.readFileSync(target, 'utf8') : null;
  const written = compiler.writeCss({ outfile });
  const artifacts = compiler.writeArtifacts({ outdir: config.outdir });
  const elapsed = Number(process.hrtime.bigint() - started) / 1e6;

  const diagnostics = [...parsed.flatMap((r) => r.diagnostics), ...written.diagnostics];
  const seen = new Set();
  const unique = diagnostics.filter((d) => {
    const key = `${d.code}|${d.file}|${d.message}`;
    return seen.has(key) ? false : (seen.add(key), true);
  });
  return {
    dir,
    files: parsed.map((r) => ({ ...r, path: path.relative(dir, r.path) })),
    atoms: compiler.atoms().length,
    recipes: compiler.recipes().length + compiler.slotRecipes().length,
    path: written.path,
    bytes: Buffer.byteLength(written.css),
    layers: Object.keys(written.layerRanges),
    changed: before !== written.css,
    artifacts: { outdir: path.join(dir, config.outdir), count: artifacts.length },
    diagnostics: unique,
    ms: elapsed,
    compiler,
  };
}

// tsc over the example's sources and the generated modules they import; the
// text of its errors, empty when there are none.
function typeCheck(dir = example) {
  const tsc = path.join(__dirname, '..', 'node_modules', 'typescript', 'bin', 'tsc');
  const r = spawnSync(process.execPath, [tsc, '--project', path.join(dir, 'tsconfig.json')], { encoding: 'utf8' });
  return r.status === 0 ? '' : `${r.stdout}${r.stderr}`.trim() || `tsc exited with ${r.status}`;
}

// The app as one classic script beside a copy of the stylesheet and the page,
// so that dist/index.html opens from the file system as it is. Given the
// build's compiler, every module goes through `transformSource` first and the
// page lands in dist/static; `modules` then says what the transform did.
async function bundle(dir = example, { compiler = null } = {}) {
  const esbuild = require('esbuild');
  const out = path.join(dir, 'dist', ...(compiler ? ['static'] : []));
  fs.mkdirSync(out, { recursive: true });
  const modules = [];
  const plugins = [];
  if (compiler) {
    const { korvoPlugin } = require(path.join(dir, 'korvo-esbuild.js'));
    plugins.push(korvoPlugin({ compiler, report: modules }));
  }
  // Plugins run only in an asynchronous build.
  const result = await esbuild.build({
    entryPoints: [path.join(dir, 'src', 'main.tsx')],
    bundle: true,
    format: 'iife',
    platform: 'browser',
    target: 'es2020',
    jsx: 'automatic',
    minify: true,
    define: { 'process.env.NODE_ENV': '"production"' },
    tsconfig: path.join(dir, 'tsconfig.json'),
    outfile: path.join(out, 'app.js'),
    logLevel: 'silent',
    metafile: true,
    plugins,
  });
  fs.copyFileSync(path.join(dir, 'styled.css'), path.join(out, 'styled.css'));
  const source = fs.readFileSync(path.join(dir, 'index.html'), 'utf8');
  const script = '<script type="module" src="./src/main.tsx"></script>';
  if (!source.includes(script)) throw new Error(`${path.join(dir, 'index.html')} no longer loads ${script}`);
  const page = path.join(out, 'index.html');
  fs.writeFileSync(page, source.replace(script, '<script src="./app.js"></script>'));
  const bytes = Object.values(result.metafile.outputs).reduce((n, o) => n + o.bytes, 0);
  const inputs = Object.keys(result.metafile.inputs).map((p) => path.relative(dir, path.resolve(p)));
  return { page, bytes, inputs, modules };
}

// Headless Chromium (Debian's, found on PATH) with the built page open.
async function openPage(page, viewport = { width: 1280, height: 800 }) {
  const executablePath = findChromium();
  if (!executablePath) throw new Error('korvo demo: no chromium on PATH; run as root: apt-get install -y chromium');
  const { chromium } = require('playwright-core');
  // Chromium's sandbox refuses to start as root.
  const asRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  const browser = await chromium.launch({ executablePath, args: asRoot ? ['--no-sandbox'] : [] });
  try {
    const tab = await browser.newPage({ viewport });
    const errors = [];
    tab.on('pageerror', (error) => errors.push(error.message));
    await tab.goto(pathToFileURL(page).href);
    await tab.waitForSelector('main article', { timeout: 30000 }).catch(() => {
      throw new Error(`korvo demo: the page did not render${errors.length ? `: ${errors.join('; ')}` : ''}`);
    });
    return { browser, tab, errors };
  } catch (error) {
    await browser.close();
    throw error;
  }
}

// Renders the built page and saves a screenshot beside it.
async function render(page) {
  const { browser, tab, errors } = await openPage(page);
  try {
    const cards = await tab.locator('main article').count();
    const screenshot = path.join(path.dirname(page), 'screenshot.png');
    await tab.screenshot({ path: screenshot, fullPage: true, animations: 'disabled' });
    return { cards, screenshot, errors };
  } finally {
    await browser.close();
  }
}

function report(result) {
  const rel = (p) => path.relative(process.cwd(), p) || '.';
  const sum = (key) => result.files.reduce((n, f) => n + f[key], 0);
  console.log(`korvo demo: ${rel(result.dir)}`);
  console.log(`  scanned ${result.files.length} source files:`);
  for (const f of result.files) {
    console.log(`    ${f.path}: ${f.cssCalls} css, ${f.cvaCalls} cva, ${f.svaCalls} sva, ${f.jsxUsages} jsx`);
  }
  console.log(`  found ${sum('cssCalls')} css calls, ${sum('jsxUsages')} JSX usages, ${result.atoms} atoms, ${result.recipes} recipes`);
  for (const d of result.diagnostics) {
    console.log(`  ${d.severity}: [${d.code}] ${d.message}${d.file ? ` (${rel(d.file)})` : ''}`);
  }
  const state = result.changed ? 'wrote' : 'unchanged';
  console.log(`  ${state} ${rel(result.path)}: ${result.bytes} bytes, layers ${result.layers.join(', ')}`);
  console.log(`  generated ${result.artifacts.count} module files in ${rel(result.artifacts.outdir)}`);
  console.log(`  done in ${result.ms.toFixed(1)} ms`);
}

async function main() {
  const result = build();
  report(result);
  if (result.diagnostics.some((d) => d.severity === 'error')) process.exit(1);
  const seconds = (since) => (Number(process.hrtime.bigint() - since) / 1e9).toFixed(1);
  let started = process.hrtime.bigint();
  const errors = typeCheck();
  if (errors) {
    console.log(`  the example does not type-check against its generated modules:\n${errors}`);
    process.exit(1);
  }
  console.log(`  the example type-checks against them (tsc, ${seconds(started)} s)`);
  const rel = (p) => path.relative(process.cwd(), p);
  const pages = [];
  for (const compiler of [null, result.compiler]) {
    started = process.hrtime.bigint();
    const built = await bundle(example, { compiler });
    console.log(`  bundled ${rel(built.page)} with esbuild${compiler ? ' through transformSource' : ''}: ${built.bytes} bytes`);
    if (compiler) {
      const bailed = built.modules.filter((m) => m.bailed).map((m) => rel(m.path));
      const changed = built.modules.filter((m) => m.changed).length;
      console.log(`    ${changed} of ${built.modules.length} modules rewritten${bailed.length ? `; left to the runtime in ${bailed.join(', ')}` : ''}`);
    }
    const rendered = await render(built.page);
    if (rendered.cards === 0 || rendered.errors.length > 0) {
      console.log(`  the page did not render: ${rendered.errors.join('; ') || 'no product cards'}`);
      process.exit(1);
    }
    console.log(`  rendered it in headless Chromium: ${rendered.cards} product cards, ${rel(rendered.screenshot)} (${seconds(started)} s)`);
    pages.push(rel(built.page));
  }
  console.log(`  open ${pages.join(' or ')} in a browser to see it`);
}

if (require.main === module) {
  main().catch((error) => {
    console.error(error.message);
    process.exit(1);
  });
}

module.exports = { build, report, typeCheck, bundle, openPage, example };
