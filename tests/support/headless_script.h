// Helpers for the score and speed file tests: a scratch directory, file bytes, a headless
// backend with a script, and reading the text screen.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gtest/gtest.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/video.h"

namespace falling_test {

class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "falling-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }
  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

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

}  // namespace falling_test
