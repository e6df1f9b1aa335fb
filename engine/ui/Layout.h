// The container widget: an optional background (colour, gradient, nine-slice
// image), clipping to its own rectangle by stencil or scissor, children
// arranged by a layout manager before each draw that follows a change, and
// focus navigation through its children.
#pragma once

#include <functional>
#include <new>
#include <string>

#include "foundation/Macros.h"
#include "nodes/StencilLayer.h"
#include "renderer/RenderCommand.h"
#include "ui/LayoutManager.h"
#include "ui/Widget.h"

namespace kite {

class DrawNode;
class LayerColor;
class LayerGradient;

namespace ui {

class Scale9Sprite;

class Layout : public Widget, public LayoutProtocol {
 public:
  enum class Type : int32_t { ABSOLUTE = 0, VERTICAL = 1, HORIZONTAL = 2, RELATIVE = 3 };
  enum class ClippingType : int32_t { STENCIL = 0, SCISSOR = 1 };
  enum class BackGroundColorType : int32_t { NONE = 0, SOLID = 1, GRADIENT = 2 };

  KT_CREATE_FUNC(Layout)
  static Ref* createInstance();

  Layout();
  ~Layout() override;

  // Focus hand-over: the child index a move in a direction from a widget lands on.
  std::function<int(FocusDirection, Widget*)> onPassFocusToChild;

  std::string getDescription() const override;
  bool init() override;

  void addChild(Node* child) override;
  void addChild(Node* child, int localZOrder) override;
  void addChild(Node* child, int localZOrder, int tag) override;
  void addChild(Node* child, int localZOrder, const std::string& name) override;
  void removeChild(Node* child, bool cleanup = true) override;
  void removeAllChildren() override;
  void removeAllChildrenWithCleanup(bool cleanup) override;
  void onEnter() override;
  void onExit() override;
  // Arranges the children first, then draws clipped while clipping is on.
  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
  void setCameraMask(unsigned short mask, bool applyChildren = true) override;

  // Background colour.
  void setBackGroundColorType(BackGroundColorType type);
  BackGroundColorType getBackGroundColorType() const { return _colorType; }
  void setBackGroundColor(const Color3B& color);
  const Color3B& getBackGroundColor() const { return _color; }
  void setBackGroundColor(const Color3B& startColor, const Color3B& endColor);
  const Color3B& getBackGroundStartColor() const { return _startColor; }
  const Color3B& getBackGroundEndColor() const { return _endColor; }
  void setBackGroundColorOpacity(uint8_t opacity);
  uint8_t getBackGroundColorOpacity() const { return _colorOpacity; }
  void setBackGroundColorVector(const Vec2& vector);
  const Vec2& getBackGroundColorVector() const { return _alongVector; }

  // Background image.
  void setBackGroundImage(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
  void setBackGroundImageCapInsets(const Rect& capInsets);
  const Rect& getBackGroundImageCapInsets() const { return _backGroundImageCapInsets; }
  void setBackGroundImageScale9Enabled(bool enabled);
  bool isBackGroundImageScale9Enabled() const { return _backGroundScale9Enabled; }
  void setBackGroundImageColor(const Color3B& color);
  const Color3B& getBackGroundImageColor() const { return _backGroundImageColor; }
  void setBackGroundImageOpacity(uint8_t opacity);
  uint8_t getBackGroundImageOpacity() const { return _backGroundImageOpacity; }
  void removeBackGroundImage();
  const Size& getBackGroundImageTextureSize() const { return _backGroundImageTextureSize; }

  // Clipping.
  virtual void setClippingEnabled(bool enabled);
  virtual bool isClippingEnabled() const { return _clippingEnabled; }
  void setClippingType(ClippingType type);
  ClippingType getClippingType() const { return _clippingType; }
  // Redraws the stencil over the current content size (the argument is unused).
  void setStencilClippingSize(const Size& size);
  // This layout's rectangle in world points, cut by every clipping layout above
  // it as long as only layouts lie between them.
  const Rect& getClippingRect();

  // Arranging.
  virtual void setLayoutType(Type type);
  virtual Type getLayoutType() const { return _layoutType; }
  void requestDoLayout() { _doLayoutDirty = true; }
  virtual void forceDoLayout();
  void doLayout() override;
  LayoutManager* createLayoutManager() override;
  Size getLayoutContentSize() const override { return _contentSize; }
  const Vector<Node*>& getLayoutElements() const override { return _children; }

  // Focus.
  void setLoopFocus(bool loop) { _loopFocus = loop; }
  bool isLoopFocus() const { return _loopFocus; }
  void setPassFocusToChild(bool pass) { _passFocusToChild = pass; }
  bool isPassFocusToChild() const { return _passFocusToChild; }
  Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;

 protected:
  void onSizeChanged() override;
  bool isClippingTouches() const override { return _clippingEnabled; }
  Widget* createCloneInstance() override;
  void copySpecialProperties(Widget* model) override;
  void copyClonedWidgetChildren(Widget* model) override;

  void supplyTheLayoutParameterLackToChild(Widget* child);
  void addBackGroundImage();

  // Clipping steps.
  void stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
  void scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
  void onBeforeVisitScissor();
  void onAfterVisitScissor();
  void setStencilClippingSize();

  // Focus steps.
  Widget* getNextFocusedWidget(FocusDirection direction, Widget* current);
  Widget* getPreviousFocusedWidget(FocusDirection direction, Widget* current);
  // One step through the children (+1 next, -1 previous), skipping disabled widgets.
  Widget* stepFocus(FocusDirection direction, Widget* current, int step);
  // The focus of a move that reaches a child widget: a layout passes it on.
  Widget* moveFocusTo(FocusDirection direction, Widget* current, Widget* next);
  Widget* passFocusToChild(FocusDirection direction, Widget* current);
  void findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget);
  int findNearestChildWidgetIndex(FocusDirection direction, Widget* baseWidget);
  int findFarthestChildWidgetIndex(FocusDirection direction, Widget* baseWidget);
  float calculateNearestDistance(Widget* baseWidget);
  float calculateFarthestDistance(Widget* baseWidget);
  int findFirstFocusEnabledWidgetIndex();
  Widget* findFirstNonLayoutWidget();
  Widget* getChildWidgetByIndex(ssize_t index);
  bool checkFocusEnabledChild() const;
  bool isLastWidgetInContainer(Widget* widget, FocusDirection direction) const;
  bool isWidgetAncestorSupportLoopFocus(Widget* widget, FocusDirection direction) const;
  Vec2 getWorldCenterPoint(Widget* widget);
  Size getLayoutAccumulatedSize() const;
  // The parent when it is a layout.
  Layout* getLayoutParent() const;

  bool _backGroundScale9Enabled = false;
  Scale9Sprite* _backGroundImage = nullptr;
  std::string _backGroundImageFileName;
  Rect _backGroundImageCapInsets;
  BackGroundColorType _colorType = BackGroundColorType::NONE;
  TextureResType _bgImageTexType = TextureResType::LOCAL;
  Size _backGroundImageTextureSize;
  Color3B _backGroundImageColor = Color3B::WHITE;
  uint8_t _backGroundImageOpacity = 255;
  LayerColor* _colorRender = nullptr;
  LayerGradient* _gradientRender = nullptr;
  Color3B _color = Color3B::WHITE;
  Color3B _startColor = Color3B::WHITE;
  Color3B _endColor = Color3B::WHITE;
  Vec2 _alongVector{0.0f, -1.0f};
  uint8_t _colorOpacity = 255;
  bool _clippingEnabled = false;
  Type _layoutType = Type::ABSOLUTE;
  ClippingType _clippingType = ClippingType::STENCIL;
  DrawNode* _clippingStencil = nullptr;
  bool _scissorOldState = false;
  Rect _clippingOldRect;
  Rect _clippingRect;
  bool _clippingRectDirty = true;
  StencilLayer _stencilLayer;
  CustomCommand _beforeVisitCmdScissor;
  CustomCommand _afterVisitCmdScissor;
  bool _doLayoutDirty = true;
  bool _isInterceptTouch = false;
  bool _loopFocus = false;
  bool _passFocusToChild = true;
  bool _isFocusPassing = false;
};

}  // namespace ui
}  // namespace kite
