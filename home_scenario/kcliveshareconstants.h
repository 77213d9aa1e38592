/*
 * Collects the fixed values from which the small share dialog and its enlarged view are built.
 * Lengths are unscaled, and the widgets multiply them by their own scale when they lay themselves
 * out. Style strings with %1 or %2 are templates that have to be filled through QString::arg
 * before use.
 */
#pragma once

// Sizes, looks and timing of the class-share QR dialog and its enlarged view (design pixels).
namespace KcLiveShareConstants {

// Nothing is inserted between this property's value and the id, so the value must already end with
// whatever separator the link needs.
constexpr char kUrlProperty[] = "QRCodeUrl";

// Dialog
constexpr int kDialogWidth = 440;
// The title row takes 4 + 32 = 36, which leaves 264 for the QR frame. Its contents need 30 + 136 +
// 20 + 22 + 6 + 22 = 236, so little is left for larger items.
constexpr int kDialogHeight = 300;
// Also sets how many shadow outlines are drawn, one per scaled pixel.
constexpr int kShadowMargin = 4;
constexpr int kCornerRadius = 4;
constexpr int kShadowAlphaStart = 40;
constexpr int kShadowAlphaStep = 10;
constexpr int kLoadingMs = 1000;
constexpr int kTitleLeft = 16;
constexpr int kTitleTop = 4;
constexpr int kTitleRight = 4;
constexpr int kLabelHeight = 22;
constexpr int kTitleFont = 14;
constexpr int kCaptionFont = 18;
constexpr int kHintFont = 14;
// Matches by object name, which the title and the caption share; a renamed label loses its font
// and colour.
constexpr char kShareLabelStyle[] = "QLabel#sharelbl{font-size:%1px;font-family:Microsoft YaHei;color:#333333;}";
constexpr char kHintStyle[] = "QLabel#cliclQR{font-size:%1px;font-family:Microsoft YaHei;color:#666666;}";
constexpr int kCloseWidth = 38;
constexpr int kCloseHeight = 32;
constexpr char kCloseStyle[] =
    "QPushButton{border:none;border-image:url(imageDir:/homemainui/ID_DIALOG_CLOSE_NORMAL.png)}"
    "QPushButton:hover{border-image:url(imageDir:/homemainui/ID_DIALOG_CLOSE_HOVER.png)}"
    "QPushButton:pressed{border-image:url(imageDir:/homemainui/ID_DIALOG_CLOSE_PRESS.png)}";
constexpr int kFrameMargin = 8;
// One arg() call fills both %1 places with the same margin.
constexpr char kFrameStyle[] = "QFrame#qrFrame{margin-left:%1px;margin-right:%1px;border-top:1px solid #d9d9d9;}";
constexpr int kQrTopGap = 30;
constexpr int kQrSide = 136;
// imageDir: is a Qt search path prefix, which must be registered with QDir before the file can be
// found.
constexpr char kLoadingMovie[] = "imageDir:/ID_QR_LOAD.gif";
constexpr int kLoadingSide = 96;
constexpr int kCaptionGap = 20;
constexpr int kHintGap = 6;

// Enlarged view
constexpr char kOverlayStyle[] = "QFrame{background-color:rgba(64, 66, 68, 100);}";
constexpr int kOverlayTopMargin = 50;
// The column fills the card exactly: 60 + 520 + 20 + 20 + 40 = 660. A change to one of these
// heights needs a matching change here.
constexpr int kCardSide = 660;
constexpr int kCardRadius = 5;
constexpr char kCardStyle[] = "QFrame{background-color:#ffffff;border-radius:%1px;}";
constexpr int kCardShadowBlur = 10;
constexpr int kCardTopMargin = 60;
constexpr int kCardBottomMargin = 40;
constexpr int kEnlargedQrSide = 520;
constexpr int kEnlargedCaptionGap = 20;
constexpr int kEnlargedCaptionWidth = 200;
constexpr int kEnlargedCaptionHeight = 20;
constexpr int kEnlargedCaptionFont = 20;
constexpr char kEnlargedCaptionStyle[] = "font-size:%1px;font-family:Microsoft YaHei;color:#333333;";
constexpr int kCloseBarWidth = 620;
constexpr int kCloseBarHeight = 64;
constexpr char kCloseBarStyle[] = "background-color:rgba(64, 66, 68, 0);";
// Half the button's side of 64, which makes the button round.
constexpr int kCloseRadius = 32;
constexpr char kEnlargedCloseStyle[] =
    "QPushButton{border:0px;border-radius:%1px;image:url(%2);image-position: center center;}";
constexpr char kEnlargedCloseImage[] = "imageDir:/ID_QR_CLOSE.png";

} // namespace KcLiveShareConstants
