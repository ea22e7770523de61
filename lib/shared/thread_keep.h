// One object per thread that later work on the thread may reuse, reachable
// until the thread ends.
#pragma once

namespace korvo {

// The calling thread's T, made on first use; null once the thread is ending,
// so that what is torn down after that (a static value, another thread-local)
// frees its memory itself instead of keeping it.
template <class T>
T* thread_keep() {
  thread_local T* live = nullptr;
  struct Holder {
    T kept;
    Holder() { live = &kept; }
    ~Holder() { live = nullptr; }
  };
  thread_local Holder holder;
  return live;
}

}  // namespace korvo
