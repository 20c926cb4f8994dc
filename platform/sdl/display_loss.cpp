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

// The orderly end gets this long; should anything in it still wait for the server, or a thread
// that found the connection broken be left waiting, SIGALRM's default action ends the process.
constexpr unsigned kEndGraceSeconds = 3;

std::atomic<bool> gDisplayLost{false};
std::atomic<bool> gEnding{false};
pthread_t gVideoThread;
XErrorHandler gPreviousErrorHandler = nullptr;

int OnProtocolError(Display* display, XErrorEvent* error) {
  if (error->request_code == X_SendEvent && error->error_code == BadWindow) return 0;
  return gPreviousErrorHandler != nullptr ? gPreviousErrorHandler(display, error) : 0;
}

// For every connection: SDL keeps a second one, through which other threads wake its event
// wait. The broken Xlib call must never be returned to, for Xlib would end the program then,
// from within the call, and the exit handlers would wait for the dead server.
int OnConnectionBroken(Display* display) {
  gDisplayLost.store(true);
  alarm(kEndGraceSeconds);
  if (!pthread_equal(pthread_self(), gVideoThread)) {
    // The video thread finds its own connection broken just as soon and ends the program.
    while (true) pause();
  }
  if (gEnding.exchange(true)) {
    // Broken once more on the way out: nothing is left that may be waited for.
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(0);
  }
  std::fprintf(stderr, "The connection to display %s was lost.\n", DisplayString(display));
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
}

void KeepLateWakeupsHarmless() {
  const XErrorHandler previous = XSetErrorHandler(OnProtocolError);
  if (previous != OnProtocolError) gPreviousErrorHandler = previous;
}

bool DisplayLost() {
  return gDisplayLost.load();
}

}  // namespace platform
