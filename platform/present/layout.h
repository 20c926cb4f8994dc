// Where the picture goes in a window of any size, and how it is enlarged: the same for every
// backend that shows the screen at a size of its own. No SDL here.
#pragma once

namespace platform {

struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

enum class Scaling {
  // Enlarged by a whole factor with nearest pixels, then brought to the box's size with linear
  // filtering: every screen pixel the same size, with at most a one-pixel soft edge, 4:3 at any
  // size, pixel-exact where the box is a whole multiple.
  kEven,
  // Whole factors only: pixel-exact, with wider black bars.
  kWholeFactor,
};

struct PictureLayout {
  ScreenRect box;   // where the picture goes; black bars around it
  int factorX = 1;  // the whole factors of the nearest-pixel enlargement
  int factorY = 1;
  // The box is exactly the source enlarged by the factors: nothing is filtered.
  bool Exact(int sourceWidth, int sourceHeight) const {
    return box.width == sourceWidth * factorX && box.height == sourceHeight * factorY;
  }
};

// The largest 4:3 rectangle centred in an output of the given size (black bars around it).
ScreenRect Letterbox(int outputWidth, int outputHeight);

// The layout of a source picture (640 x 480 graphics or the 640 x 400 text screen, both shown
// 4:3 as a PC monitor shows them) in an output of the given size. An output smaller than the
// graphics screen is always scaled evenly.
PictureLayout LayOutPicture(int outputWidth, int outputHeight, int sourceWidth, int sourceHeight,
                            Scaling scaling);

// The largest whole multiple of 640 x 480 that fits the given area, at least 1.
int WindowScaleFor(int usableWidth, int usableHeight);

}  // namespace platform
