/*
 * Runs the game's frame loop and owns the services it needs: init builds the console, scheduler,
 * action manager, event dispatcher, texture cache, matrix stacks and renderer, and the destructor
 * releases them. Each frame, drawScene measures the elapsed time, updates the scheduler unless
 * paused, switches to a pending scene, renders the running scene, the notification node and the
 * statistics, then swaps buffers. Scene changes go into the scene stack and _nextScene and take
 * effect at the next drawScene; changes asked during a scene's teardown or while a transition runs
 * are queued and replayed in order. DisplayLinkDirector's mainLoop picks, on each tick, between
 * purging, restarting, drawing, or only running work queued by other threads.
 */
#include "app/Director.h"

#include <cmath>
#include <new>

#include "3d/Scene3DSupport.h"
#include "3d/Sprite3DCache.h"
#include "actions/ActionTransform.h"
#include "actions/TransitionScene.h"
#include "app/Console.h"
#include "foundation/AsyncTaskPool.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/EventCustom.h"
#include "foundation/EventDispatcher.h"
#include "foundation/FileUtils.h"
#include "foundation/KeepAlive.h"
#include "foundation/Image.h"
#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "foundation/RenderEnvironment.h"
#include "foundation/Scheduler.h"
#include "foundation/ScriptSupport.h"
#include "foundation/Touch.h"
#include "foundation/UserDefault.h"
#include "foundation/Utils.h"
#include "foundation/Value.h"
#include "foundation/Vec3.h"
#include "foundation/Vec4.h"
#include "nodes/ActionManager.h"
#include "nodes/AnimationCache.h"
#include "nodes/Camera.h"
#include "nodes/DrawPrimitives.h"
#include "nodes/MenuItem.h"
#include "nodes/Scene.h"
#include "nodes/SpriteFrameCache.h"
#include "nodes/StatsDisplay.h"
#include "physics/PhysicsWorld.h"
#include "platform/ios/Application.h"
#include "platform/ios/GLView.h"
#include "renderer/Configuration.h"
#include "renderer/FrameBuffer.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "text/FontAtlasCache.h"
#include "text/FontFNT.h"
#include "text/FontFreeType.h"

namespace kite {

const char* Director::EVENT_PROJECTION_CHANGED = "director_projection_changed";
const char* Director::EVENT_AFTER_DRAW = "director_after_draw";
const char* Director::EVENT_AFTER_VISIT = "director_after_visit";
const char* Director::EVENT_AFTER_UPDATE = "director_after_update";

Director* Director::s_sharedDirector = nullptr;

namespace {
constexpr int kDefaultSceneStackCapacity = 15;
constexpr float kPausedAnimationInterval = 1 / 4.0f;
}  // namespace

// Creates the director lazily, as a DisplayLinkDirector; if allocation fails it returns null and
// the next call tries again.
Director* Director::getInstance() {
  if (!s_sharedDirector) {
    s_sharedDirector = new (std::nothrow) DisplayLinkDirector();
    if (s_sharedDirector) s_sharedDirector->init();
  }
  return s_sharedDirector;
}

bool Director::hasInstance() { return s_sharedDirector != nullptr; }

Director::Director() = default;

bool Director::init() {
  // The services made here live as long as the director: a second init would
  // replace them while scenes, listeners and scripts still use them.
  if (_scheduler) {
    log("Director: already initialised, init refused");
    return false;
  }
  // Reads the frame rate, the statistics switch, the projection and the texture defaults from
  // Configuration; none of the fields assigned below are among the ones it sets.
  setDefaultValues();

  _runningScene = nullptr;
  _nextScene = nullptr;
  _notificationNode = nullptr;
  _scenesStack.reserve(kDefaultSceneStackCapacity);
  _accumDt = 0.0f;
  _frameRate = 0.0f;
  _totalFrames = 0;
  // Heap-allocated here and freed in the destructor; calculateDeltaTime and calculateMPF both
  // measure against it.
  _lastUpdate = new struct timeval();
  _secondsPerFrame = 1.0f;
  _paused = false;
  _purgeDirectorInNextLoop = false;
  _restartDirectorInNextLoop = false;
  _winSizeInPoints = Size::ZERO;
  _openGLView = nullptr;
  _defaultFBO = nullptr;
  _contentScaleFactor = 1.0f;

  // Created idle: it listens only once listenOnTCP or listenOnFileDescriptor is called on it.
  _console = new Console();
  _scheduler = new Scheduler();
  // Finished background tasks post their callbacks to this scheduler.
  AsyncTaskPool::setScheduler(_scheduler);
  _actionManager = new ActionManager();
  // The scheduler ticks the action manager at system priority, so actions advance each time
  // drawScene updates the scheduler; restartDirector schedules it again after reset has
  // unscheduled everything.
  _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);

  _eventDispatcher = new EventDispatcher();
  // Nodes and scenes reach the 2D physics through its hooks.
  PhysicsWorld::installNodeHooks();
  installScene3DHooks();
  // A selected label item zooms with a scale action.
  MenuItemLabel::setZoomActionMaker(
      [](float duration, float scale) -> Action* { return ScaleTo::create(duration, scale); });
  // Read at dispatch time rather than captured, so the dispatcher always sees the scene that is
  // running when the event arrives.
  _eventDispatcher->setRunningSceneHook([this]() -> Node* { return _runningScene; });
  // Touches and mouse events reach scene-graph listeners through each
  // visible camera of the running scene, the last camera first.
  _eventDispatcher->setCameraPassHook([](Node* node, const std::function<bool()>& offer) {
    // A node that is not a scene is offered once, with no visiting camera set.
    auto* scene = dynamic_cast<Scene*>(node);
    if (!scene) return offer();
    // Held: a handler may remove a camera the pass has not reached.
    Vector<Camera*> cameras;
    for (Camera* camera : scene->getCameras()) cameras.pushBack(camera);
    bool stopped = false;
    // The last camera goes first and the pass stops as soon as offer returns true: with cameras
    // [default, ui], ui sees the touch first, and if it consumes it, default is never offered.
    for (auto it = cameras.rbegin(); it != cameras.rend() && !stopped; ++it) {
      if (!(*it)->isVisible()) continue;
      Camera::setVisitingCamera(*it);
      stopped = offer();
    }
    // Cleared after the pass, so code running later does not see the last camera that was visited.
    Camera::setVisitingCamera(nullptr);
    return stopped;
  });
  // Each event is allocated once and reused every frame; its user data points at the director so
  // that listeners can reach it.
  _eventAfterDraw = new EventCustom(EVENT_AFTER_DRAW);
  _eventAfterDraw->setUserData(this);
  _eventAfterVisit = new EventCustom(EVENT_AFTER_VISIT);
  _eventAfterVisit->setUserData(this);
  _eventAfterUpdate = new EventCustom(EVENT_AFTER_UPDATE);
  _eventAfterUpdate->setUserData(this);
  _eventProjectionChanged = new EventCustom(EVENT_PROJECTION_CHANGED);
  _eventProjectionChanged->setUserData(this);

  // setOpenGLView later uses the renderer and the matrix stacks made here, so it must come after
  // init.
  initTextureCache();
  initMatrixStack();
  _renderer = new Renderer();
  RenderState::initialize();
  return true;
}

Director::~Director() {
  // The console's listener uses the director; it ends first.
  delete _console;
  _console = nullptr;
  KT_SAFE_RELEASE(_runningScene);
  KT_SAFE_RELEASE(_notificationNode);
  // Only a pool scheduler that is still this director's is cleared; one installed elsewhere stays.
  if (AsyncTaskPool::getScheduler() == _scheduler) AsyncTaskPool::setScheduler(nullptr);
  KT_SAFE_RELEASE(_scheduler);
  KT_SAFE_RELEASE(_actionManager);

  KT_SAFE_RELEASE(_defaultFBO);
  delete _eventAfterUpdate;
  delete _eventAfterDraw;
  delete _eventAfterVisit;
  delete _eventProjectionChanged;
  delete _renderer;

  KT_SAFE_RELEASE(_eventDispatcher);
  delete _lastUpdate;

  Configuration::destroyInstance();
  // After this, getInstance builds a fresh director instead of returning the destroyed one.
  if (s_sharedDirector == this) s_sharedDirector = nullptr;
}

void Director::setDefaultValues() {
  Configuration* conf = Configuration::getInstance();

  double fps = conf->getValue("kite.x.fps", Value(60)).asDouble();
  // The negated test also catches NaN, because NaN > 0.0 is false; zero and negative rates fall
  // back to 60 as well.
  if (!(fps > 0.0)) {
    log("Director: frame rate %g refused, using 60", fps);
    fps = 60.0;
  }
  // For 60 fps both intervals become 1/60, about 0.0167 s, so a resume that follows no pause
  // restores the same value.
  _oldAnimationInterval = _animationInterval = static_cast<float>(1.0 / fps);

  _displayStats = conf->getValue("kite.x.display_fps", Value(false)).asBool();

  std::string projection = conf->getValue("kite.x.gl.projection", Value("3d")).asString();
  if (projection == "3d") {
    _projection = Projection::_3D;
  } else if (projection == "2d") {
    _projection = Projection::_2D;
  } else if (projection == "custom") {
    _projection = Projection::CUSTOM;
  } else {
    log("Director: unknown projection \"%s\", using 3d", projection.c_str());
    _projection = Projection::_3D;
  }

  std::string pixelFormat =
      conf->getValue("kite.x.texture.pixel_format_for_png", Value("rgba8888")).asString();
  // An unknown name leaves the current texture default unchanged, with no log, unlike the
  // projection setting.
  if (pixelFormat == "rgba8888") {
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
  } else if (pixelFormat == "rgba4444") {
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
  } else if (pixelFormat == "rgba5551") {
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGB5A1);
  }

  bool pvrv2HavePremultipliedAlpha =
      conf->getValue("kite.x.texture.pvrv2_has_alpha_premultiplied", Value(false)).asBool();
  Image::setPVRImagesHavePremultipliedAlpha(pvrv2HavePremultipliedAlpha);
}

// Premultiplied alpha blending, no depth test, and the configured projection; setProjection
// depends on the window size that setOpenGLView has set just before this runs.
void Director::setGLDefaultValues() {
  setAlphaBlending(true);
  setDepthTest(false);
  setProjection(_projection);
}

void Director::setOpenGLView(GLView* openGLView) {
  if (!openGLView) {
    log("Director: setOpenGLView needs a view");
    return;
  }
  // Setting the same view again does nothing, so GPU information is not gathered a second time.
  if (_openGLView == openGLView) return;

  Configuration::getInstance()->gatherGPUInfo();

  // The old view is released and the new one retained; the early return above means the two are
  // never the same object here.
  KT_SAFE_RELEASE(_openGLView);
  _openGLView = openGLView;
  _openGLView->retain();
  // Each viewport the view reports becomes the cameras' default viewport.
  _openGLView->setViewportHook([](float left, float bottom, float width, float height) {
    Camera::setDefaultViewport(experimental::Viewport(left, bottom, width, height));
  });

  // The window size in points is the design resolution; the flag makes the next showStats rebuild
  // the labels for this view.
  _winSizeInPoints = _openGLView->getDesignResolutionSize();
  _isStatusLabelUpdated = true;

  setGLDefaultValues();
  _renderer->initGLView();
  if (_eventDispatcher) _eventDispatcher->setEnabled(true);
  // The converter goes through getInstance rather than capturing this, so it follows whichever
  // director is current.
  setViewToGLConverter([](const Vec2& p) { return Director::getInstance()->convertToGL(p); });

  // The default frame buffer is fetched again for the new view and retained, replacing the one
  // held for the previous view.
  KT_SAFE_RELEASE(_defaultFBO);
  _defaultFBO = experimental::FrameBuffer::getOrCreateDefaultFBO(_openGLView);
  KT_SAFE_RETAIN(_defaultFBO);
}

// Frames.

void Director::drawScene() {
  // Measured first, so the scheduler, physics and rendering all use this frame's elapsed time.
  calculateDeltaTime();

  if (_openGLView) _openGLView->pollEvents();

  // While paused, scheduled updates and actions stop, but functions queued from other threads
  // still run.
  if (!_paused) {
    _scheduler->update(_deltaTime);
    _eventDispatcher->dispatchEvent(_eventAfterUpdate);
  } else {
    _scheduler->runFunctionsToPerform();  // so work from other threads can resume the director
  }

  _renderer->clear();
  experimental::FrameBuffer::clearAllFBOs();

  // The switch happens after the update and before rendering, so a scene change asked during this
  // frame's update is already drawn in this frame.
  if (_nextScene) setNextScene();

  // Pushed and popped around the frame, so every frame starts from the same modelview matrix.
  pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);

  if (_runningScene) {
    _runningScene->stepPhysicsAndNavigation(_deltaTime);
    _renderer->clearDrawStats();
    _runningScene->render(_renderer);
    _eventDispatcher->dispatchEvent(_eventAfterVisit);
  }

  // Drawn with the identity transform after the running scene, so it appears on top of it.
  if (_notificationNode) {
    _renderer->beginQueueing();
    _notificationNode->visit(_renderer, Mat4::IDENTITY, 0);
  }

  if (_displayStats) showStats();

  _renderer->render();

  _eventDispatcher->dispatchEvent(_eventAfterDraw);

  popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);

  _totalFrames++;

  if (_openGLView) _openGLView->swapBuffers();

  // Runs after the swap, so the time it measures from _lastUpdate, which was set at the start of
  // the frame, covers the whole frame including the swap.
  if (_displayStats) calculateMPF();
}

// Frame statistics.

namespace {
// These values persist across frames and across directors; 0.016 seeds the average near 60 fps so
// the first frame rate is not 1/0.
float s_prevDeltaTime = 0.016f;
float s_prevSecondsPerFrame = 0.0f;
unsigned long s_prevCalls = 0;
unsigned long s_prevVerts = 0;
}  // namespace

void Director::showStats() {
  // The flag is set by setOpenGLView and setContentScaleFactor, so the labels are rebuilt for the
  // current view and scale.
  if (_isStatusLabelUpdated) {
    createStatsLabel();
    _isStatusLabelUpdated = false;
  }
  _accumDt += _deltaTime;
  if (!(_displayStats && _FPSLabel && _drawnBatchesLabel && _drawnVerticesLabel)) return;

  char buffer[30];
  // Exponential smoothing, 10% new and 90% old: with a previous value of 0.016 and a new one of
  // 0.032, dt becomes 0.0176 and the frame rate about 56.8.
  const float dt = _deltaTime * 0.1f + s_prevDeltaTime * 0.9f;
  s_prevDeltaTime = dt;
  _frameRate = 1.0f / dt;
  // The FPS text changes at most about ten times a second, while the average is still updated on
  // every frame.
  if (_accumDt > 0.1f) {
    snprintf(buffer, sizeof(buffer), "%.1f / %.3f", static_cast<double>(_frameRate),
             static_cast<double>(_secondsPerFrame));
    stats::setLabelText(_FPSLabel, buffer);
    _accumDt = 0;
  }
  const auto currentCalls = static_cast<unsigned long>(_renderer->getDrawnBatches());
  const auto currentVerts = static_cast<unsigned long>(_renderer->getDrawnVertices());
  // The counter labels are set again only when a count actually changes.
  if (currentCalls != s_prevCalls) {
    snprintf(buffer, sizeof(buffer), "GL calls:%6lu", currentCalls);
    stats::setLabelText(_drawnBatchesLabel, buffer);
    s_prevCalls = currentCalls;
  }
  if (currentVerts != s_prevVerts) {
    snprintf(buffer, sizeof(buffer), "GL verts:%6lu", currentVerts);
    stats::setLabelText(_drawnVerticesLabel, buffer);
    s_prevVerts = currentVerts;
  }
  // Visited directly every frame, outside any scene, with the identity transform.
  _drawnVerticesLabel->visit(_renderer, Mat4::IDENTITY, 0);
  _drawnBatchesLabel->visit(_renderer, Mat4::IDENTITY, 0);
  _FPSLabel->visit(_renderer, Mat4::IDENTITY, 0);
}

void Director::calculateMPF() {
  struct timeval now;
  // When the clock cannot be read, the previous average stays as it is.
  if (utils::getTimeOfDay(&now) != 0) return;
  _secondsPerFrame = static_cast<float>(now.tv_sec - _lastUpdate->tv_sec) +
                     static_cast<float>(now.tv_usec - _lastUpdate->tv_usec) / 1000000.0f;
  // The same 10% and 90% smoothing; because s_prevSecondsPerFrame starts at 0, the first value is
  // a tenth of the measured time.
  _secondsPerFrame = _secondsPerFrame * 0.1f + s_prevSecondsPerFrame * 0.9f;
  s_prevSecondsPerFrame = _secondsPerFrame;
}

void Director::createStatsLabel() {
  std::string fpsString = "00.0", drawBatchString = "000", drawVerticesString = "00000";
  // Existing labels keep their text, but they and their texture are dropped so that the font image
  // is rebuilt at the current scale.
  if (_FPSLabel) {
    fpsString = stats::getLabelText(_FPSLabel);
    drawBatchString = stats::getLabelText(_drawnBatchesLabel);
    drawVerticesString = stats::getLabelText(_drawnVerticesLabel);
    KT_SAFE_RELEASE_NULL(_FPSLabel);
    KT_SAFE_RELEASE_NULL(_drawnBatchesLabel);
    KT_SAFE_RELEASE_NULL(_drawnVerticesLabel);
    _textureCache->removeTextureForKey(stats::kTextureKey);
    FileUtils::getInstance()->purgeCachedEntries();
  }

  const Texture2D::PixelFormat currentFormat = Texture2D::getDefaultAlphaPixelFormat();
  // The font texture is made as RGBA4444; the previous default is restored on every exit path
  // below.
  Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
  Image* image = stats::createFontImage();
  if (!image) {
    Texture2D::setDefaultAlphaPixelFormat(currentFormat);
    return;
  }
  // The cache builds the texture from the image; this function's own reference to the image is
  // then dropped.
  Texture2D* texture = _textureCache->addImage(image, stats::kTextureKey);
  image->release();

  const float scale = 1.0f / _contentScaleFactor;
  _FPSLabel = stats::createLabel(fpsString, texture);
  _drawnBatchesLabel = stats::createLabel(drawBatchString, texture);
  _drawnVerticesLabel = stats::createLabel(drawVerticesString, texture);
  Texture2D::setDefaultAlphaPixelFormat(currentFormat);
  // All or nothing: showStats draws only when all three labels exist.
  if (!_FPSLabel || !_drawnBatchesLabel || !_drawnVerticesLabel) {
    KT_SAFE_RELEASE_NULL(_FPSLabel);
    KT_SAFE_RELEASE_NULL(_drawnBatchesLabel);
    KT_SAFE_RELEASE_NULL(_drawnVerticesLabel);
    return;
  }
  // 22 is divided by the scale factor: at a factor of 2 the spacing is 11, and the labels sit at
  // 0, 11 and 22 above the visible origin, each drawn at half scale.
  const int height_spacing = utils::truncateToInt32(22 / _contentScaleFactor);
  const Vec2 origin = getVisibleOrigin();
  for (Node* label : {_FPSLabel, _drawnBatchesLabel, _drawnVerticesLabel}) label->setScale(scale);
  _drawnVerticesLabel->setPosition(Vec2(0, static_cast<float>(height_spacing * 2)) + origin);
  _drawnBatchesLabel->setPosition(Vec2(0, static_cast<float>(height_spacing)) + origin);
  _FPSLabel->setPosition(origin);
}

void Director::calculateDeltaTime() {
  struct timeval now;
  // On clock failure the frame gets no time and _lastUpdate is left unchanged, so the next frame
  // measures from the last good reading.
  if (utils::getTimeOfDay(&now) != 0) {
    log("Director: error reading the time of day");
    _deltaTime = 0;
    return;
  }

  // Set by startAnimation and resume, so the first frame after them does not count the time that
  // passed while stopped or paused.
  if (_nextDeltaTimeZero) {
    _deltaTime = 0;
    _nextDeltaTimeZero = false;
  } else {
    _deltaTime = static_cast<float>(now.tv_sec - _lastUpdate->tv_sec) +
                 static_cast<float>(now.tv_usec - _lastUpdate->tv_usec) / 1000000.0f;
    // A clock that moved backwards gives 0, and long stalls are capped; for example, seconds
    // differing by 1 and microseconds by -983333 give 0.016667.
    _deltaTime = std::max(0.0f, _deltaTime);
    if (_deltaTime > MAX_DELTA_TIME) _deltaTime = MAX_DELTA_TIME;
  }

  *_lastUpdate = now;
}

// Projection and geometry.

void Director::setViewport() {
  if (_openGLView) _openGLView->setViewPortInPoints(0, 0, _winSizeInPoints.width, _winSizeInPoints.height);
}

// Used as the eye's distance and in the far plane of the 3D projection; for a height of 768 it is
// about 664.
float Director::getZEye() const { return _winSizeInPoints.height / 1.1566f; }

void Director::setProjection(Projection projection) {
  Size size = _winSizeInPoints;
  setViewport();

  switch (projection) {
    // Orthographic, with the origin at the bottom left of the window and a depth range from -1024
    // to 1024.
    case Projection::_2D: {
      loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
      Mat4 orthoMatrix;
      Mat4::createOrthographicOffCenter(0, size.width, 0, size.height, -1024, 1024, &orthoMatrix);
      multiplyMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, orthoMatrix);
      loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
      break;
    }
    // A 60 degree perspective with a near plane at 10, seen from above the window's centre; for
    // 1024x768 the eye is at (512, 384, 664) and the far plane is at about 1048.
    case Projection::_3D: {
      float zeye = getZEye();
      Mat4 matrixPerspective, matrixLookup;
      loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
      Mat4::createPerspective(60, size.width / size.height, 10, zeye + size.height / 2, &matrixPerspective);
      multiplyMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, matrixPerspective);
      Vec3 eye(size.width / 2, size.height / 2, zeye), center(size.width / 2, size.height / 2, 0.0f),
          up(0.0f, 1.0f, 0.0f);
      Mat4::createLookAt(eye, center, up, &matrixLookup);
      multiplyMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, matrixLookup);
      loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
      break;
    }
    // The projection matrices are left as they are, but the viewport is still set and the change
    // event still sent.
    case Projection::CUSTOM:
      break;
  }

  _projection = projection;
  // Marks the cached GL projection as stale, so it is loaded again before the next draw.
  GL::setProjectionMatrixDirty();
  _eventDispatcher->dispatchEvent(_eventProjectionChanged);
}

// Points times the scale factor: 1024x768 at a factor of 2 gives 2048x1536.
Size Director::getWinSizeInPixels() const {
  return Size(_winSizeInPoints.width * _contentScaleFactor, _winSizeInPoints.height * _contentScaleFactor);
}

Size Director::getVisibleSize() const {
  return _openGLView ? _openGLView->getVisibleSize() : Size::ZERO;
}

Vec2 Director::getVisibleOrigin() const {
  return _openGLView ? _openGLView->getVisibleOrigin() : Vec2::ZERO;
}

// Unprojects a UI point (origin at the top left, y down) onto the z = 0 plane through the inverse
// of projection times modelview; with no view the point comes back unchanged.
Vec2 Director::convertToGL(const Vec2& uiPoint) {
  if (!_openGLView) return uiPoint;
  Mat4 transform = getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION) *
                   getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
  Mat4 transformInv = transform.getInversed();

  // The clip depth of the plane z = 0.
  float zClip = transform.m[14] / transform.m[15];

  Size glSize = _openGLView->getDesignResolutionSize();
  // Maps the point to clip space: on a 960x640 design, (480, 160) gives x = 0 and y = 0.5.
  Vec4 clipCoord(2.0f * uiPoint.x / glSize.width - 1.0f, 1.0f - 2.0f * uiPoint.y / glSize.height, zClip, 1);

  Vec4 glCoord;
  transformInv.transformVector(clipCoord, &glCoord);
  // The perspective divide that turns the homogeneous result into a world position.
  float factor = 1.0f / glCoord.w;
  return Vec2(glCoord.x * factor, glCoord.y * factor);
}

// Projects a GL point on z = 0 to clip space, divides by w, and maps the result to UI coordinates
// with y flipped.
Vec2 Director::convertToUI(const Vec2& glPoint) {
  if (!_openGLView) return glPoint;
  Mat4 transform = getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION) *
                   getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);

  Vec4 clipCoord;
  Vec4 glCoord(glPoint.x, glPoint.y, 0.0f, 1.0f);
  transform.transformVector(glCoord, &clipCoord);
  clipCoord.x = clipCoord.x / clipCoord.w;
  clipCoord.y = clipCoord.y / clipCoord.w;
  clipCoord.z = clipCoord.z / clipCoord.w;

  Size glSize = _openGLView->getDesignResolutionSize();
  // Clip (0.5, -0.5) on a 960x640 design gives the UI point (720, 480).
  return Vec2(glSize.width * (clipCoord.x * 0.5f + 0.5f), glSize.height * (0.5f - clipCoord.y * 0.5f));
}

void Director::setContentScaleFactor(float scaleFactor) {
  // Points to pixels: a phone's factor is 1 to 3; 0, NaN or an infinity would
  // size glyphs, textures and the statistics without bound.
  constexpr float kMinFactor = 0.01f;
  constexpr float kMaxFactor = 100.0f;
  if (!(scaleFactor >= kMinFactor && scaleFactor <= kMaxFactor)) {
    log("Director::setContentScaleFactor: %g refused (%g to %g)", scaleFactor, kMinFactor, kMaxFactor);
    return;
  }
  // An unchanged factor does nothing; a changed one is also pushed to image decoding and makes the
  // statistics labels rebuild.
  if (scaleFactor != _contentScaleFactor) {
    _contentScaleFactor = scaleFactor;
    ::kite::setContentScaleFactor(scaleFactor);  // what image decoding reads
    _isStatusLabelUpdated = true;
  }
}

// Rendering state.

void Director::setAlphaBlending(bool on) {
  if (on) {
    GL::blendFunc(BlendFunc::ALPHA_PREMULTIPLIED.src, BlendFunc::ALPHA_PREMULTIPLIED.dst);
  } else {
    GL::blendFunc(BlendFunc::DISABLE.src, BlendFunc::DISABLE.dst);
  }
}

void Director::setDepthTest(bool on) { _renderer->setDepthTest(on); }

// The default frame buffer is created first if it does not exist yet, so that it clears with the
// same colour.
void Director::setClearColor(const Color4F& clearColor) {
  _renderer->setClearColor(clearColor);
  auto* defaultFBO = experimental::FrameBuffer::getOrCreateDefaultFBO(_openGLView);
  if (defaultFBO) defaultFBO->setClearColor(clearColor);
}

// The new node is retained before the old one is released, so passing the current node again does
// not free it.
void Director::setNotificationNode(Node* node) {
  if (node) node->retain();
  if (_notificationNode) _notificationNode->release();
  _notificationNode = node;
}

// Owned services.

void Director::setScheduler(Scheduler* scheduler) {
  // The new scheduler is retained before the old one is released; if the task pool posted to the
  // old scheduler, it now posts to the new one.
  if (_scheduler == scheduler) return;
  KT_SAFE_RETAIN(scheduler);
  if (AsyncTaskPool::getScheduler() == _scheduler) AsyncTaskPool::setScheduler(scheduler);
  KT_SAFE_RELEASE(_scheduler);
  _scheduler = scheduler;
}

void Director::setActionManager(ActionManager* actionManager) {
  if (_actionManager == actionManager) return;
  KT_SAFE_RETAIN(actionManager);
  KT_SAFE_RELEASE(_actionManager);
  _actionManager = actionManager;
}

void Director::setEventDispatcher(EventDispatcher* dispatcher) {
  if (_eventDispatcher == dispatcher) return;
  KT_SAFE_RETAIN(dispatcher);
  KT_SAFE_RELEASE(_eventDispatcher);
  _eventDispatcher = dispatcher;
}

void Director::initTextureCache() { _textureCache = new TextureCache(); }

// Waits for the cache to finish its quitting work before the cache is released.
void Director::destroyTextureCache() {
  if (_textureCache) {
    _textureCache->waitForQuit();
    KT_SAFE_RELEASE_NULL(_textureCache);
  }
}

// Matrix stacks.

namespace {
// Accepts underlying values 0 to 2; for any other value, every matrix call that checks it returns
// without doing anything.
bool isKnownStack(MATRIX_STACK_TYPE type) {
  int value = static_cast<int>(type);
  return value >= 0 && value <= 2;
}
}  // namespace

// Each stack is left holding exactly one identity matrix; popMatrix never removes that one, so
// top() always has a matrix to return.
void Director::initMatrixStack() {
  while (!_modelViewMatrixStack.empty()) _modelViewMatrixStack.pop();
  while (!_projectionMatrixStack.empty()) _projectionMatrixStack.pop();
  while (!_textureMatrixStack.empty()) _textureMatrixStack.pop();
  _modelViewMatrixStack.push(Mat4::IDENTITY);
  _projectionMatrixStack.push(Mat4::IDENTITY);
  _textureMatrixStack.push(Mat4::IDENTITY);
}

void Director::resetMatrixStack() { initMatrixStack(); }

// Returns null only for a value outside the enum, and callers check isKnownStack first.
static std::stack<Mat4>* stackFor(MATRIX_STACK_TYPE type, std::stack<Mat4>& modelView,
                                  std::stack<Mat4>& projection, std::stack<Mat4>& texture) {
  switch (type) {
    case MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW:
      return &modelView;
    case MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION:
      return &projection;
    case MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE:
      return &texture;
  }
  return nullptr;
}

void Director::pushMatrix(MATRIX_STACK_TYPE type) {
  if (!isKnownStack(type)) return;
  auto* stack = stackFor(type, _modelViewMatrixStack, _projectionMatrixStack, _textureMatrixStack);
  // Duplicates the top matrix, so changes made after the push are undone by the matching pop.
  stack->push(stack->top());
}

void Director::popMatrix(MATRIX_STACK_TYPE type) {
  if (!isKnownStack(type)) return;
  auto* stack = stackFor(type, _modelViewMatrixStack, _projectionMatrixStack, _textureMatrixStack);
  // Refusing here keeps the base matrix, so top() stays valid.
  if (stack->size() <= 1) {
    log("Director: pop of matrix stack %d refused, it holds only its first matrix",
        static_cast<int>(type));
    return;
  }
  stack->pop();
}

void Director::loadIdentityMatrix(MATRIX_STACK_TYPE type) {
  if (!isKnownStack(type)) return;
  stackFor(type, _modelViewMatrixStack, _projectionMatrixStack, _textureMatrixStack)->top() = Mat4::IDENTITY;
}

void Director::loadMatrix(MATRIX_STACK_TYPE type, const Mat4& mat) {
  if (!isKnownStack(type)) return;
  stackFor(type, _modelViewMatrixStack, _projectionMatrixStack, _textureMatrixStack)->top() = mat;
}

void Director::multiplyMatrix(MATRIX_STACK_TYPE type, const Mat4& mat) {
  if (!isKnownStack(type)) return;
  auto& top = stackFor(type, _modelViewMatrixStack, _projectionMatrixStack, _textureMatrixStack)->top();
  // Post-multiplies: in setProjection, the perspective matrix followed by the look-at matrix
  // leaves P times L on the stack.
  top *= mat;
}

// Any type other than projection or texture, unknown values included, returns the modelview top.
const Mat4& Director::getMatrix(MATRIX_STACK_TYPE type) const {
  if (type == MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION) return _projectionMatrixStack.top();
  if (type == MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE) return _textureMatrixStack.top();
  return _modelViewMatrixStack.top();
}

// Scenes.

namespace {
// Counts a scene's exit and cleanup running: scene changes they ask for wait.
class Teardown {
 public:
  // Raises _sceneTeardowns for the guard's scope; while it is above zero, holdSceneChange queues
  // every scene change instead of applying it.
  explicit Teardown(int& depth) : _depth(depth) { ++_depth; }
  ~Teardown() { --_depth; }
  Teardown(const Teardown&) = delete;
  Teardown& operator=(const Teardown&) = delete;

 private:
  int& _depth;
};
}  // namespace

// The scene becomes the running one at the next drawScene, not here.
void Director::runWithScene(Scene* scene) {
  if (!scene) {
    log("Director: runWithScene needs a scene");
    return;
  }
  pushScene(scene);
  startAnimation();
}

void Director::pushScene(Scene* scene) {
  if (!scene) {
    log("Director: pushScene needs a scene");
    return;
  }
  if (refusedTransition(scene, "pushScene") || holdSceneChange(SceneChange::PUSH, scene, 0)) return;
  // The covered scene gets no cleanup when the pushed scene takes over, so popScene can bring it
  // back intact.
  _sendCleanupToScene = false;
  _scenesStack.pushBack(scene);
  _nextScene = scene;
}

void Director::replaceScene(Scene* scene) {
  if (!scene) {
    log("Director: replaceScene needs a scene");
    return;
  }
  if (refusedTransition(scene, "replaceScene") || holdSceneChange(SceneChange::REPLACE, scene, 0)) return;
  // The first scene goes through runWithScene, which also starts the animation.
  if (!_runningScene) {
    runWithScene(scene);
    return;
  }
  // Replacing with the scene that is already pending does nothing.
  if (scene == _nextScene) return;

  // A scene from an earlier change that never ran is exited and cleaned up now, under a KeepAlive
  // on both scenes and a Teardown, so that changes its handlers ask for are queued.
  if (Scene* pending = _nextScene) {
    KeepAlive hold(pending, scene);
    {
      Teardown teardown(_sceneTeardowns);
      if (pending->isRunning()) pending->onExit();
      pending->cleanup();
    }
    _nextScene = nullptr;
  }

  // The top of the stack is swapped for the new scene; the old top is kept until it has been
  // drawn, and then queued changes get their turn.
  ssize_t index = _scenesStack.size() - 1;
  _sendCleanupToScene = true;
  keepUntilDrawn(this, _scenesStack.at(index));
  _scenesStack.replace(index, scene);
  _nextScene = scene;
  applyHeldSceneChanges();
}

void Director::popScene() {
  if (holdSceneChange(SceneChange::POP, nullptr, 0)) return;
  if (_scenesStack.empty()) {
    log("Director: popScene with no scene on the stack");
    return;
  }
  keepUntilDrawn(this, _scenesStack.back());
  _scenesStack.popBack();
  // Popping the last scene ends the director, which is purged on the next loop.
  if (_scenesStack.empty()) {
    end();
  } else {
    _sendCleanupToScene = true;
    _nextScene = _scenesStack.back();
  }
}

void Director::popToRootScene() { popToSceneStackLevel(1); }

void Director::popToSceneStackLevel(int level) {
  if (holdSceneChange(SceneChange::POP_TO_LEVEL, nullptr, level)) return;
  if (level == 0) {
    end();
    return;
  }
  ssize_t c = _scenesStack.size();
  // A negative level, or one at or above the stack size, is ignored: with three scenes, level 3
  // does nothing and level 1 leaves only the root.
  if (level < 0 || level >= c) return;

  // The running scene is only taken off the stack here; setNextScene exits and cleans it up when
  // the switch happens.
  Scene* firstOnStack = _scenesStack.back();
  if (firstOnStack == _runningScene) {
    _scenesStack.popBack();
    --c;
  }

  // For [A, B, C] with C running and a level of 1: C is taken off the stack, B is exited and
  // cleaned up, and A becomes the next scene.
  while (c > level) {
    Scene* current = _scenesStack.back();
    {
      KeepAlive hold(current);
      Teardown teardown(_sceneTeardowns);
      if (current->isRunning()) current->onExit();
      current->cleanup();
    }
    // A handler asked for no change meanwhile (held), so the stack is as it was.
    keepUntilDrawn(this, current);
    _scenesStack.popBack();
    --c;
  }

  _nextScene = _scenesStack.back();
  _sendCleanupToScene = true;
  applyHeldSceneChanges();
}

void Director::setNextScene() {
  // Both are read before the swap, because _runningScene and _nextScene change below.
  bool runningIsTransition = dynamic_cast<TransitionScene*>(_runningScene) != nullptr;
  bool newIsTransition = dynamic_cast<TransitionScene*>(_nextScene) != nullptr;

  // When the incoming scene is a transition, the outgoing scene's exit is not run here.
  if (!newIsTransition && _runningScene) {
    KeepAlive hold(_nextScene);
    Teardown teardown(_sceneTeardowns);
    _runningScene->onExitTransitionDidStart();
    _runningScene->onExit();
    if (_sendCleanupToScene) _runningScene->cleanup();
  }

  if (_runningScene) {
    // A render texture may have queued commands that point into it.
    keepUntilDrawn(this, _runningScene);
    _runningScene->release();
  }
  _runningScene = _nextScene;
  _nextScene->retain();
  _nextScene = nullptr;

  // When the outgoing scene was a transition, the new scene's onEnter is not called here.
  if (!runningIsTransition && _runningScene) {
    _runningScene->onEnter();
    _runningScene->onEnterTransitionDidFinish();
  }
  // Queued changes keep waiting while a transition is the running scene.
  if (!newIsTransition) applyHeldSceneChanges();
}

// A scene that is not a transition always passes this check; a transition passes only if it has an
// incoming scene.
bool Director::refusedTransition(Scene* scene, const char* caller) const {
  auto* transition = dynamic_cast<TransitionScene*>(scene);
  if (!transition || transition->getInScene()) return false;
  log("Director: %s refuses a transition without an incoming scene", caller);
  return true;
}

bool Director::holdSceneChange(SceneChange change, Scene* scene, int level) {
  // Set by applyHeldSceneChanges, so the change it replays passes exactly once; it is cleared here
  // so that nested calls are judged normally.
  if (_passHeldChange) {
    _passHeldChange = false;
    return false;
  }
  // Outside a teardown, a change goes through at once unless a transition is running or earlier
  // changes are still waiting.
  if (!_sceneTeardowns) {
    auto* transition = dynamic_cast<TransitionScene*>(_runningScene);
    if (transition) {
      // The transition's own hand-over to its incoming scene goes through.
      if (change == SceneChange::REPLACE && transition->isHandingOver() && scene == transition->getInScene())
        return false;
    } else if (_heldSceneChanges.empty()) {
      return false;
    }
    // Changes asked earlier still wait (the incoming scene's enter runs
    // before they apply): this one goes behind them.
  }
  // The scene is retained until the change is replayed; applyHeldSceneChanges or reset releases
  // it. Returning true tells the caller to do nothing for now.
  KT_SAFE_RETAIN(scene);
  _heldSceneChanges.push_back({change, scene, level});
  return true;
}

void Director::applyHeldSceneChanges() {
  // One pass at a time, in the order asked: what a change's teardown asks
  // goes behind the changes still waiting. Inside a teardown, or while a
  // transition runs, they would only be held again.
  if (_applyingHeldChanges) return;
  // A reentrancy guard: a change that is replayed and applies queued changes itself returns early
  // instead of starting a second pass.
  _applyingHeldChanges = true;
  // Handlers that ask a change for every change applied would keep a pass
  // going: the rest waits for the next frame's.
  constexpr int kMostAPass = 100;
  // The pass stops as soon as a teardown or a transition would only queue the change again.
  for (int applied = 0; !_heldSceneChanges.empty() && !_sceneTeardowns &&
                        !dynamic_cast<TransitionScene*>(_runningScene);
       ++applied) {
    if (applied == kMostAPass) {
      log("Director: over %d scene changes asked in one pass; the rest wait for the next frame", kMostAPass);
      break;
    }
    // Copied and removed before the call, so a change the call itself asks for goes behind the
    // rest of the queue.
    const HeldSceneChange h = _heldSceneChanges.front();
    _heldSceneChanges.pop_front();
    _passHeldChange = true;
    switch (h.change) {
      case SceneChange::REPLACE: replaceScene(h.scene); break;
      case SceneChange::PUSH: pushScene(h.scene); break;
      case SceneChange::POP: popScene(); break;
      case SceneChange::POP_TO_LEVEL: popToSceneStackLevel(h.level); break;
    }
    _passHeldChange = false;
    // Released after the call; pushScene and replaceScene have by then taken their own reference
    // through the scene stack.
    KT_SAFE_RELEASE(h.scene);
  }
  _applyingHeldChanges = false;
}

// Ending, restarting, pausing.

void Director::end() { _purgeDirectorInNextLoop = true; }

// Only sets a flag; the next mainLoop restarts the director.
void Director::restart() { _restartDirectorInNextLoop = true; }

// Exits the running scene inside a Teardown, so any change it asks for is queued; the queue is
// then released and emptied so nothing replays.
void Director::reset() {
  if (_runningScene) {
    {
      Teardown teardown(_sceneTeardowns);
      _runningScene->onExit();
      _runningScene->cleanup();
    }
    _runningScene->release();
  }
  _runningScene = nullptr;
  _nextScene = nullptr;
  for (const HeldSceneChange& h : _heldSceneChanges) KT_SAFE_RELEASE(h.scene);
  _heldSceneChanges.clear();

  _scheduler->unscheduleAll();
  // Actions of scenes that no longer run (an effect cut short, a stacked
  // scene) would hold those scenes and the manager in a cycle.
  _actionManager->removeAllActions();
  if (_eventDispatcher) _eventDispatcher->removeAllEventListeners();

  // The stacked scenes are dropped without an exit of their own.
  _scenesStack.clear();

  stopAnimation();

  KT_SAFE_RELEASE_NULL(_notificationNode);
  KT_SAFE_RELEASE_NULL(_FPSLabel);
  KT_SAFE_RELEASE_NULL(_drawnBatchesLabel);
  KT_SAFE_RELEASE_NULL(_drawnVerticesLabel);

  FontFNT::purgeCachedData();
  // Closes FreeType now, or when the last live font goes.
  FontFreeType::shutdownFreeType();

  DrawPrimitives::free();
  AnimationCache::destroyInstance();
  SpriteFrameCache::destroyInstance();
  Sprite3DCache::destroyInstance();
  FileUtils::destroyInstance();
  AsyncTaskPool::destoryInstance();
  UserDefault::destroyInstance();
  GLProgramStateCache::destroyInstance();
  GLProgramCache::destroyInstance();
  GL::invalidateStateCache();
  RenderState::finalize();

  // Last, after the caches that hold textures have been destroyed.
  destroyTextureCache();
}

void Director::purgeDirector() {
  reset();
  // The scripts end after the running scene's exit reached them and before
  // the scheduler and the action manager go: what they still hold (a socket,
  // nodes) is collected while those live.
  ScriptEngineManager::destroyInstance();
  // Empty the pool as every tick does, so what only the pool still holds
  // (the default frame buffer, when no frame ran) goes with the director.
  PoolManager::getInstance()->getCurrentPool()->clear();

  // Ends the view and clears the pointer before the director is released.
  if (_openGLView) {
    _openGLView->end();
    _openGLView = nullptr;
  }

  // The last reference: the director is destroyed here.
  release();
}

// After reset, rebuilds the render state and the texture cache, schedules the action manager again
// (reset unscheduled it), and tells the script engine that the game has restarted.
void Director::restartDirector() {
  reset();
  RenderState::initialize();

  initTextureCache();
  _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);
  PoolManager::getInstance()->getCurrentPool()->clear();

  if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine()) {
    ScriptEvent scriptEvent(kRestartGame, nullptr);
    engine->sendEvent(&scriptEvent);
  }
}

void Director::pause() {
  if (_paused) return;
  _oldAnimationInterval = _animationInterval;
  // Drops to four frames a second while paused; drawScene then runs only the queued functions.
  setAnimationInterval(kPausedAnimationInterval);
  _paused = true;
}

void Director::resume() {
  if (!_paused) return;
  setAnimationInterval(_oldAnimationInterval);
  _paused = false;
  _deltaTime = 0;
  // The time that passed during the pause is not counted by the first frame after it.
  setNextDeltaTimeZero(true);
}

void Director::purgeCachedData() {
  FontFNT::purgeCachedData();
  FontAtlasCache::purgeCachedData();
  // Sprite frames and textures are purged only when a view exists.
  if (_openGLView) {
    SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
    _textureCache->removeUnusedTextures();
    log("%s\n", _textureCache->getCachedTextureInfo().c_str());
  }
  FileUtils::getInstance()->purgeCachedEntries();
}

// DisplayLinkDirector.

void DisplayLinkDirector::startAnimation() {
  // Resets the clock reference; the zero-delta flag set below covers whatever time passed before
  // this point.
  if (utils::getTimeOfDay(_lastUpdate) != 0) log("Director: error reading the time of day");
  _invalid = false;
  // The thread that starts the animation is recorded as the main thread.
  _mainThreadId = std::this_thread::get_id();
  if (Application* app = Application::getInstance()) app->setAnimationInterval(_animationInterval);
  setNextDeltaTimeZero(true);
}

// Purging comes before restarting, which comes before drawing; after purgeDirector the director is
// destroyed, so nothing else here may touch it.
void DisplayLinkDirector::mainLoop() {
  if (_purgeDirectorInNextLoop) {
    _purgeDirectorInNextLoop = false;
    purgeDirector();
  } else if (_restartDirectorInNextLoop) {
    _restartDirectorInNextLoop = false;
    restartDirector();
  } else if (!_invalid) {
    drawScene();
    // Objects that only the autorelease pool still holds are freed after each drawn frame.
    PoolManager::getInstance()->getCurrentPool()->clear();
  } else {
    _scheduler->runFunctionsToPerform();  // so work from other threads can restart the animation
  }
}

// Only sets a flag; mainLoop then runs nothing but the functions queued by other threads.
void DisplayLinkDirector::stopAnimation() { _invalid = true; }

void DisplayLinkDirector::setAnimationInterval(float interval) {
  // Rejects zero, negative values, NaN and infinity.
  if (!(interval > 0.0f) || std::isinf(interval)) {
    log("Director: animation interval %g refused", static_cast<double>(interval));
    return;
  }
  _animationInterval = interval;
  // While animating, a stop and a start pass the new interval to Application; while stopped, it is
  // only stored until the next start.
  if (!_invalid) {
    stopAnimation();
    startAnimation();
  }
}

}  // namespace kite
