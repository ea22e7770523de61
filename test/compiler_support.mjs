// Helpers of the `Compiler` tests: a throwaway project folder and the
// configuration of a small design system with its import map.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { korvo } from './support.mjs';

export const { Compiler } = korvo;

// A fresh folder with the given files (relative path -> text), removed at exit.
export function project(files = {}) {
  const dir = fs.realpathSync(fs.mkdtempSync(path.join(os.tmpdir(), 'korvo-compiler-')));
  process.on('exit', () => fs.rmSync(dir, { recursive: true, force: true }));
  for (const [name, text] of Object.entries(files)) write(dir, name, text);
  return dir;
}

export function write(dir, name, text) {
  const file = path.join(dir, name);
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, text);
  return file;
}

export const importMap = {
  css: ['doduda-vezovi/css'],
  recipe: ['doduda-vezovi/recipes'],
  pattern: ['doduda-vezovi/patterns'],
  jsx: ['doduda-vezovi/jsx'],
  tokens: ['doduda-vezovi/tokens'],
};

export function config(extra = {}) {
  return {
    include: ['src/**/*.{ts,tsx}'],
    outdir: 'doduda-vezovi',
    jsxFramework: 'react',
    importMap,
    conditions: { hover: '&:hover' },
    utilities: { color: { property: 'color', values: 'colors' } },
    theme: { tokens: { colors: { red: { value: '#f00' }, blue: { value: '#00f' } } } },
    ...extra,
  };
}

export function compilerFor(extra = {}, options, callbacks) {
  return Compiler.fromConfig(JSON.stringify(config(extra)), options, callbacks);
}

export const cssImport = "import { css } from 'doduda-vezovi/css';\n";
