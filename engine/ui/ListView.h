// A scroll view whose widget children are items laid out one after another
// along its direction; it keeps their order, margins and gravity, sizes the
// inner container to hold them and reports the item last pressed.
#pragma once

#include <functional>

#include "foundation/Vector.h"
#include "ui/ScrollView.h"

namespace kite::ui {

class ListView : public ScrollView {
 public:
  enum class Gravity : int32_t {
    LEFT = 0,
    RIGHT = 1,
    CENTER_HORIZONTAL = 2,
    TOP = 3,
    BOTTOM = 4,
    CENTER_VERTICAL = 5,
  };
  enum class EventType : int32_t { ON_SELECTED_ITEM_START = 0, ON_SELECTED_ITEM_END = 1 };
  using ListViewCallback = std::function<void(Ref*, EventType)>;

  KT_CREATE_FUNC(ListView)
  static Ref* createInstance();

  ListView();
  ~ListView() override;

  std::string getDescription() const override;

  // A null model changes nothing.
  void setItemModel(Widget* model);
  Widget* getItemModel() const { return _model; }
  // Clones of the model; nothing without one.
  void pushBackDefaultItem();
  void insertDefaultItem(ssize_t index);
  void pushBackCustomItem(Widget* item);
  // Refused (log line) for an index outside 0 ... count.
  void insertCustomItem(Widget* item, ssize_t index);

  // Widget children become items; no refresh is requested.
  void addChild(Node* child) override;
  void addChild(Node* child, int localZOrder) override;
  void addChild(Node* child, int localZOrder, int tag) override;
  void addChild(Node* child, int localZOrder, const std::string& name) override;
  void removeAllChildren() override;
  void removeAllChildrenWithCleanup(bool cleanup) override;

  void removeItem(ssize_t index);
  void removeLastItem();
  void removeAllItems();

  // Null outside 0 ... count - 1.
  Widget* getItem(ssize_t index) const;
  Vector<Widget*>& getItems() { return _items; }
  // -1 for null or a widget that is not an item.
  ssize_t getIndex(Widget* item) const;
  ssize_t getCurSelectedIndex() const { return _curSelectedIndex; }

  void setGravity(Gravity gravity);
  Gravity getGravity() const { return _gravity; }
  void setItemsMargin(float margin);
  float getItemsMargin() const { return _itemsMargin; }
  // 1 and 2 also set the layout type; 0 and 3 keep it.
  void setDirection(Direction direction) override;

  void requestRefreshView() { _refreshViewDirty = true; }
  void refreshView();
  void forceDoLayout() override;
  void doLayout() override;

  bool init() override;
  void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;
  void addEventListener(const ListViewCallback& callback) { _listViewEventListener = callback; }
  using ScrollView::addEventListener;

 protected:
  class Container;
  friend class Container;

  void onSizeChanged() override;
  Layout* createInnerContainer() override;
  Widget* createCloneInstance() override;
  void copySpecialProperties(Widget* model) override;
  void copyClonedWidgetChildren(Widget* model) override;

  void remedyLayoutParameter(Widget* item);
  // index: the item's place in the items, -1 when it is not one yet.
  void remedyLayoutParameter(Widget* item, ssize_t index);
  void updateInnerContainerSize();
  void refreshViewIfDirty();
  void selectedItemEvent(TouchEventType event);
  // Lists a child the container adopted when it is a widget.
  void listItem(Node* child);
  // Drops child from the items (the selection follows) as it leaves the container.
  void forgetItem(Node* child);

  Widget* _model = nullptr;
  Vector<Widget*> _items;
  Gravity _gravity = Gravity::CENTER_VERTICAL;
  float _itemsMargin = 0.0f;
  ssize_t _curSelectedIndex = -1;
  bool _refreshViewDirty = true;
  ListViewCallback _listViewEventListener;
};

}  // namespace kite::ui
