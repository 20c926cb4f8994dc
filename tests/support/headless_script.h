// A program under test on a headless backend that plays a script, and readers of its text
// screen. Scratch directories and file bytes come along, as these tests need them too.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gtest/gtest.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/video.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_directory.h"

namespace test_support {

// Write protection means nothing to the superuser: a death test that relies on it first gives
// up those rights in its child process (the scratch directory must then be open to everyone).
inline void LoseSuperuserRights() {
  constexpr uid_t kNobody = 65534;
  if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) std::abort();
}

// Out of keys, the headless backend ends the program with exit code 0, which would let a test
// that waits for a key its script lacks pass; here that ends the test process as a failure.
class ScriptBoundBackend : public platform::HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  void Terminate(int exitCode) override {
    if (exitCode == 0) {
      std::fputs("the code under test waited for a key its script does not hold\n", stderr);
      std::_Exit(kScriptExhaustedExitCode);
    }
    HeadlessBackend::Terminate(exitCode);
  }
  static constexpr int kScriptExhaustedExitCode = 97;
};

// A fresh platform with a headless backend that plays `script` (the replay script language).
inline platform::HeadlessBackend& StartHeadless(std::string_view script,
                                                platform::TimeOfDay start = {10, 0, 0, 0}) {
  platform::ResetPlatformState();
  platform::ScriptParse parse = platform::ParseScript(script);
  EXPECT_EQ(parse.error, "");
  platform::HeadlessOptions options;
  options.start = start;
  options.script = std::move(parse.items);
  options.writeFinalSnapshot = false;
  auto backend = std::make_unique<ScriptBoundBackend>(std::move(options));
  platform::HeadlessBackend& installed = *backend;
  platform::InstallBackend(std::move(backend));
  return installed;
}

// Characters (code page 437) of text screen row `row`, columns `first` to `last`, all from 1.
inline std::string TextAt(const platform::VideoState& video, int row, int first, int last) {
  std::string text;
  for (int column = first; column <= last; ++column) {
    text +=
        static_cast<char>(video.text[(row - 1) * platform::kTextColumns + column - 1].character);
  }
  return text;
}

inline uint8_t AttributeAt(const platform::VideoState& video, int row, int column) {
  return video.text[(row - 1) * platform::kTextColumns + column - 1].attribute;
}

}  // namespace test_support
