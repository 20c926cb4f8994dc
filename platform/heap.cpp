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

// The offset in use and the room after it are detail::heapRoom (heap.h), where blocks are cut
// off inline.
struct Arena {
  std::vector<Chunk> chunks;
  size_t limit = kDefaultLimit;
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
  detail::HeapRoom& room = detail::heapRoom;
  room.base = nullptr;
  room.start = room.used;
  room.end = room.used;
  for (Chunk& chunk : arena.chunks) {
    if (chunk.End() <= room.used) continue;
    const size_t end = std::min(chunk.End(), arena.limit);
    if (chunk.start <= room.used && room.used < end) {
      room.base = chunk.memory.get();
      room.start = chunk.start;
      room.end = end;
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
}  // namespace

namespace detail {

constinit HeapRoom heapRoom;

void* AllocateElsewhere(size_t bytes) {
  Arena& arena = TheArena();
  HeapRoom& room = heapRoom;
  const size_t size = RoundUp(bytes == 0 ? 1 : bytes);
  if (size < bytes || size > arena.limit) RunError(kHeapOverflow);

  // Find the chunk holding the current offset; a block that does not fit in its rest starts at
  // the next chunk, and chunks too small for it are dropped (nothing in them is in use).
  size_t index = 0;
  while (index < arena.chunks.size() && arena.chunks[index].End() <= room.used) ++index;
  size_t start = room.used;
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
  room.used = start + size;
  FindRoom();
  return block;
}

void ResetHeapState() {
  TheArena() = Arena{};
  heapRoom = HeapRoom{};
  FindRoom();
}

}  // namespace detail

HeapMark Mark() {
  return HeapMark{detail::heapRoom.used};
}

void Release(HeapMark mark) {
  detail::HeapRoom& room = detail::heapRoom;
  if (mark.used >= room.used) return;  // a mark from the future frees nothing
  room.used = mark.used;
  PoisonFrom(room.used);
  FindRoom();
}

size_t HeapUsed() {
  return detail::heapRoom.used;
}

void SetHeapLimit(size_t bytes) {
  TheArena().limit = bytes;
  FindRoom();
}

}  // namespace platform
