// Bounds shared by every walker over input-shaped data (syntax trees, JSON,
// static values, selectors, templates): past them the answer is "not static"
// or a diagnostic, never a native stack overflow that kills the Node process.
#pragma once

#include <cstdint>

namespace korvo {

// One nesting bound for the whole system. Real code and configurations stay far
// below it; each level may cost a few recursive frames, so at this depth the
// deepest walk still uses well under a megabyte of stack.
inline constexpr uint32_t kMaxNestingDepth = 1000;

// Counts one level of nesting for the lifetime of the guard.
class DepthGuard {
 public:
  explicit DepthGuard(uint32_t& depth) : depth_(depth) { ++depth_; }
  ~DepthGuard() { --depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  bool exceeded() const { return depth_ > kMaxNestingDepth; }

 private:
  uint32_t& depth_;
};

}  // namespace korvo
