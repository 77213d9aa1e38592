/*
 * Holds the numbers and style sheet templates from which the menu pages build their controls, so
 * that a look can be changed in one place. Lengths are design sizes for scale 1, which the pages
 * multiply by their own scale; durations are milliseconds and are not scaled. The %1 and %2 in the
 * styles are filled with arg() at the point of use, so a changed marker needs a matching change
 * there. Pictures use the "imageDir:" search prefix, which has to be registered with Qt before a
 * page loads them.
 */
#pragma once

// Looks, sizes and timings of the home menu's pages (about, feedback, download) and of the
// warning notice they show.
namespace KcMenuPageConstants {

// Shared by the pages' title bars.
constexpr int kTitleBarHeight = 32;
constexpr int kTitleLeftMargin = 10;
constexpr int kCloseButtonWidth = 38;
// Equal to the title bar's height, so the button fills the bar from top to bottom.
constexpr int kCloseButtonHeight = 32;
constexpr int kCaptionFontSize = 14;
constexpr char kCaptionStyle[] = "border:none;font-size:%1px;font-family: Microsoft YaHei;color:#333333;";
// With its closing brace: Qt warns about a sheet without one on every page opening.
constexpr char kCloseButtonStyle[] =
    "QPushButton{border:none;border-image:url(imageDir:/homemainui/ID_DIALOG_CLOSE_NORMAL.png)}"
    "QPushButton:hover{border-image:url(imageDir:/homemainui/ID_DIALOG_CLOSE_HOVER.png)}"
    "QPushButton:pressed{border-image:url(imageDir:/homemainui/ID_DIALOG_CLOSE_PRESS.png)}";
// The line's one pixel is fixed in the style and does not grow with the scale.
constexpr char kSeparatorStyle[] = "border:none; border-bottom:1px solid #dbdbdb";

// Pictures
constexpr char kUpdateNoticeIcon[] = "imageDir:/homemainui/ID_MENU_UPDATE.png";
constexpr char kNetworkNoticeIcon[] = "imageDir:/homemainui/ID_VERSION_UPDATE.png";
constexpr char kFeedbackSentIcon[] = "imageDir:/homemainui/ID_MENU_FEED_BACK_SUBMIT_SUCCESS.png";
constexpr char kAboutLogo[] = "imageDir:/homemainui/ID_MENU_ABOUT_LOG.png";
constexpr char kDownloadPicture[] = "imageDir:/homemainui/ID_MENU_DOWN_APP.png";
constexpr int kNoticeIconSize = 28;

// Warning notice
constexpr int kNoticeLifeMs = 3000;
constexpr int kNoticeWidth = 200;
constexpr int kNoticeHeight = 100;
constexpr int kNoticeFrameInset = 5;
// The frame is the notice minus the inset on both sides: 200 - 2 * 5 = 190, and likewise 100 - 2 *
// 5 = 90. Change these values together.
constexpr int kNoticeFrameWidth = 190;
constexpr int kNoticeFrameHeight = 90;
constexpr int kNoticeFrameRadius = 12;
constexpr int kNoticeShadowBlur = 10;
constexpr int kNoticeTextFontSize = 14;
constexpr int kNoticeTextHeight = 20;
constexpr char kNoticeFrameStyle[] = "QFrame{background-color:#656565;border-radius:%1px;}";
// Applies only to a label whose object name is "textlbl".
constexpr char kNoticeTextStyle[] =
    "QLabel#textlbl{font-family:Microsoft YaHei;border: 0px;font-size:%1px;color:#ffffff;}";

// Download page
constexpr int kDownloadWidth = 484;
constexpr int kDownloadHeight = 486;
// Sixteen less than the window's width, the same difference as on the about page (458 and 442) and
// the feedback page (488 and 472).
constexpr int kDownloadContentWidth = 468;
constexpr int kDownloadPictureSide = 144;
constexpr char kDownloadFirstTextStyle[] =
    "border:none;font-family: Microsoft YaHei;font-size: %1px;color: #333333;text-align: center;";
constexpr char kDownloadSecondTextStyle[] =
    "border:none;font-family: Microsoft YaHei;font-size: %1px;color: #666666;text-align: center;";

// About page
constexpr int kAboutWidth = 458;
constexpr int kAboutHeight = 334;
constexpr int kAboutContentWidth = 442;
constexpr int kUpdateMarkSide = 8;
// Half the mark's side, which is what centres the mark on the button's corner.
constexpr int kUpdateMarkOffset = 4;
// How far the notice's top left corner lies to the left of the check button's top right corner;
// the next value is the distance upwards.
constexpr int kAboutNoticeDx = 144;
constexpr int kAboutNoticeDy = 96;
constexpr char kAboutTitleStyle[] =
    "QLabel{font-family:Microsoft YaHei;font-size: %1px;color:#333333;border:none;}";
constexpr char kAboutVersionStyle[] =
    "QLabel{font-family:Helvetica Neue;font-size: %1px;color:#666666;border:none;}";
constexpr char kAboutRightsStyle[] = "border:none;font-family:Microsoft YaHei;font-size: %1px;color:#333333;";
// The rules match by object name, so they have no effect unless the button is named "pushBtn".
constexpr char kCheckButtonStyle[] =
    "QPushButton#pushBtn{background-color:#2784FF;border-radius:%1px;border: 0px ;font-family: Microsoft YaHei;"
    "font-size: %2px;color:#FFFFFF;}QPushButton#pushBtn:hover{background-color:#2F9BFF;color:#FFFFFF;}"
    "QPushButton#pushBtn:pressed{background-color:#2089E9;color:#FFFFFF;}";
constexpr char kUpdateMarkStyle[] = "border:none;border-image:url(imageDir:/homemainui/ID_UPDATE.png);";
// Code that announces an update must set the application property under exactly this name, or the
// mark never shows.
constexpr char kAppHaveUpdateProperty[] = "AppHaveUpdate";

// Feedback page
constexpr int kFeedbackWidth = 488;
constexpr int kFeedbackHeight = 470;
constexpr int kFeedbackContentWidth = 472;
// The counter texts in the feedback page spell out 300 themselves, so a new limit has to be
// entered there too.
constexpr int kFeedbackMaxLength = 300;
// As long as kNoticeLifeMs, so the hidden page is kept for the notice's full time.
constexpr int kFeedbackCloseDelayMs = 3000;
constexpr int kFeedbackNoticeDx = 144;
constexpr int kFeedbackNoticeDy = 220;
// Used both to connect the result signal and to trigger the action, so the two always look up the
// same id.
constexpr char kSubmitActionId[] = "ID_SUBMIT";
// A bare QWidget selector also reaches the controls inside the panel, which is why their own
// styles set the border to 0px.
constexpr char kTextPanelStyle[] = "QWidget{background-color:#ffffff;border: 1px solid #D9D9D9;border-radius: %1px;}"
                                   "QWidget:hover{border: 1px solid #1890FF;}";
// %1 is used twice, for the bar and its handle. The page passes 6 and 3 before scaling, so the
// radius is half the width and the handle's ends are round.
constexpr char kScrollAreaStyle[] =
    "QScrollArea{border: 0px;}QScrollBar:vertical{width:%1px;background-color:#ffffff;border:0px;"
    "margin:0px,0px,0px,0px;padding-top:0px;padding-bottom:0px;}"
    "QScrollBar::handle:vertical{width:%1px;background-color:#999999;border-radius:%2px;}";
constexpr char kTextBoxStyle[] = "QTextEdit{border:0px;font-size:%1px;color:#666666;}";
// Seen only until the first text change; setCounter then uses one of the two styles below.
constexpr char kCounterFirstStyle[] = "font-size:%1px;color:#BFBFBF;border: 0px;";
constexpr char kCounterStyle[] = "border:0px;font-size:%1px;color:#cccccc;";
constexpr char kCounterFullStyle[] = "border:0px;font-size:%1px;color:red;";
// %2 sets both the corner radius and the left padding, so they cannot differ without a third
// marker.
constexpr char kContactStyle[] =
    "QLineEdit{border:1px solid #D9D9D9;font-size:%1px;color:#666666;border-radius:%2px;padding-left:%2px;}"
    "QLineEdit::hover{border:1px solid #1890FF;}";
constexpr char kErrorStyle[] = "font-size: %1px;color:red;border:none;";
constexpr char kSubmitStyle[] =
    "QPushButton#submitBtn{background-color:#2784FF;border-radius:%1px;border: 0px ;font-size: %2px;color:#ffffff;}"
    "QPushButton#submitBtn:hover{background-color:#2F9BFF;}QPushButton#submitBtn:pressed{background-color:#2089E9;}";

} // namespace KcMenuPageConstants
