// The static JavaScript value that evaluation gives an expression without
// running it, with JavaScript's conversion rules, three-valued tests for
// values that depend on what cannot be decided, and its JSON form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/shared/json.h"
#include "lib/shared/text.h"

namespace korvo::literal {

enum class Tristate : uint8_t { False = 0, True = 1, Undecided = 2 };

struct LiteralEntry;
class LiteralEntryBlock;

// A tagged union of eight kinds. Values are immutable once built, except
// through the two object insertions below, which is what lets every value
// know its nesting depth and whether it holds a Conditional without a walk.
// Copies are deep; copying, comparing, converting and destroying never
// recurse on the native stack, whatever the depth. Texts up to 15 bytes live
// inside the value (no allocation, nothing to free, built without a library
// call); a value is 40 bytes.
class LiteralValue {
 public:
  enum class Kind : uint8_t {
    String = 0,
    TokenValue = 1,  // a token that exists: its dotted path and the text it stands for
    Number = 2,
    Bool = 3,
    Null = 4,
    Object = 5,  // ordered entries; keys kept unique by the insertions
    Array = 6,
    Conditional = 7,  // one of its branches; which one cannot be told statically
  };

  LiteralValue() noexcept : kind_(Kind::Null) {}  // Null
  static LiteralValue string(std::string text);
  // Every JavaScript rule reads a token value as the string `value`.
  static LiteralValue token(std::string_view path, std::string_view value);
  static LiteralValue number(double value) {
    LiteralValue v;
    v.num_ = value;
    v.kind_ = Kind::Number;
    return v;
  }
  static LiteralValue boolean(bool value) {
    LiteralValue v;
    v.bool_ = value;
    v.kind_ = Kind::Bool;
    return v;
  }
  static LiteralValue null() { return LiteralValue(); }
  static LiteralValue object(std::vector<LiteralEntry> entries);
  static LiteralValue array(std::vector<LiteralValue> items);
  static LiteralValue conditional(std::vector<LiteralValue> branches);

  // Builders of a fresh tree fill a value in place rather than move one in.
  // Only a value outside any built container is reachable as mutable, so no
  // container's depth or summary can go stale.
  void emplace_string(std::string_view text) {
    if (kind_ != Kind::Null) destroy();
    if (text.size() <= kInlineText) {
      set_inline_text(text.data(), text.size());
    } else {
      emplace_long_text(text);
    }
    kind_ = Kind::String;
  }
  void emplace_object(std::vector<LiteralEntry>&& entries);
  // The same for a builder that already knows the summary: no entry holds a
  // Conditional and the deepest entry's depth is `deepest`.
  inline void emplace_plain_object(std::vector<LiteralEntry>&& entries, uint32_t deepest);
  // The same with the entries in a block that every object of one tree
  // shares (one allocation for the tree, not one per object). The tree's
  // outermost value then takes the block over with `adopt_block`; readers see
  // no difference, and anything that changes the entries first makes the
  // tree own its entries again.
  void emplace_block_object(std::span<LiteralEntry> entries, uint32_t deepest) {
    if (kind_ != Kind::Null) destroy();
    block_ = BlockEntries{entries.data(), static_cast<uint32_t>(entries.size()), 0, nullptr, 0};
    kind_ = Kind::Object;
    in_block_ = true;
    depth_ = deepest == UINT32_MAX ? deepest : deepest + 1;
    has_conditional_ = false;
  }
  void adopt_block(LiteralEntryBlock&& block) noexcept;

  LiteralValue(const LiteralValue& other);
  LiteralValue(LiteralValue&& other) noexcept : kind_(Kind::Null) { take_onto_null(other); }
  LiteralValue& operator=(const LiteralValue& other);
  LiteralValue& operator=(LiteralValue&& other) noexcept {
    // Onto Null, as values are built in place, there is nothing to tear down.
    if (kind_ == Kind::Null && this != &other) {
      take_onto_null(other);
      return *this;
    }
    return move_assign(other);
  }
  // Numbers, booleans, Null (every moved-from value), short texts and the
  // inner objects of a block own nothing: most of a style tree goes without
  // a call.
  ~LiteralValue() {
    if (owns_storage()) destroy();
  }

  Kind kind() const { return kind_; }
  bool is_string() const { return kind_ == Kind::String; }
  bool is_token() const { return kind_ == Kind::TokenValue; }
  bool is_number() const { return kind_ == Kind::Number; }
  bool is_bool() const { return kind_ == Kind::Bool; }
  bool is_null() const { return kind_ == Kind::Null; }
  bool is_object() const { return kind_ == Kind::Object; }
  bool is_array() const { return kind_ == Kind::Array; }
  bool is_conditional() const { return kind_ == Kind::Conditional; }
  // An object, an array or a conditional: a value that holds others.
  bool is_container() const { return kind_ >= Kind::Object; }

  // Accessors answer for their own kind and give an empty text, 0, false or
  // an empty list for any other, so a wrong guess cannot crash.
  // Inline: every walker reads these once per element.
  std::string_view as_string() const {  // String only
    if (kind_ != Kind::String) return {};
    return text_size_ != kLongText ? std::string_view(inline_text_, text_size_) : std::string_view(str_);
  }
  // The JavaScript string of a String or a TokenValue (its `value`).
  std::optional<std::string_view> string_text() const {
    if (kind_ == Kind::String) return as_string();
    if (kind_ == Kind::TokenValue) return token_value();
    return std::nullopt;
  }
  std::string_view token_path() const {
    if (kind_ != Kind::TokenValue) return {};
    return std::string_view(tok_.bytes.get(), tok_.path_size);
  }
  std::string_view token_value() const {
    if (kind_ != Kind::TokenValue) return {};
    return std::string_view(tok_.bytes.get() + tok_.path_size, tok_.value_size);
  }
  double as_number() const { return kind_ == Kind::Number ? num_ : 0; }
  bool as_bool() const { return kind_ == Kind::Bool && bool_; }
  std::span<const LiteralEntry> entries() const;   // Object
  std::span<const LiteralValue> items() const {    // Array
    if (kind_ != Kind::Array) return {};
    return items_;
  }
  std::span<const LiteralValue> branches() const {  // Conditional
    if (kind_ != Kind::Conditional) return {};
    return items_;
  }
  // The value of the first entry named `key` of an Object, without a copy.
  const LiteralValue* find(std::string_view key) const;

  // Moves the contents out and leaves Null behind.
  std::vector<LiteralEntry> take_entries() &&;
  std::vector<LiteralValue> take_items() &&;  // Array items or Conditional branches

  // 0 for a scalar; one more than the deepest element for a container (an
  // empty one is 1). A value deeper than kMaxNestingDepth is not static.
  uint32_t depth() const { return depth_; }
  bool has_conditional() const { return has_conditional_; }

 private:
  friend struct LiteralAccess;
  struct TokenText {
    std::unique_ptr<char[]> bytes;  // path, then value
    size_t path_size;
    size_t value_size;
  };

  // Entries of an object that live in a shared block; `block` is set only in
  // the value that owns the block (room for `capacity`, the first `used`
  // constructed).
  struct BlockEntries {
    LiteralEntry* data;
    uint32_t size;
    uint32_t used;
    LiteralEntry* block;
    uint32_t capacity;
  };

  // A longer text is a std::string, told by kLongText in `text_size_`.
  static constexpr size_t kInlineText = 15;
  static constexpr uint8_t kLongText = 0xff;

  // A short text in place, copied without a library call.
  void set_inline_text(const char* p, size_t n) {
    copy_short(inline_text_, p, n);
    text_size_ = static_cast<uint8_t>(n);
  }
  void emplace_long_text(std::string_view text);
  // Numbers, booleans, Null and short texts are their bytes alone: moving
  // one needs no call.
  bool is_plain_bytes() const {
    return kind_ == Kind::String ? text_size_ != kLongText : kind_ >= Kind::Number && kind_ <= Kind::Null;
  }
  // Onto Null, whose summary is already a scalar's; leaves Null behind. Only
  // the bytes in use are read.
  void take_plain(LiteralValue& other) {
    if (other.kind_ == Kind::String) {
      set_inline_text(other.inline_text_, other.text_size_);
    } else if (other.kind_ == Kind::Number) {
      num_ = other.num_;
    } else if (other.kind_ == Kind::Bool) {
      bool_ = other.bool_;
    }
    kind_ = other.kind_;
    other.kind_ = Kind::Null;
  }
  // Onto Null: the plain bytes inline, the rest through the general move.
  void take_onto_null(LiteralValue& other) noexcept {
    if (other.is_plain_bytes()) {
      take_plain(other);
    } else {
      move_from(other);
    }
  }
  // Whether an Object's teardown frees anything: entries of its own, or the
  // block of its whole tree.
  bool owns_entries() const { return !in_block_ || block_.block != nullptr; }
  // Whether tearing the value down frees anything: a long text, a token's
  // bytes, or an Object's or a list's own storage.
  bool owns_storage() const {
    return kind_ == Kind::String ? text_size_ == kLongText
                                 : kind_ == Kind::TokenValue || (kind_ > Kind::Null && owns_entries());
  }

  static LiteralValue list(Kind kind, std::vector<LiteralValue> items);
  std::vector<LiteralEntry>& owned_entries();
  void destroy() noexcept;
  void move_from(LiteralValue& other) noexcept;
  LiteralValue& move_assign(LiteralValue& other) noexcept;
  void recompute_summary();

  union {
    char inline_text_[kInlineText];  // a String of at most kInlineText bytes
    std::string str_;                // a longer String
    TokenText tok_;
    double num_;
    bool bool_;
    std::vector<LiteralEntry> entries_;
    std::vector<LiteralValue> items_;  // Array and Conditional
    BlockEntries block_;               // an Object whose `in_block_` is set
  };
  uint32_t depth_ = 0;
  Kind kind_;
  bool has_conditional_ = false;
  bool in_block_ = false;
  uint8_t text_size_ = 0;  // String only: its size, or kLongText
};

struct LiteralEntry {
  std::string key;
  LiteralValue value;
};

// Below LiteralEntry: moving the vector needs the complete type.
inline void LiteralValue::emplace_plain_object(std::vector<LiteralEntry>&& entries, uint32_t deepest) {
  if (kind_ != Kind::Null) destroy();
  new (&entries_) std::vector<LiteralEntry>(std::move(entries));
  kind_ = Kind::Object;
  depth_ = deepest == UINT32_MAX ? deepest : deepest + 1;
  has_conditional_ = false;
}

inline std::span<const LiteralEntry> LiteralValue::entries() const {
  if (kind_ != Kind::Object) return {};
  if (in_block_) return {block_.data, block_.size};
  return entries_;
}

// Room for the entries of every object of one tree, made at once and handed
// out in order. Every entry handed out starts as an empty key and Null; what
// no value takes over is torn down with the block.
class LiteralEntryBlock {
 public:
  explicit LiteralEntryBlock(size_t capacity);  // at most UINT32_MAX
  LiteralEntryBlock(const LiteralEntryBlock&) = delete;
  LiteralEntryBlock& operator=(const LiteralEntryBlock&) = delete;
  ~LiteralEntryBlock();

  // How many entries are still to be handed out.
  size_t room() const { return capacity_ - used_; }
  // The next `count` entries; the caller keeps within the capacity.
  std::span<LiteralEntry> take(size_t count) {
    LiteralEntry* at = data_ + used_;
    std::uninitialized_value_construct_n(at, count);
    used_ += static_cast<uint32_t>(count);
    return {at, count};
  }
  // The next `count` entries as raw room, already counted as taken: the
  // caller constructs every one before the block is destroyed or adopted.
  LiteralEntry* take_unbuilt(size_t count) {
    LiteralEntry* at = data_ + used_;
    used_ += static_cast<uint32_t>(count);
    return at;
  }

 private:
  friend class LiteralValue;
  LiteralEntry* data_ = nullptr;
  uint32_t capacity_ = 0;
  uint32_t used_ = 0;
};

// Deep copy (the same as the copy constructor).
LiteralValue literal_value_clone(const LiteralValue& value);

// Structural equality: same kind, same texts, IEEE number equality (NaN
// equals nothing, 0 equals -0), entries and elements equal in order. A String
// never equals a TokenValue.
bool literal_value_eq(const LiteralValue& a, const LiteralValue& b);

// The same relation with numbers compared by `numbers_equal`; never recurses
// on the native stack.
bool literal_value_eq(const LiteralValue& a, const LiteralValue& b, bool (*numbers_equal)(double, double));

// Joins the results of two branches: the present one, a when both are equal,
// else Conditional[a, b] (operands not flattened). Absent when both are, or
// when the join would nest deeper than kMaxNestingDepth (not static).
std::optional<LiteralValue> merge_alternatives(std::optional<LiteralValue> a, std::optional<LiteralValue> b);

// A copy of an Object's first entry named `key`, or of an Array element at a
// canonical decimal index ("+1" and "01" count; "-0", "1.0", " 1" do not).
// Every other kind, String included, has no static properties here.
std::optional<LiteralValue> get_property(const LiteralValue& value, std::string_view key);

// The leaves of nested Conditionals in branch order (the value itself when it
// is not one); pointers into `value`, nothing copied.
std::vector<const LiteralValue*> flatten_alternatives(const LiteralValue& value);

// The leaves that "??" (nullish set: not Null) or "||" (truthy) could yield
// when the left operand's test is undecided.
std::vector<const LiteralValue*> literal_filter_alternatives(const LiteralValue& value, bool nullish);

bool literal_has_conditional(const LiteralValue& value);
// Null (which stands for undefined too), or a choice one of whose
// alternatives may be.
bool literal_may_be_null(const LiteralValue& value);
bool literal_entry_has_conditional(const LiteralEntry& entry);

// JavaScript ToBoolean, and the test of "??". A Conditional answers when all
// its branches agree, else (or when it has none) Undecided.
Tristate truthiness(const LiteralValue& value);
Tristate is_nullish(const LiteralValue& value);

// JavaScript ToString where it is static (numbers by number_to_string);
// absent for objects, arrays and conditionals.
std::optional<std::string> to_js_string(const LiteralValue& value);
// The same for strings, tokens and numbers only.
std::optional<std::string> literal_scalar_to_string(const LiteralValue& value);

// JavaScript ToNumber where it is static. Texts are trimmed of Unicode white
// space (not U+FEFF); the empty text is 0; otherwise the whole text must be a
// decimal number or inf, infinity or nan in any case. Anything else (0x10,
// 12px) is absent rather than NaN.
std::optional<double> to_number(const LiteralValue& value);

// Splits a value at its first Conditional (depth first, in entry order): one
// copy of the whole value per leaf of that Conditional. Absent when the value
// holds none; an empty Conditional there gives an empty list.
std::optional<std::vector<LiteralValue>> expand_combinations(const LiteralValue& value);

// Replaces the value of the entry named `key` in place, or appends the entry.
void literal_object_insert(std::vector<LiteralEntry>& entries, std::string key, LiteralValue value);
// Adds `value` as a further alternative of the entry named `key` (one flat
// Conditional of the old and new branches), or appends the entry.
void literal_object_insert_alternative(std::vector<LiteralEntry>& entries, std::string key, LiteralValue value);
// The same on an Object value, keeping its depth and summary exact; a value
// of any other kind is left unchanged.
void literal_object_insert(LiteralValue& object, std::string key, LiteralValue value);
void literal_object_insert_alternative(LiteralValue& object, std::string key, LiteralValue value);

// Every JSON value converts: integers become the nearest double, objects keep
// their member order. The two names are one conversion.
LiteralValue literal_from_json_value(const Json& json);
LiteralValue literal_from_json_ref(const Json& json);

// Integral numbers up to 2^53 as JSON integers (-0 as 0), other finite
// numbers as floats, NaN and the infinities as null; a token as its value;
// a Conditional as {"kind": "conditional", "branches": [...]}. A key that
// occurs twice keeps its first place and takes the later value.
Json literal_to_json_value(const LiteralValue& value);

}  // namespace korvo::literal
