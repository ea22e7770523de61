'use strict';
// Side by side, in one run: TypeScript's createSourceFile against Korvo's parser
// with semantic analysis, warm, best of three rounds each, one thread, on
// (1) the TypeScript of the typescript, rxjs, effect and @tanstack/react-router
// packages and (2) a generated React app of 2,000 TSX components.
//   node bench/parse_compare.js
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const root = path.resolve(__dirname, '..');
const dir = process.env.KORVO_BUILD_DIR || 'build';
const ts = require(path.join(root, 'node_modules', 'typescript'));

function walk(d, out) {
  for (const e of fs.readdirSync(d, { withFileTypes: true })) {
    const p = path.join(d, e.name);
    if (e.isDirectory()) walk(p, out);
    else if (/\.(ts|tsx|mts|cts)$/.test(e.name)) out.push(p);
  }
  return out;
}

// A deterministic pseudo-random source, so that every run measures the same app.
function lcg(seed) {
  let s = seed >>> 0;
  return () => (s = (Math.imul(s, 1664525) + 1013904223) >>> 0) / 4294967296;
}

function generateApp(into) {
  const rand = lcg(42);
  const pick = (xs) => xs[Math.floor(rand() * xs.length)];
  const colors = ['red.500', 'blue.400', 'gray.700', 'green.300', 'white'];
  fs.mkdirSync(into, { recursive: true });
  const files = [];
  for (let i = 0; i < 2000; i++) {
    const name = `Component${i}`;
    const fields = 2 + Math.floor(rand() * 5);
    const props = Array.from({ length: fields }, (_, k) => `  field${k}${rand() < 0.3 ? '?' : ''}: ${pick(['string', 'number', 'boolean', 'string[]', '() => void'])};`).join('\n');
    const items = Array.from({ length: 2 + Math.floor(rand() * 4) }, (_, k) =>
      `      <li key="${k}" className={css({ color: '${pick(colors)}', px: ${k + 1} })}>{props.field0} {count + ${k}}</li>`).join('\n');
    const text = `import { useState, useEffect, useMemo } from 'react';
import { css, cx } from '../doduda-vezovi/css';
import { Box, Stack } from '../doduda-vezovi/jsx';
import type { Theme } from './theme';

export interface ${name}Props {
${props}
}

const styles = css({ display: 'flex', gap: '${1 + (i % 4)}', bg: '${pick(colors)}', _hover: { opacity: 0.8 } });

export function ${name}(props: ${name}Props) {
  const [count, setCount] = useState<number>(0);
  const [open, setOpen] = useState(false);
  const label = useMemo(() => \`\${props.field0 ?? 'none'}-\${count}\`, [props.field0, count]);
  useEffect(() => {
    if (count > ${i % 10}) setOpen(true);
    return () => setOpen(false);
  }, [count]);
  const onClick = (event: React.MouseEvent<HTMLButtonElement>) => {
    event.preventDefault();
    setCount((c) => c + 1);
  };
  return (
    <Box className={cx(styles, open && 'open')} data-index={${i}}>
      <Stack direction="row" gap="2">
        <button type="button" onClick={onClick} disabled={!open}>
          {label} &amp; more
        </button>
        {open ? <span>{count}</span> : null}
      </Stack>
      <ul>
${items}
      </ul>
    </Box>
  );
}

export default ${name};
`;
    const file = path.join(into, `${name}.tsx`);
    fs.writeFileSync(file, text);
    files.push(file);
  }
  return files;
}

function typescriptMBs(files) {
  const sources = files.map((f) => [f, fs.readFileSync(f, 'utf8'), Buffer.byteLength(fs.readFileSync(f))]);
  const bytes = sources.reduce((n, [, , b]) => n + b, 0);
  let best = Infinity;
  for (let round = 0; round < 3; round++) {
    const start = process.hrtime.bigint();
    for (const [f, text] of sources) {
      const kind = f.endsWith('.tsx') ? ts.ScriptKind.TSX : ts.ScriptKind.TS;
      ts.createSourceFile(f, text, ts.ScriptTarget.Latest, false, kind);
    }
    best = Math.min(best, Number(process.hrtime.bigint() - start) / 1e9);
  }
  return { bytes, mbs: bytes / 1e6 / best };
}

function korvo(files) {
  const run = spawnSync(path.join(root, dir, 'bin', 'korvo_js_parse'), files, { encoding: 'utf8', maxBuffer: 1 << 24 });
  if (run.status !== 0) throw new Error(`korvo_js_parse failed: ${run.stderr}`);
  return JSON.parse(run.stdout.trim());
}

const built = spawnSync(
  process.execPath,
  ['-e', `require(${JSON.stringify(path.join(root, 'scripts', 'common.js'))}).build(${JSON.stringify({ dir, targets: ['korvo_js_parse'] })})`],
  { cwd: root, stdio: ['ignore', 2, 2] },
);
if (built.status !== 0) process.exit(built.status || 1);

const corpora = [
  ['TypeScript packages', ['typescript/lib', 'rxjs', 'effect', '@tanstack/react-router'].flatMap((p) => walk(path.join(root, 'node_modules', p), []))],
  ['React app, 2,000 TSX components', generateApp(path.join(os.tmpdir(), 'korvo-bench-react-app'))],
];
const rows = [];
for (const [name, files] of corpora) {
  files.sort();
  const theirs = typescriptMBs(files);
  const ours = korvo(files);
  rows.push({
    corpus: name,
    files: files.length,
    MB: +(theirs.bytes / 1e6).toFixed(1),
    errors: ours.errors,
    'typescript createSourceFile MB/s': +theirs.mbs.toFixed(1),
    'korvo parse MB/s': ours.parseMBs,
    'korvo parse+semantic MB/s': ours.semanticMBs,
    'speed-up (parse+semantic)': +(ours.semanticMBs / theirs.mbs).toFixed(1),
  });
}
console.table(rows);
console.log(JSON.stringify(rows));
