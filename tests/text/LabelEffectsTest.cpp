/*
 * Checks how a Label picks its shader program, atlas configuration and effect type from the font
 * kind and the effects switched on, and how its setters defer work. Each test builds labels
 * through the LabelFrameTest fixture, which supplies the temp directory, the DejaVu Sans path and
 * the frame target. The bitmap font is written once per test into that directory and reused.
 * Layout and system-font state are read after getContentSize, which runs the deferred update, so
 * checks on cleanliness come after that call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Texture2D.h"
#include "support/LogCapture.h"
#include "text/FontAtlas.h"
#include "text/Label.h"
#include "text/LabelFixture.h"

using namespace kite;

namespace {

// Shows the deferred-update flags.
class ProbeLabel : public Label {
 public:
  // Built with new because a Label factory would return a plain Label, not this subclass; with no
  // font set it acts as a system-font label.
  static ProbeLabel* make() {
    auto* label = new ProbeLabel();
    label->autorelease();
    return label;
  }
  // Read-only views of the protected flags that setters raise and the next update clears.
  bool contentDirty() const { return _contentDirty; }
  bool systemFontDirty() const { return _systemFontDirty; }
};

class LabelEffectsTest : public test::LabelFrameTest {
 protected:
  // TTF label with the text Hi. distanceField and outline go straight into the TTFConfig, so an
  // outline above 0 asks for an outlined atlas at creation.
  Label* trueType(int size = 24, bool distanceField = false, int outline = 0) {
    TTFConfig config(test::dejaVuSans(), size, GlyphCollection::DYNAMIC, nullptr, distanceField, outline);
    return Label::createWithTTF(config, "Hi");
  }
  Label* bitmap() {
    // The cell font is written on first use only, so later labels in the same test share one .fnt
    // file and its sheet.
    if (fontFile.empty()) fontFile = test::writeBitmapFont(dir);
    return Label::createWithBMFont(fontFile, "AB");
  }
  // Looks programs up by the cache key the label is expected to use, so EXPECT_EQ compares program
  // pointers.
  static GLProgram* program(const char* key) { return GLProgramCache::getInstance()->getGLProgram(key); }
  std::string fontFile;
};

}  // namespace

// The effect decides the program.
TEST_F(LabelEffectsTest, ProgramPerEffect) {
  // Each case builds a label and names the program and effect type it must end with.
  struct Case {
    const char* name;
    std::function<Label*()> make;
    const char* program;
    LabelEffect effect;
  };
  const std::vector<Case> cases = {
      {"TrueType", [&] { return trueType(); }, GLProgram::SHADER_NAME_LABEL_NORMAL, LabelEffect::NORMAL},
      {"distance field", [&] { return trueType(24, true); }, GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL,
       LabelEffect::NORMAL},
      {"outline wins over a distance field", [&] { return trueType(24, true, 2); },
       GLProgram::SHADER_NAME_LABEL_OUTLINE, LabelEffect::OUTLINE},
      {"glow switches to a distance field",
       [&] {
         Label* l = trueType();
         // Glow on a coverage TTF label switches it to distance-field glyphs, as the expected
         // program shows.
         l->enableGlow(Color4B::GREEN);
         return l;
       },
       GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW, LabelEffect::GLOW},
      {"glow then disabled",
       [&] {
         Label* l = trueType();
         l->enableGlow(Color4B::GREEN);
         // Disabling the glow returns the effect to NORMAL but keeps the distance-field atlas, so
         // the program is the distance-field normal one, not the plain one.
         l->disableEffect(LabelEffect::GLOW);
         return l;
       },
       GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL, LabelEffect::NORMAL},
      {"outline enabled later",
       [&] {
         Label* l = trueType();
         l->enableOutline(Color4B::RED, 2);
         return l;
       },
       GLProgram::SHADER_NAME_LABEL_OUTLINE, LabelEffect::OUTLINE},
      {"outline disabled",
       [&] {
         Label* l = trueType(24, false, 2);
         // The outline comes from the config and is then removed, so the label returns to the
         // plain TTF program.
         l->disableEffect(LabelEffect::OUTLINE);
         return l;
       },
       GLProgram::SHADER_NAME_LABEL_NORMAL, LabelEffect::NORMAL},
      {"bitmap font", [&] { return bitmap(); }, GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP,
       LabelEffect::NORMAL},
      {"bitmap font with a shadow",
       [&] {
         Label* l = bitmap();
         // A shadow moves a bitmap label from the NO_MVP program to the one that takes the
         // model-view-projection matrix.
         l->enableShadow();
         return l;
       },
       GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, LabelEffect::NORMAL},
      {"bitmap font ignores a glow",
       [&] {
         Label* l = bitmap();
         // Glow is a TTF effect; a bitmap label keeps its program and the NORMAL type.
         l->enableGlow(Color4B::GREEN);
         return l;
       },
       GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, LabelEffect::NORMAL},
  };
  for (const Case& c : cases) {
    // Names the case in any failure message raised inside the loop body.
    SCOPED_TRACE(c.name);
    Label* label = c.make();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getGLProgram(), program(c.program));
    EXPECT_EQ(label->getLabelEffectType(), c.effect);
  }
}

// The configuration keeps what the atlas was made with.
TEST_F(LabelEffectsTest, ConfigurationFollowsTheEffect) {
  // Both outline and distance field are requested. The stored config keeps the outline and turns
  // the distance field off, which matches the outline program above.
  Label* outlined = trueType(24, true, 2);
  EXPECT_FALSE(outlined->getTTFConfig().distanceFieldEnabled);
  EXPECT_EQ(outlined->getTTFConfig().outlineSize, 2);

  Label* glowing = trueType();
  // Kept so the test can show that enabling glow builds a new atlas instead of reusing the
  // coverage one.
  FontAtlas* coverage = glowing->getFontAtlas();
  glowing->enableGlow(Color4B::GREEN);
  EXPECT_TRUE(glowing->getTTFConfig().distanceFieldEnabled);
  EXPECT_NE(glowing->getFontAtlas(), coverage);

  // Every effect goes at once.
  Label* all = trueType(24, false, 2);
  all->enableShadow();
  // With no argument every effect is cleared at once: outline, shadow and the effect type.
  all->disableEffect();
  EXPECT_EQ(all->getLabelEffectType(), LabelEffect::NORMAL);
  EXPECT_FALSE(all->isShadowEnabled());
  EXPECT_EQ(all->getTTFConfig().outlineSize, 0);
}

// Setters mark the content dirty only for a change; one update cleans it.
TEST_F(LabelEffectsTest, DeferredUpdates) {
  ProbeLabel* label = ProbeLabel::make();
  label->setString("Hi");
  // Any new string marks the content dirty until the next getContentSize lays it out.
  EXPECT_TRUE(label->contentDirty());
  label->getContentSize();
  EXPECT_FALSE(label->contentDirty());
  // Each setter repeats the value already in place (Hi, left/top, zero box, zero kerning, white
  // text), so none of them may dirty the content.
  const std::vector<std::function<void()>> same = {
      [&] { label->setString("Hi"); },
      [&] { label->setAlignment(TextHAlignment::LEFT, TextVAlignment::TOP); },
      [&] { label->setLineBreakWithoutSpace(false); },
      [&] { label->setDimensions(0, 0); },
      [&] { label->setAdditionalKerning(0); },
      [&] { label->setTextColor(Color4B::WHITE); },
  };
  for (const auto& set : same) {
    set();
    EXPECT_FALSE(label->contentDirty());
  }
  label->setTextColor(Color4B::RED);  // a system-font label redraws for it
  EXPECT_TRUE(label->contentDirty());
  // Helvetica is already the system font name, so nothing changes; the size set next differs and
  // does raise the flag.
  label->setSystemFontName("Helvetica");
  EXPECT_FALSE(label->systemFontDirty());
  label->setSystemFontSize(20);
  EXPECT_TRUE(label->systemFontDirty());
  label->getContentSize();
  EXPECT_FALSE(label->systemFontDirty());

  // A font definition's alignments are taken without a redraw.
  FontDefinition definition = label->getFontDefinition();
  // Only the horizontal alignment differs from the label's own definition, and it is applied
  // without a content redraw.
  definition._alignment = TextHAlignment::RIGHT;
  label->setFontDefinition(definition);
  EXPECT_FALSE(label->contentDirty());
  EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::RIGHT);
}

// System font sizes of any number (a file's, a script's) give a whole-number definition.
TEST_F(LabelEffectsTest, SystemFontSizesOfAnyNumber) {
  Label* label = Label::create();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float size;
    int want;
  } cases[] = {{2147483648.0f, 2147483647}, {inf, 2147483647}, {-inf, -2147483647 - 1}, {std::nanf(""), 0}, {12.5f, 12}};
  for (const auto& c : cases) {
    label->setSystemFontSize(c.size);
    EXPECT_EQ(label->getFontDefinition()._fontSize, c.want) << c.size;
  }
}

// A failed font setup leaves an empty system-font label.
TEST_F(LabelEffectsTest, FailedSetupResets) {
  // Both factories return null, not a half-built label, when the font file is missing.
  EXPECT_EQ(Label::createWithTTF("x", dir.path() + "missing.ttf", 12), nullptr);
  EXPECT_EQ(Label::createWithBMFont(dir.path() + "missing.fnt", "x"), nullptr);
  Label* label = trueType();
  label->setString("Hi");
  // A failed switch to a bitmap font does not keep the TTF setup. The label falls back to a
  // system-font string texture with no atlas, empty text and Helvetica at 12.
  EXPECT_FALSE(label->setBMFontFilePath(dir.path() + "missing.fnt"));
  EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
  EXPECT_EQ(label->getFontAtlas(), nullptr);
  EXPECT_EQ(label->getString(), "");
  EXPECT_EQ(label->getSystemFontName(), "Helvetica");
  EXPECT_FLOAT_EQ(label->getSystemFontSize(), 12);
}

// The description ends with the text, after the closing bracket.
TEST_F(LabelEffectsTest, Description) {
  Label* label = Label::create();
  label->setTag(5);
  label->setString("Hi");
  // The text follows the closing '>', and the Label field inside the brackets stays empty.
  EXPECT_EQ(label->getDescription(), "<Label | Tag = 5, Label = >Hi");
}

// A system-font shadow ignores the blur radius, and is drawn under the text.
TEST_F(LabelEffectsTest, SystemFontShadowIgnoresBlur) {
  std::vector<uint8_t> frames[2];
  // The same label is drawn with blur 0 and with blur 10; blur ? 1 : 0 stores each frame in its
  // own slot.
  for (int blur : {0, 10}) {
    Label* label = Label::createWithSystemFont("Hi", "DejaVu Sans", 24);
    label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    label->setPosition(10, 20);
    label->setTextColor(Color4B::RED);
    // A blue shadow sits 3 right and 3 down from the red text, so both channels show in the frame.
    label->enableShadow(Color4B(0, 0, 255, 255), Size(3, -3), blur);
    drawFrame(label);
    EXPECT_NE(label->getShadowSprite(), nullptr);
    readFrame();
    frames[blur ? 1 : 0] = frame;
  }
  // Identical pixels show the blur radius changed nothing.
  EXPECT_EQ(frames[0], frames[1]);
  EXPECT_GT(countAll(2), 20);  // shadow shows below and right of the red glyphs
  EXPECT_GT(countAll(0), 20);
}

// A system-font definition round-trips through a label.
TEST_F(LabelEffectsTest, FontDefinitionRoundTrip) {
  FontDefinition definition;
  definition._fontName = "DejaVu Sans";
  definition._fontSize = 18;
  definition._alignment = TextHAlignment::RIGHT;
  definition._dimensions = Size(80, 30);
  definition._fontFillColor = Color3B(10, 20, 30);
  definition._stroke._strokeEnabled = true;
  definition._stroke._strokeColor = Color3B(200, 100, 50);
  definition._stroke._strokeSize = 2;
  Label* label = Label::create();
  label->setFontDefinition(definition);
  // Every field set above must come back unchanged, the stroke included.
  const FontDefinition back = label->getFontDefinition();
  EXPECT_EQ(back._fontName, "DejaVu Sans");
  EXPECT_EQ(back._fontSize, 18);
  EXPECT_EQ(back._alignment, TextHAlignment::RIGHT);
  EXPECT_TRUE(test::sizeIs(back._dimensions, 80, 30));
  EXPECT_EQ(back._fontFillColor, Color3B(10, 20, 30));
  EXPECT_TRUE(back._stroke._strokeEnabled);
  EXPECT_EQ(back._stroke._strokeColor, Color3B(200, 100, 50));
  EXPECT_FLOAT_EQ(back._stroke._strokeSize, 2);
}

// Text that is not UTF-8 keeps the letters of the text before it.
TEST_F(LabelEffectsTest, InvalidUtf8KeepsTheLetters) {
  Label* label = bitmap();
  label->getContentSize();
  // Bytes 0xFF 0xFE are not valid UTF-8. The string is stored as given, but the letters and layout
  // of AB remain.
  label->setString("\xFF\xFE");
  EXPECT_EQ(label->getString(), "\xFF\xFE");
  EXPECT_EQ(label->getStringLength(), 2);
  // 22 x 16 is still AB: B starts at 12 - 2 = 10 after the kerning and is 12 wide.
  EXPECT_TRUE(test::sizeIs(label->getContentSize(), 22, 16));
  ASSERT_NE(label->getLetter(1), nullptr);
}
