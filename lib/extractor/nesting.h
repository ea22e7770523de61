// The nesting bound of static evaluation: the level count shared with the
// parser, and a watch on the native stack, since the frames of one level grow
// several times over in instrumented builds and on other compilers.
#pragma once

#include <cstdint>

#include "lib/shared/limits.h"

namespace korvo::extractor {

// Native stack that evaluation may use below the outermost walker of a
// thread: within what a Node worker thread has, and far above what 1000
// levels take in a release build.
inline constexpr uintptr_t kEvalStackBudget = uintptr_t{2} << 20;

// Marks where a thread's outermost walk began, for the stack watch.
class StackAnchor {
 public:
  StackAnchor() {
    if (active_++ == 0) base_ = here();
  }
  ~StackAnchor() { --active_; }
  StackAnchor(const StackAnchor&) = delete;
  StackAnchor& operator=(const StackAnchor&) = delete;

  // More of the budget used than there is. A frame above the anchor (the
  // frames of the anchor's own constructor can be the deeper ones in an
  // unoptimised build) has used none of it.
  static bool stack_low() {
    if (active_ == 0) return false;
    const uintptr_t now = here();
    return base_ > now && base_ - now > kEvalStackBudget;
  }

 private:
  static uintptr_t here() { return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)); }

  static inline thread_local uintptr_t base_ = 0;
  static inline thread_local uint32_t active_ = 0;
};

// Walks this thread cut short at the bound so far: a computation that finds
// the count changed across it lost part of its value there.
inline thread_local uint64_t nesting_cuts = 0;

// One level of a walk that shares its count with the walks it re-enters.
class NestingGuard {
 public:
  explicit NestingGuard(uint32_t& depth) : depth_(depth) {}
  bool exceeded() const {
    if (!depth_.exceeded() && !StackAnchor::stack_low()) return false;
    ++nesting_cuts;
    return true;
  }

 private:
  StackAnchor anchor_;
  DepthGuard depth_;
};

// The same test for walks that pass their level down as a number.
inline bool past_nesting_bound(uint32_t depth) {
  if (depth <= kMaxNestingDepth && !StackAnchor::stack_low()) return false;
  ++nesting_cuts;
  return true;
}

}  // namespace korvo::extractor
