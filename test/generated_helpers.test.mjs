// The runtime helpers module and the class-name join helper, as generated:
// the exported names in their order, the declarations of cx, and the
// helpers' behaviour on the documented cases.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';

import { importGenerated, outdir, writeArtifacts } from './artifact_support.mjs';

const { dir } = writeArtifacts({
  outExtension: 'mjs',
  forceImportExtension: true,
  theme: { tokens: { colors: { red: { value: '#f00' } }, opacity: { half: { value: '0.5' } } } },
});
const helpers = await importGenerated(dir, 'helpers');
const { cx } = await importGenerated(dir, 'css/cx');

test('the helpers module exports its functions in order, and only those', () => {
  const declared = fs.readFileSync(path.join(dir, outdir, 'helpers.d.mts'), 'utf8');
  const exported = [...declared.matchAll(/^export declare (?:function|const) (\w+)/gm)].map((m) => m[1]);
  assert.deepEqual(exported, [
    'isObject', 'isBaseCondition', 'filterBaseConditions', 'toHash', 'stableStringify', 'toCssVar', 'numberToString',
    'toValueText', 'colorMix',
    'compact', 'withDefaults', 'toVariantMap', 'getCompoundVariantClassNames', 'getCompoundVariantCss',
    'getSlotCompoundVariant', 'getSlotRecipes', 'toResponsiveObject', 'walkObject', 'mapObject',
    'normalizeStyleObject', 'memo', 'weakMemo', 'mergeProps', 'resolveStyleArgs', 'createSerializeCss',
    'createMergeCss', 'createSerializeCssArgs', 'createAssignCss', 'hypenateProperty', 'splitProps',
    'normalizeHTMLProps', 'uniq', 'withoutSpace', 'withoutWhitespace', 'isImportant', 'withoutImportant',
  ]);
  assert.deepEqual(Object.keys(helpers).sort(), [...exported].sort());
});

test('helpers behave as documented', () => {
  assert.deepEqual([helpers.toHash(''), helpers.toHash('abc')], ['bZz', 'AxDDr']);
  assert.equal(helpers.toCssVar('colors.primaryDark'), 'var(--colors-primary-dark)');
  assert.equal(helpers.toCssVar('colors.a/b.grün'), 'var(--colors-a\\/b-grün)');
  const tokens = { 'colors.red': '#f00' };
  assert.equal(helpers.colorMix(tokens, 'colors.red/50'), 'color-mix(in oklab, var(--colors-red) 50%, transparent)');
  assert.equal(helpers.colorMix({ ...tokens, 'opacity.half': '0.5' }, 'colors.red/half'),
    'color-mix(in oklab, var(--colors-red) 50%, transparent)');
  for (const bad of ['colors.red/', 'colors.red', 'colors.blue/50', 'sizes.red/50']) assert.equal(helpers.colorMix(tokens, bad), undefined, bad);
  assert.equal(helpers.hypenateProperty('msTransform'), '-ms-transform');
  assert.equal(helpers.hypenateProperty('--custom'), '--custom');
  assert.deepEqual([helpers.isImportant('red !important'), helpers.isImportant('red!'), helpers.isImportant('red')], [true, true, false]);
  assert.equal(helpers.withoutImportant('red !important'), 'red');

  // splitProps: one object per key list and the rest; getters stay getters.
  let reads = 0;
  const props = { a: 1, b: 2, c: 3, get lazy() { reads++; return 4; } };
  const [first, second, rest] = helpers.splitProps(props, ['a'], (key) => key === 'lazy');
  assert.deepEqual([first, rest], [{ a: 1 }, { b: 2, c: 3 }]);
  assert.equal(reads, 0);
  assert.equal(second.lazy, 4);
  assert.equal(reads, 1);

  // memo: equal flat arguments hit the cache, array arguments too.
  let calls = 0;
  const double = helpers.memo((o) => { calls++; return { twice: o.n * 2 }; });
  assert.equal(double({ n: 2 }), double({ n: 2 }));
  assert.notEqual(double({ n: 2 }), double({ n: 3 }));
  const joined = helpers.memo((list) => { calls++; return list.join(); });
  calls = 0;
  assert.equal(joined(['a', 'b']), 'a,b');
  assert.equal(joined(['a', 'b']), 'a,b');
  assert.equal(calls, 1);
});

test('cx joins the texts among its arguments', () => {
  assert.equal(cx(), '');
  assert.equal(cx('a', '', 'b'), 'a b');
  assert.equal(cx('a', false, null, undefined, true, 'b'), 'a b');
  assert.equal(cx('a b', 'a b'), 'a b a b');
  assert.equal(
    fs.readFileSync(path.join(dir, outdir, 'css', 'cx.d.mts'), 'utf8'),
    'type Argument = string | boolean | null | undefined;\n\n' +
      '/**\n * Conditionally join classNames into a single string\n */\nexport declare function cx(...args: Argument[]): string;',
  );
});
