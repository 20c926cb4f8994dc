/*
 * Answers what the screen says at this moment. In text mode the lines are read straight from the
 * character cells. In graphics mode NoteScreenText has kept each text with a copy of its pixels,
 * and a text is listed only while the screen still matches that copy. The notes live in one fixed
 * table, where order 0 marks a free slot and a higher order a newer text.
 */
#include "platform/screen_texts.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/cp437.h"
#include "platform/text_box.h"
#include "platform/video.h"

namespace platform {
namespace {

constexpr int kGlyphSize = 8;
// A game's screen holds a few dozen texts; the oldest are forgotten beyond this.
constexpr size_t kTextsKept = 96;

struct NotedText {
  int x = 0;
  int y = 0;
  std::string cp437;
  std::vector<uint8_t> box;  // the pixels under the text just after it was drawn
  uint64_t order = 0;
};

struct NotedTexts {
  std::array<NotedText, kTextsKept> texts;
  uint64_t notes = 0;
};

NotedTexts& Noted() {
  static NotedTexts noted;
  return noted;
}

const uint8_t* PixelAt(int x, int y) {
  return Video().pixels.data() + static_cast<ptrdiff_t>(y) * kScreenWidth + x;
}

// The order is tested first, since a free slot has no pixels to compare. A text of 5 characters
// compares a box 40 pixels wide.
bool StillShown(const NotedText& text) {
  return text.order != 0 &&
         detail::BoxShows(PixelAt(text.x, text.y), text.cp437.size() * kGlyphSize, text.box.data());
}

std::string TextScreenLines() {
  std::string lines;
  const VideoState& video = Video();
  for (int row = 0; row < kTextRows; ++row) {
    std::string line;
    for (int column = 0; column < kTextColumns; ++column) {
      line.push_back(static_cast<char>(video.text[row * kTextColumns + column].character));
    }
    // The length 2 is needed because the set holds a NUL, which would otherwise end it. Blanks and
    // NULs at the end are cut, and a row of nothing else gives no line.
    const size_t end = line.find_last_not_of(" \0", std::string::npos, 2);
    if (end == std::string::npos) continue;
    line.resize(end + 1);
    lines += Utf8FromCp437(line);
    lines += '\n';
  }
  return lines;
}

std::string GraphicsScreenLines() {
  std::vector<const NotedText*> shown;
  for (const NotedText& text : Noted().texts) {
    if (StillShown(text)) shown.push_back(&text);
  }
  // Only an equal y makes one line: texts a single pixel apart in height come out on separate
  // lines.
  std::sort(shown.begin(), shown.end(), [](const NotedText* a, const NotedText* b) {
    return a->y != b->y ? a->y < b->y : a->x < b->x;
  });
  std::string lines;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (i > 0) lines += shown[i - 1]->y == shown[i]->y ? ' ' : '\n';
    lines += Utf8FromCp437(shown[i]->cp437);
  }
  if (!lines.empty()) lines += '\n';
  return lines;
}

}  // namespace

namespace detail {

void NoteScreenText(int x, int y, std::string_view cp437) {
  const size_t width = cp437.size() * kGlyphSize;
  // Only texts wholly on the screen are kept, and only those that say something.
  if (cp437.find_first_not_of(' ') == std::string_view::npos || x < 0 || y < 0 ||
      x + static_cast<int64_t>(width) > kScreenWidth || y + kGlyphSize > kScreenHeight) {
    return;
  }
  NotedTexts& noted = Noted();
  // A text noted at the same place is replaced. Otherwise the lowest order wins: a free slot if
  // there is one, else the oldest text.
  NotedText* slot = &noted.texts[0];
  for (NotedText& text : noted.texts) {
    if (text.order != 0 && text.x == x && text.y == y) {
      slot = &text;
      break;
    }
    if (text.order < slot->order) slot = &text;
  }
  detail::KeepBox(PixelAt(x, y), width, slot->box);
  // A text in the background colour erases the one that stood there; it says nothing itself.
  if (std::all_of(slot->box.begin(), slot->box.end(), [](uint8_t pixel) { return pixel == 0; })) {
    if (slot->x == x && slot->y == y) slot->order = 0;
    return;
  }
  slot->x = x;
  slot->y = y;
  slot->cp437.assign(cp437);
  // Counted up before use, so the first text gets 1 and 0 stays the mark of a free slot.
  slot->order = ++noted.notes;
}

void ForgetScreenTexts() {
  Noted() = {};
}

}  // namespace detail

std::string ScreenTextForReaders() {
  return Video().mode == ScreenMode::kText ? TextScreenLines() : GraphicsScreenLines();
}

}  // namespace platform
