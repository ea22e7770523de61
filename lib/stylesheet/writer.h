// The one writer through which stylesheet CSS is written: Native mode appends text
// (pretty or minified) to one buffer; Record mode records the same writes as a tree
// of operations for the layer polyfill to analyse and print.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "lib/shared/diagnostic.h"
#include "lib/shared/result.h"
#include "lib/shared/text_map.h"
#include "lib/stylesheet/layers.h"

namespace korvo::stylesheet {

struct Declaration {
  std::string property;
  std::string value;
  bool important = false;
  bool operator==(const Declaration&) const = default;
};

// A (property, value) pair written without importance, such as a token variable.
using DeclarationPair = std::pair<std::string_view, std::string_view>;

struct SheetOp;

struct LayerStartOp {
  std::string name;
  bool operator==(const LayerStartOp&) const = default;
};
struct LayerEndOp {
  bool operator==(const LayerEndOp&) const = default;
};
struct RuleOp {
  std::string selector;
  std::vector<Declaration> declarations;
  bool operator==(const RuleOp&) const = default;
};
struct DeclarationOp {
  Declaration declaration;
  bool operator==(const DeclarationOp&) const = default;
};
struct AtRuleOp {
  std::string prelude;
  std::vector<SheetOp> children;
  bool operator==(const AtRuleOp&) const;
};
struct TextOp {
  std::string text;
  bool operator==(const TextOp&) const = default;
};

struct SheetOp {
  std::variant<LayerStartOp, LayerEndOp, RuleOp, DeclarationOp, AtRuleOp, TextOp> op;
  bool operator==(const SheetOp&) const = default;
};

inline bool AtRuleOp::operator==(const AtRuleOp& other) const {
  return prelude == other.prelude && children == other.children;
}

enum class WriterMode : uint8_t { Native, Record };

class SheetWriter {
 public:
  static SheetWriter native(bool minify, size_t reserve_bytes = 0);
  static SheetWriter record(bool minify);

  WriterMode mode() const { return mode_; }
  bool minify() const { return minify_; }
  uint64_t depth() const { return depth_; }
  // Bytes written so far (Native); the layer ranges are taken from it.
  size_t size() const { return text_.size(); }

  void write_raw(std::string_view text);
  // An empty value writes nothing in either mode.
  void write_declaration(std::string_view property, std::string_view value, bool important);

  // Blocks: a rule (selector head), an at-rule (prelude head) and a cascade layer.
  // Every open is closed by the matching close in the same caller.
  void open_rule(std::string_view selector);
  void close_rule();
  void open_at_rule(std::string_view prelude);
  void close_at_rule();
  void open_layer(std::string_view name);
  void close_layer();

  void write_rule(std::string_view selector, std::span<const Declaration> declarations);
  // Native only: the text write_rule prints at `depth`, with the size of its
  // head (the indent, the selector and the opening brace), so that a rule
  // written at the same depth again costs a copy (write_raw). Its body serves
  // another selector of equal declarations (write_rule_body).
  static std::string rule_text_at(uint64_t depth, bool minify, std::string_view selector,
                                  std::span<const Declaration> declarations, size_t& head_size);
  void write_rule_body(std::string_view selector, std::string_view body);
  // One rule with the pairs as normal declarations; an empty list still writes the block.
  void write_plain_rule(std::string_view selector, std::span<const DeclarationPair> pairs);
  // One at-rule block per prelude, outermost first, with the rule inside the innermost.
  void write_nested_at_rules(std::span<const std::string> preludes, std::string_view selector,
                             std::span<const DeclarationPair> pairs);
  void write_nested_at_rules(std::span<const std::string> preludes, std::string_view selector,
                             std::span<const Declaration> declarations);

  // Native only: the text. A broken writer invariant is an error, never an abort.
  Result<std::string> finish() &&;
  // Record only: the operations of the root frame.
  Result<std::vector<SheetOp>> into_ops() &&;

 private:
  struct Frame {
    bool rule = false;
    std::string selector;
    std::vector<SheetOp> ops;
    std::vector<Declaration> declarations;
  };

  SheetWriter(WriterMode mode, bool minify) : mode_(mode), minify_(minify) {}
  // The text as the sheet may hold it: no string ends early, and nothing ends a
  // <style> element the sheet is inlined in (escape_for_sheet).
  // Inlined: it runs for every selector and value, and most leave at its first test.
  [[gnu::always_inline]] inline std::string_view sheet_text(std::string_view text);
  void indent();
  void open_native(std::string_view head);
  void close_native();
  template <class Leaf>
  void write_nested(std::span<const std::string> preludes, Leaf&& leaf) {
    for (const std::string& prelude : preludes) open_at_rule(prelude);
    leaf();
    for (size_t i = 0; i < preludes.size(); ++i) close_at_rule();
  }
  // The top frame when it takes operations, else records the fault.
  std::vector<SheetOp>* ops_target();
  void fault(std::string_view message);

  WriterMode mode_;
  bool minify_;
  uint64_t depth_ = 0;
  std::string text_;
  std::vector<Frame> frames_;
  std::optional<std::string> fault_;
  std::string scratch_;  // the last text `sheet_text` rewrote
};

// Writes one cascade-layer block and returns its byte range: the text it spans in
// Native mode; (0, 0) in Record mode, where the polyfill printer finds the offsets.
template <class Body>
ByteRange write_layer_block(SheetWriter& writer, std::string_view name, Body&& body) {
  size_t start = writer.size();
  writer.open_layer(name);
  body();
  writer.close_layer();
  if (writer.mode() == WriterMode::Record) return ByteRange{};
  return ByteRange{start, writer.size()};
}

// Positions of the dotted layer paths for the polyfill: later layers rank higher.
struct LayerOrderTable {
  TextMap<uint32_t> positions;
  uint32_t multiplier = 1;  // largest ID count of any selector + 1, saturating
  uint32_t last = 0;        // largest position, 0 for an empty table
};

// A finished sheet.
struct SheetOutput {
  LayerRanges ranges;
  std::string css;
  Diagnostics diagnostics;
  std::optional<LayerOrderTable> layer_order;  // Record mode only
};

}  // namespace korvo::stylesheet
