// The JSON forms of the two inspection answers, the report of one source text
// and the usage requirements of a set of texts, with the diagnostic writer
// they share, and the reading of the usage sources from JSON.
#pragma once

#include <string>
#include <vector>

#include "lib/compiler/css_services.h"
#include "lib/compiler/inspection.h"
#include "lib/shared/diagnostic.h"
#include "lib/shared/json.h"
#include "lib/shared/result.h"

namespace korvo::compiler {

// One object per diagnostic: code, message, severity, then file, category,
// span, location, labels and help when set; every label has its message,
// span and location, null when missing.
Json diagnostics_json(const Diagnostics& diagnostics);

// {usages, diagnostics, calls, jsx, tokenRefs, componentEntries,
// styleEntries, dynamicValues}.
Json inspection_report_json(const InspectionReport& report);

// {requirements: [{kind, name, reasons}], diagnostics}.
Json usage_requirements_json(const UsageRequirements& requirements);

struct UsageSource {
  std::string path;
  std::string source;
};

// An array of {path, source} objects (other keys ignored) or [path, source]
// pairs; the error is the JSON reader's text.
Result<std::vector<UsageSource>> read_usage_sources(Json value);

}  // namespace korvo::compiler
