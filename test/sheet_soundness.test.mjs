// Whatever the styles hold, the stylesheet is CSS that a real parser reads
// without a warning into exactly the rules the styles asked for, and so does a
// browser, whether a page inlines the sheet in a <style> element or links it;
// its size stays bounded by what the styles hold.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import test from 'node:test';

import { findChromium, openChromium } from './chromium_support.mjs';
import { Compiler, compilerFor, cssImport } from './compiler_support.mjs';
import { inBoundedProcess } from './support.mjs';
import { seededRandom } from './transform_support.mjs';

const { transform } = createRequire(import.meta.url)('lightningcss');

const cssFunctions = "import { css, cva, keyframes } from 'doduda-vezovi/css';\n";

// A selector as text, enough for the selectors these tests write.
function selectorText(selector) {
  return selector.map((c) => {
    switch (c.type) {
      case 'class': return `.${c.name}`;
      case 'type': return c.name;
      case 'universal': return '*';
      case 'nesting': return '&';
      case 'combinator': return c.value === 'descendant' ? ' ' : ` ${c.value} `;
      case 'pseudo-class': return c.kind === 'is' || c.kind === 'where'
        ? `:${c.kind}(${c.selectors.map(selectorText).join(', ')})` : `:${c.kind}`;
      default: return `<${c.type}>`;
    }
  }).join('');
}

// What a browser reads: the style rules (selector list and declared properties,
// inside which at-rules), the keyframes, and every warning of the parser.
function read(css) {
  const rules = [];
  const keyframes = [];
  const { warnings } = transform({
    filename: 'a.css',
    code: Buffer.from(css),
    errorRecovery: true,
    visitor: {
      Rule: {
        style(rule) {
          const declared = [...rule.value.declarations.declarations, ...rule.value.declarations.importantDeclarations];
          rules.push({
            selector: rule.value.selectors.map(selectorText).join(', '),
            properties: declared.map((d) => (d.property === 'custom' || d.property === 'unparsed'
              ? d.value.name ?? d.value.propertyId.property : d.property)),
          });
        },
        keyframes(rule) { keyframes.push(rule.value.name.value); },
      },
    },
  });
  return { rules, keyframes, warnings: warnings.map((w) => w.message) };
}

// No quoted string of the sheet holds a raw line break: a parser would end it there.
function rawBreakInString(css) {
  let quote = '';
  let comment = false;
  for (let i = 0; i < css.length; i++) {
    const c = css[i];
    if (comment) {
      if (c === '*' && css[i + 1] === '/') { comment = false; i++; }
    } else if (c === '\\') {
      // An escape: one character, or up to six hex digits and the one white space that ends them;
      // before CR LF, a line continuation of both.
      const hex = /^([0-9a-fA-F]{1,6}(\r\n|[ \t\n\r\f])?|\r\n)/.exec(css.slice(i + 1, i + 9));
      i += hex ? hex[0].length : 1;
    } else if (quote) {
      if (c === quote) quote = '';
      else if (c === '\n' || c === '\r' || c === '\f') return i;
    } else if (c === '"' || c === "'") {
      quote = c;
    } else if (c === '/' && css[i + 1] === '*') {
      comment = true;
      i++;
    }
  }
  return -1;
}

const unsafe = (diagnostics) => diagnostics.filter((d) => d.code === 'unsafe_css_text');

// Blank once its token references ("{path}", which a blank path makes empty) are read;
// where they are not read, their braces are refused anyway.
const isBlank = (value) => value.replace(/\{([^{}]*)\}/g, (_, path) => path.trim()).trim() === '';

// One value through every route that writes a style value into the sheet; each
// route says which rules (or keyframes) it means to add to the sheet of no value.
function routes(value) {
  const text = JSON.stringify(value);
  // A configuration is JSON read as UTF-8, which refuses a lone surrogate with an error of its own.
  const configured = value.replace(/[\ud800-\udfff]/g, '\ufffd');
  const recipes = { btn: { className: 'btn', base: { content: configured } } };
  return [
    { name: 'css()', source: `${cssImport}css({ content: ${text} });\n`, rule: /^\.content_/, atomic: true },
    { name: 'cva base', source: `${cssFunctions}cva({ base: { content: ${text} } });\n`, rule: /^\.content_/, atomic: true },
    { name: 'keyframes()', source: `${cssFunctions}keyframes({ from: { content: ${text} } });\n`, keyframe: true },
    // A neighbour after the value: a value that swallowed what follows would lose it.
    { name: 'globalCss', config: { globalCss: { '.g': { content: configured, color: 'red' } } }, rule: /^\.g$/ },
    { name: 'globalVars', config: { globalVars: { '--v': configured, '--w': 'w' } }, rule: /:root|:host/, property: '--v' },
    { name: 'configured keyframes', config: { theme: { keyframes: { spin: { from: { content: configured } } } } }, keyframe: true },
    { name: 'static CSS recipe', config: { theme: { recipes }, staticCss: { recipes: { btn: ['*'] } } }, rule: /^\.btn$/ },
    { name: 'restored build information', source: `${cssImport}css({ content: ${text} });\n`, restore: true, rule: /^\.content_/, atomic: true },
  ].map((route) => ({ property: 'content', ...route }));
}

function routeCompiler(route) {
  const { config = {} } = route;
  const compiler = compilerFor(config);
  if (route.source) compiler.parseFileSource('/src/a.tsx', route.source);
  if (!route.restore) return compiler;
  const warm = compilerFor(config);
  warm.applyBuildInfo('app', JSON.parse(JSON.stringify(compiler.serializeBuildInfo('1.0.0'))));
  return warm;
}

function compileRoute(route) {
  return routeCompiler(route).compile();
}

// The rules a sheet holds, the route's own atom class named alike whatever the value.
function shape(route, sheet) {
  return sheet.rules.map((r) => ({ ...r, selector: route.atomic && route.rule.test(r.selector) ? '<atom>' : r.selector }));
}

// The sheet of a plain value on the same route: what the sheet of any value must match,
// less the route's declaration when the value was refused.
function expected(route, refused) {
  const plain = read(compileRoute(routes('none').find((r) => r.name === route.name)).css);
  let rules = shape(route, plain);
  if (refused) {
    rules = rules.map((r) => (route.rule && route.rule.test(r.selector) || r.selector === '<atom>'
      ? { ...r, properties: r.properties.filter((p) => p !== route.property) } : r))
      .filter((r) => r.properties.length > 0);
  }
  return { rules, keyframes: plain.keyframes.length };
}

test('a line break inside a quoted value is written as its escape on every route, and ends nothing', () => {
  const value = "'a\n}body{color:red}.x{content:' \"b\r\fc\"";
  for (const route of routes(value)) {
    const out = compileRoute(route);
    assert.equal(rawBreakInString(out.css), -1, `${route.name}: a raw break inside a string`);
    // Token references ("{...}") are expanded only where style values are.
    assert.match(out.css, /'a\\a \}body\{?color:red\}?\.x\{content:'/, `${route.name}: ${out.css}`);
    assert.ok(out.css.includes('"b\\d \\c c"'), `${route.name}: ${out.css}`);
    const sheet = read(out.css);
    assert.deepEqual(sheet.warnings, [], route.name);
    assert.ok(!sheet.rules.some((r) => r.selector === 'body' || r.selector === '.x'), `${route.name} wrote a rule of its own`);
    assert.deepEqual(unsafe(out.diagnostics), [], route.name);
  }
});

test('an escape that already continues a string line is kept as written', () => {
  // In a CSS string a backslash before a line feed joins the lines.
  const out = compileRoute(routes("'a\\\nb'").find((r) => r.name === 'globalCss'));
  assert.ok(out.css.includes("content: 'a\\\nb';"), out.css);
  assert.deepEqual(read(out.css).warnings, []);
});

// A random text from the pieces that break CSS, JavaScript strings and HTML.
function randomValue(next) {
  const pieces = ["'", '"', '\n', '\r', '\r\n', '\f', '\\', '\\\\', '{', '}', ';', '</style>', '/*', '*/', '\0',
    '\ud800', '\udfff', ' ', 'a', '(', ')', '[', ']', '\\31 ', '\\a', 'url(', '}body{color:red}', ':', ',', '</style><script>',
    // What a url( holds is one token up to its ")", whatever a quote or "/*" would open elsewhere.
    'url(a', 'URL(', 'u\\72l(', 'url(/*)', '\\)', '\x01', "url(a'b) ')", '</STYLE', '\\</style', '<'];
  const parts = [];
  const count = 1 + Math.floor(next() * 7);
  for (let i = 0; i < count; i++) parts.push(pieces[Math.floor(next() * pieces.length)]);
  const inner = parts.join('');
  const shape = Math.floor(next() * 4);
  if (shape === 3) {
    // A url( whose quote, comment or bracket a lexer without url tokens would pair with what follows it.
    const [open, close] = [["'", "'"], ['"', '"'], ['/*', '*/'], ['(', ')']][Math.floor(next() * 4)];
    const word = () => ['', 'a', ' ', ';}', ' body{color:red} ', '</style>', ')', inner][Math.floor(next() * 8)];
    // A quote right after "url(" makes a url() function instead, whose modifiers lightningcss reads as faults.
    return `url(${open.length === 1 && open !== '(' ? 'a' : word()}${open}${word()})${word()}${close}${word()})`;
  }
  return shape === 0 ? inner : shape === 1 ? `'${inner.replaceAll("'", '')}'` : `"${inner.replaceAll('"', '')}" x`;
}


test('random style values through every route give a sheet that parses into exactly the rules meant', () => {
  const next = seededRandom(46);
  const names = ['css()', 'cva base', 'keyframes()', 'globalCss', 'globalVars', 'configured keyframes', 'static CSS recipe'];
  for (let i = 0; i < 280; i++) {
    const value = randomValue(next);
    const route = routes(value).find((r) => r.name === names[i % names.length]);
    const label = `case ${i} (${route.name}): ${JSON.stringify(value)}`;
    const out = compileRoute(route);
    const sheet = read(out.css);
    assert.deepEqual(sheet.warnings, [], label);
    assert.equal(rawBreakInString(out.css), -1, label);
    // The value is written in its own rule, or left out and reported; a blank one writes
    // nothing but for a custom property, which may hold white space alone.
    const blank = isBlank(value) && !route.property.startsWith('--');
    const want = expected(route, unsafe(out.diagnostics).length > 0 || blank);
    if (route.keyframe) {
      assert.equal(sheet.keyframes.length, want.keyframes, label);
    } else {
      assert.deepEqual(shape(route, sheet), want.rules, label);
    }
  }
});

test('nested "& + &" selectors stay bounded: one past 64 KiB is left out and reported, the rest written', () => {
  // Each level writes the selector around it twice: 20 levels made 312 MB, 22 ran out of memory.
  const sizes = inBoundedProcess(`
    const nested = (n) => { let s = { color: 'red' }; for (let i = 0; i < n; i++) s = { '& + &': s }; return s; };
    const importMap = { css: ['@sys/css'] };
    const out = {};
    for (const n of [8, 20, 22]) {
      const c = korvo.Compiler.fromConfig(JSON.stringify({ importMap }));
      c.parseFileSource('/app/a.ts', "import { css } from '@sys/css'\\ncss(" + JSON.stringify(nested(n)) + ");\\ncss({ color: 'blue' })\\n");
      const atoms = c.compile();
      const g = korvo.Compiler.fromConfig(JSON.stringify({ globalCss: { '.a': nested(n), '.b': { color: 'blue' } } })).compile();
      const report = (d) => d.filter((x) => x.code === 'unsafe_css_text').map((x) => ({ file: x.file ?? null, message: x.message }));
      out[n] = { atoms: atoms.css.length, global: g.css.length, blue: [atoms.css.includes('.color_blue {'), g.css.includes('.b {')],
        reports: [report(atoms.diagnostics), report(g.diagnostics)] };
    }
    console.log(JSON.stringify(out));
  `, { seconds: 30, megabytes: 1024 });
  // Eight levels are written whole.
  assert.deepEqual(sizes[8].reports, [[], []]);
  assert.ok(sizes[8].atoms > 30000 && sizes[8].global > 2000, JSON.stringify(sizes[8]));
  for (const n of [20, 22]) {
    assert.deepEqual(sizes[n].blue, [true, true], `${n} levels`);
    const [atoms, global] = sizes[n].reports;
    assert.equal(atoms.length, 1, JSON.stringify(atoms));
    assert.equal(atoms[0].file, '/app/a.ts');
    assert.match(atoms[0].message, /^The selector `:is\(:is\(.{40,}[^\\]…` grows past 65536 bytes, so its rules were left out\./);
    assert.equal(global.length, 1, JSON.stringify(global));
    assert.match(global[0].message, /^The selector `:is\(:is\(:is\(.*\.a \+ \.a.*…` grows past 65536 bytes/);
  }
  // Two more levels add nothing once the bound is met.
  assert.ok(sizes[22].atoms <= sizes[20].atoms && sizes[22].global <= sizes[20].global, JSON.stringify(sizes));
});

test('numbers without a CSS form are not static: no declaration, no class name, one warning', () => {
  const compiler = compilerFor();
  compiler.parseFileSource('/src/a.tsx', `${cssImport}css({ width: 1e999, color: 'red' });
css({ marginTop: 1e400 });
css({ zIndex: -1e400 });
const none = 1e999 - 1e999;
css({ height: none, opacity: 0.5, maxWidth: 1e308 * 10 });\n`);
  const out = compiler.compile();
  assert.doesNotMatch(out.css, /inf|NaN/i);
  assert.match(out.css, /\.color_red \{\n {4}color: var\(--colors-red\);/);
  assert.match(out.css, /\.opacity_0\\\.5 \{/);
  assert.deepEqual(
    out.diagnostics.map((d) => [d.code, d.file, d.location.start.line, d.message.split('`')[1]]),
    [['korvo_call_unextractable', '/src/a.tsx', 2, 'width: Infinity'],
      ['korvo_call_unextractable', '/src/a.tsx', 3, 'marginTop: Infinity'],
      ['korvo_call_unextractable', '/src/a.tsx', 4, 'zIndex: -Infinity'],
      ['korvo_call_unextractable', '/src/a.tsx', 6, 'height: NaN']],
  );
});

test('a selector ending in an escape keeps it: the pretty and the minified sheet hold the same rules', () => {
  const endings = ['\\ ', '\\\\', '\\\\\\ ', '\\31 ', '\\0000a9 ', '\\a ', '\\:', '\\,', '\\{', '\\"', "\\'", '\\!'];
  for (const end of endings) {
    const recipes = { btn: { className: `btn${end.replaceAll('\\', '')}`, base: { '.x &': { color: 'red' } } } };
    const config = {
      globalCss: { '.a': { [`.b${end}`]: { color: 'red' } }, [`.c${end}`]: { [`& .d${end}`]: { color: 'blue' } } },
      theme: { recipes },
      staticCss: { recipes: { btn: ['*'] } },
    };
    const compiler = compilerFor(config);
    const pretty = read(compiler.compile().css);
    const minified = read(compiler.compile({ minify: true }).css);
    const label = JSON.stringify(end);
    assert.deepEqual(pretty.warnings, [], label);
    assert.deepEqual(minified.warnings, [], label);
    assert.deepEqual(minified.rules, pretty.rules, label);
    const selectors = pretty.rules.map((r) => r.selector);
    for (const written of ['.a .b', '.c', '.x .btn']) {
      assert.ok(selectors.some((s) => s.startsWith(written)), `${label}: ${selectors}`);
    }
  }
});

// A random custom property name from the pieces that break CSS and HTML.
function randomName(next) {
  const pieces = ["'", '"', '\n', '\r\n', '\\', '{', '}', ';', ':', '</style>', '/*', '*/', '(', ')', ' ', 'a', 'B', '0',
    '-', '!', ',', '.', '\0', '\u00e9', 'url(', '[', '='];
  const parts = [];
  const count = Math.floor(next() * 6);
  for (let i = 0; i < count; i++) parts.push(pieces[Math.floor(next() * pieces.length)]);
  return `--${parts.join('')}`;
}

// One property name through every route that writes a property name into the sheet.
function nameRoutes(name) {
  const key = JSON.stringify(name);
  return [
    { name: 'css() name', source: `${cssImport}css({ ${key}: 'v', color: 'red' });\n`, atomic: true },
    { name: 'cva base name', source: `${cssFunctions}cva({ base: { ${key}: 'v' } });\n`, atomic: true },
    { name: 'globalCss name', config: { globalCss: { '.g': { [name]: 'v', color: 'red' } } } },
    { name: 'globalVars name', config: { globalVars: { [name]: 'v', '--w': 'w' } } },
    { name: 'staticCss.css name', config: { staticCss: { css: [{ properties: { [name]: ['v'] } }] } }, atomic: true },
  ].map((route) => ({ ...route, byName: true, property: name }));
}

// The value routes, and a token's value.
function valueRoutes(value) {
  const configured = value.replace(/[\ud800-\udfff]/g, '\ufffd');
  return [
    ...routes(value),
    { name: 'token value', config: { theme: { tokens: { sizes: { x: { value: configured }, y: { value: '1px' } } } } },
      rule: /:root|:host/, property: '--sizes-x' },
  ];
}

// One text in a selector or an at-rule prelude; the rules it makes carry `--mark`.
function selectorRoutes(text) {
  const configured = text.replace(/[\ud800-\udfff]/g, '\ufffd');
  const marked = `${cssImport}css({ _c: { '--mark': '1' } });\ncss({ color: 'red' });\n`;
  return [
    { name: 'globalCss key', config: { globalCss: { [`.g ${configured}`]: { '--mark': '1' }, '.h': { color: 'red' } } } },
    { name: 'condition', config: { conditions: { c: `${configured} &` } }, source: marked },
    { name: 'at-rule condition', config: { conditions: { c: `@media ${configured}` } }, source: marked, prelude: true },
  ].map((route) => ({ ...route, marked: true }));
}

// The name a browser reads from the identifier the sheet writes.
const cssomName = (name) => name.replaceAll('\0', '\ufffd');

// The rules a browser read, as compared with what was meant: the route's own
// declaration left out (a browser drops a value that is no value of its property,
// and keeps the rest of the rule), its atom class named alike; `refused` drops the
// rules that held nothing else.
function judged(route, rules, own, refused = false) {
  const out = [];
  for (const r of rules) {
    if (r.keyframes !== undefined) {
      // An inline definition is named from what it holds.
      out.push(route.keyframe ? { around: r.around, keyframes: '<keyframes>' } : r);
      continue;
    }
    const properties = r.properties ?? [];
    const mine = route.byName ? properties.includes(own) : route.rule?.test(r.selector ?? '');
    if (!mine) {
      out.push(r);
      continue;
    }
    const kept = route.byName ? properties.map((p) => (p === own ? '<own>' : p)) : properties.filter((p) => p !== own);
    if (refused && !kept.some((p) => p !== '<own>')) continue;
    out.push({ ...r, selector: route.atomic ? '<atom>' : r.selector, properties: refused ? kept.filter((p) => p !== '<own>') : kept });
  }
  return out;
}

const chromium = findChromium();

test('random values, property names, url( forms and </style give the sheet Chromium reads as meant, inline and linked', {
  skip: chromium ? false : 'no chromium on PATH, so no sheet is loaded into a browser (as root: apt-get install -y chromium)',
}, async () => {
  const browser = await openChromium(chromium);
  try {
    const both = (route) => {
      const compiler = routeCompiler(route);
      return { pretty: compiler.compile(), minified: compiler.compile({ minify: true }) };
    };
    const next = seededRandom(51);
    const cases = [];
    for (let i = 0; i < 400; i++) {
      const kind = i % 4;
      const text = kind === 2 ? randomName(next) : randomValue(next);
      const list = [valueRoutes, valueRoutes, nameRoutes, selectorRoutes][kind](text);
      const route = list[Math.floor(i / 4) % list.length];
      let sheets;
      try {
        sheets = both(route);
      } catch (error) {
        // A token value that reads as a color with an opacity of no form fails the configuration.
        if (route.name === 'token value' && error.message.startsWith('invalid token config')) continue;
        throw error;
      }
      cases.push({ label: `case ${i} (${route.name}): ${JSON.stringify(text)}`, route, text, ...sheets });
    }
    // What each route writes for a plain text: the rules every case of it must keep.
    const plain = new Map([...nameRoutes('--p'), ...valueRoutes('none'), ...selectorRoutes('.s')]
      .map((route) => [route.name, both(route)]));
    const sheets = [...plain.values(), ...cases].flatMap((c) => [c.pretty.css, c.minified.css]);
    const read = await browser.read(sheets);
    const loaded = (i, label) => {
      const { element, style, link } = read[i];
      assert.ok(element, `${label}: the <style> element did not hold the whole sheet\n${sheets[i]}`);
      assert.deepEqual(style, link, `${label}: inline and linked sheets differ`);
      return style;
    };
    const plainRules = new Map([...plain.keys()].map((name, k) => [name, loaded(2 * k, name)]));
    cases.forEach((c, k) => {
      const at = 2 * (plain.size + k);
      const { route, label } = c;
      assert.doesNotMatch(c.pretty.css, /<\/style/i, label);
      const pretty = loaded(at, label);
      assert.deepEqual(loaded(at + 1, `${label} minified`), pretty, `${label}: minified and pretty sheets differ`);
      if (route.marked) {
        // Whatever the selector becomes, the rest of the sheet stays, and its own
        // rules hold their declaration in their place, or are left out and reported.
        const marks = (rules) => rules.filter((r) => r.properties?.includes('--mark'));
        const others = (rules) => rules.filter((r) => !r.properties?.includes('--mark'));
        const meant = plainRules.get(route.name);
        assert.deepEqual(others(pretty), others(meant), `${label}\n${c.pretty.css}`);
        if (unsafe(c.pretty.diagnostics).length > 0) assert.deepEqual(marks(pretty), [], `${label}\n${c.pretty.css}`);
        for (const r of marks(pretty)) {
          assert.deepEqual(r.properties, ['--mark'], `${label}\n${c.pretty.css}`);
          if (!route.prelude) assert.equal(r.around, marks(meant)[0].around, `${label}\n${c.pretty.css}`);
        }
        return;
      }
      // A value is written in its own rule, or left out and reported; a blank one writes
      // nothing but for a custom property, which may hold white space alone.
      const blank = !route.byName && isBlank(c.text) && !route.property.startsWith('--');
      const refused = unsafe(c.pretty.diagnostics).length > 0 || blank;
      const own = route.byName ? cssomName(route.property) : route.property;
      assert.deepEqual(judged(route, pretty, own), judged(route, plainRules.get(route.name), route.byName ? '--p' : own, refused),
        `${label}\n${c.pretty.css}`);
    });
  } finally {
    await browser.close();
  }
});
