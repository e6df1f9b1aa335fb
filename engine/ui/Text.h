// The label widget: a system font or a TrueType file chosen by the font name,
// alignment, text area, colour and effects forwarded to the label, and an
// optional growth while pressed.
#pragma once

#include <string>

#include "foundation/Types.h"
#include "platform/FontDefinition.h"
#include "ui/LabelWidget.h"

namespace kite {

// Declared here only with its int32_t base type, so disableEffect(LabelEffect) can be declared
// without the full enum definition.
enum class LabelEffect : int32_t;

namespace ui {

class Text : public LabelWidget {
 public:
  // Reports which kind of font the current font name selected; values match their int32_t numbers.
  enum class Type : int32_t { SYSTEM = 0, TTF = 1 };

  static Text* create();
  static Text* create(const std::string& textContent, const std::string& fontName, float fontSize);
  static Ref* createInstance();

  std::string getDescription() const override { return "Label"; }
  bool init() override;
  virtual bool init(const std::string& textContent, const std::string& fontName, float fontSize);

  void setString(const std::string& text);
  const std::string& getString() const;
  void setFontName(const std::string& name);
  const std::string& getFontName() const { return _fontName; }
  void setFontSize(float size);
  float getFontSize() const { return _fontSize; }
  Type getType() const { return _type; }
  void setTextAreaSize(const Size& size);
  const Size& getTextAreaSize() const;
  void setTextHorizontalAlignment(TextHAlignment alignment);
  TextHAlignment getTextHorizontalAlignment() const;
  void setTextVerticalAlignment(TextVAlignment alignment);
  TextVAlignment getTextVerticalAlignment() const;
  void setTextColor(const Color4B& color);
  const Color4B& getTextColor() const;
  void setTouchScaleChangeEnabled(bool enabled) { _touchScaleChangeEnabled = enabled; }
  bool isTouchScaleChangeEnabled() const { return _touchScaleChangeEnabled; }

  // By default a black shadow offset two units right and two down, with no blur.
  void enableShadow(const Color4B& color = Color4B::BLACK, const Size& offset = Size(2, -2), int blurRadius = 0);
  void enableOutline(const Color4B& color, int outlineSize = -1);
  // Only with a TrueType font.
  void enableGlow(const Color4B& color);
  // The overload without an argument takes no effect type, while the other names the one effect to
  // turn off.
  void disableEffect();
  void disableEffect(LabelEffect effect);

  // The size the text would take unconstrained.
  virtual Size getAutoRenderSize();

 protected:
  void onPressStateChangedToNormal() override;
  void onPressStateChangedToPressed() override;
  // Empty, so disabling the widget leaves the label's look unchanged.
  void onPressStateChangedToDisabled() override {}
  void adaptRenderers() override;
  Widget* createCloneInstance() override;
  void copySpecialProperties(Widget* model) override;

  // Off by default, so a press leaves the label's scale as it is.
  bool _touchScaleChangeEnabled = false;
  // Start at 1.0 on both axes.
  float _normalScaleValueX = 1.0f;
  float _normalScaleValueY = 1.0f;
  // The default name is passed as a system font, matching the SYSTEM type below.
  std::string _fontName = "Thonburi";
  float _fontSize = 10.0f;
  float _onSelectedScaleOffset = 0.5f;
  // Starts as SYSTEM together with the default font name; a font name change can switch it to TTF.
  Type _type = Type::SYSTEM;
};

}  // namespace ui
}  // namespace kite
