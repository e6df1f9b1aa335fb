// Full-window nodes that take input and can clip what they draw; the solid
// colour, gradient and multiplex layers.
#pragma once

#include <string>
#include <vector>

#include "foundation/EventKeyboard.h"
#include "foundation/EventTouch.h"
#include "foundation/Touch.h"
#include "nodes/BlendProtocol.h"
#include "nodes/Node.h"
#include "renderer/RenderCommand.h"

namespace kite {

class Acceleration;
class Event;
class EventListener;
class EventListenerAcceleration;
class EventListenerKeyboard;
class __Set;

// Input switches, listener handles and an optional clip rectangle; every field has an in-class
// default, so the protected constructor starts from a known state.
class Layer : public Node {
 public:
  static Layer* create();

  ~Layer() override;
  bool init() override;
  std::string getDescription() const override;

  // Legacy slots, never called by the engine.
  virtual bool ktTouchBegan(Touch*, Event*) { return false; }
  virtual void ktTouchMoved(Touch*, Event*) {}
  virtual void ktTouchEnded(Touch*, Event*) {}
  virtual void ktTouchCancelled(Touch*, Event*) {}
  virtual void ktTouchesBegan(__Set*, Event*) {}
  virtual void ktTouchesMoved(__Set*, Event*) {}
  virtual void ktTouchesEnded(__Set*, Event*) {}
  virtual void ktTouchesCancelled(__Set*, Event*) {}

  // A layer without a script claims every touch.
  virtual bool onTouchBegan(Touch* touch, Event* event);
  virtual void onTouchMoved(Touch* touch, Event* event);
  virtual void onTouchEnded(Touch* touch, Event* event);
  virtual void onTouchCancelled(Touch* touch, Event* event);
  virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
  virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
  virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
  virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);
  virtual void didAccelerate(Acceleration*) {}
  virtual void onAcceleration(Acceleration* acc, Event* event);
  virtual void registerWithTouchDispatcher() {}

  // These inline accessors read the fields directly, so an override of a setter must keep its
  // field current or the getter will disagree with it.
  virtual bool isTouchEnabled() const { return _touchEnabled; }
  virtual void setTouchEnabled(bool enabled);
  virtual void setTouchMode(Touch::DispatchMode mode);
  virtual Touch::DispatchMode getTouchMode() const { return _touchMode; }
  virtual void setSwallowsTouches(bool swallowsTouches);
  virtual bool isSwallowsTouches() const { return _swallowsTouches; }
  virtual bool isAccelerometerEnabled() const { return _accelerometerEnabled; }
  virtual void setAccelerometerEnabled(bool enabled);
  virtual void setAccelerometerInterval(double interval);
  virtual bool isKeyboardEnabled() const { return _keyboardEnabled; }
  virtual void setKeyboardEnabled(bool enabled);
  virtual void keyPressed(int) {}
  virtual void keyReleased(int) {}
  virtual void onKeyPressed(EventKeyboard::KeyCode keyCode, Event* event);
  virtual void onKeyReleased(EventKeyboard::KeyCode keyCode, Event* event);
  // Keypad and keyboard share one switch: this getter reads _keyboardEnabled and the keypad setter
  // forwards to setKeyboardEnabled, so overriding setKeyboardEnabled also changes what
  // setKeypadEnabled does.
  virtual bool isKeypadEnabled() const { return _keyboardEnabled; }
  virtual void setKeypadEnabled(bool enabled) { setKeyboardEnabled(enabled); }
  virtual void keyBackClicked() {}
  virtual void keyMenuClicked() {}

  // In points, relative to the layer's world position; neither scaled nor rotated.
  void setClipRect(const Rect& rect);
  bool hasClipRect() const { return _hasClipRect; }
  const Rect& getClipRect() const { return _clipRect; }

  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

 protected:
  Layer();

  // Both helpers return an int from the script side; the single-touch and vector forms mirror the
  // two groups of on* touch handlers above.
  int executeScriptTouchHandler(EventTouch::EventCode eventType, Touch* touch, Event* event);
  int executeScriptTouchesHandler(EventTouch::EventCode eventType, const std::vector<Touch*>& touches,
                                  Event* event);
  void onBeforeDraw(const Mat4& transform, bool transformUpdated);
  void onAfterDraw();

  // All three input switches start false.
  bool _touchEnabled = false;
  bool _accelerometerEnabled = false;
  bool _keyboardEnabled = false;
  // The dispatcher holds them; a script may have it let go of them first.
  WeakRef<EventListener> _touchListener;
  WeakRef<EventListenerKeyboard> _keyboardListener;
  WeakRef<EventListenerAcceleration> _accelerationListener;
  // Starts at ALL_AT_ONCE and is read back by getTouchMode.
  Touch::DispatchMode _touchMode = Touch::DispatchMode::ALL_AT_ONCE;
  // On by default and read back by isSwallowsTouches.
  bool _swallowsTouches = true;
  // hasClipRect and getClipRect read these two fields directly; _clipRect starts as a
  // default-constructed Rect.
  bool _hasClipRect = false;
  Rect _clipRect;
  CustomCommand _beforeDrawCommand;
  CustomCommand _afterDrawCommand;
};

// Adds a blend function and four-entry vertex and colour arrays to Layer; setBlendFunc stores
// whatever it is given, with no checks.
class LayerColor : public Layer, public BlendProtocol {
 public:
  static LayerColor* create();
  static LayerColor* create(const Color4B& color, float width, float height);
  static LayerColor* create(const Color4B& color);

  ~LayerColor() override;
  bool init() override;
  bool initWithColor(const Color4B& color, float width, float height);
  bool initWithColor(const Color4B& color);
  std::string getDescription() const override;

  void changeWidth(float w);
  void changeHeight(float h);
  void changeWidthAndHeight(float w, float h);

  void setContentSize(const Size& size) override;
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  const BlendFunc& getBlendFunc() const override { return _blendFunc; }
  void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }

  // The three getters hand out fixed arrays of four entries, so callers must not read past index
  // 3.
  const Color4F* getSquareColors() const { return _squareColors; }
  const Vec2* getSquareVertices() const { return _squareVertices; }
  // Returns _noMVPVertices, the Vec3 counterpart of the 2D _squareVertices.
  const Vec3* getTransformedVertices() const { return _noMVPVertices; }

 protected:
  LayerColor();

  void updateColor() override;
  void onDraw(const Mat4& transform, uint32_t flags);

  BlendFunc _blendFunc;
  // Each of these arrays holds exactly four entries, with the same size as _noMVPVertices below.
  Vec2 _squareVertices[4];
  Color4F _squareColors[4];
  CustomCommand _customCommand;
  Vec3 _noMVPVertices[4];
};

// Adds an end colour, two opacities, a direction vector and an interpolation switch to the solid
// colour layer.
class LayerGradient : public LayerColor {
 public:
  static LayerGradient* create();
  static LayerGradient* create(const Color4B& start, const Color4B& end);
  static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& v);

  ~LayerGradient() override;
  bool init() override;
  bool initWithColor(const Color4B& start, const Color4B& end);
  bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& v);
  std::string getDescription() const override;

  void setCompressedInterpolation(bool compressedInterpolation);
  bool isCompressedInterpolation() const { return _compressedInterpolation; }
  // The start colour has no field of its own: the setter goes through setColor and the getter
  // returns _realColor, so the node colour and the gradient start are one value.
  void setStartColor(const Color3B& color) { setColor(color); }
  const Color3B& getStartColor() const { return _realColor; }
  void setEndColor(const Color3B& color);
  const Color3B& getEndColor() const { return _endColor; }
  void setStartOpacity(uint8_t opacity);
  uint8_t getStartOpacity() const { return _startOpacity; }
  void setEndOpacity(uint8_t opacity);
  uint8_t getEndOpacity() const { return _endOpacity; }
  void setVector(const Vec2& alongVector);
  const Vec2& getVector() const { return _alongVector; }

 protected:
  LayerGradient();

  void updateColor() override;

  // The defaults are a black end colour, both opacities fully opaque at 255, a direction of (0,
  // -1) and compressed interpolation on.
  Color3B _endColor = Color3B::BLACK;
  uint8_t _startOpacity = 255;
  uint8_t _endOpacity = 255;
  Vec2 _alongVector{0.0f, -1.0f};
  bool _compressedInterpolation = true;
};

// Keeps a list of layers and one enabled index; per the field note below, the list holds retained
// pointers.
class LayerMultiplex : public Layer {
 public:
  static LayerMultiplex* create();
  // Null for an empty list.
  static LayerMultiplex* createWithArray(const Vector<Layer*>& arrayOfLayers);

  ~LayerMultiplex() override;
  bool init() override;
  bool initWithArray(const Vector<Layer*>& arrayOfLayers);
  std::string getDescription() const override;

  // The multiplex itself is refused.
  void addLayer(Layer* layer);
  // Also empties the slots of layers the multiplex lies under.
  void cleanup() override;
  // An index outside the list, or a slot already released, is refused.
  void switchTo(int n);
  void switchToAndReleaseMe(int n);
  // Narrows the unsigned index to int for callers.
  int getEnabledLayer() const { return static_cast<int>(_enabledLayer); }

 protected:
  LayerMultiplex();

  // Takes the name of the asking method along with the index being checked.
  bool canSwitchTo(int n, const char* caller) const;

  // Starts at 0 whether or not any layer occupies that slot.
  unsigned int _enabledLayer = 0;
  std::vector<Layer*> _layers;  // retained; a released slot is null
};

}  // namespace kite
