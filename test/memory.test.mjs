import { test } from 'node:test';
import assert from 'node:assert/strict';
import { inFreshProcess } from './support.mjs';

// Each round extracts 1,000 distinct files of about 17 KB; keeping anything of
// a call (its source, its result, its settings) would grow by 17 MB a round.
// The allocator itself settles in steps of about 4 MB over the first three or
// four rounds, so those are not measured.
test('extract on thousands of files keeps the process memory flat', () => {
  const { value } = inFreshProcess(`
    const m = {
      css: { modules: ['doduda-vezovi/css'] }, recipe: { modules: ['doduda-vezovi/recipes'] },
      pattern: { modules: ['doduda-vezovi/patterns'] }, jsx: { modules: ['doduda-vezovi/jsx'] },
      tokens: { modules: ['doduda-vezovi/tokens'] }, jsxFramework: 'react',
      tokenDictionary: { values: Object.fromEntries(Array.from({ length: 200 }, (_, i) => ['colors.c' + i, '#' + i])), vars: {} },
    };
    const body = Array.from({ length: 150 }, (_, i) =>
      'export const C' + i + ' = () => <Box color="red.' + i + '" p={' + i + '} css={{ margin: ' + i + ' }}><styled.span mx="2" /></Box>;').join('\\n');
    const file = (i) => 'import { Box, styled } from "doduda-vezovi/jsx";\\nimport { css } from "doduda-vezovi/css";\\n// file ' + i + '\\n' + body + '\\nexport const x = css({ color: "blue" });\\nconst broken = (;';
    const round = (start) => {
      let found = 0;
      for (let i = start; i < start + 1000; i++) {
        found += korvo.extract('src/f' + i + '.tsx', file(i), m).jsx.length;
        if (i % 100 === 0) new korvo.Extractor(m).extract('x.tsx', file(i));
      }
      return found;
    };
    // Finalizers of collected instances run once the event loop turns.
    const settle = async () => {
      global.gc();
      await new Promise((r) => setImmediate(r));
      await new Promise((r) => setImmediate(r));
      global.gc();
      return process.memoryUsage().rss;
    };
    (async () => {
      const found = round(0);
      for (let start = 1000; start < 4000; start += 1000) round(start);
      const before = await settle();
      round(4000);
      await settle();
      round(5000);
      const after = await settle();
      console.log(JSON.stringify({ found, grewMb: (after - before) / 1048576, length: file(0).length }));
    })();
  `, { args: ['--expose-gc'] });
  console.log(`memory grew by ${value.grewMb.toFixed(2)} MB`);
  assert.ok(value.length > 15000, 'files are large enough to show a leak');
  assert.ok(value.found >= 1000, 'the files yield JSX usages');
  assert.ok(value.grewMb < 10, `memory grew by ${value.grewMb.toFixed(1)} MB over 2,000 extractions after warming up`);
});
