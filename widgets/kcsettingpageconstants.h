/*
 * Gathers the numbers, style templates and key names from which the settings dialog and its video
 * page are built. Sizes hold for scale 1, and the video page multiplies them by its own scale. The
 * %n markers in the styles are filled in by number, so a template and the arg() calls that use it
 * must change together. Several sizes are sums of others, as noted beside them.
 */
#pragma once

// Looks and sizes of the device settings dialog and its video page (design pixels).
namespace KcSettingPageConstants {

// Dialog
constexpr int kDialogWidth = 736;
constexpr int kDialogHeight = 704;
constexpr int kShadowWidth = 8;
constexpr int kCornerRadius = 4;
// Seven steps of 10 take 70 down to 0, which makes eight values, as many as kShadowWidth has
// pixels.
constexpr int kShadowDarkestAlpha = 70;
constexpr int kShadowAlphaStep = 10;
// With the shadow on both sides, 720 + 2 * 8 gives the dialog width of 736, so these three belong
// together.
constexpr int kTitleBarWidth = 720;
constexpr int kTitleBarHeight = 100;
constexpr int kTitleHeight = 32;
constexpr int kTitleLeftMargin = 10;
constexpr int kTitleFontSize = 14;
constexpr int kCloseButtonWidth = 38;
constexpr int kCloseButtonHeight = 32;
constexpr int kTabWidth = 80;
// The sum of a tab's parts: 9 above, a 30 icon, 6 between, a 14 caption and 11 below make 70.
constexpr int kTabHeight = 70;
constexpr int kTabIconSide = 30;
constexpr int kTabCaptionHeight = 14;
constexpr int kTabCaptionFontSize = 12;
constexpr int kTabTopSpacing = 9;
constexpr int kTabMiddleSpacing = 6;
constexpr int kTabBottomSpacing = 11;
constexpr int kContentWidth = 718;
constexpr int kContentHeight = 586;
constexpr int kPageWidth = 720; // two pixels wider than the page stack
constexpr int kPageHeight = 586;

constexpr char kTabIdProperty[] = "ID";
constexpr char kAudioTabId[] = "ID_BUTTON_AUDIO";
constexpr char kVideoTabId[] = "ID_BUTTON_VIDEO";

constexpr char kTitleStyle[] = "border:none;font-size:%1px;font-family: Microsoft YaHei;color:#333333;";
// %1 appears twice, so a single value rounds both lower corners alike.
constexpr char kContentStyle[] =
    "border:none;background:#ffffff;border-bottom-left-radius:%1px;border-bottom-right-radius:%1px;";
// %1 is the picture at rest and %2 the one shown while the button is held down.
constexpr char kTabStyle[] =
    "QPushButton{border:none;border-image:url(%1);}QPushButton:pressed{border:none;border-image:url(%2);}";
// "imageDir:" is a Qt search prefix, not a folder: the pictures load only once the program has
// registered paths for it.
constexpr char kTabSelectedPicture[] = "imageDir:/homemainui/ID_MENU_SETTING_SELECT.png";
constexpr char kTabPressedPicture[] = "imageDir:/homemainui/ID_MENU_SETTING_HOVER.png";
constexpr char kAudioIconSelectedStyle[] = "border:none;border-image:url(imageDir:/homemainui/ID_MENU_SETTING_AUDIO.png)";
constexpr char kVideoIconSelectedStyle[] = "border:none;border-image:url(imageDir:/homemainui/ID_MENU_SETTING_VIDEO.png)";
constexpr char kAudioIconStyle[] = "border:none;border-image:url(imageDir:/homemainui/ID_MENU_SETTING_AUDIO_NOSELECT.png)";
constexpr char kVideoIconStyle[] = "border:none;border-image:url(imageDir:/homemainui/ID_MENU_SETTING_VIDEO_NOSELECT.png)";
constexpr char kTabCaptionSelectedStyle[] =
    "border:none;font-size:%1px;font-family: Microsoft YaHei;color: #333333;text-align: center;";
constexpr char kTabCaptionStyle[] =
    "border:none;font-size:%1px;font-family: Microsoft YaHei;color: #666666;text-align: center;";

// Video page
constexpr int kPreviewWidth = 384;
constexpr int kPreviewHeight = 229;
constexpr int kPageTitleWidth = 80;
constexpr int kPageTitleHeight = 22;
constexpr int kPageTitleFontSize = 16;
constexpr int kCaptionWidth = 60;
constexpr int kCaptionHeight = 22;
constexpr int kListWidth = 358;
constexpr int kRowHeight = 32;
// 308 plus the 50 of the RTSP button is 358, the width of a list, so address rows and list rows
// end at the same place.
constexpr int kAddressWidth = 308;
constexpr int kRtspButtonWidth = 50;
constexpr int kDefaultButtonWidth = 72;
constexpr int kRowGap = 8;
// The caption width 60 plus the row gap 8, which puts an address row directly under its list.
constexpr int kAddressRowIndent = 68;
constexpr int kPageLeftMargin = 102;
constexpr int kPageTopMargin = 15;

// Must equal the name after # in kListStyle, or the style would not apply to the lists;
// kDefaultButtonName is tied to the two default-button styles in the same way.
constexpr char kListName[] = "comb";
constexpr char kDefaultButtonName[] = "pushBtn";
constexpr char kComboDownPicture[] = "imageDir:/homemainui/ID_MENU_SETTING_COMBOX_DOWN.png";
constexpr char kComboUpPicture[] = "imageDir:/homemainui/ID_MENU_SETTING_COMBOX_UP.png";

constexpr char kPageTitleStyle[] = "font-family:Microsoft YaHei;font-size: %1px;color:#333333;border:none;";
constexpr char kPreviewStyle[] = "border-radius:0px;";
// The markers are %1 font size, %2 corner radius and bottom margin, %3 side padding, %4 and %5
// arrow width and height, %6 arrow padding, %7 item height, %8 border width and %9 the arrow
// picture.
constexpr char kListStyle[] =
    "QComboBox#comb{font-family:Microsoft YaHei;background:white;outline: 0px;font-size:%1px;color:#666666;"
    "border:%8px solid #D9D9D9;border-radius:%2px;padding-left:%3px;padding-right:%3px;margin-top:0px;"
    "margin-bottom:%2px;}QComboBox#comb:hover{border:%8px solid #1890FF;}QComboBox#comb:disabled{border:%8px "
    "solid #dfdfdf;background: #ffffff;color:#dfdfdf;}QComboBox#comb:drop-down{subcontrol-origin: "
    "padding;subcontrol-position:right center;width:%4px;height:%5px;padding-right:%6px;border:0px;}"
    "QComboBox#comb:down-arrow{border-image: url(%9);subcontrol-position:right center;width:%4px;height:%5px;}"
    "QComboBox#comb QAbstractItemView{font-size:%1px;border:%8px solid #DDDFE5;}QComboBox#comb "
    "QAbstractItemView::item{height:%7px;}";
// The markers do not stand in numeric order: %1 is the border, %2 the item height and %3 the left
// padding.
constexpr char kPopupStyle[] =
    "QListView{outline: 0px;border:%1px solid #DDDFE5;}QListView::item{padding-left:%3px;height:%2px;"
    "border-bottom:0px;background-color:#ffffff;}QListView::item:selected{background-color:#E2F8FF;color:#666666;}"
    "QListView::item:hover{background-color:#E2F8FF;color:#666666;}";
// Only the left corners are rounded, because the RTSP button joins on the right. The border stays
// at 1 pixel at every scale.
constexpr char kAddressStyle[] =
    "QLineEdit{border:1px solid #D9D9D9;padding-left:%1px;background:#ffffff;border-top-left-radius:%1px;"
    "border-bottom-left-radius:%1px;border-top-right-radius:0px;border-bottom-right-radius:0px;}"
    "QLineEdit:hover{border:1px solid #1890FF;}";
constexpr char kCaptionStyle[] = "QLabel{font-family:Microsoft YaHei;font-size: %1px;color:#333333;border:none;}";
constexpr char kSetDefaultStyle[] =
    "QPushButton#pushBtn{background-color:#FFFFFF;border: 1px solid #2784FF;border-radius: %1px;font-family: "
    "Microsoft YaHei;font-size: %2px;color:#2784FF;text-align: center;}QPushButton#pushBtn:hover{"
    "background-color:#2F9BFF;color:#FFFFFF;}QPushButton#pushBtn:pressed{background-color:#2089E9;color:#FFFFFF;}";
// Has no hover or pressed rule, so the button of the current default does not react visibly to the
// mouse.
constexpr char kCurrentDefaultStyle[] =
    "QPushButton#pushBtn{background-color:#F5F5F5;border: 1px solid #D9D9D9;border-radius: %1px;font-family: "
    "Microsoft YaHei;font-size: %2px;color:#B7B7B7;text-align: center;}";
// The padding sets the picture's size: at scale 1 the values 16 and 9 with the 1-pixel border
// leave 50 - 34 = 16 by 32 - 20 = 12 pixels.
constexpr char kRtspButtonStyle[] =
    "QPushButton{background-color:#FFFFFF;border: 1px solid #D9D9D9;border-top-left-radius :0px;"
    "border-bottom-left-radius :0px;border-top-right-radius:%1px;border-bottom-right-radius:%1px;"
    "image:url(imageDir:/ID_RTSP_BUTTON.png);padding-left:%2px;padding-right:%2px;padding-top:%3px;"
    "padding-bottom:%3px;}QPushButton:hover{border:1px solid #1890FF;}";

// Stored choices and the video property.
constexpr char kVideoPropertyKey[] = "ID_VIDEO_PROPERTY";
constexpr char kScenarioIdProperty[] = "ID";

// Switch command keys and source types.
constexpr char kVideoSource[] = "videoSource";
constexpr char kIsDefault[] = "isDefault";
constexpr char kVideoSourceType[] = "videoSourceType";
constexpr char kSourceInfo[] = "sourceInfo";
// These numbers are sent unchanged in the switch command, so they must agree with what its
// receiver expects.
constexpr int kTypeCamera = 0;
constexpr int kTypeRtsp = 1;
constexpr int kTypeBooth = 3;

} // namespace KcSettingPageConstants
