// The game's application object: prepares the search paths, the Lua engine
// and its modules, the script cipher, runs the entry script and starts the
// channel SDK; carries background and foreground into the scripts.
#pragma once

#include "platform/ios/Application.h"

class AppDelegate : private kite::Application {
 public:
  AppDelegate();
  ~AppDelegate() override;

  void initGLContextAttrs() override;
  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;

  // Whether the launch's entry script was missing, named by no
  // configuration, did not compile or raised an error at its top level.
  bool entryScriptFailed() const { return _entryScriptFailed; }

 private:
  bool _entryScriptFailed = false;
};
