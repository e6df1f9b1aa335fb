#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <string>
#include <utility>
#include <vector>

#include "FtfFontBuilder.h"
#include "app/Director.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "text/FontFreeType.h"
#include "text/ftf/FtfModule.h"

using namespace kite;
using namespace kite::test;

namespace {

using Points = std::vector<std::pair<long, long>>;

// The 512-unit square every glyph test starts from: flags on-curve.
const std::vector<std::pair<int, int>> kSquare = {{0, 0}, {512, 0}, {512, 512}, {0, 512}};
const std::vector<uint8_t> kOnCurve4 = {1, 1, 1, 1};
// At 16 ppem, G = 1024, ascender 800 of 1024: 26.6 x = unit x, y = 832 - unit y.
Points squareAt16(long dx = 0, long dy = 0) {
  return {{0 + dx, 832 + dy}, {512 + dx, 832 + dy}, {512 + dx, 320 + dy}, {0 + dx, 320 + dy}};
}

class FtfFace {
 public:
  FtfFace() { FT_Init_FreeType(&_library); }
  ~FtfFace() {
    if (_face) FT_Done_Face(_face);
    FT_Done_FreeType(_library);
  }
  // The face's set-up result (FreeType's open errors fail the test).
  FT_Error open(const FtfTestFont& font, bool takeGenericSlot = false) {
    return openBytes(font.build(), takeGenericSlot);
  }
  FT_Error openBytes(std::vector<uint8_t> bytes, bool takeGenericSlot = false) {
    _bytes = std::move(bytes);
    EXPECT_EQ(FT_New_Memory_Face(_library, _bytes.data(), static_cast<FT_Long>(_bytes.size()), 0, &_face), 0);
    if (!_face) return -1;
    if (takeGenericSlot) {
      _face->generic.data = this;
      _face->generic.finalizer = [](void* object) { static_cast<FT_Face>(object)->generic.finalizer = nullptr; };
    }
    return ftf_load_face(_face);
  }
  FT_Error setPpem(int ppem) { return ftf_set_char_size(_face, ppem * 64, ppem * 64, 72, 72); }
  FT_Error load(FT_UInt glyph, FT_Int32 flags = FT_LOAD_DEFAULT) {
    return ftf_load_glyph(_face, glyph, flags, loader);
  }
  Points points() const {
    Points out;
    for (const FT_Vector& v : loader.points) out.emplace_back(v.x, v.y);
    return out;
  }
  std::vector<int> tags() const { return std::vector<int>(loader.tags.begin(), loader.tags.end()); }
  std::vector<int> contours() const { return std::vector<int>(loader.contours.begin(), loader.contours.end()); }
  FT_Face face() const { return _face; }
  const std::vector<uint8_t>& bytes() const { return _bytes; }

  FtfLoader loader;

 private:
  FT_Library _library = nullptr;
  FT_Face _face = nullptr;
  std::vector<uint8_t> _bytes;
};

// Glyph 0 empty, glyph 1 the square, then the given glyphs.
FtfTestFont squareFont(std::vector<std::vector<uint8_t>> more = {}) {
  FtfTestFont font;
  font.glyphs = {{}, ftfPart(false, 0, kSquare, kOnCurve4)};
  for (auto& g : more) font.glyphs.push_back(std::move(g));
  font.cmap = {{'A', 1}};
  return font;
}

// A glyph, the outline it gives at 16 ppem and its tags (when given: then
// also one contour).
struct GlyphCase {
  const char* name;
  std::vector<uint8_t> glyph;
  Points expected;
  std::vector<int> tags = {};
};

// Loads each case as glyph 2, 3, ... of the square font.
void expectGlyphs(const std::vector<GlyphCase>& cases) {
  std::vector<std::vector<uint8_t>> glyphs;
  for (const GlyphCase& c : cases) glyphs.push_back(c.glyph);
  FtfFace f;
  ASSERT_EQ(f.open(squareFont(glyphs)), 0);
  ASSERT_EQ(f.setPpem(16), 0);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    ASSERT_EQ(f.load(static_cast<FT_UInt>(2 + i)), 0);
    EXPECT_EQ(f.points(), cases[i].expected);
    if (cases[i].tags.empty()) continue;
    EXPECT_EQ(f.tags(), cases[i].tags);
    EXPECT_EQ(f.contours(), std::vector<int>({static_cast<int>(cases[i].tags.size()) - 1}));
  }
}

}  // namespace

// Absolute points, curve tags, contour breaks and phantom points, exactly.
TEST(FtfModuleTest, SimplePartDecodesExactly) {
  FtfTestFont font = squareFont(
      {ftfPart(false, 0, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {200, 0}, {300, 0}, {300, 100}},
               {1, 1, 1, 0x81, 1, 0, 2})});
  FtfFace f;
  ASSERT_EQ(f.open(font), 0);
  ASSERT_NE(ftf_face_state(f.face()), nullptr);
  EXPECT_TRUE(f.face()->face_flags & KT_FTF_FACE_FLAG);
  ASSERT_EQ(f.setPpem(16), 0);
  EXPECT_EQ(f.face()->size->metrics.ascender, 832);

  ASSERT_EQ(f.load(1), 0);
  EXPECT_EQ(f.points(), squareAt16());
  EXPECT_EQ(f.tags(), std::vector<int>({1, 1, 1, 1}));
  EXPECT_EQ(f.contours(), std::vector<int>({3}));
  EXPECT_EQ(f.loader.contourCount, -2);
  // Advance 600 units at 16 ppem of 1024; vertical advance = ascender - descender.
  EXPECT_EQ(f.loader.pp1.x, 0);
  EXPECT_EQ(f.loader.pp2.x, 600);
  EXPECT_EQ(f.loader.pp2.y, 0);
  EXPECT_EQ(f.loader.pp3.y, 0);
  EXPECT_EQ(f.loader.pp4.y, -1024);

  ASSERT_EQ(f.load(2), 0);
  EXPECT_EQ(f.points(), Points({{0, 832}, {100, 832}, {100, 732}, {0, 732}, {200, 832}, {300, 832}, {300, 732}}));
  EXPECT_EQ(f.tags(), std::vector<int>({1, 1, 1, 1, 1, 0, 2}));
  EXPECT_EQ(f.contours(), std::vector<int>({3, 6}));

  // An empty glyph: no outline, phantom points still set.
  ASSERT_EQ(f.load(0), 0);
  EXPECT_TRUE(f.loader.points.empty());
  EXPECT_EQ(f.loader.pp2.x, 600);
}

// The header's origin moves every absolute point; 8 ppem halves everything.
TEST(FtfModuleTest, OriginAndPpem) {
  FtfTestFont font = squareFont();
  font.header.xOrigin = 16;
  font.header.yOrigin = -32;
  FtfFace f;
  ASSERT_EQ(f.open(font), 0);
  ASSERT_EQ(f.setPpem(16), 0);
  ASSERT_EQ(f.load(1), 0);
  EXPECT_EQ(f.points(), squareAt16(16, 32));
  ASSERT_EQ(f.setPpem(8), 0);
  ASSERT_EQ(f.load(1), 0);
  // Ascender 400 at 8 ppem rounds up to 448; x and y origin halve.
  EXPECT_EQ(f.points(), Points({{8, 464}, {264, 464}, {264, 208}, {8, 208}}));
  EXPECT_EQ(f.loader.pp2.x, 300);
}

// References: transforms, composition, several records, the more-records bit.
TEST(FtfModuleTest, References) {
  const Points square = squareAt16();
  expectGlyphs({
      {"mask 0 reproduces", ftfReference(false, 1, 1, 0), square},
      {"k = 0 names glyph 0", ftfReference(false, 0, 0, 0), {}},
      {"two-byte id", ftfReference(false, 1, 2, 0), square},
      {"dx, dy", ftfReference(false, 1, 1, 0x30, {100, 50}), squareAt16(100, -50)},
      {"m0 doubles x", ftfReference(false, 1, 1, 0x01, {128}),
       {{0, 832}, {1024, 832}, {1024, 320}, {0, 320}}},
      {"m2 shears x by y", ftfReference(false, 1, 1, 0x04, {64}),
       {{0, 832}, {512, 832}, {1024, 320}, {512, 320}}},
      {"inner transform applies first", ftfReference(false, 6, 1, 0x10, {10}),
       {{10, 832}, {1034, 832}, {1034, 320}, {10, 320}}},
      {"outer scale doubles the inner shift", ftfReference(false, 5, 1, 0x01, {128}),
       {{200, 782}, {1224, 782}, {1224, 270}, {200, 270}}},
      {"part then reference", [] {
         auto g = ftfPart(true, 0, {{0, 0}, {10, 0}, {10, 10}}, {1, 1, 1});
         auto r = ftfReference(false, 1, 1, 0);
         g.insert(g.end(), r.begin(), r.end());
         return g;
       }(),
       {{0, 832}, {10, 832}, {10, 822}, {0, 832}, {512, 832}, {512, 320}, {0, 320}}},
      {"bit 6 clear ends the glyph", [] {
         auto g = ftfReference(false, 1, 1, 0);
         auto extra = ftfPart(false, 0, kSquare, kOnCurve4);
         g.insert(g.end(), extra.begin(), extra.end());
         return g;
       }(),
       square},
  });
}

// Modification entries: reverse toggles, part transforms and the point edits.
TEST(FtfModuleTest, ModificationEntries) {
  struct Case {
    const char* name;
    std::vector<uint8_t> mods;
    Points expected;
    std::vector<int> tags;
  };
  const std::vector<int> on = {1, 1, 1, 1};
  const std::vector<Case> cases = {
      {"reverse", {0x00, 0x10}, {{0, 320}, {512, 320}, {512, 832}, {0, 832}}, on},
      {"reverse twice", {0x80, 0x10, 0x00, 0x10}, squareAt16(), on},
      {"part index past the list is skipped", {0x05, 0x10}, squareAt16(), on},
      {"kind 2 scales x", {0x00, 0x40, 0x00, 0x80}, {{0, 832}, {1024, 832}, {1024, 320}, {0, 320}}, on},
      {"kind 4 moves x", {0x00, 0x80, 0x00, 0x20}, squareAt16(32), on},
      {"kind 7 mask values", {0x00, 0xE0, 0x30, 0x00, 0x08, 0x00, 0x10}, squareAt16(8, -16), on},
      {"replace by neighbour", {0x00, 0x01, 0x02}, {{0, 832}, {512, 832}, {512, 832}, {0, 320}}, on},
      {"replace first by next", {0x00, 0x01, 0x00}, {{512, 832}, {512, 832}, {512, 320}, {0, 320}}, on},
      {"set flag", {0x00, 0x01, 0x41}, squareAt16(), {1, 0, 1, 1}},
      {"move dx dy", {0x00, 0x01, 0x82, 0x00, 0x05, 0x00, 0x07},
       {{0, 832}, {512, 832}, {517, 313}, {0, 320}}, on},
      {"move dx only", {0x00, 0x01, 0x92, 0x00, 0x05}, {{0, 832}, {512, 832}, {517, 320}, {0, 320}}, on},
      {"move dy only", {0x00, 0x01, 0xA2, 0x00, 0x05}, {{0, 832}, {512, 832}, {512, 315}, {0, 320}}, on},
      {"move both by one value", {0x00, 0x01, 0xB2, 0xFF, 0xFB},
       {{0, 832}, {512, 832}, {507, 325}, {0, 320}}, on},
      {"insert after point 1", {0x00, 0x01, 0xC1, 0x01, 0x00, 0x00, 0x80},
       {{0, 832}, {512, 832}, {256, 704}, {512, 320}, {0, 320}}, {1, 1, 0, 1, 1}},
      {"insert with flag", {0x00, 0x01, 0xD3, 0x00, 0x00, 0x00, 0x00},
       {{0, 832}, {512, 832}, {512, 320}, {0, 320}, {0, 832}}, {1, 1, 1, 1, 1}},
      {"two-byte point index", {0x00, 0x09, 0x02, 0x00}, {{0, 832}, {512, 832}, {512, 832}, {0, 320}}, on},
      {"index past the part does nothing", {0x00, 0x01, 0x8F, 0x00, 0x05, 0x00, 0x05}, squareAt16(), on},
  };
  std::vector<GlyphCase> glyphs;
  for (const Case& c : cases)
    glyphs.push_back({c.name, ftfReference(false, 1, 1, 0x80, {}, c.mods), c.expected, c.tags});
  expectGlyphs(glyphs);
}

// Anchored parts: anchors are placed, offsets scaled by the part's scale only;
// a part of scale 0 emits nothing.
TEST(FtfModuleTest, AnchoredParts) {
  const auto anchored = ftfPart(false, 1, {{256, 256}, {0, 0}, {100, 0}, {0, 100}}, {0, 1, 1, 1}, {0, 0, 0});
  FtfFace f;
  ASSERT_EQ(f.open(squareFont({anchored, ftfReference(false, 2, 1, 0x01, {128}),
                               ftfReference(false, 2, 1, 0x40, {128}),
                               ftfReference(false, 2, 1, 0x80, {}, {0x00, 0xC0, 0x00, 0x00}),
                               ftfReference(false, 2, 1, 0x80, {}, {0x00, 0x01, 0xC2, 0x00, 0x00, 0x00, 0x00})})),
            0);
  ASSERT_EQ(f.setPpem(16), 0);
  ASSERT_EQ(f.load(2), 0);
  EXPECT_EQ(f.points(), Points({{256, 576}, {356, 576}, {256, 476}}));
  ASSERT_EQ(f.load(3), 0);  // m0 = 2 moves the anchor, not the offsets
  EXPECT_EQ(f.points(), Points({{512, 576}, {612, 576}, {512, 476}}));
  ASSERT_EQ(f.load(4), 0);  // scale = 2 doubles the offsets
  EXPECT_EQ(f.points(), Points({{256, 576}, {456, 576}, {256, 376}}));
  ASSERT_EQ(f.load(5), 0);  // kind 6 with scale 0
  EXPECT_TRUE(f.loader.points.empty());
  EXPECT_TRUE(f.loader.contours.empty());
  ASSERT_EQ(f.load(6), 0);  // an inserted offset takes the next point's anchor
  EXPECT_EQ(f.points(), Points({{256, 576}, {356, 576}, {256, 576}, {256, 476}}));
}

// The grid-fitting rule, one mode byte per axis.
TEST(FtfModuleTest, PointGridFitRule) {
  struct Case {
    bool absolute;
    FT_Byte xMode, yMode, flags;
    FT_Vector expected;
  };
  // Input point (75, 565) in 26.6.
  const Case cases[] = {
      {true, 0x00, 0x00, 3, {75, 565}},    // no fitting
      {true, 0x30, 0x05, 3, {64, 544}},    // x rounds, y centres
      {true, 0x30, 0x05, 0, {75, 565}},    // flag bits off
      {true, 0x30, 0x05, 1, {64, 565}},    // x only
      {true, 0x10, 0x01, 3, {75, 565}},    // field not enabled
      {true, 0x28, 0x06, 3, {96, 576}},    // x centres, y rounds
      {true, 0x80, 0x80, 0, {96, 544}},    // class 2 centres regardless
      {false, 0x80, 0x80, 0, {96, 544}},
      {true, 0x40, 0x40, 0, {96, 544}},    // class 1 centres absolute points
      {false, 0x40, 0x40, 0, {75, 565}},   // ... but not offsets
      {false, 0x70, 0x45, 3, {64, 544}},   // offsets fall back to the fields
  };
  for (const Case& c : cases) {
    FT_Vector p = {75, 565};
    ftf_point_grid_fit(c.absolute, c.xMode, c.yMode, c.flags, p);
    EXPECT_EQ(p.x, c.expected.x) << int(c.xMode) << " " << c.absolute;
    EXPECT_EQ(p.y, c.expected.y) << int(c.yMode) << " " << c.absolute;
  }
  FT_Vector negative = {-150, -150};
  ftf_point_grid_fit(false, 0x28, 0x06, 3, negative);
  EXPECT_EQ(negative.x, -160);
  EXPECT_EQ(negative.y, -128);
}

// Mode table lookup with clamping and the per-glyph overrides.
TEST(FtfModuleTest, ModesAndOverrides) {
  FtfTestFont font = squareFont({{}, {}});
  font.header.lo = 5;
  font.header.hi = 7;
  font.header.modes = {0x11, 0x22, 0x33};
  font.header.firstOverride = 2;
  font.header.overrides = {0x45, 0x85, 0xC5};
  FtfFace f;
  ASSERT_EQ(f.open(font), 0);
  const FtfFaceState& state = *ftf_face_state(f.face());
  struct Case {
    FT_UInt glyph, xp, yp;
    FT_Byte x, y;
  };
  const Case cases[] = {
      {1, 2, 9, 0x11, 0x33},  // clamped to lo and hi
      {1, 6, 6, 0x22, 0x22},
      {2, 5, 7, 0x28, 0x00},  // bit 6, xp <= 5
      {2, 6, 5, 0x22, 0x11},  // xp above: the table's
      {3, 7, 5, 0x00, 0x05},  // bit 7, yp <= 5
      {3, 5, 6, 0x11, 0x22},
      {4, 5, 6, 0x11, 0x22},  // both bits: bit 7 decides
      {4, 6, 5, 0x00, 0x05},
  };
  for (const Case& c : cases) {
    FT_Byte x = 0xFF, y = 0xFF;
    ftf_glyph_modes(state, c.glyph, c.xp, c.yp, x, y);
    EXPECT_EQ(x, c.x) << c.glyph << " at " << c.xp << "x" << c.yp;
    EXPECT_EQ(y, c.y) << c.glyph << " at " << c.xp << "x" << c.yp;
  }
}

// Grid fitting in a load: anchors and their offsets; parts without anchors
// and no-scale loads are never fitted.
TEST(FtfModuleTest, GridFittingInLoads) {
  const auto anchored = ftfPart(false, 1, {{100, 100}, {0, 0}, {200, 0}, {0, 200}}, {3, 1, 1, 1}, {0, 0, 0});
  const auto xOnly = ftfPart(false, 1, {{100, 100}, {0, 0}, {200, 0}, {0, 200}}, {1, 1, 1, 1}, {0, 0, 0});
  FtfTestFont font = squareFont({anchored, xOnly});
  font.header.lo = 12;
  font.header.hi = 16;
  font.header.modes = {0x35, 0x80, 0x80, 0x80, 0x80};
  font.header.firstOverride = 3;
  font.header.overrides = {0x4C};  // glyph 3 at x ppem <= 12: centre x for flag bit 0 only
  FtfFace f;
  ASSERT_EQ(f.open(font), 0);
  ASSERT_EQ(f.setPpem(12), 0);
  ASSERT_EQ(f.load(2), 0);  // anchor (75, 565) and offsets (0,0) (150,0) (0,-150)
  EXPECT_EQ(f.points(), Points({{64, 576}, {192, 576}, {64, 384}}));
  ASSERT_EQ(f.load(3), 0);  // the override (0x28, 0) centres x (the table would round it)
  EXPECT_EQ(f.points(), Points({{128, 565}, {256, 565}, {128, 415}}));
  ASSERT_EQ(f.setPpem(13), 0);
  ASSERT_EQ(f.load(3), 0);  // past the override's ppem: class 2 centres everything
  EXPECT_EQ(f.points(), Points({{128, 640}, {256, 640}, {128, 448}}));
  ASSERT_EQ(f.load(1), 0);  // class 2 leaves a part without anchors alone
  EXPECT_EQ(f.loader.points[0].x, 0);
  EXPECT_EQ(f.loader.points[0].y, 704);
  // No-scale: font units (16 = 1024 >> 6 ppem, the ascender unrounded), no fitting.
  ASSERT_EQ(f.load(1, FT_LOAD_NO_SCALE), 0);
  EXPECT_EQ(f.points(), Points({{0, 800}, {512, 800}, {512, 288}, {0, 288}}));
  ASSERT_EQ(f.load(2, FT_LOAD_NO_SCALE), 0);
  EXPECT_EQ(f.points(), Points({{100, 700}, {300, 700}, {100, 500}}));
  EXPECT_EQ(f.loader.pp2.x, 600);
}

// Face set-up errors and plain faces.
TEST(FtfModuleTest, FaceSetUpErrors) {
  LogCapture logs;
  {
    FtfTestFont font = squareFont();
    font.header.gridSize = 1000;
    FtfFace f;
    EXPECT_EQ(f.open(font), FT_Err_Invalid_PPem);
    EXPECT_EQ(ftf_face_state(f.face()), nullptr);
  }
  {
    FtfTestFont font = squareFont();
    font.header.version = 0x00020000;
    FtfFace f;
    EXPECT_EQ(f.open(font), FT_Err_Invalid_Version);
  }
  {
    FtfFace f;
    EXPECT_EQ(f.open(squareFont(), true), FT_Err_Too_Many_Extensions);
  }
  {
    FtfTestFont font = squareFont();
    font.header.hi = 12;  // the mode table runs past "FTFH"
    FtfFace f;
    EXPECT_EQ(f.open(font), FT_Err_Invalid_Stream_Operation);
  }
  {
    FtfTestFont font = squareFont();
    font.header.overrides = {1, 2};
    font.rawHeader = font.header.bytes(2);
    font.rawHeader.pop_back();  // one override byte short
    FtfFace f;
    EXPECT_EQ(f.open(font), FT_Err_Invalid_Stream_Operation);
  }
  {
    FtfTestFont font = squareFont();
    font.writeHeader = false;
    FtfFace f;
    EXPECT_EQ(f.open(font), FT_Err_Table_Missing);
  }
  {
    FtfTestFont font = squareFont();
    font.writeGlyphTable = false;
    FtfFace f;
    EXPECT_EQ(f.open(font), FT_Err_Table_Missing);
  }
  {
    // A table directory entry that runs past the file.
    std::vector<uint8_t> bytes = squareFont().build();
    const uint16_t tables = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
    for (size_t r = 12; r < 12 + 16u * tables; r += 16)
      if (std::string(bytes.begin() + r, bytes.begin() + r + 4) == "FTFG") bytes[r + 12] = 0x7F;
    FtfFace f;
    EXPECT_EQ(f.openBytes(bytes), FT_Err_Table_Missing);  // FreeType drops the entry
  }
  {
    FtfTestFont font = squareFont();
    font.header.gridSize = 1 << 15;
    font.header.shift = 15;
    FtfFace f;
    EXPECT_EQ(f.open(font), 0);
  }
  {
    // glyphDataFormat 0: the module leaves the face alone, even with the tables.
    FtfTestFont font = squareFont();
    font.glyphDataFormat = 0;
    font.glyf = {{}, glyfSquare(0, 0, 512, 512)};
    FtfFace f;
    EXPECT_EQ(f.open(font), 0);
    EXPECT_EQ(ftf_face_state(f.face()), nullptr);
    EXPECT_FALSE(f.face()->face_flags & KT_FTF_FACE_FLAG);
    EXPECT_EQ(f.face()->generic.finalizer, nullptr);
  }
  EXPECT_TRUE(logs.contains("0x97"));
}

// Glyph errors: indexes, cut records, the unsafe-input bounds; a failing
// glyph leaves no outline.
TEST(FtfModuleTest, GlyphErrors) {
  LogCapture logs;
  std::vector<std::vector<uint8_t>> glyphs;
  std::vector<std::pair<std::string, FT_Error>> expected;
  auto add = [&](std::string name, std::vector<uint8_t> glyph, FT_Error error) {
    glyphs.push_back(std::move(glyph));
    expected.emplace_back(std::move(name), error);
  };
  const int base = 2;
  add("reference past the glyph count", ftfReference(false, 200, 1, 0), FT_Err_Invalid_Glyph_Index);
  auto cut = ftfPart(false, 0, kSquare, kOnCurve4);
  cut.pop_back();
  add("part cut short", cut, FT_Err_Invalid_Composite);
  add("reference cut short", {0x01}, FT_Err_Invalid_Composite);
  add("mods cut short", ftfReference(false, 1, 1, 0x80, {}, {0x80, 0x10}), FT_Err_Invalid_Composite);
  add("more records promised", ftfPart(true, 0, kSquare, kOnCurve4), FT_Err_Invalid_Composite);
  add("anchor index out of range", ftfPart(false, 1, {{0, 0}, {1, 1}}, {0, 1}, {1}), FT_Err_Invalid_Composite);
  // A one-point part and a replace-by-neighbour edit on it.
  const int onePoint = base + static_cast<int>(glyphs.size());
  add("one-point part", ftfPart(false, 0, {{5, 5}}, {1}), FT_Err_Ok);
  add("replace on a one-point part", ftfReference(false, onePoint, 1, 0x80, {}, {0x00, 0x01, 0x00}),
      FT_Err_Invalid_Composite);
  const int self = base + static_cast<int>(glyphs.size());
  add("self reference", ftfReference(false, self, 1, 0), FT_Err_Invalid_Composite);
  // A chain: each glyph references the next; the last is the square.
  const int chainStart = base + static_cast<int>(glyphs.size());
  for (int i = 0; i < 17; ++i) add("chain", ftfReference(false, chainStart + i + 1, 1, 0), FT_Err_Ok);
  add("chain end", ftfReference(false, 1, 1, 0), FT_Err_Ok);
  // Fan-out: each level references the next one 64 times.
  const int fanStart = base + static_cast<int>(glyphs.size());
  for (int level = 0; level < 8; ++level) {
    std::vector<uint8_t> g;
    for (int r = 0; r < 64; ++r) {
      auto ref = ftfReference(r < 63, fanStart + level + 1, 2, 0);
      g.insert(g.end(), ref.begin(), ref.end());
    }
    add("fan-out", g, FT_Err_Invalid_Composite);
  }
  add("fan-out end", ftfPart(false, 0, {{0, 0}}, {1}), FT_Err_Ok);
  add("past the header's count", ftfPart(false, 0, kSquare, kOnCurve4), FT_Err_Invalid_Glyph_Index);

  FtfTestFont font = squareFont(glyphs);
  font.header.glyphCount = static_cast<uint32_t>(base + glyphs.size() - 1);
  FtfFace f;
  ASSERT_EQ(f.open(font), 0);
  ASSERT_EQ(f.setPpem(16), 0);
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const std::string& name = expected[i].first;
    FT_Error want = expected[i].second;
    SCOPED_TRACE(name + " " + std::to_string(i));
    if (name == "fan-out" && i != static_cast<size_t>(fanStart - base)) continue;  // the first level
    if (name == "chain") {
      // Starting k links from the end: 17 references reach the square only
      // through 17 levels, one too many.
      const int links = 18 - static_cast<int>(i - (chainStart - base));
      want = links > KT_FTF_MAX_REFERENCE_DEPTH ? FT_Err_Invalid_Composite : FT_Err_Ok;
    }
    EXPECT_EQ(f.load(static_cast<FT_UInt>(base + i)), want);
    if (want) {
      EXPECT_TRUE(f.loader.points.empty());
    }
  }
  EXPECT_EQ(f.load(static_cast<FT_UInt>(base + glyphs.size())), FT_Err_Invalid_Argument);
  EXPECT_TRUE(logs.contains("fails with error 0x15"));

  // A failing load leaves an empty outline in the glyph slot.
  ASSERT_EQ(ftf_load_slot_glyph(f.face(), 1, FT_LOAD_DEFAULT), 0);
  EXPECT_EQ(f.face()->glyph->outline.n_points, 4);
  EXPECT_EQ(ftf_load_slot_glyph(f.face(), base + 1, FT_LOAD_DEFAULT), FT_Err_Invalid_Composite);
  EXPECT_EQ(f.face()->glyph->outline.n_points, 0);
}

// An outline past FreeType's point limit fails as the glyph loader would.
TEST(FtfModuleTest, TooManyPoints) {
  const std::vector<std::pair<int, int>> many(20000, {0, 0});
  auto twice = ftfReference(true, 2, 1, 0);
  const auto again = ftfReference(false, 2, 1, 0);
  twice.insert(twice.end(), again.begin(), again.end());
  FtfFace f;
  LogCapture logs;
  ASSERT_EQ(f.open(squareFont({ftfPart(false, 0, many, std::vector<uint8_t>(many.size(), 1)), twice})), 0);
  ASSERT_EQ(f.setPpem(16), 0);
  ASSERT_EQ(f.load(2), 0);
  EXPECT_EQ(f.loader.points.size(), 20000u);
  EXPECT_EQ(f.load(3), FT_Err_Array_Too_Large);
  EXPECT_TRUE(f.loader.points.empty());
}

// 'loca' entries are checked against "FTFG" as the driver checks 'glyf';
// short offsets work too.
TEST(FtfModuleTest, LocationsAreCheckedAgainstTheGlyphTable) {
  FtfTestFont font = squareFont();
  font.indexToLocFormat = 0;
  FtfFace shortLoca;
  ASSERT_EQ(shortLoca.open(font), 0);
  ASSERT_EQ(shortLoca.setPpem(16), 0);
  ASSERT_EQ(shortLoca.load(1), 0);
  EXPECT_EQ(shortLoca.points(), squareAt16());

  FtfFace f;
  ASSERT_EQ(f.open(squareFont({ftfReference(false, 1, 1, 0)})), 0);
  FtfFaceState& state = *ftf_face_state(f.face());
  ASSERT_EQ(state.glyphTable.size(), 27u);  // a 24-byte part and a 3-byte reference
  FT_ULong length = 0;
  EXPECT_EQ(ftf_get_location(state, 2, &length), 24u);
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(ftf_get_location(state, 9, &length), 0u);  // no entry
  EXPECT_EQ(length, 0u);
  auto setEntry = [&](int i, uint32_t v) {
    for (int b = 0; b < 4; ++b) state.loca[4 * i + b] = static_cast<FT_Byte>(v >> (24 - 8 * b));
  };
  setEntry(3, 1000);  // the last glyph's end is cut to the table's end
  EXPECT_EQ(ftf_get_location(state, 2, &length), 24u);
  EXPECT_EQ(length, 3u);
  setEntry(2, 1000);  // glyph 1 ends and glyph 2 starts past the table: both empty
  EXPECT_EQ(ftf_get_location(state, 1, &length), 0u);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(ftf_get_location(state, 2, &length), 0u);
  EXPECT_EQ(length, 0u);
  ASSERT_EQ(f.setPpem(16), 0);
  ASSERT_EQ(f.load(1), 0);
  EXPECT_TRUE(f.loader.points.empty());
}

// The glyph slot: FreeType renders the module's outline; metrics in pixels.
TEST(FtfModuleTest, SlotRendersTheOutline) {
  FtfFace f;
  ASSERT_EQ(f.open(squareFont()), 0);
  ASSERT_EQ(f.setPpem(16), 0);
  EXPECT_EQ(f.face()->size->metrics.height, 1024);
  ASSERT_EQ(ftf_load_char(f.face(), 'A', FT_LOAD_RENDER), 0);
  FT_GlyphSlot slot = f.face()->glyph;
  EXPECT_EQ(slot->format, FT_GLYPH_FORMAT_BITMAP);
  EXPECT_EQ(slot->bitmap.width, 8u);
  EXPECT_EQ(slot->bitmap.rows, 8u);
  EXPECT_EQ(slot->bitmap_left, 0);
  EXPECT_EQ(slot->bitmap_top, 13);
  for (unsigned y = 0; y < slot->bitmap.rows; ++y)
    for (unsigned x = 0; x < slot->bitmap.width; ++x)
      ASSERT_EQ(slot->bitmap.buffer[y * slot->bitmap.pitch + x], 255) << x << "," << y;
  EXPECT_EQ(slot->advance.x, 576);  // 600 rounded to whole pixels
  EXPECT_EQ(slot->metrics.horiBearingY, 832);

  ASSERT_EQ(ftf_load_char(f.face(), 'A', FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING), 0);
  EXPECT_EQ(slot->format, FT_GLYPH_FORMAT_OUTLINE);
  EXPECT_EQ(slot->advance.x, 600);
  EXPECT_EQ(FT_Outline_Check(&slot->outline), 0);
  ASSERT_EQ(slot->outline.n_points, 4);
  EXPECT_EQ(slot->outline.points[2].x, 512);
  EXPECT_EQ(slot->outline.points[2].y, 320);
  // An unmapped character is glyph 0, empty.
  ASSERT_EQ(ftf_load_char(f.face(), 'Z', FT_LOAD_RENDER), 0);
  EXPECT_EQ(slot->bitmap.width, 0u);
}

// The engine's FreeType font draws module faces through the module, and
// plain faces as before.
TEST(FtfModuleTest, FontFreeTypeUsesTheModule) {
  Director::getInstance()->setContentScaleFactor(1.0f);
  TempDir dir;
  FtfTestFont plain = squareFont();
  plain.glyphDataFormat = 0;
  plain.glyf = {{}, glyfSquare(0, 320, 512, 832)};  // where the module puts its square
  const auto compactBytes = squareFont().build(), plainBytes = plain.build();
  const std::string paths[2] = {dir.write("compact.ttf", std::string(compactBytes.begin(), compactBytes.end())),
                                dir.write("plain.ttf", std::string(plainBytes.begin(), plainBytes.end()))};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    FontFreeType* font = FontFreeType::create(path, 16, GlyphCollection::DYNAMIC, nullptr);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getFontMaxHeight(), 16);
    EXPECT_EQ(font->getFontAscender(), 13);
    long w = 0, h = 0;
    Rect rect;
    int advance = 0;
    unsigned char* bitmap = font->getGlyphBitmap('A', w, h, rect, advance);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 8);
    EXPECT_EQ(rect.origin.y, -13);
    EXPECT_EQ(advance, 9);
    EXPECT_EQ(bitmap[0], 255);
    EXPECT_EQ(bitmap[63], 255);
    font->release();
  }
  // A module face that fails its set-up is no font.
  FtfTestFont broken = squareFont();
  broken.header.gridSize = 1000;
  const auto brokenBytes = broken.build();
  LogCapture logs;
  EXPECT_EQ(FontFreeType::create(dir.write("broken.ttf", std::string(brokenBytes.begin(), brokenBytes.end())), 16,
                                 GlyphCollection::DYNAMIC, nullptr),
            nullptr);
  EXPECT_TRUE(logs.contains("0x97"));

  // With a stroked border the outline goes through FreeType's glyph copy.
  FontFreeType* outlined = FontFreeType::create(paths[0], 16, GlyphCollection::DYNAMIC, nullptr, false, 1);
  ASSERT_NE(outlined, nullptr);
  FT_BBox box;
  unsigned char* border = outlined->getGlyphBitmapWithOutline('A', box);
  ASSERT_NE(border, nullptr);
  EXPECT_EQ((box.xMax - box.xMin) >> 6, 10);
  free(border);
  outlined->release();
}
