/*
 * Tests the atlas text reader through atlasFromText. It checks page header fields, region fields
 * and the texture coordinates derived from them, and matching of format, filter and repeat names
 * by their beginning. It also checks that a page without a size or an image is kept, that
 * cut-short or malformed text gives null, and that a page name leaving the atlas folder loads no
 * image. Log lines are checked through LogCapture.
 */
#include <gtest/gtest.h>

#include "SpineTestSupport.h"
#include "support/LogCapture.h"

using namespace spine::test;

namespace {

// A 100 by 100 page makes each texture coordinate the pixel value divided by 100.
const char* kPageHead = "page.png\nsize: 100,100\nformat: RGBA8888\nfilter: Linear,Nearest\nrepeat: none\n";

// Region lines, texture coordinates and the optional splits and pads.
TEST(SpineAtlas, ReadsRegions) {
  // The first region uses CRLF line ends, and "plain" appears a second time with index 9.
  AtlasPtr atlas = atlasFromText(std::string(kPageHead) +
                                 "plain\r\n rotate: false\r\n xy: 10, 20\r\n size: 30, 40\r\n orig: 32, 44\r\n"
                                 " offset: 1, 2\r\n index: 3\r\n"
                                 "turned\n rotate: true\n xy: 0, 0\n size: 10, 20\n split: 1, 2, 3, 4\n"
                                 " orig: 10, 20\n offset: 0, 0\n index: -1\n"
                                 "padded\n rotate: t\n xy: 0, 0\n size: 1, 1\n split: 1, 2, 3, 4\n pad: 5, 6, 7, 8\n"
                                 " orig: 1, 1\n offset: 0, 0\n index: 0\n"
                                 "plain\n rotate: false\n xy: 0, 0\n size: 1, 1\n orig: 1, 1\n offset: 0, 0\n index: 9\n");
  ASSERT_NE(atlas, nullptr);
  spAtlasPage* page = atlas->pages;
  ASSERT_NE(page, nullptr);
  EXPECT_STREQ(page->name, "page.png");
  EXPECT_EQ(page->width, 100);
  EXPECT_EQ(page->format, SP_ATLAS_RGBA8888);
  EXPECT_EQ(page->minFilter, SP_ATLAS_LINEAR);
  EXPECT_EQ(page->magFilter, SP_ATLAS_NEAREST);

  spAtlasRegion* plain = spAtlas_findRegion(atlas.get(), "plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->index, 3);  // the first of the two
  EXPECT_EQ(plain->x, 10);
  EXPECT_EQ(plain->height, 40);
  EXPECT_EQ(plain->originalWidth, 32);
  EXPECT_EQ(plain->offsetY, 2);
  // u = 10 / 100 and v = 20 / 100; u2 = (10 + 30) / 100 = 0.4 and v2 = (20 + 40) / 100 = 0.6.
  EXPECT_FLOAT_EQ(plain->u, 0.1f);
  EXPECT_FLOAT_EQ(plain->v, 0.2f);
  EXPECT_FLOAT_EQ(plain->u2, 0.4f);
  EXPECT_FLOAT_EQ(plain->v2, 0.6f);

  spAtlasRegion* turned = spAtlas_findRegion(atlas.get(), "turned");
  ASSERT_NE(turned, nullptr);
  EXPECT_TRUE(turned->rotate);
  // For a rotated region, width and height swap in the coordinates: size 10, 20 gives u2 = 20 /
  // 100 and v2 = 10 / 100.
  EXPECT_FLOAT_EQ(turned->u2, 0.2f);
  EXPECT_FLOAT_EQ(turned->v2, 0.1f);
  ASSERT_NE(turned->splits, nullptr);
  EXPECT_EQ(turned->splits[3], 4);
  // A split line without a pad line leaves pads null.
  EXPECT_EQ(turned->pads, nullptr);

  spAtlasRegion* padded = spAtlas_findRegion(atlas.get(), "padded");
  ASSERT_NE(padded, nullptr);
  // "rotate: t" is read as true.
  EXPECT_TRUE(padded->rotate);
  ASSERT_NE(padded->pads, nullptr);
  EXPECT_EQ(padded->pads[0], 5);
  // Region lookup is case-sensitive.
  EXPECT_EQ(spAtlas_findRegion(atlas.get(), "Plain"), nullptr);
}

// Format, filter and repeat names match by their beginning.
TEST(SpineAtlas, PageNames) {
  struct Case {
    const char* format;
    const char* repeat;
    int32_t formatIndex, uWrap, vWrap;
  } cases[] = {
      {"RGB", "none", 6, 0, 0}, {"", "", 6, 0, 0},   {"Alpha", "n", 0, 0, 0}, {"Bogus", "x", -1, 2, 1},
      {"RGB565", "y", 3, 1, 2}, {"RGB8", "xy", 5, 2, 1}, {"Intensity", "both", 1, 2, 2},
  };
  for (const Case& c : cases) {
    // The page has no size line, which these cases accept.
    const std::string text = std::string("p.png\nformat: ") + c.format + "\nfilter: Linear,Linear\nrepeat: " + c.repeat +
                             "\n";
    AtlasPtr atlas = atlasFromText(text);
    ASSERT_NE(atlas, nullptr) << c.format;
    EXPECT_EQ(atlas->pages->format, c.formatIndex) << c.format;
    EXPECT_EQ(atlas->pages->uWrap, c.uWrap) << c.repeat;
    EXPECT_EQ(atlas->pages->vWrap, c.vWrap) << c.repeat;
  }
}

// A page without a size line and without an image: the size stays 0, regions get zero
// coordinates, and a log line tells.
TEST(SpineAtlas, PageWithoutSizeOrImage) {
  kite::test::LogCapture log;
  // The blank line ends the first page, so "second.png" starts a new page.
  AtlasPtr atlas = atlasFromText(
      "gone.png\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\nr\n rotate: false\n xy: 5, 5\n size: 10, 10\n"
      " orig: 10, 10\n offset: 0, 0\n index: -1\n\nsecond.png\nformat: Alpha\nfilter: Nearest,Nearest\nrepeat: x\n");
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas->pages->width, 0);
  EXPECT_EQ(atlas->pages->rendererObject, nullptr);
  ASSERT_NE(atlas->pages->next, nullptr);
  EXPECT_STREQ(atlas->pages->next->name, "second.png");
  spAtlasRegion* region = spAtlas_findRegion(atlas.get(), "r");
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(region->u, 0);
  EXPECT_EQ(region->v2, 0);
  EXPECT_TRUE(log.contains("Spine: atlas page without size: gone.png"));
}

// Malformed texts give null; page names leaving the atlas folder load no image.
TEST(SpineAtlas, RefusesMalformedText) {
  // Each text stops or breaks at a different point: a header with no fields, a missing format, one
  // filter value, "repeat" without a colon, then region fields with no fields, too few or too many
  // numbers, or no colon.
  const char* bad[] = {
      "page.png\n",
      "page.png\nsize: 1,1\n",
      "page.png\nformat: A\nfilter: Linear\nrepeat none\n",
      "page.png\nformat: A\nfilter: L,L\nrepeat: none\nregion\n",
      "page.png\nformat: A\nfilter: L,L\nrepeat: none\nregion\n rotate: false\n xy: 1\n",
      "page.png\nformat: A\nfilter: L,L\nrepeat: none\nregion\n rotate: false\n xy: 1,2\n size: 1,1,1\n",
      "page.png\nformat: A\nfilter: L,L\nrepeat: none\nregion\n rotate: false\n xy: 1,2\n size: 1,1\n orig\n",
      "page.png\nformat: A\nfilter: L,L\nrepeat: none\nregion\n rotate: false\n xy: 1,2\n size: 1,1\n orig: 1\n offset: 1\n",
  };
  for (const char* text : bad) EXPECT_EQ(atlasFromText(text), nullptr) << text;

  kite::test::LogCapture log;
  // The second argument is the atlas folder, and "../" leads out of it; the atlas is still built,
  // but its page has no image.
  AtlasPtr atlas = atlasFromText("../outside.png\nformat: A\nfilter: L,L\nrepeat: none\n", "folder");
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas->pages->rendererObject, nullptr);
  EXPECT_TRUE(log.contains("Spine: atlas page name refused: ../outside.png"));
}

// A missing atlas file gives null.
TEST(SpineAtlas, MissingFile) { EXPECT_EQ(spAtlas_createFromFile("/nonexistent/x.atlas", nullptr), nullptr); }

}  // namespace
