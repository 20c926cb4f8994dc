// The vertex heap: an arena with mark and release. Running out is run-time error 203.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace platform {

struct HeapMark {
  size_t used = 0;
};

HeapMark Mark();
void Release(HeapMark mark);  // frees every block allocated after `mark`
void* HeapAllocate(size_t bytes);
size_t HeapUsed();
void SetHeapLimit(size_t bytes);  // for tests; the default suits any game

// Blocks hold only trivially destructible records: Release never runs destructors.
template <typename T, typename... Args>
T* New(Args&&... args) {
  static_assert(std::is_trivially_destructible_v<T>);
  return new (HeapAllocate(sizeof(T))) T{std::forward<Args>(args)...};
}

}  // namespace platform
