// For a style whose values are all static, every class the generated runtime
// names for it, for any choice of its guards and conditions, has a rule in
// the stylesheet of the same file: each module runs in Node over the
// artifacts writeArtifacts() writes, for every choice of its parameters, and
// its classes are looked up in what parseFileSource() and compile() give.
//
// The runtime also names classes that no rule is written for, and only
// these are let through:
// - a recipe option whose style is empty (per slot too: a slot recipe names
//   every slot for a picked option, styled in that slot or not);
// - the class of a slot without a base style (the slot's marker);
// - the user's own class names;
// - the class of the value false, which `cond && value` leaves where a
//   style value or a variant stands: false is no CSS value and no option.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import test from 'node:test';

import { stylesheetClasses, writeArtifacts } from './artifact_support.mjs';
import { choices, config, evaluateModule, generatedRuntime, seededRandom } from './transform_support.mjs';

const require = createRequire(import.meta.url);
const React = require('react');
const { renderToStaticMarkup } = require('react-dom/server');

// The transform tests' design system with a dark condition, two breakpoints,
// a pattern with two defaults, recipes with defaults, an option without
// style, and a slot recipe whose slots are not all styled.
function designSystem(extra = {}) {
  const c = config({ outExtension: 'mjs', forceImportExtension: true, conditions: { hover: '&:hover', dark: '.dark &' }, ...extra });
  c.theme.breakpoints = { sm: '40rem', md: '48rem' };
  c.patterns = {
    stack: { properties: { gap: { type: 'token', value: 'spacing' } }, defaultValues: { gap: '2', display: 'flex' }, jsx: ['Stack'] },
  };
  c.utilities.paddingInline = { values: 'spacing', shorthand: ['px', 'paddingX'], className: 'px' };
  c.utilities.marginBlock = { values: 'spacing', shorthand: 'marginY' };
  c.theme.recipes.button.variants.tone.plain = {};
  c.theme.recipes.badge = {
    className: 'badge', jsx: ['Badge'], base: { fontSize: '12px' },
    variants: { tone: { calm: { color: 'gray' }, loud: { color: 'red' } }, on: { true: { m: '1' }, false: { m: '4' } } },
    defaultVariants: { tone: 'calm', on: false },
    compoundVariants: [{ tone: 'loud', on: true, css: { bg: 'gray' } }],
  };
  c.theme.slotRecipes = {
    card: {
      className: 'card', slots: ['root', 'label', 'icon'],
      base: { root: { p: '2' }, label: { color: 'blue' } },
      variants: { size: { sm: { root: { p: '1' } }, lg: { label: { fontSize: '14px' } } } },
      defaultVariants: { size: 'sm' },
    },
  };
  return c;
}

// The style keys and conditions the modules below write.
const properties = ['color', 'bg', 'backgroundColor', 'p', 'padding', 'm', 'margin', 'fontSize', 'gap', 'display', 'paddingX', 'px', 'marginY'];
const conditions = ['_hover', '_dark', 'md', 'sm'];
const conditionPaths = [[], ...conditions.map((c) => [c]), ...conditions.flatMap((a) => conditions.filter((b) => b !== a).map((b) => [a, b]))];
const wrap = (path, value) => path.reduceRight((inner, key) => ({ [key]: inner }), value);

// The classes of a result: a class string's, those of every class attribute
// a React element renders, and those of every item or entry.
function classesOf(value, out = new Set()) {
  if (typeof value === 'string') {
    for (const c of value.split(/\s+/)) if (c) out.add(c);
  } else if (React.isValidElement(value)) {
    for (const m of renderToStaticMarkup(value).matchAll(/\sclass="([^"]*)"/g)) classesOf(m[1].replaceAll('&amp;', '&'), out);
  } else if (value && typeof value === 'object') {
    for (const v of Object.values(value)) classesOf(v, out);
  }
  return out;
}

const difference = (a, b) => [...a].filter((c) => !b.has(c));

// The classes the runtime names without a rule (see the head of the file),
// found by asking it.
function runtimeOnlyClasses(system, modules) {
  const out = new Set();
  const { css } = modules['doduda-vezovi/css'];
  for (const path of conditionPaths) {
    for (const property of properties) for (const c of classesOf(css(wrap(path, { [property]: false })))) out.add(c);
  }
  const recipes = modules['doduda-vezovi/recipes'];
  const variantsOf = (definition) => Object.entries(definition.variants ?? {});
  for (const [name, definition] of Object.entries(system.theme.recipes)) {
    // With compound variants the runtime takes no conditions.
    const paths = definition.compoundVariants ? [[]] : conditionPaths.filter((p) => p.length < 2);
    for (const [variant, options] of variantsOf(definition)) {
      const unset = classesOf(recipes[name]({ [variant]: null }));
      const empty = Object.keys(options).filter((o) => Object.keys(options[o]).length === 0);
      for (const path of paths) {
        for (const value of [false, ...empty]) for (const c of difference(classesOf(recipes[name]({ [variant]: wrap(path, value) })), unset)) out.add(c);
      }
    }
  }
  for (const [name, definition] of Object.entries(system.theme.slotRecipes)) {
    const base = recipes[name]({});
    for (const slot of definition.slots) {
      if (!definition.base?.[slot]) for (const c of classesOf(base[slot])) out.add(c);
    }
    for (const [variant, options] of variantsOf(definition)) {
      const unset = recipes[name]({ [variant]: null });
      for (const path of conditionPaths.filter((p) => p.length < 2)) {
        for (const value of [false, ...Object.keys(options)]) {
          const picked = recipes[name]({ [variant]: wrap(path, value) });
          for (const slot of definition.slots) {
            if (value !== false && options[value][slot] && Object.keys(options[value][slot]).length) continue;
            for (const c of difference(classesOf(picked[slot]), classesOf(unset[slot]))) out.add(c);
          }
        }
      }
    }
  }
  return out;
}

const setups = new Map();
// A design system written out once per configuration, with its runtime.
async function setUp(extra = {}) {
  const key = JSON.stringify(extra);
  if (!setups.has(key)) {
    const system = designSystem(extra);
    const { dir, compiler } = writeArtifacts(system);
    const modules = await generatedRuntime(dir);
    const exempt = runtimeOnlyClasses(system, modules);
    setups.set(key, { dir, compiler, modules, exempt });
  }
  return setups.get(key);
}

const imports = "import { css, cva } from 'doduda-vezovi/css';\nimport { stack } from 'doduda-vezovi/patterns';\n" +
  "import { button, badge, card } from 'doduda-vezovi/recipes';\nimport { styled, Stack } from 'doduda-vezovi/jsx';\n" +
  "const Button = styled('button', button);\nconst Badge = styled('span', badge);\n";

// The classes that the runtime gives for some choice of the parameters and
// that have no rule, each with the first choice that gives it.
function uncovered(setup, { name, body, params, own = [] }) {
  const source = imports + body;
  const file = `${setup.dir}/src/module.tsx`;
  setup.compiler.parseFileSource(file, source);
  const sheet = new Set(stylesheetClasses(setup.compiler.compile().css));
  setup.compiler.removeFile(file);
  const exports = evaluateModule(setup.modules, 'module.tsx', source);
  const missing = {};
  for (const choice of choices(params)) {
    for (const c of classesOf(exports.run(choice))) {
      if (!sheet.has(c) && !setup.exempt.has(c) && !own.includes(c) && !(c in missing)) missing[c] = choice;
    }
  }
  return missing;
}

// Each row's classes without a rule, keyed by the row's name; all rows run.
function assertRowsCovered(rows) {
  const failing = {};
  for (const [setup, mod] of rows) {
    const missing = uncovered(setup, mod);
    if (Object.keys(missing).length) failing[mod.name] = Object.keys(missing);
  }
  assert.deepEqual(failing, {}, 'classes without a rule');
}

const guards = { a: [true, false, undefined], n: [2, 3] };

test('a guarded spread is one more outcome of the keys it sets', async () => {
  const setup = await setUp();
  const table = [
    ['after the key', "css({ color: 'red', ...(a && { color: 'blue' }) })"],
    ['before the key', "css({ ...(a && { color: 'blue' }), color: 'red' })"],
    ['of a constant', "css({ color: 'red', ...(n === 2 && s0) })"],
    ['under a condition', "css({ _hover: { color: 'red', ...(a && { color: 'blue' }) } })"],
    ['over a spread constant', "css({ ...s0, ...(a && { color: 'gray', p: '1' }) })"],
    ['in JSX', "<styled.div color=\"red\" {...(a && { color: 'blue' })} />"],
    ['in JSX, before the attribute', "<styled.div {...(n === 2 && s0)} color=\"red\" />"],
    ['in a css prop', "<styled.div css={{ bg: 'red', ...(a && { bg: 'blue' }) }} />"],
    ['before a key naming the same property', "<styled.div css={{ ...(a && { px: '4' }), paddingX: { sm: '4' } }} />"],
  ];
  assertRowsCovered(table.map(([what, expression]) => [setup, {
    name: what, params: guards, body: `const s0 = { color: 'blue' };\nexport const run = ({ a, n }) => ${expression};\n`,
  }]));
});

test('a prop that may be undefined gives the default that then applies', async () => {
  const setup = await setUp();
  const table = [
    ['pattern, ternary', "stack({ gap: a ? '4' : undefined })"],
    ['pattern, guard', "stack({ gap: a && '4' })"],
    ['pattern, undefined', 'stack({ gap: undefined })'],
    ['pattern, spread of one branch', "stack({ ...(a ? { display: 'block' } : {}) })"],
    ['pattern, guarded spread', "stack({ ...(a && { gap: '1', display: 'grid' }) })"],
    ['pattern, choice of props', "stack(a ? { gap: '1' } : {})"],
    ['pattern element, spread', "<Stack {...(a ? { display: 'block' } : {})} />"],
    ['pattern element, attribute', "<Stack gap={a ? '4' : undefined} />"],
    ['recipe, ternary', "badge({ tone: a ? 'loud' : undefined })"],
    ['recipe, guard', "button({ size: a && 'lg' })"],
    ['recipe, responsive prop beside', "button({ size: a ? 'lg' : undefined, tone: { base: 'solid', md: 'ghost' } })"],
    ['recipe, choice of props', "button(a ? { size: 'lg' } : {})"],
    ['recipe, undefined', 'badge({ tone: undefined, on: true })'],
    ['recipe element', "<Badge tone={a ? 'loud' : undefined} on={n === 2 ? true : undefined} />"],
    ['recipe element, spread', "<Button {...(a ? { size: 'lg' } : {})} />"],
    ['slot recipe', "card({ size: a ? 'lg' : undefined })"],
  ];
  assertRowsCovered(table.map(([what, expression]) => [setup, {
    name: what, params: guards, body: `export const run = ({ a, n }) => ${expression};\n`,
  }]));
});

test('the stylesheet reads style keys as the runtime does under jsxStyleProps and shorthands settings', async () => {
  const table = [
    [{ jsxStyleProps: 'minimal' }, "<styled.div {...vars} />"],
    [{ jsxStyleProps: 'minimal' }, "<styled.div {...(a ? vars : {})} css={{ color: 'red' }} />"],
    [{ jsxStyleProps: 'none' }, "<styled.div {...vars} css={{ color: 'red' }} />"],
    [{ jsxStyleProps: 'none' }, "<Button css={{ _hover: { p: '1' } }} />"],
    // A pattern element sets its own style as the css prop, over the one given.
    [{ jsxStyleProps: 'none' }, "<Stack css={{ display: a ? 'block' : 'grid' }} />"],
    [{ shorthands: false }, "<Button css={{ _hover: { paddingX: '4' } }} />"],
    [{ shorthands: false }, "<Button {...(a ? { css: { paddingX: '4' } } : {})} size=\"lg\" />"],
    [{ shorthands: false }, "<Badge css={{ marginY: '1' }} />"],
  ];
  const rows = [];
  for (const [extra, expression] of table) {
    rows.push([await setUp(extra), {
      name: `${JSON.stringify(extra)} ${expression}`, params: guards,
      body: `const vars = { '--accent': 'blue', '&:hover': { color: 'red' }, '@media print': { color: 'blue' } };\nexport const run = ({ a, n }) => ${expression};\n`,
    }]);
  }
  assertRowsCovered(rows);
});

test('a base prop is a style prop, as the runtime reads every condition name', async () => {
  const setup = await setUp();
  assertRowsCovered([
    "<styled.div base={{ color: a ? 'red' : 'blue' }} md={{ color: 'gray' }} />",
    "<Stack base={{ color: 'red' }} />",
    "<Badge base={{ p: '1' }} />",
  ].map((expression) => [setup, { name: expression, params: guards, body: `export const run = ({ a, n }) => ${expression};\n` }]));
});

// A seeded generator of modules whose styles are static choices: guards,
// ternaries, undefined, responsive values, spreads of constants, recipe and
// pattern calls with absent or undefined props, factory, pattern and recipe
// elements.
function generator(seed) {
  const random = seededRandom(seed);
  const pick = (list) => list[Math.floor(random() * list.length)];
  const chance = (p) => random() < p;
  const few = (n) => 1 + Math.floor(random() * n);
  const q = (v) => `'${v}'`;

  const values = {
    color: ['red', 'blue', 'gray'], bg: ['red', 'blue'], backgroundColor: ['gray'], p: ['1', '2'], padding: ['4'],
    m: ['1', '4'], margin: ['2'], fontSize: ['12px', '14px'], display: ['block', 'grid'], paddingX: ['1', '4'],
    px: ['4'], marginY: ['1'], gap: ['1', '4'],
  };
  // A value that is one of `options` at run time, or none.
  let fixed = false;
  const choice = (options, { responsive = true, unset = true } = {}) => {
    const v = () => q(pick(options));
    if (fixed) return v();
    const r = random();
    if (r < 0.3) return v();
    if (r < 0.45) return `a ? ${v()} : ${v()}`;
    if (r < 0.55 && unset) return `b ? ${v()} : undefined`;
    if (r < 0.65 && unset) return `a && ${v()}`;
    if (r < 0.7 && unset) return 'undefined';
    if (r < 0.78) return `n === 2 ? ${v()} : ${v()}`;
    if (r < 0.89 && responsive) return chance(0.5) ? `{ base: ${v()}, md: ${v()} }` : `{ sm: ${v()} }`;
    if (responsive) return chance(0.5) ? `[${v()}, ${v()}]` : `[${v()}, undefined, ${v()}]`;
    return v();
  };
  const constants = [];
  // A style object; `depth` 1 is under a condition.
  const style = (depth = 0, keys = Object.keys(values)) => {
    const entries = [];
    const used = new Set();
    for (let i = few(3); i > 0; i--) {
      const r = random();
      if (depth === 0 && r < 0.15) {
        const c = pick(['_hover', '_dark', 'md', 'sm']);
        if (!used.has(c)) entries.push(`${c}: ${style(1, keys)}`);
        used.add(c);
      } else if (r < 0.3 && !fixed) {
        entries.push(spread(depth, keys));
      } else {
        const property = pick(keys);
        if (used.has(property)) continue;
        used.add(property);
        entries.push(`${property}: ${choice(values[property], { responsive: depth === 0 })}`);
      }
    }
    return `{ ${entries.join(', ')} }`;
  };
  // A module constant holding a plain style.
  const constant = (keys) => {
    fixed = true;
    const text = style(1, keys);
    fixed = false;
    constants.push(`const s${constants.length} = ${text};`);
    return `s${constants.length - 1}`;
  };
  const spread = (depth, keys) => {
    const inner = () => style(depth + 1, keys);
    switch (Math.floor(random() * 6)) {
      case 0: return `...(a && ${inner()})`;
      case 1: return `...(b ? ${inner()} : {})`;
      case 2: return `...(a ? ${inner()} : ${inner()})`;
      case 3: return `...${constant(keys)}`;
      case 4: return `...(n === 2 && ${constant(keys)})`;
      default: return `...(b ? {} : ${constant(keys)})`;
    }
  };

  // Recipe props: the variants with choices of their options, sometimes
  // spread, sometimes a choice of whole objects.
  const variants = {
    button: { size: ['sm', 'lg'], tone: ['solid', 'ghost', 'plain'] },
    badge: { tone: ['calm', 'loud'], on: [true, false] },
    card: { size: ['sm', 'lg'] },
  };
  const recipeProps = (recipe) => {
    const responsive = recipe !== 'badge';
    const entries = Object.entries(variants[recipe]).filter(() => chance(0.7)).map(([name, options]) => {
      if (typeof options[0] === 'boolean') return `${name}: ${pick(['true', 'false', 'a ? true : false', 'b && true', 'n === 2 ? true : undefined', 'undefined'])}`;
      return `${name}: ${choice(options, { responsive })}`;
    });
    const object = `{ ${entries.join(', ')} }`;
    const r = random();
    if (r < 0.1) return '';
    if (r < 0.2) return `a ? ${object} : {}`;
    if (r < 0.25) return `b ? ${object} : undefined`;
    if (r < 0.3) return `a && ${object}`;
    if (r < 0.35) return `{ ...(b && ${object}) }`;
    return object;
  };
  const patternProps = () => {
    const entries = [];
    if (chance(0.7)) entries.push(`gap: ${choice(['1', '4', '6px'])}`);
    if (chance(0.4)) entries.push(`display: ${choice(values.display)}`);
    if (chance(0.3)) entries.push(`color: ${choice(values.color)}`);
    if (chance(0.3)) entries.push(pick(["...(a ? { display: 'block' } : {})", "...(b && { gap: '1' })", `...${constant(['gap', 'display', 'color'])}`]));
    const object = `{ ${entries.join(', ')} }`;
    return chance(0.2) ? pick(['', `a ? ${object} : {}`, `b && ${object}`]) : object;
  };
  // JSX attributes: style props as attributes, a css prop, spreads.
  const attributes = (keys) => {
    const out = [];
    const used = new Set();
    for (let i = few(3); i > 0; i--) {
      const r = random();
      if (r < 0.2) {
        out.push(`css={${style(0)}}`);
      } else if (r < 0.4) {
        out.push(`{${spread(0, keys)}}`);
      } else {
        const property = pick(keys);
        if (used.has(property)) continue;
        used.add(property);
        const value = choice(values[property] ?? ['1', '4'], { responsive: true });
        out.push(/^'[^']*'$/.test(value) ? `${property}="${value.slice(1, -1)}"` : `${property}={${value}}`);
      }
    }
    if (chance(0.15)) out.push('className="own"');
    return out.join(' ');
  };
  // Lower-case keys only: React forwards unknown ones as attributes quietly.
  const jsxKeys = ['color', 'bg', 'p', 'm', 'display', 'px'];

  const pieces = [];
  for (let i = few(3); i > 0; i--) {
    const r = random();
    if (r < 0.3) {
      const args = [];
      for (let k = few(2); k > 0; k--) {
        args.push(pick([style(), style(), `a && ${style()}`, `b ? ${style()} : ${style()}`, constant(Object.keys(values))]));
      }
      pieces.push(`css(${args.join(', ')})`);
    } else if (r < 0.4) {
      pieces.push(`stack(${patternProps()})`);
    } else if (r < 0.45) {
      // An inline recipe: the stylesheet holds every option's styles.
      const options = (name) => `${name}: { sm: ${style(1)}, lg: ${style(1)} }`;
      const definition = `{ base: ${style(1)}, variants: { ${options('size')} }, defaultVariants: { size: 'sm' } }`;
      pieces.push(`cva(${definition})({ size: ${choice(['sm', 'lg'], { responsive: false })} })`);
    } else if (r < 0.6) {
      const recipe = pick(['button', 'badge', 'card']);
      pieces.push(`${recipe}(${recipeProps(recipe)})`);
    } else if (r < 0.72) {
      pieces.push(`<styled.div ${attributes(jsxKeys)} />`);
    } else if (r < 0.82) {
      pieces.push(`<Stack ${pick(['', `gap={${choice(['1', '4'])}}`])} ${attributes(['color', 'display', 'gap'])} />`);
    } else if (r < 0.92) {
      const size = pick(['', `size={${choice(['sm', 'lg'])}}`, "{...(a ? { size: 'lg' } : {})}"]);
      pieces.push(`<Button ${size} ${attributes(jsxKeys)} />`);
    } else {
      const tone = pick(['', `tone={${choice(['calm', 'loud'], { responsive: false })}}`, "{...(b && { on: true })}"]);
      pieces.push(`<Badge ${tone} />`);
    }
  }
  const vars = "const vars = { '--accent': 'blue', '&:hover': { color: 'red' } };";
  if (chance(0.2)) pieces.push(`<styled.div {...${pick(['vars', '(a && vars)'])}} />`);
  return `${vars}\n${constants.join('\n')}\nexport const run = ({ a, b, n }) => [${pieces.join(', ')}];\n`;
}

const configurations = [
  {},
  { hash: true },
  { prefix: 'kv' },
  { separator: '-' },
  { jsxStyleProps: 'minimal' },
  { jsxStyleProps: 'none' },
  { shorthands: false },
  { hash: true, prefix: 'kv', separator: '-', jsxStyleProps: 'minimal' },
];
// Modules per configuration; KORVO_SHEET_COVERAGE_CASES asks for more.
const cases = Number(process.env.KORVO_SHEET_COVERAGE_CASES ?? 40);

test('every class the runtime names for a random static style has a rule', async () => {
  const params = { a: [true, false, undefined], b: [true, false, undefined], n: [2, 3] };
  for (const [index, extra] of configurations.entries()) {
    const setup = await setUp(extra);
    for (let seed = index * 100000 + 1; seed <= index * 100000 + cases; seed++) {
      const mod = { name: `random ${seed}`, body: generator(seed), params, own: ['own'] };
      const missing = uncovered(setup, mod);
      assert.deepEqual(missing, {}, `${JSON.stringify(extra)} seed ${seed}: classes without a rule\n${imports}${mod.body}`);
    }
  }
});
