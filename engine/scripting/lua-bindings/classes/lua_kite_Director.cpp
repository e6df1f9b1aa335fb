/*
 * Builds the Lua class tables for the director, the console, the GL view, the scheduler and
 * timers, and registers all five with one call. Each accessor builds its table once, as a
 * function-local static. luaClassGLView and luaClassScheduler have external linkage and are
 * declared in the header; the console, director and timer accessors sit in unnamed namespaces and
 * are reached only through lua_register_kite_Director.
 */
#include "scripting/lua-bindings/classes/lua_kite_Director.h"

#include "app/Console.h"
#include "app/Director.h"
#include "foundation/EventDispatcher.h"
#include "foundation/Scheduler.h"
#include "nodes/ActionManager.h"
#include "nodes/Scene.h"
#include "platform/ios/GLView.h"
#include "renderer/TextureCache.h"
#include "scripting/lua-bindings/classes/lua_kite_Ref.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace kite {

// The context attributes have no Lua form.
template <>
struct LuaNoConversion<GLContextAttrs> : std::true_type {};

namespace {

// The console has no constructor entry; it binds the TCP and file-descriptor listeners, logging,
// the bind address and stop.
const LuaClass& luaClassConsole() {
  using C = Console;
  static const LuaClass table = LuaClassBuilder<C>("Console", &luaClassRef())
                                    .member("listenOnTCP", &C::listenOnTCP)
                                    .member("log", &C::log)
                                    .member("setBindAddress", &C::setBindAddress)
                                    .member("stop", &C::stop)
                                    .member("listenOnFileDescriptor", &C::listenOnFileDescriptor)
                                    .build();
  return table;
}

}  // namespace

// Exported so other binding files can name kt.GLView as a base.
const LuaClass& luaClassGLView() {
  using V = GLView;
  // The engine takes the attributes by reference; the binding hands a copy.
  void (*setContextAttrs)(const GLContextAttrs&) = [](const GLContextAttrs& attrs) {
    // attrs is a const reference, and the copy gives the engine call its own non-const object to
    // bind to.
    GLContextAttrs copy = attrs;
    GLView::setGLContextAttrs(copy);
  };
  // setContextAttrs is a captureless lambda held in a plain function pointer, so it is read only
  // on the first call, when the static table is built, and it needs no local state. "end" is a
  // reserved word in Lua, so the view's end entry can be reached only as view["end"](view).
  static const LuaClass table =
      LuaClassBuilder<V>("GLView", &luaClassRef())
          .member("setFrameSize", &V::setFrameSize)
          .member("getViewPortRect", &V::getViewPortRect)
          .member("setContentScaleFactor", &V::setContentScaleFactor)
          .member("getContentScaleFactor", &V::getContentScaleFactor)
          .member("setIMEKeyboardState", &V::setIMEKeyboardState)
          .member("setScissorInPoints", &V::setScissorInPoints)
          .member("getViewName", &V::getViewName)
          .member("isOpenGLReady", &V::isOpenGLReady)
          .member("setCursorVisible", &V::setCursorVisible)
          .member("end", &V::end)
          .member("getScaleY", &V::getScaleY)
          .member("getScaleX", &V::getScaleX)
          .member("getVisibleOrigin", &V::getVisibleOrigin)
          .member("getFrameSize", &V::getFrameSize)
          .member("setFrameZoomFactor", &V::setFrameZoomFactor)
          .member("getFrameZoomFactor", &V::getFrameZoomFactor)
          .member("getDesignResolutionSize", &V::getDesignResolutionSize)
          .member("windowShouldClose", &V::windowShouldClose)
          .member("swapBuffers", &V::swapBuffers)
          .member("setDesignResolutionSize", &V::setDesignResolutionSize)
          .member("getResolutionPolicy", &V::getResolutionPolicy)
          .member("isRetinaDisplay", &V::isRetinaDisplay)
          .member("setViewPortInPoints", &V::setViewPortInPoints)
          .member("getScissorRect", &V::getScissorRect)
          .member("getRetinaFactor", &V::getRetinaFactor)
          .member("setViewName", &V::setViewName)
          .member("getVisibleRect", &V::getVisibleRect)
          .member("getVisibleSize", &V::getVisibleSize)
          .member("isScissorEnabled", &V::isScissorEnabled)
          .member("pollEvents", &V::pollEvents)
          .statics("setGLContextAttrs", setContextAttrs)
          .statics("getGLContextAttrs", &V::getGLContextAttrs)
          .build();
  return table;
}

namespace {

// The director has no base table: it answers no kt.Ref entry.
const LuaClass& luaClassDirector() {
  using D = Director;
  // notNull(0) refuses nil as the first argument of the entry just before it, as getMat4's
  // notNull(1) does for its second argument in the properties table. Here that covers
  // setEventDispatcher, setActionManager, setScheduler, runWithScene, pushScene and replaceScene.
  // Director::end is tied by memberAs to the names endToLua and end; endToLua can be written with
  // colon syntax, which a reserved word cannot.
  static const LuaClass table =
      LuaClassBuilder<D>("Director")
          .member("pause", &D::pause)
          .member("setEventDispatcher", &D::setEventDispatcher)
          .notNull(0)
          .member("setContentScaleFactor", &D::setContentScaleFactor)
          .member("getContentScaleFactor", &D::getContentScaleFactor)
          .member("getWinSizeInPixels", &D::getWinSizeInPixels)
          .member("getDeltaTime", &D::getDeltaTime)
          .member("setGLDefaultValues", &D::setGLDefaultValues)
          .member("setActionManager", &D::setActionManager)
          .notNull(0)
          .member("setAlphaBlending", &D::setAlphaBlending)
          .member("popToRootScene", &D::popToRootScene)
          .member("loadMatrix", &D::loadMatrix)
          .member("getNotificationNode", &D::getNotificationNode)
          .member("getWinSize", &D::getWinSize)
          .member("getTextureCache", &D::getTextureCache)
          .member("isSendCleanupToScene", &D::isSendCleanupToScene)
          .member("getVisibleOrigin", &D::getVisibleOrigin)
          .member("mainLoop", &D::mainLoop)
          .member("setDepthTest", &D::setDepthTest)
          .member("getFrameRate", &D::getFrameRate)
          .member("getSecondsPerFrame", &D::getSecondsPerFrame)
          .member("resetMatrixStack", &D::resetMatrixStack)
          .member("convertToUI", &D::convertToUI)
          .member("pushMatrix", &D::pushMatrix)
          .member("setDefaultValues", &D::setDefaultValues)
          .member("init", &D::init)
          .member("setScheduler", &D::setScheduler)
          .notNull(0)
          .member("getMatrix", &D::getMatrix)
          .member("startAnimation", &D::startAnimation)
          .member("getOpenGLView", &D::getOpenGLView)
          .member("getRunningScene", &D::getRunningScene)
          .member("setViewport", &D::setViewport)
          .member("stopAnimation", &D::stopAnimation)
          .member("popToSceneStackLevel", &D::popToSceneStackLevel)
          .member("resume", &D::resume)
          .member("isNextDeltaTimeZero", &D::isNextDeltaTimeZero)
          .member("setClearColor", &D::setClearColor)
          .memberAs("endToLua", "end", &D::end)
          .function("endToLua")
          .member("setOpenGLView", &D::setOpenGLView)
          .member("convertToGL", &D::convertToGL)
          .member("purgeCachedData", &D::purgeCachedData)
          .member("getTotalFrames", &D::getTotalFrames)
          .member("runWithScene", &D::runWithScene)
          .notNull(0)
          .member("setNotificationNode", &D::setNotificationNode)
          .member("drawScene", &D::drawScene)
          .member("restart", &D::restart)
          .member("popScene", &D::popScene)
          .member("loadIdentityMatrix", &D::loadIdentityMatrix)
          .member("isDisplayStats", &D::isDisplayStats)
          .member("setProjection", &D::setProjection)
          .member("getConsole", &D::getConsole)
          .member("multiplyMatrix", &D::multiplyMatrix)
          .member("getZEye", &D::getZEye)
          .member("setNextDeltaTimeZero", &D::setNextDeltaTimeZero)
          .member("popMatrix", &D::popMatrix)
          .member("getVisibleSize", &D::getVisibleSize)
          .member("getScheduler", &D::getScheduler)
          .member("pushScene", &D::pushScene)
          .notNull(0)
          .member("getAnimationInterval", &D::getAnimationInterval)
          .member("isPaused", &D::isPaused)
          .member("setDisplayStats", &D::setDisplayStats)
          .member("getEventDispatcher", &D::getEventDispatcher)
          .member("replaceScene", &D::replaceScene)
          .notNull(0)
          .member("setAnimationInterval", &D::setAnimationInterval)
          .member("getActionManager", &D::getActionManager)
          .statics("getInstance", &D::getInstance)
          .build();
  return table;
}

// No constructor entry is registered for timers. setupTimerWithInterval, update, trigger and
// cancel are bound as plain members.
const LuaClass& luaClassTimer() {
  static const LuaClass table = LuaClassBuilder<Timer>("Timer", &luaClassRef())
                                    .member("getInterval", &Timer::getInterval)
                                    .member("setupTimerWithInterval", &Timer::setupTimerWithInterval)
                                    .member("setInterval", &Timer::setInterval)
                                    .member("update", &Timer::update)
                                    .member("trigger", &Timer::trigger)
                                    .member("cancel", &Timer::cancel)
                                    .build();
  return table;
}

}  // namespace

// The one table in this file with a constructor entry, and the only one here besides GLView that
// the header exports. Scripts can set and read the time scale.
const LuaClass& luaClassScheduler() {
  static const LuaClass table = LuaClassBuilder<Scheduler>("Scheduler", &luaClassRef())
                                    .constructor<>()
                                    .member("setTimeScale", &Scheduler::setTimeScale)
                                    .member("getTimeScale", &Scheduler::getTimeScale)
                                    .build();
  return table;
}

}  // namespace kite

// Builds and registers the five tables of this file.
int lua_register_kite_Director(lua_State* L) {
  using namespace kite;
  // Console and GLView come before Director, and Scheduler before Timer. Every table here other
  // than Director takes Ref as its base.
  for (const LuaClass* c : {&luaClassConsole(), &luaClassGLView(), &luaClassDirector(), &luaClassScheduler(), &luaClassTimer()}) luaRegisterClass(L, *c);
  // The luaRegisterClass results are not looked at; the function returns 1 whatever they were.
  return 1;
}
