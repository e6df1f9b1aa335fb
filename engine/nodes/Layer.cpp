/*
 * Holds four layer nodes. Layer turns touch, accelerometer and keyboard input into listeners bound
 * to the layer with scene-graph priority; its handlers pass the events on to a script engine. It
 * can also clip its children by queuing scissor on and off commands around its normal visit.
 * LayerColor draws one coloured rectangle, whose corners are transformed on the CPU each frame.
 * LayerGradient reuses that rectangle but gives each corner its own colour. LayerMultiplex keeps
 * retained layers and shows one at a time as its child.
 */
#include "nodes/Layer.h"

#include <GLES2/gl2.h>

#include <cmath>

#include "app/Director.h"
#include "foundation/EventDispatcher.h"
#include "foundation/EventListenerAcceleration.h"
#include "foundation/EventListenerKeyboard.h"
#include "foundation/EventListenerTouch.h"
#include "foundation/Log.h"
#include "foundation/ScriptSupport.h"
#include "foundation/Vec4.h"
#include "nodes/NodeUtils.h"
#include "platform/GLDraw.h"
#include "platform/ios/Device.h"
#include "platform/ios/GLView.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace kite {

namespace {
// Shared by the create() forms: an object whose init fails is deleted outright rather than
// autoreleased, and null is returned; deleting a null object from a failed allocation does
// nothing.
template <typename T>
T* createAndInit(T* object) {
  if (object && object->init()) {
    object->autorelease();
    return object;
  }
  delete object;
  return nullptr;
}

// Returns 0 when no script engine is registered, which the touch-began handler reads as declining
// the touch.
int sendScriptEvent(ScriptEventType type, void* data) {
  auto* engine = ScriptEngineManager::getInstance()->getScriptEngine();
  if (!engine) return 0;
  ScriptEvent event(type, data);
  return engine->sendEvent(&event);
}
}  // namespace

// ------------------------------------------------------------------- Layer

Layer::Layer() {
  _ignoreAnchorPointForPosition = true;
  setAnchorPoint(Vec2(0.5f, 0.5f));
}

Layer::~Layer() = default;

Layer* Layer::create() { return createAndInit(new (std::nothrow) Layer()); }

bool Layer::init() {
  // A plain layer always covers the whole window; init never fails.
  setContentSize(_director->getWinSize());
  return true;
}

std::string Layer::getDescription() const {
  char text[64];
  // snprintf truncates to the 64-byte buffer, so the description is always terminated.
  snprintf(text, sizeof(text), "<Layer | Tag = %d>", _tag);
  return text;
}

void Layer::setTouchEnabled(bool enabled) {
  // Repeated calls with the same value are ignored, so a listener is never registered twice.
  if (_touchEnabled == enabled) return;
  _touchEnabled = enabled;
  if (enabled) {
    // With no dispatcher the enabled flag is still stored, but no listener is made.
    if (_touchListener || !_eventDispatcher) return;
    // All-at-once mode gets every touch of a frame in one call; one-by-one mode gets each touch
    // singly and alone can swallow.
    if (_touchMode == Touch::DispatchMode::ALL_AT_ONCE) {
      auto* listener = EventListenerTouchAllAtOnce::create();
      // The callbacks capture the raw layer pointer, so the listener must be removed before the
      // layer goes away.
      listener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
      listener->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
      listener->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
      listener->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event* e) { onTouchesCancelled(t, e); };
      _touchListener = listener;
    } else {
      auto* listener = EventListenerTouchOneByOne::create();
      listener->setSwallowTouches(_swallowsTouches);
      listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
      listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
      listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
      listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
      _touchListener = listener;
    }
    _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener.get(), this);
  } else {
    // The listener is dropped even without a dispatcher, so a later enable builds a new one.
    if (_eventDispatcher && _touchListener) _eventDispatcher->removeEventListener(_touchListener.get());
    _touchListener = nullptr;
  }
}

void Layer::setTouchMode(Touch::DispatchMode mode) {
  if (_touchMode == mode) return;
  _touchMode = mode;
  if (_touchEnabled) {
    // Disabling and enabling rebuilds the listener in the new mode; the disable call clears the
    // flag so the enable call passes the early return.
    setTouchEnabled(false);
    setTouchEnabled(true);
  }
}

void Layer::setSwallowsTouches(bool swallowsTouches) {
  if (_swallowsTouches == swallowsTouches) return;
  _swallowsTouches = swallowsTouches;
  if (_touchEnabled) {
    // The swallow setting is fixed when a one-by-one listener is built, so the listener is rebuilt
    // to apply the change.
    setTouchEnabled(false);
    setTouchEnabled(true);
  }
}

void Layer::setAccelerometerEnabled(bool enabled) {
  if (enabled == _accelerometerEnabled) return;
  _accelerometerEnabled = enabled;
  // The device sensor is switched before the dispatcher is checked, so it follows the flag even
  // when no listener can be registered.
  Device::setAccelerometerEnabled(enabled);
  // Any old listener is removed before a new one is added, so at most one is ever registered.
  if (_eventDispatcher && _accelerationListener) _eventDispatcher->removeEventListener(_accelerationListener.get());
  _accelerationListener = nullptr;
  if (enabled && _eventDispatcher) {
    _accelerationListener =
        EventListenerAcceleration::create([this](Acceleration* acc, Event* event) { onAcceleration(acc, event); });
    _eventDispatcher->addEventListenerWithSceneGraphPriority(_accelerationListener.get(), this);
  }
}

void Layer::setAccelerometerInterval(double interval) {
  // The interval is passed on only while enabled and running; otherwise it is dropped, not stored
  // for later.
  if (_accelerometerEnabled && _running) Device::setAccelerometerInterval(static_cast<float>(interval));
}

void Layer::setKeyboardEnabled(bool enabled) {
  if (enabled == _keyboardEnabled) return;
  _keyboardEnabled = enabled;
  // Same replace-then-register order as the accelerometer: at most one keyboard listener at a
  // time.
  if (_eventDispatcher && _keyboardListener) _eventDispatcher->removeEventListener(_keyboardListener.get());
  _keyboardListener = nullptr;
  if (enabled && _eventDispatcher) {
    auto* listener = EventListenerKeyboard::create();
    listener->onKeyPressed = [this](EventKeyboard::KeyCode key, Event* event) { onKeyPressed(key, event); };
    listener->onKeyReleased = [this](EventKeyboard::KeyCode key, Event* event) { onKeyReleased(key, event); };
    _keyboardListener = listener;
    _eventDispatcher->addEventListenerWithSceneGraphPriority(_keyboardListener.get(), this);
  }
}

int Layer::executeScriptTouchHandler(EventTouch::EventCode eventType, Touch* touch, Event* event) {
  // Touch events reach Lua scripts only; every other script type gets 0.
  if (_scriptType != kScriptTypeLua) return 0;
  ScriptTouchData data(eventType, this, touch, event);
  return sendScriptEvent(kTouchEvent, &data);
}

int Layer::executeScriptTouchesHandler(EventTouch::EventCode eventType, const std::vector<Touch*>& touches,
                                       Event* event) {
  if (_scriptType != kScriptTypeLua) return 0;
  ScriptTouchesData data(eventType, this, touches, event);
  return sendScriptEvent(kTouchesEvent, &data);
}

bool Layer::onTouchBegan(Touch* touch, Event* event) {
  // A Lua layer claims a touch only when the script returns nonzero; any other layer claims every
  // touch it is offered.
  if (_scriptType == kScriptTypeLua) return executeScriptTouchHandler(EventTouch::EventCode::BEGAN, touch, event) != 0;
  return true;
}

void Layer::onTouchMoved(Touch* touch, Event* event) {
  executeScriptTouchHandler(EventTouch::EventCode::MOVED, touch, event);
}

void Layer::onTouchEnded(Touch* touch, Event* event) {
  executeScriptTouchHandler(EventTouch::EventCode::ENDED, touch, event);
}

void Layer::onTouchCancelled(Touch* touch, Event* event) {
  executeScriptTouchHandler(EventTouch::EventCode::CANCELLED, touch, event);
}

void Layer::onTouchesBegan(const std::vector<Touch*>& touches, Event* event) {
  executeScriptTouchesHandler(EventTouch::EventCode::BEGAN, touches, event);
}

void Layer::onTouchesMoved(const std::vector<Touch*>& touches, Event* event) {
  executeScriptTouchesHandler(EventTouch::EventCode::MOVED, touches, event);
}

void Layer::onTouchesEnded(const std::vector<Touch*>& touches, Event* event) {
  executeScriptTouchesHandler(EventTouch::EventCode::ENDED, touches, event);
}

void Layer::onTouchesCancelled(const std::vector<Touch*>& touches, Event* event) {
  executeScriptTouchesHandler(EventTouch::EventCode::CANCELLED, touches, event);
}

void Layer::onAcceleration(Acceleration* acc, Event* /*event*/) {
  // Unlike touches, acceleration goes to any script type except none.
  if (_scriptType == kScriptTypeNone) return;
  ScriptPairData data(this, acc);
  sendScriptEvent(kAccelerometerEvent, &data);
}

// Key presses are not forwarded; only releases reach the script.
void Layer::onKeyPressed(EventKeyboard::KeyCode /*keyCode*/, Event* /*event*/) {}

void Layer::onKeyReleased(EventKeyboard::KeyCode keyCode, Event* /*event*/) {
  if (_scriptType == kScriptTypeNone) return;
  ScriptKeyData data(keyCode, this);
  sendScriptEvent(kKeypadEvent, &data);
}

void Layer::setClipRect(const Rect& rect) {
  _clipRect = rect;
  _hasClipRect = true;
}

void Layer::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  if (!_visible) return;
  // Both commands take the layer's global Z order, so the renderer runs them just before and just
  // after the children queued by Node::visit.
  _beforeDrawCommand.init(_globalZOrder);
  // The transform is copied into the lambda because the command runs later, after this frame's
  // visit has returned.
  Mat4 transform = parentTransform;
  bool transformUpdated = parentFlags != 0;
  _beforeDrawCommand.func = [this, transform, transformUpdated]() { onBeforeDraw(transform, transformUpdated); };
  renderer->addCommand(&_beforeDrawCommand);
  Node::visit(renderer, parentTransform, parentFlags);
  _afterDrawCommand.init(_globalZOrder);
  _afterDrawCommand.func = [this]() { onAfterDraw(); };
  renderer->addCommand(&_afterDrawCommand);
}

void Layer::onBeforeDraw(const Mat4& /*transform*/, bool /*transformUpdated*/) {
  if (!_hasClipRect) return;
  // Without a parent the layer's own position stands for its world position.
  Vec2 world = _parent ? _parent->convertToWorldSpace(_position) : _position;
  auto* view = _director->getOpenGLView();
  // With no view, no scissor is set, and onAfterDraw makes the same check, so enable and disable
  // stay paired.
  if (!view) return;
  glEnable(GL_SCISSOR_TEST);
  view->setScissorInPoints(_clipRect.origin.x + world.x, _clipRect.origin.y + world.y, _clipRect.size.width,
                           _clipRect.size.height);
}

void Layer::onAfterDraw() {
  if (!_hasClipRect || !_director->getOpenGLView()) return;
  glDisable(GL_SCISSOR_TEST);
}

// -------------------------------------------------------------- LayerColor

LayerColor::LayerColor() : _blendFunc(BlendFunc::ALPHA_PREMULTIPLIED) {}

LayerColor::~LayerColor() = default;

LayerColor* LayerColor::create() { return createAndInit(new (std::nothrow) LayerColor()); }

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
  auto* layer = new (std::nothrow) LayerColor();
  if (layer && layer->initWithColor(color, width, height)) {
    layer->autorelease();
    return layer;
  }
  delete layer;
  return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color) {
  auto* layer = new (std::nothrow) LayerColor();
  if (layer && layer->initWithColor(color)) {
    layer->autorelease();
    return layer;
  }
  delete layer;
  return nullptr;
}

bool LayerColor::init() {
  const Size& size = _director->getWinSize();
  return initWithColor(Color4B(0, 0, 0, 0), size.width, size.height);
}

bool LayerColor::initWithColor(const Color4B& color) {
  const Size& size = _director->getWinSize();
  return initWithColor(color, size.width, size.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
  Layer::init();
  // Replaces the premultiplied blend set by the constructor, as the colours below are not
  // premultiplied.
  _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
  // The colour is set in both displayed and real form, since updateColor reads the displayed
  // values.
  _displayedColor.r = _realColor.r = color.r;
  _displayedColor.g = _realColor.g = color.g;
  _displayedColor.b = _realColor.b = color.b;
  _displayedOpacity = _realOpacity = color.a;
  // Corner 0 stays at the origin; setContentSize fills the other three from the size.
  for (auto& vertex : _squareVertices) vertex = Vec2::ZERO;
  updateColor();
  setContentSize(Size(width, height));
  // The programs live in the GL context; a layer made without a view gets
  // its program when one is set.
  if (_director->getOpenGLView()) {
    if (auto* cache = GLProgramCache::getInstance())
      setGLProgram(cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP));
  }
  return true;
}

std::string LayerColor::getDescription() const {
  char text[64];
  snprintf(text, sizeof(text), "<LayerColor | Tag = %d>", _tag);
  return text;
}

void LayerColor::setContentSize(const Size& size) {
  // The corners run (0,0), (w,0), (0,h), (w,h), the order a triangle strip of two triangles needs.
  _squareVertices[1].x = size.width;
  _squareVertices[2].y = size.height;
  _squareVertices[3].x = size.width;
  _squareVertices[3].y = size.height;
  Layer::setContentSize(size);
}

void LayerColor::changeWidthAndHeight(float w, float h) { setContentSize(Size(w, h)); }

void LayerColor::changeWidth(float w) { setContentSize(Size(w, _contentSize.height)); }

void LayerColor::changeHeight(float h) { setContentSize(Size(_contentSize.width, h)); }

void LayerColor::updateColor() {
  for (auto& color : _squareColors) {
    // Bytes 0 to 255 become floats 0 to 1, e.g. 128 gives about 0.5; all four corners get the same
    // colour.
    color.r = _displayedColor.r / 255.0f;
    color.g = _displayedColor.g / 255.0f;
    color.b = _displayedColor.b / 255.0f;
    color.a = _displayedOpacity / 255.0f;
  }
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  _customCommand.init(_globalZOrder, transform, flags);
  // The command runs after draw returns, so it reads the vertices computed just below for this
  // frame.
  _customCommand.func = [this, transform, flags]() { onDraw(transform, flags); };
  renderer->addCommand(&_customCommand);
  for (int i = 0; i < 4; ++i) {
    Vec4 pos(_squareVertices[i].x, _squareVertices[i].y, _positionZ, 1.0f);
    // Corners are taken through the model-view matrix here and divided by w, because the program
    // used takes positions that are already transformed.
    _modelViewTransform.transformVector(&pos);
    _noMVPVertices[i] = Vec3(pos.x, pos.y, pos.z) / pos.w;
  }
}

void LayerColor::onDraw(const Mat4& transform, uint32_t /*flags*/) {
  GLProgramState* state = getGLProgramState();
  if (!state) return;
  state->apply(transform);
  GL::enableVertexAttribs(3);  // position and colour
  // Unbinding the array buffer makes the pointers below read from the layer's own arrays in client
  // memory.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, _noMVPVertices);
  glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, _squareColors);
  GL::blendFunc(_blendFunc.src, _blendFunc.dst);
  GL::drawArrays(GL_TRIANGLE_STRIP, 0, 4);
  if (auto* renderer = _director->getRenderer()) {
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(4);
  }
}

// ----------------------------------------------------------- LayerGradient

LayerGradient::LayerGradient() = default;

LayerGradient::~LayerGradient() = default;

LayerGradient* LayerGradient::create() { return createAndInit(new (std::nothrow) LayerGradient()); }

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end) {
  // The default vector (0, -1) puts the start colour at the top and the end colour at the bottom.
  return create(start, end, Vec2(0, -1));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& v) {
  auto* layer = new (std::nothrow) LayerGradient();
  if (layer && layer->initWithColor(start, end, v)) {
    layer->autorelease();
    return layer;
  }
  delete layer;
  return nullptr;
}

// Both ends are opaque black, so the default gradient looks flat.
bool LayerGradient::init() { return initWithColor(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255)); }

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end) {
  return initWithColor(start, end, Vec2(0, -1));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& v) {
  // The end colour, both opacities and the vector are stored before the base init, because that
  // init calls updateColor, which reads them.
  _endColor.r = end.r;
  _endColor.g = end.g;
  _endColor.b = end.b;
  _endOpacity = end.a;
  _startOpacity = start.a;
  _alongVector = v;
  _compressedInterpolation = true;
  // The start colour goes in with full alpha so the displayed opacity starts at 255; the start's
  // own alpha is kept in _startOpacity.
  return LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255));
}

std::string LayerGradient::getDescription() const {
  char text[64];
  snprintf(text, sizeof(text), "<LayerGradient | Tag = %d>", _tag);
  return text;
}

void LayerGradient::updateColor() {
  LayerColor::updateColor();
  float h = _alongVector.length();
  // A zero vector keeps the flat start colour that the base updateColor just wrote.
  if (h == 0) return;
  const float c = std::sqrt(2.0f);
  Vec2 u(_alongVector.x / h, _alongVector.y / h);
  if (_compressedInterpolation) {
    // Compressed interpolation scales u so that |u.x| + |u.y| is the square root of 2, pushing the
    // full start and end colours into the corners; e.g. (0, -1) becomes (0, -1.414).
    float h2 = 1 / (std::fabs(u.x) + std::fabs(u.y));
    u = u * (h2 * c);
  }
  float opacityf = _displayedOpacity / 255.0f;
  Color4F S(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
            _startOpacity * opacityf / 255.0f);
  Color4F E(_endColor.r / 255.0f, _endColor.g / 255.0f, _endColor.b / 255.0f, _endOpacity * opacityf / 255.0f);
  // Weight of the start colour per corner; with u = (0, -1.414) the weights are 0, 0, 1, 1, so the
  // bottom corners get the end colour and the top corners the start.
  const float t[4] = {(c + u.x + u.y) / (2.0f * c), (c - u.x + u.y) / (2.0f * c), (c + u.x - u.y) / (2.0f * c),
                      (c - u.x - u.y) / (2.0f * c)};
  for (int i = 0; i < 4; ++i) {
    _squareColors[i].r = E.r + (S.r - E.r) * t[i];
    _squareColors[i].g = E.g + (S.g - E.g) * t[i];
    _squareColors[i].b = E.b + (S.b - E.b) * t[i];
    _squareColors[i].a = E.a + (S.a - E.a) * t[i];
  }
}

void LayerGradient::setEndColor(const Color3B& color) {
  // Each setter recomputes the corner colours at once.
  _endColor = color;
  updateColor();
}

void LayerGradient::setStartOpacity(uint8_t opacity) {
  _startOpacity = opacity;
  updateColor();
}

void LayerGradient::setEndOpacity(uint8_t opacity) {
  _endOpacity = opacity;
  updateColor();
}

void LayerGradient::setVector(const Vec2& alongVector) {
  _alongVector = alongVector;
  updateColor();
}

void LayerGradient::setCompressedInterpolation(bool compress) {
  _compressedInterpolation = compress;
  updateColor();
}

// ---------------------------------------------------------- LayerMultiplex

LayerMultiplex::LayerMultiplex() = default;

LayerMultiplex::~LayerMultiplex() {
  // Slots already emptied by cleanup or switchToAndReleaseMe are skipped; each other layer gets
  // the one release owed for the retain taken in addLayer.
  for (auto* layer : _layers) {
    if (!layer) continue;
    layer->cleanup();
    layer->release();
  }
}

LayerMultiplex* LayerMultiplex::create() { return createAndInit(new (std::nothrow) LayerMultiplex()); }

LayerMultiplex* LayerMultiplex::createWithArray(const Vector<Layer*>& arrayOfLayers) {
  auto* layer = new (std::nothrow) LayerMultiplex();
  if (layer && layer->initWithArray(arrayOfLayers)) {
    layer->autorelease();
    return layer;
  }
  delete layer;
  return nullptr;
}

bool LayerMultiplex::init() {
  Layer::init();
  // An empty multiplex still records index 0; switchTo's bounds check covers the missing layer.
  _enabledLayer = 0;
  return true;
}

bool LayerMultiplex::initWithArray(const Vector<Layer*>& arrayOfLayers) {
  if (arrayOfLayers.empty()) {
    log("LayerMultiplex::initWithArray: needs at least one layer");
    return false;
  }
  Layer::init();
  // Null entries and the multiplex itself are skipped by addLayer, so _layers can come out shorter
  // than the array.
  _layers.reserve(static_cast<size_t>(arrayOfLayers.size()));
  for (auto* layer : arrayOfLayers) addLayer(layer);
  _enabledLayer = 0;
  addChild(_layers[0]);
  return true;
}

std::string LayerMultiplex::getDescription() const {
  char text[64];
  snprintf(text, sizeof(text), "<LayerMultiplex | Tag = %d, Layers = %d", _tag, static_cast<int>(_layers.size()));
  return text;
}

void LayerMultiplex::addLayer(Layer* layer) {
  if (!layer) {
    log("LayerMultiplex::addLayer: refused a null layer");
    return;
  }
  if (layer == this) {
    log("LayerMultiplex::addLayer: refused the multiplex itself");
    return;
  }
  // The multiplex keeps its own reference, so a layer that is not shown stays alive to be switched
  // back to.
  layer->retain();
  _layers.push_back(layer);
}

void LayerMultiplex::cleanup() {
  Layer::cleanup();
  // A layer the multiplex lies under can never be shown by it, and the two
  // would hold each other: its slot is emptied as the tree goes. The release
  // waits for the frame's end, as that layer's own cleanup may be running.
  for (auto& layer : _layers) {
    if (!utils::isSelfOrAncestor(_parent, layer)) continue;
    layer->autorelease();
    layer = nullptr;
  }
}

bool LayerMultiplex::canSwitchTo(int n, const char* caller) const {
  // Refuses indexes outside the list and slots already emptied; the caller's name goes into the
  // log.
  if (n < 0 || static_cast<size_t>(n) >= _layers.size()) {
    log("LayerMultiplex::%s: index %d is outside the %d layers", caller, n, static_cast<int>(_layers.size()));
    return false;
  }
  if (!_layers[n]) {
    log("LayerMultiplex::%s: layer %d was released", caller, n);
    return false;
  }
  return true;
}

void LayerMultiplex::switchTo(int n) {
  if (!canSwitchTo(n, "switchTo")) return;
  // The current layer is removed with cleanup only if its index is in range and its slot is not
  // empty; it stays retained in _layers.
  if (Layer* current = _enabledLayer < _layers.size() ? _layers[_enabledLayer] : nullptr)
    removeChild(current, true);
  _enabledLayer = static_cast<unsigned int>(n);
  addChild(_layers[n]);
}

void LayerMultiplex::switchToAndReleaseMe(int n) {
  if (!canSwitchTo(n, "switchToAndReleaseMe")) return;
  if (Layer* current = _enabledLayer < _layers.size() ? _layers[_enabledLayer] : nullptr) {
    removeChild(current, true);
    // Drops the multiplex's own reference and empties the slot, so a later switch to this index is
    // refused.
    current->release();
    _layers[_enabledLayer] = nullptr;
  }
  _enabledLayer = static_cast<unsigned int>(n);
  addChild(_layers[n]);
}

}  // namespace kite
