// Per-thread reuse of the scratch vectors that every parse or analysis needs,
// so that many small files in a row do not each pay for fresh allocations.
#pragma once

#include <utility>
#include <vector>

namespace korvo::js {

// A vector taken from this thread's pool on construction and given back,
// cleared but with its capacity, on destruction.
template <class T>
class PooledVector {
 public:
  PooledVector() {
    std::vector<std::vector<T>>& p = pool();
    if (!p.empty()) {
      v_ = std::move(p.back());
      p.pop_back();
    }
  }
  ~PooledVector() {
    std::vector<std::vector<T>>& p = pool();
    // A few vectors per thread, none grown past 16 MiB, are kept.
    if (p.size() < 8 && v_.capacity() * sizeof(T) <= (size_t{16} << 20)) {
      v_.clear();
      p.push_back(std::move(v_));
    }
  }
  PooledVector(const PooledVector&) = delete;
  PooledVector& operator=(const PooledVector&) = delete;

  std::vector<T>& operator*() { return v_; }
  std::vector<T>* operator->() { return &v_; }

 private:
  static std::vector<std::vector<T>>& pool() {
    thread_local std::vector<std::vector<T>> p;
    return p;
  }
  std::vector<T> v_;
};

}  // namespace korvo::js
