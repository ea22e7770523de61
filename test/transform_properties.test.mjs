// Properties of the source transform over a corpus of modules: the output
// parses, its classes are the stylesheet's and its map leads back to the
// calls. How the rewritten modules run is transform_differential's.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import test from 'node:test';

import { korvo, root } from './support.mjs';
import { compilerFor, config } from './transform_support.mjs';

const require = createRequire(import.meta.url);
const ts = require('typescript');
const { SourceMapConsumer } = require('source-map');

const corpusDir = path.join(root, 'test', 'fixtures', 'transform');
const corpus = fs.readdirSync(corpusDir).sort().map((name) => ({
  name,
  path: `/app/src/${name}`,
  source: fs.readFileSync(path.join(corpusDir, name), 'utf8'),
}));
const compiler = compilerFor();
const results = new Map(corpus.map((f) => [f.name, compiler.transformSource({ path: f.path, source: f.source })]));

function syntaxErrors(name, code) {
  const ours = korvo.scanImports(name, code).diagnostics.filter((d) => d.code === 'js_parse_error');
  const theirs = ts.transpileModule(code, { fileName: name, reportDiagnostics: true, compilerOptions: { jsx: ts.JsxEmit.Preserve } })
    .diagnostics.map((d) => ts.flattenDiagnosticMessageText(d.messageText, '\n'));
  return [...ours.map((d) => d.message), ...theirs];
}

test('every output parses, with our parser and with TypeScript\'s', () => {
  for (const f of corpus) {
    assert.deepEqual(syntaxErrors(f.name, f.source), [], `${f.name} itself`);
    assert.deepEqual(syntaxErrors(f.name, results.get(f.name).code), [], f.name);
  }
});

test('a module without style usage comes back as it was, without a map', () => {
  const r = results.get('plain.ts');
  assert.equal(r.code, corpus.find((f) => f.name === 'plain.ts').source);
  assert.equal(r.changed, false);
  assert.equal('map' in r, false);
  for (const [name, result] of results) assert.equal('map' in result, result.changed, name);
  // The modules that keep a call for the runtime (a partial call keeps its
  // dynamic part) say so.
  assert.deepEqual([...results].filter(([, r]) => r.bailed).map(([name]) => name), ['mixed.tsx', 'partial.tsx']);
});

// The class names in the selectors of a stylesheet, and its keyframes names.
function stylesheetNames(css) {
  const names = new Set();
  let prelude = '';
  for (const ch of css) {
    if (ch === '{') {
      const text = prelude.trim();
      if (text.startsWith('@keyframes ')) names.add(text.slice(11).trim());
      else if (!text.startsWith('@')) {
        for (const m of text.matchAll(/\.((?:\\.|[\w-])+)/g)) names.add(m[1].replace(/\\(.)/g, '$1'));
      }
      prelude = '';
    } else if (ch === '}' || ch === ';') {
      prelude = '';
    } else {
      prelude += ch;
    }
  }
  return names;
}

// The words of the string literals the output has and the source had not:
// the class names the transform wrote (metadata such as variant names is
// written in the source too).
function writtenNames(name, source, code) {
  const words = (text) => {
    const out = new Set();
    const file = ts.createSourceFile(name, text, ts.ScriptTarget.Latest, true, ts.ScriptKind.TSX);
    const visit = (node) => {
      const specifier = node.parent && ts.isImportDeclaration(node.parent);
      if ((ts.isStringLiteral(node) || ts.isNoSubstitutionTemplateLiteral(node)) && !specifier) {
        for (const w of node.text.split(/\s+/)) if (w) out.add(w);
      }
      ts.forEachChild(node, visit);
    };
    visit(file);
    return out;
  };
  const before = words(source);
  return new Set([...words(code)].filter((w) => !before.has(w) && !source.includes(w) && !w.startsWith('#')));
}

test('the classes the output writes are the ones the stylesheet holds', () => {
  // Files whose every style is rewritten: the two sets are equal.
  const complete = new Set(['static_calls.tsx', 'conditional.tsx', 'recipes.ts', 'elements.tsx', 'precedence.ts', 'partial.tsx']);
  for (const f of corpus) {
    const css = korvo.compile({ files: [{ path: f.path, content: f.source }], config: config() }).css;
    const sheet = stylesheetNames(css);
    const written = writtenNames(f.name, f.source, results.get(f.name).code);
    for (const w of written) assert.ok(sheet.has(w), `${f.name}: ${w} is not in the stylesheet`);
    if (complete.has(f.name)) {
      assert.deepEqual([...sheet].filter((s) => !written.has(s)).sort(), [], `${f.name}: stylesheet classes not written`);
    }
  }
});

// The UTF-16 line and column (1-based line, 0-based column) of a byte offset.
function position(text, byteOffset) {
  const before = Buffer.from(text).subarray(0, byteOffset).toString();
  const lines = before.split('\n');
  return { line: lines.length, column: lines[lines.length - 1].length };
}

test('each rewritten call maps back to where it was written, after non-ASCII text too', async () => {
  let checked = 0;
  for (const f of corpus) {
    const r = results.get(f.name);
    if (!r.changed) continue;
    const consumer = await new SourceMapConsumer(r.map);
    const outLines = r.code.split('\n');
    const found = compiler.extractFileSource(f.path, f.source);
    for (const usage of [...found.calls, ...found.jsx]) {
      const at = position(f.source, usage.span.start);
      const written = Buffer.from(f.source).subarray(usage.span.start, usage.span.end).toString();
      const generated = consumer.generatedPositionFor({ source: f.path, line: at.line, column: at.column, bias: SourceMapConsumer.LEAST_UPPER_BOUND });
      if (generated.line === null) continue;
      const there = outLines[generated.line - 1].slice(generated.column);
      if (there.startsWith(written)) continue;
      const back = consumer.originalPositionFor({ line: generated.line, column: generated.column });
      assert.deepEqual([back.line, back.column], [at.line, at.column], `${f.name}: ${written.slice(0, 40)}`);
      checked++;
    }
    consumer.destroy();
  }
  assert.ok(checked >= 20, `only ${checked} rewritten calls checked`);
});
