#include "classes/AppDelegate.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "app/Director.h"
#include "classes/ChannelInit.h"
#include "classes/GameLuaModule.h"
#include "classes/GameServices.h"
#include "classes/services/ApnsBridge.h"
#include "extensions/AssetsManagerSupport.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "platform/ios/GLViewImpl.h"
#include "runtime/ConfigParser.h"
#include "scripting/lua-bindings/manual/LuaApiReference.h"
#include "scripting/lua-bindings/manual/LuaCipherSettings.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/Lua_loader.h"

using namespace kite;

AppDelegate::AppDelegate() = default;

// The end of a run shuts the services down already (AppController); this
// covers a delegate that never ran.
AppDelegate::~AppDelegate() {
  shutDownGameServices();
  ConfigParser::purge();
}

void AppDelegate::initGLContextAttrs() {
  GLContextAttrs attrs = {8, 8, 8, 8, 24, 8};
  GLView::setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
  FileUtils* utils = FileUtils::getInstance();
  utils->setPopupNotify(false);

  Director* director = Director::getInstance();
  if (!director->getOpenGLView()) {
    ConfigParser* config = ConfigParser::getInstance();
    const Size size = config->getInitViewSize();
    GLViewImpl* view = GLViewImpl::createWithRect(config->getInitViewName(),
                                                  Rect(0, 0, size.width, size.height), 1.0f);
    if (view) director->setOpenGLView(view);
  }
  director->setAnimationInterval(1.0f / 30);

  // Downloaded content comes first: W/res, W/src, W, then what was there.
  const std::string writable = utils->getWritablePath();
  std::vector<std::string> paths = utils->getSearchPaths();
  paths.insert(paths.begin(), writable);
  paths.insert(paths.begin(), writable + "src");
  paths.insert(paths.begin(), writable + "res");
  utils->setSearchPaths(paths);
  // An update's install that a kill cut short is finished or undone first.
  extension::UpdateStaging::recoverInstalls(utils);

  LuaEngine* engine = LuaEngine::getInstance();
  ScriptEngineManager::getInstance()->setScriptEngine(engine);
  LuaStack* stack = engine->getStack();
  lua_module_register(stack->getState());
  // The host classes scripts call by name through LuaObjcBridge.
  registerApnsBridgeClass();
  // tools/lua_api.py: the reference of what was registered, in place of the game.
  if (const char* api = getenv("TOVARN_LUA_API")) {
    luaWriteApiReference(stack->getState(), api);
    return true;
  }

  const std::string& key = scriptCipherKey();
  const std::string& sign = scriptCipherSign();
  stack->setXXTEAKeyAndSign(key.data(), static_cast<int>(key.size()), sign.data(),
                            static_cast<int>(sign.size()));

  // A run whose entry script does not run to its end says why and is
  // marked failed; the launch goes on as it would on the phone.
  ConfigParser* config = ConfigParser::getInstance();
  const std::string entry = config->getEntryFile();
  if (entry.empty()) {
    const std::string& path = config->getConfigPath();
    if (path.empty())
      log("[LUA ERROR] no entry script: no config.json was found (the writable folder's "
          "debugruntime/ or the game folder), so no \"init_cfg\" \"entry\" names one");
    else
      log("[LUA ERROR] no entry script: %s has no string \"entry\" in its \"init_cfg\" object",
          path.c_str());
    _entryScriptFailed = true;
  } else {
    _entryScriptFailed = !stack->runScriptFile(entry.c_str());
    stack->clean();
  }

  initChannelSdk();
  return true;
}

void AppDelegate::applicationDidEnterBackground() {
  Director::getInstance()->stopAnimation();
  LuaEngine::getInstance()->executeGlobalFunction("applicationDidEnterBackground");
  for (const GameService* s = gameServices(); s->name; ++s) {
    if (s->enterBackground) s->enterBackground();
  }
}

void AppDelegate::applicationWillEnterForeground() {
  Director::getInstance()->startAnimation();
  LuaEngine::getInstance()->executeGlobalFunction("applicationWillEnterForeground");
}
