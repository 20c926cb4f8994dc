// SIGTERM, SIGINT and SIGHUP end the program at its next wait point. A handler only notes the
// signal; the waits ask for it, so the program never ends inside a file operation and a record
// file being replaced is either the old one or the new one.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>

namespace platform {

// Installs the handlers, without SA_RESTART: a blocking read on the main thread then returns
// with EINTR. Call it on the main thread; later calls change nothing.
void InstallStopSignalHandlers();

// The first stop signal that arrived, 0 while none has.
int StopSignal();

// When a stop signal has arrived, ends the program through Halt with 128 + its number, the
// status a shell reports for a program the signal ended; otherwise returns at once.
inline void HaltIfStopRequested();

// read(2), but a stop signal ends it with -1 and errno EINTR even when it arrived just before
// the call (when a plain read would not have been interrupted) or on another thread.
ssize_t ReadUnlessStopped(int descriptor, void* buffer, size_t size);

// `wake` is called on a thread of its own once a stop signal arrives, to end a wait that signals
// do not cut short by themselves (SDL's event wait goes on waiting after an EINTR). With nullptr
// none is called any more; the call returns only when no call of the previous `wake` is running,
// so what it uses may be torn down right afterwards.
void SetStopWakeup(void (*wake)());

namespace detail {

// The first stop signal, as StopSignal gives it; HaltIfStopRequested asks at every wait and poll.
extern std::atomic<int> stopSignal;
void HaltForStopSignal(int signal);

}  // namespace detail

inline void HaltIfStopRequested() {
  if (const int signal = detail::stopSignal.load(); signal != 0) detail::HaltForStopSignal(signal);
}

}  // namespace platform
