// The older system-font label (despite its name): a node owning one Label
// child drawn with the platform's system font, whose size it mirrors.
#pragma once

#include <string>

#include "foundation/HeldRenderer.h"
#include "nodes/BlendProtocol.h"
#include "nodes/LabelProtocol.h"
#include "nodes/Node.h"
#include "platform/FontDefinition.h"

namespace kite {

// Only pointers to Label are needed here.
class Label;

class LabelTTF : public Node, public LabelProtocol, public BlendProtocol {
 public:
  static LabelTTF* create();
  static LabelTTF* create(const std::string& string, const std::string& fontName, float fontSize,
                          const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::CENTER,
                          TextVAlignment vAlignment = TextVAlignment::TOP);
  // Takes the definition by non-const reference, as does initWithStringAndTextDefinition.
  static LabelTTF* createWithFontDefinition(const std::string& string, FontDefinition& textDefinition);

  LabelTTF();
  ~LabelTTF() override;

  bool initWithString(const std::string& string, const std::string& fontName, float fontSize,
                      const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::CENTER,
                      TextVAlignment vAlignment = TextVAlignment::TOP);
  bool initWithStringAndTextDefinition(const std::string& string, FontDefinition& textDefinition);

  void setTextDefinition(const FontDefinition& theDefinition);
  // Non-const because each call refreshes the cached _fontDef it returns.
  const FontDefinition& getTextDefinition();

  void enableShadow(const Size& shadowOffset, float shadowOpacity, float shadowBlur, bool mustUpdateTexture = true);
  void disableShadow(bool mustUpdateTexture = true);
  void enableStroke(const Color3B& strokeColor, float strokeSize, bool mustUpdateTexture = true);
  void disableStroke(bool mustUpdateTexture = true);
  void setFontFillColor(const Color3B& tintColor, bool mustUpdateTexture = true);

  void setString(const std::string& label) override;
  const std::string& getString() const override;
  TextHAlignment getHorizontalAlignment() const;
  void setHorizontalAlignment(TextHAlignment alignment);
  TextVAlignment getVerticalAlignment() const;
  void setVerticalAlignment(TextVAlignment verticalAlignment);
  const Size& getDimensions() const;
  void setDimensions(const Size& dim);
  float getFontSize() const;
  void setFontSize(float fontSize);
  const std::string& getFontName() const;
  void setFontName(const std::string& fontName);

  void setBlendFunc(const BlendFunc& blendFunc) override;
  const BlendFunc& getBlendFunc() const override;
  // Flips are carried out by the child's scale, not by this node's.
  virtual void setFlippedX(bool flippedX);
  virtual void setFlippedY(bool flippedY);
  // Gives direct access to the child. Size changes made through it are seen by getContentSize but
  // not by the dirty flag.
  Label* getLabel() const { return _renderLabel; }

  std::string getDescription() const override;
  const Size& getContentSize() const override;
  Rect getBoundingBox() const override;
  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

 private:
  // Copies the child's content size onto this node.
  void copyLabelSize() const;

  HeldRenderer<Label> _renderLabel;  // a child, unless a script took it out
  // Set by every size-changing setter and cleared by visit after copying.
  mutable bool _contentDirty = false;
  // Backing store for getTextDefinition's returned reference.
  FontDefinition _fontDef;
};

}  // namespace kite
