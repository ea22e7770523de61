// The generated JSX artifacts in React, Preact, Vue and Solid: for each
// framework the artifacts of one design system are written for every style-
// props mode and output extension, a usage file type-checks against them
// under tsc --strict (one run per framework), and the same file rendered on
// the server carries exactly the classes that compile() writes for it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, it } from 'node:test';
import { pathToFileURL } from 'node:url';

import esbuild from 'esbuild';

import { generatedTypeFiles, outdir, renderedClasses, stylesheetClasses, typeCheck } from './artifact_support.mjs';
import { Compiler, project, write } from './compiler_support.mjs';
import { root } from './support.mjs';

// The centring pattern's transform: the compiler calls it through the
// callback, the generated module carries its source.
function centerTransform(props) {
  const { inline, ...rest } = props;
  return { display: inline ? 'inline-flex' : 'flex', alignItems: 'center', justifyContent: 'center', ...rest };
}

function designSystem(framework, variant) {
  const importMap = Object.fromEntries(
    [['css', 'css'], ['recipe', 'recipes'], ['pattern', 'patterns'], ['jsx', 'jsx'], ['tokens', 'tokens']].map(
      ([key, folder]) => [key, [`${outdir}/${folder}`]],
    ),
  );
  return {
    include: ['src/**/*.tsx'],
    outdir,
    importMap,
    jsxFramework: framework,
    jsxStyleProps: variant.mode,
    outExtension: variant.outExtension,
    forceImportExtension: variant.forceImportExtension,
    conditions: { hover: '&:hover', dark: '[data-theme=dark] &' },
    theme: {
      breakpoints: { md: '768px' },
      tokens: {
        colors: { red: { value: '#f00' }, blue: { value: '#00f' } },
        spacing: { 1: { value: '4px' }, 2: { value: '8px' } },
      },
      semanticTokens: { colors: { fg: { value: { base: '{colors.red}', _dark: '{colors.blue}' } } } },
      recipes: {
        button: {
          className: 'button',
          jsx: ['Button'],
          base: { display: 'inline-flex' },
          variants: {
            size: { sm: { padding: '1' }, lg: { padding: '2' } },
            tone: { red: { color: 'red' }, blue: { color: 'blue' } },
          },
          compoundVariants: [{ size: 'lg', tone: 'red', css: { fontWeight: 'bold' } }],
          defaultVariants: { size: 'sm' },
        },
        badge: { className: 'badge', jsx: ['Badge'], base: { fontSize: '12px' }, variants: { on: { true: { color: 'fg' } } } },
      },
      slotRecipes: {
        card: {
          className: 'card',
          jsx: ['CardRoot', 'CardTitle'],
          slots: ['root', 'title'],
          base: { root: { padding: '2' }, title: { color: 'fg' } },
          variants: { big: { true: { title: { fontSize: '20px' } } } },
        },
      },
    },
    patterns: {
      stack: {
        properties: { gap: { type: 'token', value: 'spacing', property: 'gap' } },
        defaultValues: { display: 'flex', flexDirection: 'column' },
      },
      center: {
        properties: { inline: { type: 'boolean' } },
        transform: { kind: 'js-callback', id: 'center' },
        codegenSource: `{ transform: ${centerTransform} }`,
      },
    },
    utilities: {
      color: { values: 'colors' },
      padding: { values: 'spacing', shorthand: 'p' },
      gap: { values: 'spacing' },
      display: {},
      flexDirection: {},
      alignItems: {},
      justifyContent: {},
      fontWeight: {},
      fontSize: {},
    },
  };
}

// Every style-props mode with TypeScript output, and each output extension
// with all style props.
const kVariants = [
  { mode: 'all', outExtension: 'ts', forceImportExtension: false },
  { mode: 'minimal', outExtension: 'ts', forceImportExtension: false },
  { mode: 'none', outExtension: 'ts', forceImportExtension: false },
  { mode: 'all', outExtension: 'js', forceImportExtension: false },
  { mode: 'all', outExtension: 'mjs', forceImportExtension: true },
];

const variantName = (v) => `${v.mode}-${v.outExtension}${v.forceImportExtension ? '-forced' : ''}`;

// The usage file of a variant: components built with the factory, the
// patterns and the recipe contexts, styled through the props the mode allows.
function usage(variant, classAttribute) {
  const ext = variant.forceImportExtension ? `/index.${variant.outExtension}` : '';
  const from = (folder) => `'../${outdir}/${folder}${ext}'`;
  const styles = {
    all: { box: 'p="1" color="fg"', link: 'fontWeight="bold"' },
    minimal: { box: `css={{ p: '1', color: 'fg' }}`, link: `css={{ fontWeight: 'bold' }}` },
    none: { box: '', link: '' },
  }[variant.mode];
  return `import { css, cx } from ${from('css')};
import { badge, button, card } from ${from('recipes')};
import { Center, Stack, createRecipeContext, createSlotRecipeContext, styled } from ${from('jsx')};

const Link = styled('a', { base: { color: 'blue' }, variants: { loud: { true: { fontSize: '20px' } } } });

const buttonContext = createRecipeContext(button);
export const Button = buttonContext.withContext('button');

const cardContext = createSlotRecipeContext(card);
export const CardRoot = cardContext.withProvider('article', 'root');
export const CardTitle = cardContext.withContext('h2', 'title');

${variant.mode === 'all' ? '' : `// @ts-expect-error style props are off in this mode
export const rejected = <Link p="1">x</Link>;
`}
const plain: string = cx(css({ display: 'flex' }), badge({ on: true }), card({ big: true }).root);

export function App() {
  return (
    <styled.section id="box" ${styles.box}>
      <Link id="link" loud ${styles.link}>link</Link>
      <Stack id="stack" gap="2">
        <Center id="center" inline>centred</Center>
      </Stack>
      <Button id="button" size="lg" tone="red">button</Button>
      <CardRoot id="card" big>
        <CardTitle id="title">title</CardTitle>
      </CardRoot>
      <span id="plain" ${classAttribute}={plain}>plain</span>
    </styled.section>
  );
}
`;
}

// How each framework reads the usage file: tsc's JSX settings, and for the
// server render a JSX factory `h` over the framework's own element function
// and the call that renders `App` to HTML.
const kFrameworks = {
  react: {
    jsx: ['--jsx', 'react-jsx'],
    prelude: `export { createElement as h, Fragment } from 'react';`,
    render: `import { renderToStaticMarkup } from 'react-dom/server';
export const render = async () => renderToStaticMarkup(h(App, null));`,
  },
  preact: {
    jsx: ['--jsx', 'react-jsx', '--jsxImportSource', 'preact'],
    prelude: `export { h, Fragment } from 'preact';`,
    render: `import renderToString from 'preact-render-to-string';
export const render = async () => renderToString(h(App, null));`,
  },
  vue: {
    jsx: ['--jsx', 'preserve', '--jsxImportSource', 'vue'],
    // A component's children are its default slot.
    prelude: `import { h as element, Fragment } from 'vue';
export { Fragment };
export function h(type, props, ...children) {
  if (typeof type === 'string') return element(type, props, children);
  return element(type, props, children.length > 0 ? { default: () => children } : undefined);
}`,
    render: `import { createSSRApp } from 'vue';
import { renderToString } from '@vue/server-renderer';
export const render = () => renderToString(createSSRApp({ render: () => h(App, null) }));`,
  },
  solid: {
    jsx: ['--jsx', 'preserve', '--jsxImportSource', 'solid-js'],
    // As Solid's compiler does: components are created inside their parent
    // (children are read through a getter), elements through Dynamic.
    prelude: `import { createComponent } from 'solid-js';
import { Dynamic } from 'solid-js/web';
export const Fragment = (props) => props.children;
const resolve = (child) => (typeof child === 'function' && child.deferred ? resolve(child()) : Array.isArray(child) ? child.map(resolve) : child);
export function h(type, props, ...children) {
  const deferred = () => {
    const all = typeof type === 'string' ? { component: type, ...props } : { ...props };
    if (children.length > 0) {
      Object.defineProperty(all, 'children', { enumerable: true, get: () => resolve(children.length === 1 ? children[0] : children) });
    }
    return createComponent(typeof type === 'string' ? Dynamic : type, all);
  };
  deferred.deferred = true;
  return deferred;
}
export { resolve };`,
    render: `import { renderToString } from 'solid-js/web';
import { resolve } from './prelude.js';
export const render = async () => renderToString(() => resolve(h(App, null)));`,
  },
};

// Writes a variant's artifacts and usage file into its own folder and
// returns the compiler that read the usage file.
function prepare(dir, framework, variant) {
  const folder = path.join(dir, variantName(variant));
  fs.mkdirSync(folder);
  const compiler = Compiler.fromConfig(JSON.stringify({ ...designSystem(framework, variant), cwd: folder }));
  compiler.registerPatternTransform('center', centerTransform);
  compiler.writeArtifacts({ outdir });
  const usageFile = write(folder, 'src/usage.tsx', usage(variant, framework === 'react' ? 'className' : 'class'));
  compiler.parseFiles([usageFile]);
  return { folder, compiler, variant };
}

async function renderVariant({ folder }, framework) {
  const setup = kFrameworks[framework];
  write(folder, 'prelude.js', setup.prelude);
  const entry = write(folder, 'entry.tsx', `import { App } from './src/usage';\n${setup.render}\n`);
  const outfile = path.join(folder, 'render.mjs');
  esbuild.buildSync({
    entryPoints: [entry],
    bundle: true,
    format: 'esm',
    platform: 'node',
    packages: 'external',
    outfile,
    jsx: 'transform',
    jsxFactory: 'h',
    jsxFragment: 'Fragment',
    inject: [path.join(folder, 'prelude.js')],
    logLevel: 'silent',
  });
  const { render } = await import(pathToFileURL(outfile).href);
  return render();
}

// The sorted classes of the element with the given id.
function classesOf(html, id) {
  const match = new RegExp(`<[a-z0-9]+[^>]*\\sid="${id}"[^>]*>`).exec(html);
  assert.ok(match, `no element ${id} in ${html}`);
  const attribute = /\sclass="([^"]*)"/.exec(match[0]);
  return attribute ? attribute[1].split(' ').filter(Boolean).sort() : [];
}

describe('generated JSX artifacts', { concurrency: true }, () => {
  for (const framework of Object.keys(kFrameworks)) {
    it(`${framework}: type-check and render the classes compile() defines`, async () => {
      const dir = project();
      fs.symlinkSync(path.join(root, 'node_modules'), path.join(dir, 'node_modules'), 'dir');
      const prepared = kVariants.map((variant) => prepare(dir, framework, variant));

      const files = prepared.flatMap(({ folder }) => [
        path.relative(dir, path.join(folder, 'src', 'usage.tsx')),
        ...generatedTypeFiles(folder).map((f) => path.relative(dir, path.join(folder, f))),
      ]);
      const flags = ['--module', 'esnext', '--moduleResolution', 'bundler', '--allowImportingTsExtensions', ...kFrameworks[framework].jsx];
      const errors = await typeCheck(dir, files, flags);
      assert.equal(errors, '', errors);

      for (const entry of prepared) {
        const name = variantName(entry.variant);
        const html = await renderVariant(entry, framework);
        // The slot recipe's runtime names a variant's class on every slot; the
        // stylesheet has no rule for the root, which the variant leaves unstyled.
        const unstyled = ['card__root--big_true'];
        const rendered = [...new Set(renderedClasses(html).flatMap((c) => c.split(' ')).filter(Boolean))].sort();
        const defined = stylesheetClasses(entry.compiler.compile().css);
        assert.deepEqual(rendered.filter((c) => !unstyled.includes(c)), defined, `${name}:\n${html}`);

        const mode = entry.variant.mode;
        assert.deepEqual(classesOf(html, 'box'), mode === 'none' ? [] : ['color_fg', 'p_1'], `${name} box`);
        assert.deepEqual(
          classesOf(html, 'link'),
          ['color_blue', 'font-size_20px', ...(mode === 'none' ? [] : ['font-weight_bold'])].sort(),
          `${name} link`,
        );
        assert.deepEqual(classesOf(html, 'stack'), ['display_flex', 'flex-direction_column', 'gap_2'], `${name} stack`);
        assert.deepEqual(classesOf(html, 'center'), ['align-items_center', 'display_inline-flex', 'justify-content_center'], `${name} center`);
        assert.deepEqual(classesOf(html, 'button'), ['button', 'button--compound__size_lg__tone_red', 'button--size_lg', 'button--tone_red'], `${name} button`);
        assert.deepEqual(classesOf(html, 'card'), ['card__root', 'card__root--big_true'], `${name} card`);
        assert.deepEqual(classesOf(html, 'title'), ['card__title', 'card__title--big_true'], `${name} title`);
      }
    });
  }
});
