// Whole layouts converted from editor XML into ".ksb" files, loaded by the
// studio loader and drawn headless; pixel probes check what each reader made.
#include <gtest/gtest.h>
#include <png.h>

#include <functional>
#include <string>

#include "editor-support/studio/FlatBuffersSerialize.h"
#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/StudioLoader.h"
#include "support/ClearPool.h"
#include "support/ImageFixtures.h"
#include "text/FontAtlasCache.h"
#include "text/LabelFixture.h"

namespace kitestudio {
namespace {

using kite::test::kBlack;
using kite::test::kBlue;
using kite::test::kGreen;
using kite::test::kRed;
using kite::test::kWhite;
using kite::test::kYellow;
using kite::test::Pixel;
// Fully transparent, so only the red mark of cross.png covers the check box's white background.
constexpr Pixel kClear{0, 0, 0, 0};
constexpr Pixel kMagenta{255, 0, 255, 255};

// Each test writes PNGs into the base fixture's `dir`, converts an editor XML layout to a ".ksb"
// file, loads it through the studio loader, draws it with `drawFrame` and probes pixels, with
// `pixelIs` counting rows from the bottom as the probes show.
class LayoutFrameTest : public kite::test::LabelFrameTest {
 protected:
  // Both reader singletons are destroyed before the base teardown, so the next test gets new
  // instances rather than ones made in this test.
  void TearDown() override {
    kite::StudioLoader::destroyInstance();
    GUIReader::destroyInstance();
    LabelFrameTest::TearDown();
  }
  // A width x height image whose pixel at (x, y), counted from the top left,
  // is `at(x, y)`; the path of the file.
  std::string image(const std::string& name, int width, int height, const std::function<Pixel(int, int)>& at) {
    // Four RGBA bytes per pixel, rows top to bottom; an 8 x 8 image takes 256 bytes.
    kite::test::Bytes rows(static_cast<size_t>(width * height * 4));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const Pixel p = at(x, y);
        // Pixel (x, y) starts at byte (y * width + x) * 4; in an 8-wide image, pixel (2, 1) starts
        // at byte 40.
        for (int i = 0; i < 4; ++i) rows[static_cast<size_t>((y * width + x) * 4 + i)] = p[i];
      }
    const std::string path = dir.path() + name;
    // EXPECT rather than ASSERT: a failed write records a failure but the path is still returned.
    EXPECT_TRUE(kite::test::writeFile(path, kite::test::encodePng(width, height, PNG_COLOR_TYPE_RGBA, 8, rows)));
    return path;
  }
  std::string solid(const std::string& name, const Pixel& colour) {
    return image(name, 8, 8, [&](int, int) { return colour; });
  }
  // The editor layout of a 128 x 64 root holding `children`, converted and
  // written as a ".ksb" file, then loaded by the studio loader.
  kite::Node* load(const std::string& children) {
    // The root has size 128 x 64, the size of the drawn frame, and `children` must be a run of
    // AbstractNodeData elements.
    const std::string xml = "<GameFile><Content ctype=\"GameProjectContent\"><Content>"
                            "<ObjectData Name=\"root\" ctype=\"GameNodeObjectData\"><Size X=\"128\" Y=\"64\"/>"
                            "<Children>" + children + "</Children></ObjectData></Content></Content></GameFile>";
    FlatBuffersSerialize* converter = FlatBuffersSerialize::getInstance();
    flatbuffers::FlatBufferBuilder* builder =
        converter->createFlatBuffersWithXMLContentForSimulator(xml.data(), xml.size(), "screen");
    // A failed conversion returns null, which the tests' ASSERT_NE reports.
    if (!builder) return nullptr;
    const std::string path = dir.path() + "screen.ksb";
    const uint8_t* bytes = builder->GetBufferPointer();
    const bool written = kite::test::writeFile(path, kite::test::Bytes(bytes, bytes + builder->GetSize()));
    // `bytes` points into the builder's own buffer, so the file is written before the converter
    // drops its builder.
    converter->deleteFlatBufferBuilder();
    return written ? kite::StudioLoader::createNode(path) : nullptr;
  }
  // Pixels of the last frame read in the box whose channel is above half.
  int inked(int x0, int y0, int x1, int y1, int channel) const { return count(x0, y0, x1, y1, channel, 128); }
};

// A nine-slice button with an outlined title, a selected check box, a bar at
// 40 % and a slider at 70 %.
TEST_F(LayoutFrameTest, ImageWidgets) {
  const std::string font = kite::test::dejaVuSans();
  // Black 2-pixel border around a blue centre.
  const std::string frame = image("frame.png", 8, 8, [](int x, int y) {
    // The 4 x 4 blue centre, pixels 2 to 5, is exactly the slice that Scale9OriginX/Y 2 and
    // Scale9Width/Height 4 below mark as the stretchable middle.
    return x < 2 || y < 2 || x > 5 || y > 5 ? kBlack : kBlue;
  });
  // A red mark in the middle of a clear image.
  const std::string cross = image("cross.png", 8, 8, [](int x, int y) {
    // The 4 x 4 mark covers pixels 2 to 5; the rest is clear, so the box below shows through.
    return x >= 2 && y >= 2 && x < 6 && y < 6 ? kRed : kClear;
  });
  const std::string box = solid("box.png", kWhite);
  const std::string bar = solid("bar.png", kGreen);
  const std::string track = solid("track.png", kBlue);
  const std::string progress = solid("progress.png", kYellow);
  const std::string ball = solid("ball.png", kRed);
  auto file = [](const char* element, const std::string& path) {
    return "<" + std::string(element) + " Type=\"Normal\" Path=\"" + path + "\"/>";
  };
  kite::Node* root = load(
      "<AbstractNodeData Name=\"button\" ctype=\"ButtonObjectData\" Scale9Enable=\"True\" Scale9OriginX=\"2\""
      " Scale9OriginY=\"2\" Scale9Width=\"4\" Scale9Height=\"4\" ButtonText=\"W\" FontSize=\"16\""
      " OutlineEnabled=\"True\" OutlineSize=\"2\"><Size X=\"56\" Y=\"28\"/><Position X=\"2\" Y=\"34\"/>" +
      file("NormalFileData", frame) + file("FontResource", font) +
      "<TextColor R=\"0\" G=\"255\" B=\"0\"/><OutlineColor A=\"255\" R=\"255\" G=\"0\" B=\"0\"/></AbstractNodeData>"
      "<AbstractNodeData Name=\"box\" ctype=\"CheckBoxObjectData\" CheckedState=\"True\"><Size X=\"16\" Y=\"16\"/>"
      "<Position X=\"64\" Y=\"40\"/>" +
      file("NormalBackFileData", box) + file("NodeNormalFileData", cross) +
      "</AbstractNodeData>"
      "<AbstractNodeData Name=\"bar\" ctype=\"LoadingBarObjectData\" ProgressInfo=\"40\""
      " ProgressType=\"Left_To_Right\"><Size X=\"80\" Y=\"6\"/><Position X=\"2\" Y=\"18\"/>" +
      file("ImageFileData", bar) +
      "</AbstractNodeData>"
      "<AbstractNodeData Name=\"slider\" ctype=\"SliderObjectData\" PercentInfo=\"70\"><Size X=\"80\" Y=\"6\"/>"
      "<Position X=\"2\" Y=\"4\"/>" +
      file("BackGroundData", track) + file("ProgressBarData", progress) + file("BallNormalData", ball) +
      "</AbstractNodeData>");
  ASSERT_NE(root, nullptr);
  drawFrame(root);
  EXPECT_TRUE(pixelIs(3, 35, kBlack)) << "the button's 2-pixel border at its corner";
  // Unsliced, scaling the 8-pixel image to 56 wide turns its 2-pixel border into 14 pixels, so x =
  // 10, 8 pixels right of the button's X of 2, would be black; sliced, the border stays 2 pixels.
  EXPECT_TRUE(pixelIs(10, 42, kBlue)) << "the stretched centre near the border (black if unsliced)";
  EXPECT_TRUE(pixelIs(72, 48, kRed)) << "the check mark in the middle of the selected box";
  EXPECT_TRUE(pixelIs(65, 41, kWhite)) << "the box's background at its corner";
  EXPECT_TRUE(pixelIs(10, 21, kGreen)) << "the bar's filled part";
  // The 80-wide bar starts at X 2, so 40 % fills it up to x = 34 and x = 60 lies in the empty
  // part.
  EXPECT_TRUE(pixelIs(60, 21, kBlack)) << "the bar's empty part past 40 %";
  EXPECT_TRUE(pixelIs(20, 7, kYellow)) << "the slider's progress bar";
  // 70 % of the 80-wide slider is 56 pixels, which puts the ball at 2 + 56 = 58.
  EXPECT_TRUE(pixelIs(58, 7, kRed)) << "the slider's ball at 70 %";
  EXPECT_TRUE(pixelIs(76, 7, kBlue)) << "the slider's bar past the ball";
  // The glyph checks count over a frame read back here, not over single probes.
  readFrame();
  EXPECT_GT(inked(10, 40, 50, 58, 0), 4) << "the title's red outline inside the button";
  EXPECT_GT(inked(10, 40, 50, 58, 1), 4) << "the title's green glyph inside the button";
}

// A gradient panel holding an outlined text, a bitmap-font label, an atlas
// label and a list view of two images.
TEST_F(LayoutFrameTest, TextWidgets) {
  const std::string font = kite::test::dejaVuSans();
  const std::string fnt = kite::test::writeBitmapFont(dir, "cells.fnt");
  // The atlas image is expected as "sheet.png" in the test directory.
  const std::string cells = dir.path() + "sheet.png";
  const std::string red = solid("red.png", kRed);
  const std::string green = solid("green.png", kGreen);
  kite::Node* root = load(
      "<AbstractNodeData Name=\"panel\" ctype=\"PanelObjectData\" ComboBoxIndex=\"2\"><Size X=\"128\" Y=\"64\"/>"
      "<FirstColor R=\"0\" G=\"0\" B=\"0\"/><EndColor R=\"0\" G=\"0\" B=\"200\"/>"
      "<ColorVector ScaleX=\"0\" ScaleY=\"-1\"/><Children>"
      "<AbstractNodeData Name=\"title\" ctype=\"TextObjectData\" LabelText=\"H\" FontSize=\"24\""
      " OutlineEnabled=\"True\" OutlineSize=\"2\"><Position X=\"96\" Y=\"4\"/>"
      "<FontResource Type=\"Normal\" Path=\"" + font + "\"/><OutlineColor A=\"255\" R=\"0\" G=\"255\" B=\"0\"/>"
      "</AbstractNodeData>"
      "<AbstractNodeData Name=\"fnt\" ctype=\"TextBMFontObjectData\" LabelText=\"AB\"><Position X=\"40\" Y=\"40\"/>"
      "<LabelBMFontFile_CNB Type=\"Normal\" Path=\"" + fnt + "\"/></AbstractNodeData>"
      "<AbstractNodeData Name=\"atlas\" ctype=\"TextAtlasObjectData\" LabelText=\"34\" CharWidth=\"16\""
      " CharHeight=\"16\" StartChar=\"0\"><Position X=\"70\" Y=\"40\"/>"
      "<LabelAtlasFileImage_CNB Type=\"Normal\" Path=\"" + cells + "\"/></AbstractNodeData>"
      "<AbstractNodeData Name=\"list\" ctype=\"ListViewObjectData\" DirectionType=\"Vertical\" ItemMargin=\"2\">"
      "<Size X=\"40\" Y=\"30\"/><Position X=\"4\" Y=\"4\"/><Children>"
      "<AbstractNodeData Name=\"red\" ctype=\"ImageViewObjectData\"><Size X=\"40\" Y=\"12\"/>"
      "<FileData Type=\"Normal\" Path=\"" + red + "\"/></AbstractNodeData>"
      "<AbstractNodeData Name=\"green\" ctype=\"ImageViewObjectData\"><Size X=\"40\" Y=\"12\"/>"
      "<FileData Type=\"Normal\" Path=\"" + green + "\"/></AbstractNodeData>"
      "</Children></AbstractNodeData></Children></AbstractNodeData>");
  ASSERT_NE(root, nullptr);
  drawFrame(root);
  // ColorVector ScaleY -1 puts the first colour at the top row y = 63 and the end colour at the
  // bottom row y = 0; 6 is the tolerance per channel.
  EXPECT_TRUE(pixelIs(120, 63, Pixel{0, 0, 0, 255}, 6)) << "the gradient's first colour at the top";
  EXPECT_TRUE(pixelIs(120, 0, Pixel{0, 0, 200, 255}, 6)) << "the gradient's end colour at the bottom";
  EXPECT_TRUE(pixelIs(44, 48, kRed)) << "the bitmap font's red A";
  EXPECT_TRUE(pixelIs(59, 48, kGreen)) << "the bitmap font's green B, kerned against the A";
  // The atlas has 16-pixel cells and StartChar 0, so "3" uses cell 3 and is drawn over x 70 to 86,
  // where x = 78 is probed.
  EXPECT_TRUE(pixelIs(78, 48, kYellow)) << "the atlas label's 3, the fourth cell";
  // The "4" follows at x 86 to 102; the test takes it to be the first cell of the sheet's second
  // row, as the sheet holds four cells per row.
  EXPECT_TRUE(pixelIs(94, 48, kMagenta)) << "the atlas label's 4, first cell of the second row";
  // In the 30-high list from Y 4 (y 4 to 34), the first 12-high image fills y 22 to 34, the
  // 2-pixel margin y 20 to 22 and the second image y 8 to 20.
  EXPECT_TRUE(pixelIs(10, 28, kRed)) << "the list's first image at its top";
  EXPECT_TRUE(pixelIs(10, 14, kGreen)) << "the list's second image below the margin";
  // At y = 21 the gradient has run 42 of its 63 rows from black, so blue is 200 * 42 / 63, about
  // 133.
  EXPECT_TRUE(pixelIs(10, 21, Pixel{0, 0, 133, 255}, 6)) << "the panel's gradient in the margin between the images";
  readFrame();
  // The title at X 96 lies inside the box x 88 to 128, and its green outline is what counts here.
  EXPECT_GT(inked(88, 0, 128, 36, 1), 10) << "the text's green outline";
  EXPECT_GT(inked(88, 0, 128, 36, 0), 10) << "the text's white glyph";
}

}  // namespace
}  // namespace kitestudio
