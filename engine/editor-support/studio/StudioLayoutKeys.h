// Editor attribute names of the layout-component settings and the edge texts,
// shared by the node and widget readers.
#pragma once

namespace kitestudio {

// These strings must match the editor's attribute names exactly: the percent keys are spelled with
// "Enabled" and the stretch keys with "Enable".
inline constexpr const char* Layout_PositionPercentXEnabled = "PositionPercentXEnabled";
inline constexpr const char* Layout_PositionPercentYEnabled = "PositionPercentYEnabled";
inline constexpr const char* Layout_PercentWidthEnable = "PercentWidthEnabled";
inline constexpr const char* Layout_PercentHeightEnable = "PercentHeightEnabled";
inline constexpr const char* Layout_StretchWidthEnable = "StretchWidthEnable";
inline constexpr const char* Layout_StretchHeightEnable = "StretchHeightEnable";
inline constexpr const char* Layout_HorizontalEdge = "HorizontalEdge";
inline constexpr const char* Layout_VerticalEdge = "VerticalEdge";
inline constexpr const char* Layout_LeftMargin = "LeftMargin";
inline constexpr const char* Layout_RightMargin = "RightMargin";
inline constexpr const char* Layout_TopMargin = "TopMargin";
inline constexpr const char* Layout_BottomMargin = "BottomMargin";

// These are values, not attribute names: texts an edge setting may hold, compared as whole
// strings.
inline constexpr const char* Layout_LeftEdge = "LeftEdge";
inline constexpr const char* Layout_RightEdge = "RightEdge";
inline constexpr const char* Layout_TopEdge = "TopEdge";
inline constexpr const char* Layout_BottomEdge = "BottomEdge";
inline constexpr const char* Layout_BothEdge = "BothEdge";

}  // namespace kitestudio
