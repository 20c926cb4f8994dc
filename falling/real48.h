// The 6-byte real number format in which the speed file keeps the calibration time: exponent
// byte biased by 129 (0 means zero), 39-bit fraction least significant byte first, sign in the
// top bit of the last byte.
#pragma once

#include <array>
#include <cstdint>

namespace falling {

constexpr int kReal48Bytes = 6;

// Whole numbers below 2^40 in magnitude come out exact; other values are rounded to the
// nearest 40-bit mantissa. Values too small for the format, and NaN, become 0; values too
// large become the largest number the format holds, with their sign.
std::array<uint8_t, kReal48Bytes> EncodeReal48(double value);
// Never fails: every byte pattern stands for a finite number, so a damaged speed file is only
// a strange value, never a fault.
double DecodeReal48(const uint8_t* bytes);

}  // namespace falling
