// A layer of menu items that turns touches into item activations and lays
// its items out in columns, rows or grids.
#pragma once

#include <cstdint>

#include "foundation/Value.h"
#include "foundation/Vector.h"
#include "nodes/Layer.h"

namespace kite {

class Camera;
class MenuItem;

class Menu : public Layer {
 public:
  enum class State : int32_t { WAITING = 0, TRACKING_TOUCH = 1 };

  static Menu* create();
  // Items up to a terminating null.
  static Menu* create(MenuItem* item, ...);
  static Menu* createWithArray(const Vector<MenuItem*>& arrayOfItems);
  static Menu* createWithItem(MenuItem* item);

  ~Menu() override;

  std::string getDescription() const override;
  using Layer::addChild;
  void removeChild(Node* child, bool cleanup) override;
  void onEnter() override;
  void onExit() override;
  void setOpacityModifyRGB(bool /*value*/) override {}
  bool isOpacityModifyRGB() const override { return false; }
  bool init() override;
  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;
  void onTouchCancelled(Touch* touch, Event* event) override;
  virtual bool isEnabled() const { return _enabled; }
  virtual void setEnabled(bool value) { _enabled = value; }
  virtual MenuItem* getItemForTouch(Touch* touch, const Camera* camera);

  bool initWithArray(const Vector<MenuItem*>& arrayOfItems);

  void alignItemsVertically();
  void alignItemsVerticallyWithPadding(float padding);
  void alignItemsHorizontally();
  void alignItemsHorizontallyWithPadding(float padding);
  // Entry r is the number of items in row r; a missing or zero entry ends the layout (logged).
  void alignItemsInColumnsWithArray(const ValueVector& rows);
  // Entry c is the number of items in column c; a missing or zero entry ends the layout (logged).
  void alignItemsInRowsWithArray(const ValueVector& columns);

  State getState() const { return _state; }
  // The item a press is on; null once it left the menu or went.
  MenuItem* getSelectedItem() const;

 protected:
  Menu() = default;

  bool _enabled = false;
  State _state = State::WAITING;
  // Weak: items may leave together (removeAllChildren) without removeChild.
  WeakRef<MenuItem> _selectedItem;
  WeakRef<Camera> _selectedWithCamera;  // the camera the press was seen through; may go
};

}  // namespace kite
