import { css, cva } from 'shop-styles/css';
import { stack } from 'shop-styles/patterns';
import { headingSize, pagePadding } from '../theme';

const bar = css({
  display: 'flex',
  justifyContent: 'space-between',
  alignItems: 'center',
  px: pagePadding,
  py: '4',
  bg: 'brand.500',
  color: 'white',
  _dark: { bg: 'gray.900' },
});

// Called only: the rewritten recipe is memoised.
const count = cva({
  base: { bg: 'white', color: 'brand.700', rounded: 'full', py: '1' },
  variants: { size: { small: { px: '3' }, large: { px: '4', fontWeight: 'bold' } } },
});

export function Header({ cartCount }: { cartCount: number }) {
  return (
    <header className={bar}>
      <div className={stack({ gap: '1' })}>
        <h1 className={css({ fontSize: headingSize, fontWeight: 'bold', margin: '0' })}>Korvo Shop</h1>
        <span className={css({ fontSize: 'sm', accentColor: 'brand' })}>Demo store</span>
      </div>
      <span className={count({ size: cartCount > 9 ? 'large' : 'small' })}>{cartCount}</span>
    </header>
  );
}
