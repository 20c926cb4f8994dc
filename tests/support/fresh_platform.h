// A fresh program for every test: platform state as at start and a new headless backend.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "platform/backend.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"

namespace platform {

class FreshPlatform : public ::testing::Test {
 protected:
  void SetUp() override { Start(HeadlessOptions{}); }

  // Replaces the program: for tests that need a script or other options.
  HeadlessBackend& Start(HeadlessOptions options) {
    ResetPlatformState();
    auto backend = std::make_unique<HeadlessBackend>(std::move(options));
    backend_ = backend.get();
    InstallBackend(std::move(backend));
    return *backend_;
  }

  void OpenGraphics() {
    int driver = kDetect;
    int mode = 0;
    InitGraph(driver, mode, "d:\\assemble");
  }

  HeadlessBackend* backend_ = nullptr;
};

}  // namespace platform
