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

// The channel attributes of every editor XML colour element.
namespace keys::editorColor {
inline constexpr const char* a = "A";
inline constexpr const char* r = "R";
inline constexpr const char* g = "G";
inline constexpr const char* b = "B";
}  // namespace keys::editorColor

// A nine-slice image: its flag, cap insets and size, shared by the widgets with one.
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
    {"bgColorR", editorColor::r, "SingleColor"},
    {"bgColorG", editorColor::g, "SingleColor"},
    {"bgColorB", editorColor::b, "SingleColor"}};
inline constexpr WidgetColorKey startColor{
    {"bgStartColorR", editorColor::r, "FirstColor"},
    {"bgStartColorG", editorColor::g, "FirstColor"},
    {"bgStartColorB", editorColor::b, "FirstColor"}};
inline constexpr WidgetColorKey endColor{
    {"bgEndColorR", editorColor::r, "EndColor"},
    {"bgEndColorG", editorColor::g, "EndColor"},
    {"bgEndColorB", editorColor::b, "EndColor"}};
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

// What the widgets with a title or a label write alike.
namespace keys::label {
inline constexpr WidgetKey fontSize{"fontSize", "FontSize"};
inline constexpr WidgetKey fontName{"fontName", "FontName"};
inline constexpr WidgetKey fontResource{nullptr, "FontResource"};
inline constexpr WidgetKey customSize{nullptr, "IsCustomSize"};
inline constexpr WidgetKey outline{nullptr, "OutlineEnabled"};
inline constexpr WidgetKey outlineSize{nullptr, "OutlineSize"};
inline constexpr WidgetKey outlineColor{nullptr, "OutlineColor"};
inline constexpr WidgetKey shadow{nullptr, "ShadowEnabled"};
inline constexpr WidgetKey shadowOffsetX{nullptr, "ShadowOffsetX"};
inline constexpr WidgetKey shadowOffsetY{nullptr, "ShadowOffsetY"};
inline constexpr WidgetKey shadowBlurRadius{nullptr, "ShadowBlurRadius"};
inline constexpr WidgetKey shadowColor{nullptr, "ShadowColor"};
}  // namespace keys::label

// The bright and enabled state of a button, check box or slider.
namespace keys::state {
inline constexpr WidgetKey display{nullptr, "DisplayState"};
}  // namespace keys::state

namespace keys::button {
inline constexpr WidgetKey normal{"normalData", "NormalFileData", nullptr, "normal"};
inline constexpr WidgetKey pressed{"pressedData", "PressedFileData", nullptr, "pressed"};
inline constexpr WidgetKey disabled{"disabledData", "DisabledFileData", nullptr, "disabled"};
inline constexpr WidgetKey text{"text", "ButtonText"};
inline constexpr WidgetColorKey textColor{
    {"textColorR", editorColor::r, "TextColor"},
    {"textColorG", editorColor::g, "TextColor"},
    {"textColorB", editorColor::b, "TextColor"}};
}  // namespace keys::button

namespace keys::checkBox {
inline constexpr WidgetKey backGround{"backGroundBoxData", "NormalBackFileData", nullptr, "backGroundBox"};
inline constexpr WidgetKey backGroundSelected{"backGroundBoxSelectedData", "PressedBackFileData", nullptr,
                                              "backGroundBoxSelected"};
inline constexpr WidgetKey frontCross{"frontCrossData", "NodeNormalFileData", nullptr, "frontCross"};
inline constexpr WidgetKey backGroundDisabled{"backGroundBoxDisabledData", "DisableBackFileData", nullptr,
                                              "backGroundBoxDisabled"};
inline constexpr WidgetKey frontCrossDisabled{"frontCrossDisabledData", "NodeDisableFileData", nullptr,
                                              "frontCrossDisabled"};
inline constexpr WidgetKey selected{"selectedState", "CheckedState"};
}  // namespace keys::checkBox

namespace keys::imageView {
inline constexpr WidgetKey file{"fileNameData", "FileData", nullptr, "fileName"};
}  // namespace keys::imageView

namespace keys::loadingBar {
inline constexpr WidgetKey texture{"textureData", "ImageFileData", nullptr, "texture"};
inline constexpr WidgetKey direction{"direction", "ProgressType"};
inline constexpr WidgetKey percent{"percent", "ProgressInfo"};
}  // namespace keys::loadingBar

namespace keys::slider {
inline constexpr WidgetKey bar{"barFileNameData", "BackGroundData", nullptr, "barFileName"};
inline constexpr WidgetKey ballNormal{"ballNormalData", "BallNormalData", nullptr, "ballNormal"};
inline constexpr WidgetKey ballPressed{"ballPressedData", "BallPressedData", nullptr, "ballPressed"};
inline constexpr WidgetKey ballDisabled{"ballDisabledData", "BallDisabledData", nullptr, "ballDisabled"};
inline constexpr WidgetKey progressBar{"progressBarData", "ProgressBarData", nullptr, "progressBarFileName"};
inline constexpr WidgetKey percent{"percent", "PercentInfo"};
inline constexpr WidgetKey length{"length", nullptr};
inline constexpr WidgetKey scale9{nineSlice::enabled.json, nullptr, nullptr, "barTextureScale9Enable"};
}  // namespace keys::slider

namespace keys::text {
inline constexpr WidgetKey text{"text", "LabelText"};
inline constexpr WidgetKey touchScale{"touchScaleEnable", "TouchScaleChangeAble"};
inline constexpr WidgetKey areaWidth{"areaWidth", "AreaWidth"};
inline constexpr WidgetKey areaHeight{"areaHeight", "AreaHeight"};
inline constexpr WidgetKey hAlignment{"hAlignment", "HorizontalAlignmentType"};
inline constexpr WidgetKey vAlignment{"vAlignment", "VerticalAlignmentType"};
}  // namespace keys::text

namespace keys::textAtlas {
inline constexpr WidgetKey text{"stringValue", "LabelText"};
inline constexpr WidgetKey charMap{"charMapFileData", "LabelAtlasFileImage_CNB", nullptr, "charMapFile"};
inline constexpr WidgetKey itemWidth{"itemWidth", "CharWidth"};
inline constexpr WidgetKey itemHeight{"itemHeight", "CharHeight"};
inline constexpr WidgetKey startChar{"startCharMap", "StartChar"};
}  // namespace keys::textAtlas

namespace keys::textBMFont {
inline constexpr WidgetKey font{"fileNameData", "LabelBMFontFile_CNB", nullptr, "fileName"};
inline constexpr WidgetKey text{"text", "LabelText"};
}  // namespace keys::textBMFont

namespace keys::textField {
inline constexpr WidgetKey placeHolder{"placeHolder", "PlaceHolderText"};
inline constexpr WidgetKey text{"text", "LabelText"};
inline constexpr WidgetKey touchWidth{"touchSizeWidth", nullptr};
inline constexpr WidgetKey touchHeight{"touchSizeHeight", nullptr};
inline constexpr WidgetKey maxLengthEnabled{"maxLengthEnable", "MaxLengthEnable"};
inline constexpr WidgetKey maxLength{"maxLength", "MaxLengthText"};
inline constexpr WidgetKey password{"passwordEnable", "PasswordEnable"};
inline constexpr WidgetKey passwordStyle{"passwordStyleText", "PasswordStyleText"};
}  // namespace keys::textField

}  // namespace kitestudio
