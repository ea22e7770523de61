// Calls every export and every method of the module once on a small project
// and records what crossed the boundary: the arguments given, the results,
// and the arguments the registered JavaScript callbacks received. The types
// test writes each record as a literal under the type that index.d.ts
// declares for it, so a declaration that disagrees with the runtime fails tsc.
import fs from 'node:fs';
import path from 'node:path';

import { importMap, project } from './compiler_support.mjs';
import { korvo } from './support.mjs';

const source = `import { css, cx } from 'doduda-vezovi/css';
import { box } from 'doduda-vezovi/patterns';
import { button, card } from 'doduda-vezovi/recipes';
export const a = cx(css({ color: 'red', tint: 10, _hover: { color: 'blue' } }), 'x');
export const b = box({ size: 'big' });
export const c = button({ size: 'sm' });
export const d = card({ raised: true });
`;

// The configuration of the project; the test type-checks it too.
export const recordedConfig = {
  include: ['src/**/*.tsx'],
  outdir: 'doduda-vezovi',
  jsxFramework: 'react',
  importMap,
  conditions: { hover: '&:hover' },
  utilities: {
    color: { values: 'colors' },
    tint: { property: 'color', transform: { kind: 'js-callback', id: 'tint' } },
  },
  patterns: {
    box: { properties: { size: { type: 'string' }, gap: { type: 'property', property: 'gap' } }, transform: { kind: 'js-callback', id: 'box' } },
  },
  theme: {
    keyframes: { spin: { to: { rotate: '1turn' } } },
    tokens: { colors: { red: { value: '#f00' }, blue: { value: '#00f' } } },
    recipes: { button: { className: 'button', base: { color: 'red' }, variants: { size: { sm: { color: 'blue' } } } } },
    slotRecipes: {
      card: { className: 'card', slots: ['root'], variants: { raised: { true: { root: { color: 'blue' } } } }, compoundVariants: [{ raised: true, css: { root: { color: 'red' } } }] },
    },
  },
};

// Each record: [type of the value, as TypeScript text, the value].
export function recordCalls() {
  const records = [];
  const dir = project({ 'src/App.tsx': source });
  const file = path.join(dir, 'src', 'App.tsx');
  const config = { ...recordedConfig, cwd: dir };
  const args = (owner, name) => `Parameters<${owner}['${name}']>`;
  const result = (owner, name) => `ReturnType<${owner}['${name}']>`;
  // Calls a method (or a free function: owner `typeof korvo`) and records it;
  // `given` is false when an argument is a function and cannot be written out.
  function call(target, owner, name, list, given = true) {
    const value = target[name](...list);
    if (given) records.push([args(owner, name), list]);
    records.push([result(owner, name), value]);
    return value;
  }
  const fn = (name, ...list) => call(korvo, 'typeof korvo', name, list);
  const CompilerT = 'korvo.Compiler';

  // Free functions and the extractor.
  const matchers = {
    css: { modules: ['doduda-vezovi/css'] },
    recipe: { modules: ['doduda-vezovi/recipes'] },
    pattern: { modules: ['doduda-vezovi/patterns'] },
    tokens: { modules: ['doduda-vezovi/tokens'] },
    jsxFramework: 'react',
  };
  const trace = path.join(dir, 'trace.json');
  fn('startTracing', { output: 'chrome-json', file: trace });
  const scan = fn('scanImports', file, source);
  const matched = fn('matchImports', scan, matchers);
  fn('extract', file, source, matchers);
  fn('extractDebug', file, source, matchers);
  fn('extractJsx', file, '<div css={{ color: "red" }} />', matched, matchers);
  fn('extractCalls', file, source, matched, matchers);
  fn('compile', { config: recordedConfig, files: [{ path: file, content: source }], cwd: dir });
  const extractor = new korvo.Extractor(matchers);
  for (const [name, list] of [['extract', [file, source]], ['extractDebug', [file, source]], ['matchImports', [scan]]]) {
    call(extractor, 'korvo.Extractor', name, list);
  }

  // The compiler: construction with a values callback, then the callbacks.
  const themeCalls = [];
  const compiler = korvo.Compiler.fromConfig(
    JSON.stringify({ ...config, utilities: { ...config.utilities, accentColor: { values: { kind: 'js-callback', id: 'shades' } } } }),
    { crossFile: true },
    { shades: (theme) => (themeCalls.push(theme('colors')), { main: '#123' }) },
  );
  records.push(['ReturnType<korvo.ThemeFunction>', themeCalls[0]]);
  const m = (name, ...list) => call(compiler, CompilerT, name, list);
  const registered = (name, ...list) => call(compiler, CompilerT, name, list, false);
  registered('registerPatternTransform', 'box', (...received) => {
    records.push(['Parameters<korvo.PatternTransform>', received]);
    return { display: 'flex', gap: received[0].gap ?? null };
  });
  registered('registerUtilityTransform', 'tint', (...received) => {
    records.push(['Parameters<korvo.UtilityTransform>', received]);
    return { color: 'red' };
  });
  const filter = { id: { include: ['**/*.tsx'], exclude: [{ kind: 'regex', source: 'skip' }] }, code: { include: 'css' } };
  records.push(['korvo.SourceTransformFilter', filter]);
  registered('registerSourceTransform', 'touch', filter, (...received) => {
    records.push(['Parameters<korvo.SourceTransform>', received]);
    return null;
  });

  // Files and paths.
  const files = m('scan', { cwd: dir });
  m('parseFiles', files);
  m('parseFile', file);
  m('parseFileSource', file, source);
  m('refreshFile', file);
  m('refreshFileSource', file, `${source}\n`);
  m('extractFileSource', file, source);
  m('getFile', file);
  m('getFile', path.join(dir, 'missing.tsx'));
  m('fileManifest');
  m('affectedFiles');
  m('isEmpty');
  m('isSourceFile', file);
  m('exists', file);
  m('dirname', file);
  m('realpath', file);
  m('joinPath', [dir, 'src']);
  m('readFile', file);
  m('readFile', path.join(dir, 'missing.tsx'));
  m('resolvePath', 'src/App.tsx', null);
  m('resolvePath', 'App.tsx', path.join(dir, 'src'));
  m('resolveSourcePath', file);
  m('resolveSourcePaths', [file]);
  m('designSystemImportSelections', [{ packageRoots: ['doduda-vezovi'], excludeModules: [] }]);

  // Introspection.
  m('diagnostics');
  m('inspectFileSource', file, source);
  m('inspectUsageRequirements', [{ path: file, source }, [file, source]]);
  m('resolveUtilityValue', { prop: 'color', value: 'red' });
  m('resolveUtilityValue', { prop: 'color', value: '#abc' });
  m('sources');
  m('suggestSemanticTokens', 'colors.red');
  m('suggestTokens', 'color', '#f00');
  m('summary');

  // The source transform.
  m('transformSource', { path: file, source, mode: 'build', helperCx: 'false', targetsCss: true });

  // CSS.
  m('compile', { minify: false });
  m('getKeyframeCss');
  m('getLayerCss', { layers: ['utilities'] });
  m('getSplitCss', { layers: ['recipes'] });
  m('writeCss', { outfile: 'styles.css', cwd: dir });
  m('writeLayerCss', { outfile: 'utilities.css', layers: ['utilities'], cwd: dir });
  m('writeSplitCss', { outdir: 'split', cwd: dir });

  // Configuration.
  m('config');
  m('configFingerprint');
  m('hasLayerDeclaration', '@layer reset, base;');
  m('layers');
  m('spec');
  m('stripLayerOrderStatements', '@layer a, b;\n.x{}');
  m('tokenDictionary');

  // Artifacts.
  m('generateArtifact', 'css', { forceImportExtension: true });
  m('generateArtifact', 'keyframes');
  m('generateArtifacts');
  m('generateAffectedArtifacts', ['tokens']);
  m('writeArtifacts', { outdir: 'doduda-vezovi', cwd: dir });
  m('writeArtifacts', { outdir: path.join(dir, 'given'), artifacts: [{ id: 'own', files: [{ path: 'a.js', code: '', dependencies: ['anything'] }] }] });

  // Recipes and atoms.
  m('atoms');
  m('encodedRecipes');
  m('recipes');
  m('slotRecipes');
  m('staticPatternAtoms');

  // Build information and the design-system manifest.
  m('buildInfoSchemaVersion');
  const info = m('serializeBuildInfo', '1.0.0', [{ name: 'ds', packageRoots: ['ds-kit'] }]);
  m('applyBuildInfo', 'ds', JSON.parse(JSON.stringify(info)), Object.keys(info.modules));
  m('designSystemManifestSchemaVersion');
  m('createDesignSystemManifest', { name: 'ds', korvo: '1.0.0', preset: 'ds/preset', buildInfo: 'build-info.json', importMap: { css: 'ds/css' } });

  m('removeFile', file);
  m('clear');
  fn('flushTracing');
  fn('takeTimingsJson');
  fn('shutdownTracing');
  fs.rmSync(trace, { force: true });
  return records;
}
