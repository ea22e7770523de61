'use strict';
// Korvo's main road against Tailwind CSS v4 on a generated React app written
// both ways with the same declarations. Each component imports hooks from a
// real `react` package in the app's node_modules, has hooks, a generic helper,
// a `.map` over rows and five styled elements with hover, focus and md
// variants. Korvo: fromConfig, scan, parseFiles, compile. Tailwind: its real
// `@tailwindcss/node` compile, the `@tailwindcss/oxide` Scanner, build.
// Every run is a fresh process (module loading is not timed), pinned to one
// core and then free on all of them, at each size; the tools alternate so
// that the machine's load falls on both alike. Prints medians, ratios against
// the goals, peak memory, and the cost of the react import to Korvo's parse.
//   node bench/tailwind_compare.js [--processes N] [--rebuilds N] [--sizes 2000,8000] [--modes one,all] [--import-pairs N]
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const root = path.resolve(__dirname, '..');

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i >= 0 ? process.argv[i + 1] : fallback;
}

// ---------------------------------------------------------------- the app

function lcg(seed) {
  let s = seed >>> 0;
  return () => (s = (Math.imul(s, 1664525) + 1013904223) >>> 0) / 4294967296;
}

const spacing = [1, 2, 3, 4, 6, 8, 10, 12];
const hues = ['red', 'orange', 'amber', 'green', 'teal', 'sky', 'blue', 'violet', 'pink', 'gray'];
const shades = [50, 100, 200, 300, 400, 500, 600, 700, 800, 900];
const sizes = { sm: '0.875rem', base: '1rem', lg: '1.125rem', xl: '1.25rem', '2xl': '1.5rem' };
const radii = { sm: '0.25rem', md: '0.375rem', lg: '0.5rem', full: '9999px' };

// One declaration as a Tailwind class and as a Korvo style entry; `cond`
// places it under hover, focus or the md breakpoint.
function declarations(rand, count) {
  const pick = (xs) => xs[Math.floor(rand() * xs.length)];
  const color = () => `${pick(hues)}-${pick(shades)}`;
  const kinds = [
    () => { const n = pick(spacing); return [`p-${n}`, 'p', String(n)]; },
    () => { const n = pick(spacing); return [`px-${n}`, 'px', String(n)]; },
    () => { const n = pick(spacing); return [`py-${n}`, 'py', String(n)]; },
    () => { const n = pick(spacing); return [`m-${n}`, 'm', String(n)]; },
    () => { const n = pick(spacing); return [`gap-${n}`, 'gap', String(n)]; },
    () => { const c = color(); return [`bg-${c}`, 'bg', c.replace('-', '.')]; },
    () => { const c = color(); return [`text-${c}`, 'color', c.replace('-', '.')]; },
    () => { const c = color(); return [`border-${c}`, 'borderColor', c.replace('-', '.')]; },
    () => { const s = pick(Object.keys(sizes)); return [`text-${s}`, 'fontSize', s]; },
    () => { const r = pick(Object.keys(radii)); return [`rounded-${r}`, 'rounded', r]; },
    () => pick([['flex', 'display', 'flex'], ['grid', 'display', 'grid'], ['block', 'display', 'block']]),
    () => pick([['items-center', 'alignItems', 'center'], ['items-start', 'alignItems', 'flex-start']]),
    () => pick([['justify-between', 'justifyContent', 'space-between'], ['justify-center', 'justifyContent', 'center']]),
    () => pick([['font-bold', 'fontWeight', 'bold'], ['font-medium', 'fontWeight', 'medium']]),
    () => { const w = 40 + Math.floor(rand() * 160); return [`w-[${w}px]`, 'width', `${w}px`]; },
  ];
  const out = [];
  for (let i = 0; i < count; i++) {
    const [cls, prop, value] = pick(kinds)();
    const r = rand();
    const cond = r < 0.12 ? 'hover' : r < 0.2 ? 'focus' : r < 0.3 ? 'md' : null;
    out.push({ cls: cond ? `${cond}:${cls}` : cls, prop, value, cond });
  }
  // A style object holds one value per property and condition: the last.
  const last = new Map(out.map((d) => [`${d.cond}|${d.prop}`, d]));
  return out.filter((d) => last.get(`${d.cond}|${d.prop}`) === d);
}

const korvoKey = { hover: '_hover', focus: '_focus', md: 'md' };

function korvoStyle(decls) {
  const base = {};
  const nested = {};
  for (const d of decls) {
    if (!d.cond) {
      base[d.prop] = d.value;
    } else {
      const key = korvoKey[d.cond];
      (nested[key] ??= {})[d.prop] = d.value;
    }
  }
  Object.assign(base, nested);
  return JSON.stringify(base).replace(/"([A-Za-z_]\w*)":/g, '$1: ').replace(/,/g, ', ');
}

// One component; `tool` is 'korvo', 'tailwind' or 'bare' (Korvo without the react import).
function component(i, elements, tool) {
  const korvo = tool !== 'tailwind';
  const attr = (k) => (korvo ? `className={css(${korvoStyle(elements[k])})}` : `className="${elements[k].map((d) => d.cls).join(' ')}"`);
  const lines = [];
  if (tool !== 'bare') lines.push("import { useCallback, useEffect, useMemo, useState } from 'react';");
  if (korvo) lines.push("import { css } from 'doduda-vezovi/css';");
  lines.push(`
type Row${i} = { id: number; label: string; value: number; tags: string[] };

function sortRows<T extends { value: number }>(rows: readonly T[], descending: boolean): T[] {
  const copy = rows.slice();
  copy.sort((a, b) => (descending ? b.value - a.value : a.value - b.value));
  return copy;
}

export function Component${i}({ title, rows, limit = ${5 + (i % 20)} }: { title: string; rows: Row${i}[]; limit?: number }) {
  const [open, setOpen] = useState(${i % 2 === 0});
  const [descending, setDescending] = useState(true);
  const [query, setQuery] = useState('');
  const visible = useMemo(
    () => sortRows(rows.filter((row) => row.label.includes(query)), descending).slice(0, limit),
    [rows, query, descending, limit],
  );
  const toggle = useCallback(() => setOpen((value) => !value), []);
  useEffect(() => {
    if (open && visible.length === 0) console.warn(\`\${title}: nothing matches "\${query}"\`);
  }, [open, visible.length, title, query]);
  return (
    <section ${attr(0)} aria-expanded={open}>
      <header ${attr(1)}>
        <h2 ${attr(2)}>{title} ({visible.length})</h2>
        <input value={query} onChange={(event) => setQuery(event.target.value)} placeholder="Filter" />
        <button type="button" ${attr(3)} onClick={toggle}>
          {open ? 'Hide' : 'Show'}
        </button>
      </header>
      {open && (
        <ul>
          {visible.map((row) => (
            <li key={row.id} ${attr(4)} onClick={() => setDescending(!descending)}>
              <span>{row.label}</span>
              <em>{row.tags.join(', ')}</em>
              <strong>{row.value.toFixed(2)}</strong>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
`);
  return lines.join('\n');
}

// The `react` package as npm installs it: copied, not linked, so that
// resolution reads it where an app keeps it.
function installReact(app) {
  fs.cpSync(path.join(root, 'node_modules', 'react'), path.join(app, 'node_modules', 'react'), { recursive: true });
}

function korvoConfig(app) {
  const colors = {};
  for (const hue of hues) {
    colors[hue] = {};
    for (const shade of shades) colors[hue][shade] = { value: `oklch(${(0.97 - shade / 1100).toFixed(3)} 0.12 ${hues.indexOf(hue) * 36})` };
  }
  const tokens = {
    colors,
    spacing: Object.fromEntries(spacing.map((n) => [String(n), { value: `${n * 0.25}rem` }])),
    fontSizes: Object.fromEntries(Object.entries(sizes).map(([k, v]) => [k, { value: v }])),
    radii: Object.fromEntries(Object.entries(radii).map(([k, v]) => [k, { value: v }])),
    fontWeights: { medium: { value: '500' }, bold: { value: '700' } },
  };
  return {
    cwd: app,
    include: ['src/**/*.tsx'],
    importMap: { css: ['doduda-vezovi/css'], recipe: [], pattern: [], jsx: [], tokens: [] },
    conditions: { hover: '&:hover', focus: '&:focus' },
    theme: { breakpoints: { sm: '40rem', md: '48rem', lg: '64rem' }, tokens },
    utilities: {
      padding: { values: 'spacing', shorthand: 'p' },
      paddingInline: { values: 'spacing', shorthand: 'px' },
      paddingBlock: { values: 'spacing', shorthand: 'py' },
      margin: { values: 'spacing', shorthand: 'm' },
      gap: { values: 'spacing' },
      backgroundColor: { values: 'colors', shorthand: 'bg' },
      color: { values: 'colors' },
      borderColor: { values: 'colors' },
      fontSize: { values: 'fontSizes' },
      borderRadius: { values: 'radii', shorthand: 'rounded' },
      fontWeight: { values: 'fontWeights' },
    },
  };
}

// Three apps of `count` components: korvo, tailwind, and bare (korvo's without the react import).
function generate(dir, count) {
  const rand = lcg(7);
  fs.rmSync(dir, { recursive: true, force: true });
  const apps = { korvo: path.join(dir, 'korvo'), tailwind: path.join(dir, 'tailwind'), bare: path.join(dir, 'bare') };
  for (const app of Object.values(apps)) fs.mkdirSync(path.join(app, 'src'), { recursive: true });
  let bytes = 0;
  for (let i = 0; i < count; i++) {
    const elements = [0, 1, 2, 3, 4].map(() => declarations(rand, 4 + Math.floor(rand() * 5)));
    for (const [tool, app] of Object.entries(apps)) {
      const text = component(i, elements, tool);
      if (tool === 'korvo') bytes += Buffer.byteLength(text);
      fs.writeFileSync(path.join(app, 'src', `Component${i}.tsx`), text);
    }
  }
  installReact(apps.korvo);
  installReact(apps.tailwind);
  fs.writeFileSync(path.join(apps.korvo, 'korvo.config.json'), JSON.stringify(korvoConfig(apps.korvo)));
  fs.writeFileSync(path.join(apps.bare, 'korvo.config.json'), JSON.stringify(korvoConfig(apps.bare)));
  fs.writeFileSync(path.join(apps.tailwind, 'input.css'), '@import "tailwindcss";\n');
  // `@import "tailwindcss"` resolves from the app's own node_modules.
  for (const name of ['tailwindcss']) {
    fs.symlinkSync(path.join(root, 'node_modules', name), path.join(apps.tailwind, 'node_modules', name));
  }
  for (const app of Object.values(apps)) fs.writeFileSync(path.join(app, '.gitignore'), 'node_modules\n');
  // A project's files were written long before a build reads them: files
  // still being written back to disk read slower, for either tool.
  spawnSync('sync');
  return { apps, bytes };
}

// ---------------------------------------------------------------- one measured process

const ms = (start) => Number(process.hrtime.bigint() - start) / 1e6;

// The edit of each rebuild: one more declaration, new to the app.
function edited(text, round, korvo) {
  const width = `${1000 + round}px`;
  return korvo
    ? text.replace('className={css({', `className={css({ width: '${width}', `)
    : text.replace('className="', `className="w-[${width}] `);
}

function runKorvo(app, rebuilds) {
  const korvo = require(path.join(root, 'index.js'));
  const configText = fs.readFileSync(path.join(app, 'korvo.config.json'), 'utf8');
  const start = process.hrtime.bigint();
  const compiler = korvo.Compiler.fromConfig(configText);
  const configured = ms(start);
  const files = compiler.scan();
  const scanned = ms(start);
  const results = compiler.parseFiles(files);
  const parsed = ms(start);
  let css = compiler.compile().css;
  const cold = ms(start);
  const diagnostics = results.reduce((n, r) => n + r.diagnostics.length, 0);
  const target = files[Math.floor(files.length / 2)];
  const original = fs.readFileSync(target, 'utf8');
  const times = [];
  for (let round = 0; round < rebuilds; round++) {
    const text = edited(original, round, true);
    const t = process.hrtime.bigint();
    compiler.refreshFileSource(target, text);
    css = compiler.compile().css;
    times.push(ms(t));
  }
  const phases = { fromConfig: configured, scan: scanned - configured, parseFiles: parsed - scanned, compile: cold - parsed };
  return { cold, phases, rebuilds: times, bytes: Buffer.byteLength(css), files: files.length, diagnostics };
}

async function runTailwind(app, rebuilds) {
  const tw = require('@tailwindcss/node');
  const { Scanner } = require('@tailwindcss/oxide');
  const input = fs.readFileSync(path.join(app, 'input.css'), 'utf8');
  const start = process.hrtime.bigint();
  const compiler = await tw.compile(input, { base: app, onDependency: () => {} });
  const configured = ms(start);
  // The sources as Tailwind's own CLI builds them from the stylesheet.
  const sources = [];
  if (compiler.root === null) sources.push({ base: app, pattern: '**/*', negated: false });
  else if (compiler.root !== 'none') sources.push({ ...compiler.root, negated: false });
  sources.push(...compiler.sources);
  const scanner = new Scanner({ sources });
  const candidates = scanner.scan();
  const scanned = ms(start);
  let css = compiler.build(candidates);
  const cold = ms(start);
  const files = scanner.files.filter((f) => f.endsWith('.tsx'));
  const target = files.sort()[Math.floor(files.length / 2)];
  const original = fs.readFileSync(target, 'utf8');
  const times = [];
  for (let round = 0; round < rebuilds; round++) {
    const text = edited(original, round, false);
    const t = process.hrtime.bigint();
    const fresh = scanner.scanFiles([{ content: text, extension: 'tsx' }]);
    css = compiler.build(fresh);
    times.push(ms(t));
  }
  const phases = { compile: configured, scan: scanned - configured, build: cold - scanned };
  return { cold, phases, rebuilds: times, bytes: Buffer.byteLength(css), files: scanner.files.length, candidates: candidates.length };
}

async function worker(tool, app, rebuilds) {
  const result = tool === 'tailwind' ? await runTailwind(app, rebuilds) : runKorvo(app, rebuilds);
  result.maxRssMb = process.resourceUsage().maxRSS / 1024;
  console.log(JSON.stringify(result));
}

// ---------------------------------------------------------------- the driver

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

function spawnWorker(tool, app, rebuilds, core) {
  const args = [process.execPath, __filename, '--worker', tool, app, String(rebuilds)];
  const r = core === null
    ? spawnSync(args[0], args.slice(1), { encoding: 'utf8', env: process.env })
    : spawnSync('taskset', ['-c', core, ...args], { encoding: 'utf8', env: process.env });
  if (r.status !== 0) throw new Error(`${tool} worker failed: ${r.stderr}`);
  const lines = r.stdout.trim().split('\n');
  return JSON.parse(lines[lines.length - 1]);
}

function summarise(runs) {
  const phases = {};
  for (const key of Object.keys(runs[0].phases)) phases[key] = median(runs.map((r) => r.phases[key]));
  return {
    cold: median(runs.map((r) => r.cold)),
    rebuild: median(runs.flatMap((r) => r.rebuilds)),
    maxRssMb: Math.max(...runs.map((r) => r.maxRssMb)),
    phases,
    last: runs[runs.length - 1],
  };
}

const fmt = (x) => x.toFixed(1).padStart(8);

function main() {
  const processes = Number(option('--processes', 5));
  const rebuilds = Number(option('--rebuilds', 20));
  const sizes = option('--sizes', '2000,8000').split(',').map(Number);
  const modes = option('--modes', 'one,all').split(',');
  const importPairs = Number(option('--import-pairs', 2));
  const core = String(Math.max(0, os.cpus().length - 1));
  const [load1] = os.loadavg();
  console.log(`${os.cpus().length} cores, load average ${load1.toFixed(1)} at the start; ${processes} fresh processes per tool and case, ${rebuilds} one-file rebuilds each`);
  const goals = { one: 0.35, all: 0.25 };
  const table = [];
  for (const count of sizes) {
    const dir = path.join(os.tmpdir(), `korvo-tailwind-compare-${count}`);
    const { apps, bytes } = generate(dir, count);
    console.log(`\n${count} components, ${(bytes / 1e6).toFixed(2)} MB of TSX (${(bytes / count / 1024).toFixed(2)} KB each)`);
    for (const mode of modes) {
      const pin = mode === 'one' ? core : null;
      const runs = { korvo: [], tailwind: [], bare: [], imported: [] };
      for (let p = 0; p < processes; p++) {
        for (const tool of ['korvo', 'tailwind']) runs[tool].push(spawnWorker(tool, apps[tool], rebuilds, pin));
        if (mode === 'one') runs.bare.push(spawnWorker('bare', apps.bare, 1, pin));
        // The import's cost is a few percent of a parse that swings by more
        // from one process to the next: more pairs, each run back to back.
        for (let q = 0; mode === 'one' && q < importPairs; q++) {
          runs.imported.push(spawnWorker('korvo', apps.korvo, 1, pin));
          runs.bare.push(spawnWorker('bare', apps.bare, 1, pin));
        }
      }
      const k = summarise(runs.korvo);
      const t = summarise(runs.tailwind);
      const label = mode === 'one' ? `pinned to core ${core}` : 'all cores';
      console.log(`  ${label}`);
      console.log(`    cold build        korvo ${fmt(k.cold)} ms   tailwind ${fmt(t.cold)} ms   ratio ${(k.cold / t.cold).toFixed(3)} (goal <= ${goals[mode]})`);
      console.log(`    one-file rebuild  korvo ${fmt(k.rebuild)} ms   tailwind ${fmt(t.rebuild)} ms   ratio ${(k.rebuild / t.rebuild).toFixed(3)} (goal <= 0.1)`);
      console.log(`    peak memory       korvo ${fmt(k.maxRssMb)} MB   tailwind ${fmt(t.maxRssMb)} MB   ratio ${(k.maxRssMb / t.maxRssMb).toFixed(3)} (goal <= 1)`);
      const phaseText = (s) => Object.entries(s.phases).map(([name, v]) => `${name} ${v.toFixed(1)}`).join(', ');
      console.log(`    korvo phases (ms): ${phaseText(k)}; ${k.last.files} files, ${k.last.diagnostics} diagnostics, ${k.last.bytes} bytes of CSS`);
      console.log(`    tailwind phases (ms): ${phaseText(t)}; ${t.last.files} files scanned, ${t.last.candidates} candidates, ${t.last.bytes} bytes of CSS`);
      let importRatio = '';
      if (mode === 'one') {
        const b = summarise(runs.bare);
        const i = summarise([...runs.korvo, ...runs.imported]);
        importRatio = (i.phases.parseFiles / b.phases.parseFiles).toFixed(2);
        console.log(`    korvo parseFiles with the react import ${i.phases.parseFiles.toFixed(1)} ms, without ${b.phases.parseFiles.toFixed(1)} ms (medians of ${runs.korvo.length + runs.imported.length} and ${runs.bare.length} processes): ratio ${importRatio} (goal <= 1.1)`);
      }
      table.push(`| ${count} | ${mode === 'one' ? 'one core' : 'all cores'} | ${k.cold.toFixed(0)} / ${t.cold.toFixed(0)} = ${(k.cold / t.cold).toFixed(2)} | ${k.rebuild.toFixed(2)} / ${t.rebuild.toFixed(1)} = ${(k.rebuild / t.rebuild).toFixed(3)} | ${k.maxRssMb.toFixed(0)} / ${t.maxRssMb.toFixed(0)} = ${(k.maxRssMb / t.maxRssMb).toFixed(2)} | ${importRatio} |`);
    }
  }
  console.log('\n| components | cores | cold ms, korvo / tailwind | rebuild ms | peak MB | react import |');
  console.log('|---|---|---|---|---|---|');
  for (const row of table) console.log(row);
  console.log(`\nload average ${os.loadavg()[0].toFixed(1)} at the end`);
}

// The generated app serves other benches too.
module.exports = { generate, median };

if (require.main !== module) {
  // required for its generator
} else if (process.argv[2] === '--worker') {
  worker(process.argv[3], process.argv[4], Number(process.argv[5])).catch((err) => {
    console.error(err);
    process.exit(1);
  });
} else {
  main();
}
