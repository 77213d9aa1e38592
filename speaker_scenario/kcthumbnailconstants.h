/*
 * Gathers the fixed texts and numbers that the speaker widgets share, so that a change here
 * reaches each widget that uses them. Sizes are design pixels, which KcThumbnail passes through
 * px() with the scale factor. Many styles are templates with numbered placeholders, filled in by
 * the widget that sets them. A style that names an object takes effect only on a widget with
 * exactly that object name.
 */
#pragma once

// Ids, pictures, sizes (design pixels) and styles of the control panel, its video tiles, the
// interaction window and their video-source pop-ups.
namespace KcThumbnailConstants {

// Dynamic property naming a button for the shared click slot, and the button names.
constexpr char kIdProperty[] = "ID";
constexpr char kAudioButtonId[] = "ID_AUDIO_BUTTON";
constexpr char kSwitchButtonId[] = "ID_SWITCH_BUTTON";
constexpr char kSignalButtonId[] = "ID_SPEAKER_SIGNAL_BUTTON";
constexpr char kMoreButtonId[] = "ID_SPEAK_THUMB_MORE";
constexpr char kSchoolButtonId[] = "ID_SCHOOL_BUTTON";
// Entering and leaving full screen have separate ids, so a click handler can tell them apart by
// the id alone.
constexpr char kFullScreenId[] = "ID_FULL_SCREEN";
constexpr char kExitFullScreenId[] = "ID_EXITFULLSCREEN";
constexpr char kCloseId[] = "ID_SPEAKER_CLOSE";

// Video sources
constexpr char kSourceDesktop[] = "ID_VIDEO_SCENARIO_DESKTOP";
constexpr char kSourceTeacher[] = "ID_VIDEO_SCENARIO_TEACHER";
constexpr char kSourceStudent[] = "ID_VIDEO_SCENARIO_STUDENT";
// KcSpeakerTeach repeats this text and the desktop one; the copies must stay equal, since sources
// are compared as strings.
constexpr char kSourceCanvas[] = "ID_VIDEO_SCENARIO_CANVAS";
constexpr char kSourceBooth[] = "ID_VIDEO_SCENARIO_BOOTH";
constexpr char kSourceRecorded[] = "ID_VIDEO_SCENARIO_RECORDEDBROADCAST";

// Application properties read when a source is chosen
constexpr char kVisualizerRunning[] = "VisualizerRunning";
// This name and the next also stand in KcSpeakerTeach. Reading a dynamic property under a
// differing name yields an invalid value and no error, so change both places together.
constexpr char kLocalVideoMute[] = "isLocalVideoMute";
constexpr char kOnNetCanvas[] = "isOnNetCanvas";

// User-view changes
constexpr char kShowUser[] = "ID_SHOW_USER";
constexpr char kShowSchool[] = "ID_SHOW_SCHOOL";

// Tile info
constexpr char kInfoType[] = "type";
constexpr char kTypeSpeaker[] = "Speaker";
constexpr char kTypeListener[] = "Listener";

// Source pop-up
constexpr int kPopupWide = 211;
// Two cells plus one pixel: 2 x 70 + 1 = 141. The wide form is three cells plus one, 211, and the
// height two cells plus one, 2 x 58 + 1 = 117. A new cell size means new values for all three.
constexpr int kPopupNarrow = 141;
constexpr int kPopupHeight = 117;
constexpr int kTileRowLine = 215;
constexpr int kCellWidth = 70;
constexpr int kCellHeight = 58;
// %1 is the corner radius.
constexpr char kPopupStyle[] = "background-color:rgba(255,255,255,0.8);border-radius:%1px";
constexpr char kCellStyle[] = "QWidget{background-color:rgba(255,255,255,0.8);border:none;}";
// This style and the next have no selector, so Qt applies them to the widget and its children
// alike. They differ only in opacity: the selected cell is solid white, the normal one 80 percent.
constexpr char kCellSelectedStyle[] = "background-color:#FFFFFF;";
constexpr char kCellNormalStyle[] = "background-color:rgba(255,255,255,0.8);";
constexpr char kSeparatorStyle[] = "border:1px solid lightgray";
constexpr char kCanvasHover[] = "imageDir:/thumbnail/ID_CANVAS_HOVER.png";
constexpr char kCanvasNormal[] = "imageDir:/thumbnail/ID_CANVAS_NORMAL.png";

// Tile
constexpr int kTileWidth = 310;
constexpr int kTileHeight = 186;
// Four pixels wider than the tile itself, while the height stays 12 below the tile's.
constexpr int kTileVideoWidth = 314;
constexpr int kTileVideoHeight = 174;
constexpr int kTileSchoolElide = 280;
constexpr char kTileStyle[] = "#KcVideoItemWidget{background-color:#F4F4F4;}";
// %1 is the corner radius, %2 the side padding and %3 the picture. Chained arg() calls fill the
// lowest number first, so the picture is given last although %3 stands before %2 in the text.
constexpr char kTileSignalStyle[] = "background-color:rgba(0,0,0,0.2);border-radius: %1px;image:url(%3);"
                                    "padding-left:%2px;padding-right:%2px;";
// Has one placeholder, the side padding; the picture is fixed.
constexpr char kTileHandStyle[] = "QPushButton#videoWidgetHandUpBtn{background-color:transparent;"
                                  "image:url(imageDir:/ID_THUMBNAIL_HANDUP.png);padding-left:%1px;padding-right:%1px;}";
constexpr char kTileMoreStyle[] = "background-color:rgba(0,0,0,0.2);border-radius: %1px;"
                                  "image:url(imageDir:/thumbnail/ID_SWITCH_VIDEO.png);padding-left:%2px;padding-right:%2px;";
// Takes the same radius and padding as kTileMoreStyle, so the two can be exchanged with the same
// arguments; background and picture differ.
constexpr char kTileMoreOpenStyle[] = "background-color:rgba(255,255,255,0.6);border-radius: %1px;"
                                      "image:url(imageDir:/thumbnail/ID_SWITCH_VIDEO_CLOSE.png);padding-left:%2px;"
                                      "padding-right:%2px;";
// %1 is the side padding here, not a radius as in the neighbouring button styles. The opened style
// below takes the same value.
constexpr char kTileAudioClosedStyle[] = "background-color:transparent;image:url(imageDir:/ID_AUDIO_CLOSED.png);"
                                         "padding-left:%1px;padding-right:%1px;";
constexpr char kTileAudioOpenedStyle[] = "background-color:transparent;image:url(imageDir:/ID_AUDIO_OPENED.png);"
                                         "padding-left:%1px;padding-right:%1px;";
constexpr char kTileSwitchStyle[] = "background-color:rgba(0,0,0,0.2);border-radius:%1px;"
                                    "image:url(imageDir:/thumbnail/ID_SPEAKER_SWITCH_USER.png);padding-left:%2px;"
                                    "padding-right:%2px;";
// Holds no placeholder, so it is set as it stands; arg() on it would only log a warning.
constexpr char kTileSchoolBarStyle[] = "QPushButton#videoWidgetUserInfoBtn{background:rgba(0,0,0,0.3);border:none;}";
// The object name is spelled "userInfoWiget", and the widget's name must match it letter for
// letter.
constexpr char kTileCardStyle[] = "QWidget#userInfoWiget{background:rgba(0,0,0,0.3);}";
constexpr char kSchoolLogoStyle[] = "background:transparent;border:none;image:url(imageDir:/thumbnail/ID_SCHOOL_LOG.png);";
constexpr char kSchoolLabelStyle[] = "background-color:transparent;font-family: Microsoft YaHei;font-size: %1px;"
                                     "color: #FFFFFF;text-align: left;border:none;";
// The same path is written inside kSchoolLogoStyle, so a renamed picture has to be changed in
// both.
constexpr char kSchoolLogo[] = "imageDir:/thumbnail/ID_SCHOOL_LOG.png";
constexpr char kDefaultSignalIcon[] = "imageDir:/ID_LISTENER_SIGNAL_4.png";
// Together with the height below this is a 16:9 area: 320 / 180 = 1.78.
constexpr int kSignalWindowWidth = 320;
constexpr int kSignalWindowHeight = 180;

// Tile list
constexpr char kListStyle[] =
    "#KcThumbnailList{background-color:transparent;outline:0px;}"
    "QListWidget#KcThumbnailList::Item:hover{background-color:transparent;outline:0px;}"
    "QListWidget#KcThumbnailList::item:selected{background-color:transparent;outline:0px;}";
// Zero heights for sub-line and add-line remove the arrow buttons, and the transparent pages leave
// just the rounded handle visible, which darkens on hover and press.
constexpr char kListScrollStyle[] =
    "QScrollBar:vertical{width:10px;padding-right:2px;background:transparent;margin:0px;}"
    "QScrollBar::handle:vertical{background:rgba(0,0,0,0.2);border-radius:4px;}"
    "QScrollBar::handle:vertical:hover{background:rgba(0,0,0,0.3);}"
    "QScrollBar::handle:vertical:pressed{background:rgba(0,0,0,0.4);}"
    "QScrollBar::sub-line:vertical{height:0px;}QScrollBar::add-line:vertical{height:0px;}"
    "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:transparent;}";
// Four tiles of kTileHeight fill the list exactly: 4 x 186 = 744, the height
// KcThumbnail::initWidget gives it. Another count or tile height needs that number changed as
// well.
constexpr int kTileCount = 4;

// Interaction window
constexpr int kWindowButtonWidth = 40;
constexpr int kWindowButtonHeight = 32;
constexpr int kWindowSchoolElide = 504;
constexpr int kWindowMargin = 6;
constexpr int kFullScreenMargin = 24;
// %1 serves three times, as radius and as top and bottom padding, and %2 as side padding. One
// arg() call replaces each occurrence of its number, so two values fill the whole text.
constexpr char kWindowAudioClosedStyle[] = "border-radius: %1px;background-color:transparent;"
                                           "image:url(imageDir:/ID_AUDIO_CLOSED.png);padding-left:%2px;"
                                           "padding-right:%2px;padding-top:%1px;padding-bottom:%1px;";
constexpr char kWindowAudioOpenedStyle[] = "border-radius: %1px;background-color:transparent;"
                                           "image:url(imageDir:/ID_AUDIO_OPENED.png);padding-left:%2px;"
                                           "padding-right:%2px;padding-top:%1px;padding-bottom:%1px;";
constexpr char kWindowMoreStyle[] = "border-radius: %1px;background-color:rgba(0,0,0,0.2);"
                                    "image:url(imageDir:/thumbnail/ID_SWITCH_VIDEO.png);padding-left:%2px;"
                                    "padding-right:%2px;padding-top:%1px;padding-bottom:%1px;";
constexpr char kWindowMoreOpenStyle[] = "border-radius: %1px;background-color:rgba(255,255,255,0.6);"
                                        "image:url(imageDir:/thumbnail/ID_SWITCH_VIDEO_CLOSE.png);padding-left:%2px;"
                                        "padding-right:%2px;padding-top:%1px;padding-bottom:%1px;";
// %1 is the radius and %2 both font size and line height. Left and right padding are separate, %3
// and %4, so the text can sit off centre.
constexpr char kWindowSchoolStyle[] = "QPushButton#videoWidgetUserInfoBtn{background:rgba(0,0,0,0.3);border-radius: %1px;"
                                      "border:none;font-family: Microsoft YaHei;font-size: %2px;color: #FFFFFF;"
                                      "line-height: %2px;padding-left:%3px;padding-right:%4px;}";
constexpr char kWindowFullStyle[] = "border-radius: %1px;background-color:rgba(0,0,0,0.2);"
                                    "image:url(imageDir:/thumbnail/ID_INTERACTIVE_TOFULL.png);padding-left:%2px;"
                                    "padding-right:%2px;padding-top:%1px;padding-bottom:%1px;";
// Differs from kWindowFullStyle only in the picture, so both take the same two values when the
// button changes over.
constexpr char kWindowRestoreStyle[] = "border-radius: %1px;background-color:rgba(0,0,0,0.2);"
                                       "image:url(imageDir:/thumbnail/ID_INTERACTIVE_TORESTORE.png);padding-left:%2px;"
                                       "padding-right:%2px;padding-top:%1px;padding-bottom:%1px;";
// Bound to the object name videoWidgetExCloseBtn, unlike the other square window buttons, whose
// styles have no selector.
constexpr char kWindowCloseStyle[] = "QPushButton#videoWidgetExCloseBtn{background:rgba(171,23,31,0.6);border-radius:%1px;"
                                     "image:url(imageDir:/ID_INTERACTIVE_CLOSE.png);padding-left:%2px;padding-right:%2px;"
                                     "padding-top:%1px;padding-bottom:%1px;}";

// Control panel
constexpr int kPanelWidth = 382;
// KcSpeakerTeach::PanelWidth and PanelHeight hold the same 382 and 900; keep the two pairs equal.
constexpr int kPanelHeight = 900;
// The panel's width less its margin of 20 on both sides: 382 - 40 = 342.
constexpr int kPanelPageWidth = 342;
// Made up of the list's 744 and the list page's margins of 14 above and 2 below.
constexpr int kPanelPageHeight = 760;
// Used unscaled, like the 4px corners written in the left and right button styles.
constexpr int kPanelMaskRadius = 4;
constexpr char kPanelBack[] = "imageDir:/thumbnail/ID_SPEAK_THUMB_BACK.png";
// %0 is replaced as plain text by kPanelBack. The selector keeps the picture off the child
// widgets.
constexpr char kPanelBackStyle[] = "QWidget#backwidget{ border-image: url(%0);}";
constexpr char kPanelNetworkError[] = "imageDir:/homemainui/ID_NETWORK_ERROR.png";
constexpr char kPanelErrorTextStyle[] = "QLabel{border:none;font-family: Microsoft YaHei;font-size: %1px;color: #666666;}";
// Draws one edge only: the label is 2 design pixels wide, and its right border is the visible
// line. kPanelLineStyle does the same with the bottom border.
constexpr char kPanelSeparatorStyle[] = "border:none; border-right:1px solid lightgray";
constexpr char kPanelLineStyle[] = "border:none; border-bottom:1px solid lightgray";
// Replaces the button's whole style sheet, so the font, size and hover colour of kPanelButtonLeft
// go with it.
constexpr char kPanelStartDisabledStyle[] = "color:#999999; border:none";
// For the button in the middle of the row, with square corners. %1 is the font size in this and
// the next two styles.
constexpr char kPanelButtonPlain[] = "QPushButton{font-family: Microsoft YaHei;background: transparent;font-size: %1px;"
                                     "color: #111111;border:0px;}QPushButton:hover{background-color:#D1E9FF;}"
                                     "QPushButton:pressed{background-color:#D1E9FF;}";
// Rounds the bottom left corner, where the button meets the panel's clipped corner. Start, class
// over and exit all use it, as each can be the leftmost one.
constexpr char kPanelButtonLeft[] = "QPushButton{font-family: Microsoft YaHei;background: transparent;font-size: %1px;"
                                    "color: #111111;border-bottom-left-radius:4px;border:0px;}"
                                    "QPushButton:hover{background-color:#D1E9FF;}"
                                    "QPushButton:pressed{background-color:#D1E9FF;}";
constexpr char kPanelButtonRight[] = "QPushButton{font-family: Microsoft YaHei;background: transparent;font-size: %1px;"
                                     "color: #111111;border-bottom-right-radius:4px;border:0px;}"
                                     "QPushButton:hover{background-color:#D1E9FF;}"
                                     "QPushButton:pressed{background-color:#D1E9FF;}";
// Shown on both the class-start and the class-over button.
constexpr char kClassFinishIcon[] = "imageDir:/ID_ClASSFINISH.png";
constexpr char kExitIcon[] = "imageDir:/ID_EXIT.png";
constexpr char kUserListIcon[] = "imageDir:/ID_THUMBNAIL_USERLIST.png";
constexpr char kSettingIcon[] = "imageDir:/ID_SETTING.png";

// Listener-count events
constexpr char kUserJoin[] = "ID_USER_JOIN";
// KcThumbnail::updateListenerCount treats leaving and going offline alike: both take the listener
// off the count.
constexpr char kUserLeave[] = "ID_USER_LEAVE";
constexpr char kUserOffline[] = "ID_USER_OFFLINE";

} // namespace KcThumbnailConstants
