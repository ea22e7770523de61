// The generated runtime names classes and CSS variables exactly as the
// stylesheet does: its toHash, toCssVar and class-name builder against
// compile(), with hashing on and off and with prefixes that need escaping.
import assert from 'node:assert/strict';
import test from 'node:test';

import { importGenerated, stylesheetClasses, stylesheetVariables, writeArtifacts } from './artifact_support.mjs';
import { korvo } from './support.mjs';

// Texts for the hash: ASCII, Latin and CJK letters, and characters outside
// the basic plane (two UTF-16 units each).
const kTexts = ['red', 'a b', '"quoted"', 'Zürich', '日本語', '😀', 'x𝒳y', '\u{10FFFF}', 'é😀é'];

const kTokens = {
  colors: {
    red: { value: '#f00' },
    primaryDark: { value: '#123' },
    'dark"blue': { value: '#00f' },
    'back\\slash': { value: '#0f0' },
    grün: { value: '#0a0' },
    '🎨': { value: '#abc' },
  },
  spacing: { 1: { value: '4px' }, '1.5': { value: '6px' } },
};

const kStyles = [
  { color: 'red' },
  { color: 'red !important' },
  { color: 'primaryDark', _hover: { color: 'red !important' } },
  { md: { padding: '1.5' }, padding: ['1', '1.5'] },
  { color: { base: 'grün', _hover: '🎨' } },
  { _dark: { _hover: { margin: '1px 2px !important' } } },
  ...kTexts.map((text) => ({ content: JSON.stringify(text) })),
  { fontFamily: 'x𝒳y Sans' },
];

function configFor(extra) {
  return {
    include: ['src/**/*.ts'],
    outExtension: 'mjs',
    forceImportExtension: true,
    importMap: { css: ['kit/css'] },
    conditions: { hover: '&:hover', dark: '[data-theme=dark] &' },
    theme: { breakpoints: { md: '768px' }, tokens: kTokens },
    utilities: {
      color: { values: 'colors' },
      padding: { values: 'spacing', shorthand: 'p' },
      margin: {},
      content: {},
      fontFamily: {},
    },
    ...extra,
  };
}

function compiled(config) {
  const source = `import { css } from 'kit/css';\n${kStyles.map((s, i) => `export const s${i} = css(${JSON.stringify(s)});`).join('\n')}\n`;
  return korvo.compile({ files: [{ path: '/virtual/src/a.ts', content: source }], config, cwd: '/virtual' });
}

// Hash and prefix settings, with prefixes holding a quote and a backslash.
const kNamings = [
  {},
  { hash: true },
  { prefix: 'kv' },
  { prefix: 'kv', hash: true },
  { prefix: 'k"v\\x' },
  { prefix: 'k\\v', hash: true },
  { prefix: { className: 'c"1', cssVar: 'v\\"2' }, hash: { className: true, cssVar: false } },
  { prefix: { cssVar: 'v' }, hash: { cssVar: true } },
];

for (const naming of kNamings) {
  test(`runtime names equal the stylesheet's for ${JSON.stringify(naming)}`, async () => {
    const config = configFor(naming);
    const { dir, compiler } = writeArtifacts(config);
    const { css } = await importGenerated(dir, 'css/index');
    const { toCssVar, toHash } = await importGenerated(dir, 'helpers');
    const sheet = compiled(config);
    assert.deepEqual(sheet.diagnostics, []);

    // Every class the runtime names is defined, and each defined class is
    // named by one of the styles: nothing is lost either way.
    const defined = stylesheetClasses(sheet.css);
    const named = new Set();
    for (const style of kStyles) {
      for (const name of css(style).split(' ')) {
        assert.ok(defined.includes(name), `${name} of ${JSON.stringify(style)} is not among ${defined.join(' ')}`);
        named.add(name);
      }
    }
    assert.deepEqual([...named].sort(), defined);

    // The variable of every token, as the dictionary and the stylesheet write
    // it. (A path cannot tell a dot inside a token's name from one between
    // names, so "1.5" is left to the token module's own table.)
    const { vars } = compiler.tokenDictionary();
    const declared = stylesheetVariables(sheet.css);
    for (const [category, tokens] of Object.entries(kTokens)) {
      for (const name of Object.keys(tokens).filter((n) => !n.includes('.'))) {
        const tokenPath = `${category}.${name}`;
        const variable = toCssVar(tokenPath);
        assert.equal(variable, vars[tokenPath], tokenPath);
        assert.ok(declared.includes(variable.slice('var(--'.length, -1)), `${variable} not declared among ${declared}`);
      }
    }

    if (naming.hash === true) {
      // A hashed class name is the hash of the class name it replaces.
      const prefix = typeof naming.prefix === 'string' ? `${naming.prefix}-` : '';
      for (const text of kTexts) {
        const hashed = prefix + toHash(`content_${JSON.stringify(text).replaceAll(' ', '_')}`);
        assert.ok(defined.includes(hashed), `${text}: ${hashed}`);
      }
    }
  });
}

test('a prefix with a quote under hashing names the variables the dictionary holds', async () => {
  // The stylesheet leaves such variables out (a quote of their own would
  // break it) and says so; the runtime still names them as the dictionary does.
  const config = configFor({ prefix: 'k"v', hash: true });
  const { dir, compiler } = writeArtifacts(config);
  const { toCssVar } = await importGenerated(dir, 'helpers');
  const { vars } = compiler.tokenDictionary();
  for (const tokenPath of ['colors.red', 'colors.dark"blue', 'colors.🎨']) assert.equal(toCssVar(tokenPath), vars[tokenPath]);
  assert.ok(compiled(config).diagnostics.some((d) => d.code === 'unsafe_css_text'));
});
