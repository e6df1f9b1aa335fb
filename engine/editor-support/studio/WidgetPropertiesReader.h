// The base of the older UI file's properties readers (one per file format
// generation): the class-name rules both use and the steps their JSON entry
// points share. A reader serves one load and is then deleted.
#pragma once

#include <rapidjson/fwd.h>

#include <string>

#include "foundation/Ref.h"

namespace kite::ui {
class Widget;
}

namespace kitestudio {

class KiteLoader;
class WidgetReaderProtocol;
struct stExpKiteNode;

class WidgetPropertiesReader : public kite::Ref {
 public:
  ~WidgetPropertiesReader() override = default;

  // The JSON entry point: sheets behind `filePath`, the design size of
  // `fileName`, the root from "widgetTree", a zero-size root layout resized,
  // the "animation" handed to the UI action manager.
  virtual kite::ui::Widget* createWidget(const rapidjson::Value& document, const std::string& filePath,
                                         const std::string& fileName);
  virtual kite::ui::Widget* widgetFromJsonDictionary(const rapidjson::Value& entry) = 0;
  // The passes a format without them leaves out: nothing, and no widget.
  virtual void setPropsForAllWidgetFromJsonDictionary(WidgetReaderProtocol* reader, kite::ui::Widget* widget,
                                                      const rapidjson::Value& options);
  virtual void setPropsForAllCustomWidgetFromJsonDictionary(const std::string& classType, kite::ui::Widget* widget,
                                                            const rapidjson::Value& customOptions);
  virtual kite::ui::Widget* createWidgetFromBinary(KiteLoader* loader, stExpKiteNode* root,
                                                   const std::string& fileName);
  virtual kite::ui::Widget* widgetFromBinary(KiteLoader* loader, stExpKiteNode* entry);
  virtual void setPropsForAllWidgetFromBinary(WidgetReaderProtocol* reader, kite::ui::Widget* widget,
                                              KiteLoader* loader, stExpKiteNode* options);

  // Old names of the early format as current class names ("Panel" is
  // "Layout" ...); any other name as it is.
  static std::string getGUIClassName(const std::string& name);
  // getGUIClassName(classname) + "Reader".
  static std::string getWidgetReaderClassName(const std::string& classname);
  // The reader name of the widget's nearest standard class; "" for null.
  static std::string getWidgetReaderClassName(kite::ui::Widget* widget);
  // The factory's object of that (mapped) class when it is a widget, else
  // null. The object is not released here: the factory hands out
  // autoreleased widgets and shared singletons alike.
  static kite::ui::Widget* createGUI(const std::string& classname);
  // The factory's object of that name when it is a widget reader, else null.
  static WidgetReaderProtocol* createWidgetReaderProtocol(const std::string& readerName);
  // The anchor from "anchorPointX"/"anchorPointY" (the widget reader's rule).
  static void setAnchorPointForWidget(kite::ui::Widget* widget, const rapidjson::Value& options);

  // A child placed the way the newer readers place it: pages into page
  // views, items into list views, plain children into layouts, and under any
  // other widget shifted by the parent's anchor offset first. False when the
  // child was attached nowhere (a page view child that is no layout).
  static bool attachChild(kite::ui::Widget* parent, kite::ui::Widget* child);
  // The child's position (and position percent, when it is placed by
  // percent) moved by the parent's anchor point.
  static void shiftByParentAnchor(kite::ui::Widget* parent, kite::ui::Widget* child);

  const std::string& getFilePath() const { return filePath; }

 protected:
  // The design size recorded for `fileName`: the window size when either
  // side is 0 or less.
  static void recordDesignSize(const std::string& fileName, float width, float height);
  // A root layout without size takes (width, height) as read.
  static void sizeRootLayout(kite::ui::Widget* root, float width, float height);

  // One more level of a tree walk for the scope's life.
  struct DepthScope {
    explicit DepthScope(int& depth) : _depth(depth) { ++_depth; }
    ~DepthScope() { --_depth; }
    int& _depth;
  };

  std::string filePath;
};

}  // namespace kitestudio
