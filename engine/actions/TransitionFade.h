// A transition that covers the outgoing scene with a colour, swaps the scenes
// under it at the half, and uncovers the incoming one.
#pragma once

#include "actions/TransitionScene.h"
#include "foundation/Types.h"

namespace kite {

// The tag of the fading layer child (0xFADEFADE as a signed tag).
constexpr int kTransitionFadeTag = static_cast<int>(0xFADEFADE);

class TransitionFade : public TransitionScene {
 public:
  static TransitionFade* create(float t, Scene* scene, const Color3B& color);
  static TransitionFade* create(float t, Scene* scene);

  TransitionFade() = default;
  ~TransitionFade() override;

  bool initWithDuration(float t, Scene* scene, const Color3B& color);
  bool initWithDuration(float t, Scene* scene);

  void onEnter() override;
  void onExit() override;

 private:
  Color4B _color;
};

// Fades a snapshot of the outgoing scene out over one of the incoming scene.
// Without its snapshots it cuts to the incoming scene (logged).
class TransitionCrossFade : public TransitionScene {
 public:
  static TransitionCrossFade* create(float t, Scene* scene);

  TransitionCrossFade() = default;
  ~TransitionCrossFade() override;

  void onEnter() override;
  void onExit() override;
  // Only the snapshots (a child) are drawn, or the scenes when cutting.
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

 private:
  bool _drawScenes = false;
};

}  // namespace kite
