// Every stylesheet that the C++ tests produce (saved by check_css under the build
// tree's css-validity folder) must parse with a real CSS parser without any error.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(import.meta.url);
const { transform } = require('lightningcss');
const dir = path.join(root, process.env.KORVO_BUILD_DIR || 'build', 'css-validity');

// lightningcss closes blocks left open at the end of the input and drops strings
// left open, as CSS allows; a sheet we write must never rely on that.
function structuralFault(css) {
  const open = [];
  let state = 'normal';
  let quote = '';
  for (let i = 0; i < css.length; i++) {
    const c = css[i];
    if (state === 'comment') {
      if (c === '*' && css[i + 1] === '/') { state = 'normal'; i++; }
      continue;
    }
    // An escape, or a line continuation: CR LF after the backslash is one line break.
    if (c === '\\') { i += css[i + 1] === '\r' && css[i + 2] === '\n' ? 2 : 1; continue; }
    if (state === 'string') {
      if (c === quote) state = 'normal';
      else if (c === '\n') return `newline inside a string at ${i}`;
      continue;
    }
    if (c === '"' || c === "'") { state = 'string'; quote = c; continue; }
    if (c === '/' && css[i + 1] === '*') { state = 'comment'; i++; continue; }
    if (c === '{' || c === '(' || c === '[') open.push([c, i]);
    if (c === '}' || c === ')' || c === ']') {
      const want = { '}': '{', ')': '(', ']': '[' }[c];
      if (!open.length || open[open.length - 1][0] !== want) return `stray '${c}' at ${i}`;
      open.pop();
    }
  }
  if (state !== 'normal') return `unterminated ${state}`;
  if (open.length) return `unclosed '${open[open.length - 1][0]}' at ${open[open.length - 1][1]}`;
  return '';
}

// Forgiving selector lists (":is", ":where") silently drop selectors that do not
// parse; an emptied list means we wrote an invalid selector.
function emptiedSelectorLists(selector, out) {
  for (const component of selector) {
    if (Array.isArray(component.selectors)) {
      if (component.selectors.length === 0) out.push(`:${component.kind}() lost its selectors`);
      for (const inner of component.selectors) emptiedSelectorLists(inner, out);
    }
  }
}

function problems(file, code) {
  const found = [];
  const fault = structuralFault(code.toString('utf8'));
  if (fault) found.push(fault);
  try {
    const { warnings } = transform({
      filename: file,
      code,
      errorRecovery: false,
      visitor: { Selector(selector) { emptiedSelectorLists(selector, found); } },
    });
    for (const w of warnings) found.push(`${w.message} (line ${w.loc.line}, column ${w.loc.column})`);
  } catch (e) {
    found.push(`${e.message}${e.loc ? ` (line ${e.loc.line}, column ${e.loc.column})` : ''}`);
  }
  return found;
}

test('the harness catches what lightningcss would let through', () => {
  assert.deepEqual(problems('ok.css', Buffer.from('@layer a {\n  .a:hover { color: red; }\n}\n')), []);
  assert.notDeepEqual(problems('open.css', Buffer.from('@layer a { .a { color: red; }')), []);
  assert.notDeepEqual(problems('stray.css', Buffer.from('.a { color: red; } }')), []);
  assert.notDeepEqual(problems('where.css', Buffer.from(':where([data-t=2024]) { --x: 1; }')), []);
  assert.notDeepEqual(problems('pseudo.css', Buffer.from('.a:hovr { color: red; }')), []);
});

test('every stylesheet written by the C++ tests parses without error', async (t) => {
  assert.ok(fs.existsSync(dir), `${dir} is missing: run the C++ tests (ctest) first`);
  const files = fs.readdirSync(dir).filter((f) => f.endsWith('.css')).sort();
  assert.ok(files.length > 0, `no stylesheets in ${dir}: run the C++ tests (ctest) first`);
  for (const file of files) {
    await t.test(file, () => {
      assert.deepEqual(problems(file, fs.readFileSync(path.join(dir, file))), []);
    });
  }
});
