'use strict';
// An esbuild plugin that ships static styles as class strings: every source
// module of the project goes through `transformSource`, and the runtime
// helpers that rewritten code imports from "@korvocss-internal/css" resolve
// to korvo-runtime.ts beside this file. The stylesheet is written apart, from
// `parseFiles` (scripts/demo.js).
const fs = require('fs');
const path = require('path');

const loaders = { '.js': 'js', '.jsx': 'jsx', '.ts': 'ts', '.tsx': 'tsx', '.mjs': 'js', '.cjs': 'js', '.mts': 'ts', '.cts': 'ts' };

// `compiler`: a Compiler of the project. `report` collects, per module, what
// the transform gave.
function korvoPlugin({ compiler, report = [] }) {
  const helpers = path.join(__dirname, 'korvo-runtime.ts');
  return {
    name: 'korvo',
    setup(build) {
      build.onResolve({ filter: /^@korvocss-internal\/css$/ }, () => ({ path: helpers }));
      build.onLoad({ filter: /\.[cm]?[jt]sx?$/ }, (args) => {
        const loader = loaders[path.extname(args.path)];
        if (!loader || !compiler.isSourceFile(args.path)) return undefined;
        const source = fs.readFileSync(args.path, 'utf8');
        const out = compiler.transformSource({ path: args.path, source });
        report.push({ path: args.path, ...out });
        if (!out.changed) return { contents: source, loader };
        const map = Buffer.from(out.map).toString('base64');
        return {
          contents: `${out.code}\n//# sourceMappingURL=data:application/json;base64,${map}\n`,
          loader,
          watchFiles: out.dependencies,
        };
      });
    },
  };
}

module.exports = { korvoPlugin };
