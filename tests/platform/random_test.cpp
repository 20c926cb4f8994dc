/*
 * Checks the random numbers that games draw: the sequence a seed gives, their range and evenness,
 * seeding from the clock, and values forced by a headless script. Draw collects a run of results,
 * which the tests compare after setting the same seed again. Forced values are handed out in
 * script order, ahead of the generator and without advancing it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/crt.h"
#include "platform/system.h"
#include "tests/support/fresh_platform.h"

namespace platform {
namespace {

std::vector<uint32_t> Draw(int count, uint32_t n) {
  std::vector<uint32_t> values;
  for (int i = 0; i < count; ++i) values.push_back(Random(n));
  return values;
}

using RandomNumbers = FreshPlatform;

TEST_F(RandomNumbers, ASeedGivesTheSameSequenceEverywhere) {
  // Pinned: the replay tool's recorded games depend on this exact sequence.
  RandSeed(42);
  const std::vector<uint32_t> expected = Draw(8, 1000);
  RandSeed(42);
  EXPECT_EQ(Draw(8, 1000), expected);
  EXPECT_EQ(expected, (std::vector<uint32_t>{761, 418, 448, 266, 959, 409, 796, 835}));
  RandSeed(43);
  EXPECT_NE(Draw(8, 1000), expected);
}

TEST_F(RandomNumbers, StaysInRange) {
  // Ranges just above half and at the top of 32 bits are where scaling or rejecting draws goes
  // wrong most easily.
  for (uint32_t n : {1u, 2u, 7u, 34u, 0x80000001u, 0xFFFFFFFFu}) {
    for (int i = 0; i < 2000; ++i) ASSERT_LT(Random(n), n) << n;
  }
  for (int i = 0; i < 100; ++i) ASSERT_EQ(Random(1), 0u);
}

TEST_F(RandomNumbers, HasNoModuloBias) {
  // With n at three quarters of the 32-bit range a plain modulo makes results below 2^30 twice
  // as likely as the rest, so 62.5 % instead of half would fall in the lower half.
  RandSeed(7);
  constexpr uint32_t n = 0xC0000001u;
  int low = 0;
  constexpr int kDraws = 20000;
  for (int i = 0; i < kDraws; ++i) low += Random(n) < n / 2;
  // Chance alone moves the share by about 0.0035 (0.5 divided by the root of 20,000), so 0.02
  // leaves ample room and still tells 0.5 from 0.625.
  EXPECT_NEAR(static_cast<double>(low) / kDraws, 0.5, 0.02);
}

TEST_F(RandomNumbers, SmallRangesAreEvenlyCovered) {
  RandSeed(1);
  std::vector<int> counts(34);
  constexpr int kDraws = 34000;
  for (int i = 0; i < kDraws; ++i) ++counts[Random(34)];
  // 34,000 draws over 34 values give 1000 for each on average, with a usual spread of about 31.
  for (int count : counts) EXPECT_NEAR(count, 1000, 150);
}

TEST_F(RandomNumbers, RandomizeSeedsFromTheTimeOfDay) {
  // Starts the backend afresh at the given time, so the clock is the one thing that differs
  // between the calls. A single hundredth of a second must be enough to change the sequence.
  const auto sequenceAt = [&](TimeOfDay start) {
    HeadlessOptions options;
    options.start = start;
    Start(std::move(options));
    Randomize();
    return Draw(8, 1000000);
  };
  const std::vector<uint32_t> ten = sequenceAt({10, 0, 0, 0});
  EXPECT_EQ(sequenceAt({10, 0, 0, 0}), ten);
  EXPECT_NE(sequenceAt({10, 0, 0, 1}), ten);
}

TEST_F(RandomNumbers, ForcedValuesComeFirstThenTheGenerator) {
  RandSeed(5);
  const std::vector<uint32_t> generated = Draw(3, 100);
  HeadlessOptions options;
  options.script = ParseScript("random 3 1\nrandom 99").items;
  Start(std::move(options));
  // Seeded again after Start, so that the three draws after the forced 3, 1 and 99 can be compared
  // with those made before.
  RandSeed(5);
  EXPECT_EQ(Random(10), 3u);
  EXPECT_EQ(Random(10), 1u);
  EXPECT_EQ(Random(100), 99u);
  EXPECT_EQ(Draw(3, 100), generated) << "forced values take nothing from the generator";
}

TEST_F(RandomNumbers, AForcedValueTakesEffectOnlyAfterTheKeysBeforeIt) {
  HeadlessOptions options;
  options.script = ParseScript("key a\nrandom 0 0 0 0 0 0 0 0").items;
  Start(std::move(options));
  RandSeed(9);
  std::vector<uint32_t> before = Draw(8, 1000);
  EXPECT_NE(before, std::vector<uint32_t>(8, 0));
  // Reading the key is what releases the eight zeros behind it in the script.
  ReadKey();
  EXPECT_EQ(Draw(8, 1000), std::vector<uint32_t>(8, 0));
}

using RandomNumbersDeathTest = FreshPlatform;

TEST_F(RandomNumbersDeathTest, AForcedValueNotBelowTheRangeIsAScriptError) {
  HeadlessOptions options;
  options.script = ParseScript("# first\nrandom 1 34").items;
  Start(std::move(options));
  Random(2);
  EXPECT_EXIT(Random(34), ::testing::ExitedWithCode(2), "script line 2: random value 34");
}

}  // namespace
}  // namespace platform
