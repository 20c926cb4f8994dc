#include "platform/graph.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/font.h"
#include "platform/platform_state.h"
#include "platform/screen_texts.h"
#include "platform/system.h"
#include "platform/text_box.h"
#include "platform/video.h"

namespace platform {

namespace detail {

constinit const uint8_t* openScreenPixels = nullptr;
constinit std::array<uint8_t, kScreenHeight> rowsDrawn = [] {
  std::array<uint8_t, kScreenHeight> all{};
  all.fill(0xFF);
  return all;
}();

void GraphicsNotInitialized() {
  constexpr const char* kMessage = "Graphics error: graphics not initialized (use InitGraph)";
  std::fprintf(stderr, "%s\n", kMessage);
  std::fflush(stderr);
  detail::WriteTextLineQuietly(kMessage);
  Halt(1);
}

}  // namespace detail

namespace {

constexpr int kVgaDriver = 9;
constexpr int kVgaHighMode = 2;  // 640 x 480, 16 colours

struct GraphicsState {
  bool open = false;
  int color = 15;
  int backgroundColor = 0;
  int fillColor = 15;
  int fillPattern = kSolidFill;
};

// The C library's own, for a long span: a compiler knowing the span's bounds would put in a
// string instruction instead, which is slow to start for a few hundred bytes.
[[gnu::noinline]] void SetSpan(uint8_t* at, size_t count, uint8_t shown) {
  std::memset(at, shown, count);
}

// More than 64 pixels of a row: up to a box's width (the falling games' score boxes, 133) in
// blocks of 16 (GCC's and Clang's vector extension), the last flush with the end; wider ones by
// the C library, which is quicker for them.
inline void FillWideRow(uint8_t* at, size_t count, uint8_t shown) {
  if (count > 160) {
    SetSpan(at, count, shown);
    return;
  }
  using Block = uint8_t __attribute__((vector_size(16)));
  Block block = {};
  block += shown;
  for (const size_t offset : {0, 16, 32, 48}) std::memcpy(at + offset, &block, 16);
  if (count > 80) {
    std::memcpy(at + 64, &block, 16);
    if (count > 96) {
      std::memcpy(at + 80, &block, 16);
      if (count > 112) {
        std::memcpy(at + 96, &block, 16);
        if (count > 128) {
          std::memcpy(at + 112, &block, 16);
          if (count > 144) std::memcpy(at + 128, &block, 16);
        }
      }
    }
  }
  std::memcpy(at + count - 16, &block, 16);
}

// `count` pixels from `at` on, in one row. The games' spans are mostly a cell or a wall wide:
// short ones go in a few overlapping words, which costs less than a call to memset or the string
// instruction a compiler puts in for a short one.
inline void FillRow(uint8_t* at, size_t count, uint8_t shown) {
  const uint64_t word = uint64_t{shown} * 0x0101010101010101ull;
  if (count >= 8) {
    if (count > 64) {
      FillWideRow(at, count, shown);
      return;
    }
    // Words from the front, and the last two flush with the end: no loop, which a compiler
    // would make a string instruction, slow to start for so few bytes.
    if (count > 16) {
      if (count > 32) {
        std::memcpy(at + 16, &word, 8);
        std::memcpy(at + 24, &word, 8);
        if (count > 48) {
          std::memcpy(at + 32, &word, 8);
          std::memcpy(at + 40, &word, 8);
        }
      }
      std::memcpy(at + 8, &word, 8);
      std::memcpy(at + count - 16, &word, 8);
    }
    std::memcpy(at, &word, 8);
    std::memcpy(at + count - 8, &word, 8);
  } else if (count >= 4) {
    const auto half = static_cast<uint32_t>(word);
    std::memcpy(at, &half, 4);
    std::memcpy(at + count - 4, &half, 4);
  } else if (count >= 2) {
    const auto quarter = static_cast<uint16_t>(word);
    std::memcpy(at, &quarter, 2);
    std::memcpy(at + count - 2, &quarter, 2);
  } else {
    *at = shown;
  }
}

// The box around every pixel drawn since the screen was last all colour 0: a clear need not
// fill the rest. The games clear a screen that is blank already several times between two
// games, and draw little of the rest on the left and the right.
struct DrawnBox {
  int left = kScreenWidth;  // empty while left > right
  int right = -1;
  int top = kScreenHeight;
  int bottom = -1;
};

DrawnBox& Drawn() {
  static DrawnBox box;
  return box;
}

// Large bars that stand on the screen as they were filled, with nothing drawn over them since.
// The falling games fill their walls again before every piece, over walls that nothing has
// touched: such a fill would change no pixel, and is passed over. Every drawing operation tells
// what it draws over (NoteDrawn), and a clear takes them all away.
struct StandingBar {
  int left = 0;
  int right = -1;  // empty while right < left
  int top = 0;
  int bottom = -1;
  uint8_t shown = 0;
};

// A bar this big is worth the looking up: cells and small boxes are not filled twice alike.
constexpr int kSmallestStandingBar = 1024;  // pixels
// A game's walls and its boxes for the score.
constexpr size_t kStandingBars = 6;

struct StandingBars {
  std::array<StandingBar, kStandingBars> bars;
  size_t next = 0;  // the slot the next bar takes when none is empty
  DrawnBox around;  // around every bar kept
};

constinit StandingBars gStanding;

// The bars of the last Bars, while nothing has been drawn since (the screen's generation has not
// moved on): the same bars in the same colour again would change no pixel. A falling piece's
// cells are filled as it lands and again as it settles.
struct LastBars {
  uint64_t generation = ~uint64_t{0};
  uint8_t shown = 0;
  size_t count = 0;
  std::array<BarBounds, 8> bars{};
};

constinit LastBars gLastBars;

// Pixels set to a bar's own colour leave it standing as it was.
[[gnu::noinline]] void DrawnOverStanding(int left, int right, int top, int bottom, uint8_t shown) {
  for (StandingBar& bar : gStanding.bars) {
    if (left <= bar.right && right >= bar.left && top <= bar.bottom && bottom >= bar.top &&
        shown != bar.shown) {
      bar = StandingBar{};
    }
  }
}

void ForgetStandingBars() {
  gStanding = StandingBars{};
}

// After a clear, for every reader but the clear itself.
void MarkAllRowsDrawn() {
  detail::rowsDrawn.fill(static_cast<uint8_t>(~detail::kClearReader));
}

// Pixels of left..right, top..bottom are about to be set to `shown` (some or all of them).
// Mostly inside the box already: only compared then, not stored.
[[gnu::always_inline]] inline void NoteDrawn(int left, int right, int top, int bottom,
                                             uint8_t shown) {
  FillRow(&detail::rowsDrawn[static_cast<size_t>(top)], static_cast<size_t>(bottom - top + 1),
          0xFF);
  DrawnBox& box = Drawn();
  if (left < box.left) box.left = left;
  if (right > box.right) box.right = right;
  if (top < box.top) box.top = top;
  if (bottom > box.bottom) box.bottom = bottom;
  const DrawnBox& around = gStanding.around;
  if (left <= around.right && right >= around.left && top <= around.bottom &&
      bottom >= around.top) {
    DrawnOverStanding(left, right, top, bottom, shown);
  }
}

bool BigEnoughToStand(int left, int right, int top, int bottom) {
  return (right - left + 1) * (bottom - top + 1) >= kSmallestStandingBar;
}

// A bar filled just now; true when it stood there already, filled alike and not drawn over.
// Only big ones are kept: a cell's bar is not looked up.
bool StandsAlready(int left, int right, int top, int bottom, uint8_t shown) {
  if (!BigEnoughToStand(left, right, top, bottom)) return false;
  for (const StandingBar& bar : gStanding.bars) {
    if (bar.left == left && bar.right == right && bar.top == top && bar.bottom == bottom &&
        bar.shown == shown && bar.right >= bar.left) {
      return true;
    }
  }
  return false;
}

// A box kept in sight among the standing bars, in a colour no drawing has: whatever is drawn
// into it takes it away, as a clear does.
constexpr uint8_t kWatched = 0xFF;

void KeepStanding(int left, int right, int top, int bottom, uint8_t shown) {
  StandingBar* slot = nullptr;
  for (StandingBar& bar : gStanding.bars) {
    if (bar.right < bar.left) {
      slot = &bar;
      break;
    }
  }
  if (slot == nullptr) {
    slot = &gStanding.bars[gStanding.next];
    gStanding.next = (gStanding.next + 1) % kStandingBars;
  }
  *slot = {left, right, top, bottom, shown};
  DrawnBox& around = gStanding.around;
  around.left = std::min(around.left, left);
  around.right = std::max(around.right, right);
  around.top = std::min(around.top, top);
  around.bottom = std::max(around.bottom, bottom);
}

void NoteStanding(int left, int right, int top, int bottom, uint8_t shown) {
  if (BigEnoughToStand(left, right, top, bottom)) KeepStanding(left, right, top, bottom, shown);
}

GraphicsState& Graphics() {
  static GraphicsState state;
  return state;
}

// c mod 16, also for a negative c.
uint8_t Shown(int color) {
  return static_cast<uint8_t>(color & 15);
}

// Every operation but InitGraph and CloseGraph needs an open screen; the programs never check
// InitGraph's outcome, so this is where a missing display ends them.
void RequireOpenScreen() {
  if (Graphics().open) return;
  detail::GraphicsNotInitialized();
}

// GetPixel, inline in graph.h, reads the screen through this while it is open.
void SetOpen(bool open) {
  Graphics().open = open;
  detail::openScreenPixels = open ? Video().pixels.data() : nullptr;
}

void Changed() {
  ++Video().generation;
}

bool OnScreen(int64_t x, int64_t y) {
  return x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight;
}

uint8_t* PixelAt(int64_t x, int64_t y) {
  return Video().pixels.data() + static_cast<size_t>(y) * kScreenWidth + static_cast<size_t>(x);
}

void Plot(int64_t x, int64_t y, uint8_t shown) {
  if (!OnScreen(x, y)) return;
  NoteDrawn(static_cast<int>(x), static_cast<int>(x), static_cast<int>(y), static_cast<int>(y),
            shown);
  *PixelAt(x, y) = shown;
}

// op(r) for every r below n (at most kMostUnlooped), by falling through a switch from n: no
// loop to control for the few rows of a piece's cell or the pixels of an outline's side.
constexpr size_t kMostUnlooped = 32;
template <typename Op>
[[gnu::always_inline]] inline void ForEachBelow(size_t n, Op op) {
  switch (n) {
    case 32:
      op(31);
      [[fallthrough]];
    case 31:
      op(30);
      [[fallthrough]];
    case 30:
      op(29);
      [[fallthrough]];
    case 29:
      op(28);
      [[fallthrough]];
    case 28:
      op(27);
      [[fallthrough]];
    case 27:
      op(26);
      [[fallthrough]];
    case 26:
      op(25);
      [[fallthrough]];
    case 25:
      op(24);
      [[fallthrough]];
    case 24:
      op(23);
      [[fallthrough]];
    case 23:
      op(22);
      [[fallthrough]];
    case 22:
      op(21);
      [[fallthrough]];
    case 21:
      op(20);
      [[fallthrough]];
    case 20:
      op(19);
      [[fallthrough]];
    case 19:
      op(18);
      [[fallthrough]];
    case 18:
      op(17);
      [[fallthrough]];
    case 17:
      op(16);
      [[fallthrough]];
    case 16:
      op(15);
      [[fallthrough]];
    case 15:
      op(14);
      [[fallthrough]];
    case 14:
      op(13);
      [[fallthrough]];
    case 13:
      op(12);
      [[fallthrough]];
    case 12:
      op(11);
      [[fallthrough]];
    case 11:
      op(10);
      [[fallthrough]];
    case 10:
      op(9);
      [[fallthrough]];
    case 9:
      op(8);
      [[fallthrough]];
    case 8:
      op(7);
      [[fallthrough]];
    case 7:
      op(6);
      [[fallthrough]];
    case 6:
      op(5);
      [[fallthrough]];
    case 5:
      op(4);
      [[fallthrough]];
    case 4:
      op(3);
      [[fallthrough]];
    case 3:
      op(2);
      [[fallthrough]];
    case 2:
      op(1);
      [[fallthrough]];
    case 1:
      op(0);
      [[fallthrough]];
    default:
      break;
  }
}

// `count` pixels of one column, from `at` down.
inline void FillColumn(uint8_t* at, size_t count, uint8_t shown) {
  if (count <= kMostUnlooped) {
    ForEachBelow(count, [at, shown](size_t r) { at[r * kScreenWidth] = shown; });
    return;
  }
  uint8_t* const end = at + count * kScreenWidth;
#pragma GCC unroll 4
  for (; at != end; at += kScreenWidth) *at = shown;
}

// Rows of 8 to 16 pixels from `at`, each in two overlapping words.
inline void FillFewNarrowRows(uint8_t* at, size_t count, size_t rows, uint64_t word) {
  uint8_t* const tail = at + count - 8;
  ForEachBelow(rows, [at, tail, word](size_t r) {
    std::memcpy(at + r * kScreenWidth, &word, 8);
    std::memcpy(tail + r * kScreenWidth, &word, 8);
  });
}

// Pixels left..right of rows top..bottom, already clipped to the screen; the width is looked at
// once, not in every row, for the walls' long narrow bars. A narrow span takes a store or two a
// row, as few as the loop's own instructions: those rows go four at a time.
[[gnu::always_inline]] inline void FillRect(int left, int right, int top, int bottom,
                                            uint8_t shown) {
  const auto count = static_cast<size_t>(right - left + 1);
  uint8_t* at = PixelAt(left, top);
  uint8_t* const end = PixelAt(left, bottom) + kScreenWidth;
  const uint64_t word = uint64_t{shown} * 0x0101010101010101ull;
  if (count > 16) {
    for (; at != end; at += kScreenWidth) FillRow(at, count, shown);
  } else if (count >= 8) {
    const auto rows = static_cast<size_t>(bottom - top + 1);
    if (rows <= kMostUnlooped) {
      FillFewNarrowRows(at, count, rows, word);
      return;
    }
#pragma GCC unroll 4
    for (; at != end; at += kScreenWidth) {
      std::memcpy(at, &word, 8);
      std::memcpy(at + count - 8, &word, 8);
    }
  } else if (count >= 4) {
    const auto half = static_cast<uint32_t>(word);
#pragma GCC unroll 4
    for (; at != end; at += kScreenWidth) {
      std::memcpy(at, &half, 4);
      std::memcpy(at + count - 4, &half, 4);
    }
  } else if (count == 1) {
    FillColumn(at, static_cast<size_t>(bottom - top + 1), shown);
  } else {
    for (; at != end; at += kScreenWidth) FillRow(at, count, shown);
  }
}

bool DrawnSinceClear(int y) {
  return detail::RowDrawn(y, detail::kClearReader);
}

// The rows of the drawn box that were drawn on: a screen of text lines leaves many rows between
// them as they were.
void ClearPixels() {
  const DrawnBox& box = Drawn();
  if (box.left == 0 && box.right == kScreenWidth - 1) {
    for (int y = box.top; y <= box.bottom; ++y) {
      if (!DrawnSinceClear(y)) continue;
      int last = y;
      while (last < box.bottom && DrawnSinceClear(last + 1)) ++last;
      std::memset(PixelAt(0, y), 0, static_cast<size_t>(last - y + 1) * kScreenWidth);
      y = last;
    }
  } else if (box.left <= box.right) {
    for (int y = box.top; y <= box.bottom; ++y) {
      if (DrawnSinceClear(y)) {
        std::memset(PixelAt(box.left, y), 0, static_cast<size_t>(box.right - box.left + 1));
      }
    }
  }
  Drawn() = DrawnBox{};
  ForgetStandingBars();
  MarkAllRowsDrawn();
  Changed();
}

// For each byte of glyph bits, the 8 pixels it sets as bytes of 0xFF, leftmost pixel first.
constexpr std::array<std::array<uint8_t, 8>, 256> MakeGlyphMasks() {
  std::array<std::array<uint8_t, 8>, 256> masks{};
  for (int bits = 0; bits < 256; ++bits) {
    for (int column = 0; column < 8; ++column) {
      masks[bits][column] = (bits & (0x80 >> column)) ? 0xFF : 0x00;
    }
  }
  return masks;
}
constexpr auto kGlyphMasks = MakeGlyphMasks();

// One glyph row of 8 pixels at `at`, wholly on the screen: only the pixels of set bits change,
// to the colour whose number `colour` holds in each byte.
void PutGlyphRow(uint8_t* at, uint8_t bits, uint64_t colour) {
  uint64_t mask = 0;
  uint64_t pixels = 0;
  std::memcpy(&mask, kGlyphMasks[bits].data(), 8);
  std::memcpy(&pixels, at, 8);
  pixels = (pixels & ~mask) | (colour & mask);
  std::memcpy(at, &pixels, 8);
}

void RestoreDefaults() {
  GraphicsState& state = Graphics();
  state.color = 15;
  state.backgroundColor = 0;
  state.fillColor = 15;
  state.fillPattern = kSolidFill;
  Video().backgroundHue = 0;
  detail::ResetScreenTimeline();
}

// The text screen as the PC shows it after a mode switch: blank, cursor home. The text colour
// is the program's and stays.
void ShowBlankTextScreen() {
  VideoState& video = Video();
  video.mode = ScreenMode::kText;
  video.text.fill(TextCell{});
  video.cursorColumn = 1;
  video.cursorRow = 1;
  Changed();
}

void EnterGraphics() {
  Video().mode = ScreenMode::kGraphics;
  RestoreDefaults();
  ClearPixels();
}

}  // namespace

namespace detail {

void WatchBox(int left, int right, int top, int bottom) {
  KeepStanding(left, right, top, bottom, kWatched);
}

bool BoxUntouched(int left, int right, int top, int bottom) {
  return std::any_of(gStanding.bars.begin(), gStanding.bars.end(), [=](const StandingBar& bar) {
    return bar.left == left && bar.right == right && bar.top == top && bar.bottom == bottom &&
           bar.shown == kWatched;
  });
}

void ResetGraphicsState() {
  Graphics() = GraphicsState{};
  SetOpen(false);
  VideoState& video = Video();
  video.mode = ScreenMode::kText;
  video.pixels.fill(0);
  Drawn() = DrawnBox{};
  ForgetStandingBars();
  MarkAllRowsDrawn();
  gLastBars = LastBars{};
  video.backgroundHue = 0;
  detail::ResetScreenTimeline();
  ++video.generation;
}

}  // namespace detail

void InitGraph(int& driver, int& mode, std::string_view /*driverPath*/) {
  if (!Graphics().open && !CurrentBackend().OpenDisplay()) {
    SetOpen(false);
    return;
  }
  SetOpen(true);
  detail::SetStdoutEcho(false);  // text goes to the terminal only while no screen is open
  driver = kVgaDriver;
  mode = kVgaHighMode;
  EnterGraphics();
}

void CloseGraph() {
  if (Graphics().open) CurrentBackend().CloseDisplay();
  SetOpen(false);
  ShowBlankTextScreen();
  detail::SetStdoutEcho(true);
}

void RestoreCrtMode() {
  RequireOpenScreen();
  ShowBlankTextScreen();
}

int GetGraphMode() {
  RequireOpenScreen();
  return kVgaHighMode;
}

void SetGraphMode(int /*mode*/) {
  RequireOpenScreen();
  EnterGraphics();
}

void ClearDevice() {
  RequireOpenScreen();
  ClearPixels();
}

void SetColor(int color) {
  RequireOpenScreen();
  Graphics().color = color;
}

int GetColor() {
  RequireOpenScreen();
  return Graphics().color;
}

void SetBkColor(int color) {
  RequireOpenScreen();
  Graphics().backgroundColor = color;
  Video().backgroundHue = Shown(color);
  detail::NoteBackgroundHue(Shown(color));
  Changed();
}

int GetBkColor() {
  RequireOpenScreen();
  return Graphics().backgroundColor;
}

void SetFillStyle(int pattern, int color) {
  RequireOpenScreen();
  Graphics().fillPattern = pattern;
  Graphics().fillColor = color;
}

namespace {

// A bar's corners, in either order, clipped to the screen: empty where left > right or
// top > bottom.
[[gnu::always_inline]] inline DrawnBox OnScreenPart(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  return {std::max(x1, 0), std::min(x2, kScreenWidth - 1), std::max(y1, 0),
          std::min(y2, kScreenHeight - 1)};
}

bool Empty(const DrawnBox& box) {
  return box.left > box.right || box.top > box.bottom;
}

bool SameBarsAsLast(std::span<const BarBounds> bars, uint8_t shown) {
  const LastBars& last = gLastBars;
  if (last.generation != Video().generation || last.shown != shown || last.count != bars.size()) {
    return false;
  }
  for (size_t i = 0; i < bars.size(); ++i) {
    const BarBounds& a = bars[i];
    const BarBounds& b = last.bars[i];
    if (a.x1 != b.x1 || a.y1 != b.y1 || a.x2 != b.x2 || a.y2 != b.y2) return false;
  }
  return true;
}

}  // namespace

void Bar(int x1, int y1, int x2, int y2) {
  RequireOpenScreen();
  const DrawnBox bar = OnScreenPart(x1, y1, x2, y2);
  const uint8_t shown = Shown(Graphics().fillColor);
  if (!Empty(bar) && !StandsAlready(bar.left, bar.right, bar.top, bar.bottom, shown)) {
    NoteDrawn(bar.left, bar.right, bar.top, bar.bottom, shown);
    FillRect(bar.left, bar.right, bar.top, bar.bottom, shown);
    NoteStanding(bar.left, bar.right, bar.top, bar.bottom, shown);
  }
  Changed();
}

// Bars of one colour give the same pixels in any order. Those too small to be kept standing are
// noted as drawn together, by the box around them all: a piece's cells cover every row of it.
void Bars(std::span<const BarBounds> bars) {
  if (bars.empty()) return;
  RequireOpenScreen();
  const uint8_t shown = Shown(Graphics().fillColor);
  if (!SameBarsAsLast(bars, shown)) {
    DrawnBox around;
    for (const BarBounds& corners : bars) {
      const DrawnBox bar = OnScreenPart(corners.x1, corners.y1, corners.x2, corners.y2);
      if (Empty(bar)) continue;
      if (BigEnoughToStand(bar.left, bar.right, bar.top, bar.bottom)) {
        Bar(corners.x1, corners.y1, corners.x2, corners.y2);
        continue;
      }
      FillRect(bar.left, bar.right, bar.top, bar.bottom, shown);
      around.left = std::min(around.left, bar.left);
      around.right = std::max(around.right, bar.right);
      around.top = std::min(around.top, bar.top);
      around.bottom = std::max(around.bottom, bar.bottom);
    }
    if (!Empty(around)) NoteDrawn(around.left, around.right, around.top, around.bottom, shown);
  }
  Changed();
  LastBars& last = gLastBars;
  last.generation = bars.size() <= last.bars.size() ? Video().generation : ~uint64_t{0};
  last.shown = shown;
  last.count = std::min(bars.size(), last.bars.size());
  std::copy_n(bars.begin(), last.count, last.bars.begin());
}

namespace {

// The pixels of Bresenham's algorithm from (x1, y1) to (x2, y2), both ends included, each passed
// to `plot` as (x, y).
template <typename Plotter>
void Bresenham(int x1, int y1, int x2, int y2, Plotter plot) {
  const int64_t dx = std::abs(static_cast<int64_t>(x2) - x1);
  const int64_t dy = -std::abs(static_cast<int64_t>(y2) - y1);
  const int stepX = x1 < x2 ? 1 : -1;
  const int stepY = y1 < y2 ? 1 : -1;
  int64_t error = dx + dy;
  int64_t x = x1;
  int64_t y = y1;
  while (true) {
    plot(x, y);
    if (x == x2 && y == y2) break;
    const int64_t doubled = 2 * error;
    if (doubled >= dy) {
      error += dy;
      x += stepX;
    }
    if (doubled <= dx) {
      error += dx;
      y += stepY;
    }
  }
}

// Between two ends on the screen every pixel is on it.
[[gnu::noinline]] void SlantOnScreen(int x1, int y1, int x2, int y2, uint8_t shown) {
  Bresenham(x1, y1, x2, y2, [shown](int64_t x, int64_t y) { *PixelAt(x, y) = shown; });
}

// A line whose ends lie on the screen, noted as drawn already: a row, a column or a slant.
[[gnu::always_inline]] inline void LineOnScreen(int x1, int y1, int x2, int y2, uint8_t shown) {
  if (y1 == y2) {
    FillRow(PixelAt(std::min(x1, x2), y1), static_cast<size_t>(std::abs(x2 - x1) + 1), shown);
  } else if (x1 == x2) {
    FillColumn(PixelAt(x1, std::min(y1, y2)), static_cast<size_t>(std::abs(y2 - y1) + 1), shown);
  } else {
    SlantOnScreen(x1, y1, x2, y2, shown);
  }
}

// Of a row or a column at `at` from `from` to `to` along it (either way round), the part on a
// screen `across` pixels across and `along` long: false where none of it is.
bool ClipSpan(int at, int across, int from, int to, int along, int& first, int& last) {
  if (at < 0 || at >= across) return false;
  first = std::max(std::min(from, to), 0);
  last = std::min(std::max(from, to), along - 1);
  return first <= last;
}

// Every line but a row (a row, such as the cell lines the falling games draw most, is drawn by
// Line itself, in as few instructions as can be): a column is a span, any other line the pixels
// of Bresenham's algorithm.
[[gnu::noinline]] void LineAcrossRows(int x1, int y1, int x2, int y2, uint8_t shown) {
  if (x1 == x2) {
    int top = 0;
    int bottom = 0;
    if (ClipSpan(x1, kScreenWidth, y1, y2, kScreenHeight, top, bottom)) {
      NoteDrawn(x1, x1, top, bottom, shown);
      FillColumn(PixelAt(x1, top), static_cast<size_t>(bottom - top + 1), shown);
    }
    Changed();
    return;
  }
  if (OnScreen(x1, y1) && OnScreen(x2, y2)) {
    NoteDrawn(std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2), shown);
    LineOnScreen(x1, y1, x2, y2, shown);
  } else {
    // Bresenham over the whole line, clipped pixel by pixel, so a clipped line keeps exactly
    // the pixels it would have on a larger screen.
    Bresenham(x1, y1, x2, y2, [shown](int64_t x, int64_t y) { Plot(x, y, shown); });
  }
  Changed();
}

}  // namespace

void Line(int x1, int y1, int x2, int y2) {
  // The falling games' cell lines, drawn by the hundred for every piece: a row from left to
  // right on the screen, with nothing to clip.
  if (y1 == y2 && x1 >= 0 && x1 <= x2 && x2 < kScreenWidth && y1 >= 0 && y1 < kScreenHeight &&
      Graphics().open) {
    const uint8_t shown = Shown(Graphics().color);
    NoteDrawn(x1, x2, y1, y1, shown);
    FillRow(PixelAt(x1, y1), static_cast<size_t>(x2 - x1 + 1), shown);
    Changed();
    return;
  }
  RequireOpenScreen();
  const uint8_t shown = Shown(Graphics().color);
  // A row is a span: the pixels Bresenham would plot, clipped.
  if (y1 == y2) {
    int left = 0;
    int right = 0;
    if (ClipSpan(y1, kScreenHeight, x1, x2, kScreenWidth, left, right)) {
      NoteDrawn(left, right, y1, y1, shown);
      FillRow(PixelAt(left, y1), static_cast<size_t>(right - left + 1), shown);
    }
    Changed();
    return;
  }
  LineAcrossRows(x1, y1, x2, y2, shown);
}

// A path's lines cover every row and every column of the box around its points, one by one as
// well as all at once: the box is noted as drawn on once, and the lines are drawn without a look
// at the screen's edges.
void Polyline(std::span<const PathPoint> points) {
  if (points.size() < 2) return;
  RequireOpenScreen();
  int left = points[0].x;
  int right = left;
  int top = points[0].y;
  int bottom = top;
  for (const PathPoint& point : points.subspan(1)) {
    left = std::min(left, point.x);
    right = std::max(right, point.x);
    top = std::min(top, point.y);
    bottom = std::max(bottom, point.y);
  }
  if (left < 0 || top < 0 || right >= kScreenWidth || bottom >= kScreenHeight) {
    for (size_t i = 1; i < points.size(); ++i) {
      Line(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
    }
    return;
  }
  const uint8_t shown = Shown(Graphics().color);
  NoteDrawn(left, right, top, bottom, shown);
  for (size_t i = 1; i < points.size(); ++i) {
    LineOnScreen(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, shown);
  }
  Changed();
}

void Circle(int x, int y, int radius) {
  RequireOpenScreen();
  const uint8_t shown = Shown(Graphics().color);
  if (radius >= 0) {
    // Midpoint circle: eight octants mirrored from one.
    int64_t dx = radius;
    int64_t dy = 0;
    int64_t decision = 1 - dx;
    while (dx >= dy) {
      const int64_t points[8][2] = {{dx, dy},   {dy, dx},   {-dy, dx}, {-dx, dy},
                                    {-dx, -dy}, {-dy, -dx}, {dy, -dx}, {dx, -dy}};
      for (const auto& p : points) Plot(x + p[0], y + p[1], shown);
      ++dy;
      if (decision < 0) {
        decision += 2 * dy + 1;
      } else {
        --dx;
        decision += 2 * (dy - dx) + 1;
      }
    }
  }
  Changed();
}

namespace {

// The falling games draw their key line again before every piece, over the line that still stands
// there. Drawing a text sets the pixels of its glyphs and leaves the others, so a text drawn where
// its box shows exactly what the same text left there last time changes no pixel: the box is
// compared with what it showed then instead. A few recent texts are remembered, the one used
// longest ago giving way to a new one.
struct ShownText {
  int x = 0;
  int y = 0;
  uint8_t shown = 0;
  std::string text;
  std::vector<uint8_t> box;  // the 8 pixel rows of the text, one after the other
  uint64_t lastUse = 0;
};

constexpr size_t kShownTexts = 4;
// Each text kept has its own bit of the row marks: the rows of its box not drawn on since it was
// kept show it still, without a look at their pixels.
constexpr uint8_t kFirstTextReader = 2;
static_assert((kFirstTextReader << (kShownTexts - 1)) < detail::kClearReader);

// Whether none of the 8 rows from `y` on was drawn on since `reader` forgot them.
bool TextRowsUntouched(int y, uint8_t reader) {
  uint64_t marks = 0;
  std::memcpy(&marks, &detail::rowsDrawn[static_cast<size_t>(y)], 8);
  return (marks & (uint64_t{reader} * 0x0101010101010101ull)) == 0;
}

void ForgetTextRows(int y, uint8_t reader) {
  uint64_t marks = 0;
  std::memcpy(&marks, &detail::rowsDrawn[static_cast<size_t>(y)], 8);
  marks &= ~(uint64_t{reader} * 0x0101010101010101ull);
  std::memcpy(&detail::rowsDrawn[static_cast<size_t>(y)], &marks, 8);
}

struct ShownTexts {
  std::array<ShownText, kShownTexts> texts;
  uint64_t uses = 0;
};

ShownTexts& RecentTexts() {
  static ShownTexts recent;
  return recent;
}

using detail::BoxShows;
using detail::KeepBox;

// A blank glyph, the many spaces of the games' screens above all, is passed over as a whole.
void PutText(uint8_t* at, std::string_view text, uint8_t shown) {
  const uint64_t colour = uint64_t{shown} * 0x0101010101010101ull;
  for (char character : text) {
    const uint8_t* glyph = Glyph8x8(static_cast<uint8_t>(character));
    uint64_t rows = 0;
    std::memcpy(&rows, glyph, 8);
    if (rows != 0) {
      for (int row = 0; row < 8; ++row) {
        if (glyph[row] != 0) PutGlyphRow(at + row * kScreenWidth, glyph[row], colour);
      }
    }
    at += 8;
  }
}

// What drawing a text made of the pixels under it. The games draw the same texts again and again
// over the same background (a screen's lines after each clear, a box's label after each fill):
// where the box shows what it showed before the text was drawn there last time, drawing it again
// gives what it gave then, which is copied in instead. A text is kept from its second drawing at
// one place on, so that one drawn there only once (a score) costs no copies.
struct TextOutcome {
  int x = -1;
  int y = -1;
  uint8_t shown = 0;
  std::string text;
  bool kept = false;
  std::vector<uint8_t> before;  // the box, 8 rows of the text's width, before it was drawn
  std::vector<uint8_t> after;   // and after
};

// A screen's worth of lines; one per place, where the last text drawn there is kept.
constexpr size_t kTextOutcomes = 64;

TextOutcome& OutcomeAt(int x, int y) {
  static std::array<TextOutcome, kTextOutcomes> outcomes;
  const uint32_t place = static_cast<uint32_t>(y) * kScreenWidth + static_cast<uint32_t>(x);
  return outcomes[(place * 2654435761u) >> 26];
}
static_assert(kTextOutcomes == 64);  // the hash's top 6 bits

// PutText, or the pixels it gave last time over the same background. Returns what the box
// shows now where that is kept, null where it is not.
const std::vector<uint8_t>* PutTextRemembered(uint8_t* at, int x, int y, std::string_view text,
                                              uint8_t shown, size_t width) {
  TextOutcome& outcome = OutcomeAt(x, y);
  const bool same =
      outcome.x == x && outcome.y == y && outcome.shown == shown && outcome.text == text;
  if (!same) {
    outcome.x = x;
    outcome.y = y;
    outcome.shown = shown;
    outcome.text = text;
    outcome.kept = false;
    PutText(at, text, shown);
    return nullptr;
  }
  if (outcome.kept && BoxShows(at, width, outcome.before.data())) {
    for (size_t row = 0; row < 8; ++row) {
      detail::CopyRow(at + row * kScreenWidth, outcome.after.data() + row * width, width);
    }
    return &outcome.after;
  }
  KeepBox(at, width, outcome.before);
  PutText(at, text, shown);
  KeepBox(at, width, outcome.after);
  outcome.kept = true;
  return &outcome.after;
}

}  // namespace

void OutTextXY(int x, int y, std::string_view text) {
  RequireOpenScreen();
  const uint8_t shown = Shown(Graphics().color);
  // Text wholly on the screen needs no clipping: each glyph row is set in one go.
  const int64_t width = 8 * static_cast<int64_t>(text.size());
  if (x >= 0 && y >= 0 && x + width <= kScreenWidth && y + 8 <= kScreenHeight) {
    if (!text.empty()) {
      uint8_t* at = PixelAt(x, y);
      const auto boxWidth = static_cast<size_t>(width);
      ShownTexts& recent = RecentTexts();
      ShownText* slot = nullptr;
      ShownText* oldest = &recent.texts[0];
      for (ShownText& candidate : recent.texts) {
        if (candidate.x == x && candidate.y == y && candidate.shown == shown &&
            candidate.text == text) {
          slot = &candidate;
          break;
        }
        if (candidate.lastUse < oldest->lastUse) oldest = &candidate;
      }
      const auto readerOf = [&recent](const ShownText* kept) {
        return static_cast<uint8_t>(kFirstTextReader << (kept - recent.texts.data()));
      };
      // A text that shows already changes no pixel: nothing is noted as drawn.
      if (slot == nullptr ||
          (!TextRowsUntouched(y, readerOf(slot)) && !BoxShows(at, boxWidth, slot->box.data()))) {
        NoteDrawn(x, static_cast<int>(x + width - 1), y, y + 7, shown);
        const std::vector<uint8_t>* shows = PutTextRemembered(at, x, y, text, shown, boxWidth);
        if (slot == nullptr) {
          slot = oldest;
          slot->x = x;
          slot->y = y;
          slot->shown = shown;
          slot->text = text;
        }
        if (shows != nullptr) {
          slot->box = *shows;
        } else {
          KeepBox(at, boxWidth, slot->box);
        }
      }
      ForgetTextRows(y, readerOf(slot));
      slot->lastUse = ++recent.uses;
      if (CurrentBackend().Watched()) detail::NoteScreenText(x, y, text);
    }
    Changed();
    return;
  }
  int64_t left = x;
  for (char character : text) {
    const uint8_t* glyph = Glyph8x8(static_cast<uint8_t>(character));
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        if (glyph[row] & (0x80 >> column)) Plot(left + column, y + row, shown);
      }
    }
    left += 8;
  }
  Changed();
}

}  // namespace platform
