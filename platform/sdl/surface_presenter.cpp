// Frames scaled in software into SDL's window surface: for displays other than X11.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/present/even_scaler.h"
#include "platform/sdl/presenter.h"

namespace platform {
namespace {

// Past this many separate changes one rectangle around them all is cheaper to send.
constexpr size_t kMaxUpdateRects = 64;

class SurfacePresenter final : public Presenter {
 public:
  explicit SurfacePresenter(SDL_Window* window) : window_(window) {}

  bool Show(const FrameImage& image, const std::vector<ScreenRect>& changed, bool whole,
            Scaling scaling) override;
  void OutputSize(int& width, int& height) override { SDL_GetWindowSize(window_, &width, &height); }

 private:
  void DrawScaled(const FrameImage& image, SDL_Surface* surface, ScreenRect part);

  SDL_Window* window_;
  EvenScaler scaler_;
  std::vector<uint32_t> convertBuffer_;  // for window surfaces of other pixel formats
  std::vector<SDL_Rect> updateRects_;
  // The surface last drawn into; a new one (after a resize) starts with nothing on it.
  SDL_Surface* shownSurface_ = nullptr;
  int shownWidth_ = 0;
  int shownHeight_ = 0;
};

bool SurfacePresenter::Show(const FrameImage& image, const std::vector<ScreenRect>& changed,
                            bool whole, Scaling scaling) {
  // Valid until the window's size changes; SDL makes a new one then.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || surface->w <= 0 || surface->h <= 0) return false;
  whole =
      whole || surface != shownSurface_ || surface->w != shownWidth_ || surface->h != shownHeight_;
  scaler_.Configure(image.Width(), image.Height(),
                    LayOutPicture(surface->w, surface->h, image.Width(), image.Height(), scaling));
  const ScreenRect area = scaler_.Target();
  if (area.width <= 0 || area.height <= 0) return false;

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

  shownSurface_ = nullptr;  // until the update below has gone out
  if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  for (const SDL_Rect& rect : updateRects_)
    DrawScaled(image, surface, {rect.x, rect.y, rect.w, rect.h});
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  const int failed = whole ? SDL_UpdateWindowSurface(window_)
                           : SDL_UpdateWindowSurfaceRects(window_, updateRects_.data(),
                                                          static_cast<int>(updateRects_.size()));
  if (failed != 0) return false;
  shownSurface_ = surface;
  shownWidth_ = surface->w;
  shownHeight_ = surface->h;
  return true;
}

void SurfacePresenter::DrawScaled(const FrameImage& image, SDL_Surface* surface, ScreenRect part) {
  const uint32_t format = surface->format->format;
  auto* const firstRow =
      static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(part.y) * surface->pitch;
  if ((format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) &&
      surface->pitch % 4 == 0) {
    // The image's own layout (alpha ignored by the XRGB one): scaled straight in.
    scaler_.Scale(image.Pixels(), part, reinterpret_cast<uint32_t*>(firstRow) + part.x,
                  surface->pitch / 4);
    return;
  }
  convertBuffer_.resize(static_cast<size_t>(part.width) * static_cast<size_t>(part.height));
  scaler_.Scale(image.Pixels(), part, convertBuffer_.data(), part.width);
  SDL_ConvertPixels(part.width, part.height, SDL_PIXELFORMAT_ARGB8888, convertBuffer_.data(),
                    part.width * 4, format,
                    firstRow + static_cast<ptrdiff_t>(part.x) * surface->format->BytesPerPixel,
                    surface->pitch);
}

}  // namespace

std::unique_ptr<Presenter> MakeSurfacePresenter(SDL_Window* window) {
  return std::make_unique<SurfacePresenter>(window);
}

}  // namespace platform
