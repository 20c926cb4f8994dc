#include "platform/screen_texts.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "tests/support/fresh_platform.h"

namespace platform {
namespace {

class ScreenTexts : public FreshPlatform {
 protected:
  void SetUp() override {
    FreshPlatform::SetUp();
    OpenGraphics();
  }
};

TEST_F(ScreenTexts, GraphicsTextsInReadingOrderOneLineEach) {
  OutTextXY(100, 50, Cp437("zwei"));
  OutTextXY(10, 50, Cp437("eins"));
  OutTextXY(10, 20, Cp437("Größe oben"));
  EXPECT_EQ(ScreenTextForReaders(), "Größe oben\neins zwei\n");
}

// What the screen no longer shows is not read out: texts drawn over, erased in the background
// colour, replaced at their place, cleared away.
TEST_F(ScreenTexts, OnlyTextsThatStillStand) {
  OutTextXY(10, 10, "bleibt");
  OutTextXY(10, 30, "halb verdeckt");
  OutTextXY(10, 50, "ersetzt");
  OutTextXY(10, 70, "geloescht");
  SetFillStyle(1, 4);
  Bar(40, 30, 60, 33);  // a corner of a piece over the second text
  OutTextXY(10, 50, "neu");
  SetColor(0);
  OutTextXY(10, 70, "geloescht");
  EXPECT_EQ(ScreenTextForReaders(), "bleibt\nneu\n");
  ClearDevice();
  EXPECT_EQ(ScreenTextForReaders(), "");
}

TEST_F(ScreenTexts, TheTextScreenByItsRowsWithoutEmptyOnes) {
  OutTextXY(10, 10, "Grafik");
  RestoreCrtMode();
  GotoXY(3, 2);
  Write(Cp437("Heutige TOP-TEN: Größe"));
  GotoXY(1, 5);
  Write("  5.  NOBODY   ");
  EXPECT_EQ(ScreenTextForReaders(), "  Heutige TOP-TEN: Größe\n  5.  NOBODY\n");
}

}  // namespace
}  // namespace platform
