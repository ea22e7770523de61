// The normalisation of a static leaf into an atom value, seen through views
// into the leaf or into reusable scratch buffers, so that the atom walk can
// look an atom up before it builds one.
#pragma once

#include <string>
#include <string_view>

#include "lib/encoder/atom.h"
#include "lib/literal/literal_value.h"

namespace korvo::encoder {

// Buffers reused across leaves; the views of an AtomValueView may point here.
struct LeafScratch {
  std::string collapsed;
  std::string number;
};

struct AtomValueView {
  AtomValueKind kind = AtomValueKind::Null;
  std::string_view text;
  std::string_view path;
  bool flag = false;
  bool important = false;
};

// False when the leaf yields no atom. The views live as long as the leaf and
// until the scratch buffers are used again.
bool normalize_leaf(const literal::LiteralValue& leaf, LeafScratch& scratch, AtomValueView& out);

AtomValue to_atom_value(const AtomValueView& view);

}  // namespace korvo::encoder
