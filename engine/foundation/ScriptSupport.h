// The engine's one door to the installed script language.
#pragma once

#include <string>

namespace kite {

class Ref;
struct ScriptEvent;

enum ScriptType { kScriptTypeNone = 0, kScriptTypeLua = 1, kScriptTypeJavascript = 2 };

class ScriptEngineProtocol {
 public:
  enum class ConfigType { NONE = 0, KITESTUDIO = 1 };

  virtual ~ScriptEngineProtocol() {}
  virtual ScriptType getScriptType() { return kScriptTypeNone; }
  virtual void removeScriptObjectByObject(Ref* obj) = 0;
  virtual void removeScriptHandler(int /*handler*/) {}
  virtual int reallocateScriptHandler(int /*handler*/) { return 0; }
  virtual int executeString(const char* codes) = 0;
  virtual int executeScriptFile(const char* filename) = 0;
  virtual int executeGlobalFunction(const char* functionName) = 0;
  virtual int sendEvent(ScriptEvent* evt) = 0;
  virtual bool handleAssert(const char* msg) = 0;
  virtual void setCalledFromScript(bool /*callFromScript*/) {}
  virtual bool isCalledFromScript() { return false; }
  virtual bool parseConfig(ConfigType type, const std::string& str) = 0;
};

class ScriptEngineManager {
 public:
  ~ScriptEngineManager();

  static ScriptEngineManager* getInstance();
  static void destroyInstance();
  static bool hasInstance();

  ScriptEngineProtocol* getScriptEngine() { return _scriptEngine; }
  void setScriptEngine(ScriptEngineProtocol* scriptEngine);
  void removeScriptEngine();

 private:
  ScriptEngineManager() = default;
  ScriptEngineProtocol* _scriptEngine = nullptr;
};

}  // namespace kite
