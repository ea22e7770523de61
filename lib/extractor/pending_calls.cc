// Placeholder answers of the style-call and template units until they land:
// no calls, no factory components, no template usages.
#include "lib/extractor/later_stages.h"

namespace korvo::extractor {

void extract_style_calls(std::span<js::Node* const>, const ExtractState&, const LineIndex*, SiteCollector*, bool,
                         bool, CallStageOutput&) {}
FactoryComponentTable collect_factory_components(std::span<js::Node* const>, const ExtractState&) { return {}; }
std::vector<ExtractedJsx> extract_templates(const TemplateStageInput&) { return {}; }

}  // namespace korvo::extractor
