'use strict';
// The workload the optimiser learns the module's hot paths from: a copy of the
// example app grown by 1,600 generated modules shaped like an app's own
// (hooks, helpers, types, JSX, style calls with conditions and tokens, recipes,
// patterns, and some modules without styles), built the way the demo builds it.
// Run by the build with the instrumented module in KORVO_NATIVE_PATH, on one
// thread, so that most of the counts it leaves repeat from one run to the next.
//
//   node scripts/pgo_train.js <scratch folder inside the repository>
const fs = require('fs');
const path = require('path');

const scratch = path.resolve(process.argv[2] || '');
const root = path.join(__dirname, '..');
// The scratch app must sit inside the repository, so that `react` resolves
// from its node_modules, and must never be the repository itself.
if (!process.argv[2] || !scratch.startsWith(root + path.sep) || scratch === root) {
  console.error('usage: node scripts/pgo_train.js <folder inside the repository>');
  process.exit(2);
}

const colors = ['gray.50', 'gray.200', 'gray.700', 'gray.900', 'brand.100', 'brand.500', 'brand.700', 'white', 'sale', 'accent', 'fg', 'muted'];
const spaces = ['1', '2', '3', '4', '6', '8'];
const sizes = ['sm', 'md', 'lg', 'xl'];
const conditions = ['_hover', '_focusVisible', '_disabled', '_dark'];
const breakpoints = ['sm', 'md', 'lg'];
const pick = (list, n) => list[n % list.length];

// A style object of a few properties, some under a condition or breakpoint.
function style(n) {
  const parts = [
    `p: '${pick(spaces, n)}'`,
    `color: '${pick(colors, n + 3)}'`,
    `bg: '${pick(colors, n * 7)}'`,
    `fontSize: '${pick(sizes, n)}'`,
    `gap: '${pick(spaces, n + 1)}'`,
    `display: '${n % 3 ? 'flex' : 'grid'}'`,
    `width: '${40 + (n % 90)}px'`,
    `rounded: '${pick(['sm', 'md', 'full'], n)}'`,
  ];
  const own = [];
  for (let i = 0; i < 3 + (n % 4); i++) own.push(parts[(n + i * 3) % parts.length]);
  own.push(`${pick(conditions, n)}: { bg: '${pick(colors, n + 5)}' }`);
  if (n % 2) own.push(`${pick(breakpoints, n)}: { px: '${pick(spaces, n + 2)}' }`);
  if (n % 5 === 0) own.push(`fontSize: { base: 'sm', ${pick(breakpoints, n)}: '${pick(sizes, n + 1)}' }`);
  return `{ ${own.join(', ')} }`;
}

function component(n) {
  return `import { useEffect, useMemo, useState } from 'react';
import { css, cx } from 'shop-styles/css';
import { button } from 'shop-styles/recipes';
import { Stack } from 'shop-styles/jsx';
import { pagePadding } from '../theme';

interface Item${n} { id: string; name: string; score: number; tags?: string[] }

const frame = css(${style(n)});

function rank<T extends { score: number }>(items: readonly T[], limit = 10): T[] {
  return [...items].sort((a, b) => b.score - a.score).slice(0, limit);
}

export function Panel${n}({ items, title }: { items: Item${n}[]; title: string }) {
  const [filter, setFilter] = useState('');
  const [busy, setBusy] = useState(false);
  const shown = useMemo(() => rank(items.filter((item) => item.name.includes(filter))), [items, filter]);
  useEffect(() => {
    if (!busy) return;
    const timer = setTimeout(() => setBusy(false), ${100 + n});
    return () => clearTimeout(timer);
  }, [busy]);
  return (
    <section className={cx(frame, css({ px: pagePadding }))}>
      <h2 className={css(${style(n + 1)})}>{title} ({shown.length})</h2>
      <input value={filter} onChange={(event) => setFilter(event.target.value)} />
      <Stack gap="${pick(spaces, n)}" direction="${n % 2 ? 'row' : 'column'}">
        {shown.map((item, index) => (
          <p key={item.id} className={css(${style(n + 2)})}>
            {index + 1}. {item.name} {item.tags?.join(', ') ?? ''}
          </p>
        ))}
      </Stack>
      <button className={button({ tone: '${n % 2 ? 'primary' : 'ghost'}', size: '${n % 3 ? 'sm' : 'md'}' })} onClick={() => setBusy(true)}>
        {busy ? 'Working' : \`Refresh \${title}\`}
      </button>
    </section>
  );
}
`;
}

// A module with logic and types but no style call, as most of an app's are.
function plainModule(n) {
  return `export enum Kind${n} { Open = 'open', Closed = 'closed' }

export type Result${n}<T> = { ok: true; value: T } | { ok: false; error: string };

export class Store${n}<T extends { id: string }> {
  private readonly entries = new Map<string, T>();
  constructor(private readonly limit: number = ${10 + n}) {}
  put(entry: T): Result${n}<T> {
    if (this.entries.size >= this.limit) return { ok: false, error: \`full at \${this.limit}\` };
    this.entries.set(entry.id, entry);
    return { ok: true, value: entry };
  }
  *values(): Iterable<T> {
    for (const [, entry] of this.entries) yield entry;
  }
}

export async function load${n}(url: string, retries = 2): Promise<unknown> {
  for (let attempt = 0; attempt <= retries; attempt++) {
    try {
      const response = await fetch(url);
      if (response.ok) return await response.json();
    } catch (error) {
      if (attempt === retries) throw error;
    }
  }
  return null;
}
`;
}

function copyApp(from, to) {
  const skip = new Set(['dist', 'shop-styles', 'styled.css', 'node_modules']);
  fs.mkdirSync(to, { recursive: true });
  for (const entry of fs.readdirSync(from, { withFileTypes: true })) {
    if (skip.has(entry.name)) continue;
    const source = path.join(from, entry.name);
    const target = path.join(to, entry.name);
    if (entry.isDirectory()) copyApp(source, target);
    else fs.copyFileSync(source, target);
  }
}

fs.rmSync(scratch, { recursive: true, force: true });
const app = path.join(scratch, 'shop');
copyApp(path.join(root, 'examples', 'shop'), app);
const generated = path.join(app, 'src', 'train');
fs.mkdirSync(generated, { recursive: true });
const count = 1600;
for (let n = 0; n < count; n++) {
  const plain = n % 8 === 7;
  fs.writeFileSync(path.join(generated, `Module${n}.${plain ? 'ts' : 'tsx'}`), plain ? plainModule(n) : component(n));
}

const { build } = require('./demo');
build({ dir: app });
// The same files again in a fresh compiler without the demo's callbacks: its
// pattern transform keeps a build on the JavaScript thread and away from the
// stored atoms' lookups, which a build without transforms goes through.
const korvo = require('../index.js');
const config = JSON.parse(fs.readFileSync(path.join(app, 'korvo.config.json'), 'utf8'));
config.cwd = app;
const compiler = korvo.Compiler.fromConfig(JSON.stringify(config));
compiler.parseFiles(compiler.scan());
compiler.compile();
fs.rmSync(scratch, { recursive: true, force: true });
