// The text-keyed maps of the stylesheet writer.
#pragma once

#include "lib/shared/text_map.h"

namespace korvo::stylesheet {

using korvo::TextEq;
using korvo::TextHash;
using korvo::TextMap;

}  // namespace korvo::stylesheet
