// Where the properties of a style argument sit in the source, and where its
// value is not static: the site lists that file inspection reports.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/shared/diagnostic.h"

namespace korvo::extractor {

enum class SiteOwnerKind : uint8_t { StyleCall = 0, JsxUsage = 1 };

struct SiteOrigin {
  uint32_t owner_index = 0;  // the owner's place in its result list, saturated
  Span owner_span;
  SiteOwnerKind owner_kind = SiteOwnerKind::StyleCall;
};

enum class PropertySiteForm : uint8_t { Plain = 0, Computed = 1, Shorthand = 2, Method = 3 };

struct PropertySite {
  std::vector<std::string> path;  // keys from the argument's root, array indexes in decimal
  std::string key;
  SiteOrigin origin;
  Span span;
  Span key_span;
  std::optional<Span> value_span;
  PropertySiteForm form = PropertySiteForm::Plain;
};

enum class DynamicSiteKind : uint8_t {
  NotStatic = 0,
  PartlyKnown = 1,   // a static candidate that run time may override
  DynamicEntry = 2,  // a computed key without static text, a getter, setter or method
  NoValue = 3,       // an argument with no value at all
};

struct DynamicSite {
  std::vector<std::string> path;
  uint32_t start = 0;
  uint32_t end = 0;
  DynamicSiteKind kind = DynamicSiteKind::NotStatic;
};

// Inspection only: the sites that the call, JSX and template stages collect.
struct SiteCollector {
  std::vector<PropertySite> property_sites;
  std::vector<DynamicSite> dynamic_sites;
};

}  // namespace korvo::extractor
