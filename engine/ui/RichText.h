// Mixed content on one line or wrapped into lines: text runs with their own
// font, size, colour and opacity, images and custom nodes, laid out lazily
// before the widget is drawn.
#pragma once

#include <string>
#include <vector>

#include "foundation/Vector.h"
#include "ui/Widget.h"

namespace kite::ui {

class RichElement : public Ref {
 public:
  enum class Type : int32_t { TEXT = 0, IMAGE = 1, CUSTOM = 2 };

  RichElement() = default;
  ~RichElement() override = default;
  bool init(int tag, const Color3B& color, uint8_t opacity);

  Type _type = Type::TEXT;
  int _tag = 0;
  Color3B _color;
  uint8_t _opacity = 0;
};

class RichElementText : public RichElement {
 public:
  RichElementText() { _type = Type::TEXT; }
  static RichElementText* create(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                                 const std::string& fontName, float fontSize);
  bool init(int tag, const Color3B& color, uint8_t opacity, const std::string& text, const std::string& fontName,
            float fontSize);

  std::string _text;
  std::string _fontName;
  float _fontSize = 0.0f;
};

class RichElementImage : public RichElement {
 public:
  RichElementImage() { _type = Type::IMAGE; }
  static RichElementImage* create(int tag, const Color3B& color, uint8_t opacity, const std::string& filePath);
  bool init(int tag, const Color3B& color, uint8_t opacity, const std::string& filePath);

  std::string _filePath;
};

class RichElementCustomNode : public RichElement {
 public:
  RichElementCustomNode() { _type = Type::CUSTOM; }
  ~RichElementCustomNode() override;
  static RichElementCustomNode* create(int tag, const Color3B& color, uint8_t opacity, Node* customNode);
  bool init(int tag, const Color3B& color, uint8_t opacity, Node* customNode);

  Node* _customNode = nullptr;  // retained
};

class RichText : public Widget {
 public:
  static RichText* create();
  RichText() = default;
  ~RichText() override;

  std::string getDescription() const override { return "RichText"; }
  bool init() override;

  // Index in 0 ... count; outside it the element is refused with a log line,
  // as is (here and in pushBackElement) an element without a kind: a bare
  // RichElement, whose class is none of the three kinds.
  void insertElement(RichElement* element, int index);
  void pushBackElement(RichElement* element);
  // Index in 0 ... count - 1; outside it nothing is removed (log line).
  void removeElement(int index);
  // Nothing for an element not held.
  void removeElement(RichElement* element);
  const Vector<RichElement*>& getElements() const { return _richElements; }

  // Takes effect at the next rebuild something else causes.
  void setVerticalSpace(float space) { _verticalSpace = space; }
  float getVerticalSpace() const { return _verticalSpace; }
  void ignoreContentAdaptWithSize(bool ignore) override;
  // Rebuilds now when dirty.
  void formatText();

 protected:
  void initRenderer() override {}
  void adaptRenderers() override { formatText(); }

  void handleTextRenderer(const std::string& text, const std::string& fontName, float fontSize,
                          const Color3B& color, uint8_t opacity);
  void handleCustomRenderer(Node* renderer);
  void formarRenderers();
  void addNewLine();
  // Appends to the line being filled; the next node starts width further on.
  void pushToContainer(Node* renderer, float width);

  bool _formatTextDirty = true;
  Vector<RichElement*> _richElements;
  struct RenderLine {
    Vector<Node*> nodes;
    std::vector<float> widths;
  };
  std::vector<RenderLine> _elementRenders;
  float _leftSpaceWidth = 0.0f;
  float _verticalSpace = 0.0f;
};

}  // namespace kite::ui
