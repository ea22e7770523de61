// Class `Compiler`, its questions about the design system and the sources:
// configuration views, layer statements, the design-system description (`spec`), token
// suggestions, utility value resolution, source inspection and the usage
// requirements of a set of texts.
import assert from 'node:assert/strict';
import test from 'node:test';

import { compilerFor, config, cssImport, Compiler } from './compiler_support.mjs';

const withCva = `import { css, cva } from '${config().importMap.css[0]}';\n`;
const fiveLayers = '@layer reset, base, tokens, recipes, utilities;';

test('layers: the five configured names, in canonical order', () => {
  const layers = compilerFor().layers();
  assert.deepEqual(Object.keys(layers), ['reset', 'base', 'tokens', 'recipes', 'utilities']);
  assert.deepEqual(layers, { reset: 'reset', base: 'base', tokens: 'tokens', recipes: 'recipes', utilities: 'utilities' });
  const renamed = compilerFor({ layers: { reset: 'r0', utilities: 'u9' } }).layers();
  assert.deepEqual(renamed, { reset: 'r0', base: 'base', tokens: 'tokens', recipes: 'recipes', utilities: 'u9' });
  // A name CSS would not read keeps the layer's own name, as in the sheet.
  const refused = compilerFor({ layers: { base: 'b/*', tokens: 'app.tokens' } });
  assert.deepEqual(refused.layers(), { reset: 'reset', base: 'base', tokens: 'app.tokens', recipes: 'recipes', utilities: 'utilities' });
  assert.equal(refused.hasLayerDeclaration('@layer reset, base, app.tokens, recipes, utilities;'), true);
});

test('layer order statements: found and stripped only where they name every layer', () => {
  const compiler = compilerFor();
  const cases = [
    // [css, found, stripped]
    [fiveLayers, true, ''],
    ['@layer reset, base;', false, '@layer reset, base;'],
    ['@layer utilities, recipes.slots, tokens, base, reset, extra;', true, ''],
    ['@layer Reset, base, tokens, recipes, utilities;', false, null],
    ['@layer reset, base, tokens, recipesX, utilities;', false, null],
    ['@layer reset, base, tokens, recipes, utilities { a { color: red } }', false, null],
    // Comments and strings hold no statement, and a ";" inside quotes ends none.
    [`/* ${fiveLayers} */`, false, null],
    [`a { content: "${fiveLayers}"; }`, false, null],
    ['@layer reset, base, tokens, "re;cipes", recipes, utilities;', true, ''],
    ['@layer\treset, base, tokens, recipes, utilities;', true, ''],
    ['@layer/**/reset, base, tokens, recipes, utilities;', false, null],
    [`\\${fiveLayers}`, false, null],
    [`@media print { ${fiveLayers} }`, true, '@media print {  }'],
    ['@layer', false, null],
    ['@layer reset, base, tokens, recipes, utilities', false, null],
    [`a {}\n${fiveLayers}\nb {}`, true, 'a {}\n\nb {}'],
  ];
  for (const [css, found, stripped] of cases) {
    assert.equal(compiler.hasLayerDeclaration(css), found, css);
    assert.equal(compiler.stripLayerOrderStatements(css), stripped ?? css, css);
  }
  // The configured names count, the defaults no longer.
  const renamed = compilerFor({ layers: { reset: 'r0' } });
  assert.equal(renamed.hasLayerDeclaration(fiveLayers), false);
  assert.equal(renamed.hasLayerDeclaration('@layer r0, base, tokens, recipes, utilities;'), true);
  assert.throws(() => compiler.hasLayerDeclaration(), { code: 'StringExpected' });
  assert.throws(() => compiler.stripLayerOrderStatements(1), { code: 'StringExpected' });
});

test('config, configFingerprint and tokenDictionary report what construction fixed', () => {
  const compiler = compilerFor();
  const first = compiler.config();
  const second = compiler.config();
  assert.notEqual(first, second);
  assert.deepEqual(first, second);
  assert.deepEqual(first.include, ['src/**/*.{ts,tsx}']);
  first.include.push('changed');
  assert.deepEqual(compiler.config().include, ['src/**/*.{ts,tsx}']);

  const fingerprint = compiler.configFingerprint();
  assert.match(fingerprint, /^cfg1-[0-9a-f]{16}$/);
  // Keys that do not shape the design system leave it alone; tokens do not.
  assert.equal(compilerFor({ include: ['x/**'], outdir: 'elsewhere', jsxFramework: 'vue' }).configFingerprint(), fingerprint);
  assert.notEqual(compilerFor({ theme: { tokens: { colors: { red: { value: '#e00' } } } } }).configFingerprint(), fingerprint);

  // Sorted by path, whatever the order of the configuration.
  const tokens = compilerFor({ theme: { tokens: { colors: { zed: { value: '#000' }, ash: { value: '#111' } } } } })
    .tokenDictionary();
  assert.deepEqual(Object.keys(tokens), ['values', 'vars']);
  assert.deepEqual(Object.keys(tokens.values), ['colors.ash', 'colors.colorPalette', 'colors.zed']);
  assert.deepEqual(tokens.vars, {
    'colors.ash': 'var(--colors-ash)',
    'colors.colorPalette': 'var(--colors-color-palette)',
    'colors.zed': 'var(--colors-zed)',
  });
  assert.equal(tokens.values['colors.zed'], '#000');
  assert.equal(Compiler.fromConfig('{}').tokenDictionary(), null);
});

test('spec: the design system as one object, keys and number forms fixed', () => {
  const compiler = Compiler.fromConfig(JSON.stringify({
    jsxFactory: 'ui',
    strictTokens: true,
    conditions: { hover: '&:hover' },
    theme: {
      breakpoints: { md: '768px', sm: '640px', xl: 'wide' },
      containerNames: ['card'],
      tokens: { colors: { red: { value: '#f00', deprecated: 'use brand' } } },
      keyframes: { spin: { to: { rotate: '1turn' } } },
      recipes: {
        button: { variants: { on: { true: {}, false: {} }, size: { sm: {}, lg: {} } }, deprecated: true },
        plain: { deprecated: false },
      },
      slotRecipes: { card: { slots: ['root', 'body'], variants: { tone: { soft: {} } }, deprecated: 'gone' } },
    },
    utilities: { color: { values: 'colors' }, marginX: { shorthand: 'mx' }, margin: { values: { auto: 'auto' } } },
    patterns: {
      stack: {
        properties: {
          gap: { type: 'token', value: 'spacing', property: 'gap' },
          dir: { type: 'enum', value: ['row', 'column'], description: 'flow' },
          n: { type: 'number' },
          x: { type: 'property', value: 'width' },
        },
        blocklist: ['display'],
      },
    },
  }));
  const spec = compiler.spec();
  assert.deepEqual(Object.keys(spec), ['options', 'conditions', 'selectors', 'tokens', 'utilities', 'keyframes',
    'patterns', 'recipes', 'slotRecipes', 'propertyOrder', 'jsxFactory', 'importMap']);
  assert.deepEqual(spec.options, { strictTokens: true, strictPropertyValues: false, jsxStyleProps: 'all' });
  assert.deepEqual(spec.conditions.breakpoints, ['base', 'sm', 'md', 'xl']);
  assert.deepEqual(spec.conditions.containers, ['card']);
  assert.ok(spec.conditions.keys.includes('_hover') && spec.conditions.keys.includes('base'));
  assert.deepEqual(spec.selectors, { selectors: [], arbitrary: [] });
  assert.deepEqual(spec.tokens.categories.colors, { name: 'colors', typeName: 'ColorToken', values: ['colorPalette', 'red'] });
  // A value that is just the variable is written empty.
  assert.equal(spec.tokens.values['colors.red'], '#f00');
  assert.equal(spec.tokens.values['colors.colorPalette'], '');
  assert.deepEqual(Object.keys(spec.tokens.values), Object.keys(spec.tokens.values).sort());
  assert.deepEqual(spec.tokens.deprecated, { 'colors.red': 'use brand' });
  assert.deepEqual(spec.utilities.properties.margin, {
    name: 'margin', cssProperty: 'margin', mappedCssProperty: null, tokenCategory: null, literals: ['auto'],
    primitive: null, alias: 'MarginValue',
  });
  assert.deepEqual(spec.utilities.shorthands, { mx: 'marginX' });
  assert.deepEqual(spec.keyframes, { keys: ['spin'] });
  assert.deepEqual(spec.patterns, {
    stack: {
      name: 'stack', typeName: 'Stack', strict: false, blocklist: ['display'],
      properties: {
        dir: { name: 'dir', description: 'flow', kind: { kind: 'enum', values: ['row', 'column'] } },
        gap: { name: 'gap', description: null, kind: { kind: 'token', category: 'spacing', property: 'gap' } },
        n: { name: 'n', description: null, kind: { kind: 'primitive', primitive: 'number' } },
        x: { name: 'x', description: null, kind: { kind: 'property', property: 'width' } },
      },
    },
  });
  assert.deepEqual(spec.recipes, {
    button: {
      name: 'button', typeName: 'Button', deprecated: true,
      variants: { on: { values: ['true', 'false'], allowsBoolean: true }, size: { values: ['sm', 'lg'], allowsBoolean: false } },
    },
    plain: { name: 'plain', typeName: 'Plain', variants: {} },
  });
  assert.deepEqual(Object.keys(spec.recipes.button), ['name', 'typeName', 'variants', 'deprecated']);
  assert.deepEqual(spec.slotRecipes, {
    card: { name: 'card', typeName: 'Card', slots: ['root', 'body'], variants: { tone: { values: ['soft'], allowsBoolean: false } }, deprecated: 'gone' },
  });
  // Shorthands before longhands, inline before block before the rest.
  assert.deepEqual(spec.propertyOrder, ['margin', 'marginX', 'color', 'colorPalette', 'mx']);
  assert.equal(spec.jsxFactory, 'ui');
  assert.equal(spec.importMap, null);
  assert.deepEqual(compiler.spec(), spec);
  assert.notEqual(compiler.spec(), spec);

  // Nothing configured: empty parts, and the defaults.
  const bare = Compiler.fromConfig('{}').spec();
  assert.deepEqual(bare.utilities, { properties: {}, shorthands: {}, deprecated: {}, aliases: {}, classNames: {} });
  assert.deepEqual(bare.propertyOrder, []);
  assert.deepEqual(bare.tokens, { categories: {}, colorPalettes: [], values: {}, deprecated: {} });
  assert.deepEqual([bare.patterns, bare.recipes, bare.slotRecipes], [{}, {}, {}]);
  assert.deepEqual(bare.conditions.breakpoints, ['base']);
  assert.equal(bare.jsxFactory, 'styled');
  assert.equal(bare.options.jsxStyleProps, 'all');
  assert.deepEqual(compilerFor().spec().importMap, config().importMap);
});

test('sources: each include glob split into its scan folder and pattern', () => {
  const sources = (include, cwd = '/proj') => Compiler.fromConfig(JSON.stringify({ include, cwd })).sources();
  assert.deepEqual(sources([]), []);
  assert.deepEqual(sources(['**/*.ts', './src/**/*.tsx', 'src/../lib/*.js', '../up/*.css', 'pages/a.mdx']), [
    { base: '/proj', pattern: '**/*.ts' },
    { base: '/proj/src', pattern: '**/*.tsx' },
    { base: '/proj/lib', pattern: '*.js' },
    { base: '/up', pattern: '*.css' },
    { base: '/proj/pages', pattern: 'a.mdx' },
  ]);
});

test('summary and diagnostics: what the project holds at its top level', () => {
  const fresh = compilerFor({ conditions: { hover: '&:hover', bad: 'nope' } });
  assert.deepEqual(fresh.summary(), { filesProcessed: 0, atomCount: 0, recipeCount: 0, slotRecipeCount: 0 });
  assert.deepEqual(fresh.diagnostics().map((d) => [d.code, d.severity]), [['config_condition_selector_invalid', 'warning']]);
  fresh.parseFileSource('/src/a.tsx', `${cssImport}css({ color: 'red', _hover: { color: 'blue' } });`);
  fresh.parseFileSource('/src/b.tsx', `${withCva}css({ color: 'red' }); cva({ base: { color: 'red' } });`);
  assert.deepEqual(fresh.summary(), { filesProcessed: 2, atomCount: 2, recipeCount: 1, slotRecipeCount: 0 });
  // The files' own problems come with the files, not here.
  fresh.parseFileSource('/src/c.tsx', `${cssImport}css({ _nope: { color: 'red' } });`);
  assert.equal(fresh.diagnostics().length, 1);
});

const tokensConfig = {
  utilities: {
    color: { values: 'colors' },
    backgroundColor: { shorthand: 'bg', values: 'colors' },
    margin: { values: 'spacing' },
    display: { values: { flex: 'flex' } },
    tone: { property: 'color', values: { primary: 'var(--colors-red)' } },
  },
  theme: {
    tokens: { colors: { red: { value: '#f00' }, crimson: { value: '#ff0000' } }, spacing: { 4: { value: '1rem' } } },
    semanticTokens: { colors: { primary: { value: '{colors.red}' }, danger: { value: { base: '{colors.red}', _dark: '#000' } } } },
  },
  conditions: { dark: '.dark &' },
};

test('suggestTokens: the tokens of the property\'s category that hold the value', () => {
  const compiler = compilerFor(tokensConfig);
  const reds = [
    { token: 'primary', semantic: true, conditional: false },
    { token: 'red', semantic: false, conditional: false },
    { token: 'crimson', semantic: false, conditional: false },
    { token: 'danger', semantic: true, conditional: true },
  ];
  // Colours compare normalised; a shorthand finds what its property finds.
  for (const [property, value] of [['color', '#F00'], ['color', ' #ff0000 '], ['bg', '#f00'], ['backgroundColor', '#f00']]) {
    assert.deepEqual(compiler.suggestTokens(property, value), reds, `${property} ${value}`);
  }
  assert.deepEqual(compiler.suggestTokens('margin', '16px'), [{ token: '4', semantic: false, conditional: false }]);
  // No category, no utility, or no tokens at all: nothing.
  assert.deepEqual(compiler.suggestTokens('display', 'flex'), []);
  assert.deepEqual(compiler.suggestTokens('nope', '#f00'), []);
  assert.deepEqual(Compiler.fromConfig('{}').suggestTokens('color', 'red'), []);
  assert.throws(() => compiler.suggestTokens('color'), { code: 'StringExpected' });
});

test('suggestSemanticTokens: the semantic tokens sharing a token\'s value, the token itself left out', () => {
  const compiler = compilerFor(tokensConfig);
  const semantic = [
    { token: 'primary', semantic: true, conditional: false },
    { token: 'danger', semantic: true, conditional: true },
  ];
  assert.deepEqual(compiler.suggestSemanticTokens('colors.red'), semantic);
  assert.deepEqual(compiler.suggestSemanticTokens('colors.crimson'), semantic);
  for (const name of ['colors.primary', 'red', 'colors.nope', '']) assert.deepEqual(compiler.suggestSemanticTokens(name), [], name);
  assert.deepEqual(Compiler.fromConfig('{}').suggestSemanticTokens('colors.red'), []);
});

test('resolveUtilityValue: class name, CSS value and where the value came from', () => {
  const compiler = compilerFor(tokensConfig);
  const resolve = (prop, value) => compiler.resolveUtilityValue({ prop, value });
  const literal = { type: 'literal', aliases: [] };
  const cases = [
    // A property without a utility is a plain CSS property: the value as written.
    [['textAlign', 'center !important'],
      { utility: 'textAlign', className: 'text-align_center!', cssValue: 'center', important: true, source: literal, tokens: [] }],
    [['width', '[10px]'],
      { utility: 'width', className: 'width_[10px]', cssValue: '10px', important: false, source: { type: 'arbitrary' }, tokens: [] }],
    [['margin', '4'],
      { utility: 'margin', className: 'margin_4', cssValue: 'var(--spacing-4)', important: false, source: literal, tokens: ['spacing.4'] }],
    [['tone', 'primary'],
      { utility: 'tone', className: 'tone_primary', cssValue: 'var(--colors-red)', important: false,
        source: { type: 'value-map', key: 'primary', aliases: [] }, tokens: ['colors.red'] }],
    [['bg', '{colors.red}'],
      { utility: 'backgroundColor', className: 'bg_{colors.red}', cssValue: 'var(--colors-red)', important: false,
        source: { type: 'token-reference' }, tokens: ['colors.red'] }],
    [['margin', '  1px   solid  red '],
      { utility: 'margin', className: 'margin_1px_solid_red', cssValue: '1px   solid  red', important: false, source: literal, tokens: [] }],
    [['color', 12],
      { utility: 'color', className: 'color_12', cssValue: '12', important: false, source: literal, tokens: [] }],
  ];
  for (const [[prop, value], expected] of cases) {
    const got = resolve(prop, value);
    assert.deepEqual(got, expected, prop);
    assert.deepEqual(Object.keys(got), ['utility', 'className', 'cssValue', 'important', 'source', 'tokens']);
  }
  // A value without text, or a design system without utilities: null.
  assert.equal(resolve('color', null), null);
  assert.equal(resolve('color', { a: 1 }), null);
  assert.equal(Compiler.fromConfig('{}').resolveUtilityValue({ prop: 'color', value: 'red' }), null);
  assert.throws(() => compiler.resolveUtilityValue({ prop: 'x' }), /Missing field `value`/);
  assert.throws(() => compiler.resolveUtilityValue({ prop: 'x', value: () => 1 }), /on ResolveUtilityValueInput\.value$/);
  assert.throws(() => compiler.resolveUtilityValue(), { code: 'ObjectExpected' });
});

test('inspectFileSource: the report of one text, with the positions editors use', () => {
  const compiler = compilerFor();
  // Characters before the call that UTF-8 and UTF-16 count differently.
  const prefix = "const s = 'é😀';";
  const source = `${cssImport}${prefix}css({ color: '{colors.nope}' });\n`;
  const report = compiler.inspectFileSource('/src/a.tsx', source);
  assert.deepEqual(Object.keys(report), ['usages', 'diagnostics', 'calls', 'jsx', 'tokenRefs', 'componentEntries',
    'styleEntries', 'dynamicValues']);
  const start = Buffer.byteLength(cssImport + prefix);
  const end = start + Buffer.byteLength("css({ color: '{colors.nope}' })");
  const column = prefix.length + 1;
  const range = { start: { line: 2, column }, end: { line: 2, column: column + 31 } };
  assert.deepEqual(report.calls, [{
    category: 'css', name: 'css', alias: 'css',
    data: [{ kind: 'value', value: { color: '{colors.nope}' } }],
    span: { start, end }, range,
  }]);
  // The same places as the file's own diagnostics.
  const parsed = compiler.parseFileSource('/src/a.tsx', source);
  const unknown = parsed.diagnostics.find((d) => d.code === 'unknown_token_reference');
  assert.deepEqual(unknown.location, range);
  assert.deepEqual(report.diagnostics.find((d) => d.code === 'unknown_token_reference').location, range);
  const valueStart = source.indexOf("'{colors.nope}'");
  const refColumn = source.split('\n')[1].indexOf('colors.nope') + 1;
  assert.deepEqual(report.tokenRefs, [{
    path: 'colors.nope',
    span: { start: Buffer.byteLength(source.slice(0, valueStart + 2)), end: Buffer.byteLength(source.slice(0, valueStart + 13)) },
    range: { start: { line: 2, column: refColumn }, end: { line: 2, column: refColumn + 11 } },
    needsCssVar: true, isVar: false, resolved: false, category: 'colors',
  }]);
  // The project is not touched by an inspection.
  const fresh = compilerFor();
  fresh.inspectFileSource('/src/b.tsx', source);
  assert.equal(fresh.summary().filesProcessed, 0);

  // A text that does not parse still gives the whole report.
  const broken = compiler.inspectFileSource('/src/c.tsx', `${cssImport}css({ color: 'red' `);
  assert.deepEqual(broken.diagnostics.map((d) => d.code), ['js_parse_error']);
  assert.deepEqual(Object.keys(broken.diagnostics[0]), ['code', 'message', 'severity', 'span', 'location']);
  assert.throws(() => compiler.inspectFileSource('/src/c.tsx'), { code: 'StringExpected' });
});

test('inspectFileSource: the editor view warns what a build of the text warns', () => {
  const without = compilerFor({ jsxFramework: undefined });
  const withJsx = compilerFor();
  const seen = (list) => list.map(({ code, message, span, location }) => ({ code, message, span, location }));
  const cases = [
    [without, "css(x, { color: 'red' })", 1],
    [without, 'css(x)', 1],
    [without, "css({ color: 'red' })", 0],
    [withJsx, "css(x, { color: 'red' })", 0],
  ];
  for (const [compiler, call, count] of cases) {
    const source = `${cssImport}const x = globalThis.y;\nexport const a = ${call};\n`;
    const built = seen(compiler.parseFileSource('/src/a.ts', source).diagnostics);
    assert.equal(built.filter((d) => d.code === 'korvo_call_unextractable').length, count, call);
    assert.deepEqual(seen(compiler.inspectFileSource('/src/a.ts', source).diagnostics), built, call);
  }
});

test('inspectUsageRequirements: what a set of texts needs, on a scratch project', () => {
  const compiler = compilerFor({ ...tokensConfig, utilities: {
    ...tokensConfig.utilities, tint: { property: 'color', transform: { kind: 'js-callback', id: 'tintT' } },
  } });
  const calls = [];
  compiler.registerUtilityTransform('tintT', (value) => {
    calls.push(value);
    return { color: value };
  });
  compiler.parseFileSource('/src/kept.tsx', `${cssImport}css({ tint: 'green' });`);
  assert.deepEqual(calls, ['green']);
  const before = [compiler.summary(), compiler.fileManifest(), compiler.atoms()];

  assert.deepEqual(compiler.inspectUsageRequirements([]), { requirements: [], diagnostics: [] });
  const text = `${cssImport}css({ color: 'red', bg: 'primary', _dark: { margin: '4' } });`;
  const needs = compiler.inspectUsageRequirements([{ path: '/src/a.tsx', source: text, extra: 1 }]);
  assert.deepEqual(needs, {
    requirements: [
      { kind: 'token', name: 'colors.primary', reasons: ['sources'] },
      { kind: 'token', name: 'colors.red', reasons: ['sources', 'via colors.primary'] },
      { kind: 'token', name: 'spacing.4', reasons: ['sources'] },
      { kind: 'utility', name: 'backgroundColor', reasons: ['sources'] },
      { kind: 'utility', name: 'color', reasons: ['sources'] },
      { kind: 'utility', name: 'margin', reasons: ['sources'] },
    ],
    diagnostics: [],
  });
  assert.deepEqual(compiler.inspectUsageRequirements([['/src/a.tsx', text]]), needs);

  // Fresh caches for each call: the transform runs again, and the
  // compiler's own cache is left as it was.
  compiler.inspectUsageRequirements([['/src/t.tsx', `${cssImport}css({ tint: 'green' });`]]);
  compiler.inspectUsageRequirements([['/src/t.tsx', `${cssImport}css({ tint: 'green' });`]]);
  assert.deepEqual(calls, ['green', 'green', 'green']);
  compiler.parseFileSource('/src/again.tsx', `${cssImport}css({ tint: 'green' });`);
  assert.deepEqual(calls, ['green', 'green', 'green']);
  compiler.removeFile('/src/again.tsx');
  assert.deepEqual([compiler.summary(), compiler.fileManifest(), compiler.atoms()], before);

  const refused = [
    [[['/a.tsx']], 'invalid length 1, expected struct UsageSource with 2 elements'],
    [[['/a.tsx', 'x', 'y']], 'invalid length 3, expected fewer elements in array'],
    ['x', 'invalid type: string "x", expected a sequence'],
    [[{ path: '/a.tsx' }], 'missing field `source`'],
    [[{ path: '/a.tsx', source: 3 }], 'invalid type: integer `3`, expected a string'],
    [[3], 'invalid type: integer `3`, expected struct UsageSource'],
  ];
  for (const [value, message] of refused) {
    assert.throws(() => compiler.inspectUsageRequirements(value), { message, code: 'GenericFailure' });
  }
});
