// The older bitmap-font label: a node owning one Label child, whose size it mirrors.
#pragma once

#include <string>

#include "foundation/Vec2.h"
#include "nodes/BlendProtocol.h"
#include "nodes/LabelProtocol.h"
#include "nodes/Node.h"
#include "platform/FontDefinition.h"

namespace kite {

class Label;
class Sprite;

class LabelBMFont : public Node, public LabelProtocol, public BlendProtocol {
 public:
  static LabelBMFont* create();
  static LabelBMFont* create(const std::string& str, const std::string& fntFile, float width = 0,
                             TextHAlignment alignment = TextHAlignment::LEFT, const Vec2& imageOffset = Vec2::ZERO);

  // Creates and retains the Label child; no font is loaded until initWithString or setFntFile.
  LabelBMFont();
  ~LabelBMFont() override;

  // False when the fnt file cannot be loaded; in that case no string is set.
  bool initWithString(const std::string& str, const std::string& fntFile, float width = 0,
                      TextHAlignment alignment = TextHAlignment::LEFT, const Vec2& imageOffset = Vec2::ZERO);

  void setString(const std::string& newString) override;
  const std::string& getString() const override;
  virtual void setAlignment(TextHAlignment alignment);
  virtual void setWidth(float width);
  virtual void setLineBreakWithoutSpace(bool breakWithoutSpace);
  void setBlendFunc(const BlendFunc& blendFunc) override;
  const BlendFunc& getBlendFunc() const override;
  // Tags stand for letter indices: the label's letter of that number.
  virtual Sprite* getLetter(int index);

  // Does nothing when the path equals the current one.
  void setFntFile(const std::string& fntFile, const Vec2& imageOffset = Vec2::ZERO);
  const std::string& getFntFile() const { return _fntFile; }
  Label* getLabel() const { return _label; }

  std::string getDescription() const override;
  // Copies the label's size again on every call before returning it.
  const Size& getContentSize() const override;
  // Returns the label's letter sprite whose index equals the tag, not a child carrying that tag.
  Node* getChildByTag(int tag) const override;
  Rect getBoundingBox() const override;
  void setColor(const Color3B& color) override;
  void setOpacityModifyRGB(bool isOpacityModifyRGB) override;
  bool isOpacityModifyRGB() const override;

 private:
  // Sets this node's content size to the label's current content size.
  void copyLabelSize();

  std::string _fntFile;
  Label* _label;  // a child, held
};

}  // namespace kite
