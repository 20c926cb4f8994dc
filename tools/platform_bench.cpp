// Measures the window backend against its goals; run it in a window (under Xvfb on a server):
//   Delay error over 200 waits of 1..50 ms (median <= 1 ms, p99 <= 3 ms),
//   CPU used while blocked in ReadKey (<= 0.5 % of a core),
//   time from a draw to its frame on screen (within one frame).
//
//   platform_bench [--idle-seconds N]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/video.h"
#include "tools/percentiles.h"

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration elapsed) {
  return std::chrono::duration<double, std::milli>(elapsed).count();
}

using tools::Summarise;
using tools::Summary;

// A fixed sequence, so that runs can be compared.
uint32_t NextNumber(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

void MeasureDelay() {
  uint32_t seed = 1;
  std::vector<double> errors;
  for (int i = 0; i < 200; ++i) {
    const auto requested = static_cast<uint16_t>(1 + NextNumber(seed) % 50);
    const auto start = Clock::now();
    Delay(requested);
    errors.push_back(std::abs(Milliseconds(Clock::now() - start) - requested));
  }
  const Summary summary = Summarise(errors);
  std::printf(
      "Delay error over 200 waits of 1-50 ms: median %.3f ms, p99 %.3f ms, worst %.3f ms"
      " (goal <= 1 ms, <= 3 ms)\n",
      summary.median, summary.p99, summary.worst);
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);  // every thread of the process, the audio thread too
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void MeasureIdle(const char* what, int seconds) {
  std::thread waker([seconds] {
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    PostSyntheticKey('x');
  });
  const double cpuBefore = CpuSeconds();
  const auto start = Clock::now();
  ReadKey();
  const double wall = Milliseconds(Clock::now() - start) / 1000.0;
  const double cpu = CpuSeconds() - cpuBefore;
  waker.join();
  std::printf("CPU while blocked in ReadKey for %.1f s (%s): %.3f %% of a core (goal <= 0.5 %%)\n",
              wall, what, 100.0 * cpu / wall);
}

// The frame that shows a drawing must come within one frame (~16.7 ms) of it, whatever the
// program does next: wait in Delay, or read a key.
void MeasureDrawToPresent() {
  uint32_t seed = 7;
  std::vector<double> afterDelay;
  std::vector<double> afterReadKey;
  for (int i = 0; i < 120; ++i) {
    // A drawing just shown, then the measured one a little later: it may have to wait for the
    // next frame, as when a game draws faster than the display shows.
    SetFillStyle(kSolidFill, static_cast<int>(1 + NextNumber(seed) % 15));
    Bar(0, 0, 50, 50);
    Delay(static_cast<uint16_t>(NextNumber(seed) % 20));
    SetFillStyle(kSolidFill, static_cast<int>(1 + NextNumber(seed) % 15));
    Bar(100, 100, 540, 380);
    const uint64_t generation = Video().generation;
    const auto drawnAt = Clock::now();
    const bool viaReadKey = i % 2 == 1;
    if (viaReadKey) {
      std::thread waker([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        PostSyntheticKey('x');
      });
      ReadKey();
      waker.join();
    } else {
      Delay(40);
    }
    const SdlPresentStats stats = SdlBackendStats();
    if (stats.lastNewGeneration != generation) {
      std::printf("frame of a drawing not presented within 40 ms\n");
      continue;
    }
    (viaReadKey ? afterReadKey : afterDelay)
        .push_back(Milliseconds(stats.lastNewGenerationShownAt - drawnAt));
  }
  for (const auto& [name, values] :
       {std::pair{"Delay", &afterDelay}, std::pair{"ReadKey", &afterReadKey}}) {
    if (values->empty()) continue;
    const Summary summary = Summarise(*values);
    std::printf(
        "Draw to frame presented, then %s: median %.3f ms, p99 %.3f ms, worst %.3f ms"
        " (goal within one frame, 16.7 ms at 60 Hz)\n",
        name, summary.median, summary.p99, summary.worst);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int idleSeconds = 10;
  if (argc == 3 && std::string_view(argv[1]) == "--idle-seconds") {
    idleSeconds = std::max(1, std::atoi(argv[2]));
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: platform_bench [--idle-seconds N]\n");
    return 2;
  }
  InstallBackend(MakeSdlBackend("platform_bench"));
  int driver = kDetect;
  int mode = 0;
  InitGraph(driver, mode, "");
  SetFillStyle(kSolidFill, 1);
  Bar(0, 0, 639, 479);  // without a display this reports the graphics error

  Delay(300);  // the window's first frames and events are start-up, not waiting

  MeasureDelay();
  MeasureDrawToPresent();
  MeasureIdle("graphics screen", idleSeconds);
  RestoreCrtMode();
  TextColor(16 + 14);
  Write("blinking text");
  MeasureIdle("text screen with blinking text", idleSeconds);
  CloseGraph();
  return 0;
}
