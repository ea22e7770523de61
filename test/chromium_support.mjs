// Headless Chromium as a judge of stylesheets: each sheet is loaded as a
// <style> element parsed from HTML and as a <link> served over HTTP, and what
// the browser made of it (its CSSOM) comes back as plain data.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';

// The chromium on PATH (CI installs Debian's), or null.
export function findChromium() {
  for (const name of ['chromium', 'chromium-browser']) {
    const r = spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' });
    if (r.status === 0 && r.stdout.trim()) return r.stdout.trim();
  }
  return null;
}

// Runs in the page: the rules of a sheet, depth first, with the at-rules around each.
function readSheets(sheets) {
  const shape = (sheet) => {
    const out = [];
    const walk = (rules, around) => {
      for (const rule of rules) {
        if (rule instanceof CSSStyleRule) {
          const properties = [];
          for (let i = 0; i < rule.style.length; i++) properties.push(rule.style[i]);
          out.push({ around, selector: rule.selectorText, properties });
          if (rule.cssRules.length > 0) walk(rule.cssRules, `${around}${rule.selectorText} > `);
        } else if (rule instanceof CSSKeyframesRule) {
          out.push({ around, keyframes: rule.name, stops: [...rule.cssRules].map((k) => k.keyText) });
        } else if (rule instanceof CSSLayerBlockRule) {
          walk(rule.cssRules, `${around}@layer ${rule.name} > `);
        } else if (rule instanceof CSSConditionRule) {
          walk(rule.cssRules, `${around}@${rule.constructor.name} ${rule.conditionText} > `);
        } else if (rule.cssRules) {
          walk(rule.cssRules, `${around}${rule.constructor.name} ${rule.name ?? ''} > `);
        } else {
          const properties = [];
          for (let i = 0; i < (rule.style?.length ?? 0); i++) properties.push(rule.style[i]);
          out.push({ around, rule: rule.constructor.name, name: rule.name ?? rule.nameList?.join(', ') ?? '', properties });
        }
      }
    };
    walk(sheet.cssRules, '');
    return out;
  };
  // What the HTML parser hands a <style> element, which reads its text raw.
  const raw = (css) => css.replace(/\r\n?/g, '\n').replaceAll('\0', '\ufffd');
  const results = sheets.map((css) => {
    const box = document.createElement('div');
    box.innerHTML = `<style>${css}</style>`;
    document.body.append(box);
    const element = box.childNodes.length === 1 && box.firstChild.nodeName === 'STYLE' &&
      box.firstChild.textContent === raw(css);
    const style = element ? shape(box.firstChild.sheet) : null;
    box.remove();
    return { element, style };
  });
  return Promise.all(sheets.map((_, i) => new Promise((resolve) => {
    const link = document.createElement('link');
    link.rel = 'stylesheet';
    link.href = `/sheet/${i}`;
    link.onload = () => { resolve(shape(link.sheet)); link.remove(); };
    link.onerror = () => { resolve(null); link.remove(); };
    document.head.append(link);
  }))).then((links) => results.map((r, i) => ({ ...r, link: links[i] })));
}

// One browser and one page for many sheets: `read(sheets)` gives, per sheet,
// whether the <style> element held exactly the sheet's text (`element`) and the
// rules read from it (`style`) and from the <link> (`link`).
export async function openChromium(executablePath) {
  const { chromium } = createRequire(import.meta.url)('playwright-core');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'korvo-chromium-'));
  let sheets = [];
  const server = http.createServer((req, res) => {
    const match = /^\/sheet\/(\d+)$/.exec(req.url);
    if (match && Number(match[1]) < sheets.length) {
      res.writeHead(200, { 'content-type': 'text/css; charset=utf-8' });
      res.end(sheets[Number(match[1])]);
    } else {
      res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
      res.end('<!doctype html><meta charset="utf-8"><title>sheets</title>');
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  const page = context.pages()[0] ?? await context.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  return {
    async read(list) {
      sheets = list;
      return page.evaluate(readSheets, list);
    },
    async close() {
      await context.close();
      await new Promise((resolve) => server.close(resolve));
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}
