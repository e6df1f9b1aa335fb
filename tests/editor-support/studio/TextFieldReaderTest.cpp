/*
 * Checks the text-field reader across JSON, binary, editor XML conversion and hand-built
 * flat-buffer tables. TextFieldReaderState takes a snapshot of a field's visible properties
 * through its public getters. SetUp records a fresh field's snapshot as `start`, and `with` copies
 * it and applies one case's edits, so each expected state names only what differs from a new
 * field. TableCases builds its tables with a FlatBufferBuilder and uses a probe subclass to fit
 * the renderer and count the wrapped lines.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <functional>
#include <string>

#include "editor-support/studio/BinaryDoc.h"
#include "editor-support/studio/ConvertedOptions.h"
#include "editor-support/studio/ImageReaderFixtures.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "editor-support/studio/TextFieldReader.h"
#include "text/Label.h"
#include "text/TestFonts.h"
#include "ui/TextField.h"

namespace kitestudio {
namespace {

namespace sc = schema;
using kite::ui::TextField;
using kitestudio::test::createProbe;
using kitestudio::test::withBinary;
using kitestudio::test::withJson;
using kitestudio::test::Converted;
using kitestudio::test::dims;

// What a field shows after loading.
struct TextFieldReaderState {
  std::string placeHolder, text;
  int fontSize;
  std::string fontName;
  bool maxLengthEnabled;
  int maxLength;
  bool passwordEnabled;
  std::string passwordStyle;
  kite::Size touchSize;

  // The getter order matches the member order, because the braces fill the aggregate by position.
  static TextFieldReaderState of(TextField* f) {
    return {f->getPlaceHolder(),    f->getString(),       f->getFontSize(),
            f->getFontName(),       f->isMaxLengthEnabled(), f->getMaxLength(),
            f->isPasswordEnabled(), f->getPasswordStyleText(), f->getTouchSize()};
  }
  // Touch sizes are compared through dims rather than by comparing the float sizes directly.
  bool operator==(const TextFieldReaderState& o) const {
    return placeHolder == o.placeHolder && text == o.text && fontSize == o.fontSize && fontName == o.fontName &&
           maxLengthEnabled == o.maxLengthEnabled && maxLength == o.maxLength && passwordEnabled == o.passwordEnabled &&
           passwordStyle == o.passwordStyle && dims(touchSize) == dims(o.touchSize);
  }
};

// Gives gtest a readable dump of every compared field when a case fails.
void PrintTo(const TextFieldReaderState& s, std::ostream* os) {
  *os << "placeHolder \"" << s.placeHolder << "\" text \"" << s.text << "\" size " << s.fontSize << " font \""
      << s.fontName << "\" max " << s.maxLengthEnabled << "/" << s.maxLength << " password " << s.passwordEnabled
      << " \"" << s.passwordStyle << "\" touch " << s.touchSize.width << "x" << s.touchSize.height;
}

// A field whose renderer can be fitted to its size without drawing.
class TextFieldReaderProbe : public TextField {
 public:
  // Calls the protected adaptRenderers to fit the renderer to the field's content size, then reads
  // how many lines the text took, all without rendering a frame.
  int fittedLines() {
    adaptRenderers();
    return getTextFieldRenderer()->getStringNumLines();
  }
};

class TextFieldReaderTest : public kitestudio::test::ImageReaderTest {
 protected:
  void SetUp() override {
    ImageReaderTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    TextField* fresh = TextField::create();
    // The baseline comes from a real new field, so the expected states follow the widget's own
    // defaults instead of hard-coded ones.
    start = TextFieldReaderState::of(fresh);
  }
  // The fresh field's state with the fields a case changes.
  TextFieldReaderState with(std::function<void(TextFieldReaderState&)> change) const {
    // The change is applied to a copy, so `start` stays the same for later cases.
    TextFieldReaderState s = start;
    change(s);
    return s;
  }
  TextFieldReaderState start;
  TextFieldReader* reader = TextFieldReader::getInstance();
};

// JSON: "Text Tield" and size 20 by default, the limit and the mask only
// when enabled (10 and "*" by default), the touch size only with both keys.
TEST_F(TextFieldReaderTest, JsonPass) {
  const std::string longText = "abcdefghijklmnop";
  // Defaults the JSON pass applies even to "{}": the text "Text Tield", size 20 and an empty font
  // name.
  const auto base = [&](TextFieldReaderState& s) {
    s.text = "Text Tield";
    s.fontSize = 20;
    s.fontName = "";
  };
  struct Case {
    std::string json;
    TextFieldReaderState want;
  } cases[] = {
      {"{}", with(base)},
      {R"({"placeHolder": null, "fontSize": 5000, "fontName": "Nowhere Sans"})", with([&](TextFieldReaderState& s) {
         base(s);
         s.placeHolder = "input words here";
         // A null placeholder gives "input words here". A size of 5000 is not applied, so the
         // field keeps its starting size.
         s.fontSize = start.fontSize;
         s.fontName = "Nowhere Sans";
       })},
      {R"({"maxLength": 5, "text": ")" + longText + R"(", "touchSizeWidth": 30})", with([&](TextFieldReaderState& s) {
         base(s);
         // Without "maxLengthEnable", "maxLength" 5 does not cut the text. "touchSizeWidth" alone
         // leaves the touch size unchanged.
         s.text = longText;
       })},
      {R"({"maxLengthEnable": true, "text": ")" + longText + R"(", "touchSizeWidth": 30, "touchSizeHeight": 20})",
       with([&](TextFieldReaderState& s) {
         base(s);
         // Enabling the limit without a length uses 10, so the 16-character text is cut to its
         // first ten characters, "abcdefghij".
         s.text = "abcdefghij";
         s.maxLengthEnabled = true;
         s.maxLength = 10;
         s.touchSize = kite::Size(30, 20);
       })},
      {R"({"placeHolder": "name", "passwordEnable": true, "passwordStyleText": "#", "maxLength": 5})",
       with([&](TextFieldReaderState& s) {
         base(s);
         s.placeHolder = "name";
         s.passwordEnabled = true;
         // The mask "#" applies because the password is enabled. "maxLength" 5 still has no effect
         // without the enable flag.
         s.passwordStyle = "#";
       })},
      {R"({"passwordEnable": true})", with([&](TextFieldReaderState& s) {
         base(s);
         s.passwordEnabled = true;
         // An enabled password with no style falls back to "*".
         s.passwordStyle = "*";
       })},
  };
  for (const Case& c : cases) {
    TextField* field = withJson(reader, TextField::create(), c.json);
    EXPECT_EQ(TextFieldReaderState::of(field), c.want) << c.json;
  }
}

// Binary: every key applied at once when present ("maxLength" and
// "passwordStyleText" whatever the flags), each touch dimension alone, the
// font name unchanged.
TEST_F(TextFieldReaderTest, BinaryPass) {
  struct Case {
    std::string json;
    TextFieldReaderState want;
  } cases[] = {
      {"{}", start},
      {R"({"maxLength": "5", "passwordStyleText": "#", "touchSizeWidth": "30", "fontName": "Nowhere Sans",
           "fontSize": "0", "placeHolder": "name", "text": "abc"})",
       with([](TextFieldReaderState& s) {
         // The length and mask are set even though their enable flags are absent. A "fontSize" of
         // "0" leaves the size alone, and the width alone gives a touch size of 30 x 0.
         s.maxLength = 5;
         s.passwordStyle = "#";
         s.touchSize = kite::Size(30, 0);
         s.fontName = "Nowhere Sans";
         s.placeHolder = "name";
         s.text = "abc";
       })},
      {R"({"touchSizeHeight": "12", "fontSize": "18", "maxLengthEnable": "1", "passwordEnable": "1"})",
       with([](TextFieldReaderState& s) {
         s.touchSize = kite::Size(0, 12);
         s.fontSize = 18;
         s.maxLengthEnabled = true;
         s.passwordEnabled = true;
       })},
  };
  for (const Case& c : cases) {
    TextField* field = withBinary(reader, TextField::create(), c.json);
    EXPECT_EQ(TextFieldReaderState::of(field), c.want) << c.json;
  }
}

// Editor XML to TextFieldOptions: "Text Field", 20, 10 and "*" by default;
// the font's "Type" is never read.
TEST_F(TextFieldReaderTest, XmlToOptions) {
  // An element with no attributes shows the converter's defaults. The font resource and widget
  // options are still written.
  Converted<sc::TextFieldOptions> bare(reader, "<AbstractNodeData/>");
  const sc::TextFieldOptions* o = bare.table;
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(field::text(o->placeHolder()), "Text Field");
  EXPECT_EQ(field::text(o->text()), "");
  EXPECT_EQ(o->fontSize(), 20);
  EXPECT_EQ(o->maxLength(), 10);
  EXPECT_FALSE(o->maxLengthEnabled());
  EXPECT_EQ(field::text(o->passwordStyleText()), "*");
  ASSERT_NE(o->fontResource(), nullptr);
  ASSERT_NE(o->widgetOptions(), nullptr);

  Converted<sc::TextFieldOptions> full(reader, R"(<AbstractNodeData PlaceHolderText="who" LabelText="me"
      FontName="Serif" FontSize="14" MaxLengthEnable="True" MaxLengthText="4" PasswordEnable="True"
      PasswordStyleText="#" IsCustomSize="True"><FontResource Type="PlistSubImage" Path="f.ttf" Plist="p"/>
      </AbstractNodeData>)");
  o = full.table;
  EXPECT_EQ(field::text(o->placeHolder()), "who");
  EXPECT_EQ(field::text(o->text()), "me");
  EXPECT_EQ(field::text(o->fontName()), "Serif");
  EXPECT_EQ(o->fontSize(), 14);
  EXPECT_TRUE(o->maxLengthEnabled());
  EXPECT_EQ(o->maxLength(), 4);
  EXPECT_TRUE(o->passwordEnabled());
  EXPECT_EQ(field::text(o->passwordStyleText()), "#");
  EXPECT_TRUE(o->isCustomSize());
  // "PlistSubImage" still becomes type 0, and the path is kept as given.
  EXPECT_EQ(o->fontResource()->resourceType(), 0);
  EXPECT_EQ(field::text(o->fontResource()->path()), "f.ttf");
}

// The table path: a limit of 0 when enabled without field 9, the empty mask
// when the style is absent, the font file only when it exists, and the
// editor's size with the text wrapping at any character.
TEST_F(TextFieldReaderTest, TableCases) {
  const std::string& font = kite::test::dejaVuSans();
  // The wrapping check needs a real font file on disk, so the whole test is skipped without one.
  if (font.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
  struct Case {
    std::string fontPath;
    bool limit, password;
    TextFieldReaderState want;
  } cases[] = {
      {"", true, false, with([](TextFieldReaderState& s) {
         s.text = "";
         s.fontName = "Serif";
         s.placeHolder = "";
         s.maxLengthEnabled = true;
         // The limit is enabled but no length is given, so the length is 0 and the 20-character
         // text is cut to "". With no font file, the name stays "Serif".
         s.maxLength = 0;
       })},
      {font, false, true, with([&](TextFieldReaderState& s) {
         s.text = "abcdefghijklmnopqrst";
         s.fontName = font;
         s.placeHolder = "";
         s.passwordEnabled = true;
         // With a real font file, the field's font name becomes that path. The password is enabled
         // with no style, so the mask is empty.
         s.passwordStyle = "";
       })},
      {dir.path() + "gone.ttf", false, false, with([](TextFieldReaderState& s) {
         s.text = "abcdefghijklmnopqrst";
         s.fontName = "Serif";
         // The font file does not exist, so the table's "Serif" name stays in place.
         s.placeHolder = "";
       })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fontPath);
    flatbuffers::FlatBufferBuilder b;
    // The resource uses type 0 and an empty plist, the same form the converter writes for a font
    // file.
    auto resource = sc::CreateResourceData(b, b.CreateString(c.fontPath), b.CreateString(""), 0);
    auto fontName = b.CreateString("Serif");
    auto text = b.CreateString("abcdefghijklmnopqrst");
    sc::FlatSize size(40, 90);
    sc::WidgetOptionsBuilder widget(b);
    // No ignoreSize is added, so the field keeps the editor's custom size of 40 x 90.
    widget.add_size(&size);
    auto widgetOptions = widget.Finish();
    sc::TextFieldOptionsBuilder options(b);
    options.add_widgetOptions(widgetOptions);
    options.add_fontResource(resource);
    options.add_fontName(fontName);
    options.add_fontSize(12);
    options.add_text(text);
    options.add_maxLengthEnabled(c.limit);
    options.add_passwordEnabled(c.password);
    b.Finish(options.Finish());
    TextFieldReaderProbe* field = createProbe<TextFieldReaderProbe>();
    reader->setPropsWithFlatBuffers(field, flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer()));
    TextFieldReaderState want = c.want;
    // Every case sets size 12 in the table, so it is filled in here instead of in each case.
    want.fontSize = 12;
    EXPECT_EQ(TextFieldReaderState::of(field), want);
    EXPECT_FALSE(field->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(dims(field->getContentSize()), dims(kite::Size(40, 90)));
    if (c.fontPath == font) {
      // Twenty characters at size 12 do not fit in 40 units of width, so the renderer must break
      // inside the one unspaced word.
      EXPECT_GT(field->fittedLines(), 1) << "a text without spaces wraps inside the width";
    }
  }
  EXPECT_EQ(findLayoutReader("TextField"), static_cast<NodeReaderProtocol*>(reader));
  Converted<sc::TextFieldOptions> bare(reader, "<AbstractNodeData/>");
  auto* made = dynamic_cast<TextField*>(
      reader->createNodeWithFlatBuffers(reinterpret_cast<const flatbuffers::Table*>(bare.table)));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->getPlaceHolder(), "Text Field");
}

}  // namespace
}  // namespace kitestudio
