/*
 * Acts as the root of a node tree: it draws the tree once per visible camera and steps optional
 * physics and navigation through hook objects. The constructor adds a default camera as a child
 * and listens for projection changes so that camera is reinitialised. render walks a sorted copy
 * of the cameras, keeping them and the scene alive while draw handlers run, and then draws 3D
 * physics debug lines. The destructor releases 3D worlds, meshes and debug cameras and detaches
 * nodes before deleting the 2D world.
 */
#include "nodes/Scene.h"

#include <algorithm>
#include <new>

#include "app/Director.h"
#include "foundation/EventDispatcher.h"
#include "foundation/EventListenerCustom.h"
#include "foundation/KeepAlive.h"
#include "foundation/Log.h"
#include "foundation/Mat4.h"
#include "nodes/Camera.h"
#include "nodes/PhysicsHooks.h"
#include "nodes/Scene3DHooks.h"
#include "renderer/Renderer.h"

namespace kite {

Scene::Scene() {
  _ignoreAnchorPointForPosition = true;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  _cameraOrderDirty = true;
  // The default camera is an ordinary child, held weakly so a script removing it leaves a null
  // rather than a dangling pointer.
  _defaultCamera = Camera::create();
  addChild(_defaultCamera);
  if (_eventDispatcher) {
    _event = _eventDispatcher->addCustomEventListener(
        Director::EVENT_PROJECTION_CHANGED, [this](EventCustom* event) { onProjectionChanged(event); });
    // Retained so the destructor can remove and release the listener itself.
    KT_SAFE_RETAIN(_event);
  }
  Camera::setVisitingCamera(nullptr);
}

Scene* Scene::create() {
  auto* scene = new (std::nothrow) Scene();
  if (scene && scene->init()) {
    scene->autorelease();
    return scene;
  }
  // Deleting runs the destructor, which releases any world initWithPhysics made before failing.
  delete scene;
  return nullptr;
}

Scene* Scene::createWithSize(const Size& size) {
  auto* scene = new (std::nothrow) Scene();
  if (scene && scene->initWithSize(size)) {
    scene->autorelease();
    return scene;
  }
  delete scene;
  return nullptr;
}

Scene* Scene::createWithPhysics() {
  auto* scene = new (std::nothrow) Scene();
  if (scene && scene->initWithPhysics()) {
    scene->autorelease();
    return scene;
  }
  delete scene;
  return nullptr;
}

Scene::~Scene() {
  if (_physics3DWorld) Scene3DHooks::get()->releasePhysics3DWorld(_physics3DWorld);
  _physics3DWorld = nullptr;
  KT_SAFE_RELEASE_NULL(_physics3dDebugCamera);
  if (_navMesh) Scene3DHooks::get()->releaseNavMesh(_navMesh);
  _navMesh = nullptr;
  KT_SAFE_RELEASE_NULL(_navMeshDebugCamera);
  if (_physicsWorld) {
    // Nodes that outlive the scene forget the world before it goes.
    PhysicsWorld* world = _physicsWorld;
    // Nodes are detached while the world still exists; deleting first would leave them pointing at
    // a freed world.
    attachPhysicsWorld(nullptr);
    _physicsWorld = nullptr;
    PhysicsHooks::get()->deleteWorld(world);
  }
  if (_event) {
    if (_eventDispatcher) _eventDispatcher->removeEventListener(_event);
    _event->release();
  }
}

bool Scene::init() {
  setContentSize(_director->getWinSize());
  return true;
}

bool Scene::initWithSize(const Size& size) {
  setContentSize(size);
  return true;
}

bool Scene::initWithPhysics() {
  setContentSize(_director->getWinSize());
  PhysicsHooks* hooks = PhysicsHooks::get();
  if (!hooks) {
    log("Scene: no physics is built in");
    // Both worlds are required: a missing 2D or 3D world fails the whole init.
    return false;
  }
  _physicsWorld = hooks->createWorld(*this);
  if (!_physicsWorld) {
    log("Scene: the physics world cannot be made");
    return false;
  }
  attachPhysicsWorld(_physicsWorld);
  Scene3DHooks* hooks3D = Scene3DHooks::get();
  _physics3DWorld = hooks3D ? hooks3D->createPhysics3DWorld() : nullptr;
  if (!_physics3DWorld) {
    log("Scene: the 3D physics world cannot be made");
    return false;
  }
  return true;
}

void Scene::setPhysics3DDebugCamera(Camera* camera) {
  // Retain before release, so passing the current camera again cannot free it.
  KT_SAFE_RETAIN(camera);
  KT_SAFE_RELEASE(_physics3dDebugCamera);
  _physics3dDebugCamera = camera;
}

void Scene::setNavMesh(NavMesh* navMesh) {
  // Returning early on the same mesh keeps the release below from dropping the only reference
  // before the retain.
  if (navMesh == _navMesh) return;
  Scene3DHooks* hooks = Scene3DHooks::get();
  if (!hooks) {
    log("Scene: no navigation mesh support is built in");
    return;
  }
  if (navMesh) hooks->retainNavMesh(navMesh);
  if (_navMesh) hooks->releaseNavMesh(_navMesh);
  _navMesh = navMesh;
}

void Scene::setNavMeshDebugCamera(Camera* camera) {
  KT_SAFE_RETAIN(camera);
  KT_SAFE_RELEASE(_navMeshDebugCamera);
  _navMeshDebugCamera = camera;
}

std::string Scene::getDescription() const {
  char text[64];
  // snprintf truncates to the 64-byte buffer.
  snprintf(text, sizeof(text), "<Scene | tag = %d>", _tag);
  return text;
}

void Scene::addChild(Node* child, int localZOrder, int tag) {
  // A refused child is neither added nor attached to the physics world.
  if (!canAdopt(child)) return;
  Node::addChild(child, localZOrder, tag);
  addChildToPhysicsWorld(child);
}

void Scene::addChild(Node* child, int localZOrder, const std::string& name) {
  if (!canAdopt(child)) return;
  Node::addChild(child, localZOrder, name);
  addChildToPhysicsWorld(child);
}

void Scene::removeAllChildren() {
  Camera* camera = _defaultCamera.get();
  // Removing the camera drops the scene's reference; the hold keeps it alive until it is re-added.
  KeepAlive hold(camera);
  Node::removeAllChildren();
  // A handler may have put the camera back already, or taken it elsewhere.
  if (camera && !camera->getParent()) addChild(camera);
}

const std::vector<Camera*>& Scene::getCameras() {
  if (_cameraOrderDirty) {
    // Stable, so cameras with equal render order keep the order they were added in.
    std::stable_sort(_cameras.begin(), _cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->getRenderOrder() < b->getRenderOrder(); });
    _cameraOrderDirty = false;
  }
  return _cameras;
}

void Scene::render(Renderer* renderer) {
  Director* director = _director;
  const Mat4& transform = getNodeToParentTransform();
  // A camera may leave the scene while it renders; walk a copy.
  std::vector<Camera*> nestedCopy;
  // The outer render reuses the member vector; a nested render of the same scene walks a local
  // copy so it cannot reassign the vector the outer loop is iterating.
  std::vector<Camera*>& cameras = _rendering ? nestedCopy : _renderingCameras;
  const std::vector<Camera*>& all = getCameras();
  cameras.assign(all.begin(), all.end());
  // A draw handler may remove a camera still to render, or the default one.
  KeepAlive hold(this, _defaultCamera.get(), _physics3dDebugCamera);
  for (auto* camera : cameras) hold.add(camera);
  // Only the outermost call clears _rendering, so a nested call returning does not mark the outer
  // one finished.
  const bool outer = !_rendering;
  _rendering = true;
  for (auto* camera : cameras) {
    if (!camera->isVisible()) continue;
    Camera::setVisitingCamera(camera);
    director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, camera->getViewProjectionMatrix());
    camera->apply();
    camera->clearBackground();
    renderer->beginQueueing();
    // Each camera re-queues the whole tree and renders it before the next camera's projection is
    // loaded.
    visit(renderer, transform, 0);
    if (_navMesh && camera == _navMeshDebugCamera) Scene3DHooks::get()->debugDrawNavMesh(_navMesh, renderer);
    renderer->render();
    director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
  }
  // The default camera is gone once a script took it out of the scene.
  Camera* camera = _physics3dDebugCamera ? _physics3dDebugCamera : _defaultCamera.get();
  if (camera && _physics3DWorld && Scene3DHooks::get()->isPhysics3DDebugDrawEnabled(_physics3DWorld)) {
    Camera::setVisitingCamera(camera);
    director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, camera->getViewProjectionMatrix());
    Scene3DHooks::get()->debugDrawPhysics3DWorld(_physics3DWorld, renderer);
    renderer->render();
    director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
  }
  if (outer) _rendering = false;
  Camera::setVisitingCamera(nullptr);
}

// 2D physics, then 3D physics, then the navigation mesh, each only when present.
void Scene::stepPhysicsAndNavigation(float deltaTime) {
  if (_physicsWorld) PhysicsHooks::get()->stepWorld(_physicsWorld, deltaTime);
  if (_physics3DWorld) Scene3DHooks::get()->stepPhysics3DWorld(_physics3DWorld, deltaTime);
  if (_navMesh) Scene3DHooks::get()->updateNavMesh(_navMesh, deltaTime);
}

void Scene::addChildToPhysicsWorld(Node* child) {
  if (_physicsWorld && child) child->attachPhysicsWorld(_physicsWorld);
}

void Scene::onProjectionChanged(EventCustom* /*event*/) {
  // The weak reference is null once the camera has been destroyed, so a gone default camera is
  // skipped.
  if (_defaultCamera) _defaultCamera->initDefault();
}

}  // namespace kite
