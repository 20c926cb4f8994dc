// The path parts the files and recordings take apart by hand agree with std::filesystem, which
// the native build has (the browser's goes without it).
#include "platform/path_parts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace platform {
namespace {

constexpr const char* kPaths[] = {
    "sixsc.dat", "./sixsc.dat", "/sixfall/sixsc.dat", "/sixsc.dat", "a/b/c", "a//b",
    "/a//b//c",  "dir/",        "/dir/sub/",          "/",          "",      "a/..",
    "../x",      "/a/b/.hidden"};

TEST(PathParts, AgreeWithTheLibrary) {
  for (const std::string path : kPaths) {
    const std::filesystem::path library(path);
    EXPECT_EQ(std::string(ParentPath(path)), library.parent_path().string()) << path;
    EXPECT_EQ(std::string(FileNameOf(path)), library.filename().string()) << path;
  }
}

TEST(PathParts, SameAsWrittenTakesARunOfSlashesForOne) {
  EXPECT_TRUE(SamePathAsWritten("/sixfall", "/sixfall"));
  EXPECT_TRUE(SamePathAsWritten("/a//b", "/a/b"));
  EXPECT_TRUE(SamePathAsWritten("/", "/"));
  EXPECT_FALSE(SamePathAsWritten("/a/b", "/a/bc"));
  EXPECT_FALSE(SamePathAsWritten("/a/b", "/a"));
  EXPECT_FALSE(SamePathAsWritten(".", "/a"));
  EXPECT_FALSE(SamePathAsWritten("", "/"));
}

}  // namespace
}  // namespace platform
