/*
 * Gathers the numbers, style sheets and string ids that the home screen's widgets are built from,
 * so that layout and lookups agree on one value. Font sizes are filled into the sheets through %1
 * after scaling, while pixel values written out in a sheet stay as they are at every scale.
 * Several values depend on each other or on object names, and have to be changed together.
 */
#pragma once

// Sizes, looks and ids of the home window's title bar, drop-down menu and click-catching mask.
// Sizes are design pixels, multiplied by the scale factor and truncated.
namespace KcHomeWindowConstants {

// Button ids carried in the dynamic property "ID"; one click slot dispatches on them.
constexpr char kIdProperty[] = "ID";
// The title bar uses its ids both as object name and as dispatch key, so two buttons must not
// share one.
constexpr char kButtonMenu[] = "ID_BUTTON_MENU";
constexpr char kButtonMin[] = "ID_BUTTON_MIN";
constexpr char kButtonClose[] = "ID_BUTTON_CLOSE";
constexpr char kButtonCheckUpdate[] = "ID_BUTTON_CHECKUPDATE";
constexpr char kMenuSetting[] = "ID_SETTING_BUTTON";
constexpr char kMenuFeedback[] = "ID_FEED_BACK_BUTTON";
constexpr char kMenuDownApp[] = "ID_DOWN_APP_BUTTON";
constexpr char kMenuAbout[] = "ID_ABOUT_BUTTON";
constexpr char kMenuExit[] = "ID_EXIT_BUTTON";

// Application properties read by these widgets.
constexpr char kPropTouchBoard[] = "isRunScreen";
// When this property is unset the title bar reads it as false and keeps its update badge hidden.
constexpr char kPropHaveUpdate[] = "AppHaveUpdate";
constexpr char kPropSchoolName[] = "defaultSchoolName";
constexpr char kPropClassRoomName[] = "defaultClassRoomName";

// Title bar
constexpr int kTitleWidth = 1024;
// Equal to kTitleButtonSide, so the square buttons fill the bar from top to bottom.
constexpr int kTitleHeight = 60;
// With no selector the rule also reaches child widgets, unless their own sheets override it.
constexpr char kTitleBackStyle[] = "background:#F5F6F7";
constexpr int kTitleLeftMargin = 16;
constexpr int kLogoWidth = 36;
constexpr int kLogoHeight = 28;
constexpr char kLogoStyle[] = "border:none;border-image: url(imageDir:/homemainui/ID_HOME_WIDGET_LOG.png);";
constexpr int kTitleGap = 8;
constexpr int kTitleTextWidth = 96;
constexpr int kTitleTextHeight = 20;
constexpr int kTitleFontSize = 15;
constexpr char kTitleTextStyle[] =
    "border:none;font-size:%1px;font-family: Microsoft YaHei;color:#2784FF;text-align:center;";
constexpr int kBadgeWidth = 72;
constexpr int kBadgeHeight = 20;
constexpr int kBadgeFontSize = 12;
// The radius of 10 is half of kBadgeHeight, which gives fully round ends at scale 1. It is fixed
// in the sheet and does not grow with the badge.
constexpr char kBadgeStyle[] = "border-radius:10px;background:#FF5F66;font-family: Microsoft YaHei;"
                               "font-size:%1px;color:#ffffff;text-align:center;";
constexpr int kTitleButtonSide = 60;
// The prefix is resolved through Qt's search paths, so "imageDir" has to be registered there
// before a picture can be found.
constexpr char kImageDir[] = "imageDir:/homemainui/";
// Base names without an ending: the title bar appends "_NORMAL.png" or "_HOVER.png", and both
// pictures must exist for each name.
constexpr char kMenuImage[] = "ID_HOME_WIDGET_MENU";
constexpr char kMinImage[] = "ID_HOME_WIDGET_MINBTN";
constexpr char kCloseImage[] = "ID_HOME_WIDGET_CLOSEBTN";

// Drop-down menu
constexpr int kMenuWidth = 188;
constexpr int kMenuHeight = 303;
// The selector matches the object name "backWidget", which keeps the border off the child widgets.
// Under another object name the sheet has no effect.
constexpr char kMenuBackStyle[] =
    "QWidget#backWidget{background:#FFFFFF;border:1px solid rgba(0,0,0,0.1);border-radius:4px}";
constexpr int kHeaderHeight = 121;
// Applies only to a widget whose object name is "frame".
constexpr char kHeaderStyle[] = "QWidget#frame{border-image:url(imageDir:/homemainui/ID_MENU_CLASS_INFO.png);}";
constexpr int kHeaderGap = 5;
constexpr int kSettingSide = 30;
constexpr char kSettingStyle[] = "QPushButton{border:none;border-image:url(imageDir:/homemainui/ID_MENU_SET_BUTTON.png);}"
                                 "QPushButton:hover{border-image:url(imageDir:/homemainui/ID_MENU_SET_BUTTON_HOVER.png);}"
                                 "QPushButton:pressed{border-image:url(imageDir:/homemainui/ID_MENU_SET_BUTTON_HOVER.png);}";
constexpr int kNameHeight = 20;
constexpr int kNameFontSize = 16;
// Leaves 23 of the menu's 188 design pixels free beside a shortened name.
constexpr int kNameElideWidth = 165;
constexpr char kNameStyle[] = "border:none;font-family:Microsoft YaHei;font-size: %1px;color: #2784FF;"
                              "font-weight: bold;text-align: center;";
constexpr int kUnderlineWidth = 14;
constexpr int kUnderlineHeight = 2;
// The line is 2px at every scale, while kUnderlineHeight is a design size: at a scale of 0.9 it
// truncates to 1.
constexpr char kUnderlineStyle[] = "border:none; border-bottom:2px solid #2784FF";
constexpr int kHeaderBottomGap = 12;
constexpr int kEntryHeight = 44;
constexpr char kEntryStyle[] = "QPushButton{border:none;background:#FFFFFF;}QPushButton:hover{background:#F5F6F7;}"
                               "QPushButton:pressed{background:#F5F6F7;}";
// Twice this margin plus the 20 of kEntryTextHeight or kEntryIconSide makes the 44 of
// kEntryHeight; change them together.
constexpr int kEntryVMargin = 12;
constexpr int kEntryIconGap = 27;
constexpr int kEntryIconSide = 20;
constexpr int kEntryTextGap = 12;
constexpr int kEntryTextHeight = 20;
constexpr int kEntryFontSize = 14;
constexpr char kEntryTextStyle[] = "font-family:Microsoft YaHei;font-size: %1px;color: #666666;";
constexpr int kShortSeparatorWidth = 110;
constexpr int kShortSeparatorMargin = 60;
// 40 less than kMenuWidth, which is 20 on each side when centred.
constexpr int kLongSeparatorWidth = 148;
constexpr char kSeparatorStyle[] = "border:none;background:rgba(0,0,0,0.1)";
constexpr int kMenuBottomGap = 7;
constexpr int kUpdateDotSide = 8;
constexpr int kUpdateDotTop = 12;
constexpr char kUpdateDotStyle[] = "border:none;border-image:url(imageDir:/homemainui/ID_UPDATE.png);";

// Mask: near invisible where a compositing manager honours it.
constexpr double kMaskOpacity = 0.01;


// Home window
constexpr char kPropScale[] = "scalefactor";
// The same as kTitleWidth, so the bar spans the window; a change to one needs the other.
constexpr int kHomeWidth = 1024;
constexpr int kHomeHeight = 728;
constexpr int kHomeBorder = 1;
// Here %1 takes the border width, not a font size, and the rule again depends on the object name
// "backWidget".
constexpr char kHomeBackStyle[] = "QWidget#backWidget{border:%1px solid rgba(0,0,0,0.2);}";
constexpr int kBindWindowDelayMs = 200;
constexpr int kKickOffDelayMs = 1000;
constexpr int kHomePageDelayMs = 500;
// Way-back values handed over at check-in.
constexpr char kKeyKickoff[] = "kickoff";
// These keys are looked up in a JSON object, so their spelling must match what the sender writes.
constexpr char kKeyClassOver[] = "isSpeakerClassOver";
constexpr char kKeyCourseId[] = "sc_id";
// Wider desktops get a notice once per run.
constexpr int kWideScreenWidth = 1920;
constexpr int kWideNoticeWidth = 348;
constexpr int kWideNoticeHeight = 200;
constexpr int kQuestionWidth = 280;
constexpr int kQuestionHeight = 180;
constexpr char kQuestionIcon[] = "imageDir:/ID_QUESTION.png";
constexpr int kShareWidth = 440;
constexpr int kShareHeight = 300;
// Placement relative to the title bar's buttons' top-right corners.
constexpr int kMenuOffsetX = 124;
// Equals the title bar's height: the distance from the top of a title button to the bar's lower
// edge.
constexpr int kMenuOffsetY = 60;
constexpr int kNoticeOffsetX = 144;
constexpr int kNoticeOffsetY = 20;
constexpr int kNoticeIconSide = 28;
constexpr char kUpdateNoticeIcon[] = "imageDir:/homemainui/ID_MENU_UPDATE.png";
// Programs of this classroom that the quit path ends; the updater first.
constexpr char kUpdaterImage[] = "VaroSoftwareUpdate.exe";
// A program ended through KcClassroomPrograms::end() receives SIGKILL and gets no chance to save
// or clean up.
constexpr char kCanvasImage[] = "VaronCanvas.exe";
constexpr char kMainImage[] = "VaronClass.exe";
// Starts with a slash so that it can be appended to a directory path that has none at its end.
constexpr char kVersionFile[] = "/version.ini";
constexpr int kLoginKickedOff = 2;
constexpr int kNetworkErrorCode = 2;

} // namespace KcHomeWindowConstants
