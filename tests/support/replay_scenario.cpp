#include "tests/sixfall/scenario_support.h"

#include <png.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "falling/real48.h"
#include "platform/video.h"

namespace scenario {

namespace {

std::string Quoted(const std::filesystem::path& path) {
  return "'" + path.string() + "'";
}

int ColorOf(uint8_t red, uint8_t green, uint8_t blue) {
  const uint32_t rgb = (uint32_t{red} << 16) | (uint32_t{green} << 8) | blue;
  for (int color = 0; color < 16; ++color) {
    if (platform::kPalette[color] == rgb) return color;
  }
  return -1;
}

}  // namespace

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

void SixfallScenario::SetUp() {
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  directory_ = std::filesystem::temp_directory_path() /
               ("sixfall-scenario-" + std::to_string(getpid()) + "-" + name);
  std::filesystem::remove_all(directory_);
  std::filesystem::create_directories(directory_);
  out_ = directory_ / "out";
}

void SixfallScenario::TearDown() {
  if (!HasFailure()) std::filesystem::remove_all(directory_);
}

ReplayRun SixfallScenario::Replay(const std::string& script, const std::string& start) {
  const auto scriptPath = directory_ / "script.txt";
  std::ofstream(scriptPath, std::ios::binary) << script;
  const auto stdoutPath = directory_ / "stdout.txt";
  const auto stderrPath = directory_ / "stderr.txt";
  const std::string command = std::string("'") + REPLAY_PATH + "' sixfall --dir " +
                              Quoted(directory_) + " --out " + Quoted(out_) + " --start " + start +
                              " " + Quoted(scriptPath) + " >" + Quoted(stdoutPath) + " 2>" +
                              Quoted(stderrPath);
  const int status = std::system(command.c_str());
  ReplayRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.standardOutput = ReadText(stdoutPath);
  run.standardError = ReadText(stderrPath);
  return run;
}

void SixfallScenario::WriteGameFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream file(GamePath(name), std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> SixfallScenario::ReadGameFile(const std::string& name) const {
  const std::string text = ReadText(GamePath(name));
  return std::vector<uint8_t>(text.begin(), text.end());
}

void SixfallScenario::WriteSpeedFile(double calibrationTime) {
  const auto bytes = falling::EncodeReal48(calibrationTime);
  WriteGameFile("sixsped", std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

Picture SixfallScenario::Snapshot(const std::string& name) const {
  Picture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  const std::string path = (out_ / (name + ".png")).string();
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << "cannot read " << path;
    return picture;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    ADD_FAILURE() << "cannot decode " << path;
    return picture;
  }
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.colors.resize(static_cast<size_t>(picture.width) * picture.height);
  for (size_t i = 0; i < picture.colors.size(); ++i) {
    picture.colors[i] = static_cast<uint8_t>(ColorOf(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]));
  }
  return picture;
}

std::string SixfallScenario::TextSnapshot(const std::string& name) const {
  return ReadText(out_ / (name + ".txt"));
}

std::vector<Event> SixfallScenario::Events() const {
  std::vector<Event> events;
  std::istringstream log(ReadText(out_ / "events.log"));
  std::string line;
  while (std::getline(log, line)) {
    std::istringstream fields(line);
    Event event;
    fields >> event.milliseconds >> event.name;
    fields >> event.argument;
    events.push_back(event);
  }
  return events;
}

void CalibratedScenario::SetUp() {
  SixfallScenario::SetUp();
  WriteSpeedFile(714);
}

falling::ScoreTable CalibratedScenario::AllTimeTable() {
  const std::vector<uint8_t> bytes = ReadGameFile("sixsc");
  EXPECT_EQ(bytes.size(), falling::kScoreTableBytes);
  if (bytes.size() < falling::kScoreTableBytes) return {};
  return falling::DecodeTable(bytes.data());
}

}  // namespace scenario
