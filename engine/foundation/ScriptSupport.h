// The engine's one door to the installed script language.
#pragma once

#include <string>
#include <vector>

#include "foundation/EventKeyboard.h"
#include "foundation/EventTouch.h"
#include "foundation/Ref.h"

namespace kite {

class Node;
class Touch;
class Event;
class TimerScriptHandler;
class __Array;

enum ScriptType { kScriptTypeNone = 0, kScriptTypeLua = 1, kScriptTypeJavascript = 2 };

// A script function registered with the engine, known by its handler id.
class ScriptHandlerEntry : public Ref {
 public:
  static ScriptHandlerEntry* create(int handler);
  ~ScriptHandlerEntry() override;

  int getHandler() const { return _handler; }
  int getEntryId() const { return _entryId; }

 protected:
  explicit ScriptHandlerEntry(int handler);

  int _handler;
  int _entryId;
};

// One script function called by the scheduler at an interval.
class SchedulerScriptHandlerEntry : public ScriptHandlerEntry {
 public:
  static SchedulerScriptHandlerEntry* create(int handler, float interval, bool paused);
  ~SchedulerScriptHandlerEntry() override;

  TimerScriptHandler* getTimer() const { return _timer; }
  bool isPaused() const { return _paused; }
  void setPaused(bool paused) { _paused = paused; }
  bool isMarkedForDeletion() const { return _markedForDeletion; }
  void markedForDeletion() { _markedForDeletion = true; }

 private:
  explicit SchedulerScriptHandlerEntry(int handler);
  bool init(float interval, bool paused);

  TimerScriptHandler* _timer = nullptr;
  bool _paused = false;
  bool _markedForDeletion = false;
};

// Kinds of script events.
enum ScriptEventType {
  kNodeEvent = 0,
  kMenuClickedEvent,
  kCallFuncEvent,
  kScheduleEvent,
  kTouchEvent,
  kTouchesEvent,
  kKeypadEvent,
  kAccelerometerEvent,
  kControlEvent,
  kCommonEvent,
  kComponentEvent,
  kRestartGame,
};

// The actions of a node event, as sendNodeEventToLua and the others take them.
enum ScriptNodeAction {
  kNodeActionEnter = 0,
  kNodeActionExit = 1,
  kNodeActionEnterTransitionDidFinish = 2,
  kNodeActionExitTransitionDidStart = 3,
  kNodeActionCleanup = 4,
};

struct ScriptPairData {
  void* nativeObject;
  void* value;
  ScriptPairData(void* inObject, void* inValue) : nativeObject(inObject), value(inValue) {}
};

struct ScriptTimerData {
  int handler;
  float elapse;
  void* node;
  ScriptTimerData(int inHandler, float inElapse, void* inNode = nullptr)
      : handler(inHandler), elapse(inElapse), node(inNode) {}
};

struct ScriptTouchData {
  EventTouch::EventCode actionType;
  void* nativeObject;
  Touch* touch;
  Event* event;
  ScriptTouchData(EventTouch::EventCode inActionType, void* inNativeObject, Touch* inTouch, Event* evt)
      : actionType(inActionType), nativeObject(inNativeObject), touch(inTouch), event(evt) {}
};

struct ScriptTouchesData {
  EventTouch::EventCode actionType;
  void* nativeObject;
  const std::vector<Touch*>& touches;
  Event* event;
  ScriptTouchesData(EventTouch::EventCode inActionType, void* inNativeObject,
                    const std::vector<Touch*>& inTouches, Event* evt)
      : actionType(inActionType), nativeObject(inNativeObject), touches(inTouches), event(evt) {}
};

struct ScriptKeyData {
  EventKeyboard::KeyCode actionType;
  void* nativeObject;
  ScriptKeyData(EventKeyboard::KeyCode inActionType, void* inNativeObject)
      : actionType(inActionType), nativeObject(inNativeObject) {}
};

// A named event; both texts are cut to fit and always terminated.
struct ScriptNamedEventData {
  static constexpr int NAME_SIZE = 64;

  int handler;
  char eventName[NAME_SIZE];
  Ref* eventSource;
  char eventSourceClassName[NAME_SIZE];

  ScriptNamedEventData(int inHandler, const char* inName, Ref* inSource,
                       const char* inClassName = nullptr);
};

struct ScriptEvent {
  ScriptEventType type;
  void* data;
  ScriptEvent(ScriptEventType inType, void* inData) : type(inType), data(inData) {}
};

class ScriptEngineProtocol {
 public:
  enum class ConfigType { NONE = 0, KITESTUDIO = 1 };

  virtual ~ScriptEngineProtocol() {}
  virtual ScriptType getScriptType() { return kScriptTypeNone; }
  virtual void removeScriptObjectByObject(Ref* obj) = 0;
  // A native object that is not reference counted is about to be deleted
  // (or is no longer handed out): script values that hold it let it go.
  virtual void removeScriptObjectByPointer(void* /*object*/) {}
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

  // Tells the installed script engine, if any, that object (not reference
  // counted) is about to be deleted; the owner calls it first.
  static void sendObjectGone(void* object);

  // Node lifecycle events (0 enter, 1 exit, 2 enter transition finished,
  // 3 exit transition started, 4 cleanup) for the installed engine.
  static void sendNodeEventToLua(Node* node, int action);
  static bool sendNodeEventToJS(Node* node, int action);
  static bool sendNodeEventToJSExtended(Node* node, int action);

 private:
  ScriptEngineManager() = default;
  ScriptEngineProtocol* _scriptEngine = nullptr;
};

// One observer of the legacy notification centre: a name and the script
// handler behind it.
class NotificationObserver : public Ref {
 public:
  NotificationObserver(const std::string& name, int handler) : _name(name), _handler(handler) {}
  const std::string& getName() const { return _name; }
  int getHandler() const { return _handler; }

 private:
  std::string _name;
  int _handler;
};

// What is left of the legacy notification centre: its observer list and the
// lookup of a script handler by notification name.
class __NotificationCenter : public Ref {
 public:
  static __NotificationCenter* getInstance();
  static void destroyInstance();

  __NotificationCenter();
  ~__NotificationCenter() override;

  // The handler of the first observer with that name; 0 for an empty name
  // or when none has it.
  int getObserverHandlerByName(const std::string& name);

 protected:
  __Array* _observers = nullptr;  // of NotificationObserver
};

}  // namespace kite
