// The operations of the scope, evaluation, style-call and template units that
// the driver and the JSX stage call, gathered in one include.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_set.h"
#include "lib/extractor/extract.h"
#include "lib/extractor/factory_component.h"
#include "lib/extractor/arg_shapes.h"
#include "lib/extractor/call_bindings.h"
#include "lib/extractor/evaluate.h"
#include "lib/extractor/property_sites.h"
#include "lib/extractor/scope.h"
#include "lib/extractor/style_calls.h"
#include "lib/extractor/template_styles.h"
#include "lib/extractor/value_tree.h"
#include "lib/js/ast.h"
