// The speaker on SDL's sound device. Without a device every call does nothing: the program
// goes on in silence.
#pragma once

#include <SDL_audio.h>

#include <cstdint>
#include <memory>

namespace platform {

class SdlSpeaker {
 public:
  SdlSpeaker();
  ~SdlSpeaker();
  SdlSpeaker(const SdlSpeaker&) = delete;
  SdlSpeaker& operator=(const SdlSpeaker&) = delete;

  void Open();  // tried once until Close
  void Close();
  void Sound(uint16_t hertz);
  void NoSound();
  // A silent device still wakes its thread for every buffer; paused, it rests.
  void PauseWhenSilent();
  bool Running() const { return device_ != 0 && !paused_; }

 private:
  struct Output;

  SDL_AudioDeviceID device_ = 0;
  bool tried_ = false;
  bool paused_ = true;
  std::unique_ptr<Output> output_;
};

}  // namespace platform
