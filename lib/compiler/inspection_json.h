// The JSON texts of the two inspection answers, the report of one source
// text and the usage requirements of a set of texts, and the reading of the
// usage sources from JSON.
#pragma once

#include <string>
#include <vector>

#include "lib/compiler/css_services.h"
#include "lib/compiler/inspection.h"
#include "lib/shared/diagnostic.h"
#include "lib/shared/json.h"
#include "lib/shared/result.h"

namespace korvo::compiler {

// The JSON texts, written directly: a report can hold tens of thousands of
// entries. Every diagnostic has its code, message and severity, then file,
// category, span, location, labels and help when set; every label has its
// message, span and location, null when missing.

// {usages, diagnostics, calls, jsx, tokenRefs, componentEntries,
// styleEntries, dynamicValues}.
std::string inspection_report_json(const InspectionReport& report);

// {requirements: [{kind, name, reasons}], diagnostics}.
std::string usage_requirements_json(const UsageRequirements& requirements);

struct UsageSource {
  std::string path;
  std::string source;
};

// An array of {path, source} objects (other keys ignored) or [path, source]
// pairs; the error is the JSON reader's text.
Result<std::vector<UsageSource>> read_usage_sources(Json value);

}  // namespace korvo::compiler
