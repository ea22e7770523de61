// The design system of the source-transform tests, a compiler for it, and a
// project folder on disk for the tests that read other modules.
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
