// The services that differ between the real window and the headless twin. The platform's
// operations do all the screen, text, file and heap work themselves and ask the installed
// backend only for these.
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
  virtual void Delay(uint16_t milliseconds) = 0;
  virtual bool KeyPressed() = 0;
  virtual uint8_t ReadKey() = 0;  // blocks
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
