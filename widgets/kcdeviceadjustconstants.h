/*
 * Collects compile-time numbers, style-sheet templates, picture paths and string keys; nothing
 * here runs. The templates take their values through numbered markers, which QString::arg() fills
 * lowest number first, whatever their order in the text, and one value fills every place with that
 * number. A style with a '#' selector works only on a widget whose object name is the one in the
 * selector, so the style and its name constant change together.
 */
#pragma once

// Looks, pictures, ids and settings keys of the device-adjust panel, its volume slider and level
// meter, and the audio settings page.
namespace KcDeviceAdjustConstants {

// Shared by the panel and the audio page: %1 groove height, %2 border and radius, %3 handle
// width, %4 handle margin, %5 handle radius.
constexpr char kSliderStyle[] =
    "QSlider#slider::groove:horizontal{height: %1px;border-radius: %2px;padding-left:0px;padding-right:0px;}"
    "QSlider#slider::handle:horizontal{border: %2px solid #91D5FF;width: %3px;background: #ffffff;"
    "margin: %4px px %4px px;border-radius: %5px;}"
    "QSlider#slider::sub-page:horizontal{background: #91D5FF;height: %1px;border-radius: %2px;}"
    "QSlider#slider::add-page:horizontal{background: #E4E5EB;height: %1px;border-radius: %2px;}";
constexpr int kSliderGroove = 4;
constexpr int kSliderRadius = 2;
// With its border of 2 on both sides the handle is 12 + 2 + 2 = 16 wide, twice the handle radius
// of 8, so these values depend on each other.
constexpr int kSliderHandle = 12;
constexpr int kSliderHandleMargin = -6;
constexpr int kSliderHandleRadius = 8;
constexpr char kSliderName[] = "slider";
// Both kPanelCheckStyle and kAudioCheckStyle select by this name.
constexpr char kCheckBoxName[] = "checkBtn";
constexpr char kIdProperty[] = "ID";

// Level meter
constexpr int kMeterBars = 19;
constexpr int kMeterBarStep = 28;
constexpr int kMeterBarWidth = 4;
constexpr int kMeterBarHeight = 18;
constexpr double kMeterRadiusX = 8;
constexpr double kMeterRadiusY = 3;
constexpr int kMeterPixelsPerLevel = 4;

// Volume slider: the handle's press area reaches this far beyond the handle on each side.
constexpr int kSliderHandleSlack = 5;

// Panel
constexpr int kPanelWidth = 400;
constexpr int kPanelSpeakerHeight = 341;
constexpr int kPanelListenerHeight = 179;
constexpr int kPanelNoQualityHeight = 251;
constexpr int kPanelShadowWidth = 4;
constexpr int kPanelShadowAlpha = 38;
constexpr int kPanelShadowAlphaStep = 5;
constexpr int kSwitchSize = 112;
constexpr int kMuteButtonSize = 24;
constexpr int kPanelSliderWidth = 160;
constexpr int kPanelSliderHeight = 30;
constexpr int kCaptionWidth = 56;
constexpr int kRowHeight = 22;
constexpr int kQuestionSize = 12;
constexpr int kPanelFontSize = 14;
constexpr double kHelpOffsetX = 12;
constexpr double kHelpOffsetY = 3;

constexpr char kLabelStyle[] = "QLabel{font-size:%1px;font-family:Microsoft YaHei;color:#333333;}";
// %1 is the height, %2 the spacing, %3 both sides of the indicator and %4 the font size. The
// checked rule follows the hover rule with equal weight, so a checked box keeps its checked
// picture under the mouse.
constexpr char kPanelCheckStyle[] =
    "QCheckBox#checkBtn{height: %1px;spacing: %2px;font-family:Microsoft YaHei;font-size:%4px;color:#333333;}"
    "QCheckBox#checkBtn::indicator{width:%3px;height:%3px;image: url(imageDir:/homemainui/ID_RADIO_NORMAL.png);}"
    "QCheckBox#checkBtn::indicator:hover{image: url(imageDir:/homemainui/ID_RADIO_HOVER.png);}"
    "QCheckBox#checkBtn::indicator:checked{image: url(imageDir:/homemainui/ID_RADIO__PRESSED.png);}";
constexpr char kQuestionStyle[] =
    "QPushButton#questionBtn{border:0px;border-radius:%1px;image: url(imageDir:/homemainui/ID_TOOLTIP_NORMAL.png);"
    "image-position: center center;}"
    "QPushButton#questionBtn:hover{image:url(imageDir:/homemainui/ID_TOOLTIP_HOVER.png);}";
constexpr char kSeparatorStyle[] = "QFrame{margin-left:%1px;margin-right:%1px;background-color:#ededed;}";
// %1 is the resting picture and %2 the one for both hover and press, so a switch that changes
// state needs the style filled again with the other pair of pictures.
constexpr char kSwitchStyle[] =
    "QPushButton{background-color:transparent;border-image:url(%1);}QPushButton:hover{border-image:url(%2);}"
    "QPushButton:pressed{border-image:url(%2);}";
constexpr char kMuteStyle[] = "background-color:transparent;border-image:url(%1);";

// imageDir is a Qt search prefix: these paths resolve only once it has been registered with QDir.
constexpr char kVideoOpen[] = "imageDir:/adjustwidget/ID_VIDEO_OPEN.png";
constexpr char kVideoHoverOpen[] = "imageDir:/adjustwidget/ID_VIDEO_HOVER_OPEN.png";
constexpr char kVideoClose[] = "imageDir:/adjustwidget/ID_VIDEO_CLOSE.png";
constexpr char kVideoHoverClose[] = "imageDir:/adjustwidget/ID_VIDEO_HOVER_CLOSE.png";
constexpr char kAudioOpen[] = "imageDir:/adjustwidget/ID_AUDIO_OPEN.png";
constexpr char kAudioHoverOpen[] = "imageDir:/adjustwidget/ID_AUDIO_HOVER_OPEN.png";
constexpr char kAudioClose[] = "imageDir:/adjustwidget/ID_AUDIO_CLOSE.png";
constexpr char kAudioHoverClose[] = "imageDir:/adjustwidget/ID_AUDIO_HOVER_CLOSE.png";
constexpr char kVoiceOpen[] = "imageDir:/adjustwidget/ID_VOICE_OPEN.png";
constexpr char kVoiceClose[] = "imageDir:/adjustwidget/ID_VOICE_CLOSE.png";

// Control ids (property "ID")
constexpr char kIdCamera[] = "ID_CLOSE_CAMERA";
constexpr char kIdMicrophone[] = "ID_CLOSE_SPEAKER";
constexpr char kIdMute[] = "ID_MUTE";
// This id begins with the whole text of kIdStandard, so ids must be compared in full; a prefix
// test would confuse the two.
constexpr char kIdQuestion[] = "ID_VIDEO_SDBtn";
constexpr char kIdStandard[] = "ID_VIDEO_SD";
constexpr char kIdHigh[] = "ID_VIDEO_HD";
constexpr char kMuteName[] = "audioSwitchBtn";
constexpr char kQuestionName[] = "questionBtn";

// Application properties and the quality key
constexpr char kVisualizerRunning[] = "VisualizerRunning";
constexpr char kLocalVideoMute[] = "isLocalVideoMute";
constexpr char kIsHD[] = "isHD";

// Audio page
constexpr char kAudioProperty[] = "ID_AUDOI_PROPERTY";
constexpr char kAudioSpeakerKey[] = "audioSpeaker";
constexpr char kAudioMicrophoneKey[] = "audioMicrophone";
constexpr char kAutoAdjustKey[] = "autoAdjustVoice";
constexpr char kSpeakerScene[] = "SPEAKER";
constexpr char kMicroScene[] = "MICRO";
constexpr char kAutoAdjustId[] = "ID_ADJUST_VOLUMN";
constexpr char kComboName[] = "comb";
constexpr char kTestButtonName[] = "pushBtn";
// The prefix has no colon and the file name starts with a slash, so a path in the form of the
// picture paths needs a colon between them: audioDir:/test.mp3.
constexpr char kAudioSearchPrefix[] = "audioDir";
constexpr char kTestFileName[] = "/test.mp3";
constexpr int kMeasureIntervalMs = 200;
constexpr int kMeasureSmooth = 3;

// %1 is the font size, %2 the corner radius and bottom margin, %3 the side padding, %4 and %5 the
// width and height of the drop-down and its arrow, %6 the drop-down's right padding, %7 the item
// height, %8 the border width and %9 the arrow picture. Flipping the arrow therefore means filling
// and setting the whole style again.
constexpr char kListStyle[] =
    "QComboBox#comb{background:white;font-family:Microsoft YaHei;outline: 0px;font-size:%1px;color:#666666;"
    "border:%8px solid #D9D9D9;border-radius:%2px;padding-left:%3px;padding-right:%3px;margin-top:0px;"
    "margin-bottom:%2px;}"
    "QComboBox#comb:hover{border:%8px solid #1890FF;}"
    "QComboBox#comb:disabled{border:%8px solid #dfdfdf;background: #ffffff;color:#dfdfdf;}"
    "QComboBox#comb:drop-down{subcontrol-origin: padding;subcontrol-position:right center;width:%4px;height:%5px;"
    "padding-right:%6px;border:0px;}"
    "QComboBox#comb:down-arrow{border-image: url(%9);subcontrol-position:right center;width:%4px;height:%5px;}"
    "QComboBox#comb QAbstractItemView{font-size:%1px;border:%8px solid #DDDFE5;}"
    "QComboBox#comb QAbstractItemView::item{height:%7px;}";
// %1 is the border width, %2 the item height and %3 the left padding, although %3 comes before %2
// in the text.
constexpr char kPopupStyle[] =
    "QListView{outline: 0px;font-family:Microsoft YaHei;border:%1px solid #D9D9D9;}"
    "QListView::item{padding-left:%3px;height:%2px;border-bottom:0px;background-color:#ffffff;}"
    "QListView::item:selected{background-color:#E2F8FF;color:#666666;}"
    "QListView::item:hover{background-color:#E2F8FF;color:#666666;}";
// %1 is the radius and %2 the font size; the border is a literal 1px and does not scale. The
// pressed rule stands last because a pressed button is usually hovered too, and the later rule
// wins.
constexpr char kTestButtonStyle[] =
    "QPushButton#pushBtn{border-radius:%1px;font-family:Microsoft YaHei;border:1px solid #2784FF;"
    "background-color:#ffffff;font-size:%2px;color:#2784FF;}"
    "QPushButton#pushBtn:hover{background-color:#2F9BFF;color:#ffffff}"
    "QPushButton#pushBtn:pressed{background-color:#2089E9;color:#ffffff;}";
// %3 serves as both font size and indicator side, so this template takes three values where
// kPanelCheckStyle takes four.
constexpr char kAudioCheckStyle[] =
    "QCheckBox#checkBtn{height: %1px;spacing: %2px;font-family:Microsoft YaHei;font-size:%3px;color:#666666;}"
    "QCheckBox#checkBtn::indicator{width:%3px;height:%3px;image: url(imageDir:/homemainui/ID_CHECK_NORMAL.png);}"
    "QCheckBox#checkBtn::indicator:hover{image: url(imageDir:/homemainui/ID_CHECK_HOVER.png);}"
    "QCheckBox#checkBtn::indicator:checked{image: url(imageDir:/homemainui/ID_CHECK_PRESSED.png);}";
// Differs from kLabelStyle only in switching the border off.
constexpr char kCaptionStyle[] = "QLabel{font-family:Microsoft YaHei;font-size: %1px;color:#333333;border:none;}";
// Either arrow picture can fill %9 of kListStyle.
constexpr char kArrowDown[] = "imageDir:/homemainui/ID_MENU_SETTING_COMBOX_DOWN.png";
constexpr char kArrowUp[] = "imageDir:/homemainui/ID_MENU_SETTING_COMBOX_UP.png";

} // namespace KcDeviceAdjustConstants
