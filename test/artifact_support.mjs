// Helpers of the tests that run generated artifacts: writing them into a
// throwaway project, loading them in Node, running tsc over them, and
// reading the class names and variables that a stylesheet defines.
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { Compiler, project } from './compiler_support.mjs';
import { root } from './support.mjs';

export const outdir = 'doduda-vezovi';

// A project folder holding every artifact of `config` below `outdir`, with
// the module's node_modules visible so framework imports resolve. Returns
// the folder and the compiler.
export function writeArtifacts(config, files = {}) {
  const dir = project(files);
  fs.symlinkSync(path.join(root, 'node_modules'), path.join(dir, 'node_modules'), 'dir');
  const compiler = Compiler.fromConfig(JSON.stringify({ outdir, ...config, cwd: dir }));
  compiler.writeArtifacts({ outdir });
  return { dir, compiler };
}

// Imports a generated module written with outExtension mjs and forced
// import extensions, so that Node loads it as it stands.
export function importGenerated(dir, stem) {
  return import(pathToFileURL(path.join(dir, outdir, `${stem}.mjs`)).href);
}

// Reads a CSS identifier back from its escaped form: "\" and up to six hex
// digits (and one space after them) is that code point, "\" and any other
// character is the character.
export function cssUnescape(text) {
  return text.replace(/\\(?:([0-9a-fA-F]{1,6}) ?|([^]))/g, (_, hex, ch) => (hex ? String.fromCodePoint(parseInt(hex, 16)) : ch));
}

// The class names in the selectors of a stylesheet, unescaped, as a sorted
// list without repeats (at-rule preludes are skipped).
export function stylesheetClasses(css) {
  const out = new Set();
  const segments = css.split('{');
  segments.pop();
  for (const segment of segments) {
    const text = segment.slice(Math.max(segment.lastIndexOf('}'), segment.lastIndexOf(';')) + 1).trim();
    if (text.startsWith('@')) continue;
    for (const match of text.matchAll(/\.((?:\\[0-9a-fA-F]{1,6} ?|\\[^]|[^\s.,:()[\]>+~#*\\"'=])+)/g)) {
      out.add(cssUnescape(match[1]));
    }
  }
  return [...out].sort();
}

// The custom properties declared in a stylesheet, as written (escaped) and
// without the leading "--".
export function stylesheetVariables(css) {
  return [...css.matchAll(/(?:^|[{;\s])--((?:\\[^]|[^\s:\\])+):/g)].map((m) => m[1]);
}

// The class names of every class attribute of an HTML text, in order.
export function renderedClasses(html) {
  return [...html.matchAll(/\sclass="([^"]*)"/g)].map((m) => m[1]);
}

const tsc = path.join(root, 'node_modules', 'typescript', 'bin', 'tsc');

// Runs tsc --noEmit --strict over the files with the given extra flags in
// `dir`; resolves to its output (empty when clean). It runs beside other
// work: a check of several design systems takes seconds.
export function typeCheck(dir, files, flags = []) {
  const args = [tsc, '--noEmit', '--strict', '--target', 'es2022', '--lib', 'es2022,dom', ...flags, ...files];
  return new Promise((resolve, reject) => {
    execFile(process.execPath, args, { cwd: dir, encoding: 'utf8', maxBuffer: 64 << 20 }, (error, stdout, stderr) => {
      if (error && typeof error.code !== 'number') reject(error);
      else resolve((stdout + stderr).trim());
    });
  });
}

// The generated TypeScript sources and declarations below a folder, relative
// to `dir`.
export function generatedTypeFiles(dir, folder = outdir) {
  const out = [];
  const walk = (d) => {
    for (const entry of fs.readdirSync(d, { withFileTypes: true })) {
      const full = path.join(d, entry.name);
      if (entry.isDirectory()) walk(full);
      else if (/\.(ts|tsx|mts)$/.test(entry.name)) out.push(path.relative(dir, full));
    }
  };
  walk(path.join(dir, folder));
  return out.sort();
}
