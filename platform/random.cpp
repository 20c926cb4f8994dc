// Random numbers: PCG32 (O'Neill), chosen because its output is defined bit for bit by a few
// integer operations, so a seed gives the same sequence on every platform and compiler.
#include <cstdint>

#include "platform/backend.h"
#include "platform/platform_state.h"
#include "platform/recording.h"
#include "platform/system.h"

namespace platform {
namespace {

constexpr uint64_t kMultiplier = 6364136223846793005ULL;
constexpr uint64_t kIncrement = 1442695040888963407ULL;  // odd: one fixed stream

struct Generator {
  uint64_t state = 0;

  void Seed(uint32_t seed) {
    state = 0;
    Next();
    state += seed;
    Next();
  }

  uint32_t Next() {
    const uint64_t old = state;
    state = old * kMultiplier + kIncrement;
    const auto xorShifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
    const auto rotation = static_cast<uint32_t>(old >> 59);
    return (xorShifted >> rotation) | (xorShifted << ((32 - rotation) & 31));
  }

  // Lemire's multiply-and-reject: uniform over 0..n-1 without the bias of a plain modulo.
  uint32_t Below(uint32_t n) {
    uint64_t product = static_cast<uint64_t>(Next()) * n;
    auto low = static_cast<uint32_t>(product);
    if (low < n) {
      const uint32_t threshold = (0u - n) % n;
      while (low < threshold) {
        product = static_cast<uint64_t>(Next()) * n;
        low = static_cast<uint32_t>(product);
      }
    }
    return static_cast<uint32_t>(product >> 32);
  }
};

Generator& TheGenerator() {
  static Generator generator = [] {
    Generator g;
    g.Seed(0);
    return g;
  }();
  return generator;
}

}  // namespace

namespace detail {

void ResetRandomState() {
  TheGenerator().Seed(0);
}

}  // namespace detail

void RandSeed(uint32_t seed) {
  TheGenerator().Seed(seed);
}

void Randomize() {
  const TimeOfDay now = detail::TimeOfDayThroughRecording();
  const uint32_t hundredthsSinceMidnight =
      ((now.hour * 60u + now.minute) * 60u + now.second) * 100u + now.hundredths;
  RandSeed(hundredthsSinceMidnight);
}

uint32_t Random(uint32_t n) {
  return detail::RandomThroughRecording(n, [](uint32_t range) {
    if (const std::optional<uint32_t> forced = CurrentBackend().ForcedRandom(range)) {
      return *forced;
    }
    if (range == 0) return 0u;  // no range to draw from; callers promise n > 0
    return TheGenerator().Below(range);
  });
}

}  // namespace platform
