#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/present/changed_regions.h"
#include "platform/present/even_scaler.h"
#include "platform/present/screen_image.h"
#include "platform/screen_timeline.h"
#include "platform/sdl/key_map.h"
#include "platform/sdl/sdl_speaker.h"
#include "platform/system.h"
#include "platform/video.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::duration;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// A BIOS-like keyboard buffer: keys held down during a long wait do not pile up without end.
constexpr size_t kKeyBufferCodes = 32;
// Half a blink period; text and cursor blink at about 2 Hz as on a PC.
constexpr milliseconds kBlinkHalfPeriod{267};
// How long ReadKey sleeps when nothing on screen changes by itself.
constexpr int kIdleWaitMilliseconds = 10'000;
// The very end of a wait is spun out: a sleep may overshoot by tens of microseconds.
constexpr microseconds kSpinTail{100};
// Changes are found per text cell (and in cell-sized tiles of the graphics screen).
constexpr int kChangeTileWidth = 8;
constexpr int kChangeTileHeight = 16;
// Past this many separate changes one rectangle around them all is cheaper to send.
constexpr size_t kMaxUpdateRects = 64;

std::mutex gStatsMutex;
SdlPresentStats gStats;
std::atomic<uint32_t> gSyntheticKeyEvent{0};

class SdlBackend final : public Backend {
 public:
  explicit SdlBackend(std::string title) : title_(std::move(title)) {}
  ~SdlBackend() override { ShutDown(); }

  bool OpenDisplay() override;
  void CloseDisplay() override;
  void Delay(uint16_t milliseconds) override;
  bool KeyPressed() override;
  uint8_t ReadKey() override;
  void Sound(uint16_t hertz) override;
  void NoSound() override;
  TimeOfDay Now() override;
  std::optional<uint32_t> ForcedRandom(uint32_t) override { return std::nullopt; }
  void Terminate(int) override { ShutDown(); }

 private:
  bool WindowOpen() const { return window_ != nullptr; }
  void ShutDown();

  void HandleEvent(const SDL_Event& event);
  void HandleKeyDown(const SDL_KeyboardEvent& key);
  void HandleWindowEvent(const SDL_WindowEvent& window);
  void DrainEvents();
  void Enqueue(const std::vector<uint8_t>& codes);
  // Waits for the next event, at most `timeoutMilliseconds`.
  void WaitForEvent(int timeoutMilliseconds);

  bool BlinkOn(Clock::time_point now) const;
  Clock::time_point NextBlinkChange(Clock::time_point now) const;
  bool SomethingBlinks();
  bool FrameWanted(Clock::time_point now);
  // Frames are finished about once per display frame: a frame may start earlier than a frame
  // after the last one finished by what presenting takes (with room for its ups and downs).
  Clock::time_point FrameAllowedAt() const {
    return lastPresentDone_ + frameInterval_ - presentCost_ * 3 / 2;
  }
  // When the screen next needs drawing; Clock::time_point::max() when it waits for nothing.
  Clock::time_point NextFrameAt(Clock::time_point now);
  void PresentIfDue();
  // Within a wait ending at `deadline`: a frame that would overrun the wait is put off to the
  // next wait point, but never by more than a frame.
  // Returns whether a wanted frame was put off.
  bool PresentIfDueBefore(Clock::time_point deadline);
  void Present(Clock::time_point now);
  // Puts `image` (width x height) of `mode` into the window. Only the `changed` rectangles
  // are sent when the window already shows the rest. Returns whether the window got it.
  bool ShowImage(const std::vector<uint32_t>& image, int width, int height, ScreenMode mode,
                 const std::vector<ScreenRect>& changed);
  void DrawScaled(const std::vector<uint32_t>& image, SDL_Surface* surface, ScreenRect part);

  std::string title_;
  SDL_Window* window_ = nullptr;
  std::vector<uint32_t> graphicsImage_;
  std::vector<uint32_t> shownGraphicsImage_;  // the last one shown, to find what changed
  std::vector<uint32_t> textImage_;           // drawn cell by cell
  std::vector<uint32_t> textLooks_;           // what each cell of textImage_ shows
  EvenScaler scaler_;
  std::vector<uint32_t> convertBuffer_;  // for window surfaces of other pixel formats
  std::vector<SDL_Rect> updateRects_;
  // The surface last drawn into; a new one (after a resize) starts with nothing on it.
  SDL_Surface* shownSurface_ = nullptr;
  int shownSurfaceWidth_ = 0;
  int shownSurfaceHeight_ = 0;
  ScreenMode surfaceMode_ = ScreenMode::kText;  // whose image the surface holds
  bool surfaceStale_ = true;                    // the surface may not hold the last image shown
  bool minimized_ = false;
  int windowedWidth_ = kScreenWidth;  // the size to return to from full screen
  int windowedHeight_ = kScreenHeight;
  bool redrawRequested_ = false;  // exposed or resized: the old picture is gone
  Clock::duration frameInterval_ = milliseconds(16);
  Clock::time_point lastPresentDone_{};
  Clock::time_point blinkEpoch_ = Clock::now();
  Clock::duration presentCost_ = milliseconds(2);

  // What the window shows now.
  uint64_t shownGeneration_ = ~uint64_t{0};
  ScreenMode shownMode_ = ScreenMode::kText;
  int shownHue_ = -1;
  bool shownBlinkOn_ = true;
  uint64_t blinkCheckedGeneration_ = ~uint64_t{0};
  bool blinkCheckResult_ = false;

  std::deque<uint8_t> keys_;
  bool dropTextOfLastKey_ = false;

  SdlSpeaker speaker_;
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
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  if (!RealDisplay()) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  speaker_.Open();
  if (gSyntheticKeyEvent.load() == 0) {
    const uint32_t type = SDL_RegisterEvents(1);
    if (type != static_cast<uint32_t>(-1)) gSyntheticKeyEvent.store(type);
  }

  // The picture is scaled here and only its changed parts are sent, so even a software-drawn
  // desktop shows a blink for next to nothing; on X11 SDL would otherwise route the window
  // surface through a whole-window OpenGL redraw for every update.
  if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11") {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  SDL_Rect usable{0, 0, kScreenWidth, kScreenHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, kScreenWidth, kScreenHeight};
  const int scale = WindowScaleFor(usable.w, usable.h);
  window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kScreenWidth * scale, kScreenHeight * scale, SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr || SDL_GetWindowSurface(window_) == nullptr) {
    CloseDisplay();
    return false;
  }

  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate >= 30) {
    frameInterval_ =
        std::chrono::duration_cast<Clock::duration>(duration<double>(1.0 / mode.refresh_rate));
  }
  SDL_StartTextInput();
  redrawRequested_ = true;
  minimized_ = false;
  shownGeneration_ = ~uint64_t{0};
  lastPresentDone_ = Clock::now() - frameInterval_;
  return true;
}

void SdlBackend::CloseDisplay() {
  if (window_ != nullptr) SDL_DestroyWindow(window_);  // takes its surface along
  window_ = nullptr;
  shownSurface_ = nullptr;
  surfaceStale_ = true;
  keys_.clear();
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlBackend::ShutDown() {
  speaker_.Close();
  CloseDisplay();
  if (SDL_WasInit(0) == 0) SDL_Quit();
}

void SdlBackend::Sound(uint16_t hertz) {
  speaker_.Open();
  speaker_.Sound(hertz);
}

void SdlBackend::NoSound() {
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

void SdlBackend::Enqueue(const std::vector<uint8_t>& codes) {
  if (codes.empty() || keys_.size() + codes.size() > kKeyBufferCodes) return;
  keys_.insert(keys_.end(), codes.begin(), codes.end());
}

void SdlBackend::HandleKeyDown(const SDL_KeyboardEvent& key) {
  const SDL_Keycode keycode = key.keysym.sym;
  const uint16_t modifiers = key.keysym.mod;
  if (IsFullscreenToggle(keycode, modifiers)) {
    dropTextOfLastKey_ = true;
    if (key.repeat == 0) {
      const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
      if (fullscreen) {
        SDL_SetWindowFullscreen(window_, 0);
        // Without a window manager nobody else gives the window its old size back.
        SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
      } else {
        SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
      }
      redrawRequested_ = true;
    }
    return;
  }
  const std::vector<uint8_t> codes = PcKeyCodes(keycode, key.keysym.scancode, modifiers);
  // The text event that follows a command key must not type its character as well.
  dropTextOfLastKey_ = !codes.empty() || SuppressesText(modifiers);
  Enqueue(codes);
}

void SdlBackend::HandleWindowEvent(const SDL_WindowEvent& window) {
  switch (window.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      minimized_ = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
      minimized_ = false;
      redrawRequested_ = true;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      redrawRequested_ = true;
      break;
    default:
      break;
  }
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
        Enqueue(Cp437FromTextInput(event.text.text));
      }
      break;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(event.window);
      break;
    default:
      if (event.type == gSyntheticKeyEvent.load() && event.type != 0) {
        Enqueue({static_cast<uint8_t>(event.user.code)});
      }
      break;
  }
}

void SdlBackend::DrainEvents() {
  SDL_Event event;
  while (WindowOpen() && SDL_PollEvent(&event) != 0) HandleEvent(event);
}

void SdlBackend::WaitForEvent(int timeoutMilliseconds) {
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, std::clamp(timeoutMilliseconds, 1, kIdleWaitMilliseconds)) !=
      0) {
    HandleEvent(event);
  }
}

bool SdlBackend::BlinkOn(Clock::time_point now) const {
  return ((now - blinkEpoch_) / kBlinkHalfPeriod) % 2 == 0;
}

Clock::time_point SdlBackend::NextBlinkChange(Clock::time_point now) const {
  const auto halves = (now - blinkEpoch_) / kBlinkHalfPeriod;
  return blinkEpoch_ + (halves + 1) * kBlinkHalfPeriod;
}

bool SdlBackend::SomethingBlinks() {
  const VideoState& video = Video();
  if (video.mode != ScreenMode::kText) return false;
  if (blinkCheckedGeneration_ != video.generation) {
    blinkCheckResult_ = TextScreenBlinks(video);
    blinkCheckedGeneration_ = video.generation;
  }
  return blinkCheckResult_;
}

bool SdlBackend::FrameWanted(Clock::time_point now) {
  if (!WindowOpen() || minimized_) return false;
  const VideoState& video = Video();
  if (redrawRequested_ || video.generation != shownGeneration_ || video.mode != shownMode_) {
    return true;
  }
  if (video.mode == ScreenMode::kGraphics) {
    return BackgroundHuesWaiting() || video.backgroundHue != shownHue_;
  }
  return SomethingBlinks() && BlinkOn(now) != shownBlinkOn_;
}

Clock::time_point SdlBackend::NextFrameAt(Clock::time_point now) {
  if (FrameWanted(now)) return std::max(now, FrameAllowedAt());
  if (WindowOpen() && !minimized_ && SomethingBlinks()) return NextBlinkChange(now);
  return Clock::time_point::max();
}

void SdlBackend::PresentIfDue() {
  const auto now = Clock::now();
  if (now >= FrameAllowedAt() && FrameWanted(now)) Present(now);
}

bool SdlBackend::PresentIfDueBefore(Clock::time_point deadline) {
  const auto now = Clock::now();
  if (now < FrameAllowedAt() || !FrameWanted(now)) return false;
  const bool overrunsWait = now + presentCost_ > deadline;
  if (overrunsWait && now < FrameAllowedAt() + frameInterval_) return true;
  Present(now);
  return false;
}

void SdlBackend::Present(Clock::time_point now) {
  VideoState& video = Video();
  const uint64_t generation = video.generation;
  const bool blinkOn = BlinkOn(now);
  if (video.mode == ScreenMode::kGraphics) {
    // Each hue of a quick run of background changes gets a frame of its own.
    const int hue = TakeFrameBackgroundHue();
    RenderGraphicsImage(video, hue, graphicsImage_);
    shownHue_ = hue;
    ShowImage(graphicsImage_, kScreenWidth, kScreenHeight, ScreenMode::kGraphics,
              ChangedRegions(shownGraphicsImage_, graphicsImage_, kScreenWidth, kScreenHeight,
                             kChangeTileWidth, kChangeTileHeight));
    std::swap(graphicsImage_, shownGraphicsImage_);
  } else {
    while (BackgroundHuesWaiting()) TakeFrameBackgroundHue();
    const std::vector<ScreenRect> changed = UpdateTextImage(video, blinkOn, textLooks_, textImage_);
    ShowImage(textImage_, kTextImageWidth, kTextImageHeight, ScreenMode::kText, changed);
  }
  const auto shownAt = Clock::now();
  // A running average, so that a wait can tell whether a frame still fits before its end.
  const auto took = std::min<Clock::duration>(shownAt - now, std::chrono::milliseconds(50));
  presentCost_ = (presentCost_ * 7 + took) / 8;

  {
    std::lock_guard lock(gStatsMutex);
    ++gStats.framesPresented;
    if (video.mode == ScreenMode::kGraphics) {
      auto& hues = gStats.backgroundHuesShown;
      hues.push_back(static_cast<uint8_t>(shownHue_));
      if (hues.size() > 64) hues.erase(hues.begin());
    }
    if (generation != shownGeneration_) {
      gStats.lastNewGeneration = generation;
      gStats.lastNewGenerationShownAt = shownAt;
    }
  }
  shownGeneration_ = generation;
  shownMode_ = video.mode;
  shownBlinkOn_ = blinkOn;
  redrawRequested_ = false;
  lastPresentDone_ = shownAt;
}

bool SdlBackend::ShowImage(const std::vector<uint32_t>& image, int width, int height,
                           ScreenMode mode, const std::vector<ScreenRect>& changed) {
  // Valid until the window's size changes; SDL makes a new one then.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || surface->w <= 0 || surface->h <= 0) {
    surfaceStale_ = true;
    return false;
  }
  const bool whole = redrawRequested_ || surfaceStale_ || mode != surfaceMode_ ||
                     surface != shownSurface_ || surface->w != shownSurfaceWidth_ ||
                     surface->h != shownSurfaceHeight_;
  scaler_.Configure(width, height,
                    LayOutPicture(surface->w, surface->h, width, height, Scaling::kEven));
  const ScreenRect area = scaler_.Target();
  if (area.width <= 0 || area.height <= 0) {
    surfaceStale_ = true;
    return false;
  }

  updateRects_.clear();
  if (whole) {
    updateRects_.push_back({area.x, area.y, area.width, area.height});
  } else {
    for (const ScreenRect& region : changed) {
      const ScreenRect part = scaler_.TargetOf(region);
      if (part.width > 0) updateRects_.push_back({part.x, part.y, part.width, part.height});
    }
    if (updateRects_.size() > kMaxUpdateRects) {
      SDL_Rect around = updateRects_.front();
      for (const SDL_Rect& rect : updateRects_) SDL_UnionRect(&around, &rect, &around);
      updateRects_.assign(1, around);
    }
    if (updateRects_.empty()) return true;  // e.g. a blinking blank: nothing to show
  }

  surfaceStale_ = true;  // until the update below has gone out
  if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  for (const SDL_Rect& rect : updateRects_)
    DrawScaled(image, surface, {rect.x, rect.y, rect.w, rect.h});
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  const int failed = whole ? SDL_UpdateWindowSurface(window_)
                           : SDL_UpdateWindowSurfaceRects(window_, updateRects_.data(),
                                                          static_cast<int>(updateRects_.size()));
  shownSurface_ = surface;
  surfaceMode_ = mode;
  shownSurfaceWidth_ = surface->w;
  shownSurfaceHeight_ = surface->h;
  surfaceStale_ = failed != 0;
  return failed == 0;
}

void SdlBackend::DrawScaled(const std::vector<uint32_t>& image, SDL_Surface* surface,
                            ScreenRect part) {
  const uint32_t format = surface->format->format;
  auto* const firstRow =
      static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(part.y) * surface->pitch;
  if ((format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) &&
      surface->pitch % 4 == 0) {
    // The image's own layout (alpha ignored by the XRGB one): scaled straight in.
    scaler_.Scale(image.data(), part, reinterpret_cast<uint32_t*>(firstRow) + part.x,
                  surface->pitch / 4);
    return;
  }
  convertBuffer_.resize(static_cast<size_t>(part.width) * static_cast<size_t>(part.height));
  scaler_.Scale(image.data(), part, convertBuffer_.data(), part.width);
  SDL_ConvertPixels(part.width, part.height, SDL_PIXELFORMAT_ARGB8888, convertBuffer_.data(),
                    part.width * 4, format,
                    firstRow + static_cast<ptrdiff_t>(part.x) * surface->format->BytesPerPixel,
                    surface->pitch);
}

void SdlBackend::Delay(uint16_t milliseconds) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (true) {
    DrainEvents();
    const bool framePutOff = PresentIfDueBefore(deadline);
    speaker_.PauseWhenSilent();
    const auto now = Clock::now();
    if (now >= deadline) return;
    auto wakeAt = deadline - kSpinTail;
    if (WindowOpen()) {
      if (!framePutOff) wakeAt = std::min(wakeAt, NextFrameAt(now));
      // SDL's event wait counts whole milliseconds and may end one late: it stops a
      // millisecond short of the deadline, and a plain sleep does the rest.
      const auto eventWaitEnd = std::min(wakeAt, deadline - std::chrono::milliseconds(1));
      const auto wholeMilliseconds =
          std::chrono::duration_cast<std::chrono::milliseconds>(eventWaitEnd - now).count();
      if (wholeMilliseconds >= 1) {
        WaitForEvent(static_cast<int>(wholeMilliseconds));
        continue;
      }
    }
    if (wakeAt > now) {
      std::this_thread::sleep_for(wakeAt - now);
    } else {
      std::this_thread::yield();
    }
  }
}

bool SdlBackend::KeyPressed() {
  DrainEvents();
  PresentIfDue();
  return !keys_.empty();
}

uint8_t SdlBackend::ReadKey() {
  if (!WindowOpen()) {
    // Without a window the terminal is the keyboard; its end means nobody is left to type.
    unsigned char byte = 0;
    if (read(STDIN_FILENO, &byte, 1) != 1) Halt(0);
    return byte == '\n' ? 13 : byte;
  }
  while (true) {
    DrainEvents();
    if (!keys_.empty()) {
      const uint8_t code = keys_.front();
      keys_.pop_front();
      return code;
    }
    PresentIfDue();
    speaker_.PauseWhenSilent();
    const auto now = Clock::now();
    auto wakeAt = NextFrameAt(now);
    // A fading tone ends within milliseconds; then the audio device is paused.
    if (speaker_.Running()) wakeAt = std::min(wakeAt, now + std::chrono::milliseconds(50));
    if (wakeAt == Clock::time_point::max()) {
      WaitForEvent(kIdleWaitMilliseconds);
      continue;
    }
    // SDL's event wait counts whole milliseconds and may end one late; a frame due sooner than
    // that is waited for with a plain sleep.
    const auto wholeMilliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(wakeAt - now).count() - 1;
    if (wholeMilliseconds >= 1) {
      WaitForEvent(static_cast<int>(std::min<int64_t>(wholeMilliseconds, kIdleWaitMilliseconds)));
    } else if (wakeAt > now) {
      std::this_thread::sleep_for(wakeAt - now);
    }
  }
}

}  // namespace

std::unique_ptr<Backend> MakeSdlBackend(const std::string& windowTitle) {
  return std::make_unique<SdlBackend>(windowTitle);
}

SdlPresentStats SdlBackendStats() {
  std::lock_guard lock(gStatsMutex);
  return gStats;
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
