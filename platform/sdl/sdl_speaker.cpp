#include "platform/sdl/sdl_speaker.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/speaker/scheduled_speaker.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSampleRate = 48000;
constexpr int kBufferSamples = 512;

}  // namespace

// What the audio thread shares with the program; guarded by the SDL audio device lock.
struct SdlSpeaker::Output {
  // The sample at which a change made at `time` is played: one buffer after the buffer being
  // played then, so changes keep their spacing in time instead of bunching at buffer edges.
  int64_t SampleFor(Clock::time_point time) const {
    const int64_t next = speaker.RenderedSamples();
    if (!anchored) return next;
    const double elapsed = std::chrono::duration<double>(time - anchorTime).count();
    const auto planned =
        anchorSample + kBufferSamples + static_cast<int64_t>(std::llround(elapsed * kSampleRate));
    // A device that did not ask for sound lately (paused, stalled) starts the change soon.
    return std::clamp<int64_t>(planned, next, next + kBufferSamples);
  }

  static void Render(void* userData, Uint8* stream, int length) {
    auto* output = static_cast<Output*>(userData);
    output->anchored = true;
    output->anchorTime = Clock::now();
    output->anchorSample = output->speaker.RenderedSamples();
    output->speaker.Render(reinterpret_cast<float*>(stream),
                           static_cast<size_t>(length) / sizeof(float));
  }

  ScheduledSpeaker speaker{kSampleRate};
  bool anchored = false;
  Clock::time_point anchorTime{};
  int64_t anchorSample = 0;
};

SdlSpeaker::SdlSpeaker() = default;
SdlSpeaker::~SdlSpeaker() {
  Close();
}

void SdlSpeaker::Open() {
  if (tried_) return;
  tried_ = true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  // The device may call back as soon as it is open, so the output exists first. The format
  // asked for is the one given (SDL converts when the hardware differs).
  output_ = std::make_unique<Output>();
  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;
  wanted.samples = kBufferSamples;
  wanted.callback = Output::Render;
  wanted.userdata = output_.get();
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device_ == 0) {
    output_.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  paused_ = true;
}

void SdlSpeaker::Close() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  device_ = 0;
  output_.reset();
  tried_ = false;
}

void SdlSpeaker::Sound(uint16_t hertz) {
  if (device_ == 0) return;
  const auto now = Clock::now();
  SDL_LockAudioDevice(device_);
  output_->speaker.Sound(hertz, output_->SampleFor(now));
  SDL_UnlockAudioDevice(device_);
  if (hertz >= ToneSynthesizer::kLowestAudibleHertz && paused_) {
    SDL_PauseAudioDevice(device_, 0);
    paused_ = false;
  }
}

void SdlSpeaker::NoSound() {
  if (device_ == 0) return;
  const auto now = Clock::now();
  SDL_LockAudioDevice(device_);
  output_->speaker.NoSound(output_->SampleFor(now));
  SDL_UnlockAudioDevice(device_);
}

void SdlSpeaker::PauseWhenSilent() {
  if (!Running()) return;
  SDL_LockAudioDevice(device_);
  const bool silent = output_->speaker.Silent();
  SDL_UnlockAudioDevice(device_);
  if (silent) {
    SDL_PauseAudioDevice(device_, 1);
    paused_ = true;
  }
}

}  // namespace platform
