// A program must install a backend before its first platform call; one that does not is told so
// and aborted, rather than left to run against no screen, keyboard or clock at all.
#include "platform/backend.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/system.h"

namespace platform {
namespace {

struct CallCase {
  std::string name;
  std::function<void()> call;
};

class WithoutABackend : public ::testing::TestWithParam<CallCase> {};

TEST_P(WithoutABackend, ThePlatformCallAborts) {
  EXPECT_EXIT(
      {
        // A fresh program: no screen left open by an earlier test in this process.
        ResetPlatformState();
        InstallBackend(nullptr);
        GetParam().call();
      },
      ::testing::KilledBySignal(SIGABRT),
      "no platform backend installed: InstallBackend must come before the first platform call");
}

INSTANTIATE_TEST_SUITE_P(Table, WithoutABackend,
                         ::testing::Values(CallCase{"Delay", [] { Delay(1); }},
                                           CallCase{"KeyPressed", [] { KeyPressed(); }},
                                           CallCase{"ReadKey", [] { ReadKey(); }},
                                           CallCase{"Sound", [] { Sound(440); }},
                                           CallCase{"Random", [] { Random(10); }},
                                           CallCase{"GetTime",
                                                    [] {
                                                      uint16_t hour, minute, second, hundredths;
                                                      GetTime(hour, minute, second, hundredths);
                                                    }},
                                           CallCase{"InitGraph",
                                                    [] {
                                                      int driver = kDetect;
                                                      int mode = 0;
                                                      InitGraph(driver, mode, "");
                                                    }},
                                           CallCase{"Halt", [] { Halt(0); }}),
                         [](const ::testing::TestParamInfo<CallCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace platform
