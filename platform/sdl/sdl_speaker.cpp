#include "platform/sdl/sdl_speaker.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/speaker/scheduled_speaker.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSampleRate = 48000;
// 10 ms: SDL's file-writing driver paces itself in whole milliseconds per buffer, so with this
// size it runs at the clock's speed and its recordings time tones as a real device does.
constexpr int kBufferSamples = 480;
// Long enough that the tones of one move (a drop, the settling, the rows it clears) share one
// opening of the device.
constexpr std::chrono::seconds kCloseAfter{2};

// ALSA and PulseAudio write several lines to standard error when there is no device, whatever
// SDL is told; while the device is looked for they go nowhere.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

// In English like the platform's other reports; one line, once, since the game goes on and the
// terminal may be what the player looks at.
void ReportNoSound(const std::string& reason) {
  static bool reported = false;
  if (reported) return;
  reported = true;
  std::string line = reason.empty() ? "no audio device" : reason;
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::fprintf(stderr, "No sound: %s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace

// What the audio thread shares with the program; guarded by the SDL audio device lock.
struct SdlSpeaker::Output {
  static void Render(void* userData, Uint8* stream, int length) {
    auto* output = static_cast<Output*>(userData);
    output->speaker.Render(reinterpret_cast<float*>(stream),
                           static_cast<size_t>(length) / sizeof(float), Clock::now());
  }

  ScheduledSpeaker speaker{kSampleRate};
};

SdlSpeaker::SdlSpeaker() : output_(std::make_unique<Output>()) {}

SdlSpeaker::~SdlSpeaker() {
  CloseDevice();
}

void SdlSpeaker::Open() {
  allowed_ = true;
}

void SdlSpeaker::Close() {
  CloseDevice();
  allowed_ = false;
  failed_ = false;
}

bool SdlSpeaker::OpenDevice() {
  if (device_ != 0) return true;
  if (!allowed_ || failed_) return false;
  std::string error;
  {
    QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      // The format asked for is the one given: SDL converts when the hardware differs.
      SDL_AudioSpec wanted{};
      wanted.freq = kSampleRate;
      wanted.format = AUDIO_F32SYS;
      wanted.channels = 1;
      wanted.samples = kBufferSamples;
      wanted.callback = Output::Render;
      wanted.userdata = output_.get();
      // No change allowed, not even of the buffer size (which would spare the bursts of
      // buffers SDL asks for when the device's own differ): SDL 2.26's dummy driver then
      // asks for more samples than its buffer holds.
      device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
      if (device_ == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
      }
    } else {
      error = SDL_GetError();
    }
  }
  if (device_ == 0) {
    failed_ = true;
    ReportNoSound(error);
    return false;
  }
  SDL_LockAudioDevice(device_);
  output_->speaker.Restart();
  SDL_UnlockAudioDevice(device_);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlSpeaker::CloseDevice() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  // An initialised audio library keeps threads of its own that look for new devices.
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  device_ = 0;
}

void SdlSpeaker::Sound(uint16_t hertz) {
  if (hertz < ToneSynthesizer::kLowestAudibleHertz) return;  // changes nothing, opens nothing
  if (!OpenDevice()) return;
  SDL_LockAudioDevice(device_);
  // Stamped under the lock: a buffer rendered after this time finds the change waiting.
  output_->speaker.Sound(hertz, Clock::now());
  SDL_UnlockAudioDevice(device_);
}

void SdlSpeaker::NoSound() {
  if (device_ == 0) return;
  SDL_LockAudioDevice(device_);
  output_->speaker.NoSound(Clock::now());
  SDL_UnlockAudioDevice(device_);
}

void SdlSpeaker::PauseWhenSilent() {
  if (device_ == 0) return;
  SDL_LockAudioDevice(device_);
  const int64_t silent = output_->speaker.SilentSamples();
  SDL_UnlockAudioDevice(device_);
  if (silent >= kCloseAfter.count() * kSampleRate) CloseDevice();
}

}  // namespace platform
