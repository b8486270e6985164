/*
 * Tests that write a small picture as PNG, read it back, flip its rows, and check that bad input
 * is refused with a useful message. Picture supplies the 3 x 2 image they share. Files go to the
 * test's temporary directory and are removed on a test's last line, which a failed ASSERT skips.
 */
#include "platform/window/png_file.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace vel {
namespace {

std::filesystem::path Temp(const std::string& name) { return std::filesystem::path(testing::TempDir()) / name; }

// Every pixel differs, so swapped pixels or channels show up: pixel 5 is (200, 105, 25, 250).
// Alpha varies too, so dropping it would be noticed.
RgbaImage Picture() {
  RgbaImage p;
  p.width = 3;
  p.height = 2;
  for (int i = 0; i < 6; ++i)
    p.pixels.insert(p.pixels.end(), {static_cast<std::uint8_t>(40 * i), static_cast<std::uint8_t>(255 - 30 * i),
                                     static_cast<std::uint8_t>(i * i), static_cast<std::uint8_t>(255 - i)});
  return p;
}

TEST(PngFileTest, WritesWhatReadsBack) {
  const RgbaImage p = Picture();
  const auto file = Temp("veldarra-png-roundtrip.png");
  std::string error;
  ASSERT_TRUE(WritePng(file, p, &error)) << error;
  const std::optional<RgbaImage> back = ReadImageFile(file, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->width, 3);
  EXPECT_EQ(back->height, 2);
  EXPECT_EQ(back->pixels, p.pixels);
  std::filesystem::remove(file);
}

TEST(PngFileTest, FlipRowsTurnsAFrameBufferReadUpright) {
  RgbaImage p = Picture();
  // A row is 3 pixels of 4 bytes, 12 in all. The rows are copied first because FlipRows changes
  // the picture in place.
  const std::vector<std::uint8_t> top(p.row(0), p.row(0) + 12), bottom(p.row(1), p.row(1) + 12);
  FlipRows(p);
  EXPECT_EQ(std::vector<std::uint8_t>(p.row(0), p.row(0) + 12), bottom);
  EXPECT_EQ(std::vector<std::uint8_t>(p.row(1), p.row(1) + 12), top);
}

TEST(PngFileTest, RefusesBadPicturesAndReportsUnreadableFiles) {
  std::string error;
  EXPECT_FALSE(WritePng(Temp("veldarra-empty.png"), RgbaImage{}, &error));
  EXPECT_NE(error.find("empty picture"), std::string::npos);
  RgbaImage wrong = Picture();
  // Leaves 23 bytes where 3 * 2 * 4 = 24 are needed.
  wrong.pixels.pop_back();
  EXPECT_FALSE(WritePng(Temp("veldarra-wrong.png"), wrong, &error));
  EXPECT_NE(error.find("does not match"), std::string::npos);
  EXPECT_FALSE(WritePng("/nonexistent-dir/shot.png", Picture(), &error));
  EXPECT_NE(error.find("/nonexistent-dir/shot.png"), std::string::npos);

  const auto text = Temp("veldarra-not-a-picture.png");
  // The unnamed stream closes at the end of this statement, so the text is on disk before it is
  // read.
  std::ofstream(text) << "hello";
  EXPECT_FALSE(ReadImageFile(text, &error));
  EXPECT_NE(error.find(text.string()), std::string::npos);
  EXPECT_FALSE(ReadImageFile(Temp("veldarra-missing.png"), &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
  std::filesystem::remove(text);
}

}  // namespace
}  // namespace vel
