// What differs between the real window, the browser page, the headless twin and any other
// display, and the shared loop they all run on.
//
// The platform's operations do all the screen, text, file and heap work themselves. Every key
// and every frame goes through one loop (platform/event_loop.cpp), the same for every backend:
// it owns the key queue (32 codes, as a PC's keyboard buffer; a key whose codes do not all fit
// is dropped whole), the display's own keys (Scroll Lock switches the scaling; Alt+Enter is the
// backend's full screen), the `KeyPressed` poll point, the `Delay` and `ReadKey` waits and the
// frame schedule (platform/frame_schedule.h) with the screen timeline
// (platform/screen_timeline.h): a frame at every wait, at a poll only once the picture has stood
// for a moment, a frame per hue of a quick run of background changes, blinking text at about
// 2 Hz, a frame put off past a short wait by no more than a frame's time.
//
//   game ── ReadKey / KeyPressed / Delay ──▶ shared loop ──▶ Backend::WaitForEvent  (until a time)
//                                             │    ▲        Backend::Time           (now)
//                                             │    │        Backend::ShowFrame      (a frame)
//                                             │    │        Backend::Sound, TendSpeaker
//                                             │    └── PushKeyCodes / PushText / PressDisplayKey
//                                             │        / HoldProgram  (from the backend's events,
//                                             │        or any other input source)
//                                             └─ key queue, frame schedule, holds
//
// A backend only supplies what differs: waiting for its next event until a time, its clock, a
// frame put up, the speaker, the time of day, forced random values and the program's end. It
// only reads the screen state (`Video()`, platform/video.h); it never changes it. Files need
// nothing of it but whether they are synced to the disk: the platform writes them itself, and
// the browser page stores in the browser what a program closes after writing.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "platform/pc_keys.h"
#include "platform/system.h"
#include "platform/video.h"

namespace platform {

// What the loop is waiting in, for a backend whose waits differ by it.
enum class WaitingIn {
  kPoll,   // KeyPressed: only what is waiting now
  kDelay,  // a Delay: keys need not end the wait
  kKey,    // a ReadKey with no key in the queue: a key should end the wait at once
};

// A frame to put up: the screen state as it stands, colour number 0 showing `backgroundHue`
// in graphics, blinking text and the cursor shown while `blinkOn`.
struct Frame {
  const VideoState& screen;
  int backgroundHue;
  bool blinkOn;
  bool wholeFactorScaling;  // Scroll Lock's choice; even scaling otherwise
  bool redraw;              // the display's picture is gone: everything, not only what changed
  bool newPicture;          // the screen state differs from the frame shown before
};

class Backend {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~Backend() = default;

  virtual bool OpenDisplay() = 0;   // InitGraph: false when no display can be had
  virtual void CloseDisplay() = 0;  // CloseGraph
  // A frame put up now could be seen: a display is open, not minimised or hidden.
  virtual bool Showable() = 0;
  // Anything may look at what a display shows: its frames or the screen's texts for readers. A
  // headless run that only writes its log, snapshots and files says no; the platform then keeps
  // no note of the texts on the screen.
  virtual bool Watched() { return true; }
  // Puts `frame` up; called by the loop only when its schedule says so.
  virtual void ShowFrame(const Frame& frame) = 0;

  // The backend's clock: steady, on any epoch (a virtual one in the twin).
  virtual Clock::time_point Time() = 0;
  // Handles the backend's events (feeding the key queue through PushKeyCodes and the rest) and
  // returns once it has handled one or `until` has come; with `until` not after Time() it only
  // handles what is waiting now. It may return early; the loop looks again.
  virtual void WaitForEvent(Clock::time_point until, WaitingIn waiting) = 0;
  // An `until` that has always come: the loop's polls need not ask the clock for one.
  static constexpr Clock::time_point kAlwaysCome = Clock::time_point::min();
  // Without a display the terminal may be the keyboard: a key read from it, blocking.
  virtual std::optional<uint8_t> ReadKeyWithoutDisplay() { return std::nullopt; }
  // The program asked for a wait of `milliseconds` (before it starts).
  virtual void DelayRequested(uint16_t /*milliseconds*/) {}
  // The program took a key code from the queue.
  virtual void KeyTaken() {}

  virtual void Sound(uint16_t hertz) = 0;
  virtual void NoSound() = 0;
  // Called at every turn of a wait: lets a device fall idle once silent. True while the speaker
  // still wants this within tens of milliseconds (a tone fading out).
  virtual bool TendSpeaker() { return false; }

  virtual TimeOfDay Now() = 0;  // local time of day, hold times included
  // A value the caller forced for the next Random(n), if any.
  virtual std::optional<uint32_t> ForcedRandom(uint32_t n) = 0;
  // The program ends with `exitCode`: close, flush, write what must be written.
  virtual void Terminate(int exitCode) = 0;
  // Whether a data file the program closes after writing is synced to the disk before its new
  // name takes the old one's place (and the folder after). Either way the replacement takes
  // the old file's place in one rename: a program killed meanwhile leaves the old file or the
  // new one.
  virtual bool FilesSynced() { return true; }
  // The program is about to use its files (a data file, its current directory): a backend that
  // keeps them elsewhere (the browser's storage) has them in place first, once.
  virtual void FilesWanted() {}
};

// The backend the operations use from now on, with a fresh loop (empty key queue, no hold).
// Every program installs one before its first platform call: the window in the games, the
// headless twin in the tools and tests.
void InstallBackend(std::unique_ptr<Backend> backend);
namespace detail {
extern Backend* installedBackend;
[[noreturn]] void NoBackendInstalled();
}  // namespace detail
// With none installed there is nothing sensible to fall back on: the program is told so on
// standard error and aborted. Asked at every operation, so it is inline.
inline Backend& CurrentBackend() {
  if (detail::installedBackend == nullptr) detail::NoBackendInstalled();
  return *detail::installedBackend;
}

// Before a use of the program's files; nothing without a backend (tools that only use files).
inline void FilesWanted() {
  if (detail::installedBackend != nullptr) detail::installedBackend->FilesWanted();
}

// ---- For backends and other input sources (gamepads, touch, recordings): the shared loop ----

// The codes of one key press, queued for ReadKey (0 then the scan code for an extended key);
// dropped whole when the queue has no room for all of them. False when dropped.
bool PushKeyCodes(std::span<const uint8_t> codes);
// The same for a key of one code, as scripts give them a code at a time.
bool PushKeyCode(uint8_t code);
// Typed text (UTF-8), each character as a key of its own; characters without a code page 437
// form are dropped.
void PushText(std::string_view utf8);
// The display's own keys never reach the program.
enum class DisplayKey {
  kNone,        // an ordinary key: its codes are the caller's to queue
  kFullscreen,  // Alt+Enter: the backend switches full screen (on its first press)
  kScaling,     // Scroll Lock: the loop has switched the scaling (on its first press)
};
DisplayKey PressDisplayKey(const PcKeyPress& press, bool repeated);
// Codes waiting in the queue are lost (a closed display takes its keyboard with it).
void DropWaitingKeys();
// While held (a Pause key, a minimised window, a hidden page) no wait of the program ends and
// its clock stands still: the held time is left out of Delay and of the time of day. Frames are
// still shown; the backend keeps its tone silent itself.
void HoldProgram(bool held);
bool ProgramHeld();
// The display was opened: it shows nothing yet. `presentCost` is what putting up a frame is
// expected to take until it has been measured.
void DisplayOpened(Backend::Clock::duration frameInterval, Backend::Clock::duration presentCost);
// The display's picture is gone (exposed, resized): the next frame is drawn whole.
void RequestRedraw();
// For test hooks: the program waits in ReadKey with nothing left to show; Delays finished.
bool ProgramWaitsForKey();
uint64_t DelaysDone();
// The held time so far, for a backend's own clocks.
Backend::Clock::duration HeldSoFar();

// Puts the screen, text, clock-free state (colours, cursor, files' IOResult, heap) back to how a
// program finds it at start. For tests that run several programs in one process.
void ResetPlatformState();

}  // namespace platform
