// Compares what SDL's file-writing sound driver recorded of a game in the window (mono 32-bit
// float samples at 48 kHz) with the tones a headless replay of the same game logged:
//   tone_sequence SOUND.raw EVENTS.log
// Both are parted into runs of sound between silences. The runs must be the same in number and
// about the same length (a loaded machine stretches them), and within each run, every logged tone
// long enough to have its pitch read (a few periods) must sound in its order, at its pitch (1 %)
// and at its place: the window's waits overshoot a little, so each run is laid over its logged one
// from its own start, and a tone may stand off by its own length or 20 ms. The driver starts its
// file anew when the device opens again after a long silence: the sound then holds the last runs.
#include <algorithm>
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
constexpr int kQuietestTone = 19;         // Sound with 18 Hz or less changes nothing
constexpr double kShortestReadable = 15;  // ms; and at least kPeriodsToRead periods
constexpr double kPeriodsToRead = 4;
// Sound parts shorter than a fade are no pause the tracker sees.
constexpr double kShortestPause = 3;
constexpr double kSlack = 20;  // ms a tone may stand off its place within its run

struct Tone {
  double start;  // ms from the start of its run
  double milliseconds;
  double hertz;
};

struct Run {
  double start;  // ms
  double milliseconds = 0;
  std::vector<Tone> tones;
};

// The runs of an events log ("<ms> Sound <hz>", "<ms> NoSound", "<ms> Delay <ms>"): a tone
// lasts for the waits while it sounds.
std::vector<Run> LoggedRuns(std::istream& log) {
  std::vector<Run> runs;
  int sounding = 0;
  double silent = kShortestPause;  // since the last sound
  double clock = 0;
  std::string line;
  while (std::getline(log, line)) {
    std::istringstream fields(line);
    double time = 0;
    std::string name;
    double argument = 0;
    fields >> time >> name >> argument;
    if (name == "Sound" && argument >= kQuietestTone) {
      sounding = static_cast<int>(argument);
    } else if (name == "NoSound" || (name == "Sound" && argument == 0)) {
      sounding = 0;
    } else if (name == "Delay" && argument > 0) {
      if (sounding == 0) {
        silent += argument;
      } else {
        if (silent >= kShortestPause) runs.push_back({clock, 0, {}});
        silent = 0;
        Run& run = runs.back();
        const double at = clock - run.start;
        if (!run.tones.empty() && run.tones.back().hertz == sounding &&
            run.tones.back().start + run.tones.back().milliseconds == at) {
          run.tones.back().milliseconds += argument;
        } else {
          run.tones.push_back({at, argument, static_cast<double>(sounding)});
        }
        run.milliseconds = at + argument;
      }
      clock += argument;
    }
  }
  return runs;
}

std::vector<Run> HeardRuns(const std::vector<tone_track::Tone>& tones) {
  std::vector<Run> runs;
  double end = -1e9;
  for (const tone_track::Tone& tone : tones) {
    const double start = tone.start * 1000 / kRate;
    if (start - end >= kShortestPause) runs.push_back({start, 0, {}});
    Run& run = runs.back();
    run.tones.push_back({start - run.start, tone.Milliseconds(kRate), tone.hertz});
    end = tone.end * 1000 / kRate;
    run.milliseconds = end - run.start;
  }
  return runs;
}

// The first tone of `run` from `from` on that sounds at `hertz` (1 %) somewhere within `slack`
// ms of `at`, or -1: a loaded machine's waits shift tones within a run by a little.
int HeardNear(const Run& run, size_t from, double at, double slack, double hertz) {
  for (size_t i = from; i < run.tones.size(); ++i) {
    const Tone& tone = run.tones[i];
    if (tone.start > at + slack) break;
    if (tone.start + tone.milliseconds >= at - slack &&
        std::abs(tone.hertz - hertz) <= hertz * 0.01) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tone_sequence SOUND.raw EVENTS.log\n");
    return 2;
  }
  const std::vector<float> samples = tone_track::ReadSamples(argv[1]);
  std::ifstream log(argv[2]);
  const std::vector<Run> logged = LoggedRuns(log);
  const std::vector<Run> heard = HeardRuns(tone_track::FindTones(samples, kRate, kFadeSamples));
  std::printf("%zu runs of tones logged, %zu heard\n", logged.size(), heard.size());
  if (heard.empty() || heard.size() > logged.size()) return 1;
  const size_t offset = logged.size() - heard.size();
  int faults = 0;
  size_t compared = 0;
  for (size_t i = 0; i < heard.size() && faults < 10; ++i) {
    const Run& wanted = logged[offset + i];
    const Run& got = heard[i];
    // A run is never shorter than logged, but a loaded machine's waits each overshoot a little,
    // and a drop's run of a hundred short waits adds them up: longer by up to a quarter is load.
    if (got.milliseconds < wanted.milliseconds * 0.95 - 5 ||
        got.milliseconds > wanted.milliseconds * 1.25 + 20) {
      std::printf("run %zu: logged %.1f ms, heard %.1f ms\n", offset + i, wanted.milliseconds,
                  got.milliseconds);
      ++faults;
      continue;
    }
    size_t next = 0;  // in order: no heard tone serves twice
    for (const Tone& tone : wanted.tones) {
      if (tone.milliseconds < kShortestReadable ||
          tone.milliseconds < kPeriodsToRead * 1000 / tone.hertz) {
        continue;
      }
      // Its middle, stretched as the whole run is.
      const double at =
          (tone.start + tone.milliseconds / 2) * got.milliseconds / wanted.milliseconds;
      const int found = HeardNear(got, next, at, std::max(tone.milliseconds, kSlack), tone.hertz);
      ++compared;
      if (found < 0) {
        std::printf("run %zu at %.1f ms: logged %.0f Hz for %.1f ms, not heard there\n", offset + i,
                    tone.start, tone.hertz, tone.milliseconds);
        ++faults;
      } else {
        next = static_cast<size_t>(found) + 1;
      }
    }
  }
  std::printf("%zu tones compared\n", compared);
  return faults == 0 && compared > 0 ? 0 : 1;
}
