#include "platform/speaker/scheduled_speaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/tone_track.h"

namespace platform {
namespace {

using Time = ScheduledSpeaker::Time;
using tone_track::Tone;

constexpr int kRate = 48000;
const int kFadeSamples = static_cast<int>(ToneSynthesizer::kRampSeconds * kRate);

Time At(double milliseconds) {
  return Time{} + std::chrono::duration_cast<Time::duration>(
                      std::chrono::duration<double, std::milli>(milliseconds));
}

// What a program does: a tone (hertz > 0), a stop (hertz 0), or a wait.
struct Step {
  enum Kind { kSound, kNoSound, kWait } kind;
  double value;
};
Step Play(uint16_t hertz) {
  return {Step::kSound, static_cast<double>(hertz)};
}
Step Stop() {
  return {Step::kNoSound, 0};
}
Step Wait(double milliseconds) {
  return {Step::kWait, milliseconds};
}

// A sound device: from `firstCall` on it asks every `period` ms for `burst` buffers of
// `bufferSamples`, one right after the other.
struct Device {
  int bufferSamples = 480;
  double firstCall = 0;
  double period = 10;
  int burst = 1;
};

struct Change {
  Time at;
  bool sound;
  uint16_t hertz;
};

std::vector<Change> Stamp(const std::vector<Step>& program, double start) {
  std::vector<Change> changes;
  double time = start;
  for (const Step& step : program) {
    if (step.kind == Step::kWait) {
      time += step.value;
    } else {
      changes.push_back({At(time), step.kind == Step::kSound, static_cast<uint16_t>(step.value)});
    }
  }
  return changes;
}

// Plays the changes on the device until `until` ms: a change made before the device asks is
// there when it renders, as the device lock makes it.
std::vector<float> RenderOn(const Device& device, const std::vector<Change>& changes, double until,
                            ScheduledSpeaker& speaker) {
  std::vector<float> samples;
  size_t next = 0;
  for (double call = device.firstCall; call < until; call += device.period) {
    for (; next < changes.size() && changes[next].at <= At(call); ++next) {
      if (changes[next].sound) {
        speaker.Sound(changes[next].hertz, changes[next].at);
      } else {
        speaker.NoSound(changes[next].at);
      }
    }
    for (int b = 0; b < device.burst; ++b) {
      const size_t start = samples.size();
      samples.resize(start + static_cast<size_t>(device.bufferSamples));
      speaker.Render(samples.data() + start, static_cast<size_t>(device.bufferSamples), At(call));
    }
  }
  return samples;
}

// The tones a program should sound: its pitches and how long it waited on each.
std::vector<Tone> Expected(const std::vector<Step>& program) {
  std::vector<Tone> tones;
  bool sounding = false;
  for (const Step& step : program) {
    if (step.kind == Step::kSound) {
      if (!sounding || tones.back().hertz != step.value) tones.push_back({step.value, 0, 0});
      sounding = true;
    } else if (step.kind == Step::kNoSound) {
      sounding = false;
    } else if (sounding) {
      tones.back().end += step.value;
    }
  }
  std::erase_if(tones, [](const Tone& tone) { return tone.end == 0; });
  return tones;
}

std::vector<Step> Sweep(int count, double milliseconds) {
  std::vector<Step> steps;
  for (int i = 0; i < count; ++i) {
    steps.push_back(Play(i % 2 == 0 ? 2400 : 1600));
    steps.push_back(Wait(milliseconds));
  }
  return steps;
}

std::vector<Step> Join(std::vector<std::vector<Step>> parts) {
  std::vector<Step> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

struct Case {
  std::string name;
  Device device;
  double start;  // when the program plays, in ms after the device's clock began
  std::vector<Step> program;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class ToneLengthTest : public ::testing::TestWithParam<Case> {};

// Each tone lasts as long as the program waited on it, to within a millisecond, and none is
// lost, whenever the device asks for its buffers and however large they are.
TEST_P(ToneLengthTest, EveryToneLastsAsLongAsItsWait) {
  const Case& c = GetParam();
  ScheduledSpeaker speaker{kRate};
  const std::vector<Change> changes = Stamp(c.program, c.start);
  const double end = std::chrono::duration<double, std::milli>(changes.back().at - Time{}).count();
  const std::vector<float> samples = RenderOn(c.device, changes, end + 300, speaker);
  const std::vector<Tone> found = tone_track::FindTones(samples, kRate, kFadeSamples);
  const std::vector<Tone> expected = Expected(c.program);

  SCOPED_TRACE("found:\n" + tone_track::Describe(found, kRate));
  ASSERT_EQ(found.size(), expected.size());
  for (size_t i = 0; i < found.size(); ++i) {
    EXPECT_NEAR(found[i].hertz, expected[i].hertz, expected[i].hertz * 0.01) << "tone " << i;
    EXPECT_NEAR(found[i].Milliseconds(kRate), expected[i].end, 1.0) << "tone " << i;
  }
  EXPECT_TRUE(speaker.Silent());
}

const Device kTenMilliseconds{};

INSTANTIATE_TEST_SUITE_P(
    Programs, ToneLengthTest,
    ::testing::Values(
        // The device has been playing silence; the tone comes between two of its buffers.
        Case{"FirstToneAfterSilence",
             kTenMilliseconds,
             1003.7,
             {Play(2400), Wait(9), Stop(), Wait(40), Play(1600), Wait(18), Stop()}},
        Case{"ToneAfterALongPause",
             kTenMilliseconds,
             20.2,
             {Play(2400), Wait(85), Stop(), Wait(1500), Play(1600), Wait(9), Play(2400), Wait(9),
              Stop()}},
        // A cleared row: one long tone, then 121 steps of 10 ms.
        Case{"SweepOfShortTones", kTenMilliseconds, 305.1,
             Join({{Play(1200), Wait(190)}, Sweep(121, 10), {Stop()}})},
        Case{"SweepInOddBuffers", Device{512, 0, 512 * 1000.0 / kRate, 1}, 305.1,
             Join({{Play(1200), Wait(190)}, Sweep(121, 10), {Stop()}})},
        // The device only just opened: its first buffer comes long after the first change.
        Case{"NineMillisecondsRightAfterOpening", Device{480, 35, 10, 1}, 0,
             Join({Sweep(6, 9), {Stop(), Wait(30), Play(1200), Wait(18), Stop()}})},
        Case{"OpenedAMomentBeforeTheTone", Device{480, 0.4, 10, 1}, 0,
             Join({Sweep(6, 9), {Stop()}})},
        // Made just before the device asks: the changes that follow within a buffer's time
        // are not known yet when it renders.
        Case{"ToneJustBeforeTheDeviceAsks", kTenMilliseconds, 1009.6,
             Join({Sweep(4, 4), {Stop(), Wait(30), Play(2400), Wait(5), Stop()}})},
        Case{"ToneShorterThanABuffer",
             Device{1024, 0, 1024 * 1000.0 / kRate, 1},
             51.3,
             {Play(2400), Wait(5), Stop(), Wait(30), Play(1600), Wait(7), Stop(), Wait(7),
              Play(2400), Wait(12), Stop()}},
        // A stop at once leaves nothing to hear, and the tone after it still gets its length.
        Case{"NoSoundRightAway",
             kTenMilliseconds,
             77.7,
             {Play(2400), Stop(), Wait(20), Play(1600), Wait(9), Stop()}},
        // A device that runs slow falls behind the clock; the tones still keep their lengths.
        Case{"SlowDevice", Device{480, 0, 10.2, 1}, 100.3,
             Join({Sweep(60, 10), {Stop(), Wait(50)}, Sweep(3, 9), {Stop()}})}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// A device that asks for several buffers at a time renders all but one of them ahead of the
// clock. Freshly started, the speaker keeps one buffer more in hand, enough for bursts of two;
// longer bursts make the first tone longer, and the speaker then keeps as much more in hand,
// so that a later drop is exact throughout.
struct Bursts {
  int buffers;
  double firstToneAtMost;
};

void PrintTo(const Bursts& bursts, std::ostream* os) {
  *os << bursts.buffers << " buffers at a time";
}

class BurstTest : public ::testing::TestWithParam<Bursts> {};

TEST_P(BurstTest, ADeviceAskingInBurstsIsFollowedAfterItsFirstBurst) {
  ScheduledSpeaker speaker{kRate};
  const int buffers = GetParam().buffers;
  const Device bursts{480, 0.5, 10.0 * buffers, buffers};
  const std::vector<Step> drop = Join({Sweep(6, 9), {Stop()}});
  const std::vector<Step> program = Join({drop, {Wait(500)}, drop});
  const std::vector<Change> changes = Stamp(program, 0);
  const double end = std::chrono::duration<double, std::milli>(changes.back().at - Time{}).count();
  const std::vector<float> samples = RenderOn(bursts, changes, end + 300, speaker);
  std::vector<Tone> found = tone_track::FindTones(samples, kRate, kFadeSamples);
  SCOPED_TRACE("found:\n" + tone_track::Describe(found, kRate));
  ASSERT_EQ(found.size(), 12u);
  EXPECT_GE(found[0].Milliseconds(kRate), 8.0);
  EXPECT_LE(found[0].Milliseconds(kRate), GetParam().firstToneAtMost);
  for (size_t i = 1; i < found.size(); ++i) {
    EXPECT_NEAR(found[i].Milliseconds(kRate), 9.0, 1.0) << "tone " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, BurstTest, ::testing::Values(Bursts{2, 10}, Bursts{3, 20}));

// The origin is given up after a silence, so a tone long after does not wait for its old place.
TEST(ScheduledSpeakerTest, AToneAfterSilenceStartsWithTheNextBuffer) {
  ScheduledSpeaker speaker{kRate};
  std::vector<float> buffer(480);
  double now = 0;
  auto render = [&] {
    speaker.Render(buffer.data(), buffer.size(), At(now));
    now += 10;
  };
  speaker.Sound(2400, At(0));
  render();
  speaker.NoSound(At(5));
  for (int i = 0; i < 60; ++i) render();
  EXPECT_FALSE(speaker.Anchored());
  EXPECT_GE(speaker.SilentSamples(), kRate / 10);

  speaker.Sound(1600, At(now - 10));  // made a whole buffer before the device asks again
  EXPECT_EQ(speaker.SilentSamples(), 0);
  render();
  EXPECT_TRUE(speaker.Anchored());
  EXPECT_NE(buffer[1], 0.0f);
}

// A device closed and opened again a moment later has not fallen behind: the tone after the
// reopening still starts with its first buffer.
TEST(ScheduledSpeakerTest, ADeviceOpenedAgainStartsAfresh) {
  ScheduledSpeaker speaker{kRate};
  std::vector<float> buffer(480);
  for (int i = 0; i < 100; ++i) speaker.Render(buffer.data(), buffer.size(), At(10.0 * i));
  speaker.Restart();
  speaker.Sound(2400, At(1000));  // well before the device asks
  speaker.Render(buffer.data(), buffer.size(), At(1050.5));
  EXPECT_NE(buffer[1], 0.0f);
}

// Stops and low tones that change nothing keep nothing waiting, so the output counts as silent
// and the device can be let go.
TEST(ScheduledSpeakerTest, ChangesThatChangeNothingAreNotKept) {
  ScheduledSpeaker speaker{kRate};
  speaker.NoSound(At(0));
  speaker.Sound(0, At(0));
  speaker.Sound(18, At(1));
  EXPECT_TRUE(speaker.Silent());
  std::vector<float> buffer(480);
  speaker.Render(buffer.data(), buffer.size(), At(10));
  EXPECT_FALSE(speaker.Anchored());
  EXPECT_EQ(speaker.SilentSamples(), 480);
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](float s) { return s == 0.0f; }));

  // While a tone waits to be played the output is not silent, even before it is rendered.
  speaker.Sound(440, At(11));
  EXPECT_FALSE(speaker.Silent());
  speaker.Sound(18, At(12));  // ignored: the 440 Hz tone goes on
  std::vector<float> more(4800);
  speaker.Render(more.data(), more.size(), At(110));
  const std::vector<Tone> found = tone_track::FindTones(more, kRate, kFadeSamples);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NEAR(found[0].hertz, 440, 2);
  EXPECT_NE(more.back(), 0.0f);  // still sounding
}

}  // namespace
}  // namespace platform
