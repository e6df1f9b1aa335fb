#include "nodes/Scene.h"

#include <new>

#include "foundation/Director.h"
#include "foundation/Mat4.h"
#include "renderer/Renderer.h"

namespace kite {

Scene* Scene::create() {
  auto* scene = new (std::nothrow) Scene();
  if (scene && scene->init()) {
    scene->autorelease();
    return scene;
  }
  delete scene;
  return nullptr;
}

Scene::Scene() = default;

Scene::~Scene() = default;

bool Scene::init() { return Node::init(); }

void Scene::render(Renderer* renderer) {
  visit(renderer, Mat4::IDENTITY, 0);
  renderer->render();
}

void Scene::stepPhysicsAndNavigation(float /*deltaTime*/) {}

}  // namespace kite
