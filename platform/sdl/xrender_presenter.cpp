// Frames scaled by the X server: the 640 x 480 picture goes up once per change, the server
// enlarges it by the whole factor with nearest pixels into a pixmap of its own and filters that
// linearly into the window. Nothing here grows with the window, and a changed cell costs a
// changed cell.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrender.h>

#include <algorithm>
#include <bit>
#include <vector>

#include "platform/present/even_scaler.h"
#include "platform/sdl/presenter.h"
#include "platform/video.h"

namespace platform {
namespace {

// XRender transforms lead from a destination pixel back to the source position it reads, so a
// factor below 1 enlarges: with x = 0.5, destination position 10 reads source position 5.
XTransform ScaleTransform(double x, double y) {
  XTransform transform{};
  transform.matrix[0][0] = XDoubleToFixed(x);
  transform.matrix[1][1] = XDoubleToFixed(y);
  transform.matrix[2][2] = XDoubleToFixed(1.0);
  return transform;
}

// Owns the pixmaps, pictures and graphics context it makes and the window picture handed to it;
// the display connection and the window stay SDL's. It therefore has to be destroyed while that
// connection is still open.
class XRenderPresenter final : public Presenter {
 public:
  XRenderPresenter(Display* display, ::Window window, Visual* imageVisual, Picture windowPicture,
                   XRenderPictFormat* format)
      : display_(display),
        window_(window),
        imageVisual_(imageVisual),
        windowPicture_(windowPicture),
        format_(format) {
    // Configure remakes the stage but not this pixmap, so an image has to fit in kScreenWidth x
    // kScreenHeight. Depth 24 has to match `format_` and the visual that the upload uses.
    source_ = XCreatePixmap(display_, window_, kScreenWidth, kScreenHeight, 24);
    sourcePicture_ = XRenderCreatePicture(display_, source_, format_, 0, nullptr);
    gc_ = XCreateGC(display_, source_, 0, nullptr);
  }

  ~XRenderPresenter() override {
    DropStage();
    XRenderFreePicture(display_, sourcePicture_);
    XFreePixmap(display_, source_);
    XFreeGC(display_, gc_);
    XRenderFreePicture(display_, windowPicture_);
    XFlush(display_);
  }

  bool Show(const FrameImage& image, const std::vector<ScreenRect>& changed, bool whole,
            Scaling scaling) override;

  void OutputSize(int& width, int& height) override {
    ::Window root;
    int x, y;
    // Asked of the server, which costs a round trip; w and h start at 0 so that a failed query
    // gives an empty size instead of stray values.
    unsigned w = 0, h = 0, border, depth;
    XGetGeometry(display_, window_, &root, &x, &y, &w, &h, &border, &depth);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
  }

 private:
  void DropStage() {
    if (stage_ == 0) return;
    XRenderFreePicture(display_, stagePicture_);
    XFreePixmap(display_, stage_);
    stage_ = 0;
  }
  // Lays the picture out for the window as it is now; a new layout needs a new stage.
  void Configure(const FrameImage& image, Scaling scaling);
  void FillBars();

  Display* display_;
  ::Window window_;
  Visual* imageVisual_;
  Picture windowPicture_;
  XRenderPictFormat* format_;
  Pixmap source_ = 0;
  Picture sourcePicture_ = 0;
  GC gc_ = nullptr;
  // The picture enlarged by the whole factors.
  Pixmap stage_ = 0;
  Picture stagePicture_ = 0;

  // The window size, image size and scaling that `layout_` was worked out for. Show compares the
  // image size and scaling with these but not the window size, so after a resize its caller has to
  // pass `whole`.
  int outputWidth_ = 0;
  int outputHeight_ = 0;
  int sourceWidth_ = 0;
  int sourceHeight_ = 0;
  Scaling scaling_ = Scaling::kEven;
  PictureLayout layout_;
  bool exact_ = false;
  EvenScaler geometry_;  // which window pixels a changed part reaches
};

void XRenderPresenter::Configure(const FrameImage& image, Scaling scaling) {
  OutputSize(outputWidth_, outputHeight_);
  sourceWidth_ = image.Width();
  sourceHeight_ = image.Height();
  scaling_ = scaling;
  layout_ = LayOutPicture(outputWidth_, outputHeight_, sourceWidth_, sourceHeight_, scaling);
  exact_ = layout_.Exact(sourceWidth_, sourceHeight_);
  geometry_.Configure(sourceWidth_, sourceHeight_, layout_);

  DropStage();
  const int stageWidth = sourceWidth_ * layout_.factorX;
  const int stageHeight = sourceHeight_ * layout_.factorY;
  stage_ = XCreatePixmap(display_, window_, static_cast<unsigned>(stageWidth),
                         static_cast<unsigned>(stageHeight), 24);
  XRenderPictureAttributes repeat{};
  repeat.repeat = RepeatPad;  // the filter reads the edge pixels, never black beyond them
  stagePicture_ = XRenderCreatePicture(display_, stage_, format_, CPRepeat, &repeat);

  XTransform enlarge = ScaleTransform(1.0 / layout_.factorX, 1.0 / layout_.factorY);
  XRenderSetPictureTransform(display_, sourcePicture_, &enlarge);
  XRenderSetPictureFilter(display_, sourcePicture_, FilterNearest, nullptr, 0);
  // A new picture has no transform, and an exact layout leaves it so. Otherwise a 1280-pixel stage
  // shown in a box 1440 wide gets 1280 / 1440, about 0.889, and box position 720 reads stage
  // position 640.
  if (!exact_ && layout_.box.width > 0 && layout_.box.height > 0) {
    XTransform fit = ScaleTransform(static_cast<double>(stageWidth) / layout_.box.width,
                                    static_cast<double>(stageHeight) / layout_.box.height);
    XRenderSetPictureTransform(display_, stagePicture_, &fit);
    XRenderSetPictureFilter(display_, stagePicture_, FilterBilinear, nullptr, 0);
  }
}

// Blackens the window around the box. A 1440 x 1080 box at x 240 in a 1920 x 1080 window gives
// empty bars above and below, which are skipped, and 240 pixels on either side. For a box reaching
// past the right or bottom edge, std::max stops the size at 0 before the unsigned cast could wrap
// it.
void XRenderPresenter::FillBars() {
  const ScreenRect& box = layout_.box;
  const XRenderColor black{0, 0, 0, 0xFFFF};
  const XRectangle bars[] = {
      {0, 0, static_cast<unsigned short>(outputWidth_), static_cast<unsigned short>(box.y)},
      {0, static_cast<short>(box.y + box.height), static_cast<unsigned short>(outputWidth_),
       static_cast<unsigned short>(std::max(0, outputHeight_ - box.y - box.height))},
      {0, static_cast<short>(box.y), static_cast<unsigned short>(box.x),
       static_cast<unsigned short>(box.height)},
      {static_cast<short>(box.x + box.width), static_cast<short>(box.y),
       static_cast<unsigned short>(std::max(0, outputWidth_ - box.x - box.width)),
       static_cast<unsigned short>(box.height)}};
  for (const XRectangle& bar : bars) {
    if (bar.width > 0 && bar.height > 0) {
      XRenderFillRectangle(display_, PictOpSrc, windowPicture_, &black, bar.x, bar.y, bar.width,
                           bar.height);
    }
  }
}

bool XRenderPresenter::Show(const FrameImage& image, const std::vector<ScreenRect>& changed,
                            bool whole, Scaling scaling) {
  if (image.Width() <= 0 || image.Height() <= 0) return false;
  if (whole || stage_ == 0 || image.Width() != sourceWidth_ || image.Height() != sourceHeight_ ||
      scaling != scaling_) {
    Configure(image, scaling);
    whole = true;
  }
  if (layout_.box.width <= 0 || layout_.box.height <= 0) return false;

  XImage* upload = XCreateImage(display_, imageVisual_, 24, ZPixmap, 0,
                                reinterpret_cast<char*>(const_cast<uint32_t*>(image.Pixels())),
                                static_cast<unsigned>(image.Width()),
                                static_cast<unsigned>(image.Height()), 32, image.Width() * 4);
  if (upload == nullptr) return false;
  // The pixels are 0x00RRGGBB words in this machine's order; Xlib converts for the server.
  upload->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;

  const std::vector<ScreenRect> all = {{0, 0, image.Width(), image.Height()}};
  const ScreenRect& box = layout_.box;
  const int fx = layout_.factorX;
  const int fy = layout_.factorY;
  for (const ScreenRect& part : whole ? all : changed) {
    if (part.width <= 0 || part.height <= 0) continue;
    XPutImage(display_, source_, gc_, upload, part.x, part.y, part.x, part.y,
              static_cast<unsigned>(part.width), static_cast<unsigned>(part.height));
    // Source coordinates are given before the transform, in stage pixels: a part at x 8 with a
    // factor of 3 is asked for at 24, and the transform leads back to 8. The server runs requests
    // in order, so the upload above is there by now.
    XRenderComposite(display_, PictOpSrc, sourcePicture_, 0, stagePicture_, part.x * fx,
                     part.y * fy, 0, 0, part.x * fx, part.y * fy,
                     static_cast<unsigned>(part.width * fx),
                     static_cast<unsigned>(part.height * fy));
    const ScreenRect out = exact_ ? ScreenRect{box.x + part.x * fx, box.y + part.y * fy,
                                               part.width * fx, part.height * fy}
                                  : geometry_.TargetOf(part);
    if (out.width <= 0 || out.height <= 0) continue;
    // Coordinates into the stage picture count from the box's corner: with the box at x 240,
    // window pixel 248 asks for 8, which the transform, if one is set, turns into a stage
    // position.
    XRenderComposite(display_, PictOpSrc, stagePicture_, 0, windowPicture_, out.x - box.x,
                     out.y - box.y, 0, 0, out.x, out.y, static_cast<unsigned>(out.width),
                     static_cast<unsigned>(out.height));
  }
  upload->data = nullptr;  // the frame's own pixels, not Xlib's to free
  XDestroyImage(upload);
  if (whole) FillBars();
  // Sends the queued requests without waiting; true means they were issued, not that the server
  // has drawn them.
  XFlush(display_);
  return true;
}

}  // namespace

std::unique_ptr<Presenter> MakeXRenderPresenter(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo reads the version to know the struct's layout, so it has to be filled in
  // first.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  Display* display = info.info.x11.display;
  const ::Window xWindow = info.info.x11.window;
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XRenderQueryExtension(display, &eventBase, &errorBase) ||
      !XRenderQueryVersion(display, &major, &minor) || (major == 0 && minor < 6)) {
    return nullptr;  // transforms and filters came with 0.6
  }
  XVisualInfo visual{};
  // The pixels go up as 0x00RRGGBB words with no conversion of colours, so the visual has to have
  // exactly these masks. It need not be the window's own: the server converts between picture
  // formats when it composites.
  if (!XMatchVisualInfo(display, DefaultScreen(display), 24, TrueColor, &visual) ||
      visual.red_mask != 0xFF0000 || visual.green_mask != 0xFF00 || visual.blue_mask != 0xFF) {
    return nullptr;
  }
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, xWindow, &attributes)) return nullptr;
  XRenderPictFormat* windowFormat = XRenderFindVisualFormat(display, attributes.visual);
  XRenderPictFormat* format = XRenderFindStandardFormat(display, PictStandardRGB24);
  if (windowFormat == nullptr || format == nullptr) return nullptr;
  // Made after the last check that can fail, so no early return has to free it; the presenter
  // takes it over.
  const Picture windowPicture = XRenderCreatePicture(display, xWindow, windowFormat, 0, nullptr);
  return std::make_unique<XRenderPresenter>(display, xWindow, visual.visual, windowPicture, format);
}

}  // namespace platform
