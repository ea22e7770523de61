import type { ReactNode } from 'react';
import { button } from 'shop-styles/recipes';

export function Button(props: { tone?: 'primary' | 'ghost'; size?: 'sm' | 'md'; children: ReactNode }) {
  const { tone = 'primary', size = 'md', children } = props;
  return <button className={button({ tone, size })}>{children}</button>;
}

export const SmallGhostButton = ({ children }: { children: ReactNode }) => (
  <button className={button({ tone: 'ghost', size: 'sm' })}>{children}</button>
);
