// Compares a recording of SDL's file-writing sound driver (mono 32-bit float samples at
// 48 kHz, as the speaker opens it) with the tones a program says it played:
//   tone_check RECORDING [--first-within MS] < lines "tone HERTZ WAIT MEASURED"
// Every tone must be there, in order, at its pitch, and as long as the measured wait to
// within a millisecond. --first-within: the first tone starts that early in the recording.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/tone_track.h"

namespace {

constexpr int kRate = 48000;
constexpr int kFadeSamples = kRate * 3 / 1000;

struct Planned {
  double hertz;
  double wait;
  double measured;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--first-within")) {
    std::fprintf(stderr, "usage: tone_check RECORDING [--first-within MS] < plan\n");
    return 2;
  }
  const std::vector<float> samples = tone_track::ReadSamples(argv[1]);

  std::vector<Planned> plan;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream fields(line);
    std::string word;
    Planned tone{};
    if (fields >> word >> tone.hertz >> tone.wait >> tone.measured && word == "tone") {
      plan.push_back(tone);
    }
  }

  const std::vector<tone_track::Tone> found = tone_track::FindTones(samples, kRate, kFadeSamples);
  std::printf("%zu samples (%.1f ms), %zu tones planned, %zu found\n", samples.size(),
              samples.size() * 1000.0 / kRate, plan.size(), found.size());
  int faults = 0;
  for (size_t i = 0; i < std::max(plan.size(), found.size()); ++i) {
    const bool planned = i < plan.size();
    const bool heard = i < found.size();
    bool ok = planned && heard;
    if (ok) {
      ok = std::abs(found[i].hertz - plan[i].hertz) <= plan[i].hertz * 0.01 &&
           std::abs(found[i].Milliseconds(kRate) - plan[i].measured) <= 1.0;
    }
    faults += ok ? 0 : 1;
    std::printf(
        "%3zu  planned %6.0f Hz %4.0f ms (waited %7.3f)   heard %7.1f Hz %8.3f ms at %9.3f%s\n", i,
        planned ? plan[i].hertz : 0.0, planned ? plan[i].wait : 0.0,
        planned ? plan[i].measured : 0.0, heard ? found[i].hertz : 0.0,
        heard ? found[i].Milliseconds(kRate) : 0.0, heard ? found[i].start * 1000.0 / kRate : 0.0,
        ok ? "" : "   <-- wrong");
  }
  if (argc == 4 && !found.empty()) {
    const double limit = std::atof(argv[3]);
    const double first = found.front().start * 1000.0 / kRate;
    if (first > limit) {
      std::printf("the first tone starts at %.3f ms, later than %.1f ms\n", first, limit);
      ++faults;
    }
  }
  if (plan.empty()) ++faults;
  return faults == 0 ? 0 : 1;
}
