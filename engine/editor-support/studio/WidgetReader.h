// The reader of what every widget of a layout has in common, in all four
// forms: a JSON dictionary, a binary JSON node, an editor XML element (to
// WidgetOptions) and a WidgetOptions table (to the widget). Each widget
// reader derives from it; it also reads the plain class "Widget".
#pragma once

#include <functional>
#include <string>

#include <rapidjson/document.h>

#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/ReaderSingleton.h"
#include "editor-support/studio/StudioLayoutKeys.h"
#include "foundation/ObjectFactory.h"
#include "foundation/Ref.h"

namespace kite::ui {
class Widget;
}

namespace kitestudio {

class KiteLoader;
struct stExpKiteNode;

// Readers that apply JSON dictionaries and binary JSON nodes to a widget.
class WidgetReaderProtocol {
 public:
  virtual ~WidgetReaderProtocol() {}
  virtual void setPropsFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options) = 0;
  virtual void setPropsFromBinary(kite::ui::Widget* widget, KiteLoader* loader, stExpKiteNode* node) = 0;
};

// Keys of the JSON and binary JSON widget dictionaries.
inline constexpr const char* P_IgnoreSize = "ignoreSize";
inline constexpr const char* P_SizeType = "sizeType";
inline constexpr const char* P_PositionType = "positionType";
inline constexpr const char* P_SizePercentX = "sizePercentX";
inline constexpr const char* P_SizePercentY = "sizePercentY";
inline constexpr const char* P_PositionPercentX = "positionPercentX";
inline constexpr const char* P_PositionPercentY = "positionPercentY";
inline constexpr const char* P_AdaptScreen = "adaptScreen";
inline constexpr const char* P_Width = "width";
inline constexpr const char* P_Height = "height";
inline constexpr const char* P_Tag = "tag";
inline constexpr const char* P_ActionTag = "actiontag";
inline constexpr const char* P_TouchAble = "touchAble";
inline constexpr const char* P_Name = "name";
inline constexpr const char* P_X = "x";
inline constexpr const char* P_Y = "y";
inline constexpr const char* P_ScaleX = "scaleX";
inline constexpr const char* P_ScaleY = "scaleY";
inline constexpr const char* P_Rotation = "rotation";
inline constexpr const char* P_Visbile = "visible";
inline constexpr const char* P_ZOrder = "ZOrder";
inline constexpr const char* P_LayoutParameter = "layoutParameter";
inline constexpr const char* P_Type = "type";
inline constexpr const char* P_Gravity = "gravity";
inline constexpr const char* P_RelativeName = "relativeName";
inline constexpr const char* P_RelativeToName = "relativeToName";
inline constexpr const char* P_Align = "align";
inline constexpr const char* P_MarginLeft = "marginLeft";
inline constexpr const char* P_MarginRight = "marginRight";
inline constexpr const char* P_MarginTop = "marginTop";
inline constexpr const char* P_MarginDown = "marginDown";
inline constexpr const char* P_Opacity = "opacity";
inline constexpr const char* P_ColorR = "colorR";
inline constexpr const char* P_ColorG = "colorG";
inline constexpr const char* P_ColorB = "colorB";
inline constexpr const char* P_FlipX = "flipX";
inline constexpr const char* P_FlipY = "flipY";
inline constexpr const char* P_AnchorPointX = "anchorPointX";
inline constexpr const char* P_AnchorPointY = "anchorPointY";
inline constexpr const char* P_ResourceType = "resourceType";
inline constexpr const char* P_Path = "path";

inline constexpr const char* P_Layout_PositionPercentXEnabled = Layout_PositionPercentXEnabled;
inline constexpr const char* P_Layout_PositionPercentYEnabled = Layout_PositionPercentYEnabled;
inline constexpr const char* P_Layout_PercentWidthEnable = Layout_PercentWidthEnable;
inline constexpr const char* P_Layout_PercentHeightEnable = Layout_PercentHeightEnable;
inline constexpr const char* P_Layout_StretchWidthEnable = Layout_StretchWidthEnable;
inline constexpr const char* P_Layout_StretchHeightEnable = Layout_StretchHeightEnable;
inline constexpr const char* P_Layout_HorizontalEdge = Layout_HorizontalEdge;
inline constexpr const char* P_Layout_VerticalEdge = Layout_VerticalEdge;
inline constexpr const char* P_Layout_LeftMargin = Layout_LeftMargin;
inline constexpr const char* P_Layout_RightMargin = Layout_RightMargin;
inline constexpr const char* P_Layout_TopMargin = Layout_TopMargin;
inline constexpr const char* P_Layout_BottomMargin = Layout_BottomMargin;
inline constexpr const char* P_Layout_BothEdge = Layout_BothEdge;
inline constexpr const char* P_Layout_LeftEdge = Layout_LeftEdge;
inline constexpr const char* P_Layout_RightEdge = Layout_RightEdge;
inline constexpr const char* P_Layout_TopEdge = Layout_TopEdge;
inline constexpr const char* P_Layout_BottomEdge = Layout_BottomEdge;

class WidgetReader : public ReaderSingleton<WidgetReader, kite::Ref, WidgetReaderProtocol, NodeReaderProtocol> {
 public:
  WidgetReader();
  ~WidgetReader() override;

  static kite::ObjectFactory::TInfo __Type;

  // JSON: the common keys; a derived reader reads its own after and calls
  // the colour pass last.
  void setPropsFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options) override;
  virtual void setColorPropsFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options);
  // Binary JSON: begin, the common keys of the node's children, end.
  void setPropsFromBinary(kite::ui::Widget* widget, KiteLoader* loader, stExpKiteNode* node) override;
  // Editor XML element to a WidgetOptions table.
  flatbuffers::Offset<flatbuffers::Table> createOptionsWithFlatBuffers(const tinyxml2::XMLElement* objectData,
                                                                       flatbuffers::FlatBufferBuilder* builder) override;
  // `options` is a WidgetOptions table; `node` a widget.
  void setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) override;
  kite::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

  void setLayoutComponentPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options);
  // The anchor from "anchorPointX"/"anchorPointY"; a missing one keeps the
  // widget's own component, both missing leave the anchor alone.
  void setAnchorPointForWidget(kite::ui::Widget* widget, const rapidjson::Value& options);

  // The basic-property record of a binary pass.
  void beginSetBasicProperties(kite::ui::Widget* widget);
  void endSetBasicProperties(kite::ui::Widget* widget);

  // Resource names: type 0 (file) behind the GUI reader's file path, type 1
  // (sprite frame) as written, any other type "".
  std::string getResourcePath(const rapidjson::Value& dict, const std::string& key, int type);
  std::string getResourcePath(KiteLoader* loader, stExpKiteNode* node, int type);

 protected:
  // One child of a binary widget node against the common keys: true when it
  // was one of them. `allKeys` adds opacity, colour, flips and anchor, which a
  // derived reader's walk tests and this reader's own pass does not.
  bool setBasicPropertyFromBinary(kite::ui::Widget* widget, KiteLoader* loader, stExpKiteNode* child, bool allKeys);
  void setLayoutParameterFromBinary(kite::ui::Widget* widget, KiteLoader* loader, stExpKiteNode* parameter);

  std::function<int(const char*)> valueToInt;
  std::function<bool(const char*)> valueToBool;
  std::function<float(const char*)> valueToFloat;

  float _sizePercentX = 0, _sizePercentY = 0;
  float _positionPercentX = 0, _positionPercentY = 0;
  float _width = 0, _height = 0;
  unsigned char _colorR = 0, _colorG = 0, _colorB = 0;
  int _opacity = 255;
  float _positionX = 0, _positionY = 0;
  bool _isAdaptScreen = false;
  float _anchorPointX = 0, _anchorPointY = 0;
};

}  // namespace kitestudio
