#include "platform/graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/crt.h"
#include "platform/font.h"
#include "platform/placed_text.h"
#include "platform/screen_timeline.h"
#include "platform/video.h"
#include "tests/support/fresh_platform.h"

namespace platform {
namespace {

using Pixel = std::pair<int, int>;

std::set<Pixel> PixelsOfColor(int color) {
  std::set<Pixel> pixels;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (Video().pixels[y * kScreenWidth + x] == color) pixels.insert({x, y});
    }
  }
  return pixels;
}

int CountNonZero() {
  int count = 0;
  for (uint8_t pixel : Video().pixels) count += pixel != 0;
  return count;
}

class GraphicsScreen : public FreshPlatform {
 protected:
  void SetUp() override {
    FreshPlatform::SetUp();
    OpenGraphics();
  }
};

TEST_F(GraphicsScreen, InitGraphGivesBlankScreenAndDefaults) {
  EXPECT_EQ(Video().mode, ScreenMode::kGraphics);
  EXPECT_EQ(CountNonZero(), 0);
  EXPECT_EQ(GetColor(), 15);
  EXPECT_EQ(GetBkColor(), 0);
  Bar(0, 0, 0, 0);
  EXPECT_EQ(GetPixel(0, 0), 15) << "solid fill in colour 15";
}

TEST_F(GraphicsScreen, SetGraphModeClearsAndRestoresDefaults) {
  SetColor(3);
  SetBkColor(4);
  SetFillStyle(kSolidFill, 6);
  Bar(0, 0, 100, 100);
  RestoreCrtMode();
  EXPECT_EQ(Video().mode, ScreenMode::kText);
  SetGraphMode(GetGraphMode());
  EXPECT_EQ(Video().mode, ScreenMode::kGraphics);
  EXPECT_EQ(CountNonZero(), 0);
  EXPECT_EQ(GetColor(), 15);
  EXPECT_EQ(GetBkColor(), 0);
  EXPECT_EQ(Video().backgroundHue, 0);
  Bar(5, 5, 5, 5);
  EXPECT_EQ(GetPixel(5, 5), 15);
}

TEST_F(GraphicsScreen, RestoreCrtModeShowsBlankTextScreenWithCursorHome) {
  GotoXY(10, 10);
  Write("Rest");
  RestoreCrtMode();
  EXPECT_EQ(Video().mode, ScreenMode::kText);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
  for (const TextCell& cell : Video().text) ASSERT_EQ(cell.character, ' ');
}

struct BarCase {
  const char* name;
  int x1, y1, x2, y2;
  int left, top, right, bottom;  // expected filled area, inclusive; left > right: none
};

class BarCorners : public GraphicsScreen, public ::testing::WithParamInterface<BarCase> {};

TEST_P(BarCorners, FillsExactlyTheClippedRectangleWithBothCorners) {
  const BarCase& c = GetParam();
  SetFillStyle(kSolidFill, 20);  // shown as 4
  Bar(c.x1, c.y1, c.x2, c.y2);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
      ASSERT_EQ(GetPixel(x, y), inside ? 4 : 0) << c.name << " at " << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BarCorners,
    ::testing::Values(BarCase{"cell", 10, 20, 22, 32, 10, 20, 22, 32},
                      BarCase{"single pixel", 7, 9, 7, 9, 7, 9, 7, 9},
                      BarCase{"corners swapped", 22, 32, 10, 20, 10, 20, 22, 32},
                      BarCase{"over the top left", -5, -3, 2, 1, 0, 0, 2, 1},
                      BarCase{"over the bottom right", 630, 470, 700, 500, 630, 470, 639, 479},
                      BarCase{"bigger than the screen", -100, -100, 1000, 1000, 0, 0, 639, 479},
                      BarCase{"wholly outside", 640, 0, 700, 10, 1, 0, 0, -1},
                      BarCase{"wholly above", 0, -20, 10, -1, 1, 0, 0, -1}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& c : name) {
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

// Rows are filled in blocks that depend on their width: every width sets its pixels and not one
// beside them, in a bar and in a line.
TEST_F(GraphicsScreen, RowsOfEveryWidthAreFilledExactly) {
  SetFillStyle(kSolidFill, 3);
  Bar(0, 0, 639, 479);
  for (int width = 1; width <= 200; ++width) {
    for (const int x : {0, 5, 639 - width}) {
      SCOPED_TRACE("width " + std::to_string(width) + " from " + std::to_string(x));
      SetFillStyle(kSolidFill, 9);
      Bar(x, 10, x + width - 1, 11);
      SetColor(12);
      Line(x, 12, x + width - 1, 12);
      for (int column = 0; column < kScreenWidth; ++column) {
        const bool inside = column >= x && column < x + width;
        ASSERT_EQ(GetPixel(column, 10), inside ? 9 : 3) << column;
        ASSERT_EQ(GetPixel(column, 11), inside ? 9 : 3) << column;
        ASSERT_EQ(GetPixel(column, 12), inside ? 12 : 3) << column;
      }
      ASSERT_EQ(GetPixel(x, 9), 3);
      ASSERT_EQ(GetPixel(x, 13), 3);
      SetFillStyle(kSolidFill, 3);
      Bar(0, 10, 639, 12);
    }
  }
}

// Narrow bars and columns are filled without a loop up to some height: every height of every
// narrow width, a bar's or a line's, sets its pixels and not one beside them.
TEST_F(GraphicsScreen, NarrowBarsAndColumnsOfEveryHeightAreFilledExactly) {
  const std::vector<std::pair<const char*, void (*)(int width, int height)>> drawings = {
      {"bar", [](int width, int height) { Bar(100, 50, 100 + width - 1, 50 + height - 1); }},
      {"line", [](int, int height) { Line(100, 50 + height - 1, 100, 50); }},
      {"path",
       [](int, int height) {
         Polyline(std::vector<PathPoint>{{100, 50}, {100, 50 + height - 1}});
       }},
  };
  for (const auto& [name, draw] : drawings) {
    for (const int width : {1, 8, 13, 16}) {
      if (std::string_view(name) != "bar" && width != 1) continue;
      for (int height = 1; height <= 40; ++height) {
        SCOPED_TRACE(std::string(name) + " " + std::to_string(width) + " wide, " +
                     std::to_string(height) + " high");
        ClearDevice();
        SetColor(9);
        SetFillStyle(kSolidFill, 9);
        draw(width, height);
        std::set<Pixel> expected;
        for (int y = 50; y < 50 + height; ++y) {
          for (int x = 100; x < 100 + width; ++x) expected.insert({x, y});
        }
        ASSERT_EQ(PixelsOfColor(9), expected);
      }
    }
  }
}

struct LineCase {
  int x1, y1, x2, y2;
};

class Lines : public GraphicsScreen, public ::testing::WithParamInterface<LineCase> {};

TEST_P(Lines, OnePixelWideWithBothEndPoints) {
  const LineCase& c = GetParam();
  SetColor(14);
  Line(c.x1, c.y1, c.x2, c.y2);
  const std::set<Pixel> pixels = PixelsOfColor(14);
  const int dx = std::abs(c.x2 - c.x1);
  const int dy = std::abs(c.y2 - c.y1);
  EXPECT_EQ(static_cast<int>(pixels.size()), std::max(dx, dy) + 1);
  EXPECT_TRUE(pixels.count({c.x1, c.y1}));
  EXPECT_TRUE(pixels.count({c.x2, c.y2}));
  // One pixel wide: one pixel per step along the longer axis.
  std::set<int> steps;
  for (const Pixel& p : pixels) steps.insert(dx >= dy ? p.first : p.second);
  EXPECT_EQ(steps.size(), pixels.size());
  // Connected: consecutive pixels touch.
  for (const Pixel& p : pixels) {
    bool touches = pixels.size() == 1;
    for (const Pixel& q : pixels) {
      if (q != p && std::abs(q.first - p.first) <= 1 && std::abs(q.second - p.second) <= 1) {
        touches = true;
      }
    }
    EXPECT_TRUE(touches) << p.first << "," << p.second;
  }
}

TEST_P(Lines, DrawingBackwardsGivesTheSameExtentAndEnds) {
  const LineCase& c = GetParam();
  SetColor(2);
  Line(c.x2, c.y2, c.x1, c.y1);
  const std::set<Pixel> pixels = PixelsOfColor(2);
  EXPECT_EQ(static_cast<int>(pixels.size()),
            std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1)) + 1);
  EXPECT_TRUE(pixels.count({c.x1, c.y1}));
  EXPECT_TRUE(pixels.count({c.x2, c.y2}));
}

INSTANTIATE_TEST_SUITE_P(Table, Lines,
                         ::testing::Values(LineCase{10, 10, 10, 10}, LineCase{10, 10, 60, 10},
                                           LineCase{10, 10, 10, 60}, LineCase{10, 10, 60, 60},
                                           LineCase{10, 10, 60, 23}, LineCase{10, 60, 23, 10},
                                           LineCase{639, 0, 0, 479}, LineCase{200, 100, 185, 300}));

TEST_F(GraphicsScreen, ClippedLineKeepsTheOnScreenPixelsOfTheWholeLine) {
  // Bresenham is the same under translation: the line drawn wholly on screen, moved back, must
  // give exactly the pixels the clipped line keeps. Moving the end points to the edge instead
  // would bend it.
  struct ClippedLine {
    LineCase line;
    int shiftX, shiftY;  // moves the line wholly onto the screen
  };
  const ClippedLine cases[] = {{{-40, -17, 90, 60}, 100, 100},
                               {{600, 400, 700, 520}, -100, -100},
                               {{-5, 470, 30, 500}, 10, -40}};
  for (const auto& [c, shiftX, shiftY] : cases) {
    ClearDevice();
    SetColor(9);
    Line(c.x1 + shiftX, c.y1 + shiftY, c.x2 + shiftX, c.y2 + shiftY);
    std::set<Pixel> expected;
    for (const Pixel& p : PixelsOfColor(9)) {
      const int x = p.first - shiftX;
      const int y = p.second - shiftY;
      if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) expected.insert({x, y});
    }
    ClearDevice();
    Line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(PixelsOfColor(9), expected) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    EXPECT_FALSE(expected.empty());
  }
}

struct ScreenAndMarks {
  std::vector<uint8_t> pixels;
  std::array<uint8_t, kScreenHeight> marks;
};

// What `draw` leaves, filling in `fillColor`, on a screen all colour 3 whose row marks every
// reader has just cleared.
template <typename Draw>
ScreenAndMarks AfterDrawingOnAFilledScreen(int fillColor, Draw draw) {
  SetFillStyle(kSolidFill, 3);
  Bar(0, 0, 639, 479);
  for (int y = 0; y < kScreenHeight; ++y) detail::ForgetRowDrawn(y, 0xFF);
  SetFillStyle(kSolidFill, fillColor);
  draw();
  return {{Video().pixels.begin(), Video().pixels.end()}, detail::rowsDrawn};
}

// A path is drawn as a whole where it lies on the screen, and line by line where it does not:
// either way it leaves the pixels and the row marks its lines would leave one after the other.
TEST_F(GraphicsScreen, APathLeavesWhatItsLinesLeave) {
  const std::vector<std::pair<const char*, std::vector<PathPoint>>> paths = {
      {"a piece's outline",
       {{182, 30}, {182, 72}, {196, 72}, {196, 44}, {210, 44}, {210, 30}, {182, 30}}},
      {"backwards and slanted", {{300, 200}, {250, 200}, {260, 240}, {260, 210}, {301, 199}}},
      {"over the edges", {{630, 10}, {650, 10}, {650, -5}, {630, -5}, {630, 10}}},
      {"one line", {{5, 470}, {5, 479}}},
      {"one point", {{9, 9}}},
      {"none", {}},
  };
  for (const auto& [name, path] : paths) {
    SCOPED_TRACE(name);
    SetColor(14);
    const ScreenAndMarks byLines = AfterDrawingOnAFilledScreen(14, [&path] {
      for (size_t i = 1; i < path.size(); ++i) {
        Line(path[i - 1].x, path[i - 1].y, path[i].x, path[i].y);
      }
    });
    const ScreenAndMarks byPath = AfterDrawingOnAFilledScreen(14, [&path] { Polyline(path); });
    EXPECT_EQ(byPath.pixels, byLines.pixels);
    EXPECT_EQ(byPath.marks, byLines.marks);
    EXPECT_EQ(PixelsOfColor(14).empty(), path.size() < 2);
  }
}

// Bars fill what a Bar for each fills, and mark every row those mark (the rows between them as
// well), whether they are a piece's cells, given corner by corner in any order, clipped, or
// large enough to be kept standing.
TEST_F(GraphicsScreen, BarsLeaveWhatTheirBarsLeave) {
  const std::vector<std::pair<const char*, std::vector<BarBounds>>> batches = {
      {"a piece's cells", {{183, 30, 195, 42}, {183, 44, 195, 56}, {197, 44, 209, 56}}},
      {"corners in any order", {{20, 20, 10, 10}, {30, 40, 35, 32}}},
      {"over the edges", {{-5, 470, 6, 500}, {630, -9, 700, 4}}},
      {"a large one among them", {{300, 300, 400, 400}, {290, 290, 295, 295}}},
      {"none", {}},
  };
  for (const auto& [name, batch] : batches) {
    SCOPED_TRACE(name);
    const ScreenAndMarks oneByOne = AfterDrawingOnAFilledScreen(13, [&batch] {
      for (const BarBounds& bar : batch) Bar(bar.x1, bar.y1, bar.x2, bar.y2);
    });
    const ScreenAndMarks together = AfterDrawingOnAFilledScreen(13, [&batch] { Bars(batch); });
    EXPECT_EQ(together.pixels, oneByOne.pixels);
    for (size_t row = 0; row < kScreenHeight; ++row) {
      EXPECT_EQ(oneByOne.marks[row] & ~together.marks[row], 0) << "row " << row;
    }
    EXPECT_EQ(PixelsOfColor(13).empty(), batch.empty());
  }
}

// The same Bars again with nothing drawn since change no pixel and may be passed over; after any
// drawing, a clear or in another colour they fill again.
TEST_F(GraphicsScreen, BarsAgainFillOverWhateverWasDrawnSince) {
  const std::vector<BarBounds> cells = {{100, 100, 112, 112}, {100, 114, 112, 126}};
  const std::vector<std::pair<const char*, void (*)()>> drawings = {
      {"line", [] { Line(90, 106, 130, 106); }},
      {"text", [] { OutTextXY(100, 116, "AB"); }},
      {"bar", [] { Bar(104, 104, 106, 120); }},
      {"clear", [] { ClearDevice(); }},
      {"bars in another colour",
       [] {
         Bars(std::vector<BarBounds>{{105, 105, 108, 118}});
       }},
  };
  for (const auto& [name, draw] : drawings) {
    SCOPED_TRACE(name);
    SetFillStyle(kSolidFill, 5);
    Bars(cells);
    SetColor(9);
    SetFillStyle(kSolidFill, 9);
    draw();
    SetFillStyle(kSolidFill, 5);
    Bars(cells);
    EXPECT_EQ(PixelsOfColor(5).size(), 2u * 13u * 13u);
    ClearDevice();
  }
  SetFillStyle(kSolidFill, 5);
  Bars(cells);
  SetFillStyle(kSolidFill, 6);
  Bars(cells);
  EXPECT_EQ(PixelsOfColor(6).size(), 2u * 13u * 13u);
}

TEST_F(GraphicsScreen, LineFarOutsideDrawsNothingAndDoesNotCrash) {
  Line(-30000, -30000, 30000, -20000);
  Line(32767, 32767, -32768, 32767);
  EXPECT_EQ(CountNonZero(), 0);
}

TEST_F(GraphicsScreen, CircleOfRadiusFiveIsASymmetricOutline) {
  SetColor(12);
  Circle(100, 100, 5);
  const std::set<Pixel> pixels = PixelsOfColor(12);
  ASSERT_FALSE(pixels.empty());
  for (const Pixel& p : pixels) {
    const int dx = p.first - 100;
    const int dy = p.second - 100;
    const int squared = dx * dx + dy * dy;
    EXPECT_GE(squared, 16) << dx << "," << dy;
    EXPECT_LE(squared, 36) << dx << "," << dy;
    EXPECT_TRUE(pixels.count({100 - dx, 100 + dy}));
    EXPECT_TRUE(pixels.count({100 + dy, 100 + dx}));
  }
  for (const Pixel& end : {Pixel{105, 100}, Pixel{95, 100}, Pixel{100, 105}, Pixel{100, 95}}) {
    EXPECT_TRUE(pixels.count(end));
  }
  EXPECT_EQ(GetPixel(100, 100), 0) << "outline only";
  // A closed ring: every pixel has two neighbours in it.
  for (const Pixel& p : pixels) {
    int neighbours = 0;
    for (const Pixel& q : pixels) {
      if (q != p && std::abs(q.first - p.first) <= 1 && std::abs(q.second - p.second) <= 1) {
        ++neighbours;
      }
    }
    EXPECT_GE(neighbours, 2);
  }
}

TEST_F(GraphicsScreen, CircleAtTheEdgeIsClipped) {
  SetColor(1);
  Circle(0, 0, 5);
  Circle(639, 479, 5);
  EXPECT_EQ(GetPixel(5, 0), 1);
  EXPECT_EQ(GetPixel(634, 479), 1);
}

TEST_F(GraphicsScreen, OutTextSetsOnlyGlyphPixelsAndAdvancesEightPixels) {
  SetFillStyle(kSolidFill, 3);
  Bar(0, 0, 100, 20);
  SetColor(30);  // shown as 14
  OutTextXY(10, 5, Cp437("Aä"));
  const uint8_t* glyphs[] = {Glyph8x8('A'), Glyph8x8(0x84)};
  for (int index = 0; index < 2; ++index) {
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        const bool set = glyphs[index][row] & (0x80 >> column);
        ASSERT_EQ(GetPixel(10 + 8 * index + column, 5 + row), set ? 14 : 3)
            << "glyph " << index << " row " << row << " column " << column;
      }
    }
  }
  EXPECT_EQ(GetPixel(26, 5), 3) << "nothing beyond the second cell";
}

// Text drawn again at its place shows its glyphs over whatever was drawn in its box meanwhile,
// in any pixel, and keeps every other pixel as it stands.
TEST_F(GraphicsScreen, OutTextDrawnAgainShowsItsGlyphsOverAnyChangeInItsBox) {
  const auto expectText = [](int x, int y, std::string_view text, int color, int background,
                             Pixel changed, int changedColor) {
    for (size_t index = 0; index < text.size(); ++index) {
      const uint8_t* glyph = Glyph8x8(static_cast<uint8_t>(text[index]));
      for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
          const Pixel at{x + 8 * static_cast<int>(index) + column, y + row};
          int expected = at == changed ? changedColor : background;
          if (glyph[row] & (0x80 >> column)) expected = color;
          ASSERT_EQ(GetPixel(at.first, at.second), expected)
              << "pixel " << at.first << "," << at.second;
        }
      }
    }
  };
  SetFillStyle(kSolidFill, 3);
  Bar(0, 0, 200, 50);
  SetColor(12);
  for (int y = 30; y < 38; ++y) {
    for (int x = 40; x < 56; ++x) {
      SCOPED_TRACE("changed pixel " + std::to_string(x) + "," + std::to_string(y));
      OutTextXY(40, 30, "Ab");
      SetFillStyle(kSolidFill, 5);
      Bar(x, y, x, y);
      OutTextXY(40, 30, "Ab");
      expectText(40, 30, "Ab", 12, 3, {x, y}, 5);
      SetFillStyle(kSolidFill, 3);
      Bar(x, y, x, y);
    }
  }
  // Another colour and other texts at the same place, more of them than are remembered, each
  // drawn over what the one before left.
  SetFillStyle(kSolidFill, 3);
  Bar(0, 0, 200, 50);
  std::vector<int> model(16 * 8, 3);
  const char* texts[] = {"Ab", "Ab", "Ac", "xy", "Ab", "zz", "qq", "Ab", "pp", "Ab"};
  for (int round = 0; round < 2; ++round) {
    for (const char* text : texts) {
      for (int color : {12, 9, 12, 12}) {
        SetColor(color);
        OutTextXY(40, 30, text);
        for (int index = 0; index < 2; ++index) {
          const uint8_t* glyph = Glyph8x8(static_cast<uint8_t>(text[index]));
          for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 8; ++column) {
              if (glyph[row] & (0x80 >> column)) model[row * 16 + 8 * index + column] = color;
            }
          }
        }
        for (int row = 0; row < 8; ++row) {
          for (int column = 0; column < 16; ++column) {
            ASSERT_EQ(GetPixel(40 + column, 30 + row), model[row * 16 + column])
                << text << " in " << color << ", pixel " << column << "," << row;
          }
        }
      }
    }
  }
  ClearDevice();
  SetColor(12);
  OutTextXY(40, 30, "Ab");
  expectText(40, 30, "Ab", 12, 0, {-1, -1}, 0);
}

// Texts drawn again where they stood: each sees a change in its own box, even after another
// text on the same rows was drawn again over a box that did not change.
TEST_F(GraphicsScreen, TextsOnTheSameRowsEachSeeAChangeInTheirBox) {
  SetColor(12);
  OutTextXY(40, 30, "Ab");
  OutTextXY(100, 30, "Ab");
  OutTextXY(160, 26, "Ab");
  const auto before = Video().pixels;
  SetFillStyle(kSolidFill, 5);
  Bar(40, 33, 55, 34);  // over the first text's glyphs and between them
  Bar(160, 33, 175, 33);
  OutTextXY(100, 30, "Ab");
  OutTextXY(40, 30, "Ab");
  OutTextXY(160, 26, "Ab");
  for (int y = 26; y < 38; ++y) {
    for (int x = 40; x < 176; ++x) {
      const auto at = static_cast<size_t>(y * kScreenWidth + x);
      const bool underBar = (x < 56 && (y == 33 || y == 34)) || (x >= 160 && y == 33);
      if (before[at] == 12 || !underBar) {
        ASSERT_EQ(Video().pixels[at], before[at]) << "pixel " << x << "," << y;
      } else {
        ASSERT_EQ(Video().pixels[at], 5) << "pixel " << x << "," << y;
      }
    }
  }
}

// A text drawn again and again at one place, over backgrounds that come back and that change
// (a clear, a box filled anew, something drawn into the box): each time its glyphs over the
// background it is drawn on, and nothing else.
TEST_F(GraphicsScreen, TextsDrawnAgainOverAnyBackgroundShowTheirGlyphsOverIt) {
  struct Background {
    const char* name;
    void (*draw)();
  };
  const Background backgrounds[] = {
      {"a clear", [] { ClearDevice(); }},
      {"a box",
       [] {
         SetFillStyle(kSolidFill, 7);
         Bar(20, 36, 150, 50);
       }},
      {"a box with a dot",
       [] {
         SetFillStyle(kSolidFill, 7);
         Bar(20, 36, 150, 50);
         SetFillStyle(kSolidFill, 2);
         Bar(41, 43, 41, 43);
       }},
  };
  for (int round = 0; round < 3; ++round) {
    for (const int order : {0, 0, 0, 1, 1, 1, 2, 1, 2, 0, 2, 2, 0}) {
      const Background& background = backgrounds[order];
      SCOPED_TRACE(std::string("round ") + std::to_string(round) + ", over " + background.name);
      background.draw();
      const auto under = Video().pixels;
      const std::string text = round == 1 ? "Lines:12" : "Lines:3";
      SetColor(round == 2 ? 4 : 0);
      OutTextXY(30, 40, text);
      for (int y = 36; y < 52; ++y) {
        for (int x = 20; x < 160; ++x) {
          int expected = under[static_cast<size_t>(y * kScreenWidth + x)];
          const int index = (x - 30) / 8;
          if (x >= 30 && y >= 40 && y < 48 && index < static_cast<int>(text.size()) &&
              (Glyph8x8(static_cast<uint8_t>(text[static_cast<size_t>(index)]))[y - 40] &
               (0x80 >> ((x - 30) % 8))) != 0) {
            expected = round == 2 ? 4 : 0;
          }
          ASSERT_EQ(GetPixel(x, y), expected) << "pixel " << x << "," << y;
        }
      }
    }
  }
}

// Screens of fixed lines convert each line once and keep it: every line, new or seen before,
// among more lines than are kept and of one length, is drawn as its own code page 437 text.
TEST_F(GraphicsScreen, FixedLinesShowTheirOwnTextsHoweverManyComeAndGo) {
  std::vector<std::string> lines;
  for (int number = 0; number < 150; ++number) {
    lines.push_back("Zeile " + std::to_string(100 + number) + (number % 2 ? " grün" : " blau"));
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (const std::string& line : lines) {
      SCOPED_TRACE(line);
      ClearDevice();
      ShowTexts({{10, 20, line}, {10, 40, lines[0]}});
      const auto shown = Video().pixels;
      ClearDevice();
      OutTextXY(10, 20, Cp437(line));
      OutTextXY(10, 40, Cp437(lines[0]));
      ASSERT_TRUE(Video().pixels == shown);
    }
  }
}

TEST_F(GraphicsScreen, OutTextIsClippedAtTheEdge) {
  OutTextXY(636, 476, "WW");
  OutTextXY(-4, -4, "WW");
  EXPECT_GT(CountNonZero(), 0);
}

TEST_F(GraphicsScreen, ColourNumbersAreKeptButShownModSixteen) {
  SetColor(34);
  EXPECT_EQ(GetColor(), 34);
  Line(0, 0, 3, 0);
  EXPECT_EQ(GetPixel(2, 0), 2);
  SetFillStyle(kSolidFill, 31);
  Bar(10, 10, 11, 11);
  EXPECT_EQ(GetPixel(11, 11), 15);
}

TEST_F(GraphicsScreen, BackgroundHueChangesButPixelsStayZero) {
  SetBkColor(1);
  SetBkColor(21);
  EXPECT_EQ(GetBkColor(), 21);
  EXPECT_EQ(Video().backgroundHue, 5);
  // A display gives each hue of the run a frame of its own.
  EXPECT_EQ(TakeFrameBackgroundHue(), 1);
  EXPECT_TRUE(BackgroundHuesWaiting());
  EXPECT_EQ(TakeFrameBackgroundHue(), 5);
  EXPECT_FALSE(BackgroundHuesWaiting());
  EXPECT_EQ(TakeFrameBackgroundHue(), 5);
  EXPECT_EQ(GetPixel(300, 200), 0);
  EXPECT_EQ(CountNonZero(), 0);
}

TEST_F(GraphicsScreen, GetPixelOutsideTheScreenIsZero) {
  SetFillStyle(kSolidFill, 15);
  Bar(0, 0, 639, 479);
  for (const Pixel& p :
       {Pixel{-1, 0}, Pixel{0, -1}, Pixel{640, 0}, Pixel{0, 480}, Pixel{-30000, 30000}}) {
    EXPECT_EQ(GetPixel(p.first, p.second), 0) << p.first << "," << p.second;
  }
  EXPECT_EQ(GetPixel(639, 479), 15);
}

TEST_F(GraphicsScreen, EveryDrawingMovesTheGeneration) {
  const std::vector<std::pair<const char*, void (*)()>> drawings = {
      {"ClearDevice", [] { ClearDevice(); }},
      {"Bar", [] { Bar(1, 1, 2, 2); }},
      {"Line", [] { Line(1, 1, 2, 2); }},
      {"Circle", [] { Circle(50, 50, 5); }},
      {"Bars",
       [] {
         Bars(std::vector<BarBounds>{{1, 1, 2, 2}});
       }},
      {"Polyline",
       [] {
         Polyline(std::vector<PathPoint>{{1, 1}, {1, 5}});
       }},
      {"OutTextXY", [] { OutTextXY(0, 0, "x"); }},
      {"SetBkColor", [] { SetBkColor(3); }},
  };
  for (const auto& [name, draw] : drawings) {
    const uint64_t before = Video().generation;
    draw();
    EXPECT_GT(Video().generation, before) << name;
  }
}

TEST_F(FreshPlatform, CloseGraphSendsLaterTextToStandardOutput) {
  OpenGraphics();
  ::testing::internal::CaptureStdout();
  Write("before ");
  CloseGraph();
  WriteLn(Cp437("Tschüß"));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Tschüß\n");
  EXPECT_EQ(Video().mode, ScreenMode::kText);
  EXPECT_EQ(Video().text[0].character, 'T');
}

using GraphicsWithoutDisplayDeathTest = FreshPlatform;

TEST_F(GraphicsWithoutDisplayDeathTest, FirstDrawingEndsTheProgramWithExitCodeOne) {
  const std::vector<std::pair<const char*, void (*)()>> operations = {
      {"ClearDevice", [] { ClearDevice(); }},
      {"SetColor", [] { SetColor(1); }},
      {"Bar", [] { Bar(0, 0, 1, 1); }},
      {"GetPixel", [] { GetPixel(0, 0); }},
      {"OutTextXY", [] { OutTextXY(0, 0, "x"); }},
  };
  for (const auto& [name, operation] : operations) {
    HeadlessOptions options;
    options.displayAvailable = false;
    Start(options);
    OpenGraphics();
    EXPECT_EXIT(operation(), ::testing::ExitedWithCode(1),
                "Graphics error: graphics not initialized \\(use InitGraph\\)")
        << name;
  }
}

TEST_F(GraphicsWithoutDisplayDeathTest, DrawingWithoutInitGraphEndsTheProgram) {
  EXPECT_EXIT(Line(0, 0, 5, 5), ::testing::ExitedWithCode(1), "graphics not initialized");
}

TEST_F(GraphicsWithoutDisplayDeathTest, TheMessageStandsOnTheTextScreen) {
  // A snap still pending when the program ends shows its last screen.
  const std::string directory = ::testing::TempDir();
  HeadlessOptions options;
  options.displayAvailable = false;
  options.snapshotDirectory = directory;
  options.script = ParseScript("snap no_display").items;
  Start(std::move(options));
  OpenGraphics();
  EXPECT_EXIT(ClearDevice(), ::testing::ExitedWithCode(1), "");
  std::ifstream text(directory + "/no_display.txt");
  std::string firstLine;
  std::getline(text, firstLine);
  EXPECT_EQ(firstLine, "Graphics error: graphics not initialized (use InitGraph)");
}

// A clear fills only what was drawn since the last one: whatever the drawing and wherever it
// lies, clipped or not, the screen is all colour 0 after it, and the next drawing counts anew.
TEST_F(GraphicsScreen, ClearingBlanksEveryDrawingWhereverItLies) {
  const std::vector<std::pair<const char*, void (*)()>> drawings = {
      {"Bar at the corners",
       [] {
         Bar(-5, -5, 3, 3);
         Bar(636, 476, 700, 500);
       }},
      {"bottom row", [] { Line(-10, 479, 700, 479); }},
      {"short row", [] { Line(630, 470, 639, 470); }},
      {"rows apart across the screen",
       [] {
         for (const int y : {100, 102, 103, 105}) Line(0, y, 639, y);
       }},
      {"rows apart in a box",
       [] {
         for (const int y : {200, 202, 203, 205}) Line(10, y, 300, y);
       }},
      {"right column", [] { Line(639, -3, 639, 490); }},
      {"clipped slant", [] { Line(600, 400, 700, 520); }},
      {"slant inside", [] { Line(1, 478, 638, 1); }},
      {"bars at the corners",
       [] {
         Bars(std::vector<BarBounds>{{-5, -5, 3, 3}, {636, 476, 700, 500}});
       }},
      {"path at the corner",
       [] {
         Polyline(std::vector<PathPoint>{{639, 470}, {639, 479}, {630, 479}});
       }},
      {"circle at a corner", [] { Circle(0, 479, 9); }},
      {"text inside", [] { OutTextXY(624, 472, "AB"); }},
      {"text clipped", [] { OutTextXY(636, -4, "WW"); }},
  };
  for (const auto& [name, draw] : drawings) {
    SetColor(14);
    SetFillStyle(kSolidFill, 9);
    draw();
    EXPECT_GT(CountNonZero(), 0) << name;
    ClearDevice();
    EXPECT_EQ(CountNonZero(), 0) << name;
    draw();
    RestoreCrtMode();
    SetGraphMode(GetGraphMode());
    EXPECT_EQ(CountNonZero(), 0) << name << ", then a new graphics mode";
  }
}

// A large bar filled again over itself is passed over while it stands as filled: whatever was
// drawn into it since, in another colour, must be filled over all the same.
TEST_F(GraphicsScreen, ABarFilledAgainCoversWhateverWasDrawnIntoIt) {
  const std::vector<std::pair<const char*, void (*)()>> drawings = {
      {"row", [] { Line(30, 60, 80, 60); }},
      {"row drawn backwards", [] { Line(80, 61, 30, 61); }},
      {"column", [] { Line(45, 20, 45, 300); }},
      {"slant", [] { Line(0, 0, 100, 100); }},
      {"path",
       [] {
         Polyline(std::vector<PathPoint>{{20, 30}, {20, 45}, {50, 45}});
       }},
      {"circle", [] { Circle(60, 70, 5); }},
      {"text", [] { OutTextXY(30, 80, "AB"); }},
      {"text clipped at the edge", [] { OutTextXY(-4, 90, "WW"); }},
      {"small bar", [] { Bar(50, 100, 52, 102); }},
      {"small bars",
       [] {
         Bars(std::vector<BarBounds>{{50, 100, 52, 102}, {60, 110, 62, 112}});
       }},
      {"other large bar over its corner", [] { Bar(-10, -10, 60, 60); }},
  };
  for (const auto& [name, draw] : drawings) {
    SCOPED_TRACE(name);
    SetFillStyle(kSolidFill, 7);
    Bar(0, 40, 99, 199);  // 16000 pixels
    Bar(0, 40, 99, 199);
    SetColor(12);
    SetFillStyle(kSolidFill, 12);
    draw();
    ASSERT_FALSE(PixelsOfColor(12).empty());
    SetFillStyle(kSolidFill, 7);
    Bar(0, 40, 99, 199);
    for (const Pixel& pixel : PixelsOfColor(12)) {
      EXPECT_FALSE(pixel.first <= 99 && pixel.second >= 40 && pixel.second <= 199)
          << "pixel " << pixel.first << "," << pixel.second << " left in the bar";
    }
    ClearDevice();
  }
  // Drawn over in its own colour, or beside it, it still shows as filled; a clear takes it away.
  SetFillStyle(kSolidFill, 7);
  Bar(0, 40, 99, 199);
  Bar(90, 190, 300, 300);
  SetColor(7);
  Line(0, 50, 200, 50);
  SetColor(4);
  Line(200, 10, 200, 400);
  Bar(0, 40, 99, 199);
  ClearDevice();
  Bar(0, 40, 99, 199);
  EXPECT_EQ(PixelsOfColor(7).size(), 100u * 160u);
}

// A reader of the screen may pass over a row whose mark stays clear: whatever changes a pixel,
// clipped or not, must mark that pixel's row for every reader.
TEST_F(GraphicsScreen, EveryDrawingMarksTheRowsItChanges) {
  const std::vector<std::pair<const char*, void (*)()>> drawings = {
      {"bar", [] { Bar(10, 60, 200, 133); }},
      {"bar over the edges", [] { Bar(-5, 470, 700, 500); }},
      {"bar of one row", [] { Bar(3, 64, 3, 64); }},
      {"bars",
       [] {
         Bars(std::vector<BarBounds>{{20, 300, 32, 312}, {20, 314, 32, 326}});
       }},
      {"row", [] { Line(30, 127, 80, 127); }},
      {"row drawn backwards and clipped", [] { Line(700, 128, -20, 128); }},
      {"column", [] { Line(45, 20, 45, 300); }},
      {"column clipped", [] { Line(639, -3, 639, 490); }},
      {"slant", [] { Line(0, 0, 100, 191); }},
      {"slant clipped", [] { Line(600, 400, 700, 520); }},
      {"path",
       [] {
         Polyline(std::vector<PathPoint>{{20, 140}, {20, 150}, {40, 150}, {40, 160}});
       }},
      {"circle", [] { Circle(300, 250, 40); }},
      {"circle at a corner", [] { Circle(0, 479, 9); }},
      {"text", [] { OutTextXY(30, 63, "AB"); }},
      {"text clipped", [] { OutTextXY(636, -4, "WW"); }},
      {"clear", [] { ClearDevice(); }},
      {"new graphics mode", [] { SetGraphMode(GetGraphMode()); }},
  };
  for (const auto& [name, draw] : drawings) {
    SCOPED_TRACE(name);
    // Something to clear, in another colour than the drawings'.
    SetFillStyle(kSolidFill, 3);
    Bar(0, 0, 639, 479);
    SetColor(14);
    SetFillStyle(kSolidFill, 9);
    for (int y = 0; y < kScreenHeight; ++y) {
      detail::ForgetRowDrawn(y, static_cast<uint8_t>(~detail::kClearReader));
    }
    const auto before = Video().pixels;
    draw();
    int changedRows = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
      const auto row = static_cast<ptrdiff_t>(y) * kScreenWidth;
      if (std::equal(before.begin() + row, before.begin() + row + kScreenWidth,
                     Video().pixels.begin() + row)) {
        continue;
      }
      ++changedRows;
      // A text wholly on the screen keeps its box, and has looked at its rows: only its own
      // reader's bit may be clear; and a clear's own bit is clear after a clear.
      const int marked = std::popcount(
          static_cast<uint8_t>(detail::rowsDrawn[static_cast<size_t>(y)] | detail::kClearReader));
      EXPECT_GE(marked, std::string_view(name) == "text" ? 7 : 8) << "row " << y;
      EXPECT_TRUE(detail::RowDrawn(y, detail::kCellLineReader)) << "row " << y;
    }
    EXPECT_GT(changedRows, 0);
  }
}

TEST_F(GraphicsWithoutDisplayDeathTest, ARowWithoutInitGraphEndsTheProgram) {
  EXPECT_EXIT(Line(0, 5, 10, 5), ::testing::ExitedWithCode(1), "graphics not initialized");
}

}  // namespace
}  // namespace platform
