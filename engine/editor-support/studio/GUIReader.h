// The older studio UI file reader: loads a JSON or binary JSON UI file with
// the properties reader its version selects, and holds the state widget
// readers consult while a file loads (the directory of that file, the design
// size of each file) and the registry of script-defined widget classes.
#pragma once

#include <rapidjson/fwd.h>

#include <map>
#include <string>

#include "foundation/Geometry.h"
#include "foundation/ObjectFactory.h"
#include "foundation/Ref.h"
#include "foundation/Value.h"

namespace kite::ui {
class Widget;
}

namespace kitestudio {

// Applies a custom widget's extra properties: (class name, widget, the
// parsed "customProperty" document).
typedef void (kite::Ref::*SEL_ParseEvent)(const std::string&, kite::Ref*, const rapidjson::Value&);

class GUIReader : public kite::Ref {
 public:
  // The first call registers the widget readers and widget classes with the
  // object factory.
  static GUIReader* getInstance();
  static void destroyInstance();

  // The directory prefix of `fileName`: up to and including its last "/",
  // "" without one.
  static std::string directoryOf(const std::string& fileName);

  // The root widget of a UI file (autoreleased), or null (logged).
  kite::ui::Widget* widgetFromJsonFile(const std::string& fileName);
  kite::ui::Widget* widgetFromBinaryFile(const std::string& fileName);

  // "a.b.c.d" as a*1000 + b*100 + c*10 + d; under 7 characters 0. Each
  // component reads as atoi's digits, saturated; the sum is clamped to int.
  int getVersionInteger(const char* version);

  const std::string& getFilePath() const { return _filePath; }
  void setFilePath(const std::string& path) { _filePath = path; }

  // Keys `fileName` + "width" and `fileName` + "height".
  void storeFileDesignSize(const std::string& fileName, const kite::Size& size);
  // The stored size, or (0, 0) when none was stored.
  kite::Size getFileDesignSize(const std::string& fileName) const;
  const kite::ValueMap& getDesignSizes() const { return _designSizes; }

  // Registers `classType` with the object factory (an earlier registration
  // stays) and `object`/`callback` as its property parser, replacing earlier
  // ones. `object` is not retained: its owner keeps it alive.
  void registerCustomWidget(const std::string& classType, kite::ObjectFactory::Instance ins, kite::Ref* object,
                            SEL_ParseEvent callback);
  const std::map<std::string, kite::Ref*>& getParseObjectMap() const { return _customWidgetTargets; }
  const std::map<std::string, SEL_ParseEvent>& getParseCallBackMap() const { return _customWidgetParsers; }

 private:
  GUIReader();
  ~GUIReader() override = default;

  std::string _filePath;
  kite::ValueMap _designSizes;
  std::map<std::string, kite::Ref*> _customWidgetTargets;
  std::map<std::string, SEL_ParseEvent> _customWidgetParsers;
};

}  // namespace kitestudio
