// Type declarations of the korvo native module: every export, class, method and record.

/** A JSON value as JavaScript holds it. */
export type JsonValue = null | boolean | number | string | JsonValue[] | { [key: string]: JsonValue };

// ---------------------------------------------------------------- string enums

export declare const ExtractedArgKind: {
  readonly Value: 'value';
  readonly Missing: 'missing';
};
export type ExtractedArgKind = (typeof ExtractedArgKind)[keyof typeof ExtractedArgKind];

export declare const DiagnosticSeverity: {
  readonly Info: 'info';
  readonly Warning: 'warning';
  readonly Error: 'error';
};
export type DiagnosticSeverity = (typeof DiagnosticSeverity)[keyof typeof DiagnosticSeverity];

export declare const ImportKind: {
  readonly SideEffect: 'sideEffect';
  readonly Value: 'value';
};
export type ImportKind = (typeof ImportKind)[keyof typeof ImportKind];

export declare const ImportSpecifierKind: {
  readonly Named: 'named';
  readonly Default: 'default';
  readonly Namespace: 'namespace';
};
export type ImportSpecifierKind = (typeof ImportSpecifierKind)[keyof typeof ImportSpecifierKind];

export declare const JsxKind: {
  readonly Factory: 'factory';
  readonly Pattern: 'pattern';
  readonly Recipe: 'recipe';
  readonly Component: 'component';
};
export type JsxKind = (typeof JsxKind)[keyof typeof JsxKind];

export declare const MatchCategory: {
  readonly Css: 'css';
  readonly Recipe: 'recipe';
  readonly Pattern: 'pattern';
  readonly Jsx: 'jsx';
  readonly Tokens: 'tokens';
};
export type MatchCategory = (typeof MatchCategory)[keyof typeof MatchCategory];

// ---------------------------------------------------------------- shared shapes

/** Byte offsets into the source text as it was received. */
export interface Span {
  start: number;
  end: number;
}

/** A 1-based line and a 1-based column. */
export interface SourceLocation {
  line: number;
  column: number;
}

export interface SourceRange {
  start: SourceLocation;
  end: SourceLocation;
}

export interface DiagnosticLabel {
  message?: string;
  span?: Span;
  location?: SourceRange;
}

export interface Diagnostic {
  code: string;
  message: string;
  severity: DiagnosticSeverity;
  file?: string;
  category?: string;
  span?: Span;
  location?: SourceRange;
  labels?: DiagnosticLabel[];
  help?: string[];
}

// ---------------------------------------------------------------- the configuration

// What `Compiler.fromConfig` reads from the configuration's JSON text (and
// `compile` from its `config`). Every key is optional. A record may also be
// written as an array of its fields in declaration order; only the object
// forms are declared here. Keys the reader does not know are kept and play
// no part, so they are type errors here. Style objects are JSON values read
// by the design system, not by the configuration reader.

/** An enumeration by name: the text, or an object whose one key is the text and whose value is null. */
export type ConfigName<T extends string> = T | { [K in T]: { [P in K]: null } }[T];

/** A style object: property or condition keys, nested as CSS nests. */
export type StyleObject = { [key: string]: JsonValue };

/** A function that JavaScript supplies: its `id` is the name it is registered or passed under. */
export interface CallbackRef {
  /** Only "js-callback" is acted on. */
  kind: 'js-callback' | (string & {});
  id?: string | null;
}

/** A regular expression handed over as data, as `{ kind: 'regex', source, flags }`. */
export interface SerializedRegex {
  kind: string;
  source: string;
  flags?: string;
}

/** An exact name, or a regular expression. */
export type JsxSpecifier = string | SerializedRegex;

/** Which import sources count as each generated module; a source counts when it contains one of the texts. */
export interface ImportMapConfig {
  css?: string[];
  /** Also read from `recipes`. */
  recipe?: string[];
  recipes?: string[];
  pattern?: string[];
  jsx?: string[];
  tokens?: string[];
}

/** Which JSX elements the extractor reads as style components. */
export interface JsxMatchTagRule {
  /** The element's name. */
  tag?: JsxSpecifier | null;
  /** The module it is imported from. */
  from?: JsxSpecifier | null;
  /** The props read as styles; null or absent: every prop. */
  props?: string[] | null;
  /** Leaves matching elements unread. */
  ignore?: boolean;
}

/** A condition's selector or at-rule text ("&:hover", "@media (min-width: 40em)"), or a block of nested ones. */
export type ConditionQuery = string | { [name: string]: ConditionQuery };

/** A utility: a style key and how its values become CSS. */
export interface UtilityConfig {
  /** The class-name stem; the utility's name when absent. */
  className?: string | null;
  /** The cascade layer its atoms go to. */
  layer?: string | null;
  deprecated?: boolean;
  /** Other style keys that stand for this one (`p` for `padding`). */
  shorthand?: string | string[] | null;
  /** A token category name ("colors"), a list of allowed values, a map of value name to CSS value, or a callback that returns that map. */
  values?: string | string[] | { [name: string]: JsonValue } | CallbackRef | null;
  /** Turns a value into a style object. */
  transform?: CallbackRef | null;
  /** The CSS property written; the utility's name when absent. */
  property?: string | null;
}

/** One property of a pattern. */
export interface PatternPropertyConfig {
  /** "token", "enum", "property", "boolean", "string", "number", ... */
  type?: string | null;
  /** The token category of "token", the values of "enum", the CSS property of "property". */
  value?: JsonValue;
  /**
   * The utility or CSS property whose values the prop takes: the generated
   * types give the prop `SystemProperties[property]` (beside the tokens of
   * "token"), and `staticCss` "*" lists that utility's values for a
   * "property" prop. It renames nothing: without a pattern transform a prop
   * is written as the CSS property of its own name (`columns: 3` as
   * `columns: 3`, whatever `property` says).
   */
  property?: string | null;
  description?: string | null;
}

/** A layout pattern: a function and a JSX component that turn props into styles. */
export interface PatternConfig {
  /** The component's name; the capitalised pattern name when absent. */
  jsxName?: string | null;
  /** Further JSX elements read as this pattern. */
  jsx?: JsxSpecifier[];
  properties?: { [name: string]: PatternPropertyConfig };
  /** Props used when a call leaves them out. */
  defaultValues?: JsonValue;
  /**
   * Turns the props into a style object in the build: the function
   * registered under its id with `Compiler.registerPatternTransform`. Until
   * one is, the pattern writes no CSS.
   */
  transform?: CallbackRef | null;
  /**
   * The pattern's configuration object in the generated module, as
   * JavaScript text: `{ transform(props, helpers) { ... }, defaultValues }`,
   * what the browser runs to name the classes. It replaces the default one
   * (the props as the style, with this configuration's `defaultValues`), so
   * it holds the defaults too when the pattern has any.
   */
  codegenSource?: string | null;
  /** The pattern's types accept only the declared properties. */
  strict?: boolean;
  /** Style keys left out of the pattern's props. */
  blocklist?: string[];
  /** true, or the message shown to users of the pattern. */
  deprecated?: boolean | string | null;
}

/** The selected option of one variant: its name, a number, a flag, or several. */
export type VariantSelection = string | number | boolean | VariantSelection[];

/** Styles applied when several variants are selected together: every key but `css` and `className` selects a variant. */
export interface CompoundVariantConfig {
  css: StyleObject;
  className?: string | null;
  [variant: string]: VariantSelection | StyleObject | string | null | undefined;
}

/** A recipe or, with `slots`, a slot recipe; slot recipes key their styles by slot. */
export interface RecipeConfig {
  /** The class-name stem of the recipe's classes. */
  className?: string | null;
  /** JSX elements read as this recipe's component. */
  jsx?: JsxSpecifier[];
  /** The parts of a slot recipe. */
  slots?: string[];
  base?: StyleObject | null;
  /** Variant name -> option name -> style. */
  variants?: { [variant: string]: { [option: string]: StyleObject } };
  defaultVariants?: { [variant: string]: VariantSelection };
  compoundVariants?: CompoundVariantConfig[];
  /** true, or the message shown to users of the recipe. */
  deprecated?: boolean | string | null;
  /** The variant options whose CSS is always written. */
  staticCss?: JsonValue;
}

/** One token: its value, with what tooling shows of it. */
export interface TokenEntry<V> {
  value: V;
  description?: string | null;
  type?: string | null;
  /** true, or the message shown to users of the token. */
  deprecated?: boolean | string | null;
  /** Kept for other tools. */
  extensions?: { [key: string]: JsonValue } | null;
}

/** A group of tokens and further groups, by name; the path of a token joins the names with ".". */
export type TokenGroup<V> = { [name: string]: TokenEntry<V> | TokenGroup<V> };

export type StringOrNumber = string | number;
export interface ShadowToken {
  offsetX: StringOrNumber;
  offsetY: StringOrNumber;
  blur: StringOrNumber;
  spread: StringOrNumber;
  color: string;
  inset?: boolean | null;
}
export type ShadowTokenValue = string | string[] | ShadowToken | ShadowToken[];
export type BorderStyle = 'dashed' | 'dotted' | 'double' | 'groove' | 'hidden' | 'inset' | 'none' | 'outset' | 'ridge' | 'solid';
export type BorderTokenValue = string | { color: string; width: StringOrNumber; style: ConfigName<BorderStyle> };
export type GradientTokenValue =
  | string
  | { type: string; placement: StringOrNumber; stops: string[] | { color: string; position: number }[] };
export type AssetTokenValue = string | { type: ConfigName<'url' | 'svg'>; value: string };
/** Every value shape a token may have. */
export type TokenValue =
  | StringOrNumber
  | string[]
  | number[]
  | ShadowTokenValue
  | BorderTokenValue
  | GradientTokenValue
  | AssetTokenValue;

/** A semantic token's value: a plain value, or a value per condition ("base", "_dark", ...), nested. */
export type SemanticValue<V> = V | { [condition: string]: SemanticValue<V> };

/** The token categories, each wrapped by `W` (plain values, or values per condition). */
export interface TokenCategoryShapes<W extends 'plain' | 'semantic'> {
  cursor?: TokenGroup<Wrap<W, string>>;
  zIndex?: TokenGroup<Wrap<W, StringOrNumber>>;
  opacity?: TokenGroup<Wrap<W, StringOrNumber>>;
  colors?: TokenGroup<Wrap<W, string>>;
  /** A font stack as one text or a list of families. */
  fonts?: TokenGroup<Wrap<W, string | string[]>>;
  fontSizes?: TokenGroup<Wrap<W, string>>;
  fontWeights?: TokenGroup<Wrap<W, StringOrNumber>>;
  lineHeights?: TokenGroup<Wrap<W, StringOrNumber>>;
  letterSpacings?: TokenGroup<Wrap<W, string>>;
  sizes?: TokenGroup<Wrap<W, string>>;
  shadows?: TokenGroup<Wrap<W, ShadowTokenValue>>;
  spacing?: TokenGroup<Wrap<W, StringOrNumber>>;
  radii?: TokenGroup<Wrap<W, string>>;
  borders?: TokenGroup<Wrap<W, BorderTokenValue>>;
  durations?: TokenGroup<Wrap<W, string>>;
  /** A timing function's text, or the four numbers of a cubic Bézier curve. */
  easings?: TokenGroup<Wrap<W, string | number[]>>;
  animations?: TokenGroup<Wrap<W, string>>;
  blurs?: TokenGroup<Wrap<W, string>>;
  gradients?: TokenGroup<Wrap<W, GradientTokenValue>>;
  assets?: TokenGroup<Wrap<W, AssetTokenValue>>;
  borderWidths?: TokenGroup<Wrap<W, string>>;
  aspectRatios?: TokenGroup<Wrap<W, string>>;
  containerNames?: TokenGroup<Wrap<W, string>>;
  /** Any other key is a category of its own, of texts or numbers. */
  [category: string]: TokenGroup<Wrap<W, TokenValue>> | undefined;
}
type Wrap<W extends 'plain' | 'semantic', V> = W extends 'plain' ? V : SemanticValue<V>;
export type TokensConfig = TokenCategoryShapes<'plain'>;
export type SemanticTokensConfig = TokenCategoryShapes<'semantic'>;

export interface ThemeConfig {
  /** Breakpoint name -> minimum width; each name becomes a responsive condition. */
  breakpoints?: { [name: string]: string };
  /** Container size name -> minimum width, for container query conditions. */
  containers?: { [name: string]: string };
  /** Named containers that get their own container query conditions. */
  containerNames?: string[];
  /** Keyframes name -> stop -> style. */
  keyframes?: JsonValue;
  tokens?: TokensConfig;
  /** Tokens whose values refer to others ("{colors.gray.900}") and may differ per condition. */
  semanticTokens?: SemanticTokensConfig;
  textStyles?: JsonValue;
  layerStyles?: JsonValue;
  animationStyles?: JsonValue;
  viewTransitions?: { [name: string]: JsonValue };
  positionTry?: { [name: string]: JsonValue };
  recipes?: { [name: string]: RecipeConfig };
  slotRecipes?: { [name: string]: RecipeConfig };
  /** Which colour groups get a `colorPalette` value; on unless `enabled` is false. */
  colorPalette?: { enabled?: boolean | null; include?: string[]; exclude?: string[] };
}

/** A named theme: tokens that replace the base theme's where the theme is applied. */
export interface ThemeVariantConfig {
  tokens?: TokensConfig;
  semanticTokens?: SemanticTokensConfig;
}

/** The configuration of a project, as `Compiler.fromConfig` takes it (as JSON text). */
export interface UserConfig {
  /** The folder relative paths are resolved against. */
  cwd?: string;
  /** The folder the generated modules are written to, relative to `cwd`; "doduda-vezovi" when absent. */
  outdir?: string;
  /** Globs of the project's source files, relative to `cwd`. */
  include?: string[];
  /** Globs left out of `include`'s matches. */
  exclude?: string[];
  /** The import sources that count as the generated modules; without it no import is read as one. */
  importMap?: ImportMapConfig | null;
  /** The package of a prebuilt design system that the project uses. */
  designSystem?: string | null;
  /** "react", "preact", "solid", "vue", or another framework's name; JSX is read only when set. */
  jsxFramework?: 'react' | 'preact' | 'solid' | 'vue' | (string & {}) | null;
  /** The name of the generated JSX factory; "styled" when absent. */
  jsxFactory?: string;
  /** Which style props JSX elements take: every style key, only `css`, or none. */
  jsxStyleProps?: ConfigName<'all' | 'minimal' | 'none'> | null;
  /** Further JSX elements read as style components, or left unread. */
  jsxMatchTag?: JsxMatchTagRule[];
  theme?: ThemeConfig;
  /** Condition name -> selector or at-rule; used in styles as `_name`. */
  conditions?: { [name: string]: ConditionQuery };
  /** Style key -> utility. Without one a style key is written as the CSS property it names, its value read as CSS, not as a token. */
  utilities?: { [name: string]: UtilityConfig };
  /** Custom property name -> value, written for utilities to refer to. */
  utilityGlobalVars?: { [name: string]: string };
  patterns?: { [name: string]: PatternConfig };
  /** One prefix for class names and custom properties, or one each. */
  prefix?: string | { className?: string | null; cssVar?: string | null } | null;
  /** Hash class names and custom properties: both, or each. */
  hash?: boolean | { cssVar?: boolean; className?: boolean } | null;
  /** Whether the utilities' shorthands are taken as style keys; true when absent. */
  shorthands?: boolean;
  /** Joins a class name's property and value; "_" when absent. */
  separator?: string;
  /** CSS written whether or not the sources use it: `css`, `recipes`, `patterns` requests. */
  staticCss?: JsonValue;
  /** Selector -> style, written in the base layer. */
  globalCss?: JsonValue;
  /** Custom properties written at the root. */
  globalVars?: JsonValue;
  /** The selector the token custom properties are written under; ":where(:root, :host)" when absent. */
  cssVarRoot?: string;
  /** Font family -> @font-face rules. */
  globalFontface?: JsonValue;
  /** Theme name -> tokens that replace the base theme's. */
  themes?: { [name: string]: ThemeVariantConfig };
  /** The CSS names of the five cascade layers; each its own key when absent. */
  layers?: { reset?: string; base?: string; tokens?: string; recipes?: string; utilities?: string };
  /** The reset styles: on or off, or on under a scope selector. */
  preflight?: boolean | { scope?: string | null; level?: ConfigName<'parent' | 'element'> | null };
  /** Output trimming; every option off when absent. */
  optimize?: {
    removeUnusedTokens?: boolean;
    removeUnusedKeyframes?: boolean;
    smartCompoundVariants?: boolean;
    treeshakeDesignSystem?: boolean;
    propertyFallback?: boolean;
  } | null;
  /** The extension of the generated modules; "js" when absent. */
  outExtension?: ConfigName<'js' | 'mjs' | 'ts'>;
  /** Imports between generated modules name their extension. */
  forceImportExtension?: boolean;
  /** Token-taking properties accept only tokens. */
  strictTokens?: boolean;
  /** Properties accept only their known values. */
  strictPropertyValues?: boolean;
  /** How configuration problems are reported; "warn" when absent. */
  validation?: ConfigName<'none' | 'warn' | 'error'>;
}

// ---------------------------------------------------------------- extraction records

/** Which imports belong to one style category. */
export interface Matcher {
  /** An import counts when its source contains one of these texts. */
  modules: string[];
  /** Exact imported names that count; absent: every name, empty: none. */
  names?: string[];
}

/** Token values and CSS variable references by dotted token path (`colors.red.500`). */
export interface TokenDictionary {
  values: Record<string, string>;
  vars: Record<string, string>;
}

/** The extraction settings of the free functions and of `Extractor`. */
export interface Matchers {
  css: Matcher;
  recipe: Matcher;
  pattern: Matcher;
  jsx?: Matcher;
  tokens: Matcher;
  /** Switches JSX extraction on; "vue" and "solid" use the `class` attribute. */
  jsxFramework?: string;
  tokenDictionary?: TokenDictionary;
  jsxFactories?: string[];
}

export interface ImportSpecifier {
  kind: ImportSpecifierKind;
  imported: string;
  local: string;
  typeOnly: boolean;
  span: Span;
}

export interface ImportRecord {
  module: string;
  kind: ImportKind;
  typeOnly: boolean;
  specifiers: ImportSpecifier[];
  span: Span;
}

export interface ImportScanResult {
  imports: ImportRecord[];
  diagnostics: Diagnostic[];
}

export interface MatchedImport {
  category: MatchCategory;
  module: string;
  name: string;
  alias: string;
  kind: ImportSpecifierKind;
}

export type ExtractedArg = { kind: 'value'; value: JsonValue } | { kind: 'missing' };

export interface ExtractedCall {
  category: MatchCategory;
  name: string;
  alias: string;
  data: ExtractedArg[];
  span: Span;
}

export interface ExtractedJsx {
  category: MatchCategory;
  kind: JsxKind;
  name: string;
  alias: string;
  data: JsonValue;
  span: Span;
}

export interface ExtractResult {
  calls: ExtractedCall[];
  jsx: ExtractedJsx[];
  diagnostics: Diagnostic[];
}

export interface ExtractDebugResult {
  imports: ImportRecord[];
  matched: MatchedImport[];
  calls: ExtractedCall[];
  jsx: ExtractedJsx[];
  diagnostics: Diagnostic[];
}

export interface ExtractJsxResult {
  jsx: ExtractedJsx[];
  diagnostics: Diagnostic[];
}

export interface ExtractCallsResult {
  calls: ExtractedCall[];
  diagnostics: Diagnostic[];
}

// ---------------------------------------------------------------- CSS records

export interface InputFile {
  path: string;
  content: string;
}

export interface CompileInput {
  files?: InputFile[];
  /** The configuration. */
  config?: UserConfig;
  cwd?: string;
  cacheDir?: string;
  emitLayerDeclaration?: boolean;
}

export interface FileHash {
  path: string;
  /** 16 lowercase hexadecimal digits. */
  hash: string;
}

export interface CssManifest {
  files: FileHash[];
  tokens: string[];
}

export interface LayerRanges {
  reset?: Span;
  base?: Span;
  tokens?: Span;
  recipes?: Span;
  utilities?: Span;
}

export interface CompileCssResult {
  css: string;
  manifest: CssManifest;
  layerRanges: LayerRanges;
  diagnostics: Diagnostic[];
  sourceMap?: string;
}

export interface WrittenCssResult extends CompileCssResult {
  path: string;
}

export interface CssFile {
  path: string;
  code: string;
}

export interface SplitCssResult {
  files: CssFile[];
  diagnostics: Diagnostic[];
}

export interface WrittenSplitCssResult {
  root: string;
  paths: string[];
  files: CssFile[];
  diagnostics: Diagnostic[];
}

export interface CompileOptions {
  emitLayerDeclaration?: boolean;
  minify?: boolean;
  polyfill?: boolean;
}

export interface CssOutputOptions extends CompileOptions {
  layers?: string[];
}

export interface LayerCssOptions extends CompileOptions {
  layers: string[];
}

export interface WriteCssOptions extends CompileOptions {
  outfile: string;
  cwd?: string;
}

export interface WriteLayerCssOptions extends CompileOptions {
  outfile: string;
  layers: string[];
  cwd?: string;
}

export interface WriteSplitCssOptions extends CompileOptions {
  outdir?: string;
  cwd?: string;
  layers?: string[];
}

// ---------------------------------------------------------------- project records

export interface ParseFileResult {
  path: string;
  cssCalls: number;
  cvaCalls: number;
  svaCalls: number;
  jsxUsages: number;
  diagnostics: Diagnostic[];
}

export interface AtomRecord {
  prop: string;
  value: null | boolean | number | string;
  conditions: string[];
}

/** An atom of the encoded recipes: its value as text, a flag or null. */
export interface EncodedAtom {
  prop: string;
  value: string | boolean | null;
  conditions: string[];
  important?: true;
}

/** One class of a recipe: its base, a variant option or a compound variant. */
export interface EncodedRecipeRow {
  recipe: string;
  /** The slot of a slot recipe's row, else null. */
  slot: string | null;
  className: string;
  conditions?: string[];
  entries: EncodedAtom[];
}

/** The project's recipe usage as class rows and atoms. */
export interface EncodedRecipes {
  base: EncodedRecipeRow[];
  variants: EncodedRecipeRow[];
  compounds?: EncodedRecipeRow[];
  atomic: EncodedAtom[];
}

export interface RecipeUsage {
  file: string;
  spanStart: number;
  recipe: JsonValue;
}

export interface FileRecord {
  path: string;
  atoms: AtomRecord[];
  diagnostics: Diagnostic[];
  recipes: RecipeUsage[];
  slotRecipes: RecipeUsage[];
}

export interface ScanOptions {
  include?: string[];
  exclude?: string[];
  cwd?: string;
}

export interface DesignSystemImportPackageQuery {
  packageRoots: string[];
  excludeModules?: string[];
}

export interface DesignSystemImportSelection {
  name: string;
  from?: string;
}

export interface ProjectOptions {
  /** Cross-file constant resolution; on unless false. */
  crossFile?: boolean;
}

// ---------------------------------------------------------------- artifact records

/** The ids of the generated artifacts, in the order of their numbers. */
export type ArtifactId =
  | 'conditions' | 'css' | 'css-index' | 'cva' | 'cx' | 'helpers' | 'jsx-create-recipe-context'
  | 'jsx-create-slot-recipe-context' | 'jsx-factory' | 'jsx-helper' | 'jsx-index' | 'jsx-is-valid-prop'
  | 'jsx-patterns' | 'patterns' | 'recipes' | 'specs' | 'sva' | 'themes' | 'tokens' | 'types'
  | 'view-transition' | 'position-try' | 'keyframes' | 'first-that-works';

/** The configuration keys that artifacts depend on. */
export type ChangeKey =
  | 'outExtension' | 'forceImportExtension' | 'conditions' | 'designSystem' | 'hash' | 'jsxFactory'
  | 'jsxFramework' | 'jsxStyleProps' | 'patterns' | 'prefix' | 'recipes' | 'separator' | 'themes' | 'tokens'
  | 'utilities';

export interface CodegenFile {
  /** Relative to the output folder, with its extension. */
  path: string;
  code: string;
  /** The keys whose change rewrites this file, in key order. */
  dependencies: ChangeKey[];
}

export interface CodegenArtifact {
  id: ArtifactId;
  files: CodegenFile[];
}

export interface CodegenOverlay {
  jsx: string;
  recipes: string;
  patterns: string;
  css: string;
  helpers: string;
  ownedRecipes: string[];
  ownedPatterns: string[];
  virtualizeHelpers: boolean;
  virtualizeCss: boolean;
}

export interface GenerateArtifactOptions {
  forceImportExtension?: boolean;
  overlay?: CodegenOverlay;
}

/** Files to write as they are: any id, and dependencies that play no part. */
export interface GivenArtifact {
  id: string;
  files: { path: string; code: string; dependencies: string[] }[];
}

export interface WriteArtifactsOptions {
  /** Absolute, or relative to `cwd`. */
  outdir: string;
  /** The configuration's `cwd` when absent. */
  cwd?: string;
  forceImportExtension?: boolean;
  /** These files instead of every generated artifact; nothing is generated. */
  artifacts?: GivenArtifact[];
  overlay?: CodegenOverlay;
}

// ---------------------------------------------------------------- transforms and inspection

/** One module for `Compiler.transformSource`. */
export interface TransformSourceInput {
  /** The module id: a file path, possibly followed by a query from its first "?". */
  path: string;
  source: string;
  /** "serve" marks a development server; any other text is a build. */
  mode?: string;
  /** "true" always joins classes with the runtime helper, "false" never does; anything else lets the transform choose. */
  helperCx?: 'true' | 'false' | (string & {});
  /** The categories to rewrite; with none of them set, every category is rewritten. */
  targetsCss?: boolean;
  targetsPatterns?: boolean;
  targetsRecipes?: boolean;
  targetsTokens?: boolean;
  targetsJsx?: boolean;
}

export interface TransformSourceResult {
  /** The rewritten module, or the input text when nothing changed. */
  code: string;
  changed: boolean;
  /** Something in the module was left for the runtime, or the module was not transformed. */
  bailed: boolean;
  diagnostics: Diagnostic[];
  /** The files whose exports the module's styles were read from. */
  dependencies: string[];
  /** The runtime helpers the rewritten code imports from "@korvocss-internal/css". */
  helper: { needsCx: boolean; needsAttachRecipe: boolean; needsMemoRecipe: boolean };
  /** The version 3 source map as JSON; present only when `changed`. */
  map?: string;
}

export interface TokenSuggestion {
  token: string;
  semantic: boolean;
  conditional: boolean;
}

export interface ResolveUtilityValueInput {
  prop: string;
  value: JsonValue;
}

/** Where a resolved utility value came from. */
export type UtilityValueSource =
  | { type: 'value-map'; key: string; aliases: string[] }
  | { type: 'literal'; aliases: string[] }
  | { type: 'token-reference' }
  | { type: 'arbitrary' };

export interface ResolvedUtilityValue {
  /** The property after shorthand resolution. */
  utility: string;
  className: string;
  cssValue: JsonValue;
  important: boolean;
  source: UtilityValueSource;
  /** The dotted paths of the tokens the value uses, first use first. */
  tokens: string[];
}

/** An include glob split into the folder a scan starts from and the pattern below it. */
export interface SourceEntry {
  base: string;
  pattern: string;
}

export interface ProjectSummary {
  filesProcessed: number;
  atomCount: number;
  recipeCount: number;
  slotRecipeCount: number;
}

/** A diagnostic of the inspection answers: every label has all three keys, null when missing. */
export interface InspectionDiagnostic extends Omit<Diagnostic, 'labels'> {
  labels?: { message: string | null; span: Span | null; location: SourceRange | null }[];
}

export interface InspectionTokenInfo {
  path: string;
  category: string;
  categoryPath: string;
  modifier?: string;
  semantic: boolean;
  semanticCategory: boolean;
}

export interface InspectionUsage {
  kind: 'token' | 'property' | 'recipe' | 'pattern' | 'keyframe' | 'composition' | 'view-transition' | 'position-try';
  name: string;
  range: SourceRange;
}

export interface InspectionCall {
  category: MatchCategory;
  name: string;
  alias: string;
  data: ({ kind: 'value'; value: JsonValue } | { kind: 'missing' })[];
  span: Span;
  range: SourceRange;
}

export interface InspectionJsx {
  category: MatchCategory;
  kind: JsxKind;
  name: string;
  alias: string;
  data: JsonValue;
  span: Span;
  range: SourceRange;
}

export interface InspectionTokenRef {
  path: string;
  span: Span;
  range: SourceRange;
  needsCssVar: boolean;
  isVar: boolean;
  resolved: boolean;
  category?: string;
  token?: InspectionTokenInfo;
}

export interface InspectionComponentEntry {
  kind: 'jsx-component' | 'jsx-pattern' | 'jsx-recipe' | 'jsx-slot-recipe';
  name: string;
  span: Span;
  range: SourceRange;
  recipe?: string;
  slot?: string;
  pattern?: string;
}

export interface InspectionStyleEntry {
  kind: 'utility' | 'condition' | 'selector' | 'recipe-variant' | 'pattern-prop' | 'unknown';
  syntax: 'css-call' | 'jsx-prop' | 'jsx-style-prop' | 'recipe-call' | 'pattern-call' | 'template-style';
  origin: 'local' | 'cross-file' | 'generated' | 'unknown';
  owner: { kind: 'call' | 'jsx'; index: number };
  span: Span;
  range: SourceRange;
  keySpan?: Span;
  valueSpan?: Span;
  /** The keys from the style object's root down to this one. */
  path: string[];
  name: string;
  canonicalName?: string;
  shorthandOf?: string;
  sourceValue: JsonValue;
  resolvedValue: JsonValue;
  fixable: 'safe' | 'report-only';
  valueSpans?: { value: string; span: Span; token?: InspectionTokenInfo }[];
}

export interface InspectionDynamicValue {
  kind: 'value' | 'fallback' | 'property' | 'argument';
  path: string[];
  span: Span;
  range: SourceRange;
}

/** What the design system sees in one source text. */
export interface SourceInspection {
  usages: InspectionUsage[];
  diagnostics: InspectionDiagnostic[];
  calls: InspectionCall[];
  jsx: InspectionJsx[];
  tokenRefs: InspectionTokenRef[];
  componentEntries: InspectionComponentEntry[];
  styleEntries: InspectionStyleEntry[];
  dynamicValues: InspectionDynamicValue[];
}

/** A source text parsed under a path: `{ path, source }` or `[path, source]`. */
export type UsageSource = { path: string; source: string } | [string, string];

export interface UsageRequirements {
  /** Sorted by kind, then name. */
  requirements: { kind: string; name: string; reasons: string[] }[];
  diagnostics: InspectionDiagnostic[];
}

/** The five CSS names of the cascade layers. */
export interface LayerNames {
  reset: string;
  base: string;
  tokens: string;
  recipes: string;
  utilities: string;
}

export type SpecDeprecation = true | string;

export interface SpecRecipeVariant {
  values: string[];
  allowsBoolean: boolean;
}

export type SpecPatternPropertyKind =
  | { kind: 'enum'; values: string[] }
  | { kind: 'token'; category: string; property: string | null }
  | { kind: 'property'; property: string }
  | { kind: 'primitive'; primitive: 'string' | 'number' | 'boolean' }
  | { kind: 'unknown' };

export type SpecAliasPart =
  | { kind: 'tokenCategory' | 'cssProperty' | 'literal'; value: string }
  | { kind: 'primitive'; value: 'string' | 'number' | 'boolean' }
  | { kind: 'cssVars' | 'anyString' | 'anyNumber' };

/** The compiled design system as data, for tooling that checks or completes style code. */
export interface DesignSystemSpec {
  options: { strictTokens: boolean; strictPropertyValues: boolean; jsxStyleProps: 'all' | 'minimal' | 'none' };
  conditions: { keys: string[]; breakpoints: string[]; containers: string[] };
  selectors: { selectors: string[]; arbitrary: string[] };
  tokens: {
    categories: Record<string, { name: string; typeName: string; values: string[] }>;
    colorPalettes: string[];
    values: Record<string, string>;
    deprecated: Record<string, boolean | string>;
  };
  utilities: {
    properties: Record<
      string,
      {
        name: string;
        cssProperty: string | null;
        mappedCssProperty: string | null;
        tokenCategory: string | null;
        literals: string[];
        primitive: 'string' | 'number' | 'boolean' | null;
        alias: string;
      }
    >;
    shorthands: Record<string, string>;
    deprecated: Record<string, boolean | string>;
    aliases: Record<string, { name: string; parts: SpecAliasPart[] }>;
    classNames: Record<string, string>;
  };
  keyframes: { keys: string[] };
  patterns: Record<
    string,
    {
      name: string;
      typeName: string;
      strict: boolean;
      blocklist: string[];
      properties: Record<string, { name: string; description: string | null; kind: SpecPatternPropertyKind }>;
      deprecated?: SpecDeprecation;
    }
  >;
  recipes: Record<
    string,
    { name: string; typeName: string; variants: Record<string, SpecRecipeVariant>; deprecated?: SpecDeprecation }
  >;
  slotRecipes: Record<
    string,
    {
      name: string;
      typeName: string;
      slots: string[];
      variants: Record<string, SpecRecipeVariant>;
      deprecated?: SpecDeprecation;
    }
  >;
  propertyOrder: string[];
  jsxFactory: string;
  importMap: { css: string[]; recipe: string[]; pattern: string[]; jsx: string[]; tokens: string[] } | null;
}

/** A text a path contains, a glob matched against the whole path, or a regular expression searched for. */
export type SourceTransformPattern = string | { kind: 'regex'; source: string; flags?: string };
export type SourceTransformPatterns = SourceTransformPattern | SourceTransformPattern[];

/** Which files a registered source transform sees: by path (globs), and by what the text contains. */
export interface SourceTransformFilter {
  /** The include list, or both lists. */
  id?: SourceTransformPatterns | { include?: SourceTransformPatterns; exclude?: SourceTransformPatterns };
  code?: { include?: SourceTransformPatterns; exclude?: SourceTransformPatterns };
}

/**
 * A pattern call's props as JSON, the pattern's `defaultValues` under them. A
 * conditional value is expanded: `columns={wide ? 4 : 2}` makes one call with
 * `columns: 4` and one with `columns: 2`. A responsive or condition object is
 * not: `columns={{ base: 1, md: 3 }}` arrives as `{ columns: { base: 1, md: 3 } }`,
 * for the transform to map entry by entry.
 */
export type PatternProps = { [prop: string]: JsonValue };
/** Turns a pattern call's props into a style object; null writes no style for the call. */
export type PatternTransform = (props: PatternProps) => JsonValue;
/** A utility value as JSON: a text, a number (kept a number), a flag or null. */
export type UtilityTransformValue = string | number | boolean | null;
/**
 * Turns a utility value into a style object: `value` after the utility's own
 * value lookup, `rawValue` as written. Anything but an object gives no style.
 */
export type UtilityTransform = (value: UtilityTransformValue, rawValue: UtilityTransformValue) => JsonValue;
/** Rewrites a file's text before it is read; null or undefined keeps it. */
export type SourceTransform = (path: string, source: string) => string | null | undefined | void;
/** The `theme` function handed to a utility values callback. */
export type ThemeFunction = (category: string) => Record<string, string> | null;
export type UtilityValuesCallback = (theme: ThemeFunction) => unknown;

export interface TraceOptions {
  /** Filter directives; absent: "trace". */
  filter?: string;
  /** "fmt" (default), "stderr", "chrome-json" or "profile". */
  output?: string;
  /** The trace file of "chrome-json" and "profile"; default ".korvo/trace.json". */
  file?: string;
}

// ---------------------------------------------------------------- build information and the manifest

/**
 * A string index, an index into one of the lists of a `BuildInfo`, or a count:
 * an integer from 0 to 4294967295.
 */
export type BuildIndex = number;

/** An atom's value: a text (its string index), a token path and value, a number's text, a boolean or null. */
export type BuildValue = BuildIndex | { t: BuildIndex; v: BuildIndex } | { n: BuildIndex } | boolean | null;

export interface BuildAtom {
  p: BuildIndex;
  v: BuildValue;
  /** The conditions in nesting order; left out when there are none. */
  c?: BuildIndex[];
  /** Present only for an important atom. */
  i?: true;
}

export interface BuildRecipeGroup {
  r: BuildIndex;
  slot?: BuildIndex;
  cls: BuildIndex;
  cond?: BuildIndex[];
  entries: BuildAtom[];
}

export interface BuildRecipes {
  base?: BuildRecipeGroup[];
  variants?: BuildRecipeGroup[];
  compounds?: BuildRecipeGroup[];
  atomic?: BuildAtom[];
}

export interface BuildViewTransition {
  cls: BuildIndex;
  group?: JsonValue;
  imagePair?: JsonValue;
  old?: JsonValue;
  new?: JsonValue;
}

export interface BuildPositionTry {
  ident: BuildIndex;
  descriptors: JsonValue;
}

export interface BuildKeyframe {
  name: BuildIndex;
  stops: JsonValue;
}

/** What one stored file uses; every list is left out when empty. */
export interface BuildModuleEntry {
  atoms?: BuildIndex[];
  /** Positions in `base`, then `variants`, then `compounds`. */
  recipes?: BuildIndex[];
  tokenRefs?: BuildIndex[];
  viewTransitions?: BuildIndex[];
  positionTry?: BuildIndex[];
  keyframes?: BuildIndex[];
  imports?: string[];
  dependencyImports?: Record<string, string[]>;
}

/** Build information, schema version 8, as `serializeBuildInfo` writes it (keys in this order). */
export interface BuildInfo {
  schemaVersion: number;
  korvo: string;
  configFingerprint: string;
  strings: string[];
  atoms: BuildAtom[];
  tokenRefs?: BuildIndex[];
  recipes?: BuildRecipes;
  viewTransitions?: BuildViewTransition[];
  positionTry?: BuildPositionTry[];
  keyframes?: BuildKeyframe[];
  modules: Record<string, BuildModuleEntry>;
  exports?: Record<string, string>;
  sharedExports?: Record<string, Record<string, string>>;
  starReexportDependencies?: string[];
  designSystemDependencies?: string[];
}

export interface BuildInfoDesignSystemDependency {
  name: string;
  /** Module specifiers that are the roots of the package. */
  packageRoots: string[];
  /** Module specifiers that do not count as the package. */
  excludeModules?: string[];
}

export interface ManifestImportMap {
  css?: string | null;
  recipes?: string | null;
  patterns?: string | null;
  jsx?: string | null;
  tokens?: string | null;
}

export interface DesignSystemManifestInput {
  name: string;
  version?: string | null;
  korvo: string;
  preset: string;
  buildInfo: string;
  spec?: string | null;
  importMap?: ManifestImportMap | null;
  designSystem?: string | null;
  files?: string[];
}

/** The design-system manifest, schema version 1 (keys in this order). */
export interface DesignSystemManifest {
  schemaVersion: 1;
  name: string;
  version?: string;
  korvo: string;
  preset: string;
  buildInfo: string;
  spec?: string;
  importMap?: { css?: string; recipes?: string; patterns?: string; jsx?: string; tokens?: string };
  designSystem?: string;
  files?: string[];
}

// ---------------------------------------------------------------- free functions

/** Installs tracing once per process; without options, from the environment. Returns whether tracing is on. */
export declare function startTracing(options?: TraceOptions | null): boolean;
/** Prints the span summary or finishes the trace file; false when nothing was held. */
export declare function shutdownTracing(): boolean;
/** Takes the span-timing report as JSON text; null when none is held. */
export declare function takeTimingsJson(): string | null;
export declare function flushTracing(): void;

export declare function extract(path: string, source: string, matchers: Matchers): ExtractResult;
export declare function extractDebug(path: string, source: string, matchers: Matchers): ExtractDebugResult;
export declare function extractJsx(
  path: string,
  source: string,
  matched: MatchedImport[],
  matchers: Matchers,
): ExtractJsxResult;
export declare function extractCalls(
  path: string,
  source: string,
  matched: MatchedImport[],
  matchers: Matchers,
): ExtractCallsResult;
export declare function scanImports(path: string, source: string): ImportScanResult;
export declare function matchImports(scan: ImportScanResult, matchers: Matchers): MatchedImport[];
/** Compiles a configuration and source texts into CSS; configuration problems come back as diagnostics. */
export declare function compile(input?: CompileInput | null): CompileCssResult;

// ---------------------------------------------------------------- classes

/** Extraction settings built once from `Matchers` and reused by every call. */
export declare class Extractor {
  constructor(matchers: Matchers);
  extract(path: string, source: string): ExtractResult;
  extractDebug(path: string, source: string): ExtractDebugResult;
  matchImports(scan: ImportScanResult): MatchedImport[];
}

/** A compiled configuration with its project; created only by `Compiler.fromConfig`. */
export declare class Compiler {
  private constructor();
  /**
   * Compiles a configuration: its JSON text, as `JSON.stringify(config satisfies UserConfig)`.
   * `callbacks` supply the utility values that the configuration names by a
   * `{ kind: 'js-callback', id }` reference.
   */
  static fromConfig(
    config: string,
    options?: ProjectOptions | null,
    callbacks?: Record<string, UtilityValuesCallback> | null,
  ): Compiler;

  // build information
  /** False, with nothing changed, for another schema version or an index past its table; throws what cannot be read. */
  applyBuildInfo(name: string, buildInfo: BuildInfo, modules?: string[] | null): boolean;
  buildInfoSchemaVersion(): number;
  serializeBuildInfo(korvo: string, designSystemDependencies?: BuildInfoDesignSystemDependency[] | null): BuildInfo;

  // introspection
  diagnostics(): Diagnostic[];
  inspectFileSource(path: string, source: string): SourceInspection;
  inspectUsageRequirements(sources: UsageSource[]): UsageRequirements;
  resolveUtilityValue(input: ResolveUtilityValueInput): ResolvedUtilityValue | null;
  sources(): SourceEntry[];
  suggestSemanticTokens(name: string): TokenSuggestion[];
  suggestTokens(property: string, value: string): TokenSuggestion[];
  summary(): ProjectSummary;

  // transform registration: after each, every stored file is processed again
  // at its next parse; a pattern or utility function replaces the one
  // registered under its id before
  /**
   * The pattern transform named `{ kind: 'js-callback', id }`, called in the
   * build (parse, `transformSource`, the CSS of `staticCss`) once per
   * distinct props. The browser runs the pattern's `codegenSource` instead.
   */
  registerPatternTransform(id: string, transform: PatternTransform): void;
  registerSourceTransform(id: string, filter: SourceTransformFilter | null | undefined, transform: SourceTransform): void;
  /**
   * The utility transform named `{ kind: 'js-callback', id }`, called in the
   * build once per value; its style is written under the class the runtime
   * names from the key and the value alone, so no code of it runs in the browser.
   */
  registerUtilityTransform(id: string, transform: UtilityTransform): void;

  // design-system manifest
  createDesignSystemManifest(input: DesignSystemManifestInput): DesignSystemManifest;
  designSystemManifestSchemaVersion(): number;

  // source transform
  transformSource(input: TransformSourceInput): TransformSourceResult;

  // CSS
  compile(options?: CompileOptions | null): CompileCssResult;
  getKeyframeCss(options?: CompileOptions | null): CompileCssResult;
  getLayerCss(options: LayerCssOptions): CompileCssResult;
  getSplitCss(options?: CssOutputOptions | null): SplitCssResult;
  writeCss(options: WriteCssOptions): WrittenCssResult;
  writeLayerCss(options: WriteLayerCssOptions): WrittenCssResult;
  writeSplitCss(options: WriteSplitCssOptions): WrittenSplitCssResult;

  // files
  affectedFiles(): string[];
  clear(): void;
  designSystemImportSelections(queries: DesignSystemImportPackageQuery[]): (DesignSystemImportSelection[] | null)[];
  dirname(path: string): string;
  exists(path: string): boolean;
  extractFileSource(path: string, source: string): ExtractResult;
  fileManifest(): FileHash[];
  getFile(path: string): FileRecord | null;
  isEmpty(): boolean;
  isSourceFile(path: string): boolean;
  joinPath(segments: string[]): string;
  parseFile(path: string): ParseFileResult;
  parseFileSource(path: string, source: string): ParseFileResult;
  parseFiles(paths: string[]): ParseFileResult[];
  readFile(path: string): string | null;
  realpath(path: string): string;
  refreshFile(path: string): boolean;
  refreshFileSource(path: string, source: string): boolean;
  removeFile(path: string): boolean;
  /** `base`: the configuration's `cwd` when absent or null; an absolute `path` ignores it. */
  resolvePath(path: string, base?: string | null): string;
  resolveSourcePath(path: string): string;
  resolveSourcePaths(paths: string[]): string[];
  scan(options?: ScanOptions | null): string[];

  // configuration
  /** The configuration as read, every key written back (absent ones as their defaults or null). */
  config(): UserConfig;
  configFingerprint(): string;
  hasLayerDeclaration(css: string): boolean;
  layers(): LayerNames;
  spec(): DesignSystemSpec;
  stripLayerOrderStatements(css: string): string;
  tokenDictionary(): TokenDictionary | null;

  // artifacts
  /** The artifacts that depend on at least one of the keys, in generation order. */
  generateAffectedArtifacts(changedKeys: ChangeKey[], options?: GenerateArtifactOptions | null): CodegenArtifact[];
  /** One artifact; null when it has nothing to write under this configuration. */
  generateArtifact(id: ArtifactId, options?: GenerateArtifactOptions | null): CodegenArtifact | null;
  /** Every artifact but 'specs' that has files, in generation order. */
  generateArtifacts(options?: GenerateArtifactOptions | null): CodegenArtifact[];
  /** Writes the files (changed ones only) below `outdir`; returns every full path. */
  writeArtifacts(options: WriteArtifactsOptions): string[];

  // recipes and atoms
  atoms(): AtomRecord[];
  encodedRecipes(): EncodedRecipes | null;
  recipes(): RecipeUsage[];
  slotRecipes(): RecipeUsage[];
  staticPatternAtoms(): { atoms: AtomRecord[]; diagnostics: Diagnostic[] };
}
