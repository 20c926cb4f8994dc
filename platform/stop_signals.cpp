#include "platform/stop_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

#include "platform/system.h"

namespace platform {
namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};
// A shell reports a program a signal ended with this plus the signal's number.
constexpr int kSignalExitBase = 128;

// The handler touches only these: a lock-free atomic, a thread id and two pipes.
std::atomic<int>& gStopSignal = detail::stopSignal;
static_assert(std::atomic<int>::is_always_lock_free);
pthread_t gMainThread;
int gWatcherPipe[2] = {-1, -1};  // read by the watcher thread
int gStoppedPipe[2] = {-1, -1};  // never read: readable for good once a stop signal came

std::mutex gWakeMutex;
void (*gWake)() = nullptr;  // guarded by gWakeMutex

void OnStopSignal(int signal) {
  const int savedErrno = errno;
  int none = 0;
  if (gStopSignal.compare_exchange_strong(none, signal)) {
    const char byte = 0;
    [[maybe_unused]] ssize_t written = write(gStoppedPipe[1], &byte, 1);
    written = write(gWatcherPipe[1], &byte, 1);
  }
  // Another thread took it; a blocking call of the main thread has to end all the same.
  if (!pthread_equal(pthread_self(), gMainThread)) pthread_kill(gMainThread, signal);
  errno = savedErrno;
}

// Runs the wakeup outside the handler, where it may take locks and call into libraries.
void WatchForStops() {
  char byte = 0;
  while (true) {
    const ssize_t got = read(gWatcherPipe[0], &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    std::lock_guard lock(gWakeMutex);
    if (gWake != nullptr) gWake();
  }
}

bool MakePipe(int (&ends)[2]) {
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  fcntl(ends[1], F_SETFL, O_NONBLOCK);  // the handler must never block
  return true;
}

}  // namespace

void InstallStopSignalHandlers() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    gMainThread = pthread_self();
    if (!MakePipe(gWatcherPipe) || !MakePipe(gStoppedPipe)) return;

    // The watcher blocks every signal, so that stop signals go to the main thread.
    sigset_t all;
    sigfillset(&all);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    std::thread(WatchForStops).detach();
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);

    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : kStopSignals) sigaddset(&action.sa_mask, signal);
    action.sa_flags = 0;  // no SA_RESTART: a blocking read ends with EINTR
    for (const int signal : kStopSignals) {
      struct sigaction current {};
      sigaction(signal, nullptr, &current);
      // A signal ignored at start stays ignored: nohup, or a background job of a script.
      if (current.sa_handler == SIG_IGN) continue;
      sigaction(signal, &action, nullptr);
    }
  });
}

int StopSignal() {
  return gStopSignal.load();
}

namespace detail {

constinit std::atomic<int> stopSignal{0};

void HaltForStopSignal(int signal) {
  // A wait within the end itself must not start it again.
  static std::atomic<bool> halting{false};
  if (halting.exchange(true)) return;
  Halt(kSignalExitBase + signal);
}

}  // namespace detail

ssize_t ReadUnlessStopped(int descriptor, void* buffer, size_t size) {
  if (gStopSignal.load() != 0) {
    errno = EINTR;
    return -1;
  }
  pollfd waits[2] = {{descriptor, POLLIN, 0}, {gStoppedPipe[0], POLLIN, 0}};
  const nfds_t count = gStoppedPipe[0] >= 0 ? 2 : 1;
  if (poll(waits, count, -1) < 0) return -1;  // EINTR for any signal, as read would
  if (count == 2 && waits[1].revents != 0) {
    errno = EINTR;
    return -1;
  }
  return read(descriptor, buffer, size);
}

void SetStopWakeup(void (*wake)()) {
  std::lock_guard lock(gWakeMutex);
  gWake = wake;
}

}  // namespace platform
