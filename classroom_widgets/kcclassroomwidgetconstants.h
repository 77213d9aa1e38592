/*
 * Gathers the numbers, style sheet templates, picture paths and record keys that the classroom
 * widgets share, so that a layout change is made in one place. Sizes are unscaled; the class timer
 * and the listener tool bar pass theirs through px() with their own scale before use. Templates
 * are filled with QString::arg, which replaces the lowest-numbered place marker first, so the
 * order of the arg calls must follow the numbering. Being constexpr at namespace scope, the
 * constants have internal linkage and can be included by several sources.
 */
#pragma once

// Pictures, sizes (design pixels) and styles of the teaching screens' small widgets.
namespace KcClassroomWidgetConstants {

// Application property that marks a touch board: no hover looks there.
constexpr char kRunScreenProperty[] = "isRunScreen";
// Dynamic property naming a button for the shared click slot.
constexpr char kIdProperty[] = "ID";

// Hand-up bar
constexpr char kRightBarPicture[] = "imageDir:/ID_RIGHT_BAR.png";
// The selector matches by object name, so the styled widget must be called exactly "backwidget";
// under another name the picture is not drawn.
constexpr char kRightBarStyle[] = "QWidget#backwidget{ border-image: url(%0);}";
// Takes the corner radius as %0 and then the font size as %1, so the radius must be the first arg
// call.
constexpr char kRightBarBadgeStyle[] = "border:1px solid rgba(245, 34, 45,229); border-radius:%0; "
                                       "background-color:rgba(245, 34, 45,229); font-size:%1px;color:#ffffff";
constexpr int kRightBarBackWidth = 52;
constexpr int kRightBarBackHeight = 100;
constexpr int kRightBarEdgeMargin = 18;
constexpr int kRightBarTopMargin = 12;
constexpr int kRightBarBottomSpace = 192; // the bar's top stays this far above the screen bottom
// Equals the bar's width plus the edge margin, 52 + 18. On a screen 1920 wide at scale 1 the bar
// starts at 1850 and ends at 1902, which leaves the 18 margin. Change the three together.
constexpr int kRightBarRightX = 70;       // the bar's x at the right edge: screen width minus this
constexpr int kRightBarFlick = 100;       // horizontal release distance that flicks to an edge
constexpr char kRightBarLeft[] = "LEFT";
constexpr char kRightBarRight[] = "RIGHT";

// Classroom tool button and the listener tool bar
constexpr int kToolButtonWidth = 32;
// The sum of the icon size and the caption height below, 32 + 14 = 46.
constexpr int kToolButtonHeight = 46;
constexpr int kToolIconSize = 32;
constexpr int kToolTextHeight = 14;
constexpr int kToolSpacing = 4;
constexpr int kToolFontSize = 12;
constexpr int kToolDragThreshold = 10; // a press that moves further than this drags
// Positions in a button's picture list, so a list is written in this order. The listener tool bar
// gives its hand-up button three pictures but its exit and adjust buttons two, which have no entry
// 2.
constexpr int kPictureNormal = 0;
constexpr int kPictureHover = 1;    // also pressed
constexpr int kPictureDisabled = 2; // also selected
constexpr char kToolIconStyle[] = "border:none";
constexpr char kToolTextStyle[] = "border:none;font-size:%0px;color:#666666";
// The grey and the blue caption differ only in colour, so switching between them does not shift
// the text.
constexpr char kCaptionGrey[] = "background-color:transparent;border:none;font-size:%0px;color:#666666";
constexpr char kCaptionBlue[] = "background-color:transparent;border:none;font-size:%0px;color:#2798FC";

// Must hold three 32-wide buttons, two gaps of 32 and both side margins of 16: 96 + 64 + 32 = 192,
// which leaves 16 to spare. A fourth button would not fit.
constexpr int kToolBarWidth = 208;
// Exactly the top margin, one button and the bottom margin: 10 + 46 + 8 = 64.
constexpr int kToolBarHeight = 64;
constexpr int kToolBarMarginLeft = 16;
constexpr int kToolBarMarginTop = 10;
constexpr int kToolBarMarginRight = 16;
constexpr int kToolBarMarginBottom = 8;
constexpr int kToolBarSpacing = 32;
// Milliseconds, handed to the tool bar's hide timer as they are and not scaled: 15 seconds.
constexpr int kToolBarHideMs = 15000;
constexpr char kToolBarStyle[] =
    "QWidget#backWidget{background-color:rgb(255,255,255,204); border:1px solid lightgray; border-radius:4px}";
// The "imageDir:" prefix is a Qt search path, which has to be registered with QDir before a
// picture with such a path is loaded.
constexpr char kHandNormal[] = "imageDir:/toolbar/ID_TOOLBAR_HAND_NORMAL.png";
constexpr char kHandHover[] = "imageDir:/toolbar/ID_TOOLBAR_HAND_HOVER.png";
constexpr char kHandDisable[] = "imageDir:/toolbar/ID_TOOLBAR_HAND_DISABLE.png";
constexpr char kHandSelect[] = "imageDir:/toolbar/ID_TOOLBAR_HAND_SELECT.png";
constexpr char kExitNormal[] = "imageDir:/toolbar/ID_TOOLBAR_EXIT_NORMAL.png";
constexpr char kExitPress[] = "imageDir:/toolbar/ID_TOOLBAR_EXIT_PRESS.png";
constexpr char kAdjustNormal[] = "imageDir:/toolbar/ID_TOOLBAR_ADJUST_NORMAL.png";
constexpr char kAdjustPress[] = "imageDir:/toolbar/ID_TOOLBAR_ADJUST_PRESS.png";

// Listener video tile
constexpr int kTileWidth = 640;
constexpr int kTileHeight = 360;
constexpr int kTileMinWidth = 320;
constexpr int kTileMinHeight = 24;
constexpr int kTileVideoMargin = 2;
constexpr int kTileRowMargin = 6;
constexpr int kTileRound = 4;
constexpr int kTileAudioSize = 26;
constexpr int kTileButtonSize = 24;
constexpr int kTileFontSize = 14;
constexpr int kTileSchoolElide = 196;
constexpr int kTileCardWidth = 260;
constexpr int kTileCardHeight = 24;
constexpr char kTileStyle[] =
    "QWidget#backWidget{background-color:#FFFFFF;border:1px solid rgba(0,0,0,0.1);border-radius:4px}";
constexpr char kTileRoundStyle[] = "background-color:rgba(0,0,0,0.3);border-radius: %1px;";
// One arg call replaces every occurrence of its marker: %1 sets the corner radius and both side
// paddings, %2 the font size and the line height.
constexpr char kTileSchoolStyle[] =
    "QPushButton#videoWidgetUserInfoBtn{background:rgba(0,0,0,0.3);border-radius: %1px;border:none;"
    "font-family: Microsoft YaHei;font-size: %2px;color: #FFFFFF;line-height: %2px;padding-left: %1px;"
    "padding-right:%1px;}";
// The object name has to be spelled as it is here, letter for letter, for the rule to apply.
constexpr char kTileCardStyle[] = "QWidget#userInfoWiget{background-color: #474747;}";
constexpr char kAudioClosed[] = "imageDir:/ID_AUDIO_CLOSED.png";
constexpr char kAudioOpened[] = "imageDir:/ID_AUDIO_OPENED.png";
constexpr char kListenerMin[] = "imageDir:/ID_LISTENER_MIN.png";
constexpr char kListenerRestore[] = "imageDir:/ID_LISTENER_RESTORE.png";
constexpr char kSchoolLogo[] = "imageDir:/thumbnail/ID_SCHOOL_LOG.png";
constexpr char kSwapButtonId[] = "ID_SWAP_BUTTON";
constexpr char kMinButtonId[] = "ID_MIN_BUTTON";
constexpr char kSchoolButtonId[] = "ID_SCHOOL_BUTTON";
constexpr char kRestoreButtonId[] = "ID_RESTORE_BUTTON";

// User card
constexpr int kCardImageSize = 24;
constexpr int kCardLabelHeight = 20;
constexpr int kCardFontSize = 14;
constexpr int kCardLeftMargin = 4;
constexpr int kCardNameSpacing = 11;
constexpr int kCardNameElide = 98;
constexpr int kCardBigImageWidth = 40;
constexpr int kCardBigImageHeight = 60;
constexpr int kCardBigLabelHeight = 60;
constexpr int kCardBigFontSize = 26;
constexpr char kCardStyle[] = "QWidget#backWidget{background:rgba(0,0,0,0.3);}";
constexpr char kCardNameStyle[] = "QLabel#labelName{font-family: Microsoft YaHei;font-size: %1px;color: #FFFFFF;}";
constexpr char kCardPhoneStyle[] =
    "QLabel#labelPhone{font-family: Microsoft YaHei;font-size: %1px;color: rgba(255,255,255,0.60);}";
constexpr char kUserImage[] = "imageDir:/ID_USER_IMAGE.png";
constexpr char kUserBigImage[] = "imageDir:/ID_USER_BIG_IMAGE.png";

// Class timer
constexpr int kTimerWidth = 200;
constexpr int kTimerHeight = 60;
constexpr int kTimerFontSize = 32;
// The picture goes in first as %0 and the font size second as %1; KcCountTimerWgt chains its arg
// calls in that order.
constexpr char kTimerStyle[] = "QPushButton{color: #FFFFFF; border:none; border-image: url(%0);font-size:%1px}";
constexpr char kTimerPicture[] = "imageDir:/ID_CLASS_COUNT_TIMER.png";

// List button
constexpr char kListBadgeStyle[] = "border:1px solid rgba(245, 34, 45,229);border-radius:%0; "
                                   "background-color:rgba(245, 34, 45,229); font-size:%1px;color:#ffffff";
// Half the badge height below, 16 / 2 = 8, which rounds the ends fully. Change both together.
constexpr int kListBadgeRadius = 8;
constexpr int kListBadgeFontSize = 10;
constexpr int kListBadgeHeight = 16;
constexpr int kListBadgeY = 5;

// Course headers
constexpr char kSpeakLogo[] = "imageDir:/thumbnail/ID_SPEAK_THUMB_LOGO.png";
constexpr char kSpeakTitle[] = "imageDir:/thumbnail/ID_SPEAKER_THUMB_TITLE_1.png";
constexpr char kSpeakFix[] = "imageDir:/thumbnail/ID_SPEAK_THUMB_FIX.png";
constexpr char kSpeakUnfix[] = "imageDir:/thumbnail/ID_SPEAK_THUMB_UNFIX.png";
constexpr char kFixButtonStyle[] = "QPushButton#fixBtn{ border-image: url(%0);}";
constexpr char kHeaderLabelStyle[] =
    "QLabel{font-family:Microsoft YaHei;font-size: %1px;color:rgb(255,255,255,205);border:none;}";
constexpr int kHeaderFontSize = 14;
constexpr int kSwitchVideoMs = 2000;
constexpr char kCourseBackPicture[] = "imageDir:/ID_COURSE_INFO_BACK.png";
// KcCourseInfoWidget names its back widget "backwidget" to match this selector.
constexpr char kCourseBackStyle[] = "QWidget#backwidget{border-image: url(%0);}";
constexpr char kCourseNumberKey[] = "sc_course_number";

// Keys of a user's record
constexpr char kSchoolKey[] = "defaultSchoolName";
constexpr char kRoomKey[] = "defaultClassRoomName";
constexpr char kRealNameKey[] = "realname";
constexpr char kMobileKey[] = "mobile";

} // namespace KcClassroomWidgetConstants
