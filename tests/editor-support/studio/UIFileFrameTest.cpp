// An older UI file drawn headless: a panel, a button and a label, probed;
// the file's binary twin draws the same frame.
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "editor-support/studio/ActionManagerEx.h"
#include "editor-support/studio/GUIReader.h"
#include "support/BinaryJson.h"
#include "support/ImageFixtures.h"
#include "support/LogCapture.h"
#include "text/LabelFixture.h"
#include "ui/Widget.h"

namespace kitestudio {
namespace {

using kite::test::kBlue;
using kite::test::kRed;

// Destroys the UI action manager and GUI reader singletons before the base teardown, so the next
// test gets new instances instead of ones still holding this test's loaded file and actions.
class UIFileFrameTest : public kite::test::LabelFrameTest {
 protected:
  void TearDown() override {
    ActionManagerEx::destroyInstance();
    GUIReader::destroyInstance();
    LabelFrameTest::TearDown();
  }
};

TEST_F(UIFileFrameTest, PanelButtonAndLabel) {
  // Writes a 16 x 16 opaque red RGBA image, 8 bits per channel, into the test folder before either
  // UI file is loaded.
  ASSERT_TRUE(kite::test::writeFile(dir.path() + "red.png",
                                    kite::test::encodePng(16, 16, PNG_COLOR_TYPE_RGBA, 8,
                                                          [] {
                                                            kite::test::Bytes rows;
                                                            // Each of the 256 pixels adds the four bytes red,
                                                            // green, blue, alpha, so the rows come to 1024
                                                            // bytes.
                                                            for (int i = 0; i < 16 * 16; ++i)
                                                              rows.insert(rows.end(), {255, 0, 0, 255});
                                                            return rows;
                                                          }())));
  ASSERT_TRUE(kite::test::writeFile(dir.path() + "font.ttf", kite::test::readFile(kite::test::dejaVuSans())));
  const kite::test::Bytes bytes = kite::test::readFile(kite::test::fixturePath("studio/ui_frame.json"));
  const std::string text(bytes.begin(), bytes.end());
  const std::string json = dir.write("ui_frame.json", text);
  const std::string binary = dir.path() + "ui_frame.ksb";
  ASSERT_TRUE(kite::test::writeFile(binary, kite::test::binaryJson(text).file()));

  std::vector<std::vector<uint8_t>> frames;
  // Both files go through the same probes, and the frame of each pass is kept for the comparison
  // after the loop.
  for (const std::string& file : {json, binary}) {
    SCOPED_TRACE(file);
    GUIReader* gui = GUIReader::getInstance();
    kite::ui::Widget* root = file == json ? gui->widgetFromJsonFile(file) : gui->widgetFromBinaryFile(file);
    ASSERT_NE(root, nullptr);
    drawFrame(root);
    EXPECT_TRUE(pixelIs(2, 2, kBlue)) << "the panel's colour";
    EXPECT_TRUE(pixelIs(125, 61, kBlue));
    // Centred on x = 32 and 16 pixels wide, the button covers x 24 to 40: 25 falls inside and 21
    // falls three pixels to its left.
    EXPECT_TRUE(pixelIs(32, 32, kRed)) << "the button's image, centred on (32, 32)";
    EXPECT_TRUE(pixelIs(25, 25, kRed));
    EXPECT_TRUE(pixelIs(21, 32, kBlue)) << "left of the 16-pixel button";
    // Reads the frame back into `frame` before the counts below use it and before it is copied
    // into `frames`.
    readFrame();
    EXPECT_GT(count(84, 20, 108, 44, 0), 20) << "the label's white H (the panel has no red)";
    EXPECT_EQ(count(60, 0, 80, 64, 0), 0) << "nothing between button and label";
    frames.push_back(frame);
  }
  ASSERT_EQ(frames.size(), 2u);
  // The whole frames are compared, not only the probed pixels.
  EXPECT_TRUE(frames[0] == frames[1]) << "the binary twin draws the same pixels";
}

}  // namespace
}  // namespace kitestudio
