#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/present/frame_image.h"
#include "platform/sdl/display_failure.h"
#include "platform/sdl/display_loss.h"
#include "platform/sdl/gamepad.h"
#include "platform/sdl/hold_keys.h"
#include "platform/sdl/key_map.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/sdl_speaker.h"
#include "platform/sdl/window_settings.h"
#include "platform/speaker/tone_synthesizer.h"
#include "platform/stand_still.h"
#include "platform/stop_signals.h"
#include "platform/system.h"
#include "platform/video.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::duration;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// How long a wait for events lasts at most when nothing on screen changes by itself.
constexpr int kIdleWaitMilliseconds = 10'000;
// The very end of a wait is spun out: a sleep may overshoot by tens of microseconds.
constexpr microseconds kSpinTail{100};

std::mutex gStatsMutex;
SdlPresentStats gStats;
std::atomic<uint32_t> gSyntheticKeyEvent{0};
std::atomic<uint32_t> gWakeEvent{0};
FrameObserver gFrameObserver;

// Ends an event wait from another thread (a stop signal's); the event itself means nothing.
void WakeEventWait() {
  SDL_Event event{};
  event.type = gWakeEvent.load();
  if (event.type != 0) SDL_PushEvent(&event);
}

class SdlBackend final : public Backend {
 public:
  SdlBackend(std::string title, std::string game, const PadLayout& pad)
      : title_(std::move(title)), game_(std::move(game)), gamepads_(pad) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    InstallStopSignalHandlers();
  }
  ~SdlBackend() override { ShutDown(); }

  bool OpenDisplay() override;
  void CloseDisplay() override;
  // There is a window to show the screen in.
  bool Showable() override { return WindowOpen() && !standStill_.Unseen(); }
  void ShowFrame(const Frame& frame) override;
  Clock::time_point Time() override { return Clock::now(); }
  void WaitForEvent(Clock::time_point until, WaitingIn waiting) override;
  std::optional<uint8_t> ReadKeyWithoutDisplay() override;
  void Sound(uint16_t hertz) override;
  void NoSound() override;
  bool TendSpeaker() override {
    speaker_.PauseWhenSilent();
    return speaker_.Running();
  }
  TimeOfDay Now() override;
  std::optional<uint32_t> ForcedRandom(uint32_t) override { return std::nullopt; }
  void Terminate(int) override { ShutDown(); }

 private:
  bool WindowOpen() const { return window_ != nullptr; }
  void ShutDown();

  void HandleEvent(const SDL_Event& event);
  void HandleKeyDown(const SDL_KeyboardEvent& key);
  void HandleWindowEvent(const SDL_WindowEvent& window);
  // Without a window manager nobody else keeps the window from getting smaller than the screen.
  void KeepMinimumSize(int width, int height);
  void DrainEvents();
  // Codes from a pad or a synthetic key, as a key would give them.
  void PressCodes(const std::vector<uint8_t>& codes);
  // The PC's Pause key held the program in its keyboard service until the next key, neither key
  // reaching it; a minimised window holds it too. Held, it is silent (a tone left sounding
  // through a pause of any length would be no use to anyone) and its clock leaves the time out;
  // the shared loop keeps it standing in its wait or poll.
  bool EndsPause();
  void StandStillChanged(bool wasHolding);
  // Waits for the next event, at most `timeoutMilliseconds`.
  void WaitForOneEvent(int timeoutMilliseconds);

  std::string title_;
  std::string game_;  // whose window settings are remembered; none when empty
  SDL_Window* window_ = nullptr;
  FrameImage frame_;
  std::unique_ptr<Presenter> presenter_;
  bool presenterStale_ = true;  // the window may not show the last frame
  StandStill standStill_;
  int windowedWidth_ = kScreenWidth;  // the size and place to return to from full screen
  int windowedHeight_ = kScreenHeight;
  std::optional<int> windowedX_, windowedY_;
  bool dropTextOfLastKey_ = false;

  SdlSpeaker speaker_;
  uint16_t programHertz_ = 0;  // the program's tone, 0 while it keeps the speaker silent
  Gamepads gamepads_;
};

// SDL falls back to an invisible off-screen display when there is no real one; a program there
// would wait for keys nobody can type. Only an explicit request gets such a display.
bool RealDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return false;
  const std::string_view name = driver;
  if (name != "offscreen" && name != "dummy") return true;
  const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return requested != nullptr && std::string_view(requested).find(name) != std::string_view::npos;
}

bool SdlBackend::OpenDisplay() {
  if (WindowOpen()) return true;
  KeepLateWakeupsHarmless();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return ReportDisplayFailure(SDL_GetError());
  if (!RealDisplay()) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ReportDisplayFailure("");  // SDL found no display it could use
  }
  speaker_.Open();
  if (gSyntheticKeyEvent.load() == 0) {
    const uint32_t type = SDL_RegisterEvents(1);
    if (type != static_cast<uint32_t>(-1)) gSyntheticKeyEvent.store(type);
  }
  if (gWakeEvent.load() == 0) {
    const uint32_t type = SDL_RegisterEvents(1);
    if (type != static_cast<uint32_t>(-1)) gWakeEvent.store(type);
  }
  SetStopWakeup(&WakeEventWait);

  SDL_Rect usable{0, 0, kScreenWidth, kScreenHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, kScreenWidth, kScreenHeight};
  const int scale = WindowScaleFor(usable.w, usable.h);
  const WindowSettings remembered =
      game_.empty() ? WindowSettings{} : LoadWindowSettings(game_, kScreenWidth, kScreenHeight);
  const WindowSettings opening = OpeningSettings(
      remembered, kScreenWidth * scale, kScreenHeight * scale, kScreenWidth, kScreenHeight);
  windowedWidth_ = opening.width.value_or(kScreenWidth);
  windowedHeight_ = opening.height.value_or(kScreenHeight);
  windowedX_ = opening.x;
  windowedY_ = opening.y;
  const int centred = SDL_WINDOWPOS_CENTERED;
  window_ = SDL_CreateWindow(
      title_.c_str(), opening.x.value_or(centred), opening.y.value_or(centred), windowedWidth_,
      windowedHeight_,
      SDL_WINDOW_RESIZABLE | (opening.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (window_ != nullptr) {
    EndWhenDisplayLost(window_);
    // Below one window pixel per screen pixel lines and glyph strokes would be lost.
    SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);
    presenter_ = MakeXRenderPresenter(window_);
    if (presenter_ == nullptr && SDL_GetWindowSurface(window_) != nullptr) {
      presenter_ = MakeSurfacePresenter(window_);
    }
  }
  if (presenter_ == nullptr) {
    const std::string why = SDL_GetError();
    CloseDisplay();
    return ReportDisplayFailure(why);
  }
  frame_.Invalidate();
  presenterStale_ = true;

  Clock::duration frameInterval = milliseconds(16);
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate >= 30) {
    frameInterval =
        std::chrono::duration_cast<Clock::duration>(duration<double>(1.0 / mode.refresh_rate));
  }
  SDL_StartTextInput();
  gamepads_.Open();
  standStill_.SetUnseen(false, Clock::now());
  HoldProgram(standStill_.Holding());
  DisplayOpened(frameInterval, milliseconds(2));
  return true;
}

void SdlBackend::CloseDisplay() {
  // Not with the display gone: a question to it could wait for ever, and the window's memory is
  // only a convenience.
  if (!game_.empty() && window_ != nullptr && !DisplayLost()) {
    RememberWindow(game_, window_, {windowedWidth_, windowedHeight_, windowedX_, windowedY_});
  }
  if (!DisplayLost()) SetStopWakeup(nullptr);  // no wakeup runs from here on
  if (DisplayLost() || StopSignal() != 0) {
    // The program is about to end. With the display gone SDL would wait for the server's answer
    // forever; after a stop a wakeup may still be on its way to the window. The server clears
    // the window away when the connection closes.
    (void)presenter_.release();
    window_ = nullptr;
    DropWaitingKeys();
    return;
  }
  gamepads_.Close();
  presenter_.reset();  // before the window it draws into
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
  DropWaitingKeys();
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlBackend::ShutDown() {
  speaker_.Close();
  CloseDisplay();
  if (SDL_WasInit(0) == 0) SDL_Quit();  // not after an abandoned window: video is still up
}

void SdlBackend::Sound(uint16_t hertz) {
  if (hertz >= ToneSynthesizer::kLowestAudibleHertz) programHertz_ = hertz;
  speaker_.Open();
  speaker_.Sound(hertz);
}

void SdlBackend::NoSound() {
  programHertz_ = 0;
  speaker_.NoSound();
}

TimeOfDay SdlBackend::Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return {static_cast<uint16_t>(local.tm_hour), static_cast<uint16_t>(local.tm_min),
          static_cast<uint16_t>(std::min(local.tm_sec, 59)),
          static_cast<uint16_t>(now.tv_nsec / 10'000'000)};
}

void SdlBackend::PressCodes(const std::vector<uint8_t>& codes) {
  if (!codes.empty() && !EndsPause()) PushKeyCodes(codes);
}

bool SdlBackend::EndsPause() {
  if (!standStill_.Paused()) return false;
  const bool wasHolding = standStill_.Holding();
  standStill_.EndsPause(Clock::now());
  StandStillChanged(wasHolding);
  return true;
}

void SdlBackend::StandStillChanged(bool wasHolding) {
  if (wasHolding == standStill_.Holding()) return;
  HoldProgram(standStill_.Holding());
  if (standStill_.Holding()) {
    speaker_.NoSound();
  } else if (programHertz_ != 0) {
    speaker_.Sound(programHertz_);
  }
}

void SdlBackend::HandleKeyDown(const SDL_KeyboardEvent& key) {
  const SDL_Keycode keycode = key.keysym.sym;
  const uint16_t modifiers = key.keysym.mod;
  if (IsPauseKey(keycode, modifiers)) {
    dropTextOfLastKey_ = true;
    const bool wasHolding = standStill_.Holding();
    standStill_.Pause(Clock::now());
    StandStillChanged(wasHolding);
    return;
  }
  // Shift, Ctrl and Alt alone did not end a pause on the PC either.
  if (!IsModifierKey(keycode) && EndsPause()) {
    dropTextOfLastKey_ = true;
    return;
  }
  const PcKeyPress press = PcKeyPressOf(keycode, key.keysym.scancode, modifiers);
  const DisplayKey displayKey = PressDisplayKey(press, key.repeat != 0);
  if (displayKey == DisplayKey::kScaling) return;  // no game reads Scroll Lock
  if (displayKey == DisplayKey::kFullscreen) {
    dropTextOfLastKey_ = true;
    if (key.repeat == 0) {
      const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
      if (fullscreen) {
        SDL_SetWindowFullscreen(window_, 0);
        // Without a window manager nobody else gives the window its old size back.
        SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
        if (windowedX_ && windowedY_) SDL_SetWindowPosition(window_, *windowedX_, *windowedY_);
      } else {
        SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
        int x = 0;
        int y = 0;
        GetWindowPlace(window_, x, y);
        windowedX_ = x;
        windowedY_ = y;
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
      }
      RequestRedraw();
    }
    return;
  }
  const std::vector<uint8_t> codes = PcKeyCodes(press);
  // The text event that follows a command key must not type its character as well.
  dropTextOfLastKey_ = !codes.empty() || SuppressesText(modifiers);
  PushKeyCodes(codes);
}

void SdlBackend::HandleWindowEvent(const SDL_WindowEvent& window) {
  const bool wasHolding = standStill_.Holding();
  switch (window.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      // Nobody sees the game: it stands still, as in a hidden browser tab.
      standStill_.SetUnseen(true, Clock::now());
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_FOCUS_GAINED:  // whatever the window manager said before
      standStill_.SetUnseen(false, Clock::now());
      RequestRedraw();
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      KeepMinimumSize(window.data1, window.data2);
      RequestRedraw();
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      RequestRedraw();
      break;
    default:
      break;
  }
  StandStillChanged(wasHolding);
}

void SdlBackend::KeepMinimumSize(int width, int height) {
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0) return;
  if (width >= kScreenWidth && height >= kScreenHeight) return;
  SDL_SetWindowSize(window_, std::max(width, kScreenWidth), std::max(height, kScreenHeight));
}

void SdlBackend::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      Halt(0);
    case SDL_KEYDOWN:
      HandleKeyDown(event.key);
      break;
    case SDL_TEXTINPUT:
      if (dropTextOfLastKey_) {
        dropTextOfLastKey_ = false;
      } else {
        PushText(event.text.text);
      }
      break;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(event.window);
      break;
    default:
      if (event.type == gSyntheticKeyEvent.load() && event.type != 0) {
        PressCodes({static_cast<uint8_t>(event.user.code)});
      } else {
        PressCodes(gamepads_.CodesOf(event));
      }
      break;
  }
}

void SdlBackend::DrainEvents() {
  SDL_Event event;
  while (WindowOpen() && SDL_PollEvent(&event) != 0) HandleEvent(event);
}

void SdlBackend::WaitForOneEvent(int timeoutMilliseconds) {
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, std::clamp(timeoutMilliseconds, 1, kIdleWaitMilliseconds)) !=
      0) {
    HandleEvent(event);
  }
}

void SdlBackend::WaitForEvent(Clock::time_point until, WaitingIn waiting) {
  DrainEvents();
  const auto now = Clock::now();
  if (until <= now) return;
  if (WindowOpen()) {
    // SDL's event wait counts whole milliseconds and may end one late: it stops a millisecond
    // short of `until`, and a plain sleep does the rest.
    const auto wholeMilliseconds =
        std::chrono::duration_cast<milliseconds>(until - now).count() - 1;
    if (wholeMilliseconds >= 1) {
      WaitForOneEvent(
          static_cast<int>(std::min<int64_t>(wholeMilliseconds, kIdleWaitMilliseconds)));
      return;
    }
  }
  // The very end of a Delay is spun out: a sleep may overshoot by tens of microseconds.
  const auto sleepUntil = waiting == WaitingIn::kDelay ? until - kSpinTail : until;
  if (sleepUntil > now) {
    std::this_thread::sleep_for(sleepUntil - now);
  } else {
    std::this_thread::yield();
  }
}

void SdlBackend::ShowFrame(const Frame& frame) {
  const VideoState& video = frame.screen;
  const std::vector<ScreenRect> changed = frame_.Update(video, frame.backgroundHue, frame.blinkOn);
  const Scaling scaling = frame.wholeFactorScaling ? Scaling::kWholeFactor : Scaling::kEven;
  presenterStale_ = !presenter_->Show(frame_, changed, frame.redraw || presenterStale_, scaling);
  if (gFrameObserver) gFrameObserver(video, frame.backgroundHue);
  const auto shownAt = Clock::now();

  std::lock_guard lock(gStatsMutex);
  ++gStats.framesPresented;
  if (video.mode == ScreenMode::kGraphics) {
    auto& hues = gStats.backgroundHuesShown;
    hues.push_back(static_cast<uint8_t>(frame.backgroundHue));
    if (hues.size() > 64) hues.erase(hues.begin());
  }
  if (frame.newPicture) {
    gStats.lastNewGeneration = video.generation;
    gStats.lastNewGenerationShownAt = shownAt;
  }
}

std::optional<uint8_t> SdlBackend::ReadKeyWithoutDisplay() {
  if (WindowOpen()) return std::nullopt;
  // Without a window the terminal is the keyboard; its end means nobody is left to type.
  unsigned char byte = 0;
  ssize_t got = 0;
  while ((got = ReadUnlessStopped(STDIN_FILENO, &byte, 1)) < 0 && errno == EINTR) {
    HaltIfStopRequested();
  }
  if (got != 1) Halt(0);
  return byte == '\n' ? 13 : byte;
}

}  // namespace

std::unique_ptr<Backend> MakeSdlBackend(const std::string& windowTitle, const std::string& game,
                                        const PadLayout& pad) {
  return std::make_unique<SdlBackend>(windowTitle, game, pad);
}

SdlPresentStats SdlBackendStats() {
  std::lock_guard lock(gStatsMutex);
  return gStats;
}

void SetFrameObserver(FrameObserver observer) {
  gFrameObserver = std::move(observer);
}

void PostSyntheticKey(uint8_t code) {
  const uint32_t type = gSyntheticKeyEvent.load();
  if (type == 0) return;
  SDL_Event event{};
  event.type = type;
  event.user.code = code;
  SDL_PushEvent(&event);
}

}  // namespace platform
