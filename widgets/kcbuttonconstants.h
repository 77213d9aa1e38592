#pragma once

// Pictures, sizes and styles of the picture button, the tool button and the combo box.
namespace KcButtonConstants {

// Picture button: the looks and the suffixes of their pictures.
constexpr int kLookNormal = 0;
constexpr int kLookHover = 1;
constexpr int kLookPressed = 2;
constexpr char kHoverSuffix[] = "_hover";
constexpr char kPressedSuffix[] = "_pressed";
constexpr char kDisabledSuffix[] = "_disabled";
constexpr char kIdProperty[] = "ID";
constexpr int kElideMargin = 2; // a retranslated text is elided to the width minus this

// Tool button (design pixels)
constexpr int kToolWidth = 70;
constexpr int kToolHeight = 58;
constexpr int kToolIconHeight = 29;
constexpr int kToolTextHeight = 14;
constexpr int kToolIconSize = 24;
constexpr int kToolTopMargin = 7;
constexpr int kToolBottomMargin = 8;
constexpr int kToolFontSize = 10;
constexpr int kIconNormal = 0;
constexpr int kIconHover = 1;
constexpr int kIconDisabled = 2; // also the selected icon
constexpr char kToolIconStyle[] = "background-color:transparent;border:none";
constexpr char kToolTextStyle[] = "background-color:transparent;border:none;font-size:%1px;color:%2";
constexpr char kColorNormal[] = "#666666";
constexpr char kColorActive[] = "#2798FC";
constexpr char kColorDisabled[] = "#cccccc";
constexpr char kRunScreenProperty[] = "isRunScreen";

} // namespace KcButtonConstants
