/*
 * Keeps an ordered list of item widgets on top of a scroll view whose inner container, a
 * Container, holds them as children. Items enter through addChild or the insert methods, which
 * list only children the container adopted. They leave through the container's removal overrides,
 * which keep the list and the selected index in step. Setting changes and additions only mark the
 * view dirty; the next doLayout or forceDoLayout rewrites each item's linear parameter and z order
 * and resizes the inner container to fit. Touches that reach an item record its index as the
 * selection and fire the list's callbacks.
 */
#include "ui/ListView.h"

#include <new>

#include "foundation/Macros.h"
#include "foundation/ObjectFactory.h"
#include "ui/LayoutParameter.h"
#include "ui/WidgetRenderers.h"

namespace kite::ui {

namespace {
const ObjectFactory::TInfo s_listViewType("ListView", &ListView::createInstance);
}  // namespace

Ref* ListView::createInstance() { return ListView::create(); }

ListView::ListView() { setTouchEnabled(true); }

ListView::~ListView() {
  if (_model) _model->release();
  _items.clear();
}

std::string ListView::getDescription() const { return "ListView"; }

bool ListView::init() {
  if (!ScrollView::init()) return false;
  setLayoutType(Type::VERTICAL);
  return true;
}

void ListView::setItemModel(Widget* model) {
  if (!model) return;
  // Retaining before releasing keeps a model alive when the same one is set again; a null model
  // leaves the current one in place.
  model->retain();
  if (_model) _model->release();
  _model = model;
}

// Items.

void ListView::remedyLayoutParameter(Widget* item) { remedyLayoutParameter(item, getIndex(item)); }

void ListView::remedyLayoutParameter(Widget* item, ssize_t index) {
  auto* parameter = dynamic_cast<LinearLayoutParameter*>(item->getLayoutParameter());
  // A missing parameter, or one of another kind, is replaced by a new linear one; an existing
  // linear one is changed in place.
  const bool created = parameter == nullptr;
  if (created) parameter = LinearLayoutParameter::create();
  // Only the first item gets no spacing; any other index, including -1 for an item not yet listed,
  // gets _itemsMargin on its leading side.
  const bool first = index == 0;
  using LG = LinearLayoutParameter::LinearGravity;
  switch (_direction) {
    case Direction::VERTICAL:
      // A gravity for the other axis leaves the item's gravity as it was.
      if (_gravity == Gravity::LEFT) parameter->setGravity(LG::LEFT);
      if (_gravity == Gravity::RIGHT) parameter->setGravity(LG::RIGHT);
      if (_gravity == Gravity::CENTER_HORIZONTAL) parameter->setGravity(LG::CENTER_HORIZONTAL);
      parameter->setMargin(first ? Margin::ZERO : Margin(0.0f, _itemsMargin, 0.0f, 0.0f));
      break;
    case Direction::HORIZONTAL:
      if (_gravity == Gravity::TOP) parameter->setGravity(LG::TOP);
      if (_gravity == Gravity::BOTTOM) parameter->setGravity(LG::BOTTOM);
      if (_gravity == Gravity::CENTER_VERTICAL) parameter->setGravity(LG::CENTER_VERTICAL);
      parameter->setMargin(first ? Margin::ZERO : Margin(_itemsMargin, 0.0f, 0.0f, 0.0f));
      break;
    default:
      break;
  }
  if (created) item->setLayoutParameter(parameter);
}

void ListView::pushBackDefaultItem() {
  if (!_model) return;
  if (Widget* item = _model->clone()) pushBackCustomItem(item);
}

void ListView::insertDefaultItem(ssize_t index) {
  if (!_model) return;
  if (Widget* item = _model->clone()) insertCustomItem(item, index);
}

// Refused items (null, parented elsewhere, already items) are not listed.
void ListView::pushBackCustomItem(Widget* item) {
  const ssize_t count = _items.size();
  addChild(item);
  if (_items.size() == count) return;
  remedyLayoutParameter(item, -1);  // it came as a new item: it gets the margin
  _refreshViewDirty = true;
}

void ListView::insertCustomItem(Widget* item, ssize_t index) {
  if (!item) return;
  if (index < 0 || index > _items.size()) {
    KTLOG("ListView::insertCustomItem: index %zd outside 0 ... %zd refused", index, _items.size());
    return;
  }
  // The three-argument form: the shorter ones would reach this class's addChild.
  if (!adopts(_innerContainer, item, [&] { ScrollView::addChild(item, item->getLocalZOrder(), item->getTag()); }))
    return;
  // Keeps the selection on the same item: inserting at 2 while 2 is selected moves the selection
  // to 3.
  if (_curSelectedIndex != -1 && _curSelectedIndex >= index) ++_curSelectedIndex;
  _items.insert(index, item);
  remedyLayoutParameter(item);
  _refreshViewDirty = true;
}

void ListView::addChild(Node* child) {
  // Both short forms pass the child's name and so end in the name overload; a null child is passed
  // on with order 0 and an empty name.
  addChild(child, child ? child->getLocalZOrder() : 0, child ? child->getName() : std::string());
}
void ListView::addChild(Node* child, int localZOrder) {
  addChild(child, localZOrder, child ? child->getName() : std::string());
}
void ListView::addChild(Node* child, int localZOrder, int tag) {
  // Only a child the container adopted is listed, and non-widget children are added but never
  // become items.
  if (adopts(_innerContainer, child, [&] { ScrollView::addChild(child, localZOrder, tag); })) listItem(child);
}
void ListView::addChild(Node* child, int localZOrder, const std::string& name) {
  if (adopts(_innerContainer, child, [&] { ScrollView::addChild(child, localZOrder, name); })) listItem(child);
}

void ListView::listItem(Node* child) {
  if (auto* widget = dynamic_cast<Widget*>(child)) _items.pushBack(widget);
}

// The items' container: an item that leaves it by any path leaves the list.
class ListView::Container : public Layout {
 public:
  explicit Container(ListView* list) : _list(list) {}
  void removeChild(Node* child, bool cleanup) override {
    // The list is held weakly, so a container that outlives its list removes children without
    // touching it.
    if (ListView* list = _list) list->forgetItem(child);
    Layout::removeChild(child, cleanup);
  }
  void removeAllChildrenWithCleanup(bool cleanup) override {
    if (ListView* list = _list) {
      list->_items.clear();
      list->_curSelectedIndex = -1;
    }
    Layout::removeAllChildrenWithCleanup(cleanup);
  }

 private:
  WeakRef<ListView> _list;
};

Layout* ListView::createInnerContainer() {
  // On a failed init the object was never autoreleased, so it is deleted here.
  auto* container = new (std::nothrow) Container(this);
  if (container && container->init()) {
    container->autorelease();
    return container;
  }
  delete container;
  return nullptr;
}

void ListView::forgetItem(Node* child) {
  if (auto* widget = dynamic_cast<Widget*>(child)) {
    const ssize_t index = _items.getIndex(widget);
    if (index != -1) {
      // Example: with selection 3, removing index 1 moves it to 2, removing index 3 clears it, and
      // removing index 5 leaves it.
      if (_curSelectedIndex != -1) {
        if (index < _curSelectedIndex)
          --_curSelectedIndex;
        else if (index == _curSelectedIndex)
          _curSelectedIndex = -1;
      }
      _items.eraseObject(widget);
    }
  }
}

void ListView::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void ListView::removeAllChildrenWithCleanup(bool cleanup) {
  ScrollView::removeAllChildrenWithCleanup(cleanup);
  // Clears the list and selection directly, whether or not the container's override ran.
  _items.clear();
  _curSelectedIndex = -1;
}

void ListView::removeItem(ssize_t index) {
  Widget* item = getItem(index);
  // An out-of-range index, including -1 from removeLastItem on an empty list, does nothing.
  if (!item) return;
  removeChild(item, true);
  _refreshViewDirty = true;
}

void ListView::removeLastItem() { removeItem(_items.size() - 1); }
void ListView::removeAllItems() { removeAllChildren(); }

Widget* ListView::getItem(ssize_t index) const {
  if (index < 0 || index >= _items.size()) return nullptr;
  return _items.at(index);
}

ssize_t ListView::getIndex(Widget* item) const { return item ? _items.getIndex(item) : -1; }

// Settings and refresh.

void ListView::setGravity(Gravity gravity) {
  if (_gravity == gravity) return;
  _gravity = gravity;
  _refreshViewDirty = true;
}

void ListView::setItemsMargin(float margin) {
  // An unchanged value skips the dirty mark; a new one shows only at the next refresh.
  if (_itemsMargin == margin) return;
  _itemsMargin = margin;
  _refreshViewDirty = true;
}

void ListView::setDirection(Direction direction) {
  // NONE and BOTH keep the current layout type; an unknown value returns before the scroll view
  // sees it.
  switch (direction) {
    case Direction::VERTICAL:
      setLayoutType(Type::VERTICAL);
      break;
    case Direction::HORIZONTAL:
      setLayoutType(Type::HORIZONTAL);
      break;
    case Direction::NONE:
    case Direction::BOTH:
      break;
    default:
      return;
  }
  ScrollView::setDirection(direction);
}

void ListView::refreshView() {
  for (ssize_t i = 0; i < _items.size(); ++i) {
    Widget* item = _items.at(i);
    // Draw order follows list order, including after inserts.
    item->setLocalZOrder(static_cast<int>(i));
    // The index is known here: no search per item.
    remedyLayoutParameter(item, i);
  }
  updateInnerContainerSize();
  // New gravities or margins must show even when the inner size stays.
  _innerContainer->requestDoLayout();
}

void ListView::updateInnerContainerSize() {
  const ssize_t count = _items.size();
  // Spacing goes only between items: three vertical items of heights 40, 50 and 60 with margin 10
  // give 150 + 20 = 170. The cross size stays the view's own.
  const float margins = count > 0 ? _itemsMargin * static_cast<float>(count - 1) : 0.0f;
  float total = margins;
  switch (_direction) {
    case Direction::VERTICAL:
      for (auto* item : _items) total += item->getContentSize().height;
      setInnerContainerSize(Size(_contentSize.width, total));
      break;
    case Direction::HORIZONTAL:
      for (auto* item : _items) total += item->getContentSize().width;
      setInnerContainerSize(Size(total, _contentSize.height));
      break;
    default:
      break;
  }
}

void ListView::refreshViewIfDirty() {
  if (!_refreshViewDirty) return;
  refreshView();
  _refreshViewDirty = false;
}

void ListView::doLayout() {
  // The base layout runs first; refreshView then requests a new container layout for the changed
  // parameters.
  Layout::doLayout();
  refreshViewIfDirty();
}

void ListView::forceDoLayout() {
  // Refreshes first so the forced container layout sees current parameters.
  refreshViewIfDirty();
  _innerContainer->forceDoLayout();
}

void ListView::onSizeChanged() {
  ScrollView::onSizeChanged();
  // The inner container's cross size comes from the view's size, so it must be recomputed.
  _refreshViewDirty = true;
}

// Selection.

void ListView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
  ScrollView::interceptTouchEvent(event, sender, touch);
  // MOVED touches never change the selection or fire item events.
  if (!_touchEnabled || event == TouchEventType::MOVED) return;
  // Climbs from the touched widget to its ancestor directly inside the inner container; that
  // child's index, or -1 if it is not listed, becomes the selection. A touch outside the container
  // leaves the selection as it was.
  for (Widget* widget = sender; widget;) {
    Node* parent = widget->getParent();
    if (parent == _innerContainer) {
      _curSelectedIndex = getIndex(widget);
      break;
    }
    widget = dynamic_cast<Widget*>(parent);
  }
  if (sender->isHighlighted()) selectedItemEvent(event);
}

void ListView::selectedItemEvent(TouchEventType event) {
  KeepAlive hold(this);
  // BEGAN maps to 0 and every other event that gets here maps to 1; both callbacks receive the
  // same number.
  const int value = event == TouchEventType::BEGAN ? 0 : 1;
  if (_listViewEventListener) _listViewEventListener(this, static_cast<EventType>(value));
  if (Widget::_eventCallback) Widget::_eventCallback(this, value);
}

// Cloning.

Widget* ListView::createCloneInstance() { return ListView::create(); }

void ListView::copyClonedWidgetChildren(Widget* model) {
  auto* source = dynamic_cast<ListView*>(model);
  if (!source) {
    ScrollView::copyClonedWidgetChildren(model);
    return;
  }
  for (auto* item : source->_items) {
    Widget* copy = item->clone();
    if (!copy) continue;
    // The copy is not listed yet, so it gets index -1 and the item margin; the refresh marked
    // dirty here recomputes it by position.
    remedyLayoutParameter(copy);
    addChild(copy);
    _refreshViewDirty = true;
  }
}

void ListView::copySpecialProperties(Widget* widget) {
  auto* source = dynamic_cast<ListView*>(widget);
  // Only another ListView is copied from; any other source changes nothing, not even the scroll
  // view's properties.
  if (!source) return;
  ScrollView::copySpecialProperties(widget);
  // A source with no model keeps this list's current model.
  setItemModel(source->_model);
  setItemsMargin(source->_itemsMargin);
  setGravity(source->_gravity);
  _listViewEventListener = source->_listViewEventListener;
}

}  // namespace kite::ui
