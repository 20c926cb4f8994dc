// The stop signal handlers and the X display watch around SDL's own event wait, as the window
// backend is to use them but without it, so that they are tried as they are.
//   stop_probe wait         waits for events for ever; only a stop signal or a lost display ends
//                           it. "ready" comes first, once the window is up.
//   stop_probe late-wakeup  sends an event to the window after it went, over a connection of its
//                           own as SDL does, while SDL's video runs and after it ended, and then
//                           maps the gone window, an error that must still end the program.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/sdl/display_loss.h"
#include "platform/stop_signals.h"
#include "platform/system.h"

namespace {

using namespace platform;

// Says how the program was ended, so that the test can tell Halt's path from any other end.
class EndReportingBackend final : public HeadlessBackend {
 public:
  EndReportingBackend() : HeadlessBackend(HeadlessOptions{}) {}
  void Terminate(int exitCode) override {
    std::printf("terminated with %d\n", exitCode);
    HeadlessBackend::Terminate(exitCode);
  }
};

uint32_t gWakeEvent = 0;

void WakeEventWait() {
  SDL_Event event{};
  event.type = gWakeEvent;
  SDL_PushEvent(&event);
}

SDL_Window* OpenWindow() {
  KeepLateWakeupsHarmless();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "no video: %s\n", SDL_GetError());
    std::exit(2);
  }
  SDL_Window* window = SDL_CreateWindow("stop_probe", 0, 0, 320, 200, 0);
  if (window == nullptr) std::exit(2);
  return window;
}

[[noreturn]] void WaitForEver() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  InstallStopSignalHandlers();
  SDL_Window* window = OpenWindow();
  EndWhenDisplayLost(window);
  gWakeEvent = SDL_RegisterEvents(1);
  SetStopWakeup(WakeEventWait);
  std::puts("ready");
  std::fflush(stdout);
  while (true) {
    HaltIfStopRequested();
    SDL_Event event;
    // A wait far longer than the test gives the probe to end.
    SDL_WaitEventTimeout(&event, 60'000);
  }
}

void SendToGoneWindow(Display* other, Window gone, std::string_view when) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = gone;
  event.xclient.format = 8;
  XSendEvent(other, gone, False, NoEventMask, &event);
  XSync(other, False);
  std::printf("an event to the gone window %s is harmless\n", when.data());
  std::fflush(stdout);
}

[[noreturn]] void WakeTheGoneWindow() {
  SDL_Window* window = OpenWindow();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    std::exit(2);
  }
  const Window gone = info.info.x11.window;
  Display* other = XOpenDisplay(nullptr);
  if (other == nullptr) std::exit(2);
  SDL_DestroyWindow(window);
  SendToGoneWindow(other, gone, "while the video runs");
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SendToGoneWindow(other, gone, "after the video ended");
  XMapWindow(other, gone);
  XSync(other, False);
  std::puts("mapping the gone window was let pass");
  std::exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  platform::InstallBackend(std::make_unique<EndReportingBackend>());
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "wait") WaitForEver();
  if (mode == "late-wakeup") WakeTheGoneWindow();
  std::fprintf(stderr, "usage: stop_probe wait|late-wakeup\n");
  return 2;
}
