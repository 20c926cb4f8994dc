/*
 * Measures tones by their wave periods rather than by a spectrum. FindTones walks the buffer once,
 * cuts it into runs at pauses and passes each run to TrackRun, which appends to one shared list in
 * time order. TrackRun turns rising zero crossings into groups of equal periods and gives each
 * group a tone; ChangeWithin places the border between two neighbouring groups. Positions stay in
 * samples until Describe prints milliseconds.
 */
#include "tests/e2e/tone_track.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace tone_track {
namespace {

// Shorter silences are a wave passing through zero, not a pause.
constexpr int kPauseSamples = 16;
// Periods this close are the same pitch.
constexpr double kSamePitch = 0.005;

struct Period {
  double start;
  double length;
};

// The tolerance is relative, so it serves periods and frequencies alike: 440 and 442 match (2 <=
// 2.21), 440 and 443 do not.
bool SamePitch(double a, double b) {
  return std::abs(a - b) <= kSamePitch * std::max(a, b);
}

// Where the pitch changed inside a period of `length` samples that began at the old pitch
// `before` and ended at `after` (both in cycles per sample): one cycle passed in all.
double ChangeWithin(double length, double before, double after) {
  if (SamePitch(before, after)) return length / 2;
  // Solves x * before + (length - x) * after = 1 for x. With length 75, before 0.01 and after
  // 0.02, x is 50: half a cycle at each pitch. The clamp keeps measuring errors inside the period.
  return std::clamp((1.0 - length * after) / (before - after), 0.0, length);
}

void TrackRun(const std::vector<float>& samples, size_t first, size_t last, int sampleRate,
              int fadeSamples, std::vector<Tone>& tones) {
  std::vector<double> crossings;
  for (size_t i = first + 1; i <= last; ++i) {
    const float before = samples[i - 1];
    const float after = samples[i];
    if (before < 0.0f && after >= 0.0f) {
      // Linear interpolation between the two samples: -1 followed by 3 crosses a quarter of a
      // sample after the first.
      crossings.push_back(static_cast<double>(i - 1) + before / (before - after));
    }
  }
  // Groups of equal periods; a lone period between two groups is where the pitch changed.
  struct Group {
    double firstCrossing;
    double lastCrossing;
    int periods;
  };
  std::vector<Group> groups;
  for (size_t i = 1; i < crossings.size(); ++i) {
    const double length = crossings[i] - crossings[i - 1];
    // Each period is compared with the group's mean so far, which evens out errors in single
    // crossings.
    if (!groups.empty() && groups.back().lastCrossing == crossings[i - 1] &&
        SamePitch(length, (groups.back().lastCrossing - groups.back().firstCrossing) /
                              groups.back().periods)) {
      groups.back().lastCrossing = crossings[i];
      ++groups.back().periods;
    } else {
      groups.push_back({crossings[i - 1], crossings[i], 1});
    }
  }
  // A pitch held for less than two whole periods therefore yields no tone of its own.
  std::erase_if(groups, [](const Group& group) { return group.periods < 2; });

  // Converted to double before the subtraction, so a run shorter than the fade cannot wrap around
  // as an unsigned value.
  const double runEnd = static_cast<double>(last + 2) - fadeSamples;
  if (groups.empty()) {
    // Without two equal periods the pitch is unknown; the sound is still reported, at 0 Hz.
    tones.push_back({0.0, static_cast<double>(first), runEnd});
    return;
  }
  double start = static_cast<double>(first);
  for (size_t g = 0; g < groups.size(); ++g) {
    const Group& group = groups[g];
    const double cycle = group.periods / (group.lastCrossing - group.firstCrossing);
    double end = runEnd;
    if (g + 1 < groups.size()) {
      const Group& next = groups[g + 1];
      const double nextCycle = next.periods / (next.lastCrossing - next.firstCrossing);
      const double gap = next.firstCrossing - group.lastCrossing;
      end = group.lastCrossing + ChangeWithin(gap, cycle, nextCycle);
    }
    // Exact equality works because `start` is a copy of the previous end. It rejoins groups of one
    // pitch that an odd period had split.
    if (!tones.empty() && tones.back().end == start &&
        SamePitch(tones.back().hertz, cycle * sampleRate)) {
      tones.back().end = end;
    } else {
      tones.push_back({cycle * sampleRate, start, end});
    }
    start = end;
  }
}

}  // namespace

std::vector<Tone> FindTones(const std::vector<float>& samples, int sampleRate, int fadeSamples) {
  std::vector<Tone> tones;
  size_t i = 0;
  while (i < samples.size()) {
    if (samples[i] == 0.0f) {
      ++i;
      continue;
    }
    const size_t first = i;
    size_t last = i;
    size_t zeros = 0;
    // With sound up to sample 199 and zeros from 200 on, the loop stops at i = 216 while `last`
    // stays 199.
    for (; i < samples.size() && zeros < kPauseSamples; ++i) {
      if (samples[i] == 0.0f) {
        ++zeros;
      } else {
        zeros = 0;
        last = i;
      }
    }
    TrackRun(samples, first, last, sampleRate, fadeSamples, tones);
  }
  return tones;
}

std::string Describe(const std::vector<Tone>& tones, int sampleRate) {
  std::string text;
  char line[96];
  for (const Tone& tone : tones) {
    std::snprintf(line, sizeof line, "%8.1f Hz at %9.3f ms for %8.3f ms\n", tone.hertz,
                  tone.start * 1000.0 / sampleRate, tone.Milliseconds(sampleRate));
    text += line;
  }
  return text;
}

// Reading stops at the first incomplete float, so 10 bytes give two samples.
std::vector<float> ReadSamples(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<float> samples;
  float sample = 0;
  while (file.read(reinterpret_cast<char*>(&sample), sizeof sample)) samples.push_back(sample);
  return samples;
}

}  // namespace tone_track
