#include "lib/js/lexer.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "lib/js/unicode.h"
#include "lib/shared/utf8.h"

namespace korvo::js {
namespace {

enum : uint8_t {
  kIdStartBit = 1,
  kIdPartBit = 2,
  kDigitBit = 4,
  kHexBit = 8,
  kStringPlainBit = 16,
  kTemplatePlainBit = 32,
  kNameGoesOnBit = 64,  // `\` or non-ASCII: a name may go on through an escape or a letter
  kJsxTextPlainBit = 128,  // JSX text with nothing to check or decode
};

struct CharTable {
  uint8_t bits[256] = {};
  constexpr CharTable() {
    for (int c = 0; c < 256; ++c) {
      uint8_t b = 0;
      const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      const bool digit = c >= '0' && c <= '9';
      if (alpha || c == '$' || c == '_') b |= kIdStartBit | kIdPartBit;
      if (digit) b |= kIdPartBit | kDigitBit | kHexBit;
      if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) b |= kHexBit;
      // Not the NUL, which stops the quick runs at the text's end.
      if (c > 0 && c < 0x80 && c != '"' && c != '\'' && c != '\\' && c != '\n' && c != '\r') b |= kStringPlainBit;
      if (c < 0x80 && c != '`' && c != '$' && c != '\\' && c != '\r') b |= kTemplatePlainBit;
      if (c > 0 && c < 0x80 && c != '{' && c != '<' && c != '>' && c != '}' && c != '&') b |= kJsxTextPlainBit;
      if (c >= 0x80 || c == '\\') b |= kNameGoesOnBit;
      bits[c] = b;
    }
  }
};
constexpr CharTable kChars;

// What next()'s quick path does with a token's first byte: a one-character
// token that never begins a longer one is its own kind; the rest are classes,
// with the top bit set. Names alone have the next bit too, so that one bit
// test finds them, the tests after it being free to become a jump table.
enum : uint8_t {
  kSlowStart = 0,  // the long way: comments, numbers, templates, escapes, non-ASCII text, the end
  kFirstClass = 0x80,
  kNameBit = 0x40,
  kNameStart = kFirstClass | kNameBit,
  kQuoteStart = 0x81,
  kDotStart = 0x82,
  kOperatorStart = 0x83,       // a punctuator of one to three characters
  kHtmlSensitiveStart = 0x84,  // `<` and `-`, which may start a comment in scripts
  kSlashStart = 0x85,
  kNumberStart = 0x86,  // a digit
};
struct QuickTable {
  uint8_t of[256] = {};
  constexpr QuickTable() {
    const struct {
      char c;
      Tok t;
    } singles[] = {{'{', Tok::LBrace},   {'}', Tok::RBrace},   {'(', Tok::LParen},    {')', Tok::RParen},
                   {'[', Tok::LBracket}, {']', Tok::RBracket}, {';', Tok::Semicolon}, {',', Tok::Comma},
                   {'~', Tok::Tilde},    {'@', Tok::At},       {':', Tok::Colon},     {'>', Tok::Greater}};
    for (const auto& e : singles) of[static_cast<unsigned char>(e.c)] = static_cast<uint8_t>(e.t);
    for (int c = 0; c < 128; ++c) {
      if (kChars.bits[c] & kIdStartBit) of[c] = kNameStart;
    }
    of['"'] = of['\''] = kQuoteStart;
    of['.'] = kDotStart;
    for (char c : {'=', '!', '+', '*', '%', '&', '|', '^', '?'}) of[static_cast<unsigned char>(c)] = kOperatorStart;
    of['<'] = of['-'] = kHtmlSensitiveStart;
    of['/'] = kSlashStart;
    for (int c = '0'; c <= '9'; ++c) of[c] = kNumberStart;
  }
};
constexpr QuickTable kQuick;
constexpr uint8_t kAllSlow[256] = {};
static_assert(static_cast<uint8_t>(Tok::At) < kFirstClass, "token kinds and classes share the table");

// For each first byte, the lengths of the keywords that start with it (a bit
// per length; none for a byte that starts no keyword): most names fail this
// test and skip the keyword lookup.
struct KeywordLengths {
  uint32_t by_first[256] = {};
  constexpr KeywordLengths() {
    constexpr std::string_view texts[] = {
#define KORVO_JS_TOK(name, text) text,
        KORVO_JS_TOKENS(KORVO_JS_TOK)
#undef KORVO_JS_TOK
    };
    for (size_t i = static_cast<size_t>(Tok::Await); i < std::size(texts); ++i) {
      by_first[static_cast<unsigned char>(texts[i][0])] |= 1u << texts[i].size();
    }
  }
};
constexpr KeywordLengths kKeywordLengths;

// Whether a name that starts with `c` may be a keyword.
inline bool might_be_keyword(unsigned char c, size_t length) {
  // Longer names wrap round to a shorter length's bit: keyword_kind() still tells them apart.
  return (kKeywordLengths.by_first[c] >> (length & 31)) & 1;
}

// The keywords by a multiplicative hash of their first eight bytes, read as a
// little-endian word with the bytes past the name cleared: a name is compared
// with the one keyword in its slot, two words at most, with no call.
struct KeywordSlots {
  static constexpr uint64_t kMultiplier = 0xb717c82b9700dccfull;  // no two keywords share a slot
  static constexpr int kBits = 9;
  uint64_t first[1 << kBits] = {};
  uint64_t second[1 << kBits] = {};
  Tok kind[1 << kBits] = {};
  // The bytes of a name of each length that take part: none past sixteen.
  uint64_t mask_first[16] = {};
  uint64_t mask_second[16] = {};
  bool collision = false;
  static constexpr size_t slot(uint64_t first) { return static_cast<size_t>((first * kMultiplier) >> (64 - kBits)); }
  constexpr KeywordSlots() {
    for (size_t n = 1; n < 16; ++n) {
      mask_first[n] = n >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * n)) - 1;
      mask_second[n] = n <= 8 ? 0 : (uint64_t{1} << (8 * (n - 8))) - 1;
    }
    constexpr std::string_view texts[] = {
#define KORVO_JS_TOK(name, text) text,
        KORVO_JS_TOKENS(KORVO_JS_TOK)
#undef KORVO_JS_TOK
    };
    for (size_t i = 0; i < std::size(kind); ++i) kind[i] = Tok::Identifier;
    for (size_t i = static_cast<size_t>(Tok::Await); i < std::size(texts); ++i) {
      uint64_t words[2] = {0, 0};
      for (size_t j = 0; j < texts[i].size(); ++j) {
        words[j / 8] |= uint64_t{static_cast<unsigned char>(texts[i][j])} << (8 * (j % 8));
      }
      const size_t at = slot(words[0]);
      if (kind[at] != Tok::Identifier || texts[i].size() >= 16) collision = true;
      first[at] = words[0];
      second[at] = words[1];
      kind[at] = static_cast<Tok>(i);
    }
  }
};
constexpr KeywordSlots kKeywordSlots;
static_assert(!kKeywordSlots.collision, "pick another multiplier");

// The kind of the name of `length` bytes at p, with sixteen bytes readable at p.
[[gnu::always_inline]] inline Tok keyword_at(const char* p, size_t length) {
  const size_t n = length < 16 ? length : 0;
  uint64_t first, second;
  std::memcpy(&first, p, 8);
  std::memcpy(&second, p + 8, 8);
  first &= kKeywordSlots.mask_first[n];
  second &= kKeywordSlots.mask_second[n];
  const size_t at = KeywordSlots::slot(first);
  // A cleared byte ends both texts, so equal words mean equal lengths too.
  return first == kKeywordSlots.first[at] && second == kKeywordSlots.second[at] ? kKeywordSlots.kind[at]
                                                                                : Tok::Identifier;
}

inline bool is_id_start_ascii(unsigned char c) { return kChars.bits[c] & kIdStartBit; }
inline bool is_id_part_ascii(unsigned char c) { return kChars.bits[c] & kIdPartBit; }
inline bool is_digit(unsigned char c) { return kChars.bits[c] & kDigitBit; }

// The end of the run of bytes from p whose class has `bit` (identifier parts,
// plain string text, ...): four bytes per check for the end of the text.
[[gnu::always_inline]] inline const char* run_end(const char* p, const char* end, uint8_t bit) {
  auto in = [bit](char c) { return (kChars.bits[static_cast<unsigned char>(c)] & bit) != 0; };
  while (end - p >= 4) {
    if (!in(p[0])) return p;
    if (!in(p[1])) return p + 1;
    if (!in(p[2])) return p + 2;
    if (!in(p[3])) return p + 3;
    p += 4;
  }
  while (p != end && in(*p)) ++p;
  return p;
}
// Bytes that JSX reads on past: the name parts with `-`, and the plain text
// of an attribute string (no quote, no `&`, ASCII, no NUL).
struct JsxTable {
  bool in[256] = {};
  constexpr JsxTable(bool name) {
    for (int c = 1; c < 128; ++c) {
      in[c] = name ? (kChars.bits[c] & kIdPartBit) || c == '-' : c != '"' && c != '\'' && c != '&';
    }
  }
};
constexpr JsxTable kJsxNameParts(true);
constexpr JsxTable kJsxStringPlain(false);
inline const char* jsx_run_end(const char* p, const char* end, const JsxTable& table) {
  while (end - p >= 4) {
    if (!table.in[static_cast<unsigned char>(p[0])]) return p;
    if (!table.in[static_cast<unsigned char>(p[1])]) return p + 1;
    if (!table.in[static_cast<unsigned char>(p[2])]) return p + 2;
    if (!table.in[static_cast<unsigned char>(p[3])]) return p + 3;
    p += 4;
  }
  while (p != end && table.in[static_cast<unsigned char>(*p)]) ++p;
  return p;
}
// The end of the run of bytes from p whose class has `bit`, one that the NUL
// after the text lacks (name parts, plain string or JSX text): no bound check.
[[gnu::always_inline]] inline const char* stop_of(const char* p, uint8_t bit) {
  for (;;) {
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i) {
      if (!(kChars.bits[static_cast<unsigned char>(p[i])] & bit)) return p + i;
    }
    p += 16;
  }
}
[[gnu::always_inline]] inline const char* name_end(const char* p) { return stop_of(p, kIdPartBit); }
// The punctuator at p, which starts with `<` `=` `!` `+` `-` `*` `/` `%` `&`
// `|` `^` or `?`: its kind into `kind`, its length returned. It calls nothing,
// so next_operator() needs no frame.
[[gnu::always_inline]] inline uint32_t read_operator(const char* p, const char* end, Tok& kind) {
  auto take = [&](Tok k, uint32_t n) {
    kind = k;
    return n;
  };
  const unsigned char c1 = p + 1 != end ? static_cast<unsigned char>(p[1]) : 0;
  // The byte after c1, read only where an operator of three may start.
  auto third = [&] { return p + 2 < end ? static_cast<unsigned char>(p[2]) : 0; };
  switch (static_cast<unsigned char>(*p)) {
    case '<':
      if (c1 == '<') return third() == '=' ? take(Tok::ShlEq, 3) : take(Tok::Shl, 2);
      return c1 == '=' ? take(Tok::LessEq, 2) : take(Tok::Less, 1);
    case '=':
      if (c1 == '=') return third() == '=' ? take(Tok::Eq3, 3) : take(Tok::Eq2, 2);
      return c1 == '>' ? take(Tok::Arrow, 2) : take(Tok::Eq, 1);
    case '!':
      if (c1 == '=') return third() == '=' ? take(Tok::NotEq2, 3) : take(Tok::NotEq, 2);
      return take(Tok::Bang, 1);
    case '+':
      if (c1 == '+') return take(Tok::Plus2, 2);
      return c1 == '=' ? take(Tok::PlusEq, 2) : take(Tok::Plus, 1);
    case '-':
      if (c1 == '-') return take(Tok::Minus2, 2);
      return c1 == '=' ? take(Tok::MinusEq, 2) : take(Tok::Minus, 1);
    case '*':
      if (c1 == '*') return third() == '=' ? take(Tok::Star2Eq, 3) : take(Tok::Star2, 2);
      return c1 == '=' ? take(Tok::StarEq, 2) : take(Tok::Star, 1);
    case '/': return c1 == '=' ? take(Tok::SlashEq, 2) : take(Tok::Slash, 1);
    case '%': return c1 == '=' ? take(Tok::PercentEq, 2) : take(Tok::Percent, 1);
    case '&':
      if (c1 == '&') return third() == '=' ? take(Tok::Amp2Eq, 3) : take(Tok::Amp2, 2);
      return c1 == '=' ? take(Tok::AmpEq, 2) : take(Tok::Amp, 1);
    case '|':
      if (c1 == '|') return third() == '=' ? take(Tok::Pipe2Eq, 3) : take(Tok::Pipe2, 2);
      return c1 == '=' ? take(Tok::PipeEq, 2) : take(Tok::Pipe, 1);
    case '^': return c1 == '=' ? take(Tok::CaretEq, 2) : take(Tok::Caret, 1);
    case '?':
      if (c1 == '?') return third() == '=' ? take(Tok::Question2Eq, 3) : take(Tok::Question2, 2);
      // `a?.5:b` is a conditional, not an optional chain.
      if (c1 == '.' && !is_digit(third())) return take(Tok::QuestionDot, 2);
      return take(Tok::Question, 1);
    default: __builtin_unreachable();  // its callers send only the characters above
  }
}

// The spaces of an indentation, eight at a time; stops at the first other byte
// or past `last8`, the text's end less eight.
inline const char* skip_indentation(const char* p, const char* last8) {
  while (p <= last8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    const uint64_t diff = w ^ 0x2020202020202020ull;
    if (diff)
      return p + ((std::endian::native == std::endian::little ? std::countr_zero(diff) : std::countl_zero(diff)) >> 3);
    p += 8;
  }
  return p;
}

// The end of plain JSX text, which between tags is most often a line break
// and indentation: the spaces after a line break go eight at a time.
inline const char* jsx_text_end(const char* p, const char* last8) {
  if (*p == '\n') p = skip_indentation(p + 1, last8);
  return stop_of(p, kJsxTextPlainBit);
}
inline int hex_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c |= 0x20;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A 64-bit mantissa times 2^exp, with `sticky` set when nonzero bits were
// dropped below it, rounded to the nearest double (ties to even).
double round_binary(uint64_t mantissa, int exp, bool sticky) {
  if (mantissa == 0) return 0;
  const int bits = 64 - std::countl_zero(mantissa);
  if (bits <= 53) return std::ldexp(static_cast<double>(mantissa), exp);
  const int extra = bits - 53;
  uint64_t keep = mantissa >> extra;
  const uint64_t rest = mantissa & ((uint64_t{1} << extra) - 1);
  const uint64_t half = uint64_t{1} << (extra - 1);
  if (rest > half || (rest == half && (sticky || (keep & 1)))) ++keep;
  return std::ldexp(static_cast<double>(keep), exp + extra);
}

struct Entity {
  std::string_view name;
  char32_t code;
};

// The named character references that JSX compilers decode (those of XHTML 1.0).
constexpr Entity kEntities[] = {
    {"quot", 34},      {"amp", 38},      {"apos", 39},      {"lt", 60},       {"gt", 62},       {"nbsp", 160},
    {"iexcl", 161},    {"cent", 162},    {"pound", 163},    {"curren", 164},  {"yen", 165},     {"brvbar", 166},
    {"sect", 167},     {"uml", 168},     {"copy", 169},     {"ordf", 170},    {"laquo", 171},   {"not", 172},
    {"shy", 173},      {"reg", 174},     {"macr", 175},     {"deg", 176},     {"plusmn", 177},  {"sup2", 178},
    {"sup3", 179},     {"acute", 180},   {"micro", 181},    {"para", 182},    {"middot", 183},  {"cedil", 184},
    {"sup1", 185},     {"ordm", 186},    {"raquo", 187},    {"frac14", 188},  {"frac12", 189},  {"frac34", 190},
    {"iquest", 191},   {"Agrave", 192},  {"Aacute", 193},   {"Acirc", 194},   {"Atilde", 195},  {"Auml", 196},
    {"Aring", 197},    {"AElig", 198},   {"Ccedil", 199},   {"Egrave", 200},  {"Eacute", 201},  {"Ecirc", 202},
    {"Euml", 203},     {"Igrave", 204},  {"Iacute", 205},   {"Icirc", 206},   {"Iuml", 207},    {"ETH", 208},
    {"Ntilde", 209},   {"Ograve", 210},  {"Oacute", 211},   {"Ocirc", 212},   {"Otilde", 213},  {"Ouml", 214},
    {"times", 215},    {"Oslash", 216},  {"Ugrave", 217},   {"Uacute", 218},  {"Ucirc", 219},   {"Uuml", 220},
    {"Yacute", 221},   {"THORN", 222},   {"szlig", 223},    {"agrave", 224},  {"aacute", 225},  {"acirc", 226},
    {"atilde", 227},   {"auml", 228},    {"aring", 229},    {"aelig", 230},   {"ccedil", 231},  {"egrave", 232},
    {"eacute", 233},   {"ecirc", 234},   {"euml", 235},     {"igrave", 236},  {"iacute", 237},  {"icirc", 238},
    {"iuml", 239},     {"eth", 240},     {"ntilde", 241},   {"ograve", 242},  {"oacute", 243},  {"ocirc", 244},
    {"otilde", 245},   {"ouml", 246},    {"divide", 247},   {"oslash", 248},  {"ugrave", 249},  {"uacute", 250},
    {"ucirc", 251},    {"uuml", 252},    {"yacute", 253},   {"thorn", 254},   {"yuml", 255},    {"OElig", 338},
    {"oelig", 339},    {"Scaron", 352},  {"scaron", 353},   {"Yuml", 376},    {"fnof", 402},    {"circ", 710},
    {"tilde", 732},    {"Alpha", 913},   {"Beta", 914},     {"Gamma", 915},   {"Delta", 916},   {"Epsilon", 917},
    {"Zeta", 918},     {"Eta", 919},     {"Theta", 920},    {"Iota", 921},    {"Kappa", 922},   {"Lambda", 923},
    {"Mu", 924},       {"Nu", 925},      {"Xi", 926},       {"Omicron", 927}, {"Pi", 928},      {"Rho", 929},
    {"Sigma", 931},    {"Tau", 932},     {"Upsilon", 933},  {"Phi", 934},     {"Chi", 935},     {"Psi", 936},
    {"Omega", 937},    {"alpha", 945},   {"beta", 946},     {"gamma", 947},   {"delta", 948},   {"epsilon", 949},
    {"zeta", 950},     {"eta", 951},     {"theta", 952},    {"iota", 953},    {"kappa", 954},   {"lambda", 955},
    {"mu", 956},       {"nu", 957},      {"xi", 958},       {"omicron", 959}, {"pi", 960},      {"rho", 961},
    {"sigmaf", 962},   {"sigma", 963},   {"tau", 964},      {"upsilon", 965}, {"phi", 966},     {"chi", 967},
    {"psi", 968},      {"omega", 969},   {"thetasym", 977}, {"upsih", 978},   {"piv", 982},     {"ensp", 8194},
    {"emsp", 8195},    {"thinsp", 8201}, {"zwnj", 8204},    {"zwj", 8205},    {"lrm", 8206},    {"rlm", 8207},
    {"ndash", 8211},   {"mdash", 8212},  {"lsquo", 8216},   {"rsquo", 8217},  {"sbquo", 8218},  {"ldquo", 8220},
    {"rdquo", 8221},   {"bdquo", 8222},  {"dagger", 8224},  {"Dagger", 8225}, {"bull", 8226},   {"hellip", 8230},
    {"permil", 8240},  {"prime", 8242},  {"Prime", 8243},   {"lsaquo", 8249}, {"rsaquo", 8250}, {"oline", 8254},
    {"frasl", 8260},   {"euro", 8364},   {"image", 8465},   {"weierp", 8472}, {"real", 8476},   {"trade", 8482},
    {"alefsym", 8501}, {"larr", 8592},   {"uarr", 8593},    {"rarr", 8594},   {"darr", 8595},   {"harr", 8596},
    {"crarr", 8629},   {"lArr", 8656},   {"uArr", 8657},    {"rArr", 8658},   {"dArr", 8659},   {"hArr", 8660},
    {"forall", 8704},  {"part", 8706},   {"exist", 8707},   {"empty", 8709},  {"nabla", 8711},  {"isin", 8712},
    {"notin", 8713},   {"ni", 8715},     {"prod", 8719},    {"sum", 8721},    {"minus", 8722},  {"lowast", 8727},
    {"radic", 8730},   {"prop", 8733},   {"infin", 8734},   {"ang", 8736},    {"and", 8743},    {"or", 8744},
    {"cap", 8745},     {"cup", 8746},    {"int", 8747},     {"there4", 8756}, {"sim", 8764},    {"cong", 8773},
    {"asymp", 8776},   {"ne", 8800},     {"equiv", 8801},   {"le", 8804},     {"ge", 8805},     {"sub", 8834},
    {"sup", 8835},     {"nsub", 8836},   {"sube", 8838},    {"supe", 8839},   {"oplus", 8853},  {"otimes", 8855},
    {"perp", 8869},    {"sdot", 8901},   {"lceil", 8968},   {"rceil", 8969},  {"lfloor", 8970}, {"rfloor", 8971},
    {"lang", 9001},    {"rang", 9002},   {"loz", 9674},     {"spades", 9824}, {"clubs", 9827},  {"hearts", 9829},
    {"diams", 9830},
};

}  // namespace

namespace {

const char* with_nul_after(std::string_view text, Arena& arena, bool nul_after) {
  // An empty view may have no bytes at all.
  if (nul_after && !text.empty()) return text.data();
  char* copy = static_cast<char*>(arena.allocate(text.size() + 1, 1));
  if (!text.empty()) std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

}  // namespace

Lexer::Lexer(std::string_view text, uint32_t base_offset, Arena& arena, std::vector<ParseError>& errors,
             bool nul_after)
    : src_(text.data()),
      read_(with_nul_after(text, arena, nul_after)),
      shift_(reinterpret_cast<uintptr_t>(src_) - reinterpret_cast<uintptr_t>(read_)),
      end_(read_ + text.size()),
      // The runs start past a token's first byte, never at read_, which so
      // stands for "nowhere" in a shorter text.
      last16_(text.size() >= 16 ? end_ - 16 : read_),
      last8_(text.size() >= 8 ? end_ - 8 : read_),
      cur_(read_),
      origin_(reinterpret_cast<uintptr_t>(read_) - base_offset),
      len_(static_cast<uint32_t>(text.size())),
      base_(base_offset),
      arena_(arena),
      errors_(errors),
      quick_(kAllSlow) {
  // Before a name at the very start no trivia and no comment can come, so its
  // line state need not be kept: the first token takes the quick paths too.
  if (!text.empty() && is_id_start_ascii(static_cast<unsigned char>(text[0]))) {
    line_start_ = false;
    refresh_quick();
  }
}

void Lexer::refresh_quick() { quick_ = unattached_ || line_start_ || comment_on_line_ ? kAllSlow : kQuick.of; }

void Lexer::error(uint32_t start, uint32_t end, std::string message) {
  if (errors_.size() > kMaxParseErrors) return;
  errors_.emplace_back(std::move(message), Span{start, end});
}

char32_t Lexer::decode_at(uint32_t pos, uint32_t& length) const {
  size_t i = pos;
  bool valid;
  const char32_t c = utf8_decode(std::string_view(src_, len_), i, valid);
  length = static_cast<uint32_t>(i - pos);
  return valid ? c : 0xFFFFFFFF;
}

void Lexer::add_comment(CommentKind kind, uint32_t start, uint32_t end) {
  Comment c;
  c.kind = kind;
  c.start = abs(start);
  c.end = abs(end);
  c.starts_line = line_start_ && !comment_on_line_;
  comment_on_line_ = true;
  comments_.push_back(c);
  set_unattached(true);
}

void Lexer::skip_line_comment() {
  while (pos_ < len_) {
    const unsigned char c = at(pos_);
    if (c == '\n' || c == '\r') return;
    if (c == 0xE2 && pos_ + 2 < len_ && at(pos_ + 1) == 0x80 && (at(pos_ + 2) == 0xA8 || at(pos_ + 2) == 0xA9)) return;
    ++pos_;
  }
}

void Lexer::skip_block_comment(Token& t) {
  const uint32_t start = pos_;
  pos_ += 2;
  for (;;) {
    const void* star = std::memchr(src_ + pos_, '*', len_ - pos_);
    const uint32_t limit = star ? static_cast<uint32_t>(static_cast<const char*>(star) - src_) : len_;
    if (!t.newline_before) {
      for (uint32_t i = pos_; i < limit; ++i) {
        const unsigned char c = at(i);
        if (c == '\n' || c == '\r' ||
            (c == 0xE2 && i + 2 < len_ && at(i + 1) == 0x80 && (at(i + 2) == 0xA8 || at(i + 2) == 0xA9))) {
          t.newline_before = true;
          line_start_ = true;
          break;
        }
      }
    }
    if (!star) {
      pos_ = len_;
      add_comment(CommentKind::Block, start, pos_);
      error(abs(start), abs(start + 2), "Unterminated comment");
      return;
    }
    pos_ = limit + 1;
    if (pos_ < len_ && at(pos_) == '/') {
      ++pos_;
      add_comment(CommentKind::Block, start, pos_);
      return;
    }
  }
}

void Lexer::skip_trivia(Token& t) {
  for (;;) {
    // Runs of spaces and tabs, the usual indentation, in a tight local loop.
    const char* p = src_ + pos_;
    const char* const end = src_ + len_;
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    pos_ = static_cast<uint32_t>(p - src_);
    if (pos_ >= len_) return;
    const unsigned char c = at(pos_);
    switch (c) {
      case 0x0B:
      case 0x0C: ++pos_; continue;
      case '\n':
      case '\r':
        ++pos_;
        t.newline_before = true;
        line_start_ = true;
        comment_on_line_ = false;
        continue;
      case '/':
        if (pos_ + 1 < len_) {
          if (at(pos_ + 1) == '/') {
            const uint32_t start = pos_;
            skip_line_comment();
            add_comment(CommentKind::Line, start, pos_);
            continue;
          }
          if (at(pos_ + 1) == '*') {
            skip_block_comment(t);
            continue;
          }
        }
        return;
      case '<':
        if (html_comments_ && pos_ + 3 < len_ && at(pos_ + 1) == '!' && at(pos_ + 2) == '-' && at(pos_ + 3) == '-') {
          const uint32_t start = pos_;
          skip_line_comment();
          add_comment(CommentKind::Line, start, pos_);
          continue;
        }
        return;
      case '-':
        if (html_comments_ && line_start_ && pos_ + 2 < len_ && at(pos_ + 1) == '-' && at(pos_ + 2) == '>') {
          const uint32_t start = pos_;
          skip_line_comment();
          add_comment(CommentKind::Line, start, pos_);
          continue;
        }
        return;
      default: {
        if (c < 0x80) return;
        uint32_t n;
        const char32_t u = decode_at(pos_, n);
        if (u == 0x2028 || u == 0x2029) {
          pos_ += n;
          t.newline_before = true;
          line_start_ = true;
          comment_on_line_ = false;
          continue;
        }
        if (u != 0xFFFFFFFF && is_js_whitespace(u)) {
          pos_ += n;
          continue;
        }
        return;
      }
    }
  }
}

void Lexer::attach_comments(uint32_t to) {
  for (size_t i = pending_comments_; i < comments_.size(); ++i) comments_[i].attached_to = to;
  pending_comments_ = static_cast<uint32_t>(comments_.size());
  set_unattached(false);
}

namespace {

// Out of line and reached by a jump, so that next() needs no stack frame.
[[gnu::noinline, gnu::flatten]] void classify_word(Token& t) { t.kind = keyword_kind(t.value); }

}  // namespace

void Lexer::next(Token& t) {
  // A name, a one-character punctuator, a plain string or a short integer,
  // directly or after one space: most tokens end here. This path calls
  // nothing (it only jumps to next_spaced(), next_slow_at(), next_operator(),
  // next_string() or classify_word()), which keeps it free of register saves.
  const char* p = cur_;
  // The NUL after the text takes next_spaced() to the long way.
  unsigned char c = static_cast<unsigned char>(*p);
  if (c <= ' ') {
    if (c != ' ' || static_cast<unsigned char>(p[1]) <= ' ') return next_spaced(t, p);
    c = static_cast<unsigned char>(*++p);
  }
  return quick_token(t, p, c, 0);
}

void Lexer::next_member_name(Token& t) {
  const char* p = cur_;
  // quick_ also sends every byte the long way while the line state is kept,
  // and the NUL after the text always.
  if (quick_[static_cast<unsigned char>(*p)] != kNameStart) return next(t);
  const char* q = name_end(p + 1);
  if (kChars.bits[static_cast<unsigned char>(*q)] & kNameGoesOnBit) return next(t);
  take_plain_name(t, p, q);
}

inline void Lexer::next_name_before(Token& t, char stop) {
  const char* p = cur_;
  // After `, ` or a JSX value mostly.
  if (*p == ' ') ++p;
  if (quick_[static_cast<unsigned char>(*p)] != kNameStart) return next(t);
  const char* q = name_end(p + 1);
  // Read the stop byte again: kept from the run, it would cost a move per byte.
  asm("" : "+r"(q));
  if (*q != stop) return next(t);
  take_plain_name(t, p, q);
}

void Lexer::next_property_key(Token& t) { next_name_before(t, ':'); }

void Lexer::next_attribute_name(Token& t) { next_name_before(t, '='); }

void Lexer::next_spaced(Token& t, const char* p) {
  const char* const last8 = last8_;
  unsigned char c = static_cast<unsigned char>(*p);
  uint64_t flags = 0;
  // A line break first: most runs that come here start with one.
  for (;;) {
    if (c == '\n') {
      ++p;
      flags = kNewlineFlag;
      p = skip_indentation(p, last8);
    } else if (c == ' ' || c == '\t') {
      ++p;
    } else {
      break;
    }
    // The NUL after the text ends the run too.
    c = static_cast<unsigned char>(*p);
    if (c > ' ') break;
  }
  return quick_token(t, p, c, flags);
}

void Lexer::next_slow_at(Token& t, const char* p, bool newline) {
  pos_ = static_cast<uint32_t>(p - read_);
  t.newline_before = newline;
  t.escaped = false;
  t.legacy_octal = false;
  t.invalid_escape = false;
  t.lone_surrogates = false;
  if (newline) {
    line_start_ = true;
    comment_on_line_ = false;
  }
  next_slow(t);
  cur_ = read_ + pos_;
}

inline void Lexer::quick_token(Token& t, const char* p, unsigned char c, uint64_t flags) {
  const bool newline = flags != 0;
  // Comments wait for this token: quick_ sends every byte the long way. So do
  // the end of the text (c is then the NUL after it, or `\r`, `\v` or `\f`, which
  // next_spaced() leaves) and the characters that may start trivia (`\r`, a
  // `/` that may start a comment, ...).
  const uint8_t k = quick_[c];
  // Offsets are taken from where each token ends, so that nothing else stays
  // live across the scans. The one-character punctuators, the most common
  // tokens, are told from the classes by the sign bit alone.
  if (k < kFirstClass) {
    if (k == kSlowStart) return next_slow_at(t, p, newline);
    cur_ = p + 1;
    t.start = offset_of(p);
    t.end = t.start + 1;
    set_kind(t, static_cast<Tok>(k), flags);
    return;
  }
  if (k & kNameBit) {
    const char* q = name_end(p + 1);
    if (kChars.bits[static_cast<unsigned char>(*q)] & kNameGoesOnBit) return next_slow_at(t, p, newline);
    const size_t length = static_cast<size_t>(q - p);
    cur_ = q;
    t.end = offset_of(q);
    t.start = t.end - static_cast<uint32_t>(length);
    t.value = std::string_view(in_text(p), length);
    if (might_be_keyword(static_cast<unsigned char>(*p), length)) {
      if (std::endian::native == std::endian::little && p < last16_) {
        set_kind(t, keyword_at(p, length), flags);
        return;
      }
      set_kind(t, Tok::Identifier, flags);
      return classify_word(t);
    }
    set_kind(t, Tok::Identifier, flags);
    return;
  }
  if (k == kQuoteStart) {
    set_kind(t, Tok::String, flags);
    return next_string(t, p);
  }
  if (k == kDotStart) {
    // A `.` that starts neither `...` nor a number is one character too.
    if (p[1] == '.' || is_digit(static_cast<unsigned char>(p[1]))) {
      return next_slow_at(t, p, newline);
    }
    cur_ = p + 1;
    t.start = offset_of(p);
    t.end = t.start + 1;
    set_kind(t, Tok::Dot, flags);
    return;
  }
  // Operators never start trivia here (`<!--` and `-->` are comments in scripts only).
  if (k == kOperatorStart || (k == kHtmlSensitiveStart && !html_comments_)) {
    set_kind(t, Tok::EndOfFile, flags);
    return next_operator(t, p);
  }
  if (k == kNumberStart) {
    // A decimal integer short enough to be exact in a double, which no
    // fraction, exponent, suffix, separator or name goes on from.
    // The first byte again rather than c, which next() then need not keep.
    const unsigned char first = static_cast<unsigned char>(*p);
    // Unsigned: a longer run of digits wraps harmlessly before it goes the slow way.
    uint64_t value = first - '0';
    const char* q = p + 1;
    while (is_digit(static_cast<unsigned char>(*q))) {
      value = value * 10 + static_cast<unsigned char>(*q - '0');
      ++q;
    }
    if (q - p > 15 || (first == '0' && q - p > 1) ||
        *q == '.' || (kChars.bits[static_cast<unsigned char>(*q)] & (kIdPartBit | kNameGoesOnBit))) {
      return next_slow_at(t, p, newline);
    }
    cur_ = q;
    t.end = offset_of(q);
    t.start = t.end - static_cast<uint32_t>(q - p);
    t.value = std::string_view(in_text(p), static_cast<size_t>(q - p));
    t.number = static_cast<double>(value);
    set_kind(t, Tok::Number, flags);
    return;
  }
  // A `/` that starts no comment (`</` in JSX, divisions): the parser tells a
  // division from a regular expression.
  if (k == kSlashStart && p[1] != '/' && p[1] != '*') {
    set_kind(t, Tok::EndOfFile, flags);
    return next_operator(t, p);
  }
  return next_slow_at(t, p, newline);
}

void Lexer::next_operator(Token& t, const char* p) {
  const uint32_t length = read_operator(p, end_, t.kind);
  cur_ = p + length;
  t.end = offset_of(p + length);
  t.start = t.end - length;
}

void Lexer::next_string(Token& t, const char* p) {
  // A string without escapes, line breaks or non-ASCII text is a view of the source.
  const char* q = stop_of(p + 1, kStringPlainBit);
  asm("" : "+r"(q));  // as in next_name_before()
  // At the text's end q is at the NUL, which is no quote.
  if (*q != *p) return next_slow_at(t, p, t.newline_before);
  t.value = std::string_view(in_text(p + 1), static_cast<size_t>(q - p - 1));
  cur_ = q + 1;
  t.end = offset_of(q + 1);
  t.start = t.end - static_cast<uint32_t>(q + 1 - p);
}

void Lexer::next_slow(Token& t) {
  for (;;) {
    skip_trivia(t);
    t.start = abs(pos_);
    if (unattached_) attach_comments(t.start);
    token_started();
    t.value = {};
    t.raw = {};
    if (pos_ >= len_) {
      t.kind = Tok::EndOfFile;
      t.end = t.start;
      return;
    }
    const unsigned char c = at(pos_);
    if (is_id_start_ascii(c)) {
      scan_identifier(t, false);
    } else if (is_digit(c)) {
      scan_number(t);
    } else if (c == '"' || c == '\'') {
      scan_string(t, static_cast<char>(c));
    } else if (c == '`') {
      ++pos_;
      scan_template(t, true);
    } else if (c >= 0x80) {
      scan_unicode(t);
    } else {
      scan_punctuator(t, c);
    }
    t.end = abs(pos_);
    // A character that starts no token was reported and skipped: read on in a
    // loop, so that long runs of such characters cannot exhaust the stack.
    if (!skipped_invalid_) [[likely]]
      return;
    skipped_invalid_ = false;
    t.newline_before = false;
    t.escaped = false;
    t.legacy_octal = false;
    t.invalid_escape = false;
    t.lone_surrogates = false;
  }
}

void Lexer::scan_unicode(Token& t) {
  uint32_t n;
  const char32_t u = decode_at(pos_, n);
  if (u != 0xFFFFFFFF && is_id_start(u)) {
    scan_identifier(t, false);
    return;
  }
  // Not a token: report it and go on with the next one.
  error(abs(pos_), abs(pos_ + n), u == 0xFFFFFFFF ? "Invalid UTF-8 in source text" : "Invalid character");
  pos_ += n;
  skipped_invalid_ = true;
}

void Lexer::scan_identifier(Token& t, bool private_name) {
  const uint32_t start = pos_;
  if (private_name) ++pos_;
  const uint32_t name_start = pos_;
  pos_ = static_cast<uint32_t>(run_end(src_ + pos_, src_ + len_, kIdPartBit) - src_);
  if (pos_ < len_ && (at(pos_) == '\\' || at(pos_) >= 0x80)) {
    scan_identifier_slow(t, start, private_name);
    return;
  }
  t.value = std::string_view(src_ + name_start, pos_ - name_start);
  if (private_name) {
    t.kind = Tok::PrivateName;
    if (t.value.empty()) error(abs(start), abs(pos_), "Expected a name after `#`");
    return;
  }
  t.kind = keyword_kind(t.value);
}

bool Lexer::read_identifier_escape(char32_t& c) {
  // At the backslash of `\uXXXX` or `\u{X...}`.
  if (pos_ + 1 >= len_ || at(pos_ + 1) != 'u') return false;
  pos_ += 2;
  uint32_t value = 0;
  if (pos_ < len_ && at(pos_) == '{') {
    ++pos_;
    int digits = 0;
    while (pos_ < len_ && hex_value(at(pos_)) >= 0) {
      value = value * 16 + static_cast<uint32_t>(hex_value(at(pos_)));
      if (value > 0x10FFFF) value = 0x110000;
      ++pos_;
      ++digits;
    }
    if (digits == 0 || pos_ >= len_ || at(pos_) != '}' || value > 0x10FFFF) return false;
    ++pos_;
  } else {
    for (int i = 0; i < 4; ++i) {
      if (pos_ >= len_ || hex_value(at(pos_)) < 0) return false;
      value = value * 16 + static_cast<uint32_t>(hex_value(at(pos_)));
      ++pos_;
    }
  }
  c = value;
  return true;
}

void Lexer::scan_identifier_slow(Token& t, uint32_t start, bool private_name) {
  buf_.assign(src_ + start + (private_name ? 1 : 0), pos_ - start - (private_name ? 1 : 0));
  bool first = buf_.empty();
  while (pos_ < len_) {
    const unsigned char c = at(pos_);
    if (is_id_part_ascii(c)) {
      buf_.push_back(static_cast<char>(c));
      ++pos_;
    } else if (c == '\\') {
      const uint32_t esc = pos_;
      char32_t u = 0;
      if (!read_identifier_escape(u)) {
        error(abs(esc), abs(pos_ > esc ? pos_ : esc + 1), "Invalid Unicode escape sequence in identifier");
        if (pos_ == esc) ++pos_;
        continue;
      }
      t.escaped = true;
      if (first ? !is_id_start(u) : !is_id_continue(u)) {
        error(abs(esc), abs(pos_), "Invalid identifier character");
      }
      utf8_append(buf_, u);
    } else if (c >= 0x80) {
      uint32_t n;
      const char32_t u = decode_at(pos_, n);
      if (u == 0xFFFFFFFF || !(first ? is_id_start(u) : is_id_continue(u))) break;
      buf_.append(src_ + pos_, n);
      pos_ += n;
    } else {
      break;
    }
    first = false;
  }
  t.value = t.escaped ? intern(buf_)
                      : std::string_view(src_ + start + (private_name ? 1 : 0), pos_ - start - (private_name ? 1 : 0));
  if (private_name) {
    t.kind = Tok::PrivateName;
    return;
  }
  t.kind = keyword_kind(t.value);
  // An escaped contextual keyword never acts as one; reserved words keep their
  // kind so that the parser can reject them.
  if (t.escaped && is_contextual_keyword(t.kind)) t.kind = Tok::Identifier;
}

void Lexer::scan_number(Token& t) {
  const uint32_t start = pos_;
  t.kind = Tok::Number;
  bool has_separator = false;
  // Digits of the given radix with "_" between digits.
  auto digits = [&](int radix, auto&& on_digit) {
    bool any = false;
    bool last_sep = false;
    while (pos_ < len_) {
      const unsigned char c = at(pos_);
      if (c == '_') {
        if (!any || last_sep) error(abs(pos_), abs(pos_ + 1), "Numeric separators are not allowed here");
        last_sep = true;
        has_separator = true;
        ++pos_;
        continue;
      }
      const int d = radix == 16 ? hex_value(c) : (is_digit(c) ? c - '0' : -1);
      if (d < 0 || d >= radix) break;
      on_digit(d);
      any = true;
      last_sep = false;
      ++pos_;
    }
    if (last_sep) error(abs(pos_ - 1), abs(pos_), "Numeric separators are not allowed at the end of numeric literals");
    return any;
  };

  const unsigned char c0 = at(pos_);
  if (c0 == '0' && pos_ + 1 < len_) {
    const unsigned char n = at(pos_ + 1) | 0x20;
    if (n == 'x' || n == 'o' || n == 'b') {
      const int shift = n == 'x' ? 4 : n == 'o' ? 3 : 1;
      pos_ += 2;
      uint64_t mantissa = 0;
      int exp = 0;
      bool sticky = false;
      const bool any = digits(1 << shift, [&](int d) {
        if ((mantissa >> (64 - shift)) == 0) {
          mantissa = (mantissa << shift) | static_cast<uint64_t>(d);
        } else {
          exp += shift;
          sticky |= d != 0;
        }
      });
      if (!any) error(abs(start), abs(pos_), "Expected a digit after the number prefix");
      if (pos_ < len_ && at(pos_) == 'n') {
        ++pos_;
        t.kind = Tok::BigInt;
      } else {
        t.number = round_binary(mantissa, exp, sticky);
      }
      goto done;
    }
    if (is_digit(at(pos_ + 1)) || at(pos_ + 1) == '_') {
      // Legacy octal (017) or a decimal with a leading zero (089): sloppy code only.
      t.legacy_octal = true;
      uint32_t p = pos_ + 1;
      bool octal = true;
      while (p < len_ && (is_digit(at(p)) || at(p) == '_')) {
        if (at(p) == '_') {
          error(abs(p), abs(p + 1), "Numeric separators are not allowed after a leading zero");
        } else if (at(p) >= '8') {
          octal = false;
        }
        ++p;
      }
      if (octal) {
        double v = 0;
        for (uint32_t i = pos_ + 1; i < p; ++i) {
          if (at(i) != '_') v = v * 8 + (at(i) - '0');
        }
        pos_ = p;
        t.number = v;
        goto done;
      }
      // A decimal literal after all: fall through with its fraction and exponent.
    }
  }
  {
    uint64_t int_value = 0;
    int int_digits = 0;
    bool simple = true;
    if (c0 != '.') {
      digits(10, [&](int d) {
        if (int_digits < 19) int_value = int_value * 10 + static_cast<uint64_t>(d);
        ++int_digits;
      });
    }
    if (pos_ < len_ && at(pos_) == '.') {
      simple = false;
      ++pos_;
      if (pos_ < len_ && at(pos_) == '_') error(abs(pos_), abs(pos_ + 1), "Numeric separators are not allowed here");
      digits(10, [](int) {});
    }
    if (pos_ < len_ && (at(pos_) | 0x20) == 'e') {
      const uint32_t e = pos_;
      uint32_t p = pos_ + 1;
      if (p < len_ && (at(p) == '+' || at(p) == '-')) ++p;
      if (p < len_ && is_digit(at(p))) {
        simple = false;
        pos_ = p;
        digits(10, [](int) {});
      } else {
        pos_ = p;
        error(abs(e), abs(pos_), "Expected a digit in the exponent");
        simple = false;
      }
    }
    if (simple && pos_ < len_ && at(pos_) == 'n') {
      if (t.legacy_octal) error(abs(start), abs(pos_ + 1), "A BigInt cannot have a leading zero");
      ++pos_;
      t.kind = Tok::BigInt;
      goto done;
    }
    if (simple && int_digits <= 15) {
      t.number = static_cast<double>(int_value);
    } else {
      buf_.clear();
      for (uint32_t i = start; i < pos_; ++i) {
        if (at(i) != '_') buf_.push_back(static_cast<char>(at(i)));
      }
      double v = 0;
      const auto result = std::from_chars(buf_.data(), buf_.data() + buf_.size(), v);
      if (result.ec == std::errc::result_out_of_range) {
        // Overflow is Infinity, underflow 0, as JavaScript reads them.
        v = buf_.find_first_of("123456789") == std::string::npos ? 0 : ([&] {
          const size_t e = buf_.find_first_of("eE");
          return e != std::string::npos && buf_[e + 1] == '-' ? 0.0 : HUGE_VAL;
        })();
      }
      t.number = v;
    }
  }
done:
  t.value = std::string_view(src_ + start, pos_ - start);
  (void)has_separator;
  if (pos_ < len_) {
    const unsigned char c = at(pos_);
    bool bad = is_id_start_ascii(c) || is_digit(c) || c == '\\';
    if (!bad && c >= 0x80) {
      uint32_t n;
      const char32_t u = decode_at(pos_, n);
      bad = u != 0xFFFFFFFF && is_id_start(u);
    }
    if (bad) {
      const uint32_t bad_start = pos_;
      while (pos_ < len_ && is_id_part_ascii(at(pos_))) ++pos_;
      if (pos_ == bad_start) ++pos_;
      error(abs(start), abs(pos_), "Invalid number: an identifier cannot start right after a numeric literal");
    }
  }
}

bool Lexer::read_escape(std::string& out, bool in_template, Token& t, uint32_t backslash) {
  if (pos_ >= len_) return false;
  const unsigned char c = at(pos_);
  switch (c) {
    case 'n':
      out.push_back('\n');
      ++pos_;
      return true;
    case 't':
      out.push_back('\t');
      ++pos_;
      return true;
    case 'r':
      out.push_back('\r');
      ++pos_;
      return true;
    case 'b':
      out.push_back('\b');
      ++pos_;
      return true;
    case 'f':
      out.push_back('\f');
      ++pos_;
      return true;
    case 'v':
      out.push_back('\v');
      ++pos_;
      return true;
    case '\r':
      ++pos_;
      if (pos_ < len_ && at(pos_) == '\n') ++pos_;
      return true;
    case '\n': ++pos_; return true;
    case 'x': {
      if (pos_ + 2 < len_ && hex_value(at(pos_ + 1)) >= 0 && hex_value(at(pos_ + 2)) >= 0) {
        utf8_append(out, static_cast<char32_t>(hex_value(at(pos_ + 1)) * 16 + hex_value(at(pos_ + 2))));
        pos_ += 3;
        return true;
      }
      ++pos_;
      if (!in_template) error(abs(backslash), abs(pos_), "Invalid hexadecimal escape sequence");
      return false;
    }
    case 'u': {
      pos_ = backslash;
      char32_t u = 0;
      if (!read_identifier_escape(u)) {
        if (pos_ <= backslash + 1) pos_ = backslash + 2;
        if (!in_template) error(abs(backslash), abs(pos_), "Invalid Unicode escape sequence");
        return false;
      }
      if (u >= 0xD800 && u <= 0xDBFF && pos_ + 1 < len_ && at(pos_) == '\\' && at(pos_ + 1) == 'u') {
        // A surrogate pair written as two escapes is one character.
        const uint32_t save = pos_;
        char32_t low = 0;
        if (read_identifier_escape(low) && low >= 0xDC00 && low <= 0xDFFF) {
          u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
        } else {
          pos_ = save;
        }
      }
      if (u >= 0xD800 && u <= 0xDFFF) t.lone_surrogates = true;
      utf8_append(out, u);
      return true;
    }
    case '0':
      if (pos_ + 1 >= len_ || !is_digit(at(pos_ + 1))) {
        out.push_back('\0');
        ++pos_;
        return true;
      }
      [[fallthrough]];
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7': {
      if (in_template) {
        ++pos_;
        return false;
      }
      t.legacy_octal = true;
      int value = c - '0';
      ++pos_;
      const int max_digits = c <= '3' ? 3 : 2;
      for (int i = 1; i < max_digits && pos_ < len_ && at(pos_) >= '0' && at(pos_) <= '7'; ++i) {
        value = value * 8 + (at(pos_) - '0');
        ++pos_;
      }
      utf8_append(out, static_cast<char32_t>(value));
      return true;
    }
    case '8':
    case '9':
      ++pos_;
      if (in_template) return false;
      t.legacy_octal = true;
      out.push_back(static_cast<char>(c));
      return true;
    default: {
      if (c < 0x80) {
        out.push_back(static_cast<char>(c));
        ++pos_;
        return true;
      }
      uint32_t n;
      const char32_t u = decode_at(pos_, n);
      pos_ += n;
      if (u == 0x2028 || u == 0x2029) return true;  // line continuation
      if (u == 0xFFFFFFFF) {
        utf8_append(out, kReplacementCharacter);
      } else {
        out.append(src_ + pos_ - n, n);
      }
      return true;
    }
  }
}

void Lexer::scan_string(Token& t, char quote) {
  const uint32_t start = pos_;
  ++pos_;
  uint32_t seg = pos_;
  bool decoded = false;
  t.kind = Tok::String;
  for (;;) {
    pos_ = static_cast<uint32_t>(run_end(src_ + pos_, src_ + len_, kStringPlainBit) - src_);
    if (pos_ >= len_) {
      error(abs(start), abs(pos_), "Unterminated string literal");
      break;
    }
    const unsigned char c = at(pos_);
    if (c == static_cast<unsigned char>(quote)) break;
    if (c == '"' || c == '\'') {
      ++pos_;
      continue;
    }
    if (c == '\\') {
      if (!decoded) buf_.clear();
      decoded = true;
      buf_.append(src_ + seg, pos_ - seg);
      const uint32_t backslash = pos_;
      ++pos_;
      if (!read_escape(buf_, false, t, backslash) && pos_ >= len_) {
        error(abs(start), abs(pos_), "Unterminated string literal");
        seg = pos_;
        break;
      }
      seg = pos_;
      continue;
    }
    if (c == '\n' || c == '\r') {
      error(abs(start), abs(pos_), "Unterminated string literal");
      break;
    }
    uint32_t n;
    if (decode_at(pos_, n) == 0xFFFFFFFF) {
      if (!decoded) buf_.clear();
      decoded = true;
      buf_.append(src_ + seg, pos_ - seg);
      utf8_append(buf_, kReplacementCharacter);
      pos_ += n;
      seg = pos_;
      continue;
    }
    pos_ += n;
  }
  if (decoded) {
    buf_.append(src_ + seg, pos_ - seg);
    t.value = intern(buf_);
  } else {
    t.value = std::string_view(src_ + start + 1, pos_ - start - 1);
  }
  if (pos_ < len_ && at(pos_) == static_cast<unsigned char>(quote)) ++pos_;
}

void Lexer::scan_template(Token& t, bool head) {
  // pos_ is just after "`" or "}".
  const uint32_t content_start = pos_;
  uint32_t seg = pos_;
  bool decoded = false;
  bool raw_needs_fix = false;
  uint32_t raw_end = 0;
  buf_.clear();
  for (;;) {
    pos_ = static_cast<uint32_t>(run_end(src_ + pos_, src_ + len_, kTemplatePlainBit) - src_);
    if (pos_ >= len_) {
      error(abs(content_start - 1), abs(pos_), "Unterminated template literal");
      raw_end = pos_;
      t.kind = head ? Tok::NoSubstitutionTemplate : Tok::TemplateTail;
      break;
    }
    const unsigned char c = at(pos_);
    if (c == '`') {
      raw_end = pos_;
      ++pos_;
      t.kind = head ? Tok::NoSubstitutionTemplate : Tok::TemplateTail;
      break;
    }
    if (c == '$') {
      if (pos_ + 1 < len_ && at(pos_ + 1) == '{') {
        raw_end = pos_;
        pos_ += 2;
        t.kind = head ? Tok::TemplateHead : Tok::TemplateMiddle;
        break;
      }
      ++pos_;
      continue;
    }
    if (c == '\\') {
      decoded = true;
      buf_.append(src_ + seg, pos_ - seg);
      const uint32_t backslash = pos_;
      ++pos_;
      if (!read_escape(buf_, true, t, backslash)) t.invalid_escape = true;
      for (uint32_t i = backslash; i < pos_; ++i) {
        if (at(i) == '\r') raw_needs_fix = true;
      }
      seg = pos_;
      continue;
    }
    if (c == '\r') {
      decoded = true;
      raw_needs_fix = true;
      buf_.append(src_ + seg, pos_ - seg);
      buf_.push_back('\n');
      pos_ += (pos_ + 1 < len_ && at(pos_ + 1) == '\n') ? 2 : 1;
      seg = pos_;
      continue;
    }
    uint32_t n;
    if (decode_at(pos_, n) == 0xFFFFFFFF) {
      decoded = true;
      raw_needs_fix = true;
      buf_.append(src_ + seg, pos_ - seg);
      utf8_append(buf_, kReplacementCharacter);
      pos_ += n;
      seg = pos_;
      continue;
    }
    pos_ += n;
  }
  if (t.invalid_escape) {
    t.value = {};
  } else if (decoded) {
    buf_.append(src_ + seg, raw_end - seg);
    t.value = intern(buf_);
  } else {
    t.value = std::string_view(src_ + content_start, raw_end - content_start);
  }
  if (raw_needs_fix) {
    raw_buf_.clear();
    for (uint32_t i = content_start; i < raw_end;) {
      const unsigned char c = at(i);
      if (c == '\r') {
        raw_buf_.push_back('\n');
        i += (i + 1 < raw_end && at(i + 1) == '\n') ? 2 : 1;
      } else if (c < 0x80) {
        raw_buf_.push_back(static_cast<char>(c));
        ++i;
      } else {
        uint32_t n;
        if (decode_at(i, n) == 0xFFFFFFFF) {
          utf8_append(raw_buf_, kReplacementCharacter);
        } else {
          raw_buf_.append(src_ + i, n);
        }
        i += n;
      }
    }
    t.raw = intern(raw_buf_);
  } else {
    t.raw = std::string_view(src_ + content_start, raw_end - content_start);
  }
}

inline void Lexer::scan_punctuator(Token& t, unsigned char c) {
  auto take = [&](Tok kind, uint32_t n) {
    t.kind = kind;
    pos_ += n;
  };
  switch (c) {
    case '{': return take(Tok::LBrace, 1);
    case '}': return take(Tok::RBrace, 1);
    case '(': return take(Tok::LParen, 1);
    case ')': return take(Tok::RParen, 1);
    case '[': return take(Tok::LBracket, 1);
    case ']': return take(Tok::RBracket, 1);
    case ';': return take(Tok::Semicolon, 1);
    case ',': return take(Tok::Comma, 1);
    case '~': return take(Tok::Tilde, 1);
    case '@': return take(Tok::At, 1);
    case ':': return take(Tok::Colon, 1);
    case '>': return take(Tok::Greater, 1);
    case '.':
      if (pos_ + 1 < len_ && is_digit(at(pos_ + 1))) return scan_number(t);
      if (byte_ahead_is(1, '.') && byte_ahead_is(2, '.')) return take(Tok::Ellipsis, 3);
      return take(Tok::Dot, 1);
    case '<':
    case '=':
    case '!':
    case '+':
    case '-':
    case '*':
    case '/':
    case '%':
    case '&':
    case '|':
    case '^':
    case '?': pos_ += read_operator(src_ + pos_, src_ + len_, t.kind); return;
    case '#':
      if (pos_ == 0 && byte_ahead_is(1, '!')) {
        // A hashbang anywhere but the start is an error; the parser reads the one at the start.
        error(abs(pos_), abs(pos_ + 2), "Unexpected hashbang");
        take(Tok::Identifier, 2);
        return;
      }
      scan_identifier(t, true);
      return;
    case '\\': scan_identifier(t, false); return;
    default: {
      error(abs(pos_), abs(pos_ + 1), "Invalid character");
      ++pos_;
      skipped_invalid_ = true;
      return;
    }
  }
}

void Lexer::rescan_regex(Token& t) {
  const AtPos at_pos(*this);
  pos_ = t.start - base_ + 1;
  bool in_class = false;
  bool closed = false;
  while (pos_ < len_) {
    const unsigned char c = at(pos_);
    if (c == '\n' || c == '\r') break;
    if (c == '\\') {
      ++pos_;
      if (pos_ >= len_ || at(pos_) == '\n' || at(pos_) == '\r') break;
      if (at(pos_) >= 0x80) {
        uint32_t n;
        const char32_t u = decode_at(pos_, n);
        if (u == 0x2028 || u == 0x2029) break;
        pos_ += n;
      } else {
        ++pos_;
      }
      continue;
    }
    if (c >= 0x80) {
      uint32_t n;
      const char32_t u = decode_at(pos_, n);
      if (u == 0x2028 || u == 0x2029) break;
      if (u == 0xFFFFFFFF) error(abs(pos_), abs(pos_ + n), "Invalid UTF-8 in source text");
      pos_ += n;
      continue;
    }
    if (c == '[') {
      in_class = true;
    } else if (c == ']') {
      in_class = false;
    } else if (c == '/' && !in_class) {
      closed = true;
      break;
    }
    ++pos_;
  }
  const uint32_t body_start = t.start - base_ + 1;
  t.kind = Tok::RegExp;
  t.value = std::string_view(src_ + body_start, pos_ - body_start);
  if (!closed) {
    error(t.start, abs(pos_), "Unterminated regular expression");
    t.raw = {};
    t.end = abs(pos_);
    return;
  }
  ++pos_;
  const uint32_t flags_start = pos_;
  while (pos_ < len_) {
    const unsigned char c = at(pos_);
    if (is_id_part_ascii(c)) {
      ++pos_;
      continue;
    }
    if (c == '\\') {
      error(abs(pos_), abs(pos_ + 1), "Regular expression flags cannot contain escapes");
      ++pos_;
      continue;
    }
    if (c >= 0x80) {
      uint32_t n;
      const char32_t u = decode_at(pos_, n);
      if (u != 0xFFFFFFFF && is_id_continue(u)) {
        pos_ += n;
        continue;
      }
    }
    break;
  }
  t.raw = std::string_view(src_ + flags_start, pos_ - flags_start);
  t.end = abs(pos_);
  uint32_t seen = 0;
  for (char f : t.raw) {
    const char* known = "dgimsuyv";
    const char* at_flag = std::strchr(known, f);
    const uint32_t bit = at_flag && f ? 1u << (at_flag - known) : 0;
    if (!bit || (seen & bit)) {
      error(abs(flags_start), t.end, "Invalid regular expression flags");
      break;
    }
    seen |= bit;
  }
  if ((seen & (1u << 5)) && (seen & (1u << 7))) error(abs(flags_start), t.end, "Invalid regular expression flags");
}

void Lexer::rescan_template_continuation(Token& t) {
  const AtPos at_pos(*this);
  pos_ = t.start - base_ + 1;
  t.invalid_escape = false;
  t.value = {};
  t.raw = {};
  scan_template(t, false);
  t.end = abs(pos_);
}

void Lexer::rescan_greater(Token& t) {
  const AtPos at_pos(*this);
  pos_ = t.start - base_ + 1;
  if (byte_ahead_is(0, '>')) {
    if (byte_ahead_is(1, '>')) {
      if (byte_ahead_is(2, '=')) {
        t.kind = Tok::UShrEq;
        pos_ += 3;
      } else {
        t.kind = Tok::UShr;
        pos_ += 2;
      }
    } else if (byte_ahead_is(1, '=')) {
      t.kind = Tok::ShrEq;
      pos_ += 2;
    } else {
      t.kind = Tok::Shr;
      pos_ += 1;
    }
  } else if (byte_ahead_is(0, '=')) {
    t.kind = Tok::GreaterEq;
    pos_ += 1;
  }
  t.end = abs(pos_);
}

void Lexer::rescan_less(Token& t) {
  const AtPos at_pos(*this);
  pos_ = t.start - base_ + 1;
  t.kind = Tok::Less;
  t.end = abs(pos_);
}

void Lexer::rescan_jsx_dashes(Token& t) {
  const AtPos at_pos(*this);
  uint32_t p = t.end - base_;
  while (p < len_) {
    p = static_cast<uint32_t>(jsx_run_end(src_ + p, src_ + len_, kJsxNameParts) - src_);
    if (p == len_) break;
    const unsigned char c = at(p);
    if (c >= 0x80) {
      uint32_t n;
      const char32_t u = decode_at(p, n);
      if (u != 0xFFFFFFFF && is_id_continue(u)) {
        p += n;
        continue;
      }
    }
    break;
  }
  pos_ = p;
  t.kind = Tok::Identifier;
  t.end = abs(pos_);
  t.value = std::string_view(src_ + (t.start - base_), t.end - t.start);
}

void Lexer::decode_entities(std::string_view raw, std::string& out) {
  out.clear();
  for (size_t i = 0; i < raw.size();) {
    const unsigned char c = static_cast<unsigned char>(raw[i]);
    if (c == '&') {
      const size_t semi = raw.find(';', i + 1);
      if (semi != std::string_view::npos && semi - i <= 10) {
        const std::string_view name = raw.substr(i + 1, semi - i - 1);
        char32_t code = 0;
        bool found = false;
        if (name.size() >= 2 && name[0] == '#') {
          const bool hex = name[1] == 'x' || name[1] == 'X';
          const std::string_view digits_text = name.substr(hex ? 2 : 1);
          uint64_t v = 0;
          bool ok = !digits_text.empty();
          for (char d : digits_text) {
            const int dv = hex ? hex_value(static_cast<unsigned char>(d))
                               : (is_digit(static_cast<unsigned char>(d)) ? d - '0' : -1);
            if (dv < 0) {
              ok = false;
              break;
            }
            v = v * (hex ? 16 : 10) + static_cast<uint64_t>(dv);
            if (v > 0x10FFFF) v = 0x110000;
          }
          if (ok) {
            found = true;
            // As HTML reads them: NUL, surrogates and values past Unicode are U+FFFD.
            code = (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) ? kReplacementCharacter
                                                                            : static_cast<char32_t>(v);
          }
        } else {
          for (const Entity& e : kEntities) {
            if (e.name == name) {
              code = e.code;
              found = true;
              break;
            }
          }
        }
        if (found) {
          utf8_append(out, code);
          i = semi + 1;
          continue;
        }
      }
      out.push_back('&');
      ++i;
      continue;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    size_t j = i;
    bool valid;
    const char32_t u = utf8_decode(raw, j, valid);
    utf8_append(out, valid ? u : kReplacementCharacter);
    i = j;
  }
}

void Lexer::rescan_jsx_string(Token& t) {
  const AtPos at_pos(*this);
  pos_ = t.start - base_;
  const unsigned char quote = at(pos_);
  ++pos_;
  const uint32_t start = pos_;
  bool needs_decode = false;
  for (;;) {
    pos_ = static_cast<uint32_t>(jsx_run_end(src_ + pos_, src_ + len_, kJsxStringPlain) - src_);
    if (pos_ == len_) break;
    const unsigned char c = at(pos_);
    if (c == quote) break;
    if (c == '&') needs_decode = true;
    if (c >= 0x80) {
      uint32_t n;
      if (decode_at(pos_, n) == 0xFFFFFFFF) needs_decode = true;
      pos_ += n;
      continue;
    }
    ++pos_;
  }
  const std::string_view raw(src_ + start, pos_ - start);
  if (pos_ >= len_) {
    error(t.start, abs(pos_), "Unterminated string literal");
  } else {
    ++pos_;
  }
  t.kind = Tok::String;
  t.escaped = false;
  t.legacy_octal = false;
  if (needs_decode) {
    decode_entities(raw, buf_);
    t.value = intern(buf_);
  } else {
    t.value = raw;
  }
  t.end = abs(pos_);
}

void Lexer::next_jsx_attribute_value(Token& t) {
  // `="text"`, the usual shape: a plain string right at the position, with no
  // comment waiting and the line state as a token leaves it (quick_ says so).
  const char* const p = cur_;
  const char quote = *p;
  if ((quote == '"' || quote == '\'') && quick_ == kQuick.of) {
    const char* q = p + 1;
    // The NUL after the text stops the run too.
    while (kJsxStringPlain.in[static_cast<unsigned char>(*q)]) ++q;
    if (*q == quote) {
      set_kind(t, Tok::String);
      cur_ = q + 1;
      t.start = offset_of(p);
      t.end = offset_of(q + 1);
      t.value = std::string_view(in_text(p + 1), static_cast<size_t>(q - p - 1));
      t.raw = {};
      t.number = 0;
      return;
    }
  }
  Token probe;
  pos_ = static_cast<uint32_t>(cur_ - read_);
  // `="` and `={` are written together: no trivia to skip.
  const unsigned char c = pos_ < len_ ? at(pos_) : 0;
  if (c != '{' && c != '"' && c != '\'') {
    skip_trivia(probe);
    refresh_quick();
  }
  if (pos_ < len_ && (at(pos_) == '"' || at(pos_) == '\'')) {
    t = Token{};
    t.newline_before = probe.newline_before;
    t.start = abs(pos_);
    if (unattached_) attach_comments(t.start);
    token_started();
    rescan_jsx_string(t);
    return;
  }
  // Any other token: the trivia is behind us already.
  cur_ = read_ + pos_;
  next(t);
  t.newline_before = t.newline_before || probe.newline_before;
}

void Lexer::next_jsx_child(Token& t) {
  // `{`, `<` and plain text up to one of them, with no call and no frame; the
  // rest (comments waiting, the end, entities, non-ASCII text, errors) the long way.
  const char* const p = cur_;
  // The end goes the long way below: the NUL there is neither `{` nor `<`.
  if (unattached_) return next_jsx_child_slow(t);
  if (*p == '{' || *p == '<') {
    // Punctuators carry no texts: next() leaves them stale too.
    cur_ = p + 1;
    t.start = offset_of(p);
    t.end = t.start + 1;
    set_kind(t, *p == '{' ? Tok::LBrace : Tok::Less, 0);
    return;
  }
  // Offsets from where the text ends, so that little stays live across the scan.
  const char* q = jsx_text_end(p, last8_);
  asm("" : "+r"(q));  // as in next_name_before()
  if (*q != '{' && *q != '<') return next_jsx_child_slow(t);
  // Both from registers: a copy through memory would wait on the stores.
  const std::string_view text(in_text(p), static_cast<size_t>(q - p));
  t.raw = text;
  t.value = text;
  cur_ = q;
  t.end = offset_of(q);
  t.start = t.end - static_cast<uint32_t>(q - p);
  set_kind(t, Tok::JsxText, 0);
}

void Lexer::next_jsx_child_slow(Token& t) {
  const AtPos at_pos(*this);
  t.newline_before = false;
  t.escaped = false;
  t.legacy_octal = false;
  t.invalid_escape = false;
  t.value = {};
  t.raw = {};
  t.start = abs(pos_);
  if (unattached_) attach_comments(t.start);
  if (pos_ >= len_) {
    t.kind = Tok::EndOfFile;
    t.end = t.start;
    return;
  }
  const unsigned char c0 = at(pos_);
  if (c0 == '{' || c0 == '<') {
    t.kind = c0 == '{' ? Tok::LBrace : Tok::Less;
    ++pos_;
    t.end = abs(pos_);
    return;
  }
  const uint32_t start = pos_;
  bool needs_decode = false;
  for (;;) {
    pos_ = static_cast<uint32_t>(run_end(src_ + pos_, src_ + len_, kJsxTextPlainBit) - src_);
    if (pos_ >= len_) break;
    const unsigned char c = at(pos_);
    if (c == '{' || c == '<') break;
    if (c == '>' || c == '}') {
      error(abs(pos_), abs(pos_ + 1),
            c == '>' ? "Unexpected token `>` in JSX text; write `{'>'}` or `&gt;`"
                     : "Unexpected token `}` in JSX text; write `{'}'}` or `&rbrace;`");
    } else if (c == '&') {
      needs_decode = true;
    } else if (c >= 0x80) {
      uint32_t n;
      if (decode_at(pos_, n) == 0xFFFFFFFF) needs_decode = true;
      pos_ += n;
      continue;
    }
    ++pos_;
  }
  t.kind = Tok::JsxText;
  t.raw = std::string_view(src_ + start, pos_ - start);
  if (needs_decode) {
    decode_entities(t.raw, buf_);
    t.value = intern(buf_);
  } else {
    t.value = t.raw;
  }
  t.end = abs(pos_);
}

}  // namespace korvo::js
