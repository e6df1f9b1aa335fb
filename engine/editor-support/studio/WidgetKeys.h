// The key tables of the widget readers: one namespace per widget, one row per
// property, holding each text spelling the layout forms give it. Every reader
// of the widget names the property through its row, so a spelling lives here
// alone. The options table names the property by its schema field
// (StudioLayout.fbs), which the compiler checks.
#pragma once

namespace kitestudio {

// One property's names. `json` is the key of JSON and binary JSON
// dictionaries; `old` the key of the older UI files where it differs from
// `json`; `editor` the attribute of editor XML, or of the child element
// `within` when that is set, or a child element itself for an image. A form
// without the property has null there.
struct WidgetKey {
  const char* json;
  const char* editor;
  const char* within = nullptr;
  const char* old = nullptr;

  constexpr const char* oldKey() const { return old ? old : json; }
};

// A colour's three channel rows.
struct WidgetColorKey {
  WidgetKey r, g, b;
};

// The cap insets of a nine-slice image, shared by the widgets that have one.
namespace keys::nineSlice {
inline constexpr WidgetKey enabled{"scale9Enable", "Scale9Enable"};
inline constexpr WidgetKey capX{"capInsetsX", "Scale9OriginX"};
inline constexpr WidgetKey capY{"capInsetsY", "Scale9OriginY"};
inline constexpr WidgetKey capWidth{"capInsetsWidth", "Scale9Width"};
inline constexpr WidgetKey capHeight{"capInsetsHeight", "Scale9Height"};
// The editor's size element gives the nine-slice size while nine-slice is on.
inline constexpr WidgetKey width{"scale9Width", "X", "Size"};
inline constexpr WidgetKey height{"scale9Height", "Y", "Size"};
}  // namespace keys::nineSlice

namespace keys::panel {
inline constexpr WidgetKey clip{"clipAble", "ClipAble"};
inline constexpr WidgetKey backGroundScale9{"backGroundScale9Enable", nineSlice::enabled.editor};
inline constexpr WidgetKey colorType{"colorType", "ComboBoxIndex"};
inline constexpr WidgetKey colorOpacity{"bgColorOpacity", "BackColorAlpha"};
inline constexpr WidgetColorKey color{
    {"bgColorR", "R", "SingleColor"}, {"bgColorG", "G", "SingleColor"}, {"bgColorB", "B", "SingleColor"}};
inline constexpr WidgetColorKey startColor{
    {"bgStartColorR", "R", "FirstColor"}, {"bgStartColorG", "G", "FirstColor"}, {"bgStartColorB", "B", "FirstColor"}};
inline constexpr WidgetColorKey endColor{
    {"bgEndColorR", "R", "EndColor"}, {"bgEndColorG", "G", "EndColor"}, {"bgEndColorB", "B", "EndColor"}};
inline constexpr WidgetKey vectorX{"vectorX", "ScaleX", "ColorVector"};
inline constexpr WidgetKey vectorY{"vectorY", "ScaleY", "ColorVector"};
inline constexpr WidgetKey backGroundImage{"backGroundImageData", "FileData", nullptr, "backGroundImage"};
inline constexpr WidgetKey layoutType{"layoutType", nullptr};
}  // namespace keys::panel

namespace keys::scrollView {
inline constexpr WidgetKey innerWidth{"innerWidth", "Width", "InnerNodeSize"};
inline constexpr WidgetKey innerHeight{"innerHeight", "Height", "InnerNodeSize"};
inline constexpr WidgetKey direction{"direction", "ScrollDirectionType"};
inline constexpr WidgetKey bounce{"bounceEnable", "IsBounceEnabled"};
}  // namespace keys::scrollView

// A list view also reads the scroll view's inner size and bounce rows.
namespace keys::listView {
inline constexpr WidgetKey direction{"direction", "DirectionType"};
inline constexpr WidgetKey gravity{"gravity", nullptr};
inline constexpr WidgetKey horizontalAlign{nullptr, "HorizontalType"};
inline constexpr WidgetKey verticalAlign{nullptr, "VerticalType"};
inline constexpr WidgetKey itemMargin{"itemMargin", "ItemMargin"};
}  // namespace keys::listView

}  // namespace kitestudio
