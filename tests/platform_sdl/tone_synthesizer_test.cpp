#include "platform/speaker/tone_synthesizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace platform {
namespace {

constexpr int kRate = 48000;
constexpr double kPeak = ToneSynthesizer::kPeakLevel;
const int kRampSamples = static_cast<int>(ToneSynthesizer::kRampSeconds * kRate);

class ToneSynthesizerTest : public ::testing::Test {
 protected:
  std::vector<float> Render(int count) {
    std::vector<float> samples(static_cast<size_t>(count));
    speaker.Render(samples.data(), samples.size());
    return samples;
  }
  // Starts a tone and renders past the fade-in.
  void StartSteady(uint16_t hertz) {
    speaker.Sound(hertz);
    Render(kRate / 10);
  }

  ToneSynthesizer speaker{kRate};
};

double RisingCrossingsPerSecond(const std::vector<float>& samples) {
  int crossings = 0;
  for (size_t i = 1; i < samples.size(); ++i) {
    if (samples[i - 1] < 0.0f && samples[i] >= 0.0f) ++crossings;
  }
  return crossings * static_cast<double>(kRate) / static_cast<double>(samples.size());
}

TEST_F(ToneSynthesizerTest, ZeroCrossingsGiveTheRequestedFrequency) {
  for (uint16_t hertz : {19, 117, 440, 1000, 3520, 8000}) {
    StartSteady(hertz);
    EXPECT_NEAR(RisingCrossingsPerSecond(Render(kRate)), hertz, 1.0) << hertz << " Hz";
  }
}

TEST_F(ToneSynthesizerTest, EighteenHertzOrLessChangesNothing) {
  for (uint16_t hertz : {0, 1, 18}) {
    ToneSynthesizer silent{kRate};
    silent.Sound(hertz);
    std::vector<float> samples(1000);
    silent.Render(samples.data(), samples.size());
    EXPECT_FALSE(silent.Sounding()) << hertz;
    for (float sample : samples) ASSERT_EQ(sample, 0.0f) << hertz;

    StartSteady(440);
    speaker.Sound(hertz);
    EXPECT_TRUE(speaker.Sounding()) << hertz;
    EXPECT_NEAR(RisingCrossingsPerSecond(Render(kRate)), 440, 1.0) << hertz;
  }
}

// A new pitch takes over mid-period: the next edge comes when the old phase, now advancing at
// the new rate, reaches it. A restarted wave would put it half a new period away.
// A tone above half the sample rate cannot be played: it would fold back as a lower whine. It
// plays just below that instead, still the highest tone there is.
TEST_F(ToneSynthesizerTest, TonesAboveHalfTheSampleRatePlayJustBelowIt) {
  for (const uint16_t hertz : {kRate / 2, 30000, 65535}) {
    StartSteady(hertz);
    EXPECT_EQ(speaker.Hertz(), kRate / 2 - 1) << hertz;
    const std::vector<float> samples = Render(kRate / 10);
    EXPECT_GT(RisingCrossingsPerSecond(samples), 0.45 * kRate) << hertz << " Hz folded back";
    for (float sample : samples) ASSERT_LE(std::abs(sample), kPeak * 1.01) << hertz;
  }
}

TEST_F(ToneSynthesizerTest, PhaseRunsOnWhenTheFrequencyChanges) {
  StartSteady(440);
  for (int i = 0; i < kRate && !(speaker.Phase() > 0.2 && speaker.Phase() < 0.3); ++i) Render(1);
  const double phase = speaker.Phase();
  ASSERT_GT(phase, 0.2);
  ASSERT_LT(phase, 0.3);

  speaker.Sound(880);
  const std::vector<float> after = Render(200);
  ASSERT_GT(after[0], 0.0f);
  size_t edge = 0;
  while (edge < after.size() && after[edge] > 0.0f) ++edge;
  const double expected = (0.5 - phase) * kRate / 880.0;
  EXPECT_NEAR(static_cast<double>(edge), expected, 1.5);
}

TEST_F(ToneSynthesizerTest, StartFadesInWithoutAStep) {
  speaker.Sound(440);
  const std::vector<float> samples = Render(kRampSamples * 3);
  for (int i = 0; i < kRampSamples; ++i) {
    const double envelope = kPeak * (i + 1) / kRampSamples;
    ASSERT_LE(std::abs(samples[static_cast<size_t>(i)]), envelope + 1e-6) << "sample " << i;
  }
  float loudest = 0.0f;
  for (int i = kRampSamples; i < kRampSamples * 3; ++i) {
    loudest = std::max(loudest, std::abs(samples[static_cast<size_t>(i)]));
  }
  EXPECT_NEAR(loudest, kPeak, 0.01);
}

TEST_F(ToneSynthesizerTest, StopFadesOutWithoutAStep) {
  StartSteady(440);
  speaker.NoSound();
  const std::vector<float> samples = Render(kRampSamples * 2);
  // Still well audible right after the stop, then below a falling envelope, then silent.
  EXPECT_GT(*std::max_element(samples.begin(), samples.begin() + 10,
                              [](float a, float b) { return std::abs(a) < std::abs(b); }),
            0.9 * kPeak);
  for (int i = 0; i < kRampSamples * 2; ++i) {
    const double envelope = kPeak * std::max(0.0, 1.0 - static_cast<double>(i) / kRampSamples);
    ASSERT_LE(std::abs(samples[static_cast<size_t>(i)]), envelope + 1e-6) << "sample " << i;
  }
  EXPECT_TRUE(speaker.Silent());
  EXPECT_EQ(samples.back(), 0.0f);
}

// Share of a signal's energy that lies away from the tone's own harmonics (what folding at the
// Nyquist frequency adds), from a Hann-windowed spectrum.
double AliasedEnergyShare(const std::vector<double>& signal, double hertz) {
  const size_t size = signal.size();  // a power of two
  std::vector<std::complex<double>> bins(size);
  for (size_t i = 0; i < size; ++i) {
    const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (size - 1));
    bins[i] = signal[i] * window;
  }
  for (size_t i = 1, j = 0; i < size; ++i) {
    size_t bit = size >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(bins[i], bins[j]);
  }
  for (size_t length = 2; length <= size; length <<= 1) {
    const auto step = std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(length));
    for (size_t start = 0; start < size; start += length) {
      std::complex<double> twiddle = 1.0;
      for (size_t k = 0; k < length / 2; ++k) {
        const auto even = bins[start + k];
        const auto odd = bins[start + k + length / 2] * twiddle;
        bins[start + k] = even + odd;
        bins[start + k + length / 2] = even - odd;
        twiddle *= step;
      }
    }
  }
  const double binHertz = static_cast<double>(kRate) / static_cast<double>(size);
  double harmonic = 0.0;
  double aliased = 0.0;
  for (size_t bin = 3; bin < size / 2; ++bin) {
    const double frequency = static_cast<double>(bin) * binHertz;
    const double order = frequency / hertz;
    const double nearestOdd = 2 * std::round((order - 1) / 2) + 1;
    const bool nearHarmonic = std::abs(order - nearestOdd) * hertz < 4 * binHertz;
    (nearHarmonic ? harmonic : aliased) += std::norm(bins[bin]);
  }
  return aliased / (harmonic + aliased);
}

TEST_F(ToneSynthesizerTest, HighTonesCarryLittleAliasedEnergy) {
  constexpr double kHertz = 3733;  // high, and no divisor of the sample rate
  constexpr size_t kSize = 16384;
  StartSteady(static_cast<uint16_t>(kHertz));
  const std::vector<float> rendered = Render(kSize);
  const std::vector<double> tone(rendered.begin(), rendered.end());

  // A naive square of the same pitch folds about 7 % of its energy back: the measure sees it.
  std::vector<double> naive(kSize);
  for (size_t i = 0; i < kSize; ++i) {
    naive[i] = std::fmod(static_cast<double>(i) * kHertz / kRate, 1.0) < 0.5 ? kPeak : -kPeak;
  }
  EXPECT_GT(AliasedEnergyShare(naive, kHertz), 0.03);
  EXPECT_LT(AliasedEnergyShare(tone, kHertz), 0.005);
}

}  // namespace
}  // namespace platform
