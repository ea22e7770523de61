// Shared style constants; the compiler follows them across modules.
export const pagePadding = { base: '4', md: '8' } as const;
export const headingSize = 'xl';
