// Transitions that show scenes through grid proxies: tiles turned off or faded
// away over the incoming scene, the outgoing scene split apart and the incoming
// one joined the same way, or a page curled away. A proxy is not a child: the
// transition starts, stops and draws it.
#pragma once

#include "actions/TransitionScene.h"
#include "foundation/Geometry.h"

namespace kite {

class NodeGrid;

class TransitionTurnOffTiles : public TransitionScene, public TransitionEaseScene {
 public:
  static TransitionTurnOffTiles* create(float t, Scene* scene);
  TransitionTurnOffTiles();
  ~TransitionTurnOffTiles() override;
  void onEnter() override;
  void onExit() override;
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
  ActionInterval* easeActionWithAction(ActionInterval* action) override;

 protected:
  void sceneOrder() override;

  NodeGrid* _outSceneProxy;
};

class TransitionSplitCols : public TransitionScene, public TransitionEaseScene {
 public:
  static TransitionSplitCols* create(float t, Scene* scene);
  TransitionSplitCols();
  ~TransitionSplitCols() override;
  virtual ActionInterval* action();
  void onEnter() override;
  void onExit() override;
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
  ActionInterval* easeActionWithAction(ActionInterval* action) override;
  void switchTargetToInscene();

 protected:
  NodeGrid* _gridProxy;
};

class TransitionSplitRows : public TransitionSplitCols {
 public:
  static TransitionSplitRows* create(float t, Scene* scene);
  TransitionSplitRows() = default;
  ~TransitionSplitRows() override;
  ActionInterval* action() override;
};

class TransitionFadeTR : public TransitionScene, public TransitionEaseScene {
 public:
  static TransitionFadeTR* create(float t, Scene* scene);
  TransitionFadeTR();
  ~TransitionFadeTR() override;
  virtual ActionInterval* actionWithSize(const Size& size);
  void onEnter() override;
  void onExit() override;
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
  ActionInterval* easeActionWithAction(ActionInterval* action) override;

 protected:
  void sceneOrder() override;

  NodeGrid* _outSceneProxy;
};

#define KT_TILE_FADE_TRANSITION(T)                          \
  class T : public TransitionFadeTR {                       \
   public:                                                  \
    static T* create(float t, Scene* scene);                \
    T() = default;                                          \
    ~T() override;                                          \
    ActionInterval* actionWithSize(const Size& size) override; \
  };

KT_TILE_FADE_TRANSITION(TransitionFadeBL)
KT_TILE_FADE_TRANSITION(TransitionFadeUp)
KT_TILE_FADE_TRANSITION(TransitionFadeDown)

#undef KT_TILE_FADE_TRANSITION

// The outgoing page curls away over the incoming scene; backwards, the
// incoming page uncurls over the outgoing one.
class TransitionPageTurn : public TransitionScene {
 public:
  static TransitionPageTurn* create(float t, Scene* scene, bool backwards);
  TransitionPageTurn();
  ~TransitionPageTurn() override;
  void onEnter() override;
  void onExit() override;
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
  bool initWithDuration(float t, Scene* scene, bool backwards);
  ActionInterval* actionWithSize(const Size& vector);

 protected:
  void sceneOrder() override;

  NodeGrid* _inSceneProxy;
  NodeGrid* _outSceneProxy;
  bool _back = true;
};

// The tile grid of the turn-off and tile-fade transitions for a window:
// 12 rows, and columns that keep the tiles about square.
Size transitionTileGridSize(const Size& winSize);
// The page grid: 16 x 12 on a landscape window, else 12 x 16.
Size transitionPageGridSize(const Size& winSize);

}  // namespace kite
