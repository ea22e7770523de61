'use strict';
// `node bench/module_extract.js`: extraction through the module on a generated
// app of 2,000 TSX components (the same text as bench/extract_bench.cc), so that
// the cost of the boundary (reading arguments, building settings, converting
// results) shows beside the C++ figure. Prints one line per case: median ms
// per pass over the app, MB/s and files/s.
const korvo = require('../index.js');

const kComponents = 2000;

function component(i) {
  const n = String(i);
  const next = String((i + 1) % kComponents);
  return [
    "import { useState, useMemo } from 'react';",
    "import { css, cva, cx } from '../../doduda-vezovi/css';",
    "import { Box, Stack, styled } from '../../doduda-vezovi/jsx';",
    "import { button } from '../../doduda-vezovi/recipes';",
    `import { Item${next} } from './Item${next}';`,
    "import type { Theme } from '../types';",
    '',
    `const card${n} = cva({`,
    `  base: { display: 'flex', padding: '${i % 8}', borderRadius: 'md' },`,
    `  variants: { tone: { neutral: { bg: 'gray.50' }, accent: { bg: 'blue.${100 * (1 + (i % 9))}' } } },`,
    '});',
    '',
    "const Title = styled('h2', { base: { fontSize: 'xl', fontWeight: 'bold' } });",
    '',
    `export interface Props${n} {`,
    '  title: string;',
    '  items: string[];',
    "  tone?: 'neutral' | 'accent';",
    '  theme?: Theme;',
    '}',
    '',
    `export function Component${n}({ title, items, tone = 'neutral' }: Props${n}) {`,
    '  const [open, setOpen] = useState(false);',
    '  const sorted = useMemo(() => [...items].sort((a, b) => a.localeCompare(b)), [items]);',
    "  const header = css({ color: open ? 'red.500' : 'gray.700', _hover: { color: 'blue.600' }, md: { px: '4' } });",
    '  return (',
    `    <Box className={cx(card${n}({ tone }), header)} p="${i % 6}" bg="white" onClick={() => setOpen(!open)}>`,
    '      <Title>{title}</Title>',
    "      <Stack gap=\"2\" direction={open ? 'column' : 'row'}>",
    '        {sorted.map((item, index) => (',
    "          <Box key={item} color={index % 2 ? 'gray.600' : 'gray.800'} fontSize=\"sm\">",
    "            <span className={button({ size: 'sm' })}>{item}</span>",
    '          </Box>',
    '        ))}',
    '      </Stack>',
    `      {open && <Item${next} title={\`\${title} / ${n}\`} items={items.slice(1)} />}`,
    '      <styled.footer mt="4" borderTopWidth="1px" css={{ opacity: 0.8 }}>',
    '        <a href="#top" aria-label="Back to top">Top</a>',
    '      </styled.footer>',
    '    </Box>',
    '  );',
    '}',
    '',
    `export default Component${n};`,
    '',
  ].join('\n');
}

const files = Array.from({ length: kComponents }, (_, i) => [`src/components/Item${i}.tsx`, component(i)]);
const bytes = files.reduce((sum, [, text]) => sum + Buffer.byteLength(text), 0);

const matchers = {
  css: { modules: ['doduda-vezovi/css'], names: ['css', 'cva', 'cx', 'sva'] },
  recipe: { modules: ['doduda-vezovi/recipes'] },
  pattern: { modules: ['doduda-vezovi/patterns'] },
  jsx: { modules: ['doduda-vezovi/jsx'] },
  tokens: { modules: ['doduda-vezovi/tokens'] },
  jsxFramework: 'react',
};
const values = {};
const vars = {};
for (let i = 0; i < 2000; i++) {
  values[`colors.c${i}.500`] = `#${(i * 2654435761 >>> 8).toString(16).padStart(6, '0').slice(0, 6)}`;
  vars[`colors.c${i}.500`] = `var(--colors-c${i}-500)`;
}
const withTokens = { ...matchers, tokenDictionary: { values, vars } };

function measure(name, pass, rounds = 7) {
  pass();  // warm-up
  const times = [];
  let found = 0;
  for (let r = 0; r < rounds; r++) {
    const start = process.hrtime.bigint();
    found = pass();
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  times.sort((a, b) => a - b);
  const ms = times[Math.floor(times.length / 2)];
  console.log(
    `${name.padEnd(44)} ${ms.toFixed(1).padStart(8)} ms  ${(bytes / 1048576 / (ms / 1000)).toFixed(1).padStart(6)} MB/s  ` +
      `${Math.round(kComponents / (ms / 1000)).toString().padStart(7)} files/s  (${found} usages)`,
  );
}

const count = (r) => r.calls.length + r.jsx.length;

console.log(`${kComponents} files, ${(bytes / 1048576).toFixed(2)} MB`);
measure('extract (settings per call)', () => files.reduce((n, [p, t]) => n + count(korvo.extract(p, t, matchers)), 0));
const extractor = new korvo.Extractor(matchers);
measure('Extractor.extract (settings once)', () => files.reduce((n, [p, t]) => n + count(extractor.extract(p, t)), 0));
measure('extractDebug', () => files.reduce((n, [p, t]) => n + count(korvo.extractDebug(p, t, matchers)), 0));
measure('scanImports + matchImports', () =>
  files.reduce((n, [p, t]) => n + korvo.matchImports(korvo.scanImports(p, t), matchers).length, 0));
measure('extract, 2,000 tokens rebuilt per call', () =>
  files.reduce((n, [p, t]) => n + count(korvo.extract(p, t, withTokens)), 0), 3);
const tokenExtractor = new korvo.Extractor(withTokens);
measure('Extractor.extract, 2,000 tokens built once', () =>
  files.reduce((n, [p, t]) => n + count(tokenExtractor.extract(p, t)), 0));
