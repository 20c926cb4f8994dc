// A fresh headless graphics screen for every test, and small readers of what is on it.
#pragma once

#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "platform/backend.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "shape/shape.h"
#include "tests/support/fresh_platform.h"

namespace shape_test {

class ScreenTest : public platform::FreshPlatform {
 protected:
  void SetUp() override {
    FreshPlatform::SetUp();
    OpenGraphics();
  }
  void TearDown() override { platform::ResetPlatformState(); }

  platform::HeadlessBackend& backend() { return *backend_; }
};

// The outline from head to tail.
template <typename S>
std::vector<shape::Point> OutlinePoints(const S& s) {
  std::vector<shape::Point> points;
  for (const shape::Vertex* v = s.outline; v != nullptr; v = v->next) points.push_back(v->point);
  return points;
}

// Pushes the points in the order given, so the list reads them backwards.
template <typename S>
void PushAll(S& s, const std::vector<shape::Point>& points) {
  for (const shape::Point& p : points) shape::PushVertex(s, p.x, p.y);
}

// How many pixels of the whole screen are not colour 0.
inline int LitPixels() {
  int lit = 0;
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) lit += platform::GetPixel(x, y) != 0;
  }
  return lit;
}

}  // namespace shape_test

namespace shape {
inline void PrintTo(const Point& p, std::ostream* os) {
  *os << "(" << p.x << ", " << p.y << ")";
}
}  // namespace shape
