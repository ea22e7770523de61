// The runtime helpers module and the class-name join helper. Every body is
// TypeScript; the printer erases it for the JavaScript output.
#include "lib/codegen/artifacts/helpers_file.h"

#include "lib/shared/json.h"
#include "lib/tokens/token.h"

namespace korvo::codegen {
namespace {

using Kind = HelperItem::Kind;

// "a: A, b?: B<C, D>" into parameters, splitting at top-level commas only.
std::vector<HelperItem::Param> params(std::string_view text) {
  // Tracks bracket depth so that a comma inside a type does not split: "a: Record<string, any>, b:
  // string" gives two parameters, a and b. Blank text gives none, as add skips empty pieces.
  std::vector<HelperItem::Param> out;
  int depth = 0;
  size_t start = 0;
  const auto add = [&](std::string_view piece) {
    while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
    if (piece.empty()) return;
    // The first colon ends the name; later ones belong to the type, as in "fn: (value: any) =>
    // any". Without a colon the type stays empty.
    const size_t colon = piece.find(':');
    HelperItem::Param p;
    std::string_view name = piece.substr(0, colon);
    if (name.ends_with('?')) {
      p.optional = true;
      name.remove_suffix(1);
    }
    p.name = std::string(name);
    // Skips the colon and one space, so a parameter text has to write ": " before its type.
    if (colon != std::string_view::npos) p.type = std::string(piece.substr(colon + 2));
    out.push_back(std::move(p));
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '<' || c == '(' || c == '[' || c == '{') ++depth;
    // The ">" of an arrow closes nothing. Counting it would take depth to -1 after "fn: () =>
    // void", and the next comma would no longer split.
    if ((c == '>' && (i == 0 || text[i - 1] != '=')) || c == ')' || c == ']' || c == '}') --depth;
    if (c == ',' && depth == 0) {
      add(text.substr(start, i - start));
      start = i + 1;
    }
  }
  add(text.substr(start));
  return out;
}

// A helper that is not exported is also runtime_only, which keeps it out of the type output.
// type_params is one text, such as "T extends (arg: any) => any", and is not split.
HelperItem fn(std::string name, std::string_view param_text, std::string return_type, std::string body,
              bool exported = true, std::string type_params = {}) {
  HelperItem item;
  item.kind = Kind::kFunction;
  item.name = std::move(name);
  item.type_params = std::move(type_params);
  item.params = params(param_text);
  if (!return_type.empty()) item.return_type = std::move(return_type);
  item.body = std::move(body);
  item.exported = exported;
  item.runtime_only = !exported;
  return item;
}

// For module-level constants that the helper bodies read; they are written for the runtime only.
HelperItem raw(std::string text) {
  HelperItem item;
  item.kind = Kind::kRaw;
  item.body = std::move(text);
  item.exported = false;
  item.runtime_only = true;
  return item;
}

// Walks the text backwards; the xor brings h back to 32 bits each round, so h * 33 stays exact,
// and >>> 0 makes it unsigned. The result is then written in base 52, with a-z for 0 to 25 and A-Z
// for 26 to 51. For "a", (5381 * 33) ^ 97 = 177604, whose remainders 24, 35 and 13 and last
// quotient 1 give "bnJy".
constexpr std::string_view kToHash = R"(let h = 5381
for (let i = v.length - 1; i >= 0; i--) h = (h * 33) ^ v.charCodeAt(i)
let x = h >>> 0
const letter = (d: number) => String.fromCharCode(d < 26 ? 97 + d : 39 + d)
let out = ''
while (x > 52) {
  out = letter(x % 52) + out
  x = Math.floor(x / 52)
}
return letter(x % 52) + out)";

// Sorts the keys, so { b: 1, a: 2 } and { a: 2, b: 1 } both give {"a":2,"b":1} and one hash.
// Unlike JSON.stringify it keeps a key whose value is undefined and writes null for it, so callers
// that want such keys ignored must drop them first.
constexpr std::string_view kStableStringify = R"(if (value === null) return 'null'
const t = typeof value
if (t === 'boolean') return value ? 'true' : 'false'
if (t === 'number') return Number.isFinite(value) ? String(value) : 'null'
if (t === 'string') return JSON.stringify(value)
if (Array.isArray(value)) return '[' + value.map(stableStringify).join(',') + ']'
if (t === 'object') {
  return '{' + Object.keys(value).sort().map((k) => JSON.stringify(k) + ':' + stableStringify(value[k])).join(',') + '}'
}
return 'null')";

// The alpha is a number text, written as it stands, or the name of an
// opacity token, whose number is scaled to a percentage: as the stylesheet
// resolves it (so "0x10" or " 40" resolve to nothing).
constexpr std::string_view kColorMix = R"(if (!path.startsWith('colors.')) return undefined
const slash = path.indexOf('/', 7)
if (slash < 0 || slash === path.length - 1) return undefined
const colorPath = path.slice(0, slash)
const opacity = path.slice(slash + 1)
if (!HAS_OWN.call(tokens, colorPath)) return undefined
const opacityKey = 'opacity.' + opacity
let percent = opacity
if (HAS_OWN.call(tokens, opacityKey)) {
  const value = parseNumberText(String(tokens[opacityKey]))
  if (value === undefined) return undefined
  percent = numberToString(value * 100)
} else if (parseNumberText(opacity) === undefined) {
  return undefined
}
return `color-mix(in oklab, ${(resolveVar || toCssVar)(colorPath)} ${percent}%, transparent)`)";

// A number as the compiler reads one: a decimal, or inf, infinity or nan in
// any case, with an optional sign; undefined otherwise.
constexpr std::string_view kParseNumberText = R"(const word = NUMBER_WORD_REGEX.exec(text)
if (word) return word[2].toLowerCase() === 'nan' ? NaN : word[1] === '-' ? -Infinity : Infinity
return NUMBER_TEXT_REGEX.test(text) ? Number(text) : undefined)";

// The compiler's number_to_string: integers up to 2^53 plainly, else the
// shortest digits, in fixed notation from 1e-5 up to 1e16 and with an
// exponent without "+" outside.
constexpr std::string_view kNumberToString = R"(if (Number.isNaN(x)) return 'NaN'
if (!Number.isFinite(x)) return x < 0 ? '-inf' : 'inf'
if (Number.isInteger(x) && Math.abs(x) <= 9007199254740992) return String(x)
const [mantissa, exponent] = x.toExponential().split('e')
const sign = x < 0 ? '-' : ''
const digits = mantissa.replace('-', '').replace('.', '')
const n = digits.length
const k = Number(exponent) + 1
if (k - n >= 0 && k <= 16) return sign + digits + '0'.repeat(k - n) + '.0'
if (k >= 1 && k <= 16) return sign + digits.slice(0, k) + '.' + digits.slice(k)
if (k >= -4 && k <= 0) return sign + '0.' + '0'.repeat(-k) + digits
return sign + digits[0] + (n > 1 ? '.' + digits.slice(1) : '') + 'e' + (k - 1))";

// A value's text in a class name, as the compiler's atoms hold it: a number,
// or a text that reads as one (not "01"), by numberToString.
constexpr std::string_view kToValueText = R"(if (typeof value === 'number') return numberToString(value)
const text = String(value)
if (NUMBER_TEXT_REGEX.test(text) && !LEADING_ZERO_REGEX.test(text)) {
  const x = Number(text)
  if (Number.isFinite(x)) return numberToString(x)
}
return text)";

// Drops undefined only; null, false and 0 are kept. A missing v gives an empty object.
constexpr std::string_view kCompact = R"(const out: Partial<T> = {}
if (!v) return out
for (const key of Object.keys(v) as Array<keyof T>) {
  if (v[key] !== undefined) out[key] = v[key]
}
return out)";

constexpr std::string_view kToVariantMap = R"(const out: Record<string, any> = {}
for (const key of Object.keys(variants)) out[key] = Object.keys(variants[key])
return out)";

// Selections match by text, as the stylesheet and the transform match them:
// option names are texts, so 1, '1' and true, 'true' pick the same option.
constexpr std::string_view kVariantText = R"(if (typeof value === 'string') return value
return typeof value === 'number' || typeof value === 'boolean' ? String(value) : undefined)";

// All keys but the three result keys are conditions, and each must hold; a list holds when one
// item matches. { size: ["sm", "md"], css } matches size "md", and fails when size is not
// selected. Without conditions an entry matches every selection.
constexpr std::string_view kCompoundVariantMatches = R"(for (const key of Object.keys(compound)) {
  if (key === 'css' || key === 'className' || key === 'classNames') continue
  const actual = variantText(variants[key])
  if (actual === undefined) return false
  const expected = compound[key]
  if (Array.isArray(expected) ? !expected.some((item) => variantText(item) === actual) : variantText(expected) !== actual) {
    return false
  }
}
return true)";

constexpr std::string_view kCompoundClassNames = R"(const out: string[] = []
for (const compound of compoundVariants) {
  if (!compound.className || !compoundVariantMatches(compound, variants)) continue
  out.push(formatClassName ? formatClassName(compound.className) : compound.className)
}
return out.join(' '))";

constexpr std::string_view kCompoundCss = R"(let out: Record<string, any> = {}
for (const compound of compoundVariants) {
  if (compoundVariantMatches(compound, variants)) out = mergeProps(out, compound.css)
}
return out)";

// Narrows each entry to one slot and copies its condition keys, so that the result can go through
// compoundVariantMatches like a plain recipe's. A class name for the slot, even an empty one, goes
// before the shared className. Entries with neither css nor a class for the slot are left out.
constexpr std::string_view kSlotCompoundVariant = R"(const out: Array<Record<string, any>> = []
for (const compound of compoundVariants) {
  const css = compound.css ? compound.css[slot] : undefined
  const className = compound.classNames && compound.classNames[slot] != null ? compound.classNames[slot] : compound.className
  if (!css && !className) continue
  const entry: Record<string, any> = css ? { css } : {}
  for (const key of Object.keys(compound)) {
    if (key !== 'css' && key !== 'className' && key !== 'classNames') entry[key] = compound[key]
  }
  if (className) entry.className = className
  out.push(entry)
}
return out)";

// Turns a slot recipe inside out, from group, value, slot to one plain recipe per slot. Options
// without styles for a slot become {}, so all slots know the same options. With className "card"
// the slot root gets "card__root"; without one the bare slot name is used.
constexpr std::string_view kSlotRecipes = R"(const out: Record<string, any> = {}
const slots: string[] = recipe.slots || []
for (const slot of slots) {
  out[slot] = {
    className: recipe.className ? withoutWhitespace(recipe.className) + '__' + withoutWhitespace(slot) : slot,
    base: (recipe.base && recipe.base[slot]) || {},
    variants: {},
    defaultVariants: recipe.defaultVariants || {},
    compoundVariants: getSlotCompoundVariant(recipe.compoundVariants || [], slot),
  }
}
const variants = recipe.variants || {}
for (const group of Object.keys(variants)) {
  for (const slot of slots) {
    const values: Record<string, any> = {}
    for (const value of Object.keys(variants[group])) values[value] = variants[group][value][slot] || {}
    out[slot].variants[group] = values
  }
}
return out)";

// The position picks the breakpoint and null skips one: [1, null, 3] with base, sm, md gives {
// base: 1, md: 3 }. breakpoints must have a name for each position that is filled.
constexpr std::string_view kToResponsiveObject = R"(const out: Record<string, any> = {}
for (let i = 0; i < values.length; i++) {
  if (values[i] != null) out[breakpoints[i]] = values[i]
}
return out)";

// path is one array, pushed and popped around each recursion, so fn gets a copy it may keep. When
// stop answers true, the value goes to fn whole, as a leaf. A null or undefined result leaves its
// key out, and __proto__ is skipped because assigning it would change the prototype of out.
constexpr std::string_view kWalkObject = R"(const stop = options && options.stop
const getKey = options && options.getKey
const inner = (value: any, path: string[]): any => {
  if (!value || typeof value !== 'object' || (stop && stop(value, path))) return fn(value, path.slice())
  const out: any = Array.isArray(value) ? [] : {}
  for (const prop of Object.keys(value)) {
    if (prop === '__proto__') continue
    const mapped = getKey ? getKey(prop, value[prop]) : undefined
    const key = mapped == null ? prop : mapped
    path.push(key)
    const result = inner(value[prop], path)
    path.pop()
    if (result != null) out[key] = result
  }
  return out
}
return inner(target, []))";

constexpr std::string_view kMapObject = R"(if (Array.isArray(obj)) return obj.map((value) => fn(value))
if (obj && typeof obj === 'object') return walkObject(obj, fn)
return fn(obj))";

// Arrays stop the walk so that the callback sees them whole and can turn them into a breakpoint
// object. Shorthands are resolved unless shorthand is exactly false; a key that is no shorthand,
// such as a condition, comes back from resolveShorthand unchanged.
constexpr std::string_view kNormalizeStyleObject = R"(const utility = context.utility || {}
const breakpoints = context.conditions && context.conditions.breakpoints ? context.conditions.breakpoints.keys : []
const resolve = shorthand !== false && utility.hasShorthand ? (prop: string) => utility.resolveShorthand(prop) : undefined
return walkObject(styles, (value) => (Array.isArray(value) ? toResponsiveObject(value, breakpoints) : value), {
  stop: (value: unknown) => Array.isArray(value),
  getKey: resolve,
}))";

// Returns null as soon as a value is itself an object, which sends memo to its JSON key. The hash
// only chooses a bucket, so it may be coarse: 1.2 and 1.9 both mix as 1, and primitive arguments
// all mix alike; flatArgsEqual decides.
constexpr std::string_view kFlatHashOrNull = R"(let h = 5381
const mix = (x: number) => {
  h = (h * 33) ^ x
}
for (const arg of args) {
  if (arg === null || typeof arg !== 'object') {
    mix(1)
    continue
  }
  for (const key in arg) {
    const value = arg[key]
    if (value !== null && typeof value === 'object') return null
    for (let i = 0; i < key.length; i++) mix(key.charCodeAt(i))
    if (typeof value === 'string') {
      for (let i = 0; i < value.length; i++) mix(value.charCodeAt(i))
    } else if (typeof value === 'number') {
      mix(value | 0)
    } else if (typeof value === 'boolean') {
      mix(value ? 991 : 997)
    } else {
      mix(2)
    }
  }
}
return h >>> 0)";

// Compares one level deep by identity. The key count catches extra keys in y: { a: 1 } against {
// a: 1, b: 2 } passes the loop, then fails on 1 and 2.
constexpr std::string_view kFlatArgsEqual = R"(if (a.length !== b.length) return false
for (let i = 0; i < a.length; i++) {
  const x = a[i]
  const y = b[i]
  if (x === y) continue
  if (x === null || y === null || typeof x !== 'object' || typeof y !== 'object') return false
  let count = 0
  for (const key in x) {
    count++
    if (x[key] !== y[key]) return false
  }
  if (count !== Object.keys(y).length) return false
}
return true)";

// Four layers: the last call, hash buckets of flat arguments, a string map
// keyed by JSON text, and a trie for array arguments seen again.
constexpr std::string_view kMemo =
    R"(type Node = { objects?: WeakMap<object, Node>; primitives?: Map<unknown, Node>; out?: any; has: boolean }
const buckets = new Map<number, Array<{ args: any[]; out: any }>>()
const strings = new Map<string, any>()
const seen = new WeakSet<object>()
const root: Node = { has: false }
let hasLast = false
let lastHash: number | null = null
let lastArgs: any[] = []
let lastKey = ''
let lastValue: any
let misses = 0
const isRef = (v: unknown): v is object => (typeof v === 'object' && v !== null) || typeof v === 'function'
const step = (node: Node, value: unknown, create: boolean): Node | undefined => {
  if (isRef(value)) {
    let next = node.objects && node.objects.get(value)
    if (!next && create) {
      next = { has: false }
      ;(node.objects || (node.objects = new WeakMap())).set(value, next)
    }
    return next
  }
  let next = node.primitives && node.primitives.get(value)
  if (!next && create) {
    next = { has: false }
    if (!node.primitives) node.primitives = new Map()
    else if (node.primitives.size > 64) node.primitives.clear()
    node.primitives.set(value, next)
  }
  return next
}
const walk = (node: Node | undefined, value: unknown, create: boolean): Node | undefined => {
  if (!node) return undefined
  if (!Array.isArray(value)) return step(node, value, create)
  let at = step(node, '\u0000[', create)
  for (const item of value) at = walk(at, item, create)
  return walk(at, '\u0000]', create)
}
const reachable = (value: unknown, out: object[]) => {
  if (Array.isArray(value)) {
    for (const item of value) reachable(item, out)
  } else if (isRef(value)) {
    out.push(value)
  }
}
const byString = (args: any[]) => {
  const key = JSON.stringify(args)
  let value: any
  if (hasLast && lastHash === null && lastKey === key) {
    value = lastValue
  } else if (strings.has(key)) {
    value = strings.get(key)
  } else {
    value = fn(...args)
    strings.set(key, value)
    if (strings.size > 500) strings.delete(strings.keys().next().value as string)
  }
  return { key, value }
}
const remember = (hash: number | null, args: any[], key: string, value: any) => {
  hasLast = true
  lastHash = hash
  lastArgs = args
  lastKey = key
  lastValue = value
  return value
}
return function memoized(...args: any[]) {
  if (args.some((arg) => Array.isArray(arg))) {
    let node: Node | undefined = root
    for (const arg of args) node = walk(node, arg, false)
    if (node && node.has) return node.out
    const { key, value } = byString(args)
    misses++
    if ((misses & 3) === 0) {
      const objects: object[] = []
      for (const arg of args) reachable(arg, objects)
      let reused = true
      for (const object of objects) {
        if (!seen.has(object)) {
          seen.add(object)
          reused = false
        }
      }
      if (reused) {
        let at: Node | undefined = root
        for (const arg of args) at = walk(at, arg, true)
        if (at) {
          at.out = value
          at.has = true
        }
      }
    }
    return remember(null, args, key, value)
  }
  const hash = flatHashOrNull(args)
  if (hash === null) {
    const { key, value } = byString(args)
    return remember(null, args, key, value)
  }
  if (hasLast && lastHash === hash && flatArgsEqual(lastArgs, args)) return lastValue
  let bucket = buckets.get(hash)
  if (bucket) {
    for (const entry of bucket) {
      if (flatArgsEqual(entry.args, args)) return remember(hash, entry.args, '', entry.out)
    }
  }
  const out = fn(...args)
  if (!bucket) {
    bucket = []
    buckets.set(hash, bucket)
    if (buckets.size > 500) buckets.delete(buckets.keys().next().value as number)
  }
  bucket.push({ args, out })
  if (bucket.length > 8) bucket.shift()
  return remember(hash, args, '', out)
} as T)";

// Caches by object identity, so an object changed after its first use still gets its old result.
// has is asked, not the cached value, so that an empty string counts as a hit. Other arguments go
// straight to fn, and only the first argument is passed on.
constexpr std::string_view kWeakMemo = R"(const cache = new WeakMap<object, any>()
return ((arg: any) => {
  if (!arg || typeof arg !== 'object') return fn(arg)
  if (cache.has(arg)) return cache.get(arg)
  const out = fn(arg)
  cache.set(arg, out)
  return out
}) as T)";

// Nested objects merge key by key, anything else is replaced by the later source, arrays and
// undefined included: { color: { base: "red" } } and { color: { _hover: "blue" } } keep both
// entries. Sources are not changed, but a nested object found in just one of them is shared with
// the result. The three skipped keys could reach a prototype.
constexpr std::string_view kMergeProps = R"(const out: Record<string, any> = {}
for (const source of src) {
  if (!source) continue
  for (const key of Object.keys(source)) {
    if (key === '__proto__' || key === 'constructor' || key === 'prototype') continue
    const prev = out[key]
    const next = source[key]
    out[key] = isObject(prev) && isObject(next) ? mergeProps(prev, next) : next
  }
}
return out)";

// Flattens nested lists and drops falsy styles and objects whose values are all undefined.
// Normalizing is needed only before a merge, where mt and marginTop must be the same key for the
// later to win; a lone style is passed on as it is.
constexpr std::string_view kResolveStyleArgs = R"(const out: any[] = []
const visit = (items: ArrayLike<any>) => {
  for (let i = 0; i < items.length; i++) {
    const item = items[i]
    if (Array.isArray(item)) visit(item)
    else if (isObject(item) && Object.keys(item).some((key) => item[key] !== undefined)) out.push(item)
  }
}
visit(styles)
return out.length >= 2 ? out.map((style) => normalizeStyleObject(style, context)) : out)";

// The "!" of an important value is part of the text that is hashed, as the
// stylesheet hashes it.
constexpr std::string_view kCreateSerializeCss = R"(const utility = context.utility
const conditions = context.conditions
const hash = context.hash
const fmt = (name: string) => (utility.prefix ? utility.prefix + '-' + name : name)
const className = (paths: string[], name: string) => {
  const parts = conditions.finalize(paths)
  if (hash) return fmt(utility.toHash([...parts, name], toHash))
  return [...parts, fmt(name)].join(':')
}
const serializeCss = (object: Record<string, any> = {}) => {
  const { base, ...rest } = object
  const styles = isObject(base) ? { ...rest, ...base } : object
  const normalized = normalizeStyleObject(styles, context)
  const names = new Set<string>()
  walkObject(normalized, (value, paths) => {
    if (value == null) return
    const important = isImportant(value)
    const [property, ...others] = conditions.shift(paths)
    const transformed = utility.transform(property, withoutSpace(withoutImportant(sanitizeStyleValue(value) as string)))
    names.add(className(filterBaseConditions(others), important ? transformed.className + '!' : transformed.className))
  })
  return Array.from(names).join(' ')
}
return weakMemo(memo(serializeCss)))";

// Only the four listed names are renamed, htmlWidth to width for instance, so another prop that
// starts with html, such as htmlFor, passes unchanged. The text holds its own export and is
// printed as whole source.
constexpr std::string_view kNormalizeHtmlProps =
    R"(const htmlProps = ['htmlSize', 'htmlTranslate', 'htmlWidth', 'htmlHeight'] as const

function convertHTMLProp(key: string): string {
  return (htmlProps as readonly string[]).includes(key) ? key.replace('html', '').toLowerCase() : key
}

export const normalizeHTMLProps: ((props: Record<string, any>) => Record<string, any>) & { keys: readonly string[] } =
  /* @__PURE__ */ Object.assign(
    (props: Record<string, any>): Record<string, any> => {
      const out: Record<string, any> = {}
      for (const key of Object.keys(props)) out[convertHTMLProp(key)] = props[key]
      return out
    },
    { keys: htmlProps },
  ))";

// Each prop goes to the first group that claims it, or else to rest, so the result has one object
// more than keys and no prop appears twice.
constexpr std::string_view kSplitProps = R"(const matchers = keys.map((key) => {
  if (typeof key === 'function') return key as (key: keyof T) => boolean
  const map = getSplitPropsKeyMap(key as readonly string[])
  return (name: keyof T) => map[name as string] === true
})
const picked = keys.map((): Record<string, any> => ({}))
const rest: Record<string, any> = {}
for (const key of Object.keys(props)) {
  let target = rest
  for (let i = 0; i < matchers.length; i++) {
    if (matchers[i](key as keyof T)) {
      target = picked[i]
      break
    }
  }
  copySplitProp(props, target, key)
}
return [...picked, rest])";

// An accessor is copied as an accessor, so a getter runs when the prop is read and not while the
// props are being split.
constexpr std::string_view kCopySplitProp = R"(const descriptor = Object.getOwnPropertyDescriptor(source, key)
if (descriptor && (descriptor.get || descriptor.set)) {
  Object.defineProperty(target, key, { configurable: true, enumerable: true, get: descriptor.get, set: descriptor.set })
} else {
  target[key] = source[key]
})";

}  // namespace

// Gives a JavaScript string literal, quotes included, with the opening of a var() call: prefix
// "ko" gives "var(--ko-" and an empty prefix gives "var(--". The generated code adds the rest of
// the name and the closing bracket.
std::string css_var_start_literal(const CssVarNaming& naming) {
  std::string css = "var(--";
  if (!naming.prefix.empty()) {
    // A hashed name takes the prefix as it stands; a plain one has it escaped here, since the
    // generated code escapes only the path.
    if (naming.hashed) {
      css += naming.prefix;
    } else {
      tokens::escape_css_var_name(naming.prefix, css);
    }
    css += '-';
  }
  // Bytes that are not UTF-8 are written as the replacement character; the default handler would
  // throw.
  return Json(css).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::vector<HelperItem> helpers_file_items(const CssVarNaming& naming) {
  const std::string start = css_var_start_literal(naming);
  std::string to_css_var;
  // Both forms turn dots into dashes first; the hashed one then needs no escaping, because toHash
  // returns letters only.
  if (naming.hashed) {
    to_css_var = "return " + start + " + toHash(path.replace(/\\./g, '-')) + ')'";
  } else {
    // Escapes one character at a time: "colors.brandRed" becomes "colors-brand-red", and the slash
    // of "spacing.1/2" gets a backslash. A control character is written as its hex code and a
    // space, which ends the escape, so that a following digit is not read as part of it.
    to_css_var = R"(let out = ''
for (const ch of path.replace(/\./g, '-')) {
  if (ch >= 'A' && ch <= 'Z') out += '-' + ch.toLowerCase()
  else if (CSS_VAR_CHAR_REGEX.test(ch) || ch >= '\u0081') out += ch
  else if (ch === '\0') out += '\uFFFD'
  else if (ch < ' ' || ch === '\x7f') out += '\\' + ch.charCodeAt(0).toString(16) + ' '
  else out += '\\' + ch
}
return )" + start +
                 " + out + ')'";
  }

  std::vector<HelperItem> items;
  items.push_back(fn("isObject", "v: unknown", "v is Record<string, unknown>",
                     "return typeof v === 'object' && v !== null && !Array.isArray(v)"));
  items.push_back(raw("const HAS_OWN = Object.prototype.hasOwnProperty"));
  items.push_back(fn("isBaseCondition", "v: string", "boolean", "return v === 'base'"));
  items.push_back(fn("filterBaseConditions", "c: string[]", "string[]", "return c.filter((v) => !isBaseCondition(v))"));
  items.push_back(fn("toHash", "v: string", "string", std::string(kToHash)));
  items.push_back(fn("stableStringify", "value: any", "string", std::string(kStableStringify)));
  // Only the escaping form of toCssVar reads this, so the hashed module leaves it out.
  if (!naming.hashed) items.push_back(raw("const CSS_VAR_CHAR_REGEX = /[a-z0-9_-]/"));
  items.push_back(fn("toCssVar", "path: string", "string", to_css_var));
  // Traced through: 1.5e-7 has digits "15" and k = -6, below the fixed range, and gives "1.5e-7";
  // 0.25 has digits "25" and k = 0 and gives "0.25".
  items.push_back(fn("numberToString", "x: number", "string", std::string(kNumberToString)));
  // The number pattern is stricter than Number(): it refuses "0x10", blank text and outer spaces.
  // The leading-zero pattern matches "01" but not "0.5".
  items.push_back(
      raw("const NUMBER_TEXT_REGEX = /^[+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?$/\n\n"
          "const NUMBER_WORD_REGEX = /^([+-]?)(inf|infinity|nan)$/i\n\n"
          "const LEADING_ZERO_REGEX = /^0\\d/"));
  items.push_back(fn("parseNumberText", "text: string", "number | undefined", std::string(kParseNumberText), false));
  // Lets equal numbers share a class: "1.0" and 1 both give "1", while "1e999", which overflows to
  // infinity, stays as written.
  items.push_back(fn("toValueText", "value: unknown", "string", std::string(kToValueText)));
  // "colors.red/50" gives 50% of the variable of colors.red. An opacity token goes before the
  // number reading: with opacity.50 set to "0.25" the same path gives 25%. The search for the
  // slash starts at 7, just after "colors.", and an unknown color or opacity gives undefined.
  items.push_back(fn("colorMix", "tokens: Record<string, string>, path: string, resolveVar?: (path: string) => string",
                     "string | undefined", std::string(kColorMix)));
  items.push_back(
      fn("compact", "v: T", "Partial<T>", std::string(kCompact), true, "T extends Record<string, unknown>"));
  // compact lets an undefined prop fall back to its default: size undefined over "md" stays "md",
  // whereas null replaces it.
  items.push_back(fn("withDefaults", "defaults: Record<string, any>, props: Record<string, any>", "Record<string, any>",
                     "return { ...defaults, ...compact(props) }"));
  items.push_back(
      fn("toVariantMap", "variants: Record<string, any>", "Record<string, any>", std::string(kToVariantMap)));
  items.push_back(fn("variantText", "value: unknown", "string | undefined", std::string(kVariantText), false));
  items.push_back(fn("compoundVariantMatches", "compound: Record<string, any>, variants: Record<string, any>",
                     "boolean", std::string(kCompoundVariantMatches), false));
  items.push_back(fn("getCompoundVariantClassNames",
                     "compoundVariants: Array<Record<string, any>>, variants: Record<string, any>, "
                     "formatClassName?: (className: string) => string",
                     "string", std::string(kCompoundClassNames)));
  items.push_back(fn("getCompoundVariantCss",
                     "compoundVariants: Array<Record<string, any>>, variants: Record<string, any>",
                     "Record<string, any>", std::string(kCompoundCss)));
  items.push_back(fn("getSlotCompoundVariant", "compoundVariants: Array<Record<string, any>>, slot: string",
                     "Array<Record<string, any>>", std::string(kSlotCompoundVariant)));
  items.push_back(
      fn("getSlotRecipes", "recipe: Record<string, any>", "Record<string, any>", std::string(kSlotRecipes)));
  items.push_back(fn("toResponsiveObject", "values: any[], breakpoints: string[]", "Record<string, any>",
                     std::string(kToResponsiveObject)));
  items.push_back(fn("walkObject",
                     "target: unknown, fn: (value: any, path: string[]) => any, options?: Record<string, any>", "any",
                     std::string(kWalkObject)));
  items.push_back(fn("mapObject", "obj: unknown, fn: (value: any) => any", "any", std::string(kMapObject)));
  items.push_back(fn("normalizeStyleObject",
                     "styles: Record<string, any>, context: Record<string, any>, shorthand?: boolean",
                     "Record<string, any>", std::string(kNormalizeStyleObject)));
  items.push_back(fn("flatHashOrNull", "args: readonly any[]", "number | null", std::string(kFlatHashOrNull), false));
  items.push_back(
      fn("flatArgsEqual", "a: readonly any[], b: readonly any[]", "boolean", std::string(kFlatArgsEqual), false));
  // Flat calls check the last call, then their hash bucket. A nested object goes to the map of
  // JSON texts, and so do array arguments unless the trie knows them; every fourth such miss tries
  // to add them to the trie, once all their objects have been seen before. Arrays are walked
  // between bracket marks, so [[a], b] and [a, [b]] take different paths. Beyond 500 buckets or
  // texts, or 8 calls in a bucket, the oldest entry goes. Results are shared, so neither arguments
  // nor results may be changed afterwards.
  items.push_back(fn("memo", "fn: T", "T", std::string(kMemo), true, "T extends (...args: any[]) => any"));
  items.push_back(fn("weakMemo", "fn: T", "T", std::string(kWeakMemo), true, "T extends (arg: any) => any"));
  items.push_back(fn("mergeProps", "...src: Array<Record<string, any> | undefined>", "Record<string, any>",
                     std::string(kMergeProps)));
  // A line break or a run of white space becomes a single space, so one value laid out in two ways
  // gets one class.
  items.push_back(
      raw("const WHITESPACE_REGEX = /[\\n\\s]+/g\n\nconst sanitizeStyleValue = (value: unknown) =>\n"
          "  typeof value === 'string' ? value.replace(WHITESPACE_REGEX, ' ') : value"));
  items.push_back(fn("resolveStyleArgs", "styles: Array<any> | IArguments, context: Record<string, any>", "any[]",
                     std::string(kResolveStyleArgs)));
  // With separator "_" and no prefix or hash, { color: { _hover: "red!" } } has the path [color,
  // _hover]; "red" without its mark gives "color_red", the mark is put back, and the class is
  // "hover:color_red!". Without hashing the prefix lands on the last part only; with it,
  // conditions and name are hashed together and then prefixed. An object under base overrides the
  // other keys. weakMemo answers for a known object before memo looks at its content.
  items.push_back(fn("createSerializeCss", "context: Record<string, any>", "(...styles: any[]) => string",
                     std::string(kCreateSerializeCss)));
  items.push_back(fn("createMergeCss", "context: Record<string, any>", "(...styles: any[]) => any",
                     "return (...styles: any[]) => mergeProps(...resolveStyleArgs(styles, context))"));
  items.push_back(
      fn("createSerializeCssArgs", "serializeCss: (...styles: any[]) => string, mergeCss: (...styles: any[]) => any",
         "(...styles: any[]) => string", "return memo((...styles: any[]) => serializeCss(mergeCss(...styles)))"));
  // Shallow, unlike createMergeCss: a later color object replaces an earlier one whole, and their
  // conditions are not combined.
  items.push_back(fn("createAssignCss", "context: Record<string, any>", "(...styles: any[]) => any",
                     "return (...styles: any[]) => Object.assign({}, ...resolveStyleArgs(styles, context))"));
  items.push_back(raw("const HYPHENATE_PROPERTY_REGEX = /[A-Z]/g\n\nconst MS_PROPERTY_REGEX = /^ms-/"));
  // Custom properties pass unchanged. marginTop gives margin-top, WebkitMask gives -webkit-mask,
  // and msFlex first gives ms-flex, to which the second pattern adds the missing dash.
  items.push_back(fn("hypenateProperty", "property: string", "string",
                     "if (property.startsWith('--')) return property\n"
                     "return property\n"
                     "  .replace(HYPHENATE_PROPERTY_REGEX, (c) => '-' + c.toLowerCase())\n"
                     "  .replace(MS_PROPERTY_REGEX, '-ms-')"));
  items.push_back(raw("const splitPropsKeyMapCache: WeakMap<readonly string[], Record<string, true>> = new WeakMap()"));
  // The map is cached by the identity of the key list, so a list must not change after its first
  // use. It has no prototype, so a prop named toString is found only if listed.
  items.push_back(fn("getSplitPropsKeyMap", "keys: readonly string[]", "Record<string, true>",
                     "let map = splitPropsKeyMapCache.get(keys)\n"
                     "if (!map) {\n  map = Object.create(null) as Record<string, true>\n"
                     "  for (const key of keys) map[key] = true\n  splitPropsKeyMapCache.set(keys, map)\n}\n"
                     "return map",
                     false));
  items.push_back(fn("copySplitProp", "source: Record<string, any>, target: Record<string, any>, key: string", "",
                     std::string(kCopySplitProp), false));
  items.push_back(fn("splitProps", "props: T, ...keys: Array<Array<keyof T> | ((key: keyof T) => boolean)>", "any[]",
                     std::string(kSplitProps), true, "T extends Record<string, any>"));
  HelperItem html;
  html.kind = Kind::kTsSource;
  html.name = "normalizeHTMLProps";
  html.body = std::string(kNormalizeHtmlProps);
  items.push_back(std::move(html));
  items.push_back(fn("uniq", "...items: Array<T[] | undefined>", "T[]",
                     "const set = new Set<T>()\nfor (const list of items) {\n  if (list) for (const item of list) "
                     "set.add(item)\n}\nreturn Array.from(set)",
                     true, "T"));
  items.push_back(fn("withoutSpace", "str: T", "T",
                     "return (typeof str === 'string' && str.includes(' ') ? str.replace(/ /g, '_') : str) as T", true,
                     "T extends string | number | boolean"));
  // The one rule of the names in recipe classes (a class list splits at
  // white space); the compiler's is recipe_class_name.
  items.push_back(fn("withoutWhitespace", "str: string", "string", "return str.trim().replace(/\\s+/g, '_')"));
  // Matches "!" or "!important" at the end only, with the white space around it, in any case. It
  // has no g flag, so repeated test calls keep no position between them.
  items.push_back(raw("const IMPORTANT_REGEX = /\\s*!(important)?\\s*$/i"));
  items.push_back(fn("isImportant", "value: unknown", "boolean",
                     "return typeof value === 'string' && IMPORTANT_REGEX.test(value)"));
  items.push_back(fn("withoutImportant", "value: T", "T",
                     "return (typeof value === 'string' ? value.replace(IMPORTANT_REGEX, '').trim() : value) as T",
                     true, "T extends string | number | boolean"));
  return items;
}

std::vector<HelperItem> cx_helper_items() {
  std::vector<HelperItem> items;
  HelperItem argument;
  argument.kind = Kind::kTypeAlias;
  argument.name = "Argument";
  argument.body = "string | boolean | null | undefined";
  argument.exported = false;
  items.push_back(std::move(argument));
  // Numbers and true are skipped as well as falsy values: cx("a", false, "b") gives "a b".
  // Repeated names are kept.
  HelperItem cx = fn("cx", "...args: Argument[]", "string",
                     "let str = ''\nfor (let i = 0; i < arguments.length; i++) {\n  const arg = arguments[i]\n"
                     "  if (arg && typeof arg === 'string') str += str ? ' ' + arg : arg\n}\nreturn str");
  cx.doc = "Conditionally join classNames into a single string";
  items.push_back(std::move(cx));
  return items;
}

// Maps each item to its printed form in list order and moves texts out of it, so the items are
// used up afterwards.
CodeModule helper_items_module(std::vector<HelperItem> items) {
  CodeModule module;
  for (HelperItem& item : items) {
    switch (item.kind) {
      case Kind::kFunction: {
        std::vector<ParamSpec> specs;
        for (HelperItem::Param& p : item.params) specs.push_back({std::move(p.name), std::move(p.type), p.optional});
        FunctionItem function = function_item(std::move(item.name), specs, std::move(item.return_type),
                                              std::move(item.body), item.exported);
        if (!item.type_params.empty()) function.type_params.push_back(std::move(item.type_params));
        if (item.doc) function.jsdoc = JsDoc{std::move(*item.doc), std::nullopt, std::nullopt};
        module.items.push_back(
            {item.runtime_only ? ItemVisibility::kRuntime : ItemVisibility::kBoth, std::move(function)});
        break;
      }
      case Kind::kRaw: module.items.push_back(CodeItem::raw(ItemVisibility::kRuntime, std::move(item.body))); break;
      // Goes to both outputs, since its source carries the type of the constant as well as its
      // value.
      case Kind::kTsSource:
        module.items.push_back(CodeItem::ts_source(ItemVisibility::kBoth, std::move(item.body)));
        break;
      case Kind::kTypeAlias:
        module.items.push_back(
            {ItemVisibility::kTypes,
             TypeAliasItem{std::move(item.name), std::nullopt, {}, CodeType::raw(item.body), item.exported}});
        break;
    }
  }
  return module;
}

}  // namespace korvo::codegen
