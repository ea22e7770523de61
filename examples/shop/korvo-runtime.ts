// The module that code rewritten by `transformSource` imports as
// "@korvocss-internal/css" (korvo-esbuild.js resolves it here). The rewritten
// code calls each helper under its own local name; they reuse the generated
// runtime, so a rewritten recipe behaves as the one it replaces.
import { cx } from './shop-styles/css';
import { memo, splitProps, withDefaults } from './shop-styles/helpers';

export { cx };

type Props = Record<string, unknown>;
type RecipeFn<R> = (props?: Props) => R;

// A `cva` or `sva` definition rewritten into a function of its variant props,
// with the metadata the generated recipe functions carry, for code that reads
// it (variant splitting, the configuration, a slot recipe's class names).
export function attachRecipe<R>(
  fn: RecipeFn<R>,
  config: Props,
  variantKeys: string[],
  variantMap: Record<string, string[]>,
  classNameMap?: Record<string, string>,
) {
  const defaults = (config.defaultVariants ?? {}) as Props;
  return Object.assign(memo(fn), {
    __cva__: classNameMap === undefined,
    config,
    variantKeys,
    variantMap,
    ...(classNameMap === undefined ? {} : { classNameMap }),
    splitVariantProps: (props: Props) => splitProps(props, variantKeys),
    getVariantProps: (props?: Props) => withDefaults(defaults, props || {}),
  });
}

// A rewritten recipe that is only called: the same props give the same
// classes without running it again.
export function memoRecipe<R>(fn: RecipeFn<R>, _variantMap: Record<string, string[]>, _hasCompounds?: 1): RecipeFn<R> {
  return memo(fn);
}
