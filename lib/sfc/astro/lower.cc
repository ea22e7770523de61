/*
 * Turns a parsed Astro component into script text in which the kept code stays at its source
 * offsets. It starts from a blanked copy of the source, restores the frontmatter and each
 * expression in place, and writes brackets and commas over blanked bytes so that the template
 * reads as one array literal. Tag and attribute ranges and script bodies are collected on the same
 * walk and sorted into source order. A tree that exceeds the normal nesting limit is parsed and
 * lowered again on a thread with a larger stack.
 */
#include "lib/sfc/astro/lower.h"

#include <pthread.h>

#include <algorithm>
#include <exception>

#include "lib/sfc/astro/template.h"

namespace korvo::sfc {
namespace {

using astro::AstroTemplate;
using astro::AttributeValueKind;
using astro::MarkupPiece;
using astro::NodeId;
using astro::NodeKind;
using astro::TemplateExpression;
using astro::TemplateNode;

bool is_blank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
bool is_break(char c) { return c == '\n' || c == '\r'; }

// Good for a single run(), which moves the mask and the records out. It keeps a reference to the
// tree and a view of the source, so both must outlive it.
class MaskBuilder {
 public:
  MaskBuilder(std::string_view source, const AstroTemplate& tree)
      : s_(source), n_(source.size()), tree_(tree), mask_(blank_mask(source)) {}

  AstroLowering run() {
    AstroLowering out;
    bool opener = false;
    if (const auto& fm = tree_.frontmatter) {
      restore_range(mask_, s_, fm->code_start, fm->code_end);
      const size_t p = fm->code_end;
      size_t i = p;
      while (i > 0 && (s_[i - 1] == ' ' || s_[i - 1] == '\t')) --i;
      // The array must start a new statement, or code ending in "b" without a semicolon would
      // continue as "b[...]". After a line break "0;[" is written. When code shares the line, a
      // "0" would run into its last token, so ";[" is used, taking a blank before p if there is
      // one.
      if (i == 0 || is_break(s_[i - 1])) {
        mask_[p] = '0';
        mask_[p + 1] = ';';
        mask_[p + 2] = '[';
      } else if (i == p) {
        mask_[p] = ';';
        mask_[p + 1] = '[';
      } else {
        mask_[p - 1] = ';';
        mask_[p] = '[';
      }
      opener = true;
      out.frontmatter = AstroFrontmatterRange{saturate_u32(fm->code_start), saturate_u32(fm->code_end)};
    } else if (!tree_.nodes.empty()) {
      size_t q = tree_.node(tree_.nodes.front()).start;
      while (q < n_ && is_break(s_[q])) ++q;
      // Line breaks are skipped, not overwritten, to keep the line count. If nothing but breaks
      // remains there is no "[", and hence no "]" at the end.
      if (q < n_) {
        mask_[q] = '[';
        opener = true;
      }
    }
    lower_nodes(tree_.nodes);
    if (opener) mask_.push_back(']');
    // Markup inside an attribute is recorded before the element that owns it, so the walk does not
    // yield source order.
    std::stable_sort(elements_.begin(), elements_.end(), [](const AstroElementRecord& a, const AstroElementRecord& b) {
      return a.tag_start < b.tag_start;
    });
    std::stable_sort(chunks_.begin(), chunks_.end(),
                     [](const ScriptChunk& a, const ScriptChunk& b) { return a.start < b.start; });
    out.text = finish_mask(std::move(mask_));
    out.elements = std::move(elements_);
    out.script_chunks = std::move(chunks_);
    out.diagnostics = tree_.diagnostics;
    return out;
  }

 private:
  void lower_nodes(const std::vector<NodeId>& nodes) {
    for (NodeId id : nodes) {
      const TemplateNode& node = tree_.node(id);
      switch (node.kind) {
        case NodeKind::Element:
        case NodeKind::Script: lower_element(node); break;
        case NodeKind::Fragment: lower_nodes(node.children); break;
        case NodeKind::Expression: lower_expression(node.expression.start, node.expression.end, node.expression); break;
        case NodeKind::Spread:
          lower_expression(spread_start(node.expression.start), node.expression.end, node.expression);
          break;
        case NodeKind::Skip: break;
      }
    }
  }

  // A spread keeps its "..." so that it reads as a spread element of the array.
  size_t spread_start(size_t start) const {
    // For "{... a}" the value starts at 5; stepping back over the blank finds the dots at 1 to 3,
    // so 1 is returned.
    size_t b = std::min(start, n_);
    while (b > 0 && is_blank(s_[b - 1])) --b;
    if (b >= 3 && s_.substr(b - 3, 3) == "...") return b - 3;
    return start;
  }

  // Puts a comma on the nearest earlier non-blank source byte, usually the "{", if the mask is
  // blank there. The opening "[" is left alone, so "{a}{b}" without frontmatter becomes "[a ,b ]".
  void separator(size_t start) {
    size_t b = std::min(start, n_);
    while (b > 0 && is_blank(s_[b - 1])) --b;
    if (b > 0 && mask_[b - 1] == ' ') mask_[b - 1] = ',';
  }

  void lower_expression(size_t start, size_t end, const TemplateExpression& e) {
    separator(start);
    // Restoring comes first because it brings back raw markup too; lower_piece then blanks each
    // piece and rewrites it as a nested array.
    if (start < end && end <= n_) restore_range(mask_, s_, start, end);
    for (const MarkupPiece& piece : e.pieces) lower_piece(piece.node, tree_.node(piece.node).start, piece.end);
  }

  void lower_piece(NodeId id, size_t start, size_t end) {
    end = std::min(end, n_);
    if (start >= end) return;
    size_t first = start;
    while (first < end && is_break(s_[first])) ++first;
    size_t last = end;
    while (last > first && is_break(s_[last - 1])) --last;
    // The two brackets need two different bytes that are not line breaks; a shorter piece is left
    // as it is.
    if (first >= end || last == 0 || last - 1 <= first) return;
    --last;
    for (size_t i = start; i < end; ++i)
      if (!is_break(mask_[i])) mask_[i] = ' ';
    const TemplateNode& node = tree_.node(id);
    if (node.kind == NodeKind::Fragment) {
      lower_nodes(node.children);
    } else {
      lower_element(node);
    }
    // Written after the contents so that the brackets win over anything placed on these bytes.
    // "<a>{x}</a>" becomes "[  ,x    ]"; the leading comma is just an empty array slot.
    mask_[first] = '[';
    mask_[last] = ']';
  }

  void lower_element(const TemplateNode& node) {
    AstroElementRecord record;
    for (const astro::TemplateAttribute& a : node.attributes) {
      AstroAttributeRecord r;
      r.named = a.named;
      r.name_start = saturate_u32(a.name_start);
      r.name_end = saturate_u32(a.name_end);
      size_t vs = 0, ve = 0;
      switch (a.kind) {
        case AttributeValueKind::None: r.kind = MdxAttributeKind::Boolean; break;
        case AttributeValueKind::Literal:
          r.kind = MdxAttributeKind::Quoted;
          // The recorded range leaves out the quotes: a quoted value at 10 to 15 is stored as 11
          // to 14.
          vs = a.quoted ? a.value_start + 1 : a.value_start;
          ve = a.quoted ? a.value_end - 1 : a.value_end;
          break;
        case AttributeValueKind::Expression:
          lower_expression(a.expression.start, a.expression.end, a.expression);
          r.kind = MdxAttributeKind::Expression;
          vs = a.expression.start;
          ve = a.expression.end;
          break;
        case AttributeValueKind::Markup: {
          const TemplateNode& markup = tree_.node(a.markup);
          // lower_piece writes only brackets, so the comma that separates this array from the
          // previous entry is added here.
          separator(markup.start);
          lower_piece(a.markup, markup.start, markup.end);
          r.kind = MdxAttributeKind::Expression;
          vs = markup.start;
          ve = markup.end;
          break;
        }
        case AttributeValueKind::Spread:
          // The dots are kept in the text, but the recorded value range below starts after them.
          lower_expression(spread_start(a.expression.start), a.expression.end, a.expression);
          r.kind = MdxAttributeKind::Spread;
          r.named = false;
          vs = a.expression.start;
          ve = a.expression.end;
          break;
        case AttributeValueKind::Empty: r.kind = MdxAttributeKind::Empty; break;
      }
      r.value_start = saturate_u32(vs);
      r.value_end = saturate_u32(ve);
      record.attributes.push_back(r);
    }
    // A node without a name gets no record, though its attributes have already been lowered into
    // the mask.
    if (node.name_start < node.name_end) {
      record.name_start = saturate_u32(node.name_start);
      record.name_end = saturate_u32(node.name_end);
      record.tag_start = saturate_u32(node.start);
      record.tag_end = saturate_u32(node.open_end);
      elements_.push_back(std::move(record));
    }
    // The body is passed on as a range only; nothing here restores it into the mask.
    if (node.kind == NodeKind::Script) chunks_.push_back({saturate_u32(node.body_start), saturate_u32(node.body_end)});
    lower_nodes(node.children);
  }

  std::string_view s_;
  size_t n_;
  const AstroTemplate& tree_;
  SourceMask mask_;
  std::vector<AstroElementRecord> elements_;
  std::vector<ScriptChunk> chunks_;
};

AstroLowering lower_tree(std::string_view source, const AstroTemplate& tree) { return MaskBuilder(source, tree).run(); }

// The deep re-parse: parsed, lowered and freed on one thread with a large stack,
// since the tree's recursion is as deep as its nesting.
struct DeepJob {
  std::string_view source;
  std::optional<AstroLowering> result;
};

// An exception leaving a thread's start function would terminate the process, so it is caught and
// reported as an empty result. The tree is local to the try block, so its destructor also runs on
// the large stack.
void* run_deep_job(void* arg) {
  auto* job = static_cast<DeepJob*>(arg);
  try {
    AstroTemplate tree = astro::parse_astro_template(job->source, astro::kAstroDeepNestingLimit);
    job->result = lower_tree(job->source, tree);
  } catch (...) {
    job->result.reset();
  }
  return nullptr;
}

// 64 MiB, or 67,108,864 bytes.
constexpr size_t kDeepStackBytes = size_t{64} << 20;

std::optional<AstroLowering> lower_deep(std::string_view source) {
  // The thread writes through a pointer to this local, so the function must join before returning.
  DeepJob job{source, std::nullopt};
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return std::nullopt;
  pthread_t thread;
  const bool started =
      pthread_attr_setstacksize(&attr, kDeepStackBytes) == 0 && pthread_create(&thread, &attr, run_deep_job, &job) == 0;
  pthread_attr_destroy(&attr);
  if (!started) return std::nullopt;
  if (pthread_join(thread, nullptr) != 0) return std::nullopt;
  return std::move(job.result);
}

}  // namespace

// If the deep pass cannot start or fails, the result falls back to the tree from the first parse,
// so the caller still gets a lowering along with that tree's diagnostics.
AstroLowering lower_astro(std::string_view source) {
  AstroTemplate tree = astro::parse_astro_template(source, astro::kAstroNestingLimit);
  if (tree.depth_exceeded) {
    if (std::optional<AstroLowering> deep = lower_deep(source)) return std::move(*deep);
  }
  return lower_tree(source, tree);
}

}  // namespace korvo::sfc
