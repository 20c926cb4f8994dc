// The real thing: an SDL2 window with crisp scaling, speaker-like audio and the keyboard.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/pad_layout.h"
#include "platform/video.h"

namespace platform {

// With a `game` name the window's size, place and full-screen state are remembered for the next
// start of that game (platform/sdl/window_settings.h); without one it opens as it always does.
// `pad`: what a gamepad's buttons type in the program (none when left out).
std::unique_ptr<Backend> MakeSdlBackend(const std::string& windowTitle,
                                        const std::string& game = {}, const PadLayout& pad = {});

// What the window backend presented, for the benchmark tool.
struct SdlPresentStats {
  uint64_t framesPresented = 0;
  uint64_t lastNewGeneration = 0;  // the newest screen state that reached the window
  // When the window update returned for the first frame that showed `lastNewGeneration`.
  std::chrono::steady_clock::time_point lastNewGenerationShownAt;
  // The background hue of every graphics frame shown, oldest first (the last 64).
  std::vector<uint8_t> backgroundHuesShown;
};
SdlPresentStats SdlBackendStats();

// Called with the screen state of every frame the window shows (colour number 0 showing
// `backgroundHue` in graphics), for tools and tests that watch what a player saw.
using FrameObserver = std::function<void(const VideoState& screen, int backgroundHue)>;
void SetFrameObserver(FrameObserver observer);

// Wakes a waiting ReadKey with `code` as if it had been typed; safe from any thread.
void PostSyntheticKey(uint8_t code);

}  // namespace platform
