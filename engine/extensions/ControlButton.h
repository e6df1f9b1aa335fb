// The push button of the extension controls: a title node over a nine-slice
// background, both kept per control state (NORMAL's stand in for a state
// without its own), grown around the title unless a preferred size is set,
// zoomed slightly while pressed.
#pragma once

#include <string>
#include <unordered_map>

#include "extensions/Control.h"
#include "foundation/Map.h"
#include "foundation/Types.h"

namespace kite {
class SpriteFrame;
namespace ui {
class Scale9Sprite;
}
}  // namespace kite

namespace kite::extension {

class ControlButton : public Control {
 public:
  // The tag of the press zoom's action.
  static const int kZoomActionTag;

  // Each null when the initialisation fails.
  static ControlButton* create();
  static ControlButton* create(Node* label, ui::Scale9Sprite* backgroundSprite);
  static ControlButton* create(const std::string& title, const std::string& fontName, float fontSize);
  static ControlButton* create(ui::Scale9Sprite* sprite);

  ControlButton();
  ~ControlButton() override;

  bool init() override;
  // The label must offer the label text interface and the background must be
  // set; false (and a log line) otherwise.
  virtual bool initWithLabelAndBackgroundSprite(Node* label, ui::Scale9Sprite* backgroundSprite);
  virtual bool initWithBackgroundSprite(ui::Scale9Sprite* sprite);
  virtual bool initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& fontName,
                                                   float fontSize);

  // Per-state look; lookups fall back to NORMAL's.
  virtual std::string getTitleForState(State state);
  // An empty title makes the state fall back to NORMAL's.
  virtual void setTitleForState(const std::string& title, State state);
  virtual Color3B getTitleColorForState(State state) const;
  virtual void setTitleColorForState(const Color3B& color, State state);
  virtual Node* getTitleLabelForState(State state);
  // Null drops the state's own node.
  virtual void setTitleLabelForState(Node* label, State state);
  virtual void setTitleTTFForState(const std::string& fontName, State state);
  virtual const std::string& getTitleTTFForState(State state);
  virtual void setTitleTTFSizeForState(float size, State state);
  virtual float getTitleTTFSizeForState(State state);
  virtual void setTitleBMFontForState(const std::string& fntFile, State state);
  virtual const std::string& getTitleBMFontForState(State state);
  virtual ui::Scale9Sprite* getBackgroundSpriteForState(State state);
  // Null is refused with a log line.
  virtual void setBackgroundSpriteForState(ui::Scale9Sprite* sprite, State state);
  virtual void setBackgroundSpriteFrameForState(SpriteFrame* spriteFrame, State state);

  virtual void setMargins(int marginH, int marginV);
  virtual int getVerticalMargin() const { return _marginV; }
  virtual int getHorizontalOrigin() const { return _marginH; }

  virtual const Color3B& getCurrentTitleColor() const { return _currentTitleColor; }
  const std::string& getCurrentTitle() const { return _currentTitle; }
  virtual Node* getTitleLabel() { return _titleLabel; }
  virtual void setTitleLabel(Node* label);
  virtual ui::Scale9Sprite* getBackgroundSprite() { return _backgroundSprite; }
  virtual void setBackgroundSprite(ui::Scale9Sprite* sprite);
  virtual const Size& getPreferredSize() const { return _preferredSize; }
  // (0, 0) sizes the background from the title again; any other size turns
  // that off and goes to every background.
  virtual void setPreferredSize(const Size& size);
  virtual bool getZoomOnTouchDown() const { return _zoomOnTouchDown; }
  virtual void setZoomOnTouchDown(bool zoom) { _zoomOnTouchDown = zoom; }
  virtual float getScaleRatio() const { return _scaleRatio; }
  virtual void setScaleRatio(float ratio) { _scaleRatio = ratio; }
  virtual const Vec2& getLabelAnchorPoint() const { return _labelAnchorPoint; }
  virtual void setLabelAnchorPoint(const Vec2& point);
  void setAdjustBackgroundImage(bool adjust);
  bool doesAdjustBackgroundImage() const { return _doesAdjustBackgroundImage; }
  bool isPushed() const { return _isPushed; }

  void setOpacity(uint8_t opacity) override;
  void updateDisplayedOpacity(uint8_t parentOpacity) override;
  void setColor(const Color3B& color) override;
  void updateDisplayedColor(const Color3B& parentColor) override;

  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;
  void onTouchCancelled(Touch* touch, Event* event) override;

  void setEnabled(bool enabled) override;
  void setSelected(bool selected) override;
  void setHighlighted(bool highlighted) override;
  // Shows the current state's title and background and resizes around them.
  void needsLayout() override;

 protected:
  // Every background, then every title node, of the state tables that is
  // the button's child.
  template <typename F>
  void forEachLook(F f);
  // The state's entry becomes node, the button's child, and the previous one
  // leaves; false when nothing changed (the same node, or one the button
  // cannot adopt: itself, an ancestor, another node's child).
  template <typename T>
  bool replaceLook(Map<int, T*>& table, T* node, State state, int localZOrder);

  bool _isPushed = false;
  bool _parentInited = false;
  bool _doesAdjustBackgroundImage = false;
  std::string _currentTitle;
  Color3B _currentTitleColor = Color3B::WHITE;
  Node* _titleLabel = nullptr;
  ui::Scale9Sprite* _backgroundSprite = nullptr;
  Size _preferredSize;
  bool _zoomOnTouchDown = false;
  float _scaleRatio = 1.0f;
  Vec2 _labelAnchorPoint;
  std::unordered_map<int, std::string> _titleDispatchTable;
  std::unordered_map<int, Color3B> _titleColorDispatchTable;
  Map<int, Node*> _titleLabelDispatchTable;
  Map<int, ui::Scale9Sprite*> _backgroundSpriteDispatchTable;
  int _marginV = 2;
  int _marginH = 8;
};

}  // namespace kite::extension
