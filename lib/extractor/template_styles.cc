/*
 * Turns style props on markup elements of component files into JSX usage records, and does nothing
 * for plain scripts or when JSX extraction is off. A pre-pass first evaluates the parsed
 * expressions that lie inside the markup and caches their values and sites by source span. Then
 * Svelte and Vue markup goes to the tag scanner, while Astro and MDX elements, already parsed, are
 * walked here. Tags resolve through imports and configured names, and finishing an element either
 * appends a usage or drops its pending property sites. The steps share one TemplateContext, so the
 * caches must be filled before any attribute is read.
 */
#include "lib/extractor/template_styles.h"

#include <algorithm>
#include <array>

#include "lib/extractor/evaluate.h"
#include "lib/extractor/imports.h"
#include "lib/extractor/scope.h"
#include "lib/extractor/value_tree.h"
#include "lib/sfc/js.h"
#include "lib/shared/text.h"
#include "lib/shared/utf8.h"

namespace korvo::extractor {
namespace {

// Clamps instead of wrapping, so a count past 32 bits becomes UINT32_MAX rather than a small index
// that belongs to another usage.
uint32_t saturate(uint64_t n) { return n > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(n); }

// Start and end on character boundaries of the source, in order.
std::optional<std::string_view> valid_slice(std::string_view source, uint64_t start, uint64_t end) {
  // A byte of the form 10xxxxxx continues a UTF-8 character, so an offset on one would cut that
  // character in half. The end of the source counts as a boundary although there is no byte to
  // test there.
  auto boundary = [&](uint64_t at) {
    return at == source.size() || (at < source.size() && (static_cast<unsigned char>(source[at]) & 0xC0) != 0x80);
  };
  // The order and size tests come first, so `substr` below gets a start within the source and a
  // length that cannot underflow. An empty slice (start equal to end) is accepted.
  if (start > end || end > source.size() || !boundary(start) || !boundary(end)) return std::nullopt;
  return source.substr(start, end - start);
}

// ---------------------------------------------------------------- named character references

struct NamedReference {
  // Compared byte by byte, so case matters: `Dagger` is 8225 and `dagger` is 8224.
  std::string_view name;
  char32_t code;
};

// The character entity references of HTML 4.01, and `apos`; sorted by name.
constexpr auto kNamedReferences = [] {
  // The size is written out, so it has to change with the entries. Too many entries do not
  // compile, and too few leave value-initialized ones with an empty name at the end, which the
  // sort check below rejects.
  std::array<NamedReference, 253> table{{
      {"AElig", 198},   {"Aacute", 193},  {"Acirc", 194},    {"Agrave", 192},  {"Alpha", 913},    {"Aring", 197},
      {"Atilde", 195},  {"Auml", 196},    {"Beta", 914},     {"Ccedil", 199},  {"Chi", 935},      {"Dagger", 8225},
      {"Delta", 916},   {"ETH", 208},     {"Eacute", 201},   {"Ecirc", 202},   {"Egrave", 200},   {"Epsilon", 917},
      {"Eta", 919},     {"Euml", 203},    {"Gamma", 915},    {"Iacute", 205},  {"Icirc", 206},    {"Igrave", 204},
      {"Iota", 921},    {"Iuml", 207},    {"Kappa", 922},    {"Lambda", 923},  {"Mu", 924},       {"Ntilde", 209},
      {"Nu", 925},      {"OElig", 338},   {"Oacute", 211},   {"Ocirc", 212},   {"Ograve", 210},   {"Omega", 937},
      {"Omicron", 927}, {"Oslash", 216},  {"Otilde", 213},   {"Ouml", 214},    {"Phi", 934},      {"Pi", 928},
      {"Prime", 8243},  {"Psi", 936},     {"Rho", 929},      {"Scaron", 352},  {"Sigma", 931},    {"THORN", 222},
      {"Tau", 932},     {"Theta", 920},   {"Uacute", 218},   {"Ucirc", 219},   {"Ugrave", 217},   {"Upsilon", 933},
      {"Uuml", 220},    {"Xi", 926},      {"Yacute", 221},   {"Yuml", 376},    {"Zeta", 918},     {"aacute", 225},
      {"acirc", 226},   {"acute", 180},   {"aelig", 230},    {"agrave", 224},  {"alefsym", 8501}, {"alpha", 945},
      {"amp", 38},      {"and", 8743},    {"ang", 8736},     {"apos", 39},     {"aring", 229},    {"asymp", 8776},
      {"atilde", 227},  {"auml", 228},    {"bdquo", 8222},   {"beta", 946},    {"brvbar", 166},   {"bull", 8226},
      {"cap", 8745},    {"ccedil", 231},  {"cedil", 184},    {"cent", 162},    {"chi", 967},      {"circ", 710},
      {"clubs", 9827},  {"cong", 8773},   {"copy", 169},     {"crarr", 8629},  {"cup", 8746},     {"curren", 164},
      {"dArr", 8659},   {"dagger", 8224}, {"darr", 8595},    {"deg", 176},     {"delta", 948},    {"diams", 9830},
      {"divide", 247},  {"eacute", 233},  {"ecirc", 234},    {"egrave", 232},  {"empty", 8709},   {"emsp", 8195},
      {"ensp", 8194},   {"epsilon", 949}, {"equiv", 8801},   {"eta", 951},     {"eth", 240},      {"euml", 235},
      {"euro", 8364},   {"exist", 8707},  {"fnof", 402},     {"forall", 8704}, {"frac12", 189},   {"frac14", 188},
      {"frac34", 190},  {"frasl", 8260},  {"gamma", 947},    {"ge", 8805},     {"gt", 62},        {"hArr", 8660},
      {"harr", 8596},   {"hearts", 9829}, {"hellip", 8230},  {"iacute", 237},  {"icirc", 238},    {"iexcl", 161},
      {"igrave", 236},  {"image", 8465},  {"infin", 8734},   {"int", 8747},    {"iota", 953},     {"iquest", 191},
      {"isin", 8712},   {"iuml", 239},    {"kappa", 954},    {"lArr", 8656},   {"lambda", 955},   {"lang", 9001},
      {"laquo", 171},   {"larr", 8592},   {"lceil", 8968},   {"ldquo", 8220},  {"le", 8804},      {"lfloor", 8970},
      {"lowast", 8727}, {"loz", 9674},    {"lrm", 8206},     {"lsaquo", 8249}, {"lsquo", 8216},   {"lt", 60},
      {"macr", 175},    {"mdash", 8212},  {"micro", 181},    {"middot", 183},  {"minus", 8722},   {"mu", 956},
      {"nabla", 8711},  {"nbsp", 160},    {"ndash", 8211},   {"ne", 8800},     {"ni", 8715},      {"not", 172},
      {"notin", 8713},  {"nsub", 8836},   {"ntilde", 241},   {"nu", 957},      {"oacute", 243},   {"ocirc", 244},
      {"oelig", 339},   {"ograve", 242},  {"oline", 8254},   {"omega", 969},   {"omicron", 959},  {"oplus", 8853},
      {"or", 8744},     {"ordf", 170},    {"ordm", 186},     {"oslash", 248},  {"otilde", 245},   {"otimes", 8855},
      {"ouml", 246},    {"para", 182},    {"part", 8706},    {"permil", 8240}, {"perp", 8869},    {"phi", 966},
      {"pi", 960},      {"piv", 982},     {"plusmn", 177},   {"pound", 163},   {"prime", 8242},   {"prod", 8719},
      {"prop", 8733},   {"psi", 968},     {"quot", 34},      {"rArr", 8658},   {"radic", 8730},   {"rang", 9002},
      {"raquo", 187},   {"rarr", 8594},   {"rceil", 8969},   {"rdquo", 8221},  {"real", 8476},    {"reg", 174},
      {"rfloor", 8971}, {"rho", 961},     {"rlm", 8207},     {"rsaquo", 8250}, {"rsquo", 8217},   {"sbquo", 8218},
      {"scaron", 353},  {"sdot", 8901},   {"sect", 167},     {"shy", 173},     {"sigma", 963},    {"sigmaf", 962},
      {"sim", 8764},    {"spades", 9824}, {"sub", 8834},     {"sube", 8838},   {"sum", 8721},     {"sup", 8835},
      {"sup1", 185},    {"sup2", 178},    {"sup3", 179},     {"supe", 8839},   {"szlig", 223},    {"tau", 964},
      {"there4", 8756}, {"theta", 952},   {"thetasym", 977}, {"thinsp", 8201}, {"thorn", 254},    {"tilde", 732},
      {"times", 215},   {"trade", 8482},  {"uArr", 8657},    {"uacute", 250},  {"uarr", 8593},    {"ucirc", 251},
      {"ugrave", 249},  {"uml", 168},     {"upsih", 978},    {"upsilon", 965}, {"uuml", 252},     {"weierp", 8472},
      {"xi", 958},      {"yacute", 253},  {"yen", 165},      {"yuml", 255},    {"zeta", 950},     {"zwj", 8205},
      {"zwnj", 8204},
  }};
  return table;
}();
// The binary search in named_reference relies on this order. It is plain byte order: capitals come
// before small letters, and a prefix before its extensions, as `sup` before `sup1`.
static_assert(std::is_sorted(kNamedReferences.begin(), kNamedReferences.end(),
                             [](const NamedReference& a, const NamedReference& b) { return a.name < b.name; }));

// Takes the name without "&" and ";". An unknown name gives nullopt, which makes the caller keep
// the text as written.
std::optional<char32_t> named_reference(std::string_view name) {
  auto it = std::lower_bound(kNamedReferences.begin(), kNamedReferences.end(), name,
                             [](const NamedReference& r, std::string_view n) { return r.name < n; });
  // lower_bound yields the first entry not less than the name, which may be a different one: "am"
  // lands on `amp`, so equality has to be tested.
  if (it == kNamedReferences.end() || it->name != name) return std::nullopt;
  return it->code;
}

// Reads "#65" as decimal and "#x41" as hexadecimal, both giving 65. Any character that is not a
// digit of the base rejects the whole reference, as does a body with no digits.
std::optional<char32_t> numeric_reference(std::string_view body) {
  // body starts with "#"
  std::string_view digits = body.substr(1);
  int base = 10;
  if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) {
    base = 16;
    digits.remove_prefix(1);
  }
  // One plus sign is accepted before the digits, after the "x" if there is one: "#+65" is 65 as
  // well. A lone "#", "#x" or "#+" ends at the next test.
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (base == 16 && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
      // Setting bit 0x20 folds ASCII capitals to small letters, so "A" and "a" both give 10.
      d = (c | 0x20) - 'a' + 10;
    } else {
      return std::nullopt;
    }
    value = value * base + d;
    // Checked after every digit: the value entering the next round fits 32 bits, so the
    // multiplication by at most 16 cannot overflow 64 bits however long the digits run.
    if (value > UINT32_MAX) return std::nullopt;
  }
  // Surrogates and values above 0x10FFFF are not Unicode scalar values and have no valid UTF-8
  // form to append.
  if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return std::nullopt;
  return static_cast<char32_t>(value);
}

// Where the body of a reference that starts after "&" at `from` ends: the
// first ";", "&" or white-space character.
size_t reference_body_end(std::string_view text, size_t from) {
  size_t i = from;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ';' || c == '&') return i;
    if (static_cast<unsigned char>(c) < 0x80) {
      if (is_unicode_whitespace(static_cast<char32_t>(c))) return i;
      ++i;
      continue;
    }
    // White space beyond ASCII takes several bytes, so it has to be decoded before it can be
    // tested. `next` is a copy because the result must be the start of the character, not the
    // position after it.
    size_t next = i;
    bool valid = true;
    const char32_t decoded = utf8_decode(text, next, valid);
    if (valid && is_unicode_whitespace(decoded)) return i;
    i = next;
  }
  return i;
}

// ---------------------------------------------------------------- markup ranges

struct RangeList {
  // Sorted ascending, and parallel to `max_ends`: index i in both belongs to the same range.
  std::vector<uint32_t> starts;
  std::vector<uint32_t> max_ends;  // running maximum of the ends
};

// Prepares ranges that may nest or overlap for a containment test by one binary search. For
// (0,100), (10,20), (30,40) the maxima are 100, 100, 100. A span 50 to 60 finds the last start not
// above 50, index 2, and its maximum 100 shows that some earlier range covers the span, though
// (30,40) itself does not.
RangeList range_list_of(std::vector<SpanKey> ranges) {
  std::sort(ranges.begin(), ranges.end());
  RangeList out;
  out.starts.reserve(ranges.size());
  out.max_ends.reserve(ranges.size());
  uint32_t max_end = 0;
  for (const SpanKey& r : ranges) {
    max_end = std::max(max_end, r.second);
    out.starts.push_back(r.first);
    out.max_ends.push_back(max_end);
  }
  return out;
}

// Span keys are 32 bits wide. A range that does not fit is left out rather than truncated, so its
// expressions are missing from the pre-pass cache.
void push_range(std::vector<SpanKey>& out, uint64_t start, uint64_t end) {
  if (start > UINT32_MAX || end > UINT32_MAX) return;
  out.emplace_back(static_cast<uint32_t>(start), static_cast<uint32_t>(end));
}

// Svelte: the whole script and style blocks, sorted.
std::vector<std::pair<size_t, size_t>> svelte_blocks(const ComponentSource& component) {
  std::vector<std::pair<size_t, size_t>> blocks;
  for (const sfc::MarkupBlock& b : component.script_blocks) blocks.emplace_back(b.tag_start, b.block_end);
  for (const sfc::MarkupBlock& b : component.style_blocks) blocks.emplace_back(b.tag_start, b.block_end);
  std::sort(blocks.begin(), blocks.end());
  return blocks;
}

// The parts of a Svelte file outside its blocks; with `from_max_end` each
// starts at the largest block end so far rather than the previous block's.
std::vector<std::pair<size_t, size_t>> svelte_regions(const ComponentSource& component, size_t length,
                                                      bool from_max_end) {
  const std::vector<std::pair<size_t, size_t>> blocks = svelte_blocks(component);
  // With no blocks the whole file is markup. This returns one region even for an empty file, where
  // the code below would return none.
  if (blocks.empty()) return {{0, length}};
  std::vector<std::pair<size_t, size_t>> regions;
  size_t previous_end = 0;
  for (const auto& [start, end] : blocks) {
    // Skips empty gaps between adjacent blocks, and blocks that start before the previous end.
    if (start > previous_end) regions.emplace_back(previous_end, start);
    // The two modes differ only when blocks overlap. With blocks (0,50) and (10,20) in 100 bytes,
    // the running maximum gives the region (50,100), while the plain end gives (20,100).
    previous_end = from_max_end ? std::max(previous_end, end) : end;
  }
  if (previous_end < length) regions.emplace_back(previous_end, length);
  return regions;
}

// Collects the source ranges in which the pre-pass looks for expressions. They are compared
// directly with node offsets, so the parsed text and the raw source must use the same offsets.
std::vector<SpanKey> markup_ranges(const ComponentSource& component, std::string_view source) {
  std::vector<SpanKey> ranges;
  switch (component.kind) {
    case ComponentKind::Vue:
      for (const sfc::MarkupBlock& b : component.template_blocks) push_range(ranges, b.content_start, b.content_end);
      break;
    case ComponentKind::Svelte:
      for (const auto& [start, end] : svelte_regions(component, source.size(), true)) push_range(ranges, start, end);
      break;
    case ComponentKind::Astro:
    case ComponentKind::Mdx:
      for (const MarkupElement& element : component.markup_elements) {
        for (const MarkupAttribute& a : element.attributes) {
          // Other attribute kinds hold no expression, so there is nothing to evaluate in advance.
          if (a.kind == sfc::MdxAttributeKind::Expression || a.kind == sfc::MdxAttributeKind::Spread) {
            push_range(ranges, a.value_start, a.value_end);
          }
        }
      }
      break;
    case ComponentKind::Script: break;
  }
  return ranges;
}

// The blank text of a Vue or Svelte file with only its script blocks kept,
// for synthetic modules: the masked text also holds the markup's expressions.
std::string script_only_text(std::string_view source, const ComponentSource& component) {
  // Starts from blanked text and puts the script blocks back, so markup expressions cannot end up
  // in the script that synthetic modules start with.
  sfc::SourceMask text = sfc::blank_mask(source);
  sfc::restore_scripts(text, source, component.script_blocks);
  return sfc::finish_mask(std::move(text));
}

// Evaluates every expression of the program that lies inside the markup and
// caches its value (and its inspection sites) under its span.
class TemplatePrepass {
 public:
  // The context is held by reference and receives the results. `parsed_text` is a view and must
  // outlive the run. `scope` may be null, as the stage input allows, and is passed on as it is.
  TemplatePrepass(TemplateContext& context, RangeList ranges, ScopeTables* scope, std::string_view parsed_text)
      : context_(context), ranges_(std::move(ranges)), scope_(scope), parsed_text_(parsed_text) {}

  void run(const js::Program& program) {
    if (ranges_.starts.empty()) return;
    // The program's nodes are in walk order: a node before its children.
    for (const js::Node* node : program.nodes) {
      if (js::is_expression(node->kind)) visit(node);
    }
  }

 private:
  // Finds the last range that starts at or before the expression and uses the running maximum end
  // to decide containment. An expression that begins in the markup but runs past that end is
  // ignored.
  void visit(const js::Node* e) {
    const uint32_t s = e->start, t = e->end;
    auto it = std::upper_bound(ranges_.starts.begin(), ranges_.starts.end(), s);
    // The expression starts before the first range; without this return the index below would wrap
    // around.
    if (it == ranges_.starts.begin()) return;
    const size_t i = static_cast<size_t>(it - ranges_.starts.begin()) - 1;
    const uint32_t range_end = ranges_.max_ends[i];
    if (range_end < t) return;
    SpanKey key{s, t};
    if (context_.kind == ComponentKind::Mdx) {
      // Only the first expression met inside a range is tried, keyed by the
      // range itself, and only when nothing but comments follows it there.
      if (last_range_ == i) return;
      // Set before the trivia test, so an expression that fails it still uses up the range.
      // Otherwise a child visited later could be cached as if it were the value of the whole
      // attribute.
      last_range_ = i;
      if (!only_trivia_after(t, range_end)) return;
      // The end is the running maximum, which is the range's own end as long as the ranges do not
      // overlap.
      key = {ranges_.starts[i], range_end};
    }
    // Sites are cached whether or not the expression evaluates, since the evaluation below may
    // give no value. Outside MDX the key is the expression's own span, so nested expressions get
    // their own entries.
    cache_literal_dynamic_sites(context_, key, e, scope_);
    cache_literal_property_sites(context_, key, e, scope_);
    if (std::optional<literal::LiteralValue> value = evaluate_in_scope(e, scope_)) {
      // When two expressions share a span, the one visited later replaces the value.
      context_.value_cache.insert_or_assign(key, std::move(*value));
    }
  }

  bool only_trivia_after(uint32_t t, uint32_t range_end) const {
    const std::string_view text = parsed_text_.substr(0, std::min<size_t>(range_end, parsed_text_.size()));
    size_t from = std::min<size_t>(t, text.size());
    from = sfc::to_char_boundary(text, from);
    sfc::ScriptLexer lexer{text, from};
    return sfc::next_token(lexer, true).kind == sfc::TokenKind::End;
  }

  TemplateContext& context_;
  RangeList ranges_;
  ScopeTables* scope_;
  std::string_view parsed_text_;
  std::optional<size_t> last_range_;
};

// Handles elements whose tags and attributes are already parsed, for Astro and MDX. An element or
// attribute whose offsets do not form a valid slice is skipped without stopping the rest.
void extract_markup_elements(const ComponentSource& component, TemplateContext& context,
                             std::vector<ExtractedJsx>& usages) {
  const std::string_view source = context.source;
  const bool mdx = component.kind == ComponentKind::Mdx;
  for (const MarkupElement& element : component.markup_elements) {
    const std::optional<std::string_view> tag = valid_slice(source, element.name_start, element.name_end);
    if (!tag) continue;
    std::optional<JsxMatch> match = resolve_template_element(*tag, context.matched, *context.config, true);
    if (!match) continue;
    // The marks remember how long the site lists were before this element. Whatever its attributes
    // append lies behind them, which lets the finish calls treat just this element's sites. They
    // must be taken before the attribute loop.
    const size_t dynamic_mark = context.dynamic_sites ? context.dynamic_sites->size() : 0;
    const size_t property_mark = context.property_sites ? context.property_sites->size() : 0;
    TemplateProps props;
    for (const MarkupAttribute& a : element.attributes) {
      const auto kind = static_cast<uint32_t>(a.kind);
      // Spreads are applied in place, in attribute order, and have no name, so they must be
      // handled before the name check below.
      if (a.kind == sfc::MdxAttributeKind::Spread) {
        if (auto text = valid_slice(source, a.value_start, a.value_end)) {
          apply_template_spread(*text, context, match->name, props);
        }
        continue;
      }
      if (kind > 3) continue;
      AttributeValue value;
      // Declared outside the branch because `value.text` may view it, and it has to live until
      // apply_brace_attribute returns.
      std::string decoded;
      // The kind is compared by number: 1 becomes a text and 2 an expression. Other kinds that get
      // this far keep the value kind None and pass on just their name.
      if (kind == 1 || kind == 2) {
        std::optional<std::string_view> text = valid_slice(source, a.value_start, a.value_end);
        if (!text) continue;
        value = AttributeValue{kind == 1 ? AttributeValueKind::Text : AttributeValueKind::Expression, *text};
        // Only MDX text has its character references decoded here. The decoded text is a separate
        // buffer rather than a slice of the source, so slice_span finds no offsets for it.
        if (mdx && kind == 1 && text->find('&') != std::string_view::npos) {
          decoded = decode_html_references(*text);
          value.text = decoded;
        }
      }
      std::optional<std::string_view> name;
      if (a.named) name = valid_slice(source, a.name_start, a.name_end);
      if (!name) continue;
      apply_brace_attribute(*name, value, context, match->name, props);
    }
    // Both finish calls need the marks of this element, and they run before the next element
    // appends sites of its own.
    finish_template_dynamic_sites(context, *match, dynamic_mark);
    finish_template_usage(usages, *context.config, context, *tag, *match, std::move(props), element.tag_start,
                          element.tag_end, property_mark);
  }
}

}  // namespace

// Recovers offsets from the address of the view, so the text must be a true slice: an equal string
// stored elsewhere gives nullopt. A view of 5 bytes that starts 10 bytes into the source gives
// (10, 15).
std::optional<SpanKey> slice_span(std::string_view source, std::string_view text) {
  const char* begin = source.data();
  if (text.data() < begin || text.data() > begin + source.size()) return std::nullopt;
  const uint64_t start = static_cast<uint64_t>(text.data() - begin);
  const uint64_t end = start + text.size();
  if (end > source.size() || end > UINT32_MAX) return std::nullopt;
  return SpanKey{static_cast<uint32_t>(start), static_cast<uint32_t>(end)};
}

// Works in one pass and does not decode its own output: "&amp;lt;" becomes "&lt;", because the
// scan goes on after the first ";".
std::string decode_html_references(std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const size_t amp = text.find('&', i);
    if (amp == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, amp - i));
    const size_t end = reference_body_end(text, amp + 1);
    std::optional<char32_t> code;
    if (end < text.size() && text[end] == ';') {
      const std::string_view body = text.substr(amp + 1, end - amp - 1);
      if (!body.empty()) code = body[0] == '#' ? numeric_reference(body) : named_reference(body);
    }
    // Writes just the "&" and resumes right behind it, so a reference that starts inside the
    // rejected text is still found. In "&a&lt;" the first body stops at the second "&", and the
    // result is "&a<".
    if (!code) {
      out.push_back('&');
      i = amp + 1;
      continue;
    }
    utf8_append(out, *code);
    i = end + 1;
  }
  return out;
}

// Tries matched imports first, then configured element names as written, then the PascalCase form
// outside brace mode; the first hit wins. An import whose name the configuration refuses does not
// end the search.
std::optional<JsxMatch> resolve_template_element(std::string_view tag, std::span<const MatchedImport> matched,
                                                 const ExtractorConfig& config, bool brace_mode) {
  const size_t dot = tag.find('.');
  const std::string_view head = tag.substr(0, dot);
  // An undotted tag and one that ends in its first dot both leave `rest` empty. A named import
  // matches just that case, a namespace import needs a member.
  const std::string_view rest = dot == std::string_view::npos ? std::string_view() : tag.substr(dot + 1);
  for (const MatchedImport& m : matched) {
    if (m.category != MatchCategory::Jsx || m.alias != head) continue;
    if (m.kind == ImportSpecifierKind::Named && rest.empty()) {
      if (category_accepts_name(config, MatchCategory::Jsx, m.name)) {
        return JsxMatch{.name = m.name, .alias = m.alias, .from_binding = true};
      }
    } else if (m.kind == ImportSpecifierKind::Namespace && !rest.empty()) {
      // The configuration is asked about the first member, but the match keeps the full path:
      // `Ns.Box.Item` is tested as `Box` and named `Box.Item`.
      if (category_accepts_name(config, MatchCategory::Jsx, rest.substr(0, rest.find('.')))) {
        return JsxMatch{.name = std::string(rest), .alias = m.alias, .from_binding = true};
      }
    }
  }
  const JsxMatchers& block = config.jsx_matchers;
  if (matches_style_element_name(block, tag, config.jsx_enabled)) {
    // `style_element` is set just for configured names. A tag accepted by other means stays unset,
    // and finish_template_usage then filters its props.
    return JsxMatch{
        .name = std::string(tag), .alias = std::string(tag), .style_element = is_configured_element_name(block, tag)};
  }
  // The alias keeps the tag as written while the name becomes the PascalCase form, so both
  // spellings remain available in the usage.
  if (!brace_mode && tag.find('-') != std::string_view::npos) {
    std::string pascal = pascal_case(tag);
    if (is_configured_element_name(block, pascal)) {
      return JsxMatch{.name = std::move(pascal), .alias = std::string(tag)};
    }
  }
  return std::nullopt;
}

// Decides whether the element counts, settles its property sites in either case, and consumes the
// props.
void finish_template_usage(std::vector<ExtractedJsx>& usages, const ExtractorConfig& config, TemplateContext& context,
                           std::string_view tag, const JsxMatch& match, TemplateProps props, uint32_t start,
                           uint32_t end, size_t property_mark) {
  literal::LiteralValue data = literal::LiteralValue::object(std::move(props).take());
  // An element that is neither configured nor imported may carry ordinary attributes, so its
  // entries are reduced to the style ones. This must come before the emptiness test, which then
  // drops an element left with nothing.
  if (!match.style_element && !match.from_binding) retain_style_entries(config.jsx_matchers, data);
  // A configured style element is recorded even without props; any other element needs at least
  // one entry.
  if (!match.style_element && data.entries().empty()) {
    finish_template_property_sites(context, property_mark, std::nullopt, match.props_filter);
    return;
  }
  // The index is the position this usage is about to take, counted after the usages recorded
  // before the templates: with a base of 4 and 2 template usages so far it is 6. It must be
  // computed before the push below.
  const SiteOrigin origin{saturate(usages.size() + context.usage_base), Span{start, end}, SiteOwnerKind::JsxUsage};
  finish_template_property_sites(context, property_mark, origin, match.props_filter);

  ExtractedJsx usage;
  usage.kind = jsx_kind_of(config, match.name, match.alias);
  if (context.keep_details) {
    usage.value = from_literal_value(data);
    usage.form = JsxUsageForm::Template;
    // Keeps the part after the last dot. Without a dot `rfind` gives npos, and adding 1 wraps to
    // 0, which keeps the whole tag.
    if (usage.kind == JsxKind::Factory) usage.tag = std::string(tag.substr(tag.rfind('.') + 1));
  } else {
    usage.form = JsxUsageForm::Element;
  }
  usage.name = match.name;
  usage.alias = match.alias;
  // Moved last: the detailed value above is still built from `data`.
  usage.data = std::move(data);
  usage.span = Span{start, end};
  usage.from_binding = match.from_binding;
  usage.category = match.category;
  usages.push_back(std::move(usage));
}

// `component` and `config` must not be null, nor `program` once the early return is passed.
// `scope` and `sites` may be null: without `sites` no site lists or caches are created.
std::vector<ExtractedJsx> extract_templates(const TemplateStageInput& input) {
  const ComponentSource& component = *input.component;
  const ExtractorConfig& config = *input.config;
  if (!config.jsx_enabled || component.kind == ComponentKind::Script) return {};

  // Owns the text that `context.script_text` views, so it must stay alive until the scan is done.
  std::string script_only;
  std::string_view script_text = component.script_text();
  if (component.kind == ComponentKind::Vue || component.kind == ComponentKind::Svelte) {
    script_only = script_only_text(input.source, component);
    script_text = script_only;
  }

  TemplateContext context;
  // The lists and their caches are created together; an empty optional tells the later steps not
  // to collect sites.
  if (input.sites) {
    context.dynamic_sites.emplace();
    context.property_sites.emplace();
    context.dynamic_site_cache.emplace();
    context.property_site_cache.emplace();
  }
  context.script_text = script_text;
  context.prop_scopes = component.prop_scopes;
  context.source = input.source;
  context.path = input.path;
  context.matched = input.matched;
  context.config = &config;
  context.cross_file = input.scope ? input.scope->cross_file() : nullptr;
  context.usage_base = input.jsx_count;
  context.keep_details = input.keep_details;
  context.kind = component.kind;

  // Must run before any markup is read, as the attributes take their values from this cache. It
  // gets the component's full parsed text, which includes the markup expressions, not the
  // script-only text.
  TemplatePrepass(context, range_list_of(markup_ranges(component, input.source)), input.scope, component.script_text())
      .run(*input.program);

  std::vector<ExtractedJsx> usages;
  // Declared at this level because the import map holds views taken from these records, which have
  // to outlive the scan.
  std::vector<ImportRecord> imports;
  MarkupScan scan;
  scan.matched = input.matched;
  scan.config = &config;
  scan.context = &context;
  const auto& rules = config.jsx_matchers.tag_rules;
  // Import sources matter just to tag rules with `from`, so the program's imports are not
  // collected without such a rule.
  if (std::any_of(rules.begin(), rules.end(), [](const MatchTagRule& r) { return r.from.has_value(); })) {
    imports = collect_imports(*input.program);
    for (const ImportRecord& record : imports) {
      if (record.type_only) continue;
      for (const ImportSpecifier& spec : record.specifiers)
        scan.import_sources.insert_or_assign(spec.local, record.module);
    }
  }

  switch (component.kind) {
    case ComponentKind::Svelte:
      scan.brace_mode = true;
      // Uses the previous block's end rather than the running maximum, unlike the pre-pass ranges;
      // the results agree when blocks do not overlap.
      for (const auto& [start, end] : svelte_regions(component, input.source.size(), false)) {
        scan_template_markup(input.source, start, end, scan, usages);
      }
      break;
    case ComponentKind::Vue:
      scan.brace_mode = false;
      for (const sfc::MarkupBlock& b : component.template_blocks) {
        scan_template_markup(input.source, b.content_start, b.content_end, scan, usages);
      }
      break;
    case ComponentKind::Astro:
    case ComponentKind::Mdx: extract_markup_elements(component, context, usages); break;
    case ComponentKind::Script: break;
  }

  // Appends after the sites the collector already holds. The lists belong to this call's context,
  // so their elements can be moved out.
  if (input.sites) {
    auto& dynamic = *context.dynamic_sites;
    auto& property = *context.property_sites;
    input.sites->dynamic_sites.insert(input.sites->dynamic_sites.end(), std::make_move_iterator(dynamic.begin()),
                                      std::make_move_iterator(dynamic.end()));
    input.sites->property_sites.insert(input.sites->property_sites.end(), std::make_move_iterator(property.begin()),
                                       std::make_move_iterator(property.end()));
  }
  return usages;
}

}  // namespace korvo::extractor
