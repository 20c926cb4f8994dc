/*
 * Checks a heap that hands out blocks from chunks and frees them in bulk: Mark notes how much is
 * in use, and Release gives back what was allocated since. The tests cover reuse, chunk borders,
 * large blocks and the limit set by SetHeapLimit. Running out ends the program with runtime error
 * 203, so those tests run in a child process.
 */
#include "platform/heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/fresh_platform.h"

namespace platform {
namespace {

struct TestVertex {
  int16_t x;
  int16_t y;
  TestVertex* next;
};

using Heap = FreshPlatform;

TEST_F(Heap, ReleaseFreesEverythingAfterItsMark) {
  New<TestVertex>();
  const HeapMark mark = Mark();
  TestVertex* first = New<TestVertex>(TestVertex{1, 2, nullptr});
  for (int i = 0; i < 100; ++i) New<TestVertex>();
  EXPECT_GT(HeapUsed(), mark.used);
  Release(mark);
  EXPECT_EQ(HeapUsed(), mark.used);
  // The same address comes back because Release returns to the mark and the next block of this
  // size is cut from there.
  EXPECT_EQ(New<TestVertex>(), first) << "the freed block is used again";
}

TEST_F(Heap, BlocksNeverMoveWhileTheHeapGrows) {
  std::vector<TestVertex*> blocks;
  // The cast wraps above 32767, and the check below wraps in the same way. The pointers are
  // compared through their contents, so a block that moved or was overwritten shows up.
  for (int i = 0; i < 200000; ++i) {  // several chunks' worth
    blocks.push_back(New<TestVertex>(TestVertex{static_cast<int16_t>(i), 7, nullptr}));
  }
  for (int i = 0; i < 200000; ++i) {
    ASSERT_EQ(blocks[i]->x, static_cast<int16_t>(i));
    ASSERT_EQ(reinterpret_cast<uintptr_t>(blocks[i]) % alignof(std::max_align_t), 0u);
  }
}

TEST_F(Heap, BlocksBiggerThanAChunkAndReuseAfterRelease) {
  const HeapMark start = Mark();
  auto* big = static_cast<char*>(HeapAllocate(3 << 20));
  big[0] = 1;
  big[(3 << 20) - 1] = 2;
  Release(start);
  // 5 MiB do not fit where the released 3 MiB were. Writing the last byte checks that the block
  // has its whole length, and the small block after it must not touch that byte.
  auto* bigger = static_cast<char*>(HeapAllocate(5 << 20));
  bigger[(5 << 20) - 1] = 3;
  auto* small = static_cast<char*>(HeapAllocate(16));
  small[0] = 4;
  EXPECT_EQ(bigger[(5 << 20) - 1], 3);
}

// Blocks that fill a chunk to its last byte and go on in the next one do not overlap.
TEST_F(Heap, BlocksFillingAChunkExactlyGoOnInTheNext) {
  const size_t block = 4096;
  std::vector<unsigned char*> blocks;
  // 3 MiB in blocks of 4096 bytes make 768 blocks. Marking the first and last byte of a block
  // reveals an overlap with either neighbour.
  for (size_t i = 0; i < 3 * (size_t{1} << 20) / block; ++i) {
    blocks.push_back(static_cast<unsigned char*>(HeapAllocate(block)));
    blocks.back()[0] = static_cast<unsigned char>(i);
    blocks.back()[block - 1] = static_cast<unsigned char>(i);
  }
  for (size_t i = 0; i < blocks.size(); ++i) {
    ASSERT_EQ(blocks[i][0], static_cast<unsigned char>(i));
    ASSERT_EQ(blocks[i][block - 1], static_cast<unsigned char>(i));
  }
  EXPECT_EQ(HeapUsed(), blocks.size() * block);
}

TEST_F(Heap, ALimitReachedAfterReleaseIsNotReached) {
  SetHeapLimit(4096);
  const HeapMark mark = Mark();
  // Ten rounds ask for 40,000 bytes in all, which stays under 4096 just because Release lowers the
  // count between them.
  for (int round = 0; round < 10; ++round) {
    HeapAllocate(4000);
    Release(mark);
  }
  EXPECT_EQ(HeapUsed(), 0u);
}

using HeapDeathTest = FreshPlatform;

TEST_F(HeapDeathTest, RunningOutIsHeapOverflow) {
  SetHeapLimit(1024);
  EXPECT_EXIT(
      {
        for (int i = 0; i < 1000; ++i) New<TestVertex>();
      },
      ::testing::ExitedWithCode(203), "Runtime error 203: heap overflow");
}

// The limit also holds inside a chunk that has room beyond it, lowered after blocks were cut.
TEST_F(HeapDeathTest, ALimitLoweredInsideAChunkEndsAtTheLimit) {
  New<TestVertex>();
  // The limit leaves room for exactly four more vertices, so the fifth has to fail although the
  // chunk could hold it.
  SetHeapLimit(HeapUsed() + 4 * sizeof(TestVertex));
  for (int i = 0; i < 4; ++i) New<TestVertex>();
  EXPECT_EXIT(New<TestVertex>(), ::testing::ExitedWithCode(203), "heap overflow");
}

TEST_F(HeapDeathTest, AnImpossibleRequestIsHeapOverflow) {
  // A size this near the maximum would wrap round to a small number if it were rounded up for
  // alignment, and must be refused instead.
  EXPECT_EXIT(HeapAllocate(SIZE_MAX - 3), ::testing::ExitedWithCode(203), "heap overflow");
}

#if defined(__SANITIZE_ADDRESS__)
TEST_F(HeapDeathTest, ABlockUsedAfterItsReleaseIsCaughtInSanitizerBuilds) {
  const HeapMark mark = Mark();
  auto* vertex = New<TestVertex>(TestVertex{1, 2, nullptr});
  Release(mark);
  // The volatile read keeps the compiler from dropping an access whose result is not used.
  EXPECT_DEATH({ [[maybe_unused]] volatile int16_t x = vertex->x; }, "use-after-poison");
}
#endif

TEST_F(Heap, ResetEmptiesTheHeap) {
  New<TestVertex>();
  ResetPlatformState();
  EXPECT_EQ(HeapUsed(), 0u);
}

}  // namespace
}  // namespace platform
