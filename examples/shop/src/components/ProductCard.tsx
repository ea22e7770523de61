import { css, cx } from 'shop-styles/css';
import { card } from 'shop-styles/recipes';
import { Stack } from 'shop-styles/jsx';
import { Badge } from './Badge';
import { Button } from './Button';

export interface Product {
  name: string;
  price: string;
  onSale: boolean;
}

export function ProductCard({ product }: { product: Product }) {
  const classes = product.onSale ? card({ onSale: true }) : card();
  return (
    <article className={cx(classes.root, css({ animation: 'fadeIn 0.3s ease-out' }))}>
      <Stack gap="2">
        <h2 className={classes.title}>{product.name}</h2>
        {product.onSale ? <Badge tone="sale">Sale</Badge> : null}
        <p className={classes.price}>{product.price}</p>
        <Button tone="primary" size="sm">Add to cart</Button>
      </Stack>
    </article>
  );
}
