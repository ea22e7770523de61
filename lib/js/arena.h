// A bump allocator that holds one file's syntax tree and frees it as one block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>
#include <vector>

namespace korvo::js {

class Arena {
 public:
  Arena() = default;
  ~Arena();
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // Sizes are rounded up to kGrain and blocks start aligned, so the cursor is
  // always aligned enough for what the tree holds: nothing to align per call.
  [[gnu::always_inline]] void* allocate(size_t size, size_t align) {
    if (align > kGrain) [[unlikely]]
      return allocate_aligned(size, align);
    size = (size + kGrain - 1) & ~(kGrain - 1);
    char* p = cur_;
    if (size > static_cast<size_t>(end_ - p)) return allocate_slow(size, kGrain);
    cur_ = p + size;
    return p;
  }

  // Only trivially destructible objects live here: the arena never runs destructors.
  template <class T, class... Args>
  T* make(Args&&... args) {
    static_assert(std::is_trivially_destructible_v<T>);
    return new (allocate(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
  }

  template <class T>
  T* make_array(size_t n) {
    static_assert(std::is_trivially_destructible_v<T>);
    if (n == 0) return nullptr;
    return static_cast<T*>(allocate(sizeof(T) * n, alignof(T)));
  }

  std::string_view copy(std::string_view s) {
    if (s.empty()) return {};
    char* p = static_cast<char*>(allocate(s.size(), 1));
    std::memcpy(p, s.data(), s.size());
    return {p, s.size()};
  }

  // Bytes handed out so far, for memory measurements.
  size_t used() const { return used_ + static_cast<size_t>(cur_ - block_start_); }

 private:
  struct Block {
    char* data;
    size_t size;
  };
  static constexpr size_t kGrain = 8;
  void* allocate_slow(size_t size, size_t align);
  // For the rare type aligned past kGrain; keeps the cursor a multiple of kGrain.
  void* allocate_aligned(size_t size, size_t align);

  char* cur_ = nullptr;
  char* end_ = nullptr;
  char* block_start_ = nullptr;
  size_t used_ = 0;
  size_t next_block_ = 0;
  std::vector<Block> blocks_;
};

}  // namespace korvo::js
