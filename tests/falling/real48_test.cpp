/*
 * Checks the conversion between `double` and a six-byte real: byte 0 is the exponent plus 129, the
 * other bytes hold 39 fraction bits, low byte first, and the top bit of byte 5 is the sign. Known
 * pairs fix the layout, random values check the round trip both ways, and the remaining cases
 * cover rounding, zero and the limits of the range.
 */
#include "falling/real48.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>

#include "gtest/gtest.h"

namespace falling {
namespace {

using Bytes = std::array<uint8_t, kReal48Bytes>;

struct KnownValue {
  double value;
  Bytes bytes;
};

// GoogleTest finds this by argument-dependent lookup and prints the value in place of the struct's
// raw bytes.
void PrintTo(const KnownValue& known, std::ostream* out) {
  *out << known.value;
}

class Real48Known : public testing::TestWithParam<KnownValue> {};

TEST_P(Real48Known, EncodesToItsBytesAndBack) {
  const KnownValue& c = GetParam();
  EXPECT_EQ(EncodeReal48(c.value), c.bytes);
  EXPECT_EQ(DecodeReal48(c.bytes.data()), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Values, Real48Known,
    testing::Values(KnownValue{0, {0, 0, 0, 0, 0, 0}},
                    KnownValue{1500, {0x8B, 0x00, 0x00, 0x00, 0x80, 0x3B}},
                    KnownValue{0.5, {0x80, 0, 0, 0, 0, 0}}, KnownValue{1, {0x81, 0, 0, 0, 0, 0}},
                    KnownValue{-1, {0x81, 0, 0, 0, 0, 0x80}},
                    KnownValue{3, {0x82, 0, 0, 0, 0, 0x40}},
                    KnownValue{-1500, {0x8B, 0x00, 0x00, 0x00, 0x80, 0xBB}},
                    KnownValue{714, {0x8A, 0x00, 0x00, 0x00, 0x80, 0x32}},
                    // 2^40 - 1: every fraction bit set
                    KnownValue{1099511627775.0, {0xA8, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}}));

TEST(Real48, WholeNumbersBelowTwoToTheFortyAreExact) {
  std::mt19937_64 generator(48);
  for (int i = 0; i < 2000; ++i) {
    // Shifts of 24 to 63 leave numbers of at most 40 down to 1 bits, which fit the leading one and
    // 39 fraction bits.
    const auto magnitude = static_cast<double>(generator() >> (24 + i % 40));
    for (double value : {magnitude, -magnitude}) {
      const Bytes bytes = EncodeReal48(value);
      ASSERT_EQ(DecodeReal48(bytes.data()), value) << value;
    }
  }
}

// A value just below a power of two has more fraction bits than the format: rounded, its
// fraction overflows into the exponent, and it is stored as that power of two, sign intact.
TEST(Real48, RoundingUpToThePowerOfTwoCarriesIntoTheExponent) {
  // The last case carries from exponent byte 0xFE to 0xFF, the highest there is.
  const struct {
    double value;
    Bytes bytes;
  } cases[] = {
      {2 - std::ldexp(1.0, -45), {0x82, 0, 0, 0, 0, 0}},
      {-(2 - std::ldexp(1.0, -45)), {0x82, 0, 0, 0, 0, 0x80}},
      {1024 - std::ldexp(1.0, -35), {0x8B, 0, 0, 0, 0, 0}},
      {std::ldexp(1.0, 126) * (1 - std::ldexp(1.0, -44)), {0xFF, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeReal48(c.value), c.bytes) << c.value;
  }
}

TEST(Real48, ZeroExponentIsZeroWhateverTheOtherBytes) {
  const Bytes bytes = {0x00, 0xFF, 0x12, 0x34, 0x56, 0xFF};
  EXPECT_EQ(DecodeReal48(bytes.data()), 0.0);
}

TEST(Real48, EveryBytePatternDecodesFiniteAndEncodesBackTheSame) {
  std::mt19937 generator(6);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int i = 0; i < 20000; ++i) {
    Bytes bytes;
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(byte(generator));
    if (i < 256) bytes[0] = static_cast<uint8_t>(i);  // every exponent at least once
    const double value = DecodeReal48(bytes.data());
    ASSERT_TRUE(std::isfinite(value));
    // Patterns with exponent 0 all decode to zero, so their other bytes cannot come back.
    if (bytes[0] != 0) {
      ASSERT_EQ(EncodeReal48(value), bytes);
    }
  }
}

// Too large values stop at the largest number with their sign kept, while NaN and too small ones
// become zero. The smallest power of two is 2^-128, with exponent byte 129 - 128 = 1.
TEST(Real48, ExtremesStayInsideTheFormat) {
  const Bytes largest = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
  EXPECT_EQ(EncodeReal48(1e300), largest);
  EXPECT_EQ(EncodeReal48(INFINITY), largest);
  EXPECT_EQ(EncodeReal48(-INFINITY)[5], 0xFF);
  EXPECT_EQ(EncodeReal48(NAN), (Bytes{}));
  EXPECT_EQ(EncodeReal48(1e-300), (Bytes{}));
  EXPECT_EQ(EncodeReal48(std::ldexp(1.0, -128)), (Bytes{1, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace falling
