// Per-thread reuse of the scratch vectors that every parse or analysis needs,
// so that many small files in a row do not each pay for fresh allocations.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace korvo::js {

// This thread's spare objects of one type, kept for reuse by scratch buffers.
template <class T>
std::vector<T>& thread_spares() {
  thread_local std::vector<T> spares;
  return spares;
}

// Whether a buffer of `bytes` joins a pool that holds `held` already: a few
// per thread, none grown past 16 MiB, are kept.
inline bool keep_spare(size_t held, size_t bytes) { return held < 8 && bytes <= (size_t{16} << 20); }

// A vector taken from this thread's pool on construction and given back,
// cleared but with its capacity, on destruction.
template <class T>
class PooledVector {
 public:
  PooledVector() {
    std::vector<std::vector<T>>& p = thread_spares<std::vector<T>>();
    if (!p.empty()) {
      v_ = std::move(p.back());
      p.pop_back();
    }
  }
  ~PooledVector() {
    std::vector<std::vector<T>>& p = thread_spares<std::vector<T>>();
    if (keep_spare(p.size(), v_.capacity() * sizeof(T))) {
      v_.clear();
      p.push_back(std::move(v_));
    }
  }
  PooledVector(const PooledVector&) = delete;
  PooledVector& operator=(const PooledVector&) = delete;

  std::vector<T>& operator*() { return v_; }
  std::vector<T>* operator->() { return &v_; }

 private:
  std::vector<T> v_;
};

}  // namespace korvo::js
