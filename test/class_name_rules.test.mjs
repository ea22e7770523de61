// One test per class-name rule, each a table of awkward rows. For every row
// the generated runtime (imported as written), the source transform, the
// resolveUtilityValue query and the stylesheet's selectors name the same
// classes: a style that one route names and another does not is lost.
import assert from 'node:assert/strict';
import test from 'node:test';

import { cssUnescape, importGenerated, stylesheetClasses, writeArtifacts } from './artifact_support.mjs';
import { korvo } from './support.mjs';

const importMap = { css: ['kit/css'], recipe: ['kit/recipes'], jsx: ['kit/jsx'], tokens: ['kit/tokens'] };

// Option and variant names of numbers, booleans, spaces, other white space,
// non-ASCII letters and the punctuation a class name may hold.
const kOptions = ['sm', 'x l', 'x\tl', '1', '1.5', '-1', 'grün', 'Ä', 'a-b', 'a.b', 'a/b', 'a,b', '日本'];
const kVariants = ['a b', 'ü', '1', '-x', 'a.b', 'a/b', 'a,b'];

function optionStyles(property, values) {
  return Object.fromEntries(values.map((v, i) => [v, { [property]: `${i + 1}px` }]));
}

const kTheme = {
  breakpoints: { md: '768px' },
  tokens: {
    colors: { red: { value: '#f00' }, blue: { value: '#00f' } },
    opacity: { half: { value: '0.5' }, odd: { value: '50%' } },
  },
  recipes: {
    r: {
      className: 'r',
      base: { color: 'red' },
      variants: {
        size: optionStyles('margin', kOptions),
        flag: { true: { padding: '1px' }, false: { padding: '2px' } },
        ...Object.fromEntries(kVariants.map((v, i) => [v, { c: { borderWidth: `${i + 1}px` } }])),
      },
      compoundVariants: [{ size: 'x l', 'a b': 'c', css: { outlineWidth: '1px' } }],
    },
    nb: { className: 'nb', variants: { v: { x: { color: 'blue' }, 'x l': { color: 'red' } } } },
    spaced: { className: ' my recipe ', base: { color: 'red' }, variants: { v: { 'x l': { color: 'blue' } } } },
  },
  slotRecipes: {
    card: {
      className: 'card',
      slots: ['root', 'la bel', 'ö'],
      base: { root: { color: 'red' }, 'la bel': { color: 'blue' } },
      variants: {
        size: Object.fromEntries(kOptions.map((v, i) => [v, { root: { margin: `${i + 1}px` }, 'la bel': { padding: `${i + 1}px` } }])),
        'a b': { c: { root: { borderWidth: '1px' } } },
      },
      compoundVariants: [{ size: 'x l', 'a b': 'c', css: { root: { outlineWidth: '1px' } } }],
    },
  },
};

function configFor(extra = {}) {
  return {
    include: ['src/**/*.tsx'],
    outExtension: 'mjs',
    forceImportExtension: true,
    importMap,
    jsxFramework: 'react',
    conditions: { hover: '&:hover', _u: '&:focus' },
    utilities: {
      color: { values: 'colors' },
      bleed: { className: 'bleed/x' },
      inset: { className: 'in,set' },
      gap: { className: 'g.a-p', shorthand: 'gp' },
      rowGap: { className: ' row  gap ' },
      columnGap: { className: 'spätGap' },
    },
    theme: kTheme,
    ...extra,
  };
}

// Evaluates what the transform left for one exported constant: a class text
// or an object of them when the call was static, undefined when it still
// calls the runtime.
function staticValue(expression) {
  try {
    return new Function(`return (${expression})`)();
  } catch {
    return undefined;
  }
}

// The declarations of the rule whose selector is exactly the class.
function declarationsOf(css, className) {
  for (const [, selectors, body] of css.matchAll(/([^{};]+)\{([^{}]*)\}/g)) {
    const names = selectors.split(',').map((s) => cssUnescape(s.trim().replace(/^\./, '')));
    if (names.includes(className)) return body.trim();
  }
  return undefined;
}

// The names a row's call may use, as the imported runtime exports them.
const kBindings = ['css', 'token', 'r', 'nb', 'spaced', 'card'];

// Every route's answer for each row. A row's { call } is the source text of
// an expression over kBindings, run as it stands against the imported
// runtime; { prop, value } rows are also asked of resolveUtilityValue.
async function routes(config, rows) {
  const source = [
    "import { css } from 'kit/css';",
    "import { token } from 'kit/tokens';",
    "import { r, nb, spaced, card } from 'kit/recipes';",
    ...rows.map((row, i) => `export const v${i} = ${row.call};`),
    '',
  ].join('\n');
  const { dir, compiler } = writeArtifacts(config);
  const runtime = {
    ...(await importGenerated(dir, 'css/index')),
    ...(await importGenerated(dir, 'tokens/index')),
    ...(await importGenerated(dir, 'recipes/index')),
  };
  const sheet = korvo.compile({ files: [{ path: '/virtual/src/a.tsx', content: source }], config, cwd: '/virtual' });
  const transformed = compiler.transformSource({ path: `${dir}/src/a.tsx`, source }).code;
  const exported = new Map([...transformed.matchAll(/^export const (v\d+) = (.*);$/gm)].map((m) => [m[1], m[2]]));
  return {
    css: sheet.css,
    defined: stylesheetClasses(sheet.css),
    rows: rows.map((row, i) => ({
      row,
      runtime: new Function(...kBindings, `return (${row.call})`)(...kBindings.map((name) => runtime[name])),
      transform: staticValue(exported.get(`v${i}`)),
      utility: 'prop' in row ? compiler.resolveUtilityValue({ prop: row.prop, value: row.value }) : undefined,
    })),
  };
}

// A class text as the set of its classes (their order styles nothing), or
// an object of them per slot.
function classSet(value) {
  if (typeof value !== 'object' || value === null) return typeof value === 'string' ? value.split(' ').sort() : value;
  return Object.fromEntries(Object.entries(value).map(([slot, text]) => [slot, classSet(text)]));
}

// Runtime and transform agree on the classes, they are the expected ones
// when a row pins them, every class that carries a style has a rule of that
// name, and resolveUtilityValue names the same class.
function assertAgree({ defined, rows }, unstyled = () => false) {
  for (const { row, runtime, transform, utility } of rows) {
    const label = row.call;
    if (row.expected !== undefined) assert.deepEqual(classSet(runtime), classSet(row.expected), label);
    if (row.dynamic) assert.equal(transform, undefined, `${label}: the transform leaves it to the runtime`);
    else assert.deepEqual(classSet(transform), classSet(runtime), label);
    const texts = typeof runtime === 'string' ? [runtime] : Object.values(runtime);
    for (const name of texts.flatMap((text) => text.split(' '))) {
      if (!unstyled(name)) assert.ok(defined.includes(name), `${label}: no rule for ${name}`);
    }
    if (utility !== undefined) assert.equal(utility.className, runtime, `${label}: resolveUtilityValue`);
  }
}

const cssRow = (style, expected) => ({ call: `css(${JSON.stringify(style)})`, expected });
const valueRow = (prop, value, expected) => ({ ...cssRow({ [prop]: value }, expected), prop, value });
// A number written as a number literal in the source.
const numberRow = (prop, text, expected) => ({ call: `css({ ${prop}: ${text} })`, prop, value: Number(text), expected });

test('value texts: numbers and texts that read as numbers are written as the stylesheet writes them', async () => {
  const rows = [
    valueRow('opacity', '.5', 'opacity_0.5'),
    valueRow('opacity', '1.0', 'opacity_1'),
    valueRow('opacity', '+1', 'opacity_1'),
    valueRow('opacity', '1.50', 'opacity_1.5'),
    valueRow('opacity', '-0', 'opacity_0'),
    valueRow('opacity', '1e3', 'opacity_1000'),
    valueRow('opacity', '1e21', 'opacity_1e21'),
    valueRow('opacity', '1E-7', 'opacity_1e-7'),
    valueRow('opacity', '0.000001', 'opacity_1e-6'),
    valueRow('opacity', '01', 'opacity_01'),
    valueRow('opacity', '1e999', 'opacity_1e999'),
    valueRow('opacity', '.5 !important', 'opacity_0.5!'),
    valueRow('zIndex', '12345678901234567890', 'z-index_1.2345678901234567e19'),
    numberRow('opacity', '1e21', 'opacity_1e21'),
    numberRow('opacity', '0.000001', 'opacity_1e-6'),
    numberRow('zIndex', '9007199254740994', 'z-index_9007199254740994.0'),
    numberRow('zIndex', '1e17', 'z-index_1e17'),
    numberRow('opacity', '-0.5', 'opacity_-0.5'),
    valueRow('margin', ' 1px \t solid  2px ', 'margin_1px_solid_2px'),
    valueRow('width', 'calc(1px + .5em)', 'width_calc(1px_+_.5em)'),
    valueRow('color', 'red !important', 'color_red!'),
    valueRow('content', '"a  b"', 'content_"a_b"'),
    valueRow('fontFamily', 'Grüne Sans', 'font-family_Grüne_Sans'),
  ];
  assertAgree(await routes(configFor(), rows));
});

test('utility class names hold any character but white space; properties hyphenate ASCII capitals only', async () => {
  const rows = [
    valueRow('bleed', '2px', 'bleed/x_2px'),
    valueRow('inset', '2px', 'in,set_2px'),
    valueRow('gap', '2px', 'g.a-p_2px'),
    valueRow('gp', '3px', 'g.a-p_3px'),
    valueRow('rowGap', '2px', 'row_gap_2px'),
    valueRow('columnGap', '2px', 'spätGap_2px'),
    valueRow('fooÄbar', '1', 'fooÄbar_1'),
    valueRow('WebkitÉlan', '1', '-webkitÉlan_1'),
    valueRow('msÖrder', '1', 'msÖrder_1'),
    valueRow('msTransform', 'none', '-ms-transform_none'),
    valueRow('--Custom', '1', '--Custom_1'),
  ];
  assertAgree(await routes(configFor(), rows));
});

test('conditions: one leading "_" of a configured name is dropped, selectors and at-rules go in brackets', async () => {
  const rows = [
    cssRow({ __u: { color: 'red' } }, '_u:color_red'),
    cssRow({ _hover: { color: 'red' } }, 'hover:color_red'),
    cssRow({ color: { _hover: 'blue', __u: 'red' } }, 'hover:color_blue _u:color_red'),
    cssRow({ md: { _hover: { color: 'red' } } }, 'md:hover:color_red'),
    cssRow({ color: ['red', 'blue'] }, 'color_red md:color_blue'),
    cssRow({ '&:is(.x *)': { color: 'red' } }, '[&:is(.x_*)]:color_red'),
    cssRow({ '@media (min-width: 1px)': { color: 'red' } }, '[@media_(min-width:_1px)]:color_red'),
    // Conditional selections stay with the runtime.
    { call: "nb({ v: { base: 'x', __u: 'x l' } })", dynamic: true, expected: 'nb nb--v_x _u:nb--v_x_l' },
    { call: "nb({ v: { base: 'x', md: 'x l' } })", dynamic: true, expected: 'nb nb--v_x md:nb--v_x_l' },
  ];
  assertAgree(await routes(configFor(), rows), (name) => name === 'nb');
});

const recipeRow = (name, props, expected) => ({ call: `${name}(${JSON.stringify(props)})`, expected });

test('recipe classes: every name in them has its white space joined with "_"; the recipe class stands without a base', async () => {
  const rows = [
    ...kOptions.map((option) => recipeRow('r', { size: option })),
    recipeRow('r', { size: 'x l' }, 'r r--size_x_l'),
    recipeRow('r', { size: 'x\tl' }, 'r r--size_x_l'),
    recipeRow('r', { flag: true }, 'r r--flag_true'),
    recipeRow('r', { flag: false }, 'r r--flag_false'),
    recipeRow('r', { 'a b': 'c' }, 'r r--a_b_c'),
    ...kVariants.map((variant) => recipeRow('r', { [variant]: 'c' })),
    recipeRow('r', { size: 'x l', 'a b': 'c' }, 'r r--size_x_l r--a_b_c r--compound__a_b_c__size_x_l'),
    recipeRow('nb', {}, 'nb'),
    recipeRow('nb', { v: 'x' }, 'nb nb--v_x'),
    recipeRow('spaced', { v: 'x l' }, 'my_recipe my_recipe--v_x_l'),
  ];
  assertAgree(await routes(configFor(), rows), (name) => name === 'nb');
});

test('slot recipe classes follow the same rule in every slot', async () => {
  const rows = [
    ...kOptions.map((option) => recipeRow('card', { size: option })),
    recipeRow('card', { size: 'x l', 'a b': 'c' }, {
      root: 'card__root card__root--size_x_l card__root--a_b_c card__root--compound__a_b_c__size_x_l',
      'la bel': 'card__la_bel card__la_bel--size_x_l card__la_bel--a_b_c',
      ö: 'card__ö card__ö--size_x_l card__ö--a_b_c',
    }),
  ];
  // The slot without styles, and the option styling only the root, have no rules.
  assertAgree(await routes(configFor(), rows), (name) => name.startsWith('card__ö') || name === 'card__la_bel--a_b_c');
});

test('an inline slot recipe names its slot classes by the same rule', async () => {
  const definition = { className: 'in line', slots: ['x y', 'root'], base: { 'x y': { color: 'red' }, root: { color: 'blue' } } };
  const config = configFor();
  const { dir, compiler } = writeArtifacts(config);
  const { sva } = await importGenerated(dir, 'css/index');
  const source = `import { sva } from 'kit/css';\nexport const v = sva(${JSON.stringify(definition)});\n`;
  const code = compiler.transformSource({ path: `${dir}/src/a.tsx`, source }).code;
  // The rewritten call, with its two helpers standing for the runtime's.
  const expression = code.match(/^export const v = (.*);$/m)[1];
  const join = (...parts) => parts.filter(Boolean).join(' ');
  const transformed = new Function('__pcx', '__pr', `return (${expression})`)(join, (fn) => fn)();
  const expected = { 'x y': ['color_red', 'in_line__x_y'], root: ['color_blue', 'in_line__root'] };
  assert.deepEqual(classSet(transformed), expected);
  assert.deepEqual(classSet(sva(definition)()), expected);
});

test('hashed classes: the important marker is hashed with the class on every route', async () => {
  const config = configFor({ hash: true, prefix: 'kv' });
  const rows = [
    valueRow('color', 'red !important'),
    valueRow('opacity', '.5 !important'),
    valueRow('bleed', '2px'),
    cssRow({ __u: { color: 'red' } }),
    recipeRow('r', { size: 'x l', 'a b': 'c' }),
  ];
  const routed = await routes(config, rows);
  assertAgree(routed);
  const [important] = routed.rows;
  assert.deepEqual([important.utility.important, important.utility.className.endsWith('!')], [true, false]);
});

test('colour mixes resolve the alpha texts the stylesheet resolves, and only those', async () => {
  const alphas = ['50', 'half', '.5', '+5', '1e2', '0x10', '5_0', 'odd', 'nope'];
  // The stylesheet resolves token() inside a value; the runtime's token(),
  // and the transform where it inlines the call, answer for the same text.
  const rows = alphas.flatMap((alpha) => [
    { call: `css({ color: 'token(colors.red/${alpha})' })` },
    { call: `token('colors.red/${alpha}')` },
  ]);
  const { css, rows: answers } = await routes(configFor(), rows);
  alphas.forEach((alpha, i) => {
    const declared = declarationsOf(css, `color_token(colors.red/${alpha})`);
    const { runtime: mixed, transform } = answers[2 * i + 1];
    if (transform !== undefined) assert.equal(transform, mixed, `${alpha}: the transform`);
    if (declared.includes('color-mix(')) assert.equal(`color: ${mixed};`, declared, alpha);
    else assert.equal(mixed, undefined, `${alpha}: ${mixed} where the stylesheet writes ${declared}`);
  });
});

// Solid and Vue read `class` and `className` both; the transform joins them
// into the one class attribute it writes, as the runtime factory does.
for (const jsxFramework of ['solid', 'vue']) {
  test(`${jsxFramework}: className and class are one class attribute after the transform`, () => {
    const compiler = korvo.Compiler.fromConfig(JSON.stringify({ ...configFor({ jsxFramework }), cwd: '/virtual' }));
    const source = "import { styled } from 'kit/jsx';\nexport const a = <styled.div className=\"own\" class=\"mine\" color=\"red\" />;\n";
    const code = compiler.transformSource({ path: '/virtual/src/a.tsx', source }).code;
    const tag = code.match(/<div[^>]*\/>/)[0];
    assert.doesNotMatch(tag, /className=/, tag);
    const [, classes] = tag.match(/ class="([^"]*)"/);
    assert.deepEqual(classes.split(' ').sort(), ['color_red', 'mine', 'own'], tag);
  });
}
