// A compact text form of a syntax tree, for tests and debugging.
#pragma once

#include <string>

#include "lib/js/ast.h"

namespace korvo::js {

// `(Kind attributes children...)` for the node and everything below it; with
// `spans`, every node also shows its [start,end).
std::string dump(const Node* node, bool spans = false);

}  // namespace korvo::js
