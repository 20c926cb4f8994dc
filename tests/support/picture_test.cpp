// A snapshot read back: a missing one is a clean test failure, whatever the test then reads.
#include "tests/support/picture.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace test_support {
namespace {

TEST(PictureTest, AMissingSnapshotFailsAndReadsAsNoColour) {
  Picture missing;
  EXPECT_NONFATAL_FAILURE(missing = ReadPicture("no/such/snapshot.png"), "");
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(missing.At(320, 240), -1), "outside the 0 x 0 picture");
  // Reported once: a test that compares every pixel fails with one message, not 300,000.
  EXPECT_EQ(missing.At(0, 0), -1);
}

TEST(PictureTest, PixelsOutsideTheEdgesAreNotRead) {
  const Picture picture{2, 2, {1, 2, 3, 4}};
  EXPECT_EQ(picture.At(1, 1), 4);
  for (const auto& [x, y] : {std::pair{2, 0}, {0, 2}, {-1, 0}, {0, -1}}) {
    const Picture copy = picture;
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(copy.At(x, y), -1), "outside the 2 x 2 picture");
  }
}

}  // namespace
}  // namespace test_support
