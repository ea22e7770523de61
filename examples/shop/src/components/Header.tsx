import { css } from 'shop-styles/css';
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

export function Header({ cartCount }: { cartCount: number }) {
  return (
    <header className={bar}>
      <div className={stack({ gap: '1' })}>
        <h1 className={css({ fontSize: headingSize, fontWeight: 'bold', margin: '0' })}>Korvo Shop</h1>
        <span className={css({ fontSize: 'sm', accentColor: 'brand' })}>Demo store</span>
      </div>
      <span className={css({ bg: 'white', color: 'brand.700', rounded: 'full', px: '3', py: '1' })}>{cartCount}</span>
    </header>
  );
}
