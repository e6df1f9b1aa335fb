// Properties reader of the earliest UI files (version below 250, or none):
// a fixed set of widget type names, each kind's keys applied by its own
// setter. JSON only; the binary entry points build nothing.
#pragma once

#include <memory>

#include "editor-support/studio/WidgetPropertiesReader.h"

namespace kitestudio {

class TreeDepthLimit;

class WidgetPropertiesReader0250 : public WidgetPropertiesReader {
 public:
  WidgetPropertiesReader0250();
  ~WidgetPropertiesReader0250() override;

  // Null for a type name outside the reader's table (the newer names too).
  kite::ui::Widget* widgetFromJsonDictionary(const rapidjson::Value& entry) override;

  // Common keys first, each kind's own keys, colour keys last.
  virtual void setPropsForWidgetFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options);
  virtual void setColorPropsForWidgetFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options);
  virtual void setPropsForButtonFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options);
  virtual void setPropsForCheckBoxFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options);
  virtual void setPropsForImageViewFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options);
  virtual void setPropsForLabelFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options);
  virtual void setPropsForLabelAtlasFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options);
  virtual void setPropsForLabelBMFontFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options);
  virtual void setPropsForLoadingBarFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options);
  virtual void setPropsForSliderFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options);
  virtual void setPropsForTextFieldFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options);
  virtual void setPropsForLayoutFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options);
  virtual void setPropsForScrollViewFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options);

 private:
  // The layout keys (clipping skipped for scroll views) between the common
  // and colour steps.
  void setLayoutKeys(kite::ui::Widget* widget, const rapidjson::Value& options);

  int _depth = 0;
  std::unique_ptr<TreeDepthLimit> _jsonDepth;
};

}  // namespace kitestudio
