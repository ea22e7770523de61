// Class `Compiler`: registered pattern, utility and source transforms, their
// failures as diagnostics, their caches, and the guard against calling a
// compiler back from inside one of its own calls.
import assert from 'node:assert/strict';
import test from 'node:test';

import { throwsWith } from './support.mjs';
import { compilerFor, cssImport } from './compiler_support.mjs';

const patternImport = "import { stack } from 'doduda-vezovi/patterns';\n";
const withTransforms = {
  utilities: { tint: { property: 'color', transform: { kind: 'js-callback', id: 'tintT' } } },
  patterns: { stack: { properties: { gap: { type: 'string' } }, transform: { kind: 'js-callback', id: 'stackT' } } },
};

function utilitiesOf(compiler) {
  return compiler.compile().css.split('@layer utilities')[1] ?? '';
}

test('pattern transforms: called with the props, answered from the cache, re-run after registration', () => {
  const compiler = compilerFor(withTransforms);
  const calls = [];
  compiler.registerPatternTransform('stackT', (...args) => {
    calls.push(args);
    return { display: 'flex', gap: args[0].gap };
  });
  compiler.parseFileSource('/a.tsx', `${patternImport}stack({ gap: '3' });`);
  compiler.parseFileSource('/b.tsx', `${patternImport}stack({ gap: '3' });`);
  assert.deepEqual(calls, [[{ gap: '3' }]], 'equal props cross into JavaScript once');
  assert.match(utilitiesOf(compiler), /\.display_flex/);

  // A second registration under the id replaces the function and its results.
  compiler.registerPatternTransform('stackT', () => ({ display: 'grid' }));
  compiler.parseFileSource('/a.tsx', `${patternImport}stack({ gap: '3' });`);
  assert.match(utilitiesOf(compiler), /\.display_grid/);
  assert.equal(calls.length, 1);

  // Conditional props: each alternative once; equal results merged.
  const seen = [];
  compiler.registerPatternTransform('stackT', (props) => {
    seen.push(props);
    return { gap: props.gap === '1' ? '1' : '9' };
  });
  compiler.parseFileSource('/c.tsx', `${patternImport}export const f = (x) => stack({ gap: x ? '1' : '2' });`);
  assert.deepEqual(seen, [{ gap: '1' }, { gap: '2' }]);
});

test('pattern transforms: failures and unusable results become transform_callback_failed', () => {
  const compiler = compilerFor(withTransforms);
  // Results that would overflow the native stack when converted fail instead.
  const cyclic = {};
  cyclic.self = cyclic;
  let deep = 1;
  for (let i = 0; i < 100000; i++) deep = [deep];
  const threw = 'Pattern transform callback `stackT` for `stack` threw: Failed to convert a value to JSON: ';
  const cases = [
    [() => { throw new TypeError('nope'); }, 'Pattern transform callback `stackT` for `stack` threw: TypeError: nope'],
    [() => undefined, /^Pattern transform callback `stackT` for `stack` threw: /],
    [() => ({ gap: Number.NaN }), /^Pattern transform callback `stackT` for `stack` threw: /],
    [() => cyclic, `${threw}the value contains itself (a cycle) at \`self\` (pattern \`stack\`)`],
    [() => ({ gap: deep }), `${threw}the value is nested more than 1000 levels deep at \`gap${'[0]'.repeat(15)}...\``],
  ];
  for (const [i, [fn, message]] of cases.entries()) {
    compiler.registerPatternTransform('stackT', fn);
    const result = compiler.parseFileSource(`/f${i}.tsx`, `${patternImport}stack({ gap: '${i}' });`);
    const failure = result.diagnostics.find((d) => d.code === 'transform_callback_failed');
    assert.ok(failure, String(i));
    assert.equal(failure.severity, 'warning');
    if (typeof message === 'string') assert.ok(failure.message.startsWith(message), failure.message);
    else assert.match(failure.message, message);
  }
  // An id no function is registered under, while another pattern function is.
  const other = compilerFor(withTransforms);
  other.registerPatternTransform('unrelated', () => ({}));
  const missing = other.parseFileSource('/m.tsx', `${patternImport}stack({ gap: '1' });`);
  assert.ok(missing.diagnostics.some((d) => d.message.startsWith('Missing pattern transform callback `stackT` for `stack`')));
  // Properties set to undefined are left out of the result.
  other.registerPatternTransform('stackT', () => ({ display: 'flex', gap: undefined }));
  other.parseFileSource('/m.tsx', `${patternImport}stack({ gap: '1' });`);
  assert.deepEqual(other.getFile('/m.tsx').atoms.map((a) => a.prop), ['display']);
});

test('utility transforms: called with the resolved and the raw value; non-objects style nothing', () => {
  const compiler = compilerFor(withTransforms);
  const calls = [];
  compiler.registerUtilityTransform('tintT', (value, raw) => {
    calls.push([value, raw]);
    return value === 'skip' ? 'not an object' : { color: value, outline: raw };
  });
  compiler.parseFileSource('/a.tsx', `${cssImport}css({ tint: 'green' }); css({ tint: 'skip' }); css({ tint: 10 });`);
  compiler.parseFileSource('/b.tsx', `${cssImport}css({ tint: 'green' });`);
  // A number reaches JavaScript as a number; each value once.
  assert.deepEqual([...calls].sort((a, b) => String(a[0]).localeCompare(String(b[0]))),
    [[10, 10], ['green', 'green'], ['skip', 'skip']]);
  const css = utilitiesOf(compiler);
  assert.match(css, /\.tint_green \{\n\s+color: green;\n\s+outline: green;/);
  assert.doesNotMatch(css, /tint_skip/);

  compiler.registerUtilityTransform('tintT', () => { throw new Error('bad'); });
  const failed = compiler.parseFileSource('/c.tsx', `${cssImport}css({ tint: 'red' });`);
  assert.ok(failed.diagnostics.some((d) => d.code === 'transform_callback_failed' &&
    d.message.startsWith('Utility transform callback `tintT` for `tint` threw: Error: bad')));
});

test('source transforms: filters, order, and what their results do', () => {
  const compiler = compilerFor();
  const order = [];
  compiler.registerSourceTransform('first', undefined, (path, code) => {
    order.push(['first', path]);
    return code.replace('MARK', "css({ color: 'red' });");
  });
  compiler.registerSourceTransform('second', { id: '**/*.tsx', code: { include: "color: 'red'" } }, (path, code) => {
    order.push(['second', path]);
    return null;
  });
  compiler.registerSourceTransform('second', { id: { exclude: '**/*.tsx' } }, () => { order.push(['third']); });
  const result = compiler.parseFileSource('/src/a.tsx', `${cssImport}MARK`);
  assert.equal(result.cssCalls, 1);
  assert.deepEqual(order, [['first', '/src/a.tsx'], ['second', '/src/a.tsx']]);

  const failing = compilerFor();
  failing.registerSourceTransform('num', null, () => 5);
  const failed = failing.parseFileSource('/a.ts', 'const a = 1;');
  assert.deepEqual(failed.diagnostics.map((d) => [d.code, d.message.split(' threw: ')[0]]),
    [['transform_callback_failed', 'parser:before callback `num` for `/a.ts`']]);
  const thrower = compilerFor();
  thrower.registerSourceTransform('boom', {}, () => { throw new RangeError('r'); });
  assert.equal(thrower.parseFileSource('/a.ts', '').diagnostics[0].message, 'parser:before callback `boom` for `/a.ts` threw: RangeError: r');
});

test('registration: bad filters throw, and registering re-parses unchanged files', () => {
  const compiler = compilerFor();
  const cases = [
    ['src/**', 'hook filter must be an object'],
    [{ code: 'x' }, 'hook filter `code` must be an object'],
    [{ id: {} }, 'hook filter pattern object must have kind: "regex"'],
    [{ id: { kind: 'regex' } }, 'hook filter regex is missing `source`'],
    [{ id: { kind: 'regex', source: 'a', flags: 'x' } }, 'invalid hook filter regex /a/x'],
    [{ id: [1] }, 'hook filter pattern must be a string or regex object'],
  ];
  for (const [filter, text] of cases) {
    throwsWith(assert, () => compiler.registerSourceTransform('cb', filter, () => {}),
      `Invalid parser:before filter for callback \`cb\`: ${text}`, 'GenericFailure');
  }
  assert.throws(() => compiler.registerSourceTransform('cb', { id: () => {} }, () => {}));
  assert.throws(() => compiler.registerPatternTransform(1, () => {}), { code: 'StringExpected' });

  let runs = 0;
  compiler.registerSourceTransform('count', null, () => { runs += 1; });
  compiler.parseFileSource('/a.ts', 'const a = 1;');
  compiler.parseFileSource('/a.ts', 'const a = 1;');
  assert.equal(runs, 1, 'an unchanged file is reused');
  compiler.registerUtilityTransform('never-named', () => ({}));
  compiler.parseFileSource('/a.ts', 'const a = 1;');
  assert.equal(runs, 2, 'after a registration the same text is processed again');
});

test('a callback cannot call back into the compiler that is running it', () => {
  const compiler = compilerFor(withTransforms);
  const busy = 'Compiler is busy: a callback or getter that runs inside one of its methods cannot call this Compiler again';
  const attempts = {
    parseFileSource: () => compiler.parseFileSource('/x.ts', ''),
    clear: () => compiler.clear(),
    compile: () => compiler.compile(),
    atoms: () => compiler.atoms(),
    getFile: () => compiler.getFile('/src/a.tsx'),
    registerPatternTransform: () => compiler.registerPatternTransform('stackT', () => ({})),
  };
  const seen = {};
  compiler.registerSourceTransform('reenter', null, () => {
    for (const [name, attempt] of Object.entries(attempts)) {
      try {
        attempt();
        seen[name] = 'ran';
      } catch (err) {
        seen[name] = err.message;
      }
    }
    // Path helpers touch no project state and stay available.
    seen.joinPath = compiler.joinPath(['a', 'b']);
  });
  compiler.parseFileSource('/src/a.tsx', `${cssImport}css({ color: 'red' });`);
  for (const name of Object.keys(attempts)) assert.equal(seen[name], busy, name);
  assert.equal(seen.joinPath, 'a/b');
  assert.deepEqual(compiler.getFile('/src/a.tsx').atoms, [{ prop: 'color', value: 'red', conditions: [] }]);

  // A transform that lets the error escape reports it as its failure.
  const other = compilerFor(withTransforms);
  other.registerPatternTransform('stackT', () => other.atoms());
  const result = other.parseFileSource('/p.tsx', `${patternImport}stack({ gap: '1' });`);
  assert.ok(result.diagnostics.some((d) => d.message.startsWith(`Pattern transform callback \`stackT\` for \`stack\` threw: Error: ${busy}`)),
    JSON.stringify(result.diagnostics));

  // A getter met while an argument is converted is refused the same way.
  const options = {};
  let inner;
  Object.defineProperty(options, 'minify', { get() { try { other.compile(); } catch (err) { inner = err.message; } return false; } });
  other.compile(options);
  assert.equal(inner, busy);
  // After the call the compiler is free again.
  assert.ok(other.compile().css.length > 0);
});
