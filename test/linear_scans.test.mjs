// Source files a user does not shape by hand (minified bundles, generated
// components, long documents) are read in time linear in their size: each
// shape below, at n and at 4n, takes less than six times as long at 4n.
import assert from 'node:assert/strict';
import test from 'node:test';

import { inBoundedProcess } from './support.mjs';

test('every scan of a source file stays linear in its size', () => {
  // Each took 12 to 20 times as long at 4n before.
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
    const parse = (path, source, extra) => () => { const c = compiler(extra); return () => c.parseFileSource(path, source); };
    const extract = (path, source) => () => () => korvo.extract(path, source, matchers);
    const shapes = [
      // A minified file: every diagnostic placed on one long line.
      ['calls on one line', 1000, (n) => parse('/a.tsx', head + range(n, () => 'css({ _u: { color: "red" } });'))],
      ['unknown conditions', 1000, (n) => parse('/a.tsx', head + 'css({' + range(n, (i) => '_u' + i + ': { color: "red" },') + '});')],
      ['long condition names', 250, (n) => parse('/a.tsx', head + 'css({' + range(10, (i) => '_' + 'b'.repeat(n) + 'x' + i + ': 1,') + '});',
        { conditions: Object.fromEntries(range(10, (i) => ' ' + 'b'.repeat(n) + i).split(' ').slice(1).map((k) => [k, '&:is(.' + k + ')'])) })],
      ['MDX export of unclosed braces', 1000, (n) => parse('/a.mdx', 'export const a = ' + '{'.repeat(n))],
      ['MDX import of unclosed braces', 1000, (n) => parse('/a.mdx', 'import ' + '{'.repeat(n))],
      ['MDX elements with unclosed braces', 500, (n) => parse('/a.mdx', 'export const a = ' + '<a {'.repeat(n))],
      ['JSX object spreads', 1000, (n) => extract('/a.tsx', head + 'export const A = () => <Box ' + range(n, (i) => '{...{ k' + i + ': 1 }} ') + '/>;')],
      ['JSX attributes', 1000, (n) => extract('/a.tsx', head + 'export const A = () => <Box ' + range(n, (i) => 'a' + i + '="1" ') + '/>;')],
      ['JSX attributes after a choice', 1000, (n) => extract('/a.tsx', head + 'export const A = () => <Box {...(c ? { color: "red" } : {})} ' +
        range(n, (i) => 'a' + i + '="1" ') + '/>;')],
      ['object spreads', 1000, (n) => extract('/a.tsx', head + 'css({' + range(n, (i) => '...{ k' + i + ': 1 },') + '});')],
      ['Vue element attributes', 1000, (n) => extract('/a.vue', "<script setup>import { Box } from 'doduda-vezovi/jsx'</script>\\n<template><Box " +
        range(n, (i) => 'a' + i + '="1" ') + '/></template>')],
      ['object pattern', 1000, (n) => extract('/a.tsx', head + 'const {' + range(n, (i) => 'k' + i + ',') + '} = {' + range(n, (i) => 'k' + i + ': ' + i + ',') +
        '};\\ncss({ zIndex: k' + (n - 1) + ' });')],
    ];
    const best = (prepare) => {
      let least = Infinity;
      for (let i = 0; i < 5; i++) {
        const work = prepare();
        const start = cpuMs();
        work();
        least = Math.min(least, cpuMs() - start);
      }
      return least;
    };
    const rows = [];
    for (const [name, n, make] of shapes) {
      const small = make(n), large = make(4 * n);
      small()();
      large()();
      rows.push([name, best(small), best(large)]);
    }
    console.log(JSON.stringify(rows));
  `, { seconds: 120 });
  const slow = rows.filter(([, small, large]) => large >= 6 * Math.max(small, 1));
  assert.deepEqual(slow.map(([name, small, large]) => `${name}: ${small.toFixed(1)} ms at n, ${large.toFixed(1)} ms at 4n`), []);
});
