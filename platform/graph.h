// The 640 x 480, 16-colour graphics screen the games draw on. Colour numbers above 15 are
// accepted everywhere a colour is set; the screen shows colour c as c mod 16 and GetPixel reads
// back that shown number. Drawing outside the screen is clipped.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kDetect = 0;     // InitGraph driver: detect the adapter
constexpr int kSolidFill = 1;  // the only fill pattern the games use

// Opens the graphics screen (a window, or the headless framebuffer). On failure the program goes
// on, and its first drawing operation reports "Graphics error: graphics not initialized (use
// InitGraph)" and ends the program with exit code 1. `driverPath` is accepted and not used.
void InitGraph(int& driver, int& mode, std::string_view driverPath);
void CloseGraph();
void RestoreCrtMode();  // switch to the (cleared) text screen
int GetGraphMode();
void SetGraphMode(int mode);  // graphics again: all colour 0, defaults restored

void ClearDevice();
void SetColor(int color);
int GetColor();
void SetBkColor(int color);
int GetBkColor();
void SetFillStyle(int pattern, int color);
void Bar(int x1, int y1, int x2, int y2);
struct BarBounds {
  int x1, y1, x2, y2;
};
// A Bar for each: the same pixels, in fewer instructions for many small ones (a piece's cells).
void Bars(std::span<const BarBounds> bars);
void Line(int x1, int y1, int x2, int y2);
struct PathPoint {
  int x, y;
};
// A Line from each point to the next: the same pixels, in fewer instructions for a path that
// lies on the screen (the pieces' outlines, drawn at every step of a fall).
void Polyline(std::span<const PathPoint> points);
void Circle(int x, int y, int radius);
// `text` is in code page 437; only the glyph pixels are set (8 x 8 cells, (x, y) top-left).
void OutTextXY(int x, int y, std::string_view text);
inline int GetPixel(int x, int y);  // 0..15; 0 outside the screen

namespace detail {
// The screen's pixels while it is open, null while it is not: GetPixel reads them without a
// call, since the falling games read several pixels for every step they try.
extern const uint8_t* openScreenPixels;
// Reports that no screen is open and ends the program, as every graphics operation does then.
[[noreturn]] void GraphicsNotInitialized();

// A box of the screen (left..right, top..bottom, on it) kept in sight: BoxUntouched holds while
// nothing has been drawn into it since WatchBox and no clear came, so that it shows what it
// showed then. A few boxes are kept at a time: one may be given up early, never kept too long.
void WatchBox(int left, int right, int top, int bottom);
bool BoxUntouched(int left, int right, int top, int bottom);

// One mark for each pixel row of the screen, with a bit for each reader of the marks. Every
// operation that may change a pixel of a row sets all the bits of its mark (a clear, of every
// row's). A reader that keeps what it saw of a row clears its own bit of the row once it has
// looked: while that bit stays clear, the row shows what the reader saw. The falling games'
// cell lines have the lowest bit; the graphics operations keep the others.
extern std::array<uint8_t, kScreenHeight> rowsDrawn;
constexpr uint8_t kCellLineReader = 1;
// A clear reads the marks too: a row whose bit of it stays clear was not drawn on since the last
// clear, and shows colour 0 still.
constexpr uint8_t kClearReader = 0x80;
inline bool RowDrawn(int y, uint8_t reader) {
  return (rowsDrawn[static_cast<size_t>(y)] & reader) != 0;
}
inline void ForgetRowDrawn(int y, uint8_t reader) {
  rowsDrawn[static_cast<size_t>(y)] &= static_cast<uint8_t>(~reader);
}
}  // namespace detail

inline int GetPixel(int x, int y) {
  const uint8_t* pixels = detail::openScreenPixels;
  if (pixels == nullptr) detail::GraphicsNotInitialized();
  if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return 0;
  return pixels[static_cast<size_t>(y) * kScreenWidth + static_cast<size_t>(x)];
}

}  // namespace platform
