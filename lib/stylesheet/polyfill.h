// The cascade-layer polyfill: a recorded sheet printed without "@layer", its layer
// order carried by ":not(#\#...)" suffixes that raise the specificity of later
// layers; and finish_sheet, which ends every sheet in either mode.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/shared/diagnostic.h"
#include "lib/stylesheet/layers.h"
#include "lib/stylesheet/writer.h"

namespace korvo::stylesheet {

// Real selectors hold one or two IDs; every ID counted multiplies the suffix of every
// rule of the sheet, so the count that feeds the multiplier stops here.
inline constexpr uint32_t kMaxPolyfillIds = 8;
// No rule gets more escaped IDs than this, whatever the layer count.
inline constexpr uint32_t kMaxPolyfillSuffix = 4096;
inline constexpr std::string_view kPolyfillIdsCapped = "polyfill_selector_ids_capped";

// The largest ID count of the comma-separated selectors (arguments of :is, :not,
// :has, :host, ::slotted and "nth-child(... of S)" included).
uint32_t selector_id_count(std::string_view selectors);

struct PolyfillAnalysis {
  std::vector<std::vector<std::string>> layer_paths;
  uint32_t largest_ids = 0;
};
PolyfillAnalysis analyze_polyfill_ops(std::span<const SheetOp> ops);

// The table of a recorded sheet: layer paths numbered lowest precedence first.
LayerOrderTable build_layer_order(const PolyfillAnalysis& analysis, const LayerNames& names, Diagnostics& diagnostics);
std::optional<uint32_t> layer_rank(const LayerOrderTable& table, std::span<const std::string> path);

// The selectors with ":not(" + n × "#\#" + ")" after the first compound of each
// (before a pseudo-element when that comes first).
std::string polyfill_specificity_suffix(std::string_view selectors, uint32_t n);

struct PolyfillPrint {
  LayerRanges ranges;
  std::string css;
};
PolyfillPrint print_polyfilled_ops(std::span<const SheetOp> ops, const LayerOrderTable& table, const LayerNames& names,
                                   bool minify);

// Ends a sheet: the text of a Native writer, or the recorded ops printed with the
// polyfill. A broken writer invariant becomes an error diagnostic, never an abort.
SheetOutput finish_sheet(SheetWriter&& writer, bool polyfill, const LayerNames& names, bool minify, LayerRanges ranges,
                         Diagnostics diagnostics);

}  // namespace korvo::stylesheet
