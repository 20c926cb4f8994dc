#include "platform/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/pc_keys.h"
#include "platform/present/even_scaler.h"
#include "platform/present/frame_image.h"
#include "platform/present/layout.h"
#include "platform/present/screen_image.h"
#include "platform/screen_texts.h"
#include "platform/speaker/scheduled_speaker.h"
#include "platform/stand_still.h"
#include "platform/system.h"
#include "platform/video.h"
#include "platform/web/dom_keys.h"
#include "platform/web/web_recording.h"

// The page's side (web/game.js keeps `Module.page`).
// Waits `milliseconds` (0: only lets the browser run what is due), or until a key arrives when
// `wakeOnKey`.
EM_ASYNC_JS(void, WebWait, (double milliseconds, int wakeOnKey),
            { await Module.page.wait(milliseconds, wakeOnKey != 0); });
// One tab at a time has a game's files: whether this one has them, and a wait until it has.
EM_JS(int, WebFilesHeld, (), { return Module.page.filesHeld() ? 1 : 0; });
EM_ASYNC_JS(void, WebHoldFiles, (), { await Module.page.holdFiles(); });
// The program's clock starts now.
EM_JS(void, WebProgramStarts, (), { Module.page.programStarts(); });
EM_ASYNC_JS(void, WebMountStorage, (const char* directory),
            { await Module.page.mountStorage(UTF8ToString(directory), FS, IDBFS); });
// The page read the files in already (it does once the first frame is shown).
EM_JS(int, WebFilesRead, (), { return Module.page.filesRead() ? 1 : 0; });
EM_JS(int, WebCanvasWidth, (), { return Module.page.canvasWidth(); });
EM_JS(int, WebCanvasHeight, (), { return Module.page.canvasHeight(); });
EM_JS(void, WebPutPixels,
      (const uint8_t* pixels, int width, int height, int x, int y, int partWidth, int partHeight),
      { Module.page.putPixels(HEAPU8, pixels, width, height, x, y, partWidth, partHeight); });
EM_JS(void, WebDisplayOpen, (int open), { Module.page.displayOpen(open != 0); });
EM_JS(int, WebPageHidden, (), { return document.hidden ? 1 : 0; });
EM_JS(double, WebDayMilliseconds, (), { return Module.page.dayMilliseconds(); });
EM_JS(double, WebForcedRandom, (), { return Module.page.forcedRandom(); });
EM_JS(void, WebAudioRunning, (int running), { Module.page.audioRunning(running != 0); });
EM_JS(void, WebToneHanded, (int hertz), { Module.page.toneHanded(hertz); });
EM_JS(void, WebScreenText, (const char* utf8), { Module.page.screenText(UTF8ToString(utf8)); });
EM_JS(void, WebPausedChanged, (int paused), { Module.page.pausedChanged(paused != 0); });
EM_JS(void, WebProgramEnds, (int exitCode), { Module.page.programEnds(exitCode); });

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long a wait lasts at most when nothing on screen changes by itself; a key ends a ReadKey's
// wait at once.
constexpr milliseconds kIdleWait{10'000};
// A program that polls or waits only briefly still lets the browser run this often: events,
// sound and the picture on the page all wait for that.
constexpr milliseconds kYieldEvery{4};
// A browser timer may fire a millisecond late; the rest of a wait is spent letting the browser
// run what is due, so a wait ends on time.
constexpr double kTimerSlackMilliseconds = 1.0;
// The audio graph is paused after this much silence, as the window closes its device.
constexpr int kPauseAfterSeconds = 2;
constexpr uint32_t kOpaqueBlackRgba = 0xFF000000u;

double MillisecondsOf(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

// Puts `pixels` (a whole canvas of `width` x `height`) on the canvas: all of them when `whole`,
// else the `parts`.
void PutOnCanvas(const uint32_t* pixels, int width, int height, bool whole,
                 const std::vector<ScreenRect>& parts) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(pixels);
  if (whole) {
    WebPutPixels(bytes, width, height, 0, 0, width, height);
    return;
  }
  for (const ScreenRect& part : parts) {
    WebPutPixels(bytes, width, height, part.x, part.y, part.width, part.height);
  }
}

class WebBackend;
WebBackend* gBackend = nullptr;  // for the page's calls

class WebBackend final : public Backend {
 public:
  explicit WebBackend(std::string filesDirectory) : filesDirectory_(std::move(filesDirectory)) {
    gBackend = this;
  }
  ~WebBackend() override { gBackend = nullptr; }

  bool OpenDisplay() override;
  void CloseDisplay() override;
  // There is a page to show the screen on.
  bool Showable() override { return displayOpen_ && !standStill_.Unseen(); }
  void ShowFrame(const Frame& frame) override;
  Clock::time_point Time() override { return Clock::now(); }
  void WaitForEvent(Clock::time_point until, WaitingIn waiting) override;
  void Sound(uint16_t hertz) override;
  void NoSound() override;
  bool TendSpeaker() override {
    PauseAudioWhenSilent();
    return audioRunning_;
  }
  TimeOfDay Now() override;
  std::optional<uint32_t> ForcedRandom(uint32_t n) override;
  void Terminate(int exitCode) override;
  // The files are read from the browser's storage when the program first wants them, not
  // before its start: its first screen need not wait for the storage, nor for another tab of
  // the same game to let go of them.
  void FilesWanted() override {
    if (filesMounted_) return;
    filesMounted_ = true;
    if (WebFilesHeld() == 0) WaitForFilesOfOtherTab();
    if (WebFilesRead() == 0) WebMountStorage(filesDirectory_.c_str());
  }

  // From the page.
  int KeyDown(std::string_view code, std::string_view key, std::string_view printed,
              int modifierBits);
  // Text that came without a key of its own (an input method, a dead key's character).
  void TypeText(std::string_view utf8) {
    if (EndsPause()) return;
    PushText(utf8);
  }
  // Codes from the page's own controls (touch buttons, a gamepad), as a key would give them.
  void PressCodes(const std::vector<uint8_t>& codes) {
    if (!EndsPause()) PushKeyCodes(codes);
  }
  void Redraw() { RequestRedraw(); }
  void SetHidden(bool hidden);
  void StartAudio(int sampleRate);
  float* RenderAudio(int count);

  // For the page's test hooks: the last frame put on the canvas.
  const int8_t* ShownColours();
  int ShownWidth() const { return framesShown_ > 0 ? frame_.Width() : 0; }
  int ShownHeight() const { return framesShown_ > 0 ? frame_.Height() : 0; }
  int ShownMode() const {
    if (framesShown_ == 0) return 0;
    return frame_.Mode() == ScreenMode::kGraphics ? 2 : 1;
  }
  bool WaitingForKey() const { return ProgramWaitsForKey(); }
  uint64_t WaitsDone() const { return DelaysDone(); }
  // Where the last frame went on the canvas: x, y, width, height, the whole factors, and 1 when
  // nothing was filtered; and the RGB of each colour number in it.
  const int* ShownLayout();
  const uint32_t* ShownPalette();

 private:
  // The key that ends a pause reaches the program no more than the Pause key did.
  bool EndsPause();
  // The tone, the page and the shared loop follow the program standing still or going on.
  void StandStillChanged(bool wasHolding, bool wasPaused);
  // Tells the page's live region what the screen says, when it says something new.
  void AnnounceScreenText();
  // The program stands still until the tab that has the game's files lets go of them; the
  // time it stood does not count in its clock.
  void WaitForFilesOfOtherTab();
  // Lets the browser run when it has not for a while.
  void YieldNowAndThen();
  void Sleep(Clock::duration duration, bool wakeOnKey);

  void ShowOnCanvas(const std::vector<ScreenRect>& changed, bool whole);
  // Makes the canvas black outside `target`, where the picture goes.
  void BlackenAround(const ScreenRect& target);
  void PauseAudioWhenSilent();
  // The speaker plays `hertz` from now on; `requested` when the program asked for it (not only
  // a tone taken up again).
  void StartTone(uint16_t hertz, bool requested);
  std::string filesDirectory_;
  bool filesMounted_ = false;
  Clock::duration filesWait_{};  // stood still for another tab's files, not held otherwise
  bool displayOpen_ = false;
  StandStill standStill_;
  std::string announcedText_;
  FrameImage frame_{PixelOrder::kCanvasRgba};
  EvenScaler scaler_;
  Scaling scaling_ = Scaling::kEven;
  // RGBA bytes, as the canvas takes them, for a picture that does not fill it at its own size;
  // not set when made, since a whole picture and the black around it cover every pixel.
  std::unique_ptr<uint32_t[]> canvasPixels_;
  int canvasWidth_ = 0;
  int canvasHeight_ = 0;
  Clock::time_point lastYield_ = Clock::now();
  bool firstYieldPassed_ = false;
  uint64_t framesShown_ = 0;
  int shownHue_ = 0;  // of the last frame, for the test hooks
  uint64_t coloursOfFrame_ = 0;
  std::vector<int8_t> shownColours_;
  PictureLayout shownLayout_;
  std::array<int, 7> shownLayoutNumbers_{};
  std::array<uint32_t, 16> shownPalette_{};

  std::unique_ptr<ScheduledSpeaker> speaker_;  // once the page may play sound
  bool audioRunning_ = false;
  uint16_t programHertz_ = 0;  // the program's tone, 0 while it keeps the speaker silent
  std::vector<float> audioBuffer_;
};

bool WebBackend::OpenDisplay() {
  if (displayOpen_) return true;
  displayOpen_ = true;
  SetHidden(WebPageHidden() != 0);  // a page opened in a tab behind others
  WebDisplayOpen(1);
  frame_.Invalidate();
  // Browsers draw at the display's rate; 60 Hz is what nearly all of them have.
  DisplayOpened(std::chrono::microseconds(16'667), milliseconds(2));
  return true;
}

void WebBackend::CloseDisplay() {
  if (!displayOpen_) return;
  displayOpen_ = false;
  DropWaitingKeys();
  WebDisplayOpen(0);
}

int WebBackend::KeyDown(std::string_view code, std::string_view key, std::string_view printed,
                        int modifierBits) {
  constexpr int kPreventDefault = 1;
  constexpr int kToggleFullscreen = 2;
  PcModifiers modifiers;
  modifiers.shift = (modifierBits & 1) != 0;
  modifiers.control = (modifierBits & 2) != 0;
  modifiers.leftAlt = (modifierBits & 4) != 0;
  modifiers.rightAlt = (modifierBits & 8) != 0;
  modifiers.gui = (modifierBits & 16) != 0;
  modifiers.numLock = (modifierBits & 32) != 0;
  const PcKeyPress press = PcKeyPressOfDom(code, key, modifiers, printed);
  switch (PressDisplayKey(press, false)) {
    case DisplayKey::kFullscreen:
      // Full screen needs the browser's own key handler, which is where this call comes from.
      return kPreventDefault | kToggleFullscreen;
    case DisplayKey::kScaling:
      return kPreventDefault;
    case DisplayKey::kNone:
      break;
  }
  if (code == "Pause" && !modifiers.control) {  // Ctrl with it is Break, which no game reads
    const bool wasHolding = standStill_.Holding();
    standStill_.Pause(Clock::now());
    StandStillChanged(wasHolding, false);
    return kPreventDefault;
  }
  std::vector<uint8_t> codes = PcKeyCodes(press);
  if (codes.empty() && !SuppressesText(modifiers)) codes = Cp437FromTextInput(TypedText(key));
  // Keys the browser would use (scrolling, going back, its function keys) stay in the game.
  const bool named = press.key != PcKey::kCharacter && press.key != PcKey::kOther;
  // Shift, Ctrl and Alt alone did not end a pause on the PC either.
  if ((!codes.empty() || named) && EndsPause()) return kPreventDefault;
  PushKeyCodes(codes);
  return !codes.empty() || named ? kPreventDefault : 0;
}

void WebBackend::StartAudio(int sampleRate) {
  if (speaker_ || sampleRate <= 0) return;
  speaker_ = std::make_unique<ScheduledSpeaker>(sampleRate);
  audioRunning_ = true;
}

float* WebBackend::RenderAudio(int count) {
  audioBuffer_.resize(static_cast<size_t>(std::max(count, 0)));
  if (speaker_) {
    speaker_->Render(audioBuffer_.data(), audioBuffer_.size(), Clock::now());
  } else {
    std::fill(audioBuffer_.begin(), audioBuffer_.end(), 0.0f);
  }
  return audioBuffer_.data();
}

void WebBackend::PauseAudioWhenSilent() {
  if (!speaker_ || !audioRunning_) return;
  if (speaker_->SilentSamples() >= int64_t{kPauseAfterSeconds} * speaker_->SampleRate()) {
    audioRunning_ = false;
    WebAudioRunning(0);
  }
}

// A browser holds a hidden page's timers back to a second or more. Rather than go on at that
// pace, with every tone stretched to match, the game stands still while its page is hidden: its
// tone falls silent, its wait is finished once the page is shown again, and its clock leaves
// the hidden time out, so that a speed check that was hidden for a while still measures this
// machine and not the browser's throttling.
void WebBackend::SetHidden(bool hidden) {
  RequestRedraw();
  const bool wasHolding = standStill_.Holding();
  const bool wasPaused = standStill_.Paused();
  standStill_.SetUnseen(hidden, Clock::now());
  StandStillChanged(wasHolding, wasPaused);
}

// The PC's Pause key held the program in its keyboard service until the next key; the same
// here, and like a hidden page the held program is silent (a tone left sounding through a pause
// of any length would be no use to anyone) and its clock leaves the time out.
bool WebBackend::EndsPause() {
  if (!standStill_.Paused()) return false;
  const bool wasHolding = standStill_.Holding();
  standStill_.EndsPause(Clock::now());
  StandStillChanged(wasHolding, true);
  return true;
}

void WebBackend::StandStillChanged(bool wasHolding, bool wasPaused) {
  if (wasHolding != standStill_.Holding()) HoldProgram(standStill_.Holding());
  if (wasPaused != standStill_.Paused()) WebPausedChanged(standStill_.Paused() ? 1 : 0);
  if (wasHolding == standStill_.Holding() || !speaker_) return;
  if (standStill_.Holding()) {
    speaker_->NoSound(Clock::now());
  } else if (programHertz_ != 0) {
    StartTone(programHertz_, false);
  }
}

void WebBackend::AnnounceScreenText() {
  std::string text = ScreenTextForReaders();
  if (text == announcedText_) return;
  announcedText_ = std::move(text);
  WebScreenText(announcedText_.c_str());
}

void WebBackend::StartTone(uint16_t hertz, bool requested) {
  // Before the first key or click the browser allows no sound: the tone is not heard.
  if (!speaker_) return;
  if (!audioRunning_) {
    audioRunning_ = true;
    speaker_->Restart();
    WebAudioRunning(1);
  }
  speaker_->Sound(hertz, Clock::now());
  if (requested) WebToneHanded(hertz);
}

void WebBackend::Sound(uint16_t hertz) {
  if (hertz < ToneSynthesizer::kLowestAudibleHertz) return;  // changes nothing
  programHertz_ = hertz;
  if (!standStill_.Holding()) StartTone(hertz, true);
}

void WebBackend::NoSound() {
  programHertz_ = 0;
  if (speaker_) speaker_->NoSound(Clock::now());
}

TimeOfDay WebBackend::Now() {
  constexpr double kDayMilliseconds = 24.0 * 60 * 60 * 1000;
  const double waited = std::fmod(MillisecondsOf(filesWait_), kDayMilliseconds);
  return TimeOfDayAt(
      static_cast<uint64_t>(std::max(WebDayMilliseconds() + kDayMilliseconds - waited, 0.0)));
}

void WebBackend::WaitForFilesOfOtherTab() {
  const Clock::time_point start = Clock::now();
  const Clock::duration heldBefore = HeldSoFar();  // a hidden page's time is left out already
  WebHoldFiles();
  filesWait_ += (Clock::now() - start) - (HeldSoFar() - heldBefore);
  // What was typed at the note that the game runs elsewhere was not meant for it.
  DropWaitingKeys();
}

std::optional<uint32_t> WebBackend::ForcedRandom(uint32_t n) {
  const double value = WebForcedRandom();
  if (value < 0) return std::nullopt;
  if (value >= n) {
    // As a whole number: printf's floating-point part would be linked in for this alone.
    const std::string whole = std::to_string(static_cast<uint64_t>(std::min(value, 1e18)));
    std::fprintf(stderr, "random value %s is not below %u\n", whole.c_str(), n);
    Halt(2);
  }
  return static_cast<uint32_t>(value);
}

void WebBackend::Terminate(int exitCode) {
  if (speaker_) speaker_->NoSound(Clock::now());
  if (audioRunning_) WebAudioRunning(0);
  audioRunning_ = false;
  CloseDisplay();
  WebProgramEnds(exitCode);
}

void WebBackend::Sleep(Clock::duration duration, bool wakeOnKey) {
  double wait = MillisecondsOf(duration);
  // Past the timer's slack the browser only runs what is due, and the caller looks again.
  wait = wait > kTimerSlackMilliseconds * 1.5 ? wait - kTimerSlackMilliseconds : 0.0;
  WebWait(wait, wakeOnKey ? 1 : 0);
  lastYield_ = Clock::now();
}

void WebBackend::YieldNowAndThen() {
  if (Clock::now() - lastYield_ < kYieldEvery) return;
  // The start (the storage, the program's first drawing) takes longer than that; the first
  // picture goes onto the canvas before the browser gets its turn, which then shows it. Once
  // only, so that a program that polls before it shows anything still lets the browser run.
  if (framesShown_ == 0 && !firstYieldPassed_) {
    firstYieldPassed_ = true;
    lastYield_ = Clock::now();
    return;
  }
  Sleep(Clock::duration::zero(), false);
}

void WebBackend::ShowFrame(const Frame& frame) {
  const VideoState& video = frame.screen;
  const bool modeChanged = framesShown_ == 0 || video.mode != frame_.Mode();
  const std::vector<ScreenRect> changed = frame_.Update(video, frame.backgroundHue, frame.blinkOn);
  scaling_ = frame.wholeFactorScaling ? Scaling::kWholeFactor : Scaling::kEven;
  ShowOnCanvas(changed, frame.redraw || modeChanged);
  ++framesShown_;
  shownHue_ = frame.backgroundHue;
}

void WebBackend::ShowOnCanvas(const std::vector<ScreenRect>& changed, bool whole) {
  const int width = WebCanvasWidth();
  const int height = WebCanvasHeight();
  if (width <= 0 || height <= 0) return;
  if (width != canvasWidth_ || height != canvasHeight_) {
    canvasWidth_ = width;
    canvasHeight_ = height;
    canvasPixels_.reset();
    whole = true;
  }
  shownLayout_ = LayOutPicture(width, height, frame_.Width(), frame_.Height(), scaling_);
  // The frame's pixels are in the canvas' byte order. A picture that fills the canvas at its own
  // size (the first frame does) goes there as it is; one shown at its own size elsewhere on it
  // is copied; a larger one is scaled. Each pixel is written once, also on a canvas of a new
  // size (the first frame runs in the browser's quick first compilation of the code, where a
  // pass over a million pixels takes milliseconds): a whole picture blackens only what lies
  // around it.
  const ScreenRect& box = shownLayout_.box;
  const bool ownSize = shownLayout_.factorX == 1 && shownLayout_.factorY == 1 &&
                       box.width == frame_.Width() && box.height == frame_.Height();
  if (ownSize && box.x == 0 && box.y == 0 && box.width == width && box.height == height) {
    PutOnCanvas(frame_.Pixels(), width, height, whole, changed);
    return;
  }
  if (!canvasPixels_) {
    canvasPixels_.reset(new uint32_t[static_cast<size_t>(width) * static_cast<size_t>(height)]);
    whole = true;
  }
  if (!ownSize) scaler_.Configure(frame_.Width(), frame_.Height(), shownLayout_);
  const ScreenRect target = ownSize ? box : scaler_.Target();
  std::vector<ScreenRect> parts;
  if (whole) {
    BlackenAround(target);
    parts.push_back(target);
  } else {
    for (const ScreenRect& region : changed) {
      const ScreenRect part = ownSize ? ScreenRect{target.x + region.x, target.y + region.y,
                                                   region.width, region.height}
                                      : scaler_.TargetOf(region);
      if (part.width > 0 && part.height > 0) parts.push_back(part);
    }
  }
  for (const ScreenRect& part : parts) {
    uint32_t* const first = canvasPixels_.get() + static_cast<ptrdiff_t>(part.y) * width + part.x;
    if (!ownSize) {
      scaler_.Scale(frame_.Pixels(), part, first, width);
      continue;
    }
    for (int row = 0; row < part.height; ++row) {
      const uint32_t* from = frame_.Pixels() +
                             static_cast<ptrdiff_t>(part.y - target.y + row) * frame_.Width() +
                             (part.x - target.x);
      std::copy_n(from, part.width, first + static_cast<ptrdiff_t>(row) * width);
    }
  }
  PutOnCanvas(canvasPixels_.get(), width, height, whole, parts);
}

void WebBackend::BlackenAround(const ScreenRect& target) {
  const auto fill = [&](int x, int y, int width, int height) {
    for (int row = y; row < y + height; ++row) {
      uint32_t* const first = canvasPixels_.get() + static_cast<ptrdiff_t>(row) * canvasWidth_ + x;
      std::fill(first, first + width, kOpaqueBlackRgba);
    }
  };
  const int top = std::clamp(target.y, 0, canvasHeight_);
  const int bottom = std::clamp(target.y + target.height, top, canvasHeight_);
  const int left = std::clamp(target.x, 0, canvasWidth_);
  const int right = std::clamp(target.x + target.width, left, canvasWidth_);
  fill(0, 0, canvasWidth_, top);
  fill(0, bottom, canvasWidth_, canvasHeight_ - bottom);
  fill(0, top, left, bottom - top);
  fill(right, top, canvasWidth_ - right, bottom - top);
}

const uint32_t* WebBackend::ShownPalette() {
  shownPalette_ = platform::ShownColours(PixelOrder::kArgb,
                                         frame_.Mode() == ScreenMode::kGraphics ? shownHue_ : 0);
  return shownPalette_.data();
}

const int* WebBackend::ShownLayout() {
  const ScreenRect& box = shownLayout_.box;
  shownLayoutNumbers_ = {box.x,
                         box.y,
                         box.width,
                         box.height,
                         shownLayout_.factorX,
                         shownLayout_.factorY,
                         shownLayout_.Exact(frame_.Width(), frame_.Height()) ? 1 : 0};
  return shownLayoutNumbers_.data();
}

const int8_t* WebBackend::ShownColours() {
  if (coloursOfFrame_ == framesShown_ && !shownColours_.empty()) return shownColours_.data();
  coloursOfFrame_ = framesShown_;
  const size_t count = static_cast<size_t>(frame_.Width()) * static_cast<size_t>(frame_.Height());
  shownColours_.assign(count, -1);
  const int hueOfZero = frame_.Mode() == ScreenMode::kGraphics ? shownHue_ : 0;
  const std::array<uint32_t, 16> palette = platform::ShownColours(frame_.Order(), hueOfZero);
  const uint32_t* pixels = frame_.Pixels();
  for (size_t i = 0; i < count; ++i) {
    for (int colour = 0; colour < 16; ++colour) {
      if (pixels[i] == palette[colour]) {
        shownColours_[i] = static_cast<int8_t>(colour);
        break;
      }
    }
  }
  return shownColours_.data();
}

void WebBackend::WaitForEvent(Clock::time_point until, WaitingIn waiting) {
  const auto now = Clock::now();
  if (until <= now) {
    YieldNowAndThen();
    return;
  }
  if (waiting == WaitingIn::kKey && ProgramWaitsForKey()) AnnounceScreenText();
  // Any event of the page ends a wait for a key, and a hold's: it may be the page shown again.
  Sleep(std::min(until - now, Clock::duration(kIdleWait)),
        waiting == WaitingIn::kKey || ProgramHeld());
}

}  // namespace

void RunInPage(const char* game, int (*program)()) {
  WebProgramStarts();
  InstallBackend(std::make_unique<WebBackend>(std::string("/") + game));
  RecordOrWatchInPage(game);
  // Halt tells the page the program has ended.
  Halt(program());
}

}  // namespace platform

// Called by the page (web/game.js), also while the program waits: no call may wait itself.
extern "C" {

// Where the page puts a key event's `code`, `key` and the character printed on the key, or typed
// text (UTF-8, each ending with a zero byte in its third), so that no allocation is needed while
// the program waits.
constexpr size_t kKeyTextBytes = 64;
char gKeyText[3 * kKeyTextBytes];

EMSCRIPTEN_KEEPALIVE char* WebKeyText() {
  return gKeyText;
}

EMSCRIPTEN_KEEPALIVE int WebKeyDown(int modifiers) {
  if (platform::gBackend == nullptr) return 0;
  for (size_t end = kKeyTextBytes; end <= sizeof gKeyText; end += kKeyTextBytes) {
    gKeyText[end - 1] = 0;
  }
  return platform::gBackend->KeyDown(gKeyText, gKeyText + kKeyTextBytes,
                                     gKeyText + 2 * kKeyTextBytes, modifiers);
}

EMSCRIPTEN_KEEPALIVE void WebTypeText() {
  if (platform::gBackend == nullptr) return;
  gKeyText[kKeyTextBytes - 1] = 0;
  platform::gBackend->TypeText(gKeyText);
}

EMSCRIPTEN_KEEPALIVE void WebRedraw() {
  if (platform::gBackend != nullptr) platform::gBackend->Redraw();
}

EMSCRIPTEN_KEEPALIVE void WebHidden(int hidden) {
  if (platform::gBackend != nullptr) platform::gBackend->SetHidden(hidden != 0);
}

EMSCRIPTEN_KEEPALIVE void WebAudioStarted(int sampleRate) {
  if (platform::gBackend != nullptr) platform::gBackend->StartAudio(sampleRate);
}

EMSCRIPTEN_KEEPALIVE float* WebRenderAudio(int count) {
  if (platform::gBackend == nullptr) return nullptr;
  return platform::gBackend->RenderAudio(count);
}

EMSCRIPTEN_KEEPALIVE const int8_t* WebShownColours() {
  if (platform::gBackend == nullptr) return nullptr;
  return platform::gBackend->ShownColours();
}

EMSCRIPTEN_KEEPALIVE const int* WebShownLayout() {
  return platform::gBackend != nullptr ? platform::gBackend->ShownLayout() : nullptr;
}

EMSCRIPTEN_KEEPALIVE const uint32_t* WebShownPalette() {
  return platform::gBackend != nullptr ? platform::gBackend->ShownPalette() : nullptr;
}

EMSCRIPTEN_KEEPALIVE int WebShownWidth() {
  return platform::gBackend != nullptr ? platform::gBackend->ShownWidth() : 0;
}

EMSCRIPTEN_KEEPALIVE int WebShownHeight() {
  return platform::gBackend != nullptr ? platform::gBackend->ShownHeight() : 0;
}

EMSCRIPTEN_KEEPALIVE int WebShownMode() {
  return platform::gBackend != nullptr ? platform::gBackend->ShownMode() : 0;
}

EMSCRIPTEN_KEEPALIVE double WebWaitsDone() {
  return platform::gBackend != nullptr ? static_cast<double>(platform::gBackend->WaitsDone()) : 0;
}

EMSCRIPTEN_KEEPALIVE int WebWaitingForKey() {
  return platform::gBackend != nullptr && platform::gBackend->WaitingForKey() ? 1 : 0;
}

// Up to two codes from the page's own controls; -1 for none.
EMSCRIPTEN_KEEPALIVE void WebPressCodes(int first, int second) {
  if (platform::gBackend == nullptr) return;
  std::vector<uint8_t> codes;
  for (const int code : {first, second}) {
    if (code >= 0 && code <= 255) codes.push_back(static_cast<uint8_t>(code));
  }
  platform::gBackend->PressCodes(codes);
}

}  // extern "C"
