// Input an attacker controls (configuration, source files, paths, arguments)
// stays bounded: it is refused or reported, and never writes what nobody
// asked for, hangs the caller's process or takes its memory.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';

import { compilerFor, cssImport, project } from './compiler_support.mjs';
import { inBoundedProcess, inFreshProcess } from './support.mjs';

test('layer names that CSS would not read are refused and the default names used everywhere', () => {
  const layers = { utilities: 'u}.INJ{color:red}@media print{.INJ{color:red}}.x{', base: 'b/*', tokens: 'app.tokens' };
  const compiler = compilerFor({ layers, globalCss: { body: { margin: '0' } } });
  compiler.parseFileSource('/src/a.tsx', `${cssImport}css({ color: 'red' });`);
  const sheets = [
    compiler.compile().css,
    compiler.compile({ minify: true }).css,
    compiler.getLayerCss({ layers: ['utilities', 'base'], emitLayerDeclaration: true }).css,
    ...compiler.getSplitCss().files.map((f) => f.code),
  ];
  for (const css of sheets) {
    assert.doesNotMatch(css, /INJ|\/\*/);
  }
  const whole = compiler.compile();
  assert.match(whole.css, /^@layer reset, base, app\.tokens, recipes, utilities;/);
  assert.match(whole.css, /@layer utilities \{\n {2}\.color_red/);
  assert.deepEqual(
    whole.diagnostics.filter((d) => d.code === 'config_layer_name_invalid').map((d) => d.message.split(' ')[0]),
    ['`layers.base`', '`layers.utilities`'],
  );
  assert.equal(compiler.getLayerCss({ layers: ['utilities'], emitLayerDeclaration: true }).css.split('\n')[0], '@layer utilities;');

  assert.throws(
    () => compilerFor({ layers, validation: 'error' }),
    /^Error: Invalid config:\n- \[config_layer_name_invalid\] `layers\.base`/,
  );
  // Without validation nothing is reported, and the names still fall back.
  const quiet = compilerFor({ layers, validation: 'none' });
  quiet.parseFileSource('/src/a.tsx', `${cssImport}css({ color: 'red' });`);
  assert.doesNotMatch(quiet.compile().css, /INJ|\/\*/);
});

test('a path holding a NUL is refused: nothing is read, stored or written under the shorter name', () => {
  const dir = project({ 'src/a.tsx': `${cssImport}css({ color: 'red' });` });
  const compiler = compilerFor({ cwd: dir });
  const cut = path.join(dir, 'src/a.tsx\0.css');
  assert.equal(compiler.readFile(cut), null);
  assert.equal(compiler.exists(cut), false);
  assert.equal(compiler.realpath(cut), cut);
  const invalid = /^Error: Invalid path `.*a\.tsx\\0\.css`: it holds a NUL character/;
  for (const call of [
    () => compiler.parseFile(cut),
    () => compiler.parseFileSource(cut, ''),
    () => compiler.parseFiles([path.join(dir, 'src/a.tsx'), cut]),
    () => compiler.refreshFile(cut),
    () => compiler.refreshFileSource(cut, ''),
  ]) {
    assert.throws(call, invalid);
  }
  assert.equal(compiler.isEmpty(), true, 'a refused batch parses none of its files');

  compiler.parseFile(path.join(dir, 'src/a.tsx'));
  assert.throws(() => compiler.writeCss({ outfile: 'out.css\0.txt' }), /cannot write `.*out\.css\\0\.txt`: the path holds a NUL character/);
  assert.throws(() => compiler.writeLayerCss({ outfile: 'layer.css\0', layers: ['utilities'] }), /NUL/);
  assert.throws(() => compiler.writeCss({ outfile: 'x.css', cwd: `${dir}\0/elsewhere` }), /NUL/);
  assert.throws(() => compiler.writeSplitCss({ outdir: 'sp\0lit' }), /NUL/);
  assert.throws(() => compilerFor({ cwd: dir, outdir: 'gen\0erated' }).writeSplitCss({}), /NUL/);
  assert.deepEqual(fs.readdirSync(dir).sort(), ['src']);
  assert.throws(() => compiler.scan({ cwd: `${dir}\0/src` }), /^Error: Invalid path `.*\\0\/src`/);

  const trace = path.join(dir, 'trace.json');
  const { value } = inFreshProcess(`
    console.log(JSON.stringify(korvo.startTracing({ filter: 'trace', output: 'chrome-json', file: ${JSON.stringify(`${trace}\0.x`)} })));
  `);
  assert.equal(value, false);
  assert.equal(fs.existsSync(trace), false);
});

test('pipes and devices among the sources give a diagnostic and the other files are parsed', () => {
  const dir = project({ 'src/a.tsx': `${cssImport}css({ color: 'red' });`, 'src/c.tsx': `${cssImport}css({ color: 'blue' });` });
  execFileSync('mkfifo', [path.join(dir, 'src/b.tsx')]);
  fs.symlinkSync('/dev/zero', path.join(dir, 'src/d.tsx'));
  fs.mkdirSync(path.join(dir, 'src/e.tsx'));
  // A reader that blocked on the pipe, or read the device to its end, would
  // hang or fill the child; both are bounded here.
  const results = inBoundedProcess(`
    const compiler = korvo.Compiler.fromConfig(JSON.stringify({ cwd: ${JSON.stringify(dir)},
      include: ['src/**/*.tsx'], importMap: { css: ['doduda-vezovi/css'] } }));
    const paths = [...compiler.scan(), ${JSON.stringify(path.join(dir, 'src/e.tsx'))}];
    const parsed = compiler.parseFiles(paths).map((r) => [path.basename(r.path), r.cssCalls, r.diagnostics.map((d) => d.code + ' ' + d.message.split(': ').pop())]);
    const thrown = [];
    for (const name of ['b.tsx', 'd.tsx']) {
      try { compiler.parseFile(${JSON.stringify(dir)} + '/src/' + name); } catch (e) { thrown.push(e.message.split(': ').pop()); }
    }
    console.log(JSON.stringify({ parsed, thrown, read: compiler.readFile(${JSON.stringify(path.join(dir, 'src/b.tsx'))}), css: compiler.compile().css.includes('.color_blue') }));
  `.replace('path.basename', 'require("path").basename'), { seconds: 20, megabytes: 1536 });
  assert.deepEqual(results.parsed, [
    ['a.tsx', 1, []],
    ['b.tsx', 0, ['source_read_failed not a regular file']],
    ['c.tsx', 1, []],
    ['d.tsx', 0, ['source_read_failed not a regular file']],
    ['e.tsx', 0, ['source_read_failed Is a directory']],
  ]);
  assert.deepEqual(results.thrown, ['not a regular file', 'not a regular file']);
  assert.equal(results.read, null);
  assert.equal(results.css, true);
});

test('globalCss nested a thousand levels deep compiles in time linear in the CSS it writes', () => {
  // Each level's selector repeats those above it, so the CSS grows with the
  // square of the depth: from 124 to 990 levels about 60 times, the time as
  // much. Cubic before: 200 levels took 0.1 s, 990 levels 17 s, 8 times more
  // per byte. Processor time, the least of a few runs.
  const { small, large, deepest } = inBoundedProcess(`
    const nested = (depth) => {
      let o = { color: 'red' };
      for (let i = 0; i < depth; i++) o = { '&:hover': o, ...(i % 3 ? {} : { margin: 0 }) };
      return { globalCss: { body: o, p: { '& span': o } } };
    };
    const timed = (depth, runs, enough = () => false) => {
      const config = nested(depth);
      let ms = Infinity, css = '';
      for (let i = 0; i < runs && !enough(ms, css); i++) {
        const start = cpuMs();
        css = korvo.compile({ config }).css;
        ms = Math.min(ms, cpuMs() - start);
      }
      return { ms, bytes: css.length, css };
    };
    const small = timed(124, 5);
    const perByte = (ms, css) => (ms / css.length) / (Math.max(small.ms, 1) / small.bytes);
    // Run again only when the machine's load may have stretched it.
    const { css, ...large } = timed(990, 3, (ms, css) => css && perByte(ms, css) < 3);
    console.log(JSON.stringify({ small: { ms: small.ms, bytes: small.bytes }, large,
      deepest: ['body', 'p span'].map((s) => css.includes(s + ':hover'.repeat(990) + ' {')) }));
  `, { seconds: 60 });
  const perByte = (large.ms / large.bytes) / (Math.max(small.ms, 1) / small.bytes);
  assert.ok(perByte < 3, `${small.ms} ms for ${small.bytes} bytes, ${large.ms} ms for ${large.bytes} bytes`);
  assert.deepEqual(deepest, [true, true]);
});

test('long token reference chains and cycles are read in linear time, a cycle reported once', () => {
  // Quadratic before: from 3,125 to 50,000 tokens the time grew 185 times
  // (7 s at 50,000), where linear work grows 16 times, about 25 on a loaded
  // machine. Processor time, the least of a few runs.
  const { small, large, codes } = inBoundedProcess(`
    const config = (n) => {
      const colors = {}, sizes = {};
      for (let i = 0; i < n; i++) {
        colors['c' + i] = { value: i === n - 1 ? '#fff' : '{colors.c' + (i + 1) + '}' };
        sizes['s' + i] = { value: '{sizes.s' + ((i + 1) % n) + '}' };
      }
      return JSON.stringify({ theme: { tokens: { colors, sizes } } });
    };
    const timed = (n, runs, enough = () => false) => {
      const text = config(n);
      let ms = Infinity, compiler;
      for (let i = 0; i < runs && !enough(ms); i++) {
        const start = cpuMs();
        compiler = korvo.Compiler.fromConfig(text);
        ms = Math.min(ms, cpuMs() - start);
      }
      return { ms, compiler };
    };
    const small = timed(3125, 5).ms;
    // Run again only when the machine's load may have stretched it.
    const { ms: large, compiler } = timed(50000, 3, (ms) => ms < 64 * small);
    console.log(JSON.stringify({ small, large, codes: compiler.compile().diagnostics.map((d) => d.code) }));
  `, { seconds: 120 });
  assert.ok(large < 64 * small, `${small} ms for 3,125 tokens, ${large} ms for 50,000`);
  assert.deepEqual(codes, ['config_token_circular_reference']);
});

test('fromConfig refuses callbacks that are no object before reading them', () => {
  for (const callbacks of [5, true, 'theme', Symbol('x'), 10n]) {
    assert.throws(() => compilerFor({}, null, callbacks), {
      message: `Expected an object, got ${typeof callbacks} for argument \`callbacks\``,
      code: 'ObjectExpected',
    });
  }
  for (const callbacks of [undefined, null, {}, Object.create(null)]) assert.ok(compilerFor({}, null, callbacks));
  // Listing a long string's characters took 20 s and 1.9 GB before it failed.
  const { message } = inBoundedProcess(`
    try { korvo.Compiler.fromConfig('{}', null, 'x'.repeat(1 << 24)); } catch (e) { console.log(JSON.stringify({ message: e.message })); }
  `, { seconds: 10, megabytes: 1024 });
  assert.equal(message, 'Expected an object, got string for argument `callbacks`');
});

test('two thousand breakpoints compile in linear time and memory, every range still a condition', () => {
  // Each pair of breakpoints names a range: 2,000 took 7 s and 1.4 GB when all two million were listed.
  const { ms, peakMb, css } = inBoundedProcess(`
    const breakpoints = {};
    for (let i = 0; i < 2000; i++) breakpoints['b' + i] = (i + 1) + 'px';
    const start = cpuMs();
    const compiler = korvo.Compiler.fromConfig(JSON.stringify({ jsxFramework: 'react', theme: { breakpoints },
      importMap: { css: ['doduda-vezovi/css'], jsx: ['doduda-vezovi/jsx'] } }));
    compiler.parseFileSource('/a.tsx', "import { css } from 'doduda-vezovi/css'; import { Box } from 'doduda-vezovi/jsx';\\n" +
      "css({ b7ToB1999: { color: 'red' }, b3Only: { margin: 0 } }); export const A = () => <Box b5ToB9={{ top: 0 }} />;");
    const { css } = compiler.compile();
    console.log(JSON.stringify({ ms: cpuMs() - start, peakMb: peakKb() >> 10, css }));
  `, { seconds: 60 });
  assert.ok(ms < 1000, `${ms} ms`);
  assert.ok(peakMb < 400, `${peakMb} MB`);
  for (const rule of [
    '@media (width >= 0.5rem) and (width < 125rem) {\n    .b7ToB1999\\:color_red',
    '@media (width >= 0.25rem) and (width < 0.3125rem) {\n    .b3Only\\:margin_0',
    '@media (width >= 0.375rem) and (width < 0.625rem) {\n    .b5ToB9\\:top_0',
  ]) {
    assert.ok(css.includes(rule), rule);
  }
});

test('a selector that does not parse never shares a rule with valid ones', async () => {
  const { transform } = (await import('node:module')).createRequire(import.meta.url)('lightningcss');
  const compiler = compilerFor();
  compiler.parseFileSource('/src/a.tsx', `${cssImport}css({ color: 'red' }); css({ '&:hovera*/b': { color: 'red' } });
    css({ '&:focus-visible': { color: 'red' } }); css({ '& span:nope': { color: 'blue' } }); css({ color: 'blue' });`);
  const { css } = compiler.compile();
  for (const invalid of [':hovera*/b {', ' span:nope {']) {
    const line = css.split('\n').find((l) => l.endsWith(invalid));
    assert.ok(line && !line.includes(','), `${invalid} stands alone: ${line}`);
  }
  // A browser drops the invalid rules and keeps every other.
  const { code } = transform({ filename: 'a.css', code: Buffer.from(css), errorRecovery: true });
  const kept = code.toString();
  for (const selector of ['.color_red', '.color_blue', '.\\[\\&\\:focus-visible\\]\\:color_red:focus-visible']) {
    assert.ok(kept.includes(selector), selector);
  }
});

test('token names holding control characters are written as hexadecimal escapes', async () => {
  const { transform } = (await import('node:module')).createRequire(import.meta.url)('lightningcss');
  const compiler = compilerFor({ theme: { tokens: { colors: { 'a\nb': { value: '#f00' }, 'c\td': { value: '#0f0' }, 'e\u0001': { value: '#00f' } } } } });
  const { css } = compiler.compile();
  for (const text of ['--colors-a\\a b: #f00;', '--colors-c\\9 d: #0f0;', '--colors-e\\1 : #00f;']) {
    assert.ok(css.includes(text), text);
  }
  assert.doesNotMatch(css, /\\\n/);
  const { code } = transform({ filename: 'a.css', code: Buffer.from(css) });
  assert.match(code.toString(), /--colors-a\\a b: red/);
});

test('Extractor called without new throws a TypeError and wraps nothing', async () => {
  const { korvo, matchers } = await import('./support.mjs');
  const receiver = {};
  for (const call of [() => korvo.Extractor(matchers()), () => korvo.Extractor.call(receiver, matchers()),
    () => korvo.Extractor.call(globalThis, matchers())]) {
    assert.throws(call, { name: 'TypeError', message: "Class constructor Extractor cannot be invoked without 'new'" });
  }
  assert.throws(() => korvo.Extractor.prototype.extract.call(receiver, 'a.ts', ''), /Failed to unwrap/);
  assert.throws(() => korvo.Extractor.prototype.extract.call(korvo, 'a.ts', ''), /Failed to unwrap/);
  class Mine extends korvo.Extractor {}
  assert.deepEqual(new Mine(matchers()).extract('a.ts', '').calls, []);
});

test('every Error says what failed, however deep the callbacks nest and whatever they throw', () => {
  const { deep, thrown } = inBoundedProcess(`
    const config = JSON.stringify({ utilities: { u: { property: 'color', values: { kind: 'js-callback', id: 'v' } } } });
    // Each values callback builds another Compiler until the JavaScript stack runs out.
    const nested = { v: () => { korvo.Compiler.fromConfig(config, null, nested); return { a: 'red' }; } };
    let deep;
    try { korvo.Compiler.fromConfig(config, null, nested); } catch (e) { deep = e.message; }
    const thrown = [() => { throw ''; }, () => { throw { toString() { throw 1; } }; }, () => { throw Object.create(null); }].map((f) => {
      try { korvo.Compiler.fromConfig(config, null, { v: f }); } catch (e) { return e.message; }
    });
    console.log(JSON.stringify({ deep, thrown }));
  `, { seconds: 30 });
  const prefix = 'Utility values callback `v` for `u` threw: ';
  assert.ok(deep.startsWith(prefix), deep.slice(0, 100));
  assert.ok(deep.endsWith(`${prefix}Maximum call stack size exceeded`), deep.slice(-200));
  assert.deepEqual(thrown, [
    `${prefix}an exception whose text is empty`,
    `${prefix}an exception that could not be turned into text`,
    `${prefix}an exception that could not be turned into text`,
  ]);
});

test('constants built from an earlier constant used twice stay bounded in time and memory', () => {
  // Each line doubles the value: 30 lines once grew to the whole machine's memory.
  const results = inBoundedProcess(`
    const m = { css: { modules: ['doduda-vezovi/css'] }, recipe: { modules: [] }, pattern: { modules: [] }, tokens: { modules: [] } };
    const file = (form) => {
      const lines = ["import { css } from 'doduda-vezovi/css';", "const v0 = { color: 'red' };"];
      for (let i = 1; i <= 30; i++) lines.push('const v' + i + ' = ' + form.replaceAll('P', 'v' + (i - 1)) + ';');
      return lines.join('\\n') + '\\ncss(v30);\\n';
    };
    const compiler = korvo.Compiler.fromConfig(JSON.stringify({ importMap: { css: ['doduda-vezovi/css'] } }));
    korvo.extract('empty.tsx', file('P'), m);
    compiler.parseFileSource('/empty.tsx', file('P'));
    const base = peakKb();
    const out = [];
    for (const form of ['[P, P]', '{ a: P, b: P }', 'P + P', '\`\${P}\${P}\`']) {
      const start = cpuMs();
      const extracted = korvo.extract('a.tsx', file(form), m);
      const parsed = compiler.parseFileSource('/a.tsx', file(form));
      out.push({ form, ms: cpuMs() - start, codes: extracted.diagnostics.map((d) => d.code), parsed: parsed.diagnostics.map((d) => d.code) });
    }
    console.log(JSON.stringify({ out, grownMb: (peakKb() - base) >> 10 }));
  `, { seconds: 60, megabytes: 2048 });
  assert.ok(results.grownMb < 100, `${results.grownMb} MB`);
  for (const { form, ms, codes, parsed } of results.out) {
    // About 0.1 s; unbounded, the value doubles 30 times.
    assert.ok(ms < 5000, `${form}: ${ms} ms`);
    assert.ok(codes.includes('korvo_call_unextractable'), `${form}: ${codes}`);
    assert.ok(parsed.length > 0, form);
  }
  assert.ok(results.out.some(({ codes }) => codes.includes('static_value_too_large')));
});
