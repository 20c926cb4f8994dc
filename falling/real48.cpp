/*
 * Converts between double and the 6-byte real, whose leading mantissa bit is implied: encoding
 * subtracts that 1 and decoding adds it back.
 */
#include "falling/real48.h"

#include <cmath>

namespace falling {
namespace {

constexpr int kExponentBias = 129;
constexpr int kFractionBits = 39;
constexpr uint64_t kFractionLimit = uint64_t{1} << kFractionBits;

}  // namespace

std::array<uint8_t, kReal48Bytes> EncodeReal48(double value) {
  std::array<uint8_t, kReal48Bytes> bytes{};
  if (std::isnan(value) || value == 0) return bytes;
  const bool negative = std::signbit(value);
  int binaryExponent = 0;
  // |value| = mantissa * 2^binaryExponent with mantissa in [0.5, 1): the format's 1.f is
  // 2 * mantissa and its exponent is one lower.
  const double mantissa = std::isinf(value) ? 1.0 : std::frexp(std::fabs(value), &binaryExponent);
  // For 10, frexp gives 0.625 and 4, so the exponent byte is 132 and the fraction 0.25 * 2^39,
  // which leaves 0x20 in the last byte.
  int exponent = binaryExponent - 1 + kExponentBias;
  uint64_t fraction =
      static_cast<uint64_t>(std::llround(std::ldexp(2 * mantissa - 1, kFractionBits)));
  if (fraction == kFractionLimit) {  // rounded up to the next power of two
    fraction = 0;
    ++exponent;
  }
  if (exponent < 1) return bytes;
  if (exponent > 255 || std::isinf(value)) {
    exponent = 255;
    fraction = kFractionLimit - 1;
  }
  bytes[0] = static_cast<uint8_t>(exponent);
  for (int i = 0; i < 5; ++i) bytes[1 + i] = static_cast<uint8_t>(fraction >> (8 * i));
  // The fraction stays below 2^39, so this bit is still free for the sign.
  if (negative) bytes[5] |= 0x80;
  return bytes;
}

double DecodeReal48(const uint8_t* bytes) {
  if (bytes[0] == 0) return 0;
  uint64_t fraction = bytes[5] & 0x7F;
  for (int i = 4; i >= 1; --i) fraction = (fraction << 8) | bytes[i];
  const double magnitude = std::ldexp(
      1.0 + std::ldexp(static_cast<double>(fraction), -kFractionBits), bytes[0] - kExponentBias);
  return (bytes[5] & 0x80) ? -magnitude : magnitude;
}

}  // namespace falling
