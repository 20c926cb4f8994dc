// The time from a key pressed on the X server (XTEST, as a keyboard's) to the window update that
// shows what the key drew, in two kinds of waiting:
//   ReadKey      the program blocked for a key, as on a menu;
//   poll+Delay   the program looking with KeyPressed between Delay(10) waits, as a game does
//                between its fall steps (a game adds the rest of its step on top).
//
//   key_frame_probe [--keys N]
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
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

constexpr const char* kTitle = "Key probe";

Window FindWindow(Display* display) {
  Window root = 0;
  Window up = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  Window found = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &up, &children, &count)) return 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name) {
      if (std::string_view(name) == kTitle) found = children[i];
      XFree(name);
    }
  }
  if (children) XFree(children);
  return found;
}

uint32_t NextNumber(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

using tools::Summarise;
using tools::Summary;

class KeyPresser {
 public:
  explicit KeyPresser(Display* display) : display_(display) {
    code_ = XKeysymToKeycode(display_, XK_x);
  }
  // Presses and lets go of x after `waitMs`, from another thread; `pressedAt` is when the press
  // left for the server.
  std::thread PressLater(int waitMs, Clock::time_point& pressedAt) {
    return std::thread([this, waitMs, &pressedAt] {
      std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
      pressedAt = Clock::now();
      XTestFakeKeyEvent(display_, code_, True, 0);
      XTestFakeKeyEvent(display_, code_, False, 0);
      XFlush(display_);
    });
  }

 private:
  Display* display_;
  KeyCode code_ = 0;
};

void Measure(KeyPresser& presser, bool polling, int keys) {
  uint32_t seed = polling ? 11 : 5;
  std::vector<double> latencies;
  int missed = 0;
  for (int i = 0; i < keys; ++i) {
    Clock::time_point pressedAt;
    std::thread presser_thread =
        presser.PressLater(static_cast<int>(20 + NextNumber(seed) % 40), pressedAt);
    if (polling) {
      while (!KeyPressed()) Delay(10);
    }
    ReadKey();
    presser_thread.join();
    SetFillStyle(kSolidFill, static_cast<int>(1 + i % 15));
    Bar(100, 100, 540, 380);
    const uint64_t generation = Video().generation;
    if (polling) {
      Delay(10);
      while (!KeyPressed() && Clock::now() - pressedAt < std::chrono::milliseconds(100)) Delay(10);
    } else {
      Delay(50);
    }
    const SdlPresentStats stats = SdlBackendStats();
    if (stats.lastNewGeneration != generation) {
      ++missed;
      continue;
    }
    latencies.push_back(
        std::chrono::duration<double, std::milli>(stats.lastNewGenerationShownAt - pressedAt)
            .count());
  }
  if (latencies.empty()) {
    std::printf("Key to frame (%s): no frame seen\n", polling ? "poll+Delay" : "ReadKey");
    return;
  }
  const Summary summary = Summarise(latencies);
  std::printf(
      "Key to frame (%s): median %.3f ms, p99 %.3f ms, worst %.3f ms over %zu keys, %d without"
      " a frame\n",
      polling ? "poll+Delay" : "ReadKey", summary.median, summary.p99, summary.worst,
      latencies.size(), missed);
}

}  // namespace

int main(int argc, char** argv) {
  int keys = 100;
  if (argc == 3 && std::string_view(argv[1]) == "--keys") {
    keys = std::max(1, std::atoi(argv[2]));
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: key_frame_probe [--keys N]\n");
    return 2;
  }
  InstallBackend(MakeSdlBackend(kTitle));
  int driver = kDetect;
  int mode = 0;
  InitGraph(driver, mode, "");
  SetFillStyle(kSolidFill, 1);
  Bar(0, 0, 639, 479);
  Delay(300);  // the window's first frames and events are start-up

  Display* display = XOpenDisplay(nullptr);
  const Window window = display ? FindWindow(display) : 0;
  if (!window) {
    std::fprintf(stderr, "key_frame_probe: own window not found\n");
    return 1;
  }
  // XTEST keys go to the focused window, as a keyboard's would.
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
  Delay(100);
  while (KeyPressed()) ReadKey();

  KeyPresser presser(display);
  Measure(presser, false, keys);
  Measure(presser, true, keys);
  XCloseDisplay(display);
  CloseGraph();
  return 0;
}
