// The services that differ between the real window, the headless twin and any other display.
// The platform's operations do all the screen, text, file and heap work themselves and ask the
// installed backend only for these.
//
// What a backend may do with the screen:
// - It only reads the screen state (`Video()`, platform/video.h); it never changes it.
// - When to show it is decided by the screen timeline (platform/screen_timeline.h), the same for
//   every backend. A backend tells it of every point where the program waits or polls:
//   `ScreenMayBeShown(ShowPoint::kWait, now)` at the start of every Delay and of every ReadKey
//   that finds no key and has to wait; `ScreenMayBeShown(ShowPoint::kPoll, now)` at every
//   KeyPressed. Where it says yes the backend shows the screen as it stands if it changed,
//   during a wait as soon as it can and again whenever something changes by itself (a text
//   screen's blinking). Where it says no, the program may be between two drawing steps: the
//   backend shows nothing from that state.
// - Each graphics frame shown takes its colour 0's hue from `TakeFrameBackgroundHue()`; while
//   `BackgroundHuesWaiting()` a run of quick background changes still wants a frame per hue,
//   during the wait that follows. A text frame takes none (the hues wait for graphics again).
// - It may skip frames the display could not have shown anyway: more than one per display
//   refresh, or any while its window is hidden; it may put off a frame that would overrun a short
//   wait, to the next wait point, but not by more than a frame's time.
// - Text screens: characters with the blink attribute and the cursor blink at about 2 Hz
//   (platform/present/screen_image.h turns cells into pixels the same way for every backend).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/system.h"

namespace platform {

class Backend {
 public:
  virtual ~Backend() = default;

  virtual bool OpenDisplay() = 0;   // InitGraph: false when no display can be had
  virtual void CloseDisplay() = 0;  // CloseGraph
  // Returns after `milliseconds` on the backend's clock; a wait point of the screen.
  virtual void Delay(uint16_t milliseconds) = 0;
  // Never blocks; a poll point of the screen.
  virtual bool KeyPressed() = 0;
  // The next key code (0 and then the scan code for an extended key); blocks, and is a wait
  // point of the screen while it blocks.
  virtual uint8_t ReadKey() = 0;
  virtual void Sound(uint16_t hertz) = 0;
  virtual void NoSound() = 0;
  virtual TimeOfDay Now() = 0;  // local time of day
  // A value the caller forced for the next Random(n), if any.
  virtual std::optional<uint32_t> ForcedRandom(uint32_t n) = 0;
  // The program ends with `exitCode`: close, flush, write what must be written.
  virtual void Terminate(int exitCode) = 0;
};

// The backend the operations use from now on. Every program installs one before its first
// platform call: the window in the games, the headless twin in the tools and tests.
void InstallBackend(std::unique_ptr<Backend> backend);
// With none installed there is nothing sensible to fall back on: the program is told so on
// standard error and aborted.
Backend& CurrentBackend();

// Puts the screen, text, clock-free state (colours, cursor, files' IOResult, heap) back to how a
// program finds it at start. For tests that run several programs in one process.
void ResetPlatformState();

}  // namespace platform
