import type { ReactNode } from 'react';
import { cva } from 'shop-styles/css';

// A recipe of this component alone. Its variant props are split from the
// rest, so the recipe keeps its metadata when it is rewritten.
const badge = cva({
  base: { display: 'inline-block', px: '2', rounded: 'full', fontSize: 'sm', fontWeight: 'semibold' },
  variants: {
    tone: {
      sale: { bg: 'sale', color: 'white' },
      fresh: { bg: 'brand.100', color: 'brand.700' },
    },
  },
  defaultVariants: { tone: 'fresh' },
});

export function Badge(props: { tone?: 'sale' | 'fresh'; children: ReactNode }) {
  const [variants, { children }] = badge.splitVariantProps(props);
  return <span className={badge(variants)}>{children}</span>;
}
