import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { inFreshProcess } from './support.mjs';

// Tracing is installed once per process, so every case runs in a process of its own.
const m = `{ css: { modules: ['c'] }, recipe: { modules: ['r'] }, pattern: { modules: ['p'] }, tokens: { modules: ['t'] }, jsxFramework: 'react' }`;

test('startTracing: off settings install nothing, the first valid options install, later ones only report', () => {
  const { value } = inFreshProcess(`
    const out = [];
    out.push(korvo.startTracing(), korvo.startTracing(null), korvo.startTracing({ filter: '   ' }),
             korvo.startTracing({ filter: 'info', output: 'xml' }));
    out.push(korvo.takeTimingsJson(), korvo.shutdownTracing(), korvo.flushTracing() === undefined);
    try { korvo.startTracing({ filter: null }); } catch (e) { out.push([e.message, e.code]); }
    try { korvo.startTracing({ output: 3 }); } catch (e) { out.push([e.message, e.code]); }
    out.push(korvo.startTracing({}));
    out.push(korvo.startTracing({ filter: 'off', output: 'chrome-json' }));
    korvo.extract('a.ts', 'export {}', ${m});
    const report = korvo.takeTimingsJson();
    out.push(typeof report, korvo.takeTimingsJson(), korvo.shutdownTracing());
    console.log(JSON.stringify({ out, report: JSON.parse(report) }));
  `);
  assert.deepEqual(value.out, [
    false, false, false, false,
    null, false, true,
    ['Expected a string, got null on TraceOptions.filter', 'StringExpected'],
    ['Expected a string, got number on TraceOptions.output', 'StringExpected'],
    true,
    true,
    'string', null, false,
  ]);
  assert.match(JSON.stringify(value.report), /extract/);
});

test('only extract, extractDebug and Extractor start tracing from the environment', () => {
  const env = { KORVO_TRACE: 'trace', KORVO_TRACE_OUTPUT: 'stderr' };
  const untraced = inFreshProcess(`
    korvo.extractJsx('a.tsx', '<A/>', [], ${m});
    korvo.extractCalls('a.ts', '', [], ${m});
    korvo.matchImports(korvo.scanImports('a.ts', 'import a from "b"'), ${m});
    console.log(JSON.stringify(korvo.takeTimingsJson()));
  `, { env });
  assert.equal(untraced.value, null);
  for (const call of [
    `korvo.extract('a.ts', '', ${m})`,
    `korvo.extractDebug('a.ts', '', ${m})`,
    `new korvo.Extractor(${m})`,
    `korvo.compile()`,
  ]) {
    const traced = inFreshProcess(`${call}; console.log(JSON.stringify(typeof korvo.takeTimingsJson()));`, { env });
    assert.equal(traced.value, 'string', call);
  }
});

test('a Chrome trace file is written where the environment says and finished by shutdownTracing', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'korvo-trace-'));
  const file = path.join(dir, 'trace.json');
  try {
    const { value } = inFreshProcess(`
      const on = korvo.startTracing(null);
      korvo.extract('a.ts', 'export const a = 1', ${m});
      korvo.flushTracing();
      console.log(JSON.stringify([on, korvo.shutdownTracing(), korvo.takeTimingsJson()]));
    `, { env: { KORVO_TRACE: 'trace', KORVO_TRACE_OUTPUT: 'chrome-json', KORVO_TRACE_FILE: file } });
    assert.deepEqual(value, [true, true, null]);
    const events = JSON.parse(fs.readFileSync(file, 'utf8'));
    const list = Array.isArray(events) ? events : events.traceEvents;
    assert.ok(list.some((e) => e.name === 'extract'));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
