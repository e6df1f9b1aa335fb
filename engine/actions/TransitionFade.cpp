/*
 * Two scene transitions. TransitionFade adds a colour layer that fades in over half the duration,
 * swaps the scenes through hideOutShowIn, then fades out and finishes. TransitionCrossFade renders
 * both scenes into textures and fades the outgoing snapshot away over the incoming one. If either
 * snapshot cannot be made, it cuts straight to the incoming scene.
 */
#include "actions/TransitionFade.h"

#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "actions/ActionTransform.h"
#include "app/Director.h"
#include "foundation/Log.h"
#include "nodes/Layer.h"
#include "nodes/RenderTexture.h"
#include "nodes/Sprite.h"
#include "platform/GL.h"

namespace kite {

TransitionFade* TransitionFade::create(float t, Scene* scene, const Color3B& color) {
  return createTransition<TransitionFade>(t, scene, color);
}

TransitionFade* TransitionFade::create(float t, Scene* scene) { return create(t, scene, Color3B::BLACK); }

TransitionFade::~TransitionFade() = default;

bool TransitionFade::initWithDuration(float t, Scene* scene, const Color3B& color) {
  if (!TransitionScene::initWithDuration(t, scene)) return false;
  // Alpha starts at 0, so the layer is invisible until FadeIn raises it.
  _color = Color4B(color.r, color.g, color.b, 0);
  return true;
}

bool TransitionFade::initWithDuration(float t, Scene* scene) { return initWithDuration(t, scene, Color3B::BLACK); }

void TransitionFade::onEnter() {
  TransitionScene::onEnter();
  if (!_inScene) return;
  auto* layer = LayerColor::create(_color);
  // The incoming scene stays hidden until the midpoint callback, while the layer is fully
  // coloured.
  _inScene->setVisible(false);
  // The tag lets onExit remove the layer again.
  addChild(layer, 2, kTransitionFadeTag);
  Node* fading = getChildByTag(kTransitionFadeTag);
  // A 2 s fade spends 1 s reaching full colour, swaps the scenes, then spends 1 s clearing.
  float half = _duration / 2;
  fading->runAction(Sequence::create(FadeIn::create(half), CallFunc::create([this] { hideOutShowIn(); }),
                                     FadeOut::create(half), finishAction(), nullptr));
}

void TransitionFade::onExit() {
  TransitionScene::onExit();
  removeChildByTag(kTransitionFadeTag, false);
}

// Cross-fade.

TransitionCrossFade* TransitionCrossFade::create(float t, Scene* scene) {
  return createTransition<TransitionCrossFade>(t, scene);
}

TransitionCrossFade::~TransitionCrossFade() = default;

void TransitionCrossFade::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  if (_drawScenes) TransitionScene::draw(renderer, transform, flags);
}

void TransitionCrossFade::onEnter() {
  TransitionScene::onEnter();
  if (!_inScene) return;
  Size s = Director::getInstance()->getWinSize();
  auto* layer = LayerColor::create(Color4B(0, 0, 0, 0));

  // One still picture of a scene, centred.
  auto snapshot = [&s](Scene* scene) -> RenderTexture* {
    auto* texture = RenderTexture::create(static_cast<int>(s.width), static_cast<int>(s.height),
                                          Texture2D::PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8_OES);
    if (!texture) return nullptr;
    texture->getSprite()->setAnchorPoint(Vec2(0.5f, 0.5f));
    texture->setPosition(s.width / 2, s.height / 2);
    texture->setAnchorPoint(Vec2(0.5f, 0.5f));
    texture->begin();
    scene->visit();
    texture->end();
    return texture;
  };
  RenderTexture* inTexture = snapshot(_inScene);
  // The outgoing scene is only captured when the incoming capture succeeded.
  RenderTexture* outTexture = inTexture ? snapshot(_outScene) : nullptr;
  if (!outTexture) {
    KTLOG("TransitionCrossFade: no render texture for the snapshots; cutting to the incoming scene");
    // Without the snapshots the scenes themselves are drawn by the base.
    _drawScenes = true;
    runCut();
    return;
  }
  // The incoming snapshot is drawn first at full strength. The outgoing one is alpha-blended over
  // it, so lowering its opacity reveals the incoming scene.
  inTexture->getSprite()->setBlendFunc(BlendFunc{GL_ONE, GL_ONE});
  outTexture->getSprite()->setBlendFunc(BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
  layer->addChild(inTexture);
  layer->addChild(outTexture);
  inTexture->getSprite()->setOpacity(255);
  outTexture->getSprite()->setOpacity(255);
  // The fade takes the whole duration, and the swap and finish follow it back to back.
  outTexture->getSprite()->runAction(Sequence::create(FadeTo::create(_duration, 0),
                                                      CallFunc::create([this] { hideOutShowIn(); }), finishAction(),
                                                      nullptr));
  addChild(layer, 2, kTransitionFadeTag);
}

void TransitionCrossFade::onExit() {
  removeChildByTag(kTransitionFadeTag, false);
  TransitionScene::onExit();
}

}  // namespace kite
