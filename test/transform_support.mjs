// The design system of the source-transform tests, a compiler for it, a
// project folder on disk for the tests that read other modules, and the
// generated runtime with a way to run modules over it.
import { createRequire } from 'node:module';

import esbuild from 'esbuild';

import { importGenerated } from './artifact_support.mjs';
import { importMap, project } from './compiler_support.mjs';
import { korvo } from './support.mjs';

export { importMap };

export function config(extra = {}) {
  return {
    cwd: '/app',
    include: ['src/**/*.{ts,tsx}'],
    outdir: 'doduda-vezovi',
    jsxFramework: 'react',
    importMap,
    conditions: { hover: '&:hover' },
    utilities: {
      padding: { values: 'spacing', shorthand: 'p' },
      margin: { values: 'spacing', shorthand: 'm' },
      color: { values: 'colors' },
      backgroundColor: { values: 'colors', shorthand: 'bg' },
    },
    patterns: { stack: { properties: { gap: { type: 'token', value: 'spacing' } }, defaultValues: { gap: '2' }, jsx: ['Stack'] } },
    theme: {
      breakpoints: { md: '48rem' },
      tokens: {
        colors: { red: { value: '#f00' }, blue: { value: '#00f' }, gray: { value: '#888' } },
        spacing: { 1: { value: '4px' }, 2: { value: '8px' }, 4: { value: '16px' } },
      },
      recipes: {
        button: {
          className: 'button', jsx: ['Button'], base: { color: 'red' },
          variants: { size: { sm: { p: '1' }, lg: { p: '4' } }, tone: { solid: { bg: 'blue' }, ghost: { bg: 'gray' } } },
          defaultVariants: { size: 'sm' },
        },
      },
    },
    ...extra,
  };
}

export function compilerFor(extra, options, callbacks) {
  return korvo.Compiler.fromConfig(JSON.stringify(config(extra)), options, callbacks);
}

// A fresh folder holding the files (relative path -> text), removed at exit.
export const projectDir = project;

export const cssImport = "import { css } from 'doduda-vezovi/css';\n";

// The generated runtime under `dir` (written by writeArtifacts() with
// outExtension mjs and forced import extensions), by the names user code
// imports it under, with React beside it.
export async function generatedRuntime(dir) {
  const require = createRequire(import.meta.url);
  const modules = { react: require('react'), 'react/jsx-runtime': require('react/jsx-runtime') };
  for (const stem of ['css', 'patterns', 'recipes', 'jsx', 'tokens']) {
    modules[`doduda-vezovi/${stem}`] = await importGenerated(dir, `${stem}/index`);
  }
  return modules;
}

// What rewritten code imports from the helper module, over the generated
// runtime: the class joiner, and recipe wrappers that only add a recipe's
// metadata or memoise it.
export function transformHelpers(runtime) {
  return {
    cx: runtime['doduda-vezovi/css'].cx,
    attachRecipe: (fn, cfg, variantKeys, variantMap) => Object.assign(fn, { config: cfg, variantKeys, variantMap }),
    memoRecipe: (fn) => fn,
  };
}

// Runs a TSX module as CommonJS over `modules` and returns its exports.
export function evaluateModule(modules, name, code) {
  const js = esbuild.transformSync(code, { loader: 'tsx', format: 'cjs', jsx: 'automatic', sourcefile: name }).code;
  const module = { exports: {} };
  new Function('require', 'module', 'exports', js)((id) => {
    if (!(id in modules)) throw new Error(`${name}: unexpected import of ${id}`);
    return modules[id];
  }, module, module.exports);
  return module.exports;
}

// Every combination of the parameters: { a: [true, false], t: ['x', undefined] }
// gives four objects.
export function choices(params) {
  let out = [{}];
  for (const [key, values] of Object.entries(params)) {
    out = out.flatMap((c) => values.map((v) => ({ ...c, [key]: v })));
  }
  return out;
}

// A seeded generator of numbers in [0, 1), the same sequence every run.
export function seededRandom(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
