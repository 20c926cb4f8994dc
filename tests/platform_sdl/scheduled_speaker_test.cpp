#include "platform/speaker/scheduled_speaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace platform {
namespace {

constexpr int kRate = 48000;
const int kRampSamples = static_cast<int>(ToneSynthesizer::kRampSeconds * kRate);

// Renders in device-sized buffers, so changes fall inside buffers rather than at their edges.
std::vector<float> RenderInBuffers(ScheduledSpeaker& speaker, int count, int bufferSize = 256) {
  std::vector<float> samples(static_cast<size_t>(count));
  for (int start = 0; start < count; start += bufferSize) {
    speaker.Render(samples.data() + start,
                   static_cast<size_t>(std::min(bufferSize, count - start)));
  }
  return samples;
}

int FirstSounding(const std::vector<float>& samples) {
  for (size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] != 0.0f) return static_cast<int>(i);
  }
  return -1;
}

int LastSounding(const std::vector<float>& samples) {
  for (size_t i = samples.size(); i > 0; --i) {
    if (samples[i - 1] != 0.0f) return static_cast<int>(i - 1);
  }
  return -1;
}

TEST(ScheduledSpeakerTest, ChangesTakeEffectAtTheirSampleInsideABuffer) {
  ScheduledSpeaker speaker{kRate};
  speaker.Sound(440, 300);
  speaker.NoSound(1000);
  const std::vector<float> samples = RenderInBuffers(speaker, 2000);
  EXPECT_GE(FirstSounding(samples), 300);
  EXPECT_LE(FirstSounding(samples), 302);
  EXPECT_GE(LastSounding(samples), 1000);
  EXPECT_LE(LastSounding(samples), 1000 + kRampSamples);
  EXPECT_TRUE(speaker.Silent());
}

TEST(ScheduledSpeakerTest, ALateChangeTakesEffectAtOnce) {
  ScheduledSpeaker speaker{kRate};
  RenderInBuffers(speaker, 512);
  speaker.Sound(440, 10);
  const std::vector<float> samples = RenderInBuffers(speaker, 256);
  EXPECT_GE(FirstSounding(samples), 0);
  EXPECT_LE(FirstSounding(samples), 2);
}

TEST(ScheduledSpeakerTest, IsNotSilentWhileAToneWaits) {
  ScheduledSpeaker speaker{kRate};
  speaker.Sound(440, 5000);
  EXPECT_FALSE(speaker.Silent());
  speaker.Sound(18, 6000);  // ignored when it comes: the 440 Hz tone goes on
  const std::vector<float> samples = RenderInBuffers(speaker, 8000);
  EXPECT_GE(FirstSounding(samples), 5000);
  EXPECT_EQ(LastSounding(samples), 7999);
}

}  // namespace
}  // namespace platform
