// Placeholder answers of the factory-component and template units until they
// land: no factory components, no template usages.
#include "lib/extractor/later_stages.h"

namespace korvo::extractor {

FactoryComponentTable collect_factory_components(std::span<js::Node* const>, const ExtractState&) { return {}; }
std::vector<ExtractedJsx> extract_templates(const TemplateStageInput&) { return {}; }

}  // namespace korvo::extractor
