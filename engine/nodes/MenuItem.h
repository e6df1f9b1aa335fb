// The items a menu selects and activates: the base item, label items, image
// items and toggles.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "nodes/Node.h"

namespace kite {

class SpriteFrame;

using ktMenuCallback = std::function<void(Ref*)>;

class MenuItem : public Node {
 public:
  static MenuItem* create();
  static MenuItem* create(const ktMenuCallback& callback);

  ~MenuItem() override;

  std::string getDescription() const override;
  virtual void activate();
  virtual void selected();
  virtual void unselected();
  virtual bool isEnabled() const { return _enabled; }
  virtual void setEnabled(bool value) { _enabled = value; }
  virtual bool isSelected() const { return _selected; }

  bool initWithCallback(const ktMenuCallback& callback);
  // The item's rectangle in its parent, without rotation or scale.
  Rect rect() const;
  void setCallback(const ktMenuCallback& callback) { _callback = callback; }

 protected:
  MenuItem() = default;

  bool _selected = false;
  bool _enabled = false;
  ktMenuCallback _callback;
};

// Shows a label node that grows while selected and greys out while disabled.
class MenuItemLabel : public MenuItem {
 public:
  // Tag of the selection zoom action.
  static constexpr int kZoomActionTag = static_cast<int>(0xC0C05002u);

  // Makes the selection zoom: a scale to `scale` over `duration`. The scale
  // actions sit above the nodes, so the director installs it; without a
  // maker a selected label does not zoom.
  using ZoomActionMaker = Action* (*)(float duration, float scale);
  static void setZoomActionMaker(ZoomActionMaker maker);

  static MenuItemLabel* create(Node* label, const ktMenuCallback& callback);
  static MenuItemLabel* create(Node* label);

  ~MenuItemLabel() override;

  void activate() override;
  void selected() override;
  void unselected() override;
  void setEnabled(bool enabled) override;

  bool initWithLabel(Node* label, const ktMenuCallback& callback);
  // The label must offer text (a label); other nodes are refused with a log line.
  void setString(const std::string& label);
  std::string getString() const;
  Node* getLabel() const { return _label; }
  void setLabel(Node* label);
  const Color3B& getDisabledColor() const { return _disabledColor; }
  void setDisabledColor(const Color3B& color) { _disabledColor = color; }

 protected:
  MenuItemLabel() = default;

  void runZoom(float scale);

  Color3B _colorBackup;
  float _originalScale = 0.0f;
  Color3B _disabledColor;
  WeakRef<Node> _label;  // a child, which a script may take away
};

// Shows one of three images: normal, selected or disabled.
class MenuItemSprite : public MenuItem {
 public:
  static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite = nullptr);
  static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, const ktMenuCallback& callback);
  static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                const ktMenuCallback& callback);

  ~MenuItemSprite() override;

  void selected() override;
  void unselected() override;
  void setEnabled(bool enabled) override;
  virtual void updateImagesVisibility();

  bool initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                            const ktMenuCallback& callback);
  Node* getNormalImage() const { return _normalImage; }
  void setNormalImage(Node* image);
  Node* getSelectedImage() const { return _selectedImage; }
  void setSelectedImage(Node* image);
  Node* getDisabledImage() const { return _disabledImage; }
  void setDisabledImage(Node* image);

 protected:
  MenuItemSprite() = default;
  // Puts image in place of current under the state's tag.
  void replaceImage(WeakRef<Node>& current, Node* image, int tag);

  // Children, which a script may take away.
  WeakRef<Node> _normalImage;
  WeakRef<Node> _selectedImage;
  WeakRef<Node> _disabledImage;
};

// Image items built from files or sprite frames.
class MenuItemImage : public MenuItemSprite {
 public:
  static MenuItemImage* create();
  static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage);
  static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                               const std::string& disabledImage);
  static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                               const ktMenuCallback& callback);
  static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                               const std::string& disabledImage, const ktMenuCallback& callback);

  ~MenuItemImage() override;

  bool init() override;
  bool initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                           const std::string& disabledImage, const ktMenuCallback& callback);
  void setNormalSpriteFrame(SpriteFrame* frame);
  void setSelectedSpriteFrame(SpriteFrame* frame);
  void setDisabledSpriteFrame(SpriteFrame* frame);

 protected:
  MenuItemImage() = default;
};

// Cycles through its sub-items on each activation, showing one at a time.
class MenuItemToggle : public MenuItem {
 public:
  // Tag of the shown sub-item.
  static constexpr int kCurrentItemTag = static_cast<int>(0xC0C05001u);
  static constexpr unsigned int kNoIndex = 0xFFFFFFFFu;

  static MenuItemToggle* create();
  static MenuItemToggle* create(MenuItem* item);
  static MenuItemToggle* createWithCallback(const ktMenuCallback& callback, const Vector<MenuItem*>& menuItems);

  ~MenuItemToggle() override;

  void activate() override;
  void selected() override;
  void unselected() override;
  void setEnabled(bool enabled) override;

  // The toggle itself is refused as a sub-item (logged).
  bool initWithItem(MenuItem* item);
  void addSubItem(MenuItem* item);
  void setSubItems(const Vector<MenuItem*>& items);
  // Also drops the sub-items the toggle lies under.
  void cleanup() override;
  const Vector<MenuItem*>& getSubItems() const { return _subItems; }
  // An index outside the sub-items is refused with a log line.
  void setSelectedIndex(unsigned int index);
  unsigned int getSelectedIndex() const { return _selectedIndex; }
  // Null when no sub-item is shown.
  MenuItem* getSelectedItem();

 protected:
  MenuItemToggle() = default;

  unsigned int _selectedIndex = 0;
  Vector<MenuItem*> _subItems;

 private:
  // True (logged) for the toggle itself.
  bool isSelf(const MenuItem* item, const char* caller) const;
};

}  // namespace kite
