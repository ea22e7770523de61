'use strict';
// `npm run demo`: builds the example React app in examples/shop into
// examples/shop/styled.css and its generated modules (examples/shop/<outdir>)
// with the module's own API, type-checks the example's sources against those
// modules with tsc, and says what it did.
const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');

const example = path.join(__dirname, '..', 'examples', 'shop');

// The example's JavaScript side: the values of the `accentColor` utility and
// the transform of the `grid` pattern come from here.
const callbacks = {
  brandShades: (theme) => {
    const colors = theme('colors') || {};
    const shades = {};
    for (const [name, value] of Object.entries(colors)) {
      if (name.startsWith('brand.')) shades[name.slice('brand.'.length)] = value;
    }
    shades.brand = colors['brand.500'];
    return shades;
  },
};

function gridTransform(props) {
  const { columns = 2, gap, ...rest } = props;
  return { display: 'grid', gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))`, gap, ...rest };
}

// Builds the example; returns what a caller may want to check or print.
function build({ dir = example, outfile = 'styled.css' } = {}) {
  const korvo = require('../index.js');
  const started = process.hrtime.bigint();
  const config = JSON.parse(fs.readFileSync(path.join(dir, 'korvo.config.json'), 'utf8'));
  config.cwd = dir;
  const compiler = korvo.Compiler.fromConfig(JSON.stringify(config), null, callbacks);
  compiler.registerPatternTransform('grid', gridTransform);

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
  };
}

// tsc over the example's sources and the generated modules they import; the
// text of its errors, empty when there are none.
function typeCheck(dir = example) {
  const tsc = path.join(__dirname, '..', 'node_modules', 'typescript', 'bin', 'tsc');
  const r = spawnSync(process.execPath, [tsc, '--project', path.join(dir, 'tsconfig.json')], { encoding: 'utf8' });
  return r.status === 0 ? '' : `${r.stdout}${r.stderr}`.trim() || `tsc exited with ${r.status}`;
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

if (require.main === module) {
  const result = build();
  report(result);
  if (result.diagnostics.some((d) => d.severity === 'error')) process.exit(1);
  const started = process.hrtime.bigint();
  const errors = typeCheck();
  if (errors) {
    console.log(`  the example does not type-check against its generated modules:\n${errors}`);
    process.exit(1);
  }
  console.log(`  the example type-checks against them (tsc, ${(Number(process.hrtime.bigint() - started) / 1e9).toFixed(1)} s)`);
}

module.exports = { build, report, typeCheck, example };
