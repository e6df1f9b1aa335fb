// Properties reader of UI files from version 250 on, JSON and binary JSON:
// each entry's widget made by class name through the object factory and its
// options applied by the widget reader registered for that class.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "editor-support/studio/WidgetPropertiesReader.h"

namespace kitestudio {

class TreeDepthLimit;

class WidgetPropertiesReader0300 : public WidgetPropertiesReader {
 public:
  WidgetPropertiesReader0300();
  ~WidgetPropertiesReader0300() override;

  kite::ui::Widget* widgetFromJsonDictionary(const rapidjson::Value& entry) override;
  void setPropsForAllWidgetFromJsonDictionary(WidgetReaderProtocol* reader, kite::ui::Widget* widget,
                                              const rapidjson::Value& options) override;
  // The registered parser of `classType`, when there is one.
  void setPropsForAllCustomWidgetFromJsonDictionary(const std::string& classType, kite::ui::Widget* widget,
                                                    const rapidjson::Value& customOptions) override;
  kite::ui::Widget* createWidgetFromBinary(KiteLoader* loader, stExpKiteNode* root,
                                           const std::string& fileName) override;
  kite::ui::Widget* widgetFromBinary(KiteLoader* loader, stExpKiteNode* entry) override;
  void setPropsForAllWidgetFromBinary(WidgetReaderProtocol* reader, kite::ui::Widget* widget, KiteLoader* loader,
                                      stExpKiteNode* options) override;
  // Custom properties of the binary form go to the JSON parser instead.
  virtual void setPropsForAllCustomWidgetFromBinary(const std::string& classType, kite::ui::Widget* widget,
                                                    KiteLoader* loader, stExpKiteNode* options);

 private:
  // `apply` with the reader of the class; for a class without one (a custom
  // class) with the reader of the widget's nearest standard class, then the
  // "customProperty" text parsed and handed to the class's parser.
  void setWidgetProps(const std::string& classname, kite::ui::Widget* widget,
                      const std::function<const char*()>& customProperty,
                      const std::function<void(WidgetReaderProtocol*)>& apply);

  // One walk's depth, and the entries a binary walk may still build (a
  // child array may point back at its own entry).
  int _depth = 0;
  std::unique_ptr<TreeDepthLimit> _jsonDepth;
  std::unique_ptr<TreeDepthLimit> _binaryDepth;
  size_t _binaryBudget = 0;
  bool _budgetLogged = false;
};

}  // namespace kitestudio
