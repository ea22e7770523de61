// A file entry's atoms: owned while the entry is made, then, once the entry
// is stored, references into the project's atom index, which holds each
// distinct atom once. Most atoms recur in many files, and a stored file's own
// copies were most of the memory a big project keeps.
#pragma once

#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

#include "lib/encoder/atom.h"

namespace korvo::project {

class FileAtoms {
 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = encoder::Atom;
    using difference_type = std::ptrdiff_t;
    using pointer = const encoder::Atom*;
    using reference = const encoder::Atom&;

    const_iterator() = default;
    reference operator*() const { return shared_ ? **ref_ : *owned_; }
    pointer operator->() const { return &**this; }
    const_iterator& operator++() {
      if (shared_) {
        ++ref_;
      } else {
        ++owned_;
      }
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.shared_ ? a.ref_ == b.ref_ : a.owned_ == b.owned_;
    }

   private:
    friend class FileAtoms;
    explicit const_iterator(const encoder::Atom* const* ref) : ref_(ref), shared_(true) {}
    explicit const_iterator(encoder::AtomSet::const_iterator owned) : owned_(owned) {}

    const encoder::Atom* const* ref_ = nullptr;
    encoder::AtomSet::const_iterator owned_{};
    bool shared_ = false;
  };

  FileAtoms() = default;
  FileAtoms(encoder::AtomSet owned) : owned_(std::move(owned)) {}  // NOLINT: an entry is made from its set
  // A copy owns its atoms: references name another project's index.
  FileAtoms(const FileAtoms& other) : owned_(other.begin(), other.end()) {}
  FileAtoms& operator=(const FileAtoms& other) {
    if (this != &other) *this = other.copy();
    return *this;
  }
  FileAtoms(FileAtoms&&) = default;
  FileAtoms& operator=(FileAtoms&&) = default;
  FileAtoms& operator=(encoder::AtomSet owned) {
    owned_ = std::move(owned);
    refs_.clear();
    shared_ = false;
    return *this;
  }

  const_iterator begin() const { return shared_ ? const_iterator(refs_.data()) : const_iterator(owned_.begin()); }
  const_iterator end() const {
    return shared_ ? const_iterator(refs_.data() + refs_.size()) : const_iterator(owned_.end());
  }
  size_t size() const { return shared_ ? refs_.size() : owned_.size(); }
  bool empty() const { return size() == 0; }

  // Whether the atoms are references into an index (the entry is stored).
  bool shared() const { return shared_; }
  const std::vector<const encoder::Atom*>& refs() const { return refs_; }
  // From now on the atoms are these references; the owned copies are
  // handed back, for the caller to free where it suits.
  encoder::AtomSet share(std::vector<const encoder::Atom*> refs) {
    refs_ = std::move(refs);
    shared_ = true;
    return std::exchange(owned_, encoder::AtomSet());
  }
  // One more reference, to an atom not among them yet.
  void add_shared(const encoder::Atom* atom) { refs_.push_back(atom); }
  // Forgets every atom: references die with the index entries they name.
  void clear() {
    refs_ = {};
    owned_ = encoder::AtomSet();
    shared_ = false;
  }
  // The atoms as a set of their own, for callers outside the store.
  encoder::AtomSet copy() const { return encoder::AtomSet(begin(), end()); }

 private:
  encoder::AtomSet owned_;
  std::vector<const encoder::Atom*> refs_;
  bool shared_ = false;
};

}  // namespace korvo::project
