// Texts from source files and the configuration reach the stylesheet as CSS
// that stays what it says however the page loads it: a url( stays one token,
// a property name stays one identifier, nothing ends an inline <style>
// element, and what is left out is reported.
import assert from 'node:assert/strict';
import test from 'node:test';

import { compilerFor, cssImport } from './compiler_support.mjs';

const unsafe = (out) => out.diagnostics.filter((d) => d.code === 'unsafe_css_text').map((d) => d.message);

function sheetOf({ config = {}, source }) {
  const compiler = compilerFor(config);
  if (source) compiler.parseFileSource('/src/a.tsx', `${cssImport}${source}\n`);
  return { pretty: compiler.compile(), minified: compiler.compile({ minify: true }) };
}

test('a url( that CSS would not read as one token is left out and reported on every route', () => {
  const cases = [
    { name: 'value', source: 'css({ backgroundImage: "url(/*) ;} body{color:red} .z{--q: */)" })' },
    { name: 'value, nested url', source: `css({ backgroundImage: "url(url(a'b) ')x)" })` },
    { name: 'keyframes stop', config: { theme: { keyframes: { spin: { [`url(x"y) ")x`]: { opacity: 1 } } } } },
      source: "css({ animation: 'spin' })" },
    { name: 'condition', config: { conditions: { odd: "@media url(a'b) ')x" } }, source: "css({ _odd: { color: 'red' } })" },
    { name: 'globalCss key', config: { globalCss: { "url(a'b) ')x": { color: 'red' } } } },
    { name: 'token value', config: { theme: { tokens: { assets: { bg: { value: "url(x'y) ')x" } } } } } },
    { name: 'globalVars', config: { globalVars: { '--bg': 'url(a b)' } } },
  ];
  for (const c of cases) {
    const { pretty, minified } = sheetOf(c);
    assert.equal(unsafe(pretty).length, 1, `${c.name}: ${JSON.stringify(pretty.diagnostics)}`);
    assert.match(unsafe(pretty)[0], /has a `url\(` that CSS would not read as one token/, c.name);
    for (const css of [pretty.css, minified.css]) {
      assert.doesNotMatch(css, /url\((url|x|a b|\/\*)/, `${c.name}: ${css}`);
      assert.doesNotMatch(css, /body\s*\{/, `${c.name}: ${css}`);
    }
  }
});

test('a property name is written as the identifier that names it on every route', () => {
  const names = ["--a'b\nc'", '--a:', '--a b;}', '--a</style>'];
  const written = ["--a\\'b\\a c\\'", '--a\\:', '--a\\ b\\;\\}', '--a\\<\\/style\\>'];
  const routes = (name) => [
    { name: 'css()', source: `css({ ${JSON.stringify(name)}: 'v' })` },
    { name: 'recipe base', source: `import { cva } from 'doduda-vezovi/css';\ncva({ base: { ${JSON.stringify(name)}: 'v' } })` },
    { name: 'staticCss.css', config: { staticCss: { css: [{ properties: { [name]: ['v'] } }] } } },
    { name: 'globalVars', config: { globalVars: { [name]: 'v' } } },
    { name: 'globalCss', config: { globalCss: { '.g': { [name]: 'v' } } } },
  ];
  names.forEach((name, i) => {
    for (const route of routes(name)) {
      const { pretty, minified } = sheetOf(route);
      const label = `${route.name} ${JSON.stringify(name)}`;
      assert.deepEqual(unsafe(pretty), [], label);
      assert.ok(pretty.css.includes(`  ${written[i]}: v;\n`), `${label}: ${pretty.css}`);
      assert.ok(minified.css.includes(`${written[i]}:v;`), `${label}: ${minified.css}`);
    }
  });
});

test('nothing in the sheet ends a <style> element it is inlined in', () => {
  const cases = [
    // Inside a string "<" is written as its code point: the same text for CSS.
    { source: `css({ content: '"</style><script>document.title=1</script>"' })`,
      has: '"\\3c /style>\\3c script>document.title=1\\3c /script>"' },
    { source: `css({ '[title="</style>"] &': { color: 'red' } })`, has: '[title="\\3c /style>"]' },
    { config: { themes: { '</style>': { tokens: { colors: { red: { value: '#a00' } } } } }, staticCss: { themes: ['</style>'] } },
      has: '[data-korvo-theme="\\3c /style>"]' },
    // Elsewhere it is left out and reported.
    { source: "css({ '--x': 'a</style>' })", refused: ['value'] },
    { config: { conditions: { odd: '@media (x</STYLE>)' } }, source: "css({ _odd: { color: 'red' } })", refused: ['condition'] },
    { config: { theme: { keyframes: { 'a</style>': { to: { opacity: 1 } } } } }, source: "css({ animation: 'a</style>' })",
      refused: ['keyframes name', 'value'] },
    { config: { cssVarRoot: ':root</style>' }, refused: ['cssVarRoot'] },
    { config: { globalFontface: { 'F</style>': { src: 'url(a.woff)' } } }, refused: ['font family'] },
  ];
  for (const c of cases) {
    const { pretty, minified } = sheetOf(c);
    const label = JSON.stringify(c);
    for (const css of [pretty.css, minified.css]) assert.doesNotMatch(css, /<\/style/i, `${label}: ${css}`);
    if (c.has) assert.ok(pretty.css.includes(c.has), `${label}: ${pretty.css}`);
    const messages = unsafe(pretty);
    assert.deepEqual(messages.map((m) => m.split(' `')[0]), (c.refused ?? []).map((what) => `The ${what}`), label);
    for (const m of messages) assert.match(m, /holds `<\/style` outside a string/, label);
  }
});

test('a nested selector whose & follows an open quote or comment is reported, as its siblings are', () => {
  for (const key of ["x' &", 'x/* &', "&:is(a'"]) {
    const { pretty } = sheetOf({ source: `css({ ${JSON.stringify(key)}: { color: 'red' }, color: 'blue' })` });
    assert.match(pretty.css, /\.color_blue \{/, key);
    assert.doesNotMatch(pretty.css, /color_red/, key);
    assert.deepEqual(unsafe(pretty).map((m) => m.split(' has ')[0]), [`The condition \`${key}\``], key);
  }
});

test('a backslash before CR LF inside a CSS string is one line continuation, kept whole', () => {
  const cases = [
    { source: `css({ content: '"a\\\\\\r\\nb"' })`, has: 'content: "a\\\r\nb";' },
    { config: { globalCss: { '.g': { content: "'a\\\r\nb'" } } }, has: "content: 'a\\\r\nb';" },
  ];
  for (const c of cases) {
    const { pretty } = sheetOf(c);
    assert.ok(pretty.css.includes(c.has), pretty.css);
    assert.ok(!pretty.css.includes('\\\r\\a '), pretty.css);
  }
});
