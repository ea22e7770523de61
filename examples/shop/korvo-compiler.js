'use strict';
// The shop's compiler: korvo.config.json together with the JavaScript it
// names by id. The `accentColor` utility takes its values from `brandShades`,
// and the `grid` pattern turns its props into styles with `gridTransform`,
// which runs twice: in the build, registered on the compiler, and in the
// browser, inside the generated `grid` and `Grid` (its `codegenSource`), so
// that the classes the page asks for are the ones the stylesheet defines.
//
//   const { Compiler } = require('korvo');
//   const { compiler, config } = createCompiler(Compiler);
const fs = require('fs');
const path = require('path');

// The values of `accentColor`, called once by `fromConfig`: `theme(category)`
// gives that category's token values by path ('brand.500': '#2d6cb4').
function brandShades(theme) {
  const colors = theme('colors') || {};
  const shades = {};
  for (const [name, value] of Object.entries(colors)) {
    if (name.startsWith('brand.')) shades[name.slice('brand.'.length)] = value;
  }
  shades.brand = colors['brand.500'];
  return shades;
}

// The `grid` pattern: props, with the pattern's defaults under them, to a
// style object. A responsive `columns` ({ base: 1, md: 3 }) arrives whole,
// in the build as in the browser, so each of its values is turned into a
// track list of its own; a conditional one (`wide ? 4 : 2`) arrives in the
// build once per alternative. It uses nothing outside itself: its text is
// what the browser runs.
function gridTransform(props) {
  const { columns = 2, gap, ...rest } = props;
  const tracks = (n) => `repeat(${n}, minmax(0, 1fr))`;
  const gridTemplateColumns =
    columns !== null && typeof columns === 'object'
      ? Object.fromEntries(Object.entries(columns).map(([condition, n]) => [condition, tracks(n)]))
      : tracks(columns);
  return { display: 'grid', gridTemplateColumns, gap, ...rest };
}

// `Compiler`: the module's class (`require('korvo').Compiler`). `dir`: the
// app's folder, which holds korvo.config.json.
function createCompiler(Compiler, { dir = __dirname } = {}) {
  const config = JSON.parse(fs.readFileSync(path.join(dir, 'korvo.config.json'), 'utf8'));
  config.cwd = dir;
  // The generated module's pattern configuration, as JavaScript text: the
  // same function as the one registered below.
  config.patterns.grid.codegenSource = `{ transform: ${gridTransform} }`;
  const compiler = Compiler.fromConfig(JSON.stringify(config), null, { brandShades });
  compiler.registerPatternTransform('grid', gridTransform);
  return { compiler, config };
}

module.exports = { createCompiler, brandShades, gridTransform };
