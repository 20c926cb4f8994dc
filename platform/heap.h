// The vertex heap: an arena with mark and release. Running out is run-time error 203.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace platform {

struct HeapMark {
  size_t used = 0;
};

HeapMark Mark();
void Release(HeapMark mark);       // frees every block allocated after `mark`
void* HeapAllocate(size_t bytes);  // below
size_t HeapUsed();
void SetHeapLimit(size_t bytes);  // for tests; the default suits any game

namespace detail {

// The offset of the arena in use, and the room left after it in the chunk that holds it, up to
// the limit: offsets start..end at base. Nearly every block fits there, and is cut off inline
// without looking at the chunks. Always start <= used <= end; no room at all where no chunk
// holds `used`.
struct HeapRoom {
  std::byte* base = nullptr;
  size_t start = 0;
  size_t end = 0;
  size_t used = 0;
};
extern HeapRoom heapRoom;

// A block that does not fit in the room: at the next chunk, in a new one, or none.
void* AllocateElsewhere(size_t bytes);

}  // namespace detail

inline void* HeapAllocate(size_t bytes) {
  constexpr size_t kAlignment = alignof(std::max_align_t);
  detail::HeapRoom& room = detail::heapRoom;
  const size_t left = room.end - room.used;
  if (bytes - 1 < left) {  // neither 0 nor more than the room, so the rounding cannot overflow
    const size_t size = (bytes + kAlignment - 1) / kAlignment * kAlignment;
    if (size <= left) {
      std::byte* block = room.base + (room.used - room.start);
#if defined(__SANITIZE_ADDRESS__)
      // Released blocks are unreadable in a sanitizer build (heap.cpp).
      ASAN_UNPOISON_MEMORY_REGION(block, size);
#endif
      room.used += size;
      return block;
    }
  }
  return detail::AllocateElsewhere(bytes);
}

// Blocks hold only trivially destructible records: Release never runs destructors.
template <typename T, typename... Args>
T* New(Args&&... args) {
  static_assert(std::is_trivially_destructible_v<T>);
  return new (HeapAllocate(sizeof(T))) T{std::forward<Args>(args)...};
}

}  // namespace platform
