#include "actions/TransitionFade.h"

#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "actions/ActionTransform.h"
#include "nodes/Layer.h"

namespace kite {

TransitionFade* TransitionFade::create(float t, Scene* scene, const Color3B& color) {
  return createTransition<TransitionFade>(t, scene, color);
}

TransitionFade* TransitionFade::create(float t, Scene* scene) { return create(t, scene, Color3B::BLACK); }

TransitionFade::~TransitionFade() = default;

bool TransitionFade::initWithDuration(float t, Scene* scene, const Color3B& color) {
  if (!TransitionScene::initWithDuration(t, scene)) return false;
  _color = Color4B(color.r, color.g, color.b, 0);
  return true;
}

bool TransitionFade::initWithDuration(float t, Scene* scene) { return initWithDuration(t, scene, Color3B::BLACK); }

void TransitionFade::onEnter() {
  TransitionScene::onEnter();
  if (!_inScene) return;
  auto* layer = LayerColor::create(_color);
  _inScene->setVisible(false);
  addChild(layer, 2, kTransitionFadeTag);
  Node* fading = getChildByTag(kTransitionFadeTag);
  float half = _duration / 2;
  fading->runAction(Sequence::create(FadeIn::create(half), CallFunc::create([this] { hideOutShowIn(); }),
                                     FadeOut::create(half), finishAction(), nullptr));
}

void TransitionFade::onExit() {
  TransitionScene::onExit();
  removeChildByTag(kTransitionFadeTag, false);
}

}  // namespace kite
