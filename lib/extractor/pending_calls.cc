// Placeholder answer of the template unit until it lands: no template usages.
#include "lib/extractor/later_stages.h"

namespace korvo::extractor {

std::vector<ExtractedJsx> extract_templates(const TemplateStageInput&) { return {}; }

}  // namespace korvo::extractor
