// What a display shows over time, worked out once for every backend. A backend asks at each
// point where the program waits or polls whether the screen may be shown, and takes the
// background hue of each frame it shows from here; it never changes the screen state itself.
#pragma once

#include <chrono>

namespace platform {

enum class ShowPoint {
  kWait,  // Delay, or a ReadKey that has to wait for a key
  kPoll,  // KeyPressed
};

// Whether the screen as it stands may be shown at this point, `now` on the backend's own clock.
// Always at a wait. At a poll only when the screen has stood unchanged for `kHoldTime` at the
// program's waits and polls: a program between two drawing steps (a piece erased after a key,
// drawn again by the next fall step, with a few polls and reads of keys already typed between
// them) is not caught. A program that polls and draws without ever waiting still gets a frame
// once its changes have gone unshown for a frame's time.
bool ScreenMayBeShown(ShowPoint point, std::chrono::nanoseconds now);

// The hue that colour number 0 shows in the next graphics frame. Each hue of a run of background
// changes made without a wait between them gets a frame of its own, oldest first.
int TakeFrameBackgroundHue();
// Hues of such a run that have not had their frame yet.
bool BackgroundHuesWaiting();

// How long a frame lasts, for a program that never waits; a display of 60 Hz.
constexpr std::chrono::nanoseconds kFrameTime{16'666'667};
// A picture a polling program keeps for this long is no passing state: far longer than the
// microseconds between two drawing steps, and a quarter of a frame, which no player notices.
constexpr std::chrono::nanoseconds kHoldTime{4'000'000};

}  // namespace platform
