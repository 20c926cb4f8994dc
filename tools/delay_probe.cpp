// Where Delay's error comes from, in a window: the same 200 waits of 1..50 ms as platform_bench,
// each split into the time the thread was ready to run but had no processor (the kernel's run
// queue delay, /proc/thread-self/schedstat) and the rest, which is the backend's own. The same
// for a plain sleep, to show what the machine gives any program.
//
//   delay_probe
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/sdl/sdl_backend.h"
#include "tools/percentiles.h"

namespace {

using Clock = std::chrono::steady_clock;

// Nanoseconds this thread has waited on a run queue so far.
double RunQueueMilliseconds() {
  std::ifstream file("/proc/thread-self/schedstat");
  long long running = 0;
  long long waiting = 0;
  file >> running >> waiting;
  return static_cast<double>(waiting) / 1e6;
}

uint32_t NextNumber(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

void Measure(const char* name, const std::function<void(uint16_t)>& wait) {
  uint32_t seed = 1;
  std::vector<double> errors;
  std::vector<double> queued;
  std::vector<double> own;
  for (int i = 0; i < 200; ++i) {
    const auto requested = static_cast<uint16_t>(1 + NextNumber(seed) % 50);
    const double queueBefore = RunQueueMilliseconds();
    const auto start = Clock::now();
    wait(requested);
    const double error = std::abs(
        std::chrono::duration<double, std::milli>(Clock::now() - start).count() - requested);
    const double queue = RunQueueMilliseconds() - queueBefore;
    errors.push_back(error);
    queued.push_back(queue);
    own.push_back(std::max(0.0, error - queue));
  }
  const tools::Summary errorFigures = tools::Summarise(errors);
  const tools::Summary ownFigures = tools::Summarise(own);
  std::printf(
      "%-10s error median %.3f ms, p99 %.3f ms; run-queue wait in it p99 %.3f ms; the rest"
      " median %.3f ms, p99 %.3f ms\n",
      name, errorFigures.median, errorFigures.p99, tools::Summarise(queued).p99, ownFigures.median,
      ownFigures.p99);
}

}  // namespace

int main() {
  platform::InstallBackend(platform::MakeSdlBackend("Delay probe"));
  int driver = platform::kDetect;
  int mode = 0;
  platform::InitGraph(driver, mode, "");
  platform::SetFillStyle(platform::kSolidFill, 1);
  platform::Bar(0, 0, 639, 479);
  platform::Delay(300);  // the window's first frames and events are start-up
  Measure("Delay", [](uint16_t ms) { platform::Delay(ms); });
  Measure("sleep_for",
          [](uint16_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
  platform::CloseGraph();
  return 0;
}
