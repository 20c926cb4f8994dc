#include "platform/sdl/display_loss.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "platform/system.h"

namespace platform {
namespace {

// The orderly end gets this long; should it still wait for the server somewhere, the alarm's
// default action ends the process rather than leave it spinning.
constexpr unsigned kEndGraceSeconds = 3;

std::atomic<bool> gDisplayLost{false};
std::atomic<bool> gEnding{false};
pthread_t gVideoThread;
XErrorHandler gPreviousErrorHandler = nullptr;

// SDL ends an event wait from another thread with an event sent to the window. Sent just as the
// window goes (a stop signal's wakeup racing the end it brings about), it finds none; the wait
// it was meant to end is over by then, and Xlib's report would end the program mid-way.
int OnProtocolError(Display* display, XErrorEvent* error) {
  if (error->request_code == X_SendEvent && error->error_code == BadWindow) return 0;
  return gPreviousErrorHandler != nullptr ? gPreviousErrorHandler(display, error) : 0;
}

// Installed for every display: SDL keeps a second connection of its own, used by threads that
// wake the event wait. Xlib's end of the call that broke must never be returned to: it would
// end the program then, exit handlers and all.
int OnConnectionBroken(Display* display) {
  gDisplayLost.store(true);
  if (!pthread_equal(pthread_self(), gVideoThread)) {
    // The video thread finds its own connection broken at once and ends the program; a
    // thread that only posted an event waits for that.
    while (true) pause();
  }
  if (gEnding.exchange(true)) {
    // Broken again on the way out: nothing is left that may be waited for.
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(0);
  }
  std::fprintf(stderr, "The connection to display %s was lost.\n", DisplayString(display));
  alarm(kEndGraceSeconds);
  Halt(0);
}

}  // namespace

void EndWhenDisplayLost(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11) {
    return;
  }
  gVideoThread = pthread_self();
  XSetIOErrorHandler(OnConnectionBroken);
  // SDL puts its own handler back when its video ends, and installs it anew with the next.
  const XErrorHandler previous = XSetErrorHandler(OnProtocolError);
  if (previous != OnProtocolError) gPreviousErrorHandler = previous;
}

bool DisplayLost() {
  return gDisplayLost.load();
}

}  // namespace platform
