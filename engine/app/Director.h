// The director owns a frame: the scene stack, the scheduler and the other
// per-frame services, the matrix stacks and the projection.
#pragma once

#include <stack>
#include <thread>
#include <deque>
#include <vector>

#include "foundation/Geometry.h"
#include "foundation/Mat4.h"
#include "foundation/Ref.h"
#include "foundation/Vector.h"

struct timeval;

namespace kite {

struct Color4F;
class ActionManager;
class Console;
class EventCustom;
class EventDispatcher;
class GLView;
class Node;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

namespace experimental {
class FrameBuffer;
}

enum class MATRIX_STACK_TYPE {
  MATRIX_STACK_MODELVIEW = 0,
  MATRIX_STACK_PROJECTION = 1,
  MATRIX_STACK_TEXTURE = 2,
};

class Director : public Ref {
 public:
  static const char* EVENT_PROJECTION_CHANGED;
  static const char* EVENT_AFTER_DRAW;
  static const char* EVENT_AFTER_VISIT;
  static const char* EVENT_AFTER_UPDATE;

  enum class Projection { _2D = 0, _3D = 1, CUSTOM = 2, DEFAULT = _3D };

  // Frame deltas longer than this (a stall, a debugger stop, a long stay in
  // the background) are cut to it so timers and physics do not jump.
  static constexpr float MAX_DELTA_TIME = 0.5f;

  static Director* getInstance();
  // True while the singleton exists.
  static bool hasInstance();

  Director();
  ~Director() override;
  virtual bool init();

  // Animation control; the concrete director implements these.
  virtual void setAnimationInterval(float interval) = 0;
  virtual void stopAnimation() = 0;
  virtual void startAnimation() = 0;
  virtual void mainLoop() = 0;

  Scene* getRunningScene() const { return _runningScene; }
  float getAnimationInterval() const { return _animationInterval; }
  bool isDisplayStats() const { return _displayStats; }
  // The statistics labels (frame rate, draw calls, vertices); null until made.
  Node* getStatsLabel(int which) const {
    return which == 0 ? _FPSLabel : which == 1 ? _drawnBatchesLabel : which == 2 ? _drawnVerticesLabel : nullptr;
  }
  void setDisplayStats(bool displayStats) { _displayStats = displayStats; }
  float getSecondsPerFrame() const { return _secondsPerFrame; }
  float getFrameRate() const { return _frameRate; }

  GLView* getOpenGLView() const { return _openGLView; }
  void setOpenGLView(GLView* openGLView);

  TextureCache* getTextureCache() const { return _textureCache; }
  Renderer* getRenderer() const { return _renderer; }
  Console* getConsole() const { return _console; }

  bool isNextDeltaTimeZero() const { return _nextDeltaTimeZero; }
  void setNextDeltaTimeZero(bool nextDeltaTimeZero) { _nextDeltaTimeZero = nextDeltaTimeZero; }

  bool isPaused() const { return _paused; }
  unsigned int getTotalFrames() const { return _totalFrames; }
  float getDeltaTime() const { return _deltaTime; }

  Projection getProjection() const { return _projection; }
  void setProjection(Projection projection);
  void setViewport();

  bool isSendCleanupToScene() const { return _sendCleanupToScene; }

  Node* getNotificationNode() const { return _notificationNode; }
  void setNotificationNode(Node* node);

  const Size& getWinSize() const { return _winSizeInPoints; }
  Size getWinSizeInPixels() const;
  Size getVisibleSize() const;
  Vec2 getVisibleOrigin() const;
  float getZEye() const;

  Vec2 convertToGL(const Vec2& point);
  Vec2 convertToUI(const Vec2& point);

  // Scenes.
  void runWithScene(Scene* scene);
  void pushScene(Scene* scene);
  void popScene();
  void popToRootScene();
  void popToSceneStackLevel(int level);
  void replaceScene(Scene* scene);
  ssize_t getSceneStackSize() const { return _scenesStack.size(); }

  // Ends the director at the next tick (the view ends and the director is destroyed).
  void end();
  // Resets the director at the next tick and tells the script engine.
  void restart();
  void pause();
  void resume();

  void drawScene();
  void purgeCachedData();

  void setDefaultValues();
  void setGLDefaultValues();
  void setAlphaBlending(bool on);
  void setDepthTest(bool on);
  void setClearColor(const Color4F& clearColor);

  float getContentScaleFactor() const { return _contentScaleFactor; }
  void setContentScaleFactor(float scaleFactor);

  Scheduler* getScheduler() const { return _scheduler; }
  void setScheduler(Scheduler* scheduler);
  ActionManager* getActionManager() const { return _actionManager; }
  void setActionManager(ActionManager* actionManager);
  EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
  void setEventDispatcher(EventDispatcher* dispatcher);

  // Matrix stacks.
  void pushMatrix(MATRIX_STACK_TYPE type);
  void popMatrix(MATRIX_STACK_TYPE type);
  void loadIdentityMatrix(MATRIX_STACK_TYPE type);
  void loadMatrix(MATRIX_STACK_TYPE type, const Mat4& mat);
  void multiplyMatrix(MATRIX_STACK_TYPE type, const Mat4& mat);
  const Mat4& getMatrix(MATRIX_STACK_TYPE type) const;
  void resetMatrixStack();

  // The thread that started the animation.
  std::thread::id getMainThreadId() const { return _mainThreadId; }

 protected:
  // The view sets the window size when its design resolution changes.
  friend class GLView;

  void reset();
  void purgeDirector();
  // Frame statistics: drawn over the scene, timed after the swap, labels
  // (re)made when the view, scale or design resolution changed.
  void showStats();
  void calculateMPF();
  void createStatsLabel();
  void restartDirector();
  void setNextScene();
  // Scene changes asked for while a transition runs, from a scene's exit or
  // cleanup, or while earlier ones still wait, wait until the transition has
  // handed over or the teardown ended, then apply in order.
  enum class SceneChange { REPLACE, PUSH, POP, POP_TO_LEVEL };
  bool holdSceneChange(SceneChange change, Scene* scene, int level);
  void applyHeldSceneChanges();
  // A transition made by `new` and never initialised has no scene to show.
  bool refusedTransition(Scene* scene, const char* caller) const;
  void calculateDeltaTime();
  void initMatrixStack();
  void initTextureCache();
  void destroyTextureCache();

  bool _purgeDirectorInNextLoop = false;
  bool _restartDirectorInNextLoop = false;

  std::stack<Mat4> _modelViewMatrixStack;
  std::stack<Mat4> _projectionMatrixStack;
  std::stack<Mat4> _textureMatrixStack;

  Scheduler* _scheduler = nullptr;
  ActionManager* _actionManager = nullptr;
  EventDispatcher* _eventDispatcher = nullptr;
  EventCustom* _eventProjectionChanged = nullptr;
  EventCustom* _eventAfterDraw = nullptr;
  EventCustom* _eventAfterVisit = nullptr;
  EventCustom* _eventAfterUpdate = nullptr;

  float _deltaTime = 0.0f;

  GLView* _openGLView = nullptr;
  TextureCache* _textureCache = nullptr;

  float _animationInterval = 0.0f;
  float _oldAnimationInterval = 0.0f;

  bool _displayStats = false;
  float _accumDt = 0.0f;
  float _frameRate = 0.0f;

  bool _paused = false;
  unsigned int _totalFrames = 0;
  float _secondsPerFrame = 1.0f;

  Scene* _runningScene = nullptr;
  Scene* _nextScene = nullptr;  // held by the scene stack
  bool _sendCleanupToScene = false;
  Vector<Scene*> _scenesStack;
  struct HeldSceneChange {
    SceneChange change;
    Scene* scene;  // retained, or null
    int level;
  };
  std::deque<HeldSceneChange> _heldSceneChanges;  // in the order asked
  int _sceneTeardowns = 0;  // scenes' exits and cleanups running
  bool _applyingHeldChanges = false;
  bool _passHeldChange = false;  // the change taken from the held ones goes through

  struct timeval* _lastUpdate = nullptr;
  bool _nextDeltaTimeZero = false;

  Projection _projection = Projection::DEFAULT;
  Size _winSizeInPoints;
  float _contentScaleFactor = 1.0f;

  Node* _notificationNode = nullptr;
  Renderer* _renderer = nullptr;
  experimental::FrameBuffer* _defaultFBO = nullptr;
  Console* _console = nullptr;

  bool _isStatusLabelUpdated = true;
  Node* _FPSLabel = nullptr;  // the three statistics labels, retained
  Node* _drawnBatchesLabel = nullptr;
  Node* _drawnVerticesLabel = nullptr;
  std::thread::id _mainThreadId;

  static Director* s_sharedDirector;
};

// The concrete director, driven by the display-link caller once per tick.
class DisplayLinkDirector : public Director {
 public:
  DisplayLinkDirector() = default;

  void mainLoop() override;
  void setAnimationInterval(float interval) override;
  void startAnimation() override;
  void stopAnimation() override;

  bool isAnimationRunning() const { return !_invalid; }

 protected:
  bool _invalid = false;
};

}  // namespace kite
