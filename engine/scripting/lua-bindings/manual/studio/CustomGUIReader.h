// A widget class that scripts define: one Lua function creates its widgets
// for the loaders, another applies each loaded widget's "customProperty".
#pragma once

#include <rapidjson/fwd.h>

#include <memory>
#include <string>

#include "foundation/Ref.h"

namespace kitestudio {

class CustomGUIReader : public kite::Ref {
 public:
  // A reader (count 1, not autoreleased) serving className; it owns the two
  // Lua handler ids (0: none).
  static CustomGUIReader* create(std::string& className, int createFunc, int setPropsFunc);
  // Releases both functions; the factory entry then creates nothing and the
  // UI reader's entries that are still this reader's go.
  ~CustomGUIReader() override;

  // Registers the class with the object factory (a name it knows keeps its
  // first entry) and this reader as the class's property parser.
  void init(std::string& className, int createFunc, int setPropsFunc);
  // The create function's widget, or null: no function, a Lua error, or a
  // result that is not a live widget (logged).
  kite::Ref* createInstance();
  // Calls the set-properties function with (class name, widget, compact JSON).
  void setCustomProps(const std::string& classType, kite::Ref* widget, const rapidjson::Value& customOptions);

 private:
  CustomGUIReader() = default;
  void releaseHandlers();

  std::string _className;
  int _createFunc = 0;
  int _setPropsFunc = 0;
  // What the factory's closure creates through; emptied by the destructor.
  std::shared_ptr<CustomGUIReader*> _handle;
};

}  // namespace kitestudio
