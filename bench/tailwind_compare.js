'use strict';
// Korvo's main road against Tailwind CSS v4 on one generated React app of
// 2,000 components written both ways with the same declarations: a cold build
// (Korvo: fromConfig, scan, parseFiles, compile; Tailwind: compile, scan, read
// and extract candidates, build) and one-file rebuilds (Korvo:
// refreshFileSource, compile; Tailwind: extract the file's candidates, build),
// each tool in fresh processes pinned to one core. Prints the medians, their
// ratios against the goals (cold 0.5x, rebuild 0.2x) and peak memory.
//   node bench/tailwind_compare.js [--processes N] [--rebuilds N] [--components N]
//
// Tailwind's own file scanner (@tailwindcss/oxide) is not installed, so its
// candidates are read with the same kind of split the scanner makes: every run
// of class-name characters in the file.
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const root = path.resolve(__dirname, '..');

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i >= 0 ? Number(process.argv[i + 1]) : fallback;
}

// ---------------------------------------------------------------- the app

function lcg(seed) {
  let s = seed >>> 0;
  return () => (s = (Math.imul(s, 1664525) + 1013904223) >>> 0) / 4294967296;
}

const spacing = [1, 2, 3, 4, 6, 8, 10, 12];
const hues = ['red', 'blue', 'green', 'gray', 'amber'];
const shades = [100, 300, 500, 700, 900];
const sizes = { sm: '0.875rem', base: '1rem', lg: '1.125rem', xl: '1.25rem', '2xl': '1.5rem' };
const radii = { sm: '0.25rem', md: '0.375rem', lg: '0.5rem', full: '9999px' };

// One declaration, as a Tailwind class and as the same Korvo style entry
// (`cond` places it under hover or the md breakpoint).
function declarations(rand) {
  const pick = (xs) => xs[Math.floor(rand() * xs.length)];
  const kinds = [
    () => { const n = pick(spacing); return [`p-${n}`, 'p', String(n)]; },
    () => { const n = pick(spacing); return [`px-${n}`, 'px', String(n)]; },
    () => { const n = pick(spacing); return [`py-${n}`, 'py', String(n)]; },
    () => { const n = pick(spacing); return [`m-${n}`, 'm', String(n)]; },
    () => { const n = pick(spacing); return [`gap-${n}`, 'gap', String(n)]; },
    () => { const c = `${pick(hues)}-${pick(shades)}`; return [`bg-${c}`, 'bg', c.replace('-', '.')]; },
    () => { const c = `${pick(hues)}-${pick(shades)}`; return [`text-${c}`, 'color', c.replace('-', '.')]; },
    () => { const s = pick(Object.keys(sizes)); return [`text-${s}`, 'fontSize', s]; },
    () => { const r = pick(Object.keys(radii)); return [`rounded-${r}`, 'rounded', r]; },
    () => pick([['flex', 'display', 'flex'], ['grid', 'display', 'grid'], ['block', 'display', 'block']]),
    () => pick([['items-center', 'alignItems', 'center'], ['items-start', 'alignItems', 'flex-start']]),
    () => pick([['justify-between', 'justifyContent', 'space-between'], ['justify-center', 'justifyContent', 'center']]),
    () => pick([['font-bold', 'fontWeight', 'bold'], ['font-medium', 'fontWeight', 'medium']]),
    () => { const w = 40 + Math.floor(rand() * 160); return [`w-[${w}px]`, 'width', `${w}px`]; },
  ];
  const out = [];
  const count = 4 + Math.floor(rand() * 5);
  for (let i = 0; i < count; i++) {
    const [cls, prop, value] = pick(kinds)();
    const r = rand();
    const cond = r < 0.15 ? 'hover' : r < 0.25 ? 'md' : null;
    out.push({ cls: cond ? `${cond}:${cls}` : cls, prop, value, cond });
  }
  // A style object holds one value per property and condition: the last.
  const last = new Map(out.map((d) => [`${d.cond}|${d.prop}`, d]));
  return out.filter((d) => last.get(`${d.cond}|${d.prop}`) === d);
}

function korvoStyle(decls) {
  const base = {};
  const nested = { _hover: {}, md: {} };
  for (const d of decls) {
    const into = d.cond === 'hover' ? nested._hover : d.cond === 'md' ? nested.md : base;
    into[d.prop] = d.value;
  }
  for (const key of Object.keys(nested)) if (Object.keys(nested[key]).length) base[key] = nested[key];
  return JSON.stringify(base).replace(/"([A-Za-z_]\w*)":/g, '$1: ');
}

function component(i, elements, korvo) {
  const lines = [];
  if (korvo) lines.push("import { css } from 'styled-system/css';");
  lines.push(`export function Component${i}({ title }: { title: string }) {`);
  const attr = (decls) => (korvo ? `className={css(${korvoStyle(decls)})}` : `className="${decls.map((d) => d.cls).join(' ')}"`);
  lines.push(`  return (\n    <section ${attr(elements[0])}>`);
  lines.push(`      <h2 ${attr(elements[1])}>{title}</h2>`);
  lines.push(`      <p ${attr(elements[2])}>Item ${i}</p>\n    </section>\n  );\n}\n`);
  return lines.join('\n');
}

function generate(dir, count) {
  const rand = lcg(7);
  fs.rmSync(dir, { recursive: true, force: true });
  for (const tool of ['korvo', 'tailwind']) fs.mkdirSync(path.join(dir, tool, 'src'), { recursive: true });
  for (let i = 0; i < count; i++) {
    const elements = [declarations(rand), declarations(rand), declarations(rand)];
    fs.writeFileSync(path.join(dir, 'korvo', 'src', `Component${i}.tsx`), component(i, elements, true));
    fs.writeFileSync(path.join(dir, 'tailwind', 'src', `Component${i}.tsx`), component(i, elements, false));
  }
  // Korvo's design system: the same scales as Tailwind's default theme.
  const colors = {};
  for (const hue of hues) {
    colors[hue] = {};
    for (const shade of shades) colors[hue][shade] = { value: `oklch(0.${shade % 1000 === 900 ? 3 : 9 - shade / 100} 0.1 ${hues.indexOf(hue) * 60})` };
  }
  const tokens = {
    colors,
    spacing: Object.fromEntries(spacing.map((n) => [String(n), { value: `${n * 0.25}rem` }])),
    fontSizes: Object.fromEntries(Object.entries(sizes).map(([k, v]) => [k, { value: v }])),
    radii: Object.fromEntries(Object.entries(radii).map(([k, v]) => [k, { value: v }])),
    fontWeights: { medium: { value: '500' }, bold: { value: '700' } },
  };
  const config = {
    cwd: path.join(dir, 'korvo'),
    include: ['src/**/*.tsx'],
    importMap: { css: ['styled-system/css'], recipe: [], pattern: [], jsx: [], tokens: [] },
    conditions: { hover: '&:hover' },
    theme: { breakpoints: { sm: '40rem', md: '48rem', lg: '64rem' }, tokens },
    utilities: {
      padding: { values: 'spacing', shorthand: 'p' },
      paddingInline: { values: 'spacing', shorthand: 'px' },
      paddingBlock: { values: 'spacing', shorthand: 'py' },
      margin: { values: 'spacing', shorthand: 'm' },
      gap: { values: 'spacing' },
      backgroundColor: { values: 'colors', shorthand: 'bg' },
      color: { values: 'colors' },
      fontSize: { values: 'fontSizes' },
      borderRadius: { values: 'radii', shorthand: 'rounded' },
      fontWeight: { values: 'fontWeights' },
    },
  };
  fs.writeFileSync(path.join(dir, 'korvo', 'korvo.config.json'), JSON.stringify(config));
  fs.writeFileSync(path.join(dir, 'tailwind', 'input.css'), '@import "tailwindcss";\n@source "./src";\n');
  // `@import "tailwindcss"` resolves from the app's folder.
  fs.symlinkSync(path.join(root, 'node_modules'), path.join(dir, 'tailwind', 'node_modules'));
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

function runKorvo(dir, rebuilds) {
  const korvo = require(path.join(root, 'index.js'));
  const configText = fs.readFileSync(path.join(dir, 'korvo.config.json'), 'utf8');
  const start = process.hrtime.bigint();
  const compiler = korvo.Compiler.fromConfig(configText);
  const files = compiler.scan();
  compiler.parseFiles(files);
  let css = compiler.compile().css;
  const cold = ms(start);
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
  return { cold, rebuilds: times, bytes: Buffer.byteLength(css), files: files.length };
}

// Runs of characters a class name may hold, as Tailwind's scanner reads them.
function candidates(text, into) {
  for (const m of text.matchAll(/[A-Za-z0-9_\-:.\/\[\]()#%!@]+/g)) into.add(m[0]);
}

async function runTailwind(dir, rebuilds) {
  const tw = require('@tailwindcss/node');
  const input = fs.readFileSync(path.join(dir, 'input.css'), 'utf8');
  const start = process.hrtime.bigint();
  const compiler = await tw.compile(input, { base: dir, onDependency: () => {} });
  const files = fs.readdirSync(path.join(dir, 'src')).filter((f) => f.endsWith('.tsx')).sort().map((f) => path.join(dir, 'src', f));
  const seen = new Set();
  for (const file of files) candidates(fs.readFileSync(file, 'utf8'), seen);
  let css = compiler.build([...seen]);
  const cold = ms(start);
  const target = files[Math.floor(files.length / 2)];
  const original = fs.readFileSync(target, 'utf8');
  const times = [];
  for (let round = 0; round < rebuilds; round++) {
    const text = edited(original, round, false);
    const t = process.hrtime.bigint();
    const fresh = new Set();
    candidates(text, fresh);
    css = compiler.build([...fresh]);
    times.push(ms(t));
  }
  return { cold, rebuilds: times, bytes: Buffer.byteLength(css), files: files.length };
}

async function worker(tool, dir, rebuilds) {
  const result = tool === 'korvo' ? runKorvo(dir, rebuilds) : await runTailwind(dir, rebuilds);
  result.maxRssMb = process.resourceUsage().maxRSS / 1024;
  console.log(JSON.stringify(result));
}

// ---------------------------------------------------------------- the driver

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

function main() {
  const processes = option('--processes', 5);
  const rebuilds = option('--rebuilds', 20);
  const count = option('--components', 2000);
  const dir = path.join(os.tmpdir(), 'korvo-tailwind-compare');
  generate(dir, count);
  const core = String(Math.max(0, os.cpus().length - 1));
  const results = { korvo: [], tailwind: [] };
  for (let p = 0; p < processes; p++) {
    for (const tool of ['korvo', 'tailwind']) {
      const r = spawnSync('taskset', ['-c', core, process.execPath, __filename, '--worker', tool, path.join(dir, tool), String(rebuilds)], {
        encoding: 'utf8', env: process.env,
      });
      if (r.status !== 0) throw new Error(`${tool} worker failed: ${r.stderr}`);
      const lines = r.stdout.trim().split('\n');
      results[tool].push(JSON.parse(lines[lines.length - 1]));
    }
  }
  const summary = {};
  for (const tool of ['korvo', 'tailwind']) {
    const runs = results[tool];
    summary[tool] = {
      cold: median(runs.map((r) => r.cold)),
      rebuild: median(runs.flatMap((r) => r.rebuilds)),
      maxRssMb: Math.max(...runs.map((r) => r.maxRssMb)),
      bytes: runs[0].bytes,
      files: runs[0].files,
    };
  }
  const k = summary.korvo;
  const t = summary.tailwind;
  const line = (name, a, b, goal) =>
    console.log(`${name.padEnd(18)} korvo ${a.toFixed(1).padStart(8)} ms   tailwind ${b.toFixed(1).padStart(8)} ms   ratio ${(a / b).toFixed(3)} (goal <= ${goal})`);
  console.log(`${count} components, ${processes} fresh processes per tool pinned to core ${core}, ${rebuilds} one-file rebuilds each`);
  line('cold build', k.cold, t.cold, 0.5);
  line('one-file rebuild', k.rebuild, t.rebuild, 0.2);
  console.log(`peak memory        korvo ${k.maxRssMb.toFixed(0)} MB   tailwind ${t.maxRssMb.toFixed(0)} MB`);
  console.log(`css                korvo ${k.bytes} bytes   tailwind ${t.bytes} bytes`);
}

if (process.argv[2] === '--worker') {
  worker(process.argv[3], process.argv[4], Number(process.argv[5])).catch((err) => {
    console.error(err);
    process.exit(1);
  });
} else {
  main();
}
