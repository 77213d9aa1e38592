/*
 * Keeps the numbers, object names and style sheets of the message boxes, labels and busy overlays
 * in one place. KcMessageWidget multiplies most sizes by its scale and fills the %1 and %2
 * placeholders with the scaled results. Values marked unscaled are used as they stand.
 */
#pragma once

// Sizes (design pixels unless said otherwise), names and styles of the message-box family.
namespace KcMessageConstants {

// Shadowed dialog and its nine-slice picture
constexpr char kBuiltInShadow[] = ":/facet/shadow.png";
// The two cuts leave a middle cell of [10, 19), 19 - 10 = 9 pixels, so they are tied to the
// picture and must change with it.
constexpr int kSliceFirst = 10; // first cell of each axis: [0, 10)
constexpr int kSliceLast = 19;  // last cell starts here: [19, size)
constexpr int kShadowMargin = 6;

// Message box
constexpr int kBoxWidth = 292;
constexpr int kBoxHeight = 192;
// KcMessageWidget uses the scaled value as corner radius, as layout margin and as the number of
// shadow rings, so a change here affects all three.
constexpr int kCornerSize = 4;
constexpr int kBarHeight = 40;
constexpr int kLogoSize = 10;
constexpr int kCloseSize = 24;
constexpr int kButtonWidth = 64;
constexpr int kButtonHeight = 24;
constexpr int kScrollMaxHeight = 400; // unscaled
constexpr int kScrollBarSpacing = 20; // unscaled
// Ring i is drawn with alpha 38 - 5 * i: 38, 33, 28, 23 for four rings. The result stays positive
// up to i = 7, where it is 3, which limits the scaled corner size to 8.
constexpr int kRingAlphaStart = 38;
constexpr int kRingAlphaStep = 5;
// Values passed to setMessageFlag. Any other number, 2 included, selects the ordinary layout with
// buttons.
constexpr int kFlagEmpty = 0;
constexpr int kFlagScroll = 1;
constexpr int kFlagNoButtons = 3;
constexpr char kTitleBarStyle[] = "border-top-left-radius: %1px;border-top-right-radius: %1px;"
                                  "border-bottom:1px solid #d9d9d9;background-color:rgb(255,255,255);";
// Each object name here is repeated inside the selector of its style string; change one without
// the other and the style no longer applies.
constexpr char kLogoName[] = "cmessageboxlogo";
constexpr char kLogoStyle[] = "QLabel#cmessageboxlogo{border:none;}";
constexpr char kTitleName[] = "cmessagewidgetTitle";
constexpr char kTitleStyle[] = "QLabel#cmessagewidgetTitle{font-size:%1px;color:#333333;border:none;}";
constexpr char kCloseName[] = "closeBtn";
constexpr char kCloseStyle[] = "QPushButton{border:none;border-image:url(imageDir:/homemainui/ID_DIALOG_CLOSE_NORMAL.png);}"
                               "QPushButton:hover{border-image:url(imageDir:/homemainui/ID_DIALOG_CLOSE_HOVER.png);}"
                               "QPushButton:pressed{border-image:url(imageDir:/homemainui/ID_DIALOG_CLOSE_PRESS.png);}";
constexpr char kBottomName[] = "messageboxBottom";
constexpr char kBottomStyle[] = "QWidget#messageboxBottom{background-color:#ffffff;border-bottom-left-radius:%1px;"
                                "border-bottom-right-radius:%1px;}";
constexpr char kOkName[] = "messageboxOk";
// %1 is the font size and %2 the corner radius; makeButton fills them in that order.
constexpr char kOkStyle[] = "QPushButton#messageboxOk{background-color:#1890FF;color:#ffffff;font-size:%1px;"
                            "border-radius:%2px;border:1px solid #D9D9D9;}"
                            "QPushButton#messageboxOk:hover{background-color:#1490F9;}"
                            "QPushButton#messageboxOk:pressed{background-color:#1490F9;}";
constexpr char kCancelName[] = "messageboxCancel";
constexpr char kCancelStyle[] = "QPushButton#messageboxCancel{background-color:#ffffff;color:#666666;font-size:%1px;"
                                "border-radius:%2px;border:1px solid #D9D9D9;}"
                                "QPushButton#messageboxCancel:hover{background-color:#ededed;}"
                                "QPushButton#messageboxCancel:pressed{background-color:#ededed;}";
constexpr char kBottomSpaceName[] = "label";
constexpr char kInfoStyle[] = "QLabel{color:#666666;font:16px;}";
constexpr char kInfoTitleStyle[] = "QLabel{color:rgba(0,0,0,0.85);font:%1px;}";
constexpr char kDescriptionName[] = "declbl";
constexpr char kDescriptionStyle[] = "QLabel#declbl{color:#666666;font:%1px;}";
constexpr char kErrorName[] = "errorinfo";
constexpr char kErrorStyle[] = "QTextEdit#errorinfo{color:#666666;font:%1px;}";
// Compared with the unscaled text height; the scale is applied after the cap.
constexpr int kErrorMaxHeight = 200;
constexpr int kTextSize = 16;

// Icon-and-text label
constexpr int kPixmapLabelIcon = 22;
constexpr int kPixmapLabelSpacing = 5; // unscaled

// Busy indicator and overlays
constexpr int kIndicatorDelayMs = 40;
constexpr int kIndicatorSize = 24; // unscaled size hint
constexpr int kIndicatorStep = 30;
constexpr int kIndicatorCapsules = 12;
constexpr int kIndicatorSmall = 32; // up to this size the capsules are wider
// Alpha in these rgba() values runs from 0 to 255: 150 is about 59 percent, while the 2 below is
// almost invisible.
constexpr char kDimStyle[] = "background-color:rgba(0, 0, 0, 150);";
constexpr char kBusyFrameStyle[] = "background-color: rgba(0, 0, 0, 2)";
constexpr char kBusyTextStyle[] = "background-color:rgba(0, 0, 0, 100);color:white;border-radius:2px;";
// Has to be decoded as UTF-8; the Latin-1 conversions used for the style strings would garble it.
constexpr char kBusyText[] = "请稍后..."; // UTF-8
constexpr int kCoverWidth = 1024;
constexpr int kCoverHeight = 728;
constexpr char kCoverFrameStyle[] = "background-color:rgba(0, 0, 0, 55)";

} // namespace KcMessageConstants
