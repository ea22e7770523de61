// Source files a user does not shape by hand (minified bundles, generated
// components, long documents) are read in time linear in their size. Each
// shape is timed at n and at 16n in processor time, the least of several
// runs: linear work grows about 16 times, up to 50 on a loaded machine, where
// the larger input misses the cache more; quadratic work about 256 times. The
// line sits at 100, twice from either.
import assert from 'node:assert/strict';
import test from 'node:test';

import { inBoundedProcess } from './support.mjs';

test('every scan of a source file stays linear in its size', () => {
  // Each took 12 to 20 times as long at 4n before, 190 to 250 times at 16n.
  const rows = inBoundedProcess(`
    const matchers = { css: { modules: ['doduda-vezovi/css'] }, recipe: { modules: ['doduda-vezovi/recipes'] },
      pattern: { modules: ['doduda-vezovi/patterns'] }, jsx: { modules: ['doduda-vezovi/jsx'] },
      tokens: { modules: ['doduda-vezovi/tokens'] }, jsxFramework: 'react' };
    const head = "import { css } from 'doduda-vezovi/css'; import { Box } from 'doduda-vezovi/jsx';\\n";
    const range = (n, f) => Array.from({ length: n }, (_, i) => f(i)).join('');
    const compiler = (extra = {}) => korvo.Compiler.fromConfig(JSON.stringify({ jsxFramework: 'react',
      importMap: { css: ['doduda-vezovi/css'], jsx: ['doduda-vezovi/jsx'] }, ...extra }));
    // Each shape gives, for a size, what prepares the work to time: a compiler
    // answers a text it has parsed from its cache, so each run gets its own.
    // The sizes make n take a few milliseconds and 16n tens of them.
    const parse = (path, source, extra) => () => { const c = compiler(extra); return () => c.parseFileSource(path, source); };
    const extract = (path, source) => () => () => korvo.extract(path, source, matchers);
    const shapes = [
      // A minified file: every diagnostic placed on one long line.
      ['calls on one line', 1000, (n) => parse('/a.tsx', head + range(n, () => 'css({ _u: { color: "red" } });'))],
      ['unknown conditions', 1000, (n) => parse('/a.tsx', head + 'css({' + range(n, (i) => '_u' + i + ': { color: "red" },') + '});')],
      ['long condition names', 1000, (n) => parse('/a.tsx', head + 'css({' + range(10, (i) => '_' + 'b'.repeat(n) + 'x' + i + ': 1,') + '});',
        { conditions: Object.fromEntries(range(10, (i) => ' ' + 'b'.repeat(n) + i).split(' ').slice(1).map((k) => [k, '&:is(.' + k + ')'])) })],
      ['MDX export of unclosed braces', 8000, (n) => parse('/a.mdx', 'export const a = ' + '{'.repeat(n))],
      ['MDX import of unclosed braces', 8000, (n) => parse('/a.mdx', 'import ' + '{'.repeat(n))],
      ['MDX elements with unclosed braces', 4000, (n) => parse('/a.mdx', 'export const a = ' + '<a {'.repeat(n))],
      ['JSX object spreads', 2000, (n) => extract('/a.tsx', head + 'export const A = () => <Box ' + range(n, (i) => '{...{ k' + i + ': 1 }} ') + '/>;')],
      ['JSX attributes', 2000, (n) => extract('/a.tsx', head + 'export const A = () => <Box ' + range(n, (i) => 'a' + i + '="1" ') + '/>;')],
      ['JSX attributes after a choice', 2000, (n) => extract('/a.tsx', head + 'export const A = () => <Box {...(c ? { color: "red" } : {})} ' +
        range(n, (i) => 'a' + i + '="1" ') + '/>;')],
      ['object spreads', 2000, (n) => extract('/a.tsx', head + 'css({' + range(n, (i) => '...{ k' + i + ': 1 },') + '});')],
      ['Vue element attributes', 2000, (n) => extract('/a.vue', "<script setup>import { Box } from 'doduda-vezovi/jsx'</script>\\n<template><Box " +
        range(n, (i) => 'a' + i + '="1" ') + '/></template>')],
      ['object pattern', 2000, (n) => extract('/a.tsx', head + 'const {' + range(n, (i) => 'k' + i + ',') + '} = {' + range(n, (i) => 'k' + i + ': ' + i + ',') +
        '};\\ncss({ zIndex: k' + (n - 1) + ' });')],
    ];
    const once = (prepare) => {
      const work = prepare();
      const start = cpuMs();
      work();
      return cpuMs() - start;
    };
    // A run at 16n stretched by the machine's load is run again, up to three
    // times; a quadratic shape stays over the line in every run.
    const rows = [];
    for (const [name, n, make] of shapes) {
      const small = make(n), large = make(16 * n);
      small()();
      large()();
      let least = Infinity, most = Infinity;
      for (let i = 0; i < 5; i++) least = Math.min(least, once(small));
      for (let i = 0; i < 3 && most >= 100 * Math.max(least, 1); i++) most = Math.min(most, once(large));
      rows.push([name, least, most]);
    }
    console.log(JSON.stringify(rows));
  `, { seconds: 300 });
  const slow = rows.filter(([, small, large]) => large >= 100 * Math.max(small, 1));
  assert.deepEqual(slow.map(([name, small, large]) => `${name}: ${small.toFixed(1)} ms at n, ${large.toFixed(1)} ms at 16n`), []);
});
