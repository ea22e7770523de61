import { css } from 'shop-styles/css';
import { Grid } from 'shop-styles/jsx';
import { Header } from './components/Header';
import { ProductCard, type Product } from './components/ProductCard';
import { SmallGhostButton } from './components/Button';
import { pagePadding } from './theme';

const products: Product[] = [
  { name: 'Trail shoes', price: '€89', onSale: false },
  { name: 'Rain jacket', price: '€120', onSale: true },
  { name: 'Wool socks', price: '€12', onSale: false },
];

export function App() {
  return (
    <div className={css({ minHeight: '100vh', bg: 'bg', color: 'fg' })}>
      <Header cartCount={2} />
      <main className={css({ p: pagePadding, maxWidth: '1200px', marginInline: 'auto' })}>
        <Grid columns={3} gap="6">
          {products.map((product) => (
            <ProductCard key={product.name} product={product} />
          ))}
        </Grid>
        <footer className={css({ marginTop: '8', color: 'muted', fontSize: { base: 'sm', md: 'md' } })}>
          <SmallGhostButton>Back to top</SmallGhostButton>
        </footer>
      </main>
    </div>
  );
}
