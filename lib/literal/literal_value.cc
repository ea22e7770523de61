/*
 * Builds, copies, compares, converts and tears down trees of literal values, in which a
 * Conditional holds the alternatives a value may take. Each container carries a summary of its
 * children, its depth and whether a Conditional lies below, so after a change summaries have to be
 * recomputed from the changed place upwards. An object keeps its entries in its own vector or
 * views them in a block that one value of the tree may own; asking for writable entries first
 * rebuilds such a tree in vectors. Copying, comparing and JSON conversion walk the tree with a
 * work list on the heap, so deep nesting does not use up the call stack.
 */
#include "lib/literal/literal_value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

#include "absl/container/flat_hash_map.h"
#include "lib/shared/limits.h"
#include "lib/shared/text.h"
#include "lib/shared/thread_keep.h"

namespace korvo::literal {

// Lists hold these values inline, so a field that makes the value grow enlarges every element; the
// build stops until the number here is changed on purpose.
static_assert(sizeof(LiteralValue) == 40);

using Kind = LiteralValue::Kind;

// Values this shallow are copied and destroyed the plain recursive way; a
// deeper one is taken apart with a heap stack of its own.
constexpr uint32_t kShallowDepth = 64;

// Internal mutable access for the algorithms of this file.
struct LiteralAccess {
  // For an object in a block this call rebuilds the whole tree, so pointers to its entries taken
  // earlier no longer hold. The const overload below rebuilds nothing.
  static std::vector<LiteralEntry>& entries(LiteralValue& v) { return v.owned_entries(); }
  // Reads the member directly, so the value must be an Array or a Conditional; for other kinds
  // that storage holds something else.
  static std::vector<LiteralValue>& items(LiteralValue& v) { return v.items_; }
  static std::span<const LiteralEntry> entries(const LiteralValue& v) { return v.entries(); }
  static const std::vector<LiteralValue>& items(const LiteralValue& v) { return v.items_; }
  // Looks at direct children alone and trusts their summaries: with several levels changed, call
  // it on the innermost container first.
  static void recompute(LiteralValue& v) { v.recompute_summary(); }

  // A copy of a scalar, or an empty container of the same kind and summary
  // with room for the source's elements.
  static LiteralValue shell_of(const LiteralValue& v) {
    LiteralValue out;
    switch (v.kind_) {
      case Kind::Object:
        out.kind_ = Kind::Object;
        // The new value is Null and has no live vector in its shared storage, so one is
        // constructed in place instead of assigned.
        new (&out.entries_) std::vector<LiteralEntry>();
        out.entries_.reserve(v.entries().size());
        break;
      case Kind::Array:
      case Kind::Conditional:
        out.kind_ = v.kind_;
        new (&out.items_) std::vector<LiteralValue>();
        out.items_.reserve(v.items_.size());
        break;
      case Kind::String: out.emplace_string(v.as_string()); break;
      case Kind::TokenValue: out = LiteralValue::token(v.token_path(), v.token_value()); break;
      case Kind::Number: out = LiteralValue::number(v.num_); break;
      case Kind::Bool: out = LiteralValue::boolean(v.bool_); break;
      case Kind::Null: break;
    }
    // The summary describes the source, not the still empty shell. It becomes true once the caller
    // adds matching elements; a caller that adds different ones has to recompute it.
    out.depth_ = v.depth_;
    out.has_conditional_ = v.has_conditional_;
    return out;
  }

  // A container with deep copies of every element but the one at `skip`,
  // which is left Null.
  static LiteralValue copy_except(const LiteralValue& v, size_t skip) {
    // The summary still counts the skipped element. expand_combinations fills the gap and then
    // recomputes every container on the path.
    LiteralValue out = shell_of(v);
    if (v.kind_ == Kind::Object) {
      const std::span<const LiteralEntry> entries = v.entries();
      for (size_t i = 0; i < entries.size(); ++i) {
        const LiteralEntry& e = entries[i];
        out.entries_.push_back(LiteralEntry{e.key, i == skip ? LiteralValue() : e.value});
      }
    } else {
      for (size_t i = 0; i < v.items_.size(); ++i) {
        out.items_.push_back(i == skip ? LiteralValue() : v.items_[i]);
      }
    }
    return out;
  }

  static bool is_container(const LiteralValue& v) { return v.is_container(); }
  // The entries of an object in a block, writable: only for a tree whose
  // owner is being taken apart, which nothing else can read.
  static std::span<LiteralEntry> block_entries(LiteralValue& v) {
    // An object inside a block sees its own stretch of the block through data and size, whether or
    // not it owns the block.
    return v.in_block_ ? std::span<LiteralEntry>(v.block_.data, v.block_.size) : std::span<LiteralEntry>(v.entries_);
  }
  static void set_depth(LiteralValue& v, uint32_t d) { v.depth_ = d; }
};

namespace {

using A = LiteralAccess;

// Moves every non-empty container element of `v` onto `pending`, leaving
// Null in its place, so that destroying `v` afterwards is shallow.
void move_out_containers(LiteralValue& v, std::vector<LiteralValue>& pending) {
  if (v.is_object()) {
    // A child object that still sits in a block is rebuilt in vectors by this access, so its
    // elements can be moved out like any others.
    for (LiteralEntry& e : A::entries(v)) {
      // Depth is 0 for a scalar and 1 for a container with no container in it, so [1] stays in
      // place and is destroyed one level down. [[1]] has depth 2 and moves to the heap stack.
      if (e.value.depth() > 1) pending.push_back(std::move(e.value));
    }
  } else if (v.is_array() || v.is_conditional()) {
    for (LiteralValue& item : A::items(v)) {
      if (item.depth() > 1) pending.push_back(std::move(item));
    }
  }
  // Keeps the later destroy() of this value under the depth limit, so it does not start another
  // flattening pass.
  A::set_depth(v, 1);
}

// The tree of `src` in owned vectors. With `kMove`, `src` owns the block its
// entries sit in, which is torn down right after and read by nothing else:
// keys and scalars are moved out of it rather than copied.
template <bool kMove>
LiteralValue owned_tree(std::conditional_t<kMove, LiteralValue, const LiteralValue>& src) {
  using Source = std::conditional_t<kMove, LiteralValue, const LiteralValue>;
  // Containers get an empty shell even when moving: an inner object moved whole would still view
  // entries in the block that is about to be freed. Their elements follow through the work list.
  auto element = [](Source& v) -> LiteralValue {
    if constexpr (kMove) {
      if (!A::is_container(v)) return std::move(v);
    }
    return A::shell_of(v);
  };
  auto key = [](auto& e) -> std::string {
    if constexpr (kMove) {
      return std::move(e.key);
    } else {
      return e.key;
    }
  };
  LiteralValue root = A::shell_of(src);
  if (!A::is_container(src)) return root;
  std::vector<std::pair<Source*, LiteralValue*>> work{{&src, &root}};
  while (!work.empty()) {
    // Plain variables: clang before 16 cannot capture structured bindings.
    Source* s = work.back().first;
    LiteralValue* d = work.back().second;
    // Both pointers are copied out before the pop, because the pushes below reuse this slot and
    // may move the list.
    work.pop_back();
    // Each destination list is filled completely before pointers into it are
    // taken, so they stay valid.
    if (s->is_object()) {
      // With kMove the entries must come from block_entries: the writable entries() goes through
      // owned_entries(), which calls this function again for a value in a block.
      const auto from = [&] {
        if constexpr (kMove) {
          return A::block_entries(*s);
        } else {
          return A::entries(*s);
        }
      }();
      auto& to = A::entries(*d);
      for (auto& e : from) to.push_back(LiteralEntry{key(e), element(e.value)});
      for (size_t i = 0; i < from.size(); ++i) {
        if (A::is_container(from[i].value)) work.emplace_back(&from[i].value, &to[i].value);
      }
    } else {
      auto& from = A::items(*s);
      auto& to = A::items(*d);
      for (auto& item : from) to.push_back(element(item));
      for (size_t i = 0; i < from.size(); ++i) {
        if (A::is_container(from[i])) work.emplace_back(&from[i], &to[i]);
      }
    }
  }
  return root;
}

// The result is in vectors even when the source views a block, so a copy may outlive the block it
// was read from.
LiteralValue deep_copy(const LiteralValue& src) { return owned_tree<false>(src); }

// A canonical array index: optional "+", then ASCII digits only.
std::optional<uint64_t> parse_index(std::string_view key) {
  // "+7" and "007" both give 7; "+" alone, "-1" and "1.0" give nothing.
  if (!key.empty() && key[0] == '+') key.remove_prefix(1);
  if (key.empty()) return std::nullopt;
  uint64_t index = 0;
  for (const char c : key) {
    if (c < '0' || c > '9') return std::nullopt;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tests before multiplying, so the index never wraps. For 18446744073709551616 the prefix is
    // 1844674407370955161 and the digit 6; the bound is then 1844674407370955160, so the text is
    // rejected. With a last digit of 5 the bound equals the prefix and the largest value passes.
    if (index > (std::numeric_limits<uint64_t>::max() - digit) / 10) return std::nullopt;
    index = index * 10 + digit;
  }
  return index;
}

Tristate leaf_truthiness(const LiteralValue& v) {
  switch (v.kind()) {
    case Kind::String: return v.as_string().empty() ? Tristate::False : Tristate::True;
    case Kind::TokenValue: return v.token_value().empty() ? Tristate::False : Tristate::True;
    case Kind::Number: {
      const double x = v.as_number();
      // Negative zero compares equal to 0, so it is falsy as well.
      return x == 0 || std::isnan(x) ? Tristate::False : Tristate::True;
    }
    case Kind::Bool: return v.as_bool() ? Tristate::True : Tristate::False;
    case Kind::Null: return Tristate::False;
    case Kind::Object:
    case Kind::Array: return Tristate::True;
    // Aggregation takes a Conditional apart before it asks about leaves, so this answer matters
    // just for a direct call.
    case Kind::Conditional: return Tristate::Undecided;
  }
  return Tristate::Undecided;
}

// A missing value has no kind of its own here, so Null is the one nullish leaf.
Tristate leaf_nullish(const LiteralValue& v) { return v.is_null() ? Tristate::True : Tristate::False; }

// The aggregate over a Conditional's branches: every leaf must give the same
// answer, and an empty Conditional anywhere below makes it undecided (which
// is what testing the branches in order, recursively, amounts to).
template <Tristate (*Leaf)(const LiteralValue&)>
Tristate aggregate(const LiteralValue& value) {
  if (!value.is_conditional()) return Leaf(value);
  std::optional<Tristate> seen;
  std::vector<const LiteralValue*> stack{&value};
  while (!stack.empty()) {
    const LiteralValue* v = stack.back();
    stack.pop_back();
    if (v->is_conditional()) {
      // Returns at once, even if all the leaves seen so far agreed.
      if (v->branches().empty()) return Tristate::Undecided;
      for (const LiteralValue& b : v->branches()) stack.push_back(&b);
      continue;
    }
    const Tristate t = Leaf(*v);
    // Branches 1 and "x" are both truthy and give True; 1 and "" differ and give Undecided. The
    // order in which the stack yields the leaves does not change the answer.
    if (seen && *seen != t) return Tristate::Undecided;
    seen = t;
  }
  return seen.value_or(Tristate::Undecided);
}

// The decimal grammar of ToNumber on a trimmed, non-empty text.
std::optional<double> parse_js_number(std::string_view t) {
  bool negative = false;
  std::string_view s = t;
  // Reads the first character without a check, so the text must not be empty; to_number answers
  // blank text before it calls this. A lone sign leaves nothing behind it and fails at the digit
  // count below.
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  auto word = [&](std::string_view w) {
    if (s.size() != w.size()) return false;
    for (size_t i = 0; i < s.size(); ++i) {
      // Folds ASCII capitals, so "Infinity" and "INFINITY" both match.
      const char c = s[i] >= 'A' && s[i] <= 'Z' ? static_cast<char>(s[i] + 32) : s[i];
      if (c != w[i]) return false;
    }
    return true;
  };
  if (word("inf") || word("infinity")) {
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  if (word("nan")) return std::numeric_limits<double>::quiet_NaN();

  // The grammar is checked by hand first, since from_chars stops at the first character it cannot
  // use and reports success for what came before.
  size_t i = 0;
  size_t int_digits = 0, frac_digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++int_digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++frac_digits;
  }
  // "5." and ".5" pass with one digit on either side; "." has none and fails.
  if (int_digits + frac_digits == 0) return std::nullopt;
  const size_t mantissa_end = i;
  int64_t exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool exp_negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) exp_negative = s[i++] == '-';
    size_t exp_digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      // The cap keeps a long run of exponent digits from overflowing. It affects nothing but the
      // choice between infinity and zero below, as from_chars reads the exponent itself.
      exponent = std::min<int64_t>(exponent * 10 + (s[i] - '0'), 1'000'000'000);
      ++i, ++exp_digits;
    }
    // An "e" needs at least one digit after it, so "1e" and "1e+" are no numbers.
    if (exp_digits == 0) return std::nullopt;
    if (exp_negative) exponent = -exponent;
  }
  // Anything left over rejects the whole text: "12px" gives nothing, not 12.
  if (i != s.size()) return std::nullopt;

  double x = 0;
  // Runs on the text without its sign, because from_chars does not accept a leading "+".
  const auto r = std::from_chars(s.data(), s.data() + s.size(), x);
  if (r.ec == std::errc::result_out_of_range) {
    // Beyond the doubles: infinity above, zero below, by the decimal exponent
    // of the first significant digit.
    const std::string_view mantissa = s.substr(0, mantissa_end);
    // Position counts digits and skips the point; lead is the position of the first digit that is
    // not zero.
    int64_t lead = -1, position = 0;
    for (const char c : mantissa) {
      if (c == '.') continue;
      if (c != '0') {
        lead = position;
        break;
      }
      ++position;
    }
    // For "1e400" this is 1 - 0 - 1 + 400 = 400, so infinity. For "0.001e-400" the first
    // significant digit is at position 3, which gives 1 - 3 - 1 - 400 = -403, so zero.
    const int64_t magnitude = static_cast<int64_t>(int_digits) - lead - 1 + exponent;
    x = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (r.ec != std::errc() || r.ptr != s.data() + s.size()) {
    return std::nullopt;
  }
  // The sign goes on last, so "-0" and a negative number too small for a double both give negative
  // zero.
  return negative ? -x : x;
}

// Object keys seen so far while writing JSON: a scan for small objects, an
// index for large ones.
constexpr size_t kLinearKeySearch = 8;

}  // namespace

// ---- construction, copy, destruction --------------------------------------

LiteralValue LiteralValue::string(std::string text) {
  // Short text is kept inside the value and longer text in a std::string. text_size_ is a length
  // in the first case and the mark kLongText in the second; moving and destroying rely on it to
  // know which one is live.
  LiteralValue v;
  if (text.size() <= kInlineText) {
    v.set_inline_text(text.data(), text.size());
  } else {
    new (&v.str_) std::string(std::move(text));
    v.text_size_ = kLongText;
  }
  // The kind is set once the storage is live. Until then the value counts as Null, and its
  // destructor touches nothing.
  v.kind_ = Kind::String;
  return v;
}

// Sets the text and its mark but not kind_. No other member may be live in the storage, since
// nothing is destroyed first.
void LiteralValue::emplace_long_text(std::string_view text) {
  new (&str_) std::string(text);
  text_size_ = kLongText;
}

// Path and value share one allocation, path first, so the value starts at offset path.size() and
// the two sizes are all that separates them.
LiteralValue LiteralValue::token(std::string_view path, std::string_view value) {
  LiteralValue v;
  // The bytes start uninitialised, which is fine because the two copies below fill all of them.
  auto bytes = std::make_unique_for_overwrite<char[]>(path.size() + value.size());
  // An empty view may have a null pointer, which memcpy must not be given even for zero bytes.
  if (!path.empty()) std::memcpy(bytes.get(), path.data(), path.size());
  if (!value.empty()) std::memcpy(bytes.get() + path.size(), value.data(), value.size());
  new (&v.tok_) TokenText{std::move(bytes), path.size(), value.size()};
  v.kind_ = Kind::TokenValue;
  return v;
}

LiteralValue LiteralValue::object(std::vector<LiteralEntry> entries) {
  LiteralValue v;
  new (&v.entries_) std::vector<LiteralEntry>(std::move(entries));
  v.kind_ = Kind::Object;
  // Has to follow the kind, because the summary is worked out according to kind_.
  v.recompute_summary();
  return v;
}

void LiteralValue::emplace_object(std::vector<LiteralEntry>&& entries) {
  emplace_plain_object(std::move(entries), 0);
  recompute_summary();
}

void LiteralValue::adopt_block(LiteralEntryBlock&& block) noexcept {
  // Takes over the block if this value already views entries that begin at the block's start and
  // has no owner yet. Otherwise nothing changes, and `block` stays the owner and frees the room
  // itself.
  if (!in_block_ || block_.block != nullptr || block_.data != block.data_) return;
  block_.block = block.data_;
  block_.used = block.used_;
  block_.capacity = block.capacity_;
  // Emptied so that the destructor of `block` returns early; with two owners the entries would be
  // destroyed twice.
  block.data_ = nullptr;
  block.capacity_ = 0;
  block.used_ = 0;
}

namespace {

// Blocks are made and freed once per style argument, a file's worth at a
// time: each thread keeps a few freed ones of each size for the next file
// rather than going through the general allocator each time.
constexpr uint32_t kBlockStep = 8;
// With steps of 8 this covers capacities 8, 16 and so on up to 64; larger blocks go straight to
// the allocator.
constexpr uint32_t kKeptSizes = 8;
// Limits what a thread can hold back: 16 blocks of each size come to 16 * (8 + 16 + ... + 64) =
// 4608 entries.
constexpr uint32_t kKeptPerSize = 16;

// The first count[size] pointers of a row are valid and the rest are uninitialised. A kept block
// is bare room with no live entries.
struct KeptBlocks {
  LiteralEntry* blocks[kKeptSizes][kKeptPerSize];
  uint32_t count[kKeptSizes] = {};
  ~KeptBlocks() {
    for (uint32_t size = 0; size < kKeptSizes; ++size) {
      for (uint32_t i = 0; i < count[size]; ++i) {
        // The capacity is worked out again from the row, 24 entries for row 2, and must equal the
        // one the block was allocated with.
        std::allocator<LiteralEntry>().deallocate(blocks[size][i], (size + 1) * kBlockStep);
      }
    }
  }
};

// The result can be null, so both callers test it and fall back to the general allocator.
KeptBlocks* kept_blocks() { return thread_keep<KeptBlocks>(); }

uint32_t rounded_capacity(size_t capacity) {
  // Rounds up to a whole step: 1 and 8 give 8, 9 gives 16. Kept blocks can then be shared between
  // requests of nearly the same size.
  return static_cast<uint32_t>((capacity + kBlockStep - 1) / kBlockStep * kBlockStep);
}

LiteralEntry* allocate_block(uint32_t capacity) {
  // Row 0 is capacity 8 and row 7 is capacity 64; 72 gives 8, which is not kept. The capacity must
  // be a multiple of the step and not zero, as zero would wrap around.
  const uint32_t size = capacity / kBlockStep - 1;
  if (size < kKeptSizes) {
    KeptBlocks* kept = kept_blocks();
    if (kept && kept->count[size] > 0) return kept->blocks[size][--kept->count[size]];
  }
  return std::allocator<LiteralEntry>().allocate(capacity);
}

// `block` holds `capacity` entries, all torn down.
void free_block(LiteralEntry* block, uint32_t capacity) noexcept {
  // Must be the same mapping as in allocate_block, and `capacity` the rounded one, or the block
  // would later be handed out as a different size.
  const uint32_t size = capacity / kBlockStep - 1;
  if (size < kKeptSizes) {
    KeptBlocks* kept = kept_blocks();
    if (kept && kept->count[size] < kKeptPerSize) {
      kept->blocks[size][kept->count[size]++] = block;
      return;
    }
  }
  std::allocator<LiteralEntry>().deallocate(block, capacity);
}

}  // namespace

LiteralEntryBlock::LiteralEntryBlock(size_t capacity) {
  // Without room data_ stays null, which the destructor takes as nothing to free, and
  // allocate_block never sees a capacity of zero.
  if (capacity == 0) return;
  capacity_ = rounded_capacity(capacity);
  data_ = allocate_block(capacity_);
}

LiteralEntryBlock::~LiteralEntryBlock() {
  if (data_ == nullptr) return;
  // Only the first used_ places were constructed; the rest of the room is raw memory and must not
  // be destroyed.
  std::destroy_n(data_, used_);
  free_block(data_, capacity_);
}

// Entries that may change: a tree whose entries sit in a block is taken out
// of it first (no value inside the block is ever handed out as mutable, so
// the new tree is all that reads it); the block's owner moves its contents.
std::vector<LiteralEntry>& LiteralValue::owned_entries() {
  if (in_block_) {
    // The owner may move keys and scalars out, as its block is freed next. A value that merely
    // views a block copies instead, because the owner still reads those entries.
    LiteralValue copy = block_.block != nullptr ? owned_tree<true>(*this) : deep_copy(*this);
    // Comes after the tree is complete, since this may free the block it was read from. References
    // to the old entries end here.
    destroy();
    move_from(copy);
  }
  return entries_;
}

LiteralValue LiteralValue::array(std::vector<LiteralValue> items) { return list(Kind::Array, std::move(items)); }

LiteralValue LiteralValue::conditional(std::vector<LiteralValue> branches) {
  return list(Kind::Conditional, std::move(branches));
}

LiteralValue LiteralValue::list(Kind kind, std::vector<LiteralValue> items) {
  LiteralValue v;
  new (&v.items_) std::vector<LiteralValue>(std::move(items));
  v.kind_ = kind;
  v.recompute_summary();
  return v;
}

void LiteralValue::recompute_summary() {
  uint32_t deepest = 0;
  // A Conditional counts itself, so its flag is set even when it has no branches.
  bool conditional = kind_ == Kind::Conditional;
  auto see = [&](const LiteralValue& child) {
    deepest = std::max(deepest, child.depth_);
    conditional = conditional || child.has_conditional_;
  };
  if (kind_ == Kind::Object) {
    for (const LiteralEntry& e : entries()) see(e.value);
  } else if (kind_ == Kind::Array || kind_ == Kind::Conditional) {
    for (const LiteralValue& item : items_) see(item);
  } else {
    depth_ = 0;
    has_conditional_ = false;
    return;
  }
  // An empty list has depth 1 and [[1]] has 2. At the largest number the depth stays put rather
  // than wrapping to 0, which would make a deep tree look like a scalar.
  depth_ = deepest == std::numeric_limits<uint32_t>::max() ? deepest : deepest + 1;
  has_conditional_ = conditional;
}

// Starts as Null because move_from builds into storage that holds nothing live.
LiteralValue::LiteralValue(const LiteralValue& other) : kind_(Kind::Null) {
  LiteralValue copy = deep_copy(other);
  move_from(copy);
}

LiteralValue& LiteralValue::operator=(const LiteralValue& other) {
  if (this != &other) {
    // The copy is made before the old content goes: `other` may be an element of this value, as in
    // v = v.items()[0], and if copying throws this value is still whole.
    LiteralValue copy = deep_copy(other);
    destroy();
    move_from(copy);
  }
  return *this;
}

LiteralValue& LiteralValue::move_assign(LiteralValue& other) noexcept {
  if (this != &other && !is_container()) {
    // Nothing can live inside a scalar: no need to take `other` out first.
    destroy();
    move_from(other);
  } else if (this != &other) {
    // `other` may live inside this value; take it out before tearing down.
    LiteralValue taken(std::move(other));
    // May destroy `other` itself when it was an element of this value, so `other` is not touched
    // after this point.
    destroy();
    move_from(taken);
  }
  return *this;
}

// Expects nothing live in this value, since it constructs without destroying. Afterwards `other`
// is Null with an empty summary and can be used again.
void LiteralValue::move_from(LiteralValue& other) noexcept {
  switch (other.kind_) {
    case Kind::String:
      if (other.text_size_ == kLongText) {
        new (&str_) std::string(std::move(other.str_));
        text_size_ = kLongText;
      } else {
        set_inline_text(other.inline_text_, other.text_size_);
      }
      break;
    case Kind::TokenValue: new (&tok_) TokenText(std::move(other.tok_)); break;
    case Kind::Number: num_ = other.num_; break;
    case Kind::Bool: bool_ = other.bool_; break;
    case Kind::Null: break;
    case Kind::Object:
      if (other.in_block_) {
        // The view is copied as it stands: the entries stay where they are in the block, so moving
        // an object costs the same whatever its size.
        block_ = other.block_;
        other.block_.block = nullptr;  // the block, if owned, moves here
      } else {
        new (&entries_) std::vector<LiteralEntry>(std::move(other.entries_));
      }
      break;
    case Kind::Array:
    case Kind::Conditional: new (&items_) std::vector<LiteralValue>(std::move(other.items_)); break;
  }
  in_block_ = other.in_block_;
  kind_ = other.kind_;
  depth_ = other.depth_;
  has_conditional_ = other.has_conditional_;
  other.depth_ = 0;  // what is left behind is empty: no deep teardown
  // A moved-from string or vector still needs its destructor. For an object in a block the owner
  // pointer was cleared above, so this frees nothing.
  other.destroy();
}

void LiteralValue::destroy() noexcept {
  // A tree in a block skips this, since its objects are freed in one pass without recursion.
  if (depth_ > kShallowDepth && !in_block_) {
    // Flatten the tree onto a heap stack so that no destructor recurses more
    // than one level.
    std::vector<LiteralValue> pending;
    move_out_containers(*this, pending);
    while (!pending.empty()) {
      // Taken out before the pop because move_out_containers pushes onto the same list. It is
      // destroyed at the end of each round, when what remains in it is shallow.
      LiteralValue v = std::move(pending.back());
      pending.pop_back();
      move_out_containers(v, pending);
    }
  }
  switch (kind_) {
    case Kind::String:
      if (text_size_ == kLongText) str_.~basic_string();
      break;
    case Kind::TokenValue: tok_.~TokenText(); break;
    case Kind::Object:
      if (!in_block_) {
        entries_.~vector();
      } else if (block_.block != nullptr) {
        // Every object of the tree lives in the block: one pass frees them
        // all. Only a value that owns more than its bytes is torn down (the
        // inner objects of the block own nothing); the rest ends with the room.
        for (LiteralEntry *e = block_.block, *end = e + block_.used; e != end; ++e) {
          std::destroy_at(&e->key);
          if (e->value.owns_storage()) e->value.destroy();
        }
        // Runs no destructors, so the loop above has to finish first. The capacity selects the row
        // the block is kept in.
        free_block(block_.block, block_.capacity);
      }
      break;
    case Kind::Array:
    case Kind::Conditional: items_.~vector(); break;
    default: break;
  }
  // Ends as Null, so a second call finds nothing to do and the storage is ready for move_from.
  in_block_ = false;
  kind_ = Kind::Null;
  depth_ = 0;
  has_conditional_ = false;
}

// ---- accessors ------------------------------------------------------------

const LiteralValue* LiteralValue::find(std::string_view key) const {
  // Scans from the front, so the first of several equal keys wins. The pointer holds until the
  // entries change; null means no such key or not an object.
  if (kind_ != Kind::Object) return nullptr;
  for (const LiteralEntry& e : entries()) {
    if (e.key == key) return &e.value;
  }
  return nullptr;
}

std::vector<LiteralEntry> LiteralValue::take_entries() && {
  std::vector<LiteralEntry> out;
  // A vector cannot take over memory inside a block, so such entries are first rebuilt. Another
  // kind gives an empty list, and in both cases this value ends as Null.
  if (kind_ == Kind::Object) out = std::move(owned_entries());
  destroy();
  return out;
}

std::vector<LiteralValue> LiteralValue::take_items() && {
  std::vector<LiteralValue> out;
  // Serves arrays and Conditionals alike, so a caller that needs to know which it was must ask
  // before the call.
  if (kind_ == Kind::Array || kind_ == Kind::Conditional) out = std::move(items_);
  destroy();
  return out;
}

// ---- operations -----------------------------------------------------------

LiteralValue literal_value_clone(const LiteralValue& value) { return value; }

bool literal_value_eq(const LiteralValue& a, const LiteralValue& b) {
  // With this comparison NaN differs from itself, so a value holding NaN is not equal to its own
  // copy, while 0 and -0 are equal.
  return literal_value_eq(a, b, [](double x, double y) { return x == y; });
}

bool literal_value_eq(const LiteralValue& a, const LiteralValue& b, bool (*numbers_equal)(double, double)) {
  std::vector<std::pair<const LiteralValue*, const LiteralValue*>> work{{&a, &b}};
  while (!work.empty()) {
    auto [x, y] = work.back();
    work.pop_back();
    // Text and a token with the same characters differ, because the kinds are compared first.
    if (x->kind() != y->kind()) return false;
    switch (x->kind()) {
      case Kind::String:
        if (x->as_string() != y->as_string()) return false;
        break;
      case Kind::TokenValue:
        if (x->token_path() != y->token_path() || x->token_value() != y->token_value()) {
          return false;
        }
        break;
      case Kind::Number:
        if (!numbers_equal(x->as_number(), y->as_number())) return false;
        break;
      case Kind::Bool:
        if (x->as_bool() != y->as_bool()) return false;
        break;
      case Kind::Null: break;
      case Kind::Object: {
        const auto xs = x->entries(), ys = y->entries();
        if (xs.size() != ys.size()) return false;
        for (size_t i = 0; i < xs.size(); ++i) {
          // Entries are matched by position, so {a, b} and {b, a} are not equal. Conditional
          // branches below depend on order in the same way.
          if (xs[i].key != ys[i].key) return false;
          work.emplace_back(&xs[i].value, &ys[i].value);
        }
        break;
      }
      case Kind::Array:
      case Kind::Conditional: {
        const auto& xs = A::items(*x);
        const auto& ys = A::items(*y);
        if (xs.size() != ys.size()) return false;
        for (size_t i = 0; i < xs.size(); ++i) work.emplace_back(&xs[i], &ys[i]);
        break;
      }
    }
  }
  return true;
}

std::optional<LiteralValue> merge_alternatives(std::optional<LiteralValue> a, std::optional<LiteralValue> b) {
  // An absent side adds no alternative, so the other comes back as it is; with both absent the
  // result is empty.
  if (!a) return b;
  if (!b) return a;
  if (literal_value_eq(*a, *b)) return a;
  // Wrapping adds one level, so a side already at the limit would pass it. The empty result then
  // means that no merge was possible.
  if (std::max(a->depth(), b->depth()) >= kMaxNestingDepth) return std::nullopt;
  std::vector<LiteralValue> branches;
  branches.reserve(2);
  // A side that is itself a Conditional is nested, not spliced in; flatten_alternatives later
  // reads through the nesting.
  branches.push_back(std::move(*a));
  branches.push_back(std::move(*b));
  return LiteralValue::conditional(std::move(branches));
}

std::optional<LiteralValue> get_property(const LiteralValue& value, std::string_view key) {
  if (value.is_object()) {
    // Returns a deep copy, so the result does not depend on the life of `value`.
    if (const LiteralValue* found = value.find(key)) return *found;
    return std::nullopt;
  }
  if (value.is_array()) {
    const auto index = parse_index(key);
    // The index is parsed as 64 bits and compared with the size before use, so a huge key is
    // simply absent. So is a name such as "length", which is no index.
    if (!index || *index >= value.items().size()) return std::nullopt;
    return value.items()[*index];
  }
  return std::nullopt;
}

// The pointers lead into `value`, or to it when it is no Conditional, and hold as long as it stays
// unchanged. Empty Conditionals add no leaf, so the list may be empty.
std::vector<const LiteralValue*> flatten_alternatives(const LiteralValue& value) {
  std::vector<const LiteralValue*> leaves;
  if (!value.is_conditional()) {
    leaves.push_back(&value);
    return leaves;
  }
  std::vector<const LiteralValue*> stack{&value};
  while (!stack.empty()) {
    const LiteralValue* v = stack.back();
    stack.pop_back();
    if (!v->is_conditional()) {
      leaves.push_back(v);
      continue;
    }
    const auto branches = v->branches();
    // Pushed last to first so that they pop in source order: branches 1, (2, 3), 4 give 1, 2, 3,
    // 4.
    for (size_t i = branches.size(); i-- > 0;) stack.push_back(&branches[i]);
  }
  return leaves;
}

std::vector<const LiteralValue*> literal_filter_alternatives(const LiteralValue& value, bool nullish) {
  std::vector<const LiteralValue*> leaves = flatten_alternatives(value);
  std::erase_if(leaves, [nullish](const LiteralValue* leaf) {
    return nullish ? leaf->is_null() : truthiness(*leaf) != Tristate::True;
  });
  return leaves;
}

bool literal_has_conditional(const LiteralValue& value) { return value.has_conditional(); }

bool literal_entry_has_conditional(const LiteralEntry& entry) { return entry.value.has_conditional(); }

namespace {
bool may_be_null(const LiteralValue& value, uint32_t depth) {
  // One null branch is enough here, whereas is_nullish needs every leaf to be null. The depth
  // count bounds the recursion.
  if (value.is_null()) return true;
  if (!value.is_conditional() || depth >= kMaxNestingDepth) return false;
  return std::any_of(value.branches().begin(), value.branches().end(),
                     [&](const LiteralValue& b) { return may_be_null(b, depth + 1); });
}
}  // namespace

bool literal_may_be_null(const LiteralValue& value) { return may_be_null(value, 0); }

Tristate truthiness(const LiteralValue& value) { return aggregate<leaf_truthiness>(value); }

Tristate is_nullish(const LiteralValue& value) { return aggregate<leaf_nullish>(value); }

std::optional<std::string> literal_scalar_to_string(const LiteralValue& value) {
  if (auto text = value.string_text()) return std::string(*text);
  if (value.is_number()) return number_to_string(value.as_number());
  return std::nullopt;
}

std::optional<std::string> to_js_string(const LiteralValue& value) {
  // Bool and Null are answered here; text and numbers are left to literal_scalar_to_string.
  switch (value.kind()) {
    case Kind::Bool: return std::string(value.as_bool() ? "true" : "false");
    case Kind::Null: return std::string("null");
    default: return literal_scalar_to_string(value);
  }
}

std::optional<double> to_number(const LiteralValue& value) {
  switch (value.kind()) {
    case Kind::Number: return value.as_number();
    case Kind::Bool: return value.as_bool() ? 1.0 : 0.0;
    case Kind::Null: return 0.0;
    case Kind::String:
    case Kind::TokenValue: {
      const std::string_view t = trim(*value.string_text());
      // Blank text counts as 0, as in JavaScript. This also keeps the empty text away from
      // parse_js_number, which reads its first character.
      if (t.empty()) return 0.0;
      return parse_js_number(t);
    }
    default: return std::nullopt;
  }
}

std::optional<std::vector<LiteralValue>> expand_combinations(const LiteralValue& value) {
  // Nothing to expand gives no list at all, which is different from the empty list of a
  // Conditional without branches.
  if (!value.has_conditional()) return std::nullopt;
  std::vector<LiteralValue> out;
  if (value.is_conditional()) {
    // The leaves of the first Conditional alone are expanded. {a: 1|2, b: 3|4} gives {a: 1, b:
    // 3|4} and {a: 2, b: 3|4}; a caller that wants every combination expands the results again.
    for (const LiteralValue* leaf : flatten_alternatives(value)) out.push_back(*leaf);
    return out;
  }
  // The path (element positions) to the first Conditional, depth first and
  // in order; each container's summary says which element to follow.
  std::vector<size_t> path;
  const LiteralValue* at = &value;
  while (!at->is_conditional()) {
    const bool object = at->is_object();
    const size_t count = object ? at->entries().size() : A::items(*at).size();
    size_t i = 0;
    while (i < count && !(object ? at->entries()[i].value : A::items(*at)[i]).has_conditional()) {
      ++i;
    }
    // Reached if a summary promises a Conditional that no element has; returning here avoids
    // indexing past the end.
    if (i == count) return std::nullopt;
    path.push_back(i);
    at = object ? &at->entries()[i].value : &A::items(*at)[i];
  }
  const std::vector<const LiteralValue*> leaves = flatten_alternatives(*at);
  out.reserve(leaves.size());
  std::vector<LiteralValue*> chain;
  for (const LiteralValue* leaf : leaves) {
    // Copy everything but the Conditional itself, which the leaf replaces, so
    // that the work per result is the size of the result.
    LiteralValue copy;
    chain.clear();
    LiteralValue* node = &copy;
    const LiteralValue* src = &value;
    for (const size_t i : path) {
      *node = A::copy_except(*src, i);
      // Outermost container first, so that the walk backwards below recomputes inner summaries
      // before outer ones.
      chain.push_back(node);
      if (src->is_object()) {
        src = &A::entries(*src)[i].value;
        // The copy is in vectors, so asking for its writable entries rebuilds nothing and the
        // pointers in chain stay valid. The element at i is the Null that copy_except left, and
        // the next round or the leaf fills it.
        node = &A::entries(*node)[i].value;
      } else {
        src = &A::items(*src)[i];
        node = &A::items(*node)[i];
      }
    }
    *node = *leaf;
    // The summaries on the way back up have changed.
    for (size_t k = chain.size(); k-- > 0;) A::recompute(*chain[k]);
    out.push_back(std::move(copy));
  }
  return out;
}

void literal_object_insert(std::vector<LiteralEntry>& entries, std::string key, LiteralValue value) {
  for (LiteralEntry& e : entries) {
    // An existing key keeps its place and takes the new value, as a repeated key does in a
    // JavaScript object.
    if (e.key == key) {
      e.value = std::move(value);
      return;
    }
  }
  entries.push_back(LiteralEntry{std::move(key), std::move(value)});
}

void literal_object_insert_alternative(std::vector<LiteralEntry>& entries, std::string key, LiteralValue value) {
  for (LiteralEntry& e : entries) {
    if (e.key != key) continue;
    std::vector<LiteralValue> branches;
    if (e.value.is_conditional()) {
      // Leaves Null in the entry until the new Conditional is stored below.
      branches = std::move(e.value).take_items();
    } else {
      branches.push_back(std::move(e.value));
    }
    if (value.is_conditional()) {
      std::vector<LiteralValue> more = std::move(value).take_items();
      // Branches are spliced in, not nested: 1|2 with 3|4 added becomes 1|2|3|4. Equal branches
      // are not merged.
      branches.insert(branches.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    } else {
      branches.push_back(std::move(value));
    }
    e.value = LiteralValue::conditional(std::move(branches));
    return;
  }
  entries.push_back(LiteralEntry{std::move(key), std::move(value)});
}

void literal_object_insert(LiteralValue& object, std::string key, LiteralValue value) {
  if (!object.is_object()) return;
  // Takes the object out of a block if it is in one, so references to its entries from before the
  // call are lost.
  literal_object_insert(A::entries(object), std::move(key), std::move(value));
  // Refreshes this object alone. If it is an element of a larger tree, the containers around it
  // keep their old summaries until the caller recomputes them.
  A::recompute(object);
}

void literal_object_insert_alternative(LiteralValue& object, std::string key, LiteralValue value) {
  if (!object.is_object()) return;
  literal_object_insert_alternative(A::entries(object), std::move(key), std::move(value));
  // Needed even when no key was added, as the new Conditional changes both the depth and the flag.
  A::recompute(object);
}

LiteralValue literal_from_json_value(const Json& json) {
  auto scalar = [](const Json& j) {
    switch (j.type()) {
      case Json::value_t::boolean: return LiteralValue::boolean(j.get<bool>());
      case Json::value_t::number_integer:
        // Integers beyond 2^53 are rounded to the nearest double here.
        return LiteralValue::number(static_cast<double>(j.get<Json::number_integer_t>()));
      case Json::value_t::number_unsigned:
        return LiteralValue::number(static_cast<double>(j.get<Json::number_unsigned_t>()));
      case Json::value_t::number_float: return LiteralValue::number(j.get<double>());
      case Json::value_t::string: return LiteralValue::string(j.get_ref<const std::string&>());
      // Containers start empty; the work list below fills them, so this helper never recurses.
      case Json::value_t::object: return LiteralValue::object({});
      case Json::value_t::array: return LiteralValue::array({});
      default: return LiteralValue::null();
    }
  };
  LiteralValue root = scalar(json);
  // Containers in the order they were made, parents before children, so that
  // walking the list backwards settles every depth from the leaves up.
  std::vector<LiteralValue*> made;
  std::vector<std::pair<const Json*, LiteralValue*>> work;
  // A scalar at the root leaves the list empty and is returned as it is.
  if (json.is_structured()) work.emplace_back(&json, &root);
  while (!work.empty()) {
    auto [j, v] = work.back();
    work.pop_back();
    made.push_back(v);
    if (j->is_object()) {
      auto& to = A::entries(*v);
      const auto& members = j->get_ref<const Json::object_t&>();
      to.reserve(members.size());
      // The whole list is filled before any address in it is taken, because growing would move the
      // elements.
      for (const auto& m : members) to.push_back(LiteralEntry{m.first, scalar(m.second)});
      size_t i = 0;
      // A second walk in the same order, with i counting along, pairs each member with the entry
      // made for it.
      for (const auto& m : members) {
        if (m.second.is_structured()) work.emplace_back(&m.second, &to[i].value);
        ++i;
      }
    } else {
      auto& to = A::items(*v);
      to.reserve(j->size());
      for (const Json& item : *j) to.push_back(scalar(item));
      for (size_t i = 0; i < j->size(); ++i) {
        if ((*j)[i].is_structured()) work.emplace_back(&(*j)[i], &to[i]);
      }
    }
  }
  for (size_t k = made.size(); k-- > 0;) A::recompute(*made[k]);
  return root;
}

LiteralValue literal_from_json_ref(const Json& json) { return literal_from_json_value(json); }

Json literal_to_json_value(const LiteralValue& value) {
  auto scalar = [](const LiteralValue& v) -> Json {
    switch (v.kind()) {
      case Kind::String: return Json(std::string(v.as_string()));
      case Kind::TokenValue: return Json(std::string(v.token_value()));
      case Kind::Number: {
        const double x = v.as_number();
        // JSON has no infinity or NaN, so they become null, as in JSON.stringify.
        if (!std::isfinite(x)) return Json(nullptr);
        // Up to 2^53 a whole double converts exactly and is written as an integer, so 3.0 becomes
        // 3. The magnitude test also keeps 1e300 from overflowing the conversion.
        if (x == std::trunc(x) && std::fabs(x) <= 9007199254740992.0) {
          return Json(static_cast<Json::number_integer_t>(x));  // -0 becomes 0
        }
        return Json(x);
      }
      case Kind::Bool: return Json(v.as_bool());
      case Kind::Null: return Json(nullptr);
      case Kind::Object: return Json::object();
      case Kind::Array: return Json::array();
      case Kind::Conditional: {
        Json out = Json::object();
        json_push_member(out, "kind", "conditional");
        // The array is created empty here and found again by its name when the branches are filled
        // in.
        json_push_member(out, "branches", Json::array());
        return out;
      }
    }
    return Json(nullptr);
  };
  Json root = scalar(value);
  std::vector<std::pair<const LiteralValue*, Json*>> work;
  if (A::is_container(value)) work.emplace_back(&value, &root);
  // Declared outside the loop so its memory is reused for each object. Its keys are views of entry
  // keys in `value`, which stays unchanged throughout.
  absl::flat_hash_map<std::string_view, size_t> index;
  while (!work.empty()) {
    auto [v, j] = work.back();
    work.pop_back();
    if (v->is_object()) {
      auto& members = j->get_ref<Json::object_t&>();
      const auto entries = v->entries();
      members.reserve(entries.size());
      // Where each entry's value was written (a repeated key writes over its
      // first member).
      std::vector<size_t> slot(entries.size());
      // Above 8 entries the hash index replaces the scan, whose cost grows with the square of the
      // count.
      const bool indexed = entries.size() > kLinearKeySearch;
      index.clear();
      for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& key = entries[i].key;
        std::optional<size_t> seen;
        if (indexed) {
          // Maps a key to the position its member is about to take; if the key is already there,
          // nothing is inserted and the earlier position comes back.
          auto [it, inserted] = index.try_emplace(key, members.size());
          if (!inserted) seen = it->second;
        } else {
          for (size_t m = 0; m < i; ++m) {
            if (entries[m].key == key) {
              // The first entry with this key has the slot of the member that all its repeats
              // share.
              seen = slot[m];
              break;
            }
          }
        }
        if (seen) {
          // For keys a, b, a the slots are 0, 1, 0: the member order is a, b, and a ends with the
          // third value.
          slot[i] = *seen;
          (members.begin() + static_cast<std::ptrdiff_t>(*seen))->second = scalar(entries[i].value);
        } else {
          slot[i] = members.size();
          members.emplace_back(key, scalar(entries[i].value));
        }
      }
      // Only the last value written to a member is its value.
      std::vector<size_t> last_writer(members.size());
      // Later entries overwrite earlier ones, so the slots 0, 1, 0 give last writers 2 and 1.
      // Queuing children before this point could fill a member from a value that was replaced.
      for (size_t i = 0; i < entries.size(); ++i) last_writer[slot[i]] = i;
      for (size_t m = 0; m < members.size(); ++m) {
        const LiteralValue& child = entries[last_writer[m]].value;
        if (A::is_container(child)) {
          // The address is taken after the last member was added, so nothing can move it any more.
          work.emplace_back(&child, &(members.begin() + static_cast<std::ptrdiff_t>(m))->second);
        }
      }
    } else {
      const auto& items = A::items(*v);
      // A Conditional was written as an object, so its items go into the inner array and not into
      // the object itself.
      Json& list = v->is_conditional() ? (*j)["branches"] : *j;
      auto& out = list.get_ref<Json::array_t&>();
      out.reserve(items.size());
      for (const LiteralValue& item : items) out.push_back(scalar(item));
      for (size_t i = 0; i < items.size(); ++i) {
        if (A::is_container(items[i])) work.emplace_back(&items[i], &out[i]);
      }
    }
  }
  return root;
}

}  // namespace korvo::literal
