#include "platform/heap.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/platform_state.h"
#include "platform/system.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define PLATFORM_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define PLATFORM_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define PLATFORM_POISON(address, size) ((void)(address), (void)(size))
#define PLATFORM_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace platform {
namespace {

constexpr size_t kDefaultLimit = size_t{64} << 20;
constexpr size_t kChunkSize = size_t{1} << 20;
constexpr size_t kAlignment = alignof(std::max_align_t);

// The arena is one address range in offsets, cut into chunks that never move, so a pointer
// stays valid until a Release gives its block back. A mark is just an offset.
struct Chunk {
  size_t start = 0;  // offset of the first byte
  size_t size = 0;
  std::unique_ptr<std::byte[]> memory;
  size_t End() const { return start + size; }
};

struct Arena {
  std::vector<Chunk> chunks;
  size_t used = 0;
  size_t limit = kDefaultLimit;
  // The room left in the chunk holding offset `used`, up to the limit: offsets roomStart..roomEnd
  // at roomBase. Nearly every block fits there, and is cut off without looking at the chunks.
  // Always roomStart <= used <= roomEnd; no room at all where no chunk holds `used`.
  std::byte* roomBase = nullptr;
  size_t roomStart = 0;
  size_t roomEnd = 0;
};

// Made before any code runs, so that an allocation needs no test whether it was. A standard
// library whose vector cannot be made at compile time (the browser build's) still makes it in
// this file's static initialisation, before the program's first allocation.
#if defined(__cpp_lib_constexpr_vector)
constinit Arena theArena;
#else
Arena theArena;
#endif

Arena& TheArena() {
  return theArena;
}

// Looks up the room again after `used`, the chunks or the limit changed.
void FindRoom() {
  Arena& arena = TheArena();
  arena.roomBase = nullptr;
  arena.roomStart = arena.used;
  arena.roomEnd = arena.used;
  for (Chunk& chunk : arena.chunks) {
    if (chunk.End() <= arena.used) continue;
    const size_t end = std::min(chunk.End(), arena.limit);
    if (chunk.start <= arena.used && arena.used < end) {
      arena.roomBase = chunk.memory.get();
      arena.roomStart = chunk.start;
      arena.roomEnd = end;
    }
    return;
  }
}

size_t RoundUp(size_t bytes) {
  return (bytes + kAlignment - 1) / kAlignment * kAlignment;
}

// Released blocks become unreadable in a sanitizer build, so a shape used after its storage was
// given back is caught at once.
void PoisonFrom(size_t offset) {
  for (Chunk& chunk : TheArena().chunks) {
    if (chunk.End() <= offset) continue;
    const size_t from = offset > chunk.start ? offset - chunk.start : 0;
    PLATFORM_POISON(chunk.memory.get() + from, chunk.size - from);
  }
}

// A block that does not fit in the room: at the next chunk, in a new one, or none.
[[gnu::noinline]] void* AllocateElsewhere(size_t bytes) {
  Arena& arena = TheArena();
  const size_t size = RoundUp(bytes == 0 ? 1 : bytes);
  if (size < bytes || size > arena.limit) RunError(kHeapOverflow);

  // Find the chunk holding the current offset; a block that does not fit in its rest starts at
  // the next chunk, and chunks too small for it are dropped (nothing in them is in use).
  size_t index = 0;
  while (index < arena.chunks.size() && arena.chunks[index].End() <= arena.used) ++index;
  size_t start = arena.used;
  if (index < arena.chunks.size() && start + size > arena.chunks[index].End()) {
    start = arena.chunks[index].End();
    ++index;
  }
  if (index < arena.chunks.size() && start + size > arena.chunks[index].End()) {
    arena.chunks.resize(index);
  }
  if (index == arena.chunks.size()) {
    Chunk chunk;
    chunk.start = arena.chunks.empty() ? 0 : arena.chunks.back().End();
    start = std::max(start, chunk.start);
    chunk.size = std::max(kChunkSize, size);
    if (start + size > arena.limit) RunError(kHeapOverflow);
#if defined(__cpp_lib_smart_ptr_for_overwrite)
    chunk.memory = std::make_unique_for_overwrite<std::byte[]>(chunk.size);
#else
    chunk.memory.reset(new std::byte[chunk.size]);
#endif
    PLATFORM_POISON(chunk.memory.get(), chunk.size);
    arena.chunks.push_back(std::move(chunk));
  }
  if (start + size > arena.limit) RunError(kHeapOverflow);
  Chunk& chunk = arena.chunks[index];
  std::byte* block = chunk.memory.get() + (start - chunk.start);
  PLATFORM_UNPOISON(block, size);
  arena.used = start + size;
  FindRoom();
  return block;
}

}  // namespace

namespace detail {

void ResetHeapState() {
  TheArena() = Arena{};
  FindRoom();
}

}  // namespace detail

HeapMark Mark() {
  return HeapMark{TheArena().used};
}

void Release(HeapMark mark) {
  Arena& arena = TheArena();
  if (mark.used >= arena.used) return;  // a mark from the future frees nothing
  arena.used = mark.used;
  PoisonFrom(arena.used);
  FindRoom();
}

void* HeapAllocate(size_t bytes) {
  Arena& arena = TheArena();
  const size_t room = arena.roomEnd - arena.used;
  if (bytes - 1 < room) {  // neither 0 nor more than the room, so the rounding cannot overflow
    const size_t size = RoundUp(bytes);
    if (size <= room) {
      std::byte* block = arena.roomBase + (arena.used - arena.roomStart);
      PLATFORM_UNPOISON(block, size);
      arena.used += size;
      return block;
    }
  }
  return AllocateElsewhere(bytes);
}

size_t HeapUsed() {
  return TheArena().used;
}

void SetHeapLimit(size_t bytes) {
  TheArena().limit = bytes;
  FindRoom();
}

}  // namespace platform
