// Starts a program and watches the X display for its window: the time from the start to the
// window being mapped, and to the first picture in it that is not all black. The same outside
// view serves for any program, ours or another game, so their figures compare.
//
//   window_watch TITLE PIDFILE COMMAND [ARG...]
//
// Prints "map_ms=N first_frame_ms=N" once the picture is there (or -1 after 10 s), writes the
// program's process id to PIDFILE as soon as it runs, then waits for the program and ends with
// its status. The window is polled every 2 ms; each look reads the whole window from the server.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The first viewable top-level window (or a child of one, as a window manager would add) named
// `title`.
Window FindWindow(Display* display, Window parent, const std::string& title, int depth) {
  Window root = 0;
  Window up = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name) {
      XWindowAttributes attributes{};
      if (title == name && XGetWindowAttributes(display, children[i], &attributes) &&
          attributes.map_state == IsViewable) {
        found = children[i];
      }
      XFree(name);
    }
    if (!found && depth > 0) found = FindWindow(display, children[i], title, depth - 1);
  }
  if (children) XFree(children);
  return found;
}

bool ShowsSomething(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes)) return false;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) return false;
  bool lit = false;
  for (int y = 0; y < image->height && !lit; ++y) {
    const char* row = image->data + static_cast<long>(y) * image->bytes_per_line;
    const int bytes = image->width * image->bits_per_pixel / 8;
    for (int x = 0; x < bytes; ++x) {
      if (row[x] != 0) {
        lit = true;
        break;
      }
    }
  }
  XDestroyImage(image);
  return lit;
}

int IgnoreErrors(Display*, XErrorEvent*) {
  return 0;
}  // a window may go while it is looked at

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: window_watch TITLE PIDFILE COMMAND [ARG...]\n");
    return 2;
  }
  const std::string title = argv[1];
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "window_watch: no display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreErrors);
  std::fflush(stdout);
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[3], argv + 3);
    std::fprintf(stderr, "window_watch: cannot run %s: %s\n", argv[3], std::strerror(errno));
    _exit(127);
  }
  if (std::FILE* pidFile = std::fopen(argv[2], "w")) {
    std::fprintf(pidFile, "%d\n", static_cast<int>(child));
    std::fclose(pidFile);
  }
  const auto since = [&] {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  };
  double mapped = -1;
  double firstFrame = -1;
  Window window = 0;
  while (since() < 10'000) {
    if (!window) {
      window = FindWindow(display, DefaultRootWindow(display), title, 1);
      if (window) mapped = since();
    }
    if (window && ShowsSomething(display, window)) {
      firstFrame = since();
      break;
    }
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      std::printf("map_ms=%.1f first_frame_ms=%.1f\n", mapped, firstFrame);
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::printf("map_ms=%.1f first_frame_ms=%.1f\n", mapped, firstFrame);
  std::fflush(stdout);
  XCloseDisplay(display);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
