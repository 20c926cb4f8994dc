// Puts frames into the window. Two ways: the X server scales them (nothing in this process
// grows with the window), or a plain window surface filled here in software.
#pragma once

#include <SDL_video.h>

#include <memory>
#include <vector>

#include "platform/present/frame_image.h"
#include "platform/present/layout.h"

namespace platform {

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Shows `image`. `changed` are the image rectangles that differ from the frame shown last;
  // `whole` asks for everything, bars included (new size, exposed, new mode). Returns whether the
  // window got the frame; after a failure the next call should ask for the whole.
  virtual bool Show(const FrameImage& image, const std::vector<ScreenRect>& changed, bool whole,
                    Scaling scaling) = 0;
  // The size the window really has, in pixels.
  virtual void OutputSize(int& width, int& height) = 0;
};

// Scaling by the X server's render extension; null when the window is not on X11 or the server
// lacks what it needs.
std::unique_ptr<Presenter> MakeXRenderPresenter(SDL_Window* window);
// Anywhere SDL gives a window surface.
std::unique_ptr<Presenter> MakeSurfacePresenter(SDL_Window* window);

}  // namespace platform
