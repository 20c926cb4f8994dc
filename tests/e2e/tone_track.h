// Finds the tones in rendered speaker output, for tests: where each starts and ends and its
// pitch, to a fraction of a sample where the wave allows.
//
// Sound is parted into runs by silence (exact zeros). A run starts at its first sample that
// sounds and ends a fade-out's length before its last one. Within a run the pitch is read
// from the spacing of rising zero crossings; where it changes, one period mixes both pitches,
// and since the phase runs on, how much of that period went to each pitch tells where the
// change fell.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tone_track {

struct Tone {
  double hertz;
  double start;  // in samples
  double end;    // in samples, exclusive
  double Milliseconds(int sampleRate) const { return (end - start) * 1000.0 / sampleRate; }
};

// `fadeSamples`: how long a stopped tone takes to fall silent. Tones of equal pitch that
// follow each other without a pause count as one.
std::vector<Tone> FindTones(const std::vector<float>& samples, int sampleRate, int fadeSamples);

// The samples of a file of SDL's file-writing sound driver (mono 32-bit float, as the speaker
// opens it); empty when it cannot be read.
std::vector<float> ReadSamples(const std::string& path);

// One line per tone: pitch, start and length in milliseconds.
std::string Describe(const std::vector<Tone>& tones, int sampleRate);

}  // namespace tone_track
