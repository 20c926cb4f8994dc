// Compares what SDL's file-writing sound driver recorded of a game in the window (mono 32-bit
// float samples at 48 kHz) with the tones a headless replay of the same game logged:
//   tone_sequence SOUND.raw EVENTS.log
// The tones must be the same, in the same order, at the same pitch (1 %) and each about as long
// as the replay waited while it sounded (the window's waits overshoot a little, and the tracker
// sets the boundaries of short tones within a few milliseconds).
// The driver starts its file anew when the device opens again after a silence, so the sound
// holds the last tones of the log, from such a silence on.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/tone_track.h"

namespace {

constexpr int kRate = 48000;
constexpr int kFadeSamples = kRate * 3 / 1000;
constexpr int kQuietestTone = 19;  // Sound with 18 Hz or less changes nothing

struct Logged {
  double hertz;
  double milliseconds;
};

// The tones of an events log ("<ms> Sound <hz>", "<ms> NoSound", "<ms> Delay <ms>"): a tone
// lasts for the waits while it sounds; equal pitches one after the other are one tone.
std::vector<Logged> TonesOf(std::istream& log) {
  std::vector<Logged> tones;
  int sounding = 0;
  std::string line;
  while (std::getline(log, line)) {
    std::istringstream fields(line);
    double time = 0;
    std::string name;
    double argument = 0;
    fields >> time >> name >> argument;
    if (name == "Sound" && argument >= kQuietestTone) {
      if (sounding != static_cast<int>(argument)) tones.push_back({argument, 0});
      sounding = static_cast<int>(argument);
    } else if (name == "NoSound") {
      sounding = 0;
    } else if (name == "Delay" && sounding != 0) {
      tones.back().milliseconds += argument;
    }
  }
  std::erase_if(tones, [](const Logged& tone) { return tone.milliseconds == 0; });
  return tones;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tone_sequence SOUND.raw EVENTS.log\n");
    return 2;
  }
  const std::vector<float> samples = tone_track::ReadSamples(argv[1]);
  std::ifstream log(argv[2]);
  const std::vector<Logged> logged = TonesOf(log);
  const std::vector<tone_track::Tone> heard = tone_track::FindTones(samples, kRate, kFadeSamples);
  std::printf("%zu tones logged, %zu heard\n", logged.size(), heard.size());
  // The tracker reads pitch from whole periods, so where short tones follow each other
  // closely it may give part of one to its neighbour, or read a tone of a few periods as part
  // of the next: a heard tone stands for one to three logged ones, one of them at its pitch,
  // and lasts as long as they do to within 10 ms.
  int faults = heard.empty() ? 1 : 0;
  size_t next = 0;
  for (size_t i = 0; i < heard.size(); ++i) {
    const double length = heard[i].Milliseconds(kRate);
    int taken = 0;
    bool pitchSeen = false;
    double together = 0;
    for (int span = 1; span <= 3 && next + span <= logged.size(); ++span) {
      const Logged& tone = logged[next + span - 1];
      pitchSeen = pitchSeen || std::abs(heard[i].hertz - tone.hertz) <= tone.hertz * 0.01;
      together += tone.milliseconds;
      if (pitchSeen && std::abs(length - together) <= together * 0.05 + 10) {
        taken = span;
        break;
      }
    }
    faults += taken == 0 ? 1 : 0;
    if (taken == 0 || std::getenv("TONES_ALL") != nullptr) {
      std::printf("%4zu  logged %6.0f Hz %7.1f ms   heard %7.1f Hz %7.1f ms%s\n", next,
                  next < logged.size() ? logged[next].hertz : 0.0,
                  next < logged.size() ? logged[next].milliseconds : 0.0, heard[i].hertz, length,
                  taken == 0 ? "   <-- differs" : "");
    }
    if (taken == 0) break;
    next += static_cast<size_t>(taken);
  }
  if (faults == 0 && next != logged.size()) {
    std::printf("%zu logged tones were not heard\n", logged.size() - next);
    ++faults;
  }
  return faults == 0 ? 0 : 1;
}
