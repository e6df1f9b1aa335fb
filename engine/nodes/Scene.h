// The root of a node tree the director runs: it draws the tree once per
// visible camera, in camera order.
#pragma once

#include <string>
#include <vector>

#include "nodes/Node.h"

namespace kite {

class BaseLight;
class Camera;
class EventCustom;
class EventListenerCustom;
class NavMesh;
class Physics3DWorld;
class PhysicsWorld;
class Renderer;

class Scene : public Node {
 public:
  static Scene* create();
  static Scene* createWithSize(const Size& size);
  // A window-sized scene with a 2D and a 3D physics world, which it owns.
  static Scene* createWithPhysics();

  Scene();
  ~Scene() override;
  bool init() override;
  bool initWithSize(const Size& size);
  bool initWithPhysics();

  std::string getDescription() const override;

  using Node::addChild;
  void addChild(Node* child, int localZOrder, int tag) override;
  void addChild(Node* child, int localZOrder, const std::string& name) override;
  // Keeps the default camera as the one child left.
  void removeAllChildren() override;

  // Sorted by render order (stable) when marked dirty.
  const std::vector<Camera*>& getCameras();
  Camera* getDefaultCamera() const { return _defaultCamera; }
  void setCameraOrderDirty() { _cameraOrderDirty = true; }
  // The lights in the running tree, in the order they entered; not retained.
  const std::vector<BaseLight*>& getLights() const { return _lights; }

  // Draws the tree once per visible camera.
  virtual void render(Renderer* renderer);
  // The director's per-frame step of the scene's physics and navigation;
  // nothing to step while no world is attached.
  virtual void stepPhysicsAndNavigation(float deltaTime);

  // Null for a scene made without physics. A subtree offered to a scene
  // with a world records it and hands it its bodies.
  PhysicsWorld* getPhysicsWorld() const { return _physicsWorld; }
  void addChildToPhysicsWorld(Node* child);
  Physics3DWorld* getPhysics3DWorld() const { return _physics3DWorld; }
  // The camera whose view the 3D world's debug lines are drawn in; null
  // means the default camera. Retained.
  void setPhysics3DDebugCamera(Camera* camera);

  // The navigation mesh the scene updates after its physics each frame;
  // retained, null clears it.
  void setNavMesh(NavMesh* navMesh);
  NavMesh* getNavMesh() const { return _navMesh; }
  // The camera whose visit is followed by the mesh's debug drawing; with
  // none, the mesh draws nothing. Retained.
  void setNavMeshDebugCamera(Camera* camera);

  // Refreshes the default camera after the projection changed.
  void onProjectionChanged(EventCustom* event);

 protected:
  friend class BaseLight;
  friend class Camera;
  std::vector<Camera*> _cameras;  // not retained
  WeakRef<Camera> _defaultCamera;  // a child; a script may take it away
  bool _cameraOrderDirty = true;
  EventListenerCustom* _event = nullptr;
  std::vector<BaseLight*> _lights;  // not retained
  PhysicsWorld* _physicsWorld = nullptr;
  Physics3DWorld* _physics3DWorld = nullptr;  // retained
  Camera* _physics3dDebugCamera = nullptr;    // retained
  NavMesh* _navMesh = nullptr;                // retained
  Camera* _navMeshDebugCamera = nullptr;      // retained
  // The cameras render() walks, kept so a frame need not allocate; a nested
  // render of the same scene walks a copy of its own.
  std::vector<Camera*> _renderingCameras;
  bool _rendering = false;
};

}  // namespace kite
