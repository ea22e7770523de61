/*
 * Writes CSS through one set of open, write and close calls, either straight to text (native) or
 * as a list of operations (record). Native mode appends to text_ and needs only a depth for
 * indentation. Record mode keeps a stack of frames: opening a rule or at-rule pushes one, and
 * closing pops it and appends it as an operation to the frame below. Misuse in record mode is
 * stored as a fault and surfaces only in the final result, so the calls in between report nothing.
 */
#include "lib/stylesheet/writer.h"

#include "lib/stylesheet/css_syntax.h"

namespace korvo::stylesheet {
namespace {

// These texts reach the caller as the error of finish() or into_ops().
constexpr std::string_view kOutsideOps = "sheet op outside ops frame";
constexpr std::string_view kRuleMismatch = "rule frame mismatch";
constexpr std::string_view kAtRuleMismatch = "at-rule frame mismatch";
constexpr std::string_view kRootNotOps = "root record frame must be Ops";
constexpr std::string_view kNativeHasNoOps = "native writer has no ops; use finish()";
constexpr std::string_view kRecordNeedsOps = "record-mode writer must finish via into_ops()";

}  // namespace

SheetWriter SheetWriter::native(bool minify, size_t reserve_bytes) {
  SheetWriter w(WriterMode::Native, minify);
  w.text_.reserve(reserve_bytes);
  return w;
}

SheetWriter SheetWriter::record(bool minify) {
  SheetWriter w(WriterMode::Record, minify);
  // The root frame collects the top-level operations. The close calls require two frames, so they
  // never pop it.
  w.frames_.emplace_back();
  return w;
}

// Keeps the first fault, because later ones may only follow from it.
void SheetWriter::fault(std::string_view message) {
  if (!fault_) fault_ = std::string(message);
}

// A rule frame holds declarations only, so nothing else may be added while one is on top. Callers
// must test for null.
std::vector<SheetOp>* SheetWriter::ops_target() {
  if (frames_.empty() || frames_.back().rule) {
    fault(kOutsideOps);
    return nullptr;
  }
  return &frames_.back().ops;
}

// The result may view scratch_, so it has to be used or copied before the next call.
inline std::string_view SheetWriter::sheet_text(std::string_view text) {
  return may_need_sheet_escapes(text) ? escape_for_sheet(text, scratch_) : text;
}

void SheetWriter::indent() {
  if (minify_) return;
  text_.append(2 * depth_, ' ');
}

void SheetWriter::open_native(std::string_view head) {
  indent();
  text_ += sheet_text(head);
  text_ += minify_ ? "{" : " {\n";
  ++depth_;
}

// The depth drops before indenting so that the brace lines up with its head; the test keeps a
// surplus close from taking it below zero.
void SheetWriter::close_native() {
  if (depth_ > 0) --depth_;
  if (!minify_ && depth_ > 0) indent();
  text_ += minify_ ? "}" : "}\n";
}

void SheetWriter::write_raw(std::string_view text) {
  if (mode_ == WriterMode::Native) {
    text_ += text;
  } else if (auto* ops = ops_target()) {
    ops->push_back(SheetOp{TextOp{std::string(text)}});
  }
}

// An empty value drops the whole declaration. Otherwise color and red give "color: red;" on its
// own line, or "color:red;" when minified.
void SheetWriter::write_declaration(std::string_view property, std::string_view value, bool important) {
  if (value.empty()) return;
  value = sheet_text(value);
  if (mode_ == WriterMode::Record) {
    if (frames_.empty()) return fault(kOutsideOps);
    Declaration d{std::string(property), std::string(value), important};
    Frame& top = frames_.back();
    // Inside a rule the declaration joins that rule; directly in an at-rule or at the root it
    // becomes an operation of its own.
    if (top.rule) {
      top.declarations.push_back(std::move(d));
    } else {
      top.ops.push_back(SheetOp{DeclarationOp{std::move(d)}});
    }
    return;
  }
  indent();
  text_ += property;
  text_ += minify_ ? ":" : ": ";
  text_ += value;
  if (important) text_ += " !important";
  text_ += minify_ ? ";" : ";\n";
}

void SheetWriter::open_rule(std::string_view selector) {
  if (mode_ == WriterMode::Native) return open_native(selector);
  Frame frame;
  frame.rule = true;
  frame.selector = std::string(sheet_text(selector));
  frames_.push_back(std::move(frame));
}

void SheetWriter::close_rule() {
  if (mode_ == WriterMode::Native) return close_native();
  if (frames_.size() < 2 || !frames_.back().rule) return fault(kRuleMismatch);
  Frame frame = std::move(frames_.back());
  frames_.pop_back();
  // The parent is checked only after the pop. If it is itself a rule, a fault is recorded and the
  // closed rule is discarded.
  if (auto* ops = ops_target()) {
    ops->push_back(SheetOp{RuleOp{std::move(frame.selector), std::move(frame.declarations)}});
  }
}

void SheetWriter::open_at_rule(std::string_view prelude) {
  if (mode_ == WriterMode::Native) return open_native(prelude);
  Frame frame;
  frame.selector = std::string(sheet_text(prelude));
  frames_.push_back(std::move(frame));
}

void SheetWriter::close_at_rule() {
  if (mode_ == WriterMode::Native) return close_native();
  if (frames_.size() < 2 || frames_.back().rule) return fault(kAtRuleMismatch);
  Frame frame = std::move(frames_.back());
  frames_.pop_back();
  if (auto* ops = ops_target()) {
    ops->push_back(SheetOp{AtRuleOp{std::move(frame.selector), std::move(frame.ops)}});
  }
}

// Record mode opens no frame for a layer. It emits start and end markers, and whatever is written
// between them lands in the same list.
void SheetWriter::open_layer(std::string_view name) {
  if (mode_ == WriterMode::Native) {
    std::string head = "@layer ";
    head += name;
    return open_native(head);
  }
  if (auto* ops = ops_target()) ops->push_back(SheetOp{LayerStartOp{std::string(name)}});
}

void SheetWriter::close_layer() {
  if (mode_ == WriterMode::Native) return close_native();
  if (auto* ops = ops_target()) ops->push_back(SheetOp{LayerEndOp{}});
}

void SheetWriter::write_rule(std::string_view selector, std::span<const Declaration> declarations) {
  open_rule(selector);
  for (const Declaration& d : declarations) write_declaration(d.property, d.value, d.important);
  close_rule();
}

// Renders a rule as if it stood at the given depth. head_size is where the body starts: ".a" at
// depth 0, not minified, opens with ".a {" and a newline, so it is 5. The text after that holds
// the declarations and the closing brace.
std::string SheetWriter::rule_text_at(uint64_t depth, bool minify, std::string_view selector,
                                      std::span<const Declaration> declarations, size_t& head_size) {
  SheetWriter rule(WriterMode::Native, minify);
  rule.depth_ = depth;
  rule.open_native(selector);
  head_size = rule.text_.size();
  for (const Declaration& d : declarations) rule.write_declaration(d.property, d.value, d.important);
  rule.close_native();
  return std::move(rule.text_);
}

// Works on the text directly, so it suits native mode only. The body must bring its own closing
// brace and match the current depth and minify setting; only the depth is restored here.
void SheetWriter::write_rule_body(std::string_view selector, std::string_view body) {
  open_native(selector);
  text_ += body;
  --depth_;
}

void SheetWriter::write_plain_rule(std::string_view selector, std::span<const DeclarationPair> pairs) {
  open_rule(selector);
  for (const auto& [property, value] : pairs) write_declaration(property, value, false);
  close_rule();
}

void SheetWriter::write_nested_at_rules(std::span<const std::string> preludes, std::string_view selector,
                                        std::span<const DeclarationPair> pairs) {
  write_nested(preludes, [&] { write_plain_rule(selector, pairs); });
}

void SheetWriter::write_nested_at_rules(std::span<const std::string> preludes, std::string_view selector,
                                        std::span<const Declaration> declarations) {
  write_nested(preludes, [&] { write_rule(selector, declarations); });
}

Result<std::string> SheetWriter::finish() && {
  if (mode_ != WriterMode::Native) return Error(std::string(kRecordNeedsOps));
  if (fault_) return Error(*fault_);
  return std::move(text_);
}

// The stored fault is reported before the frame check, so the first cause is seen. A rule or
// at-rule left open leaves more than one frame and fails too.
Result<std::vector<SheetOp>> SheetWriter::into_ops() && {
  if (mode_ != WriterMode::Record) return Error(std::string(kNativeHasNoOps));
  if (fault_) return Error(*fault_);
  if (frames_.size() != 1 || frames_.back().rule) return Error(std::string(kRootNotOps));
  return std::move(frames_.back().ops);
}

}  // namespace korvo::stylesheet
