// The scene-graph base node: children in drawing order, parent link, geometry
// with cached transforms, lifecycle, colour cascading, and the links to the
// scheduler, action manager, event dispatcher and components.
#pragma once

#include <new>

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/AffineTransform.h"
#include "foundation/Geometry.h"
#include "foundation/Macros.h"
#include "foundation/Mat4.h"
#include "foundation/Quaternion.h"
#include "foundation/Ref.h"
#include "foundation/Types.h"
#include "foundation/Vec2.h"
#include "foundation/Vec3.h"
#include "foundation/Vector.h"

namespace kite {

class Action;
class ActionManager;
class Camera;
class Component;
class ComponentContainer;
class Director;
class EventDispatcher;
class GLProgram;
class GLProgramState;
class PhysicsBody;
class PhysicsWorld;
class Renderer;
class Scene;
class Scheduler;
class Touch;

// A node goes before another when its local z is smaller, or equal with an
// earlier arrival.
bool nodeComparisonLess(Node* n1, Node* n2);

// Whether a screen point, seen through the camera, hits the rectangle on the
// z = 0 plane of the space worldToLocal maps into; the hit point is stored
// when asked for.
bool isScreenPointInRect(const Vec2& pt, const Camera* camera, const Mat4& worldToLocal, const Rect& rect,
                         Vec3* p);

class Node : public Ref {
 public:
  // Traversal flags passed from parent to child.
  enum { FLAGS_TRANSFORM_DIRTY = (1 << 0), FLAGS_CONTENT_SIZE_DIRTY = (1 << 1), FLAGS_DIRTY_MASK = 3 };

  static const int INVALID_TAG = -1;
  // The most levels a tree may have (a root with no children has one): the
  // walks over it (enter, exit, visit, cleanup) recurse once per level, and at
  // this depth they fit the main thread's stack. addChild refuses past it.
  static const int MAX_TREE_DEPTH;

  static Node* create();

  // Plain construction, no init (scripts' "new" builds nodes this way).
  Node();
  ~Node() override;

  virtual std::string getDescription() const;

  // Draw order: local z among siblings, global z across the tree.
  virtual void setLocalZOrder(int localZOrder);
  virtual void setZOrder(int localZOrder) { setLocalZOrder(localZOrder); }
  virtual void _setLocalZOrder(int localZOrder) { _localZOrder = localZOrder; }
  virtual int getLocalZOrder() const { return _localZOrder; }
  virtual int getZOrder() const { return getLocalZOrder(); }
  virtual void setGlobalZOrder(float globalZOrder);
  virtual float getGlobalZOrder() const { return _globalZOrder; }
  int getOrderOfArrival() const { return _orderOfArrival; }
  void setOrderOfArrival(int orderOfArrival) { _orderOfArrival = orderOfArrival; }

  // Geometry; a setter that changes nothing does nothing.
  virtual void setScaleX(float scaleX);
  virtual float getScaleX() const { return _scaleX; }
  virtual void setScaleY(float scaleY);
  virtual float getScaleY() const { return _scaleY; }
  virtual void setScaleZ(float scaleZ);
  virtual float getScaleZ() const { return _scaleZ; }
  virtual void setScale(float scale);
  virtual float getScale() const { return _scaleX; }
  virtual void setScale(float scaleX, float scaleY);
  virtual void setPosition(const Vec2& position);
  virtual void setNormalizedPosition(const Vec2& position);
  virtual const Vec2& getPosition() const { return _position; }
  virtual const Vec2& getNormalizedPosition() const { return _normalizedPosition; }
  virtual void setPosition(float x, float y);
  virtual void getPosition(float* x, float* y) const;
  virtual void setPositionX(float x);
  virtual float getPositionX() const { return _position.x; }
  virtual void setPositionY(float y);
  virtual float getPositionY() const { return _position.y; }
  virtual void setPosition3D(const Vec3& position);
  virtual Vec3 getPosition3D() const { return Vec3(_position.x, _position.y, _positionZ); }
  virtual void setPositionZ(float positionZ);
  virtual void setVertexZ(float vertexZ) { setPositionZ(vertexZ); }
  virtual float getPositionZ() const { return _positionZ; }
  virtual float getVertexZ() const { return getPositionZ(); }
  virtual void setSkewX(float skewX);
  virtual float getSkewX() const { return _skewX; }
  virtual void setSkewY(float skewY);
  virtual float getSkewY() const { return _skewY; }
  virtual void setAnchorPoint(const Vec2& anchorPoint);
  virtual const Vec2& getAnchorPoint() const { return _anchorPoint; }
  virtual const Vec2& getAnchorPointInPoints() const { return _anchorPointInPoints; }
  virtual void setContentSize(const Size& contentSize);
  virtual const Size& getContentSize() const { return _contentSize; }
  virtual void setVisible(bool visible);
  virtual bool isVisible() const { return _visible; }
  virtual void setRotation(float rotation);
  virtual float getRotation() const { return _rotationZ_X; }
  virtual void setRotation3D(const Vec3& rotation);
  virtual Vec3 getRotation3D() const { return Vec3(_rotationX, _rotationY, _rotationZ_X); }
  virtual void setRotationQuat(const Quaternion& quat);
  virtual Quaternion getRotationQuat() const { return _rotationQuat; }
  virtual void setRotationSkewX(float rotationX);
  virtual void setRotationX(float rotationX) { setRotationSkewX(rotationX); }
  virtual float getRotationSkewX() const { return _rotationZ_X; }
  virtual float getRotationX() const { return getRotationSkewX(); }
  virtual void setRotationSkewY(float rotationY);
  virtual void setRotationY(float rotationY) { setRotationSkewY(rotationY); }
  virtual float getRotationSkewY() const { return _rotationZ_Y; }
  virtual float getRotationY() const { return getRotationSkewY(); }
  virtual void ignoreAnchorPointForPosition(bool ignore);
  virtual bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

  // Children. A null child, one that has a parent, the node itself or one of
  // its ancestors is refused with a log line.
  virtual void addChild(Node* child);
  virtual void addChild(Node* child, int localZOrder);
  virtual void addChild(Node* child, int localZOrder, int tag);
  virtual void addChild(Node* child, int localZOrder, const std::string& name);
  virtual Node* getChildByTag(int tag) const;
  virtual Node* getChildByName(const std::string& name) const;
  template <typename T>
  T getChildByName(const std::string& name) const {
    return static_cast<T>(getChildByName(name));
  }
  // "//" searches the whole subtree, a trailing "/.." searches from the
  // grandchildren, each step is a regular expression matched against whole
  // names. The callback returns true to stop.
  virtual void enumerateChildren(const std::string& name, std::function<bool(Node*)> callback) const;
  virtual Vector<Node*>& getChildren() { return _children; }
  virtual const Vector<Node*>& getChildren() const { return _children; }
  virtual ssize_t getChildrenCount() const { return _children.size(); }
  virtual void setParent(Node* parent);
  virtual Node* getParent() { return _parent; }
  virtual const Node* getParent() const { return _parent; }
  virtual void removeFromParent();
  virtual void removeFromParentAndCleanup(bool cleanup);
  virtual void removeChild(Node* child, bool cleanup = true);
  virtual void removeChildByTag(int tag, bool cleanup = true);
  virtual void removeChildByName(const std::string& name, bool cleanup = true);
  virtual void removeAllChildren();
  virtual void removeAllChildrenWithCleanup(bool cleanup);
  virtual void reorderChild(Node* child, int localZOrder);
  virtual void sortAllChildren();

  virtual int getTag() const { return _tag; }
  virtual void setTag(int tag) { _tag = tag; }
  virtual const std::string& getName() const { return _name; }
  virtual void setName(const std::string& name);
  virtual void* getUserData() { return _userData; }
  virtual const void* getUserData() const { return _userData; }
  virtual void setUserData(void* userData) { _userData = userData; }
  virtual Ref* getUserObject() { return _userObject; }
  virtual const Ref* getUserObject() const { return _userObject; }
  virtual void setUserObject(Ref* userObject);

  // The program state the node draws with; retained and bound to this node.
  virtual void setGLProgramState(GLProgramState* state);
  GLProgramState* getGLProgramState() const { return _glProgramState; }
  // Draws with the program's shared state from now on.
  virtual void setGLProgram(GLProgram* program);
  // The state's program; null without a state.
  GLProgram* getGLProgram() const;

  // Lifecycle; the four callbacks run inside the matching call.
  virtual bool isRunning() const { return _running; }
  virtual void onEnter();
  virtual void onEnterTransitionDidFinish();
  virtual void onExit();
  virtual void onExitTransitionDidStart();
  // Stops the node's actions and timers; the children clean up too.
  virtual void cleanup();
  void setOnEnterCallback(const std::function<void()>& callback) { _onEnterCallback = callback; }
  void setOnExitCallback(const std::function<void()>& callback) { _onExitCallback = callback; }
  void setonEnterTransitionDidFinishCallback(const std::function<void()>& callback) {
    _onEnterTransitionDidFinishCallback = callback;
  }
  void setonExitTransitionDidStartCallback(const std::function<void()>& callback) {
    _onExitTransitionDidStartCallback = callback;
  }

  // Drawing and traversal.
  virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
  virtual void draw();
  virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
  virtual void visit();
  bool isVisitableByVisitingCamera() const;

  // The scene at the top of this node's tree; null for a scene itself.
  virtual Scene* getScene() const;

  virtual Rect getBoundingBox() const;
  virtual Rect boundingBox() const { return getBoundingBox(); }

  // Retained; replacing one drops what the old one held for the node.
  virtual void setEventDispatcher(EventDispatcher* dispatcher);
  virtual EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
  virtual void setActionManager(ActionManager* actionManager);
  virtual ActionManager* getActionManager() { return _actionManager; }
  virtual const ActionManager* getActionManager() const { return _actionManager; }
  // Actions run through the node's action manager; added paused while the
  // node is not running.
  virtual Action* runAction(Action* action);
  void stopAllActions();
  void stopAction(Action* action);
  void stopActionByTag(int tag);
  void stopAllActionsByTag(int tag);
  void stopActionsByFlags(unsigned int flags);
  Action* getActionByTag(int tag);
  ssize_t getNumberOfRunningActions() const;
  virtual void setScheduler(Scheduler* scheduler);
  virtual Scheduler* getScheduler() { return _scheduler; }
  virtual const Scheduler* getScheduler() const { return _scheduler; }

  // Scheduling with the node as target; paused while the node is not running.
  void scheduleUpdate();
  void scheduleUpdateWithPriority(int priority);
  void scheduleUpdateWithPriorityLua(int handler, int priority);
  void unscheduleUpdate();
  void schedule(SEL_SCHEDULE selector);
  void schedule(SEL_SCHEDULE selector, float interval);
  void schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay);
  void scheduleOnce(SEL_SCHEDULE selector, float delay);
  void unschedule(SEL_SCHEDULE selector);
  void unscheduleAllCallbacks();
  bool isScheduled(const std::string& key) const;
  virtual void resume();
  virtual void pause();
  virtual void update(float delta);
  virtual void updateTransform();

  // Transforms (node to parent, parent to node, node to world, world to node).
  virtual const Mat4& getNodeToParentTransform() const;
  virtual AffineTransform getNodeToParentAffineTransform() const;
  virtual Mat4 getNodeToParentTransform(Node* ancestor) const;
  virtual AffineTransform getNodeToParentAffineTransform(Node* ancestor) const;
  virtual void setNodeToParentTransform(const Mat4& transform);
  virtual AffineTransform nodeToParentTransform() const { return getNodeToParentAffineTransform(); }
  virtual const Mat4& getParentToNodeTransform() const;
  virtual AffineTransform getParentToNodeAffineTransform() const;
  virtual AffineTransform parentToNodeTransform() const { return getParentToNodeAffineTransform(); }
  virtual Mat4 getNodeToWorldTransform() const;
  virtual AffineTransform getNodeToWorldAffineTransform() const;
  virtual AffineTransform nodeToWorldTransform() const { return getNodeToWorldAffineTransform(); }
  virtual Mat4 getWorldToNodeTransform() const;
  virtual AffineTransform getWorldToNodeAffineTransform() const;
  virtual AffineTransform worldToNodeTransform() const { return getWorldToNodeAffineTransform(); }
  void setAdditionalTransform(const AffineTransform& additionalTransform);
  void setAdditionalTransform(const Mat4* additionalTransform);
  const Mat4& getModelViewTransform() const { return _modelViewTransform; }

  Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
  Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
  Vec2 convertTouchToNodeSpace(Touch* touch) const;
  Vec2 convertTouchToNodeSpaceAR(Touch* touch) const;

  // Components: the container is made on the first add.
  virtual bool addComponent(Component* component);
  Component* getComponent(const std::string& name);
  virtual bool removeComponent(const std::string& name);
  virtual bool removeComponent(Component* component);
  virtual void removeAllComponents();

  // Physics: a body set on the node follows it into the world of the scene
  // above it; nothing runs per node while no world exists.
  PhysicsBody* getPhysicsBody() const { return _physicsBody; }
  void setPhysicsBody(PhysicsBody* body);
  void removeFromPhysicsWorld();
  // Before a step: the node's placement into its body, then the children's.
  virtual void updatePhysicsBodyTransform(const Mat4& parentTransform, uint32_t parentFlags, float parentScaleX,
                                          float parentScaleY);
  // After a step, from the visit: the body's position and rotation into the node.
  virtual void updateTransformFromPhysics(const Mat4& parentTransform, uint32_t parentFlags);
  // Records the world in the subtree and hands it the bodies found there;
  // null forgets it.
  void attachPhysicsWorld(PhysicsWorld* world);

  // Colour and opacity, optionally cascading to the children.
  virtual uint8_t getOpacity() const { return _realOpacity; }
  virtual uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
  virtual void setOpacity(uint8_t opacity);
  virtual void updateDisplayedOpacity(uint8_t parentOpacity);
  virtual bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
  virtual void setCascadeOpacityEnabled(bool cascadeOpacityEnabled);
  virtual const Color3B& getColor() const { return _realColor; }
  virtual const Color3B& getDisplayedColor() const { return _displayedColor; }
  virtual void setColor(const Color3B& color);
  virtual void updateDisplayedColor(const Color3B& parentColor);
  virtual bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }
  virtual void setCascadeColorEnabled(bool cascadeColorEnabled);
  virtual void setOpacityModifyRGB(bool /*value*/) {}
  virtual bool isOpacityModifyRGB() const { return false; }

  virtual void setCameraMask(unsigned short mask, bool applyChildren = true);
  unsigned short getCameraMask() const { return _cameraMask; }

  void setMessageRect(const Rect& rect) { _messageRect = rect; }
  const Rect& getMessageRect() const { return _messageRect; }
  int getScriptType() const { return _scriptType; }

  virtual bool init();

 protected:
  // The walk of a visit under the loaded model-view: the children behind
  // (local z below 0), the node's own draw when the visiting camera sees it,
  // then the other children.
  void visitChildrenAndDraw(Renderer* renderer, uint32_t flags);

  virtual void updateCascadeOpacity();
  virtual void disableCascadeOpacity();
  virtual void updateCascadeColor();
  virtual void disableCascadeColor();
  virtual void updateColor() {}

  // Refreshes the model-view transform when asked and returns this node's flags.
  uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags);
  // Draws this node alone, under its own model-view, when the visiting camera
  // sees it: the visit of nodes that draw their children themselves.
  void visitAlone(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
  Mat4 transform(const Mat4& parentTransform) const;
  void detachChild(Node* child, ssize_t index, bool doCleanup);
  void addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag);
  bool canAdopt(const Node* child) const;
  // After every child of list left: keeps, once each and in order, only those a
  // handler gave back to this node meanwhile.
  void keepReadopted(Vector<Node*>& list) const;
  bool doEnumerate(std::string name, const std::function<bool(Node*)>& callback) const;
  bool doEnumerateRecursive(const Node* node, const std::string& name,
                            const std::function<bool(Node*)>& callback) const;
  void updateRotationQuat();
  void updateRotation3D();
  void raiseTransformFlags() { _transformUpdated = _transformDirty = _inverseDirty = true; }
  // A node visited outside the running tree (into a render texture, by a
  // script) may have no other holder than the script: its queued commands
  // keep it until they are drawn. Every visit calls it.
  void keepWhileDrawnOffTree();
  void raisePhysicsRefresh();
  void addPhysicsBodyCount(int delta);

  // Marks a node its parent is removing, for the removal's length.
  struct LeavingScope {
    explicit LeavingScope(Node* node) : node(node) { node->_leaving = true; }
    ~LeavingScope() { node->_leaving = false; }
    Node* node;
  };

  // What a frame reads of every node comes first, in as few cache lines as
  // it fits: what the setters of position and rotation (a script's or an
  // action's) touch, then the rest of what the visit reads.
  PhysicsWorld* _physicsWorld = nullptr;  // not retained
  Node* _parent = nullptr;                // not retained
  bool _visible = true;
  bool _running = false;
  bool _leaving = false;  // its parent is removing it (exit and cleanup under way)
  bool _transformUpdated = true;
  mutable bool _transformDirty = true;
  mutable bool _inverseDirty = true;
  bool _contentSizeDirty = true;
  bool _usingNormalizedPosition = false;
  bool _normalizedPositionDirty = false;
  bool _updateTransformFromPhysics = true;
  bool _ignoreAnchorPointForPosition = false;
  bool _useAdditionalTransform = false;
  bool _reorderChildDirty = false;
  // False where draw() reads only the transform it is given: a node without
  // children is then visited without the director's matrix stack.
  bool _drawReadsMatrixStack = true;
  unsigned short _cameraMask = 1;
  Vec2 _position;
  float _positionZ = 0.0f;
  float _rotationZ_X = 0.0f;
  float _rotationZ_Y = 0.0f;
  float _rotationX = 0.0f;
  float _rotationY = 0.0f;
  Quaternion _rotationQuat;
  int _localZOrder = 0;
  Vector<Node*> _children;
  Director* _director = nullptr;
  PhysicsBody* _physicsBody = nullptr;
  float _globalZOrder = 0.0f;
  float _scaleX = 1.0f;
  float _scaleY = 1.0f;
  float _scaleZ = 1.0f;
  float _skewX = 0.0f;
  float _skewY = 0.0f;
  Vec2 _anchorPointInPoints;
  GLProgramState* _glProgramState = nullptr;
  Size _contentSize;
  mutable Mat4 _transform;
  Mat4 _modelViewTransform;

  Rect _messageRect;
  Vec2 _normalizedPosition;
  Vec2 _anchorPoint;
  mutable Mat4 _inverse;
  Mat4 _additionalTransform;
  int _tag = INVALID_TAG;
  std::string _name;
  size_t _hashOfName = 0;
  void* _userData = nullptr;
  Ref* _userObject = nullptr;
  int _orderOfArrival = 0;
  Scheduler* _scheduler = nullptr;
  ActionManager* _actionManager = nullptr;
  EventDispatcher* _eventDispatcher = nullptr;
  bool _isTransitionFinished = false;
  int _updateScriptHandler = 0;
  int _scriptType = 0;
  ComponentContainer* _componentContainer = nullptr;
  float _physicsScaleStartX = 1.0f;
  float _physicsScaleStartY = 1.0f;
  float _physicsRotation = 0.0f;
  bool _physicsTransformDirty = true;
  int _physicsBodyAssociatedWith = 0;
  float _physicsRotationOffset = 0.0f;
  float _offsetX = 0.0f;
  float _offsetY = 0.0f;
  uint8_t _displayedOpacity = 255;
  uint8_t _realOpacity = 255;
  Color3B _displayedColor = Color3B::WHITE;
  Color3B _realColor = Color3B::WHITE;
  bool _cascadeColorEnabled = false;
  bool _cascadeOpacityEnabled = false;
  std::function<void()> _onEnterCallback;
  std::function<void()> _onExitCallback;
  std::function<void()> _onEnterTransitionDidFinishCallback;
  std::function<void()> _onExitTransitionDidStartCallback;

  static int s_globalOrderOfArrival;

 private:
  KT_DISALLOW_COPY_AND_ASSIGN(Node);
};

}  // namespace kite
