// The speaker on SDL's sound device. The device is opened at the first audible tone and closed
// again after a while of silence, so a silent program keeps no audio thread busy. Without a
// device every call does nothing: the program goes on in silence, and one line says so.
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

  void Open();  // allows the device to be opened at the next audible tone
  void Close();
  void Sound(uint16_t hertz);
  void NoSound();
  // Closes the device once it has played silence for a while with nothing left to play.
  void PauseWhenSilent();
  // The device is open and needs PauseWhenSilent to be called now and then.
  bool Running() const { return device_ != 0; }

 private:
  struct Output;

  bool OpenDevice();
  void CloseDevice();

  SDL_AudioDeviceID device_ = 0;
  bool allowed_ = false;
  bool failed_ = false;  // no device to be had: not tried again until Close
  std::unique_ptr<Output> output_;
};

}  // namespace platform
