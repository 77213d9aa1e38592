/*
 * Holds the style sheets, picture paths and unscaled pixel sizes shared by the wall and its tiles,
 * which multiply the sizes by the wall's scale and fill the %n markers with QString::arg.
 */
#pragma once

// Pictures, styles and design sizes of the second-screen video wall.
namespace KcExtendScreenConst {
// Application property that carries the scale to the tiles. It must be set before a tile is
// constructed: an unset property reads as 0.0, and every scaled size would become 0.
constexpr char kScaleProperty[] = "extendScreenScale";

constexpr char kSignalStyle[] = "background-color:transparent;border-image:url(imageDir:/ID_LISTENER_SIGNAL_4.png);";
// %1 is the corner radius, %2 the side padding, %3 the picture. arg() fills the lowest number
// first, so chained calls must keep that order.
constexpr char kQualityStyle[] =
    "background-color:rgba(0,0,0,0.2);border-radius: %1px;image:url(%3);padding-left:%2px;padding-right:%2px;";
constexpr char kAudioStyle[] = "background-color:transparent;image:url(%2);padding-left:%1px;padding-right:%1px;";
constexpr char kAudioClosed[] = "imageDir:/ID_AUDIO_CLOSED.png";
constexpr char kAudioOpened[] = "imageDir:/ID_AUDIO_OPENED.png";
constexpr char kHandupStyle[] =
    "background-color:transparent;image:url(imageDir:/ID_THUMBNAIL_HANDUP.png);padding-left:%1px;padding-right:%1px;";
constexpr char kSchoolLogoStyle[] =
    "background:rgba(0,0,0,0.3);border:none;image:url(imageDir:/thumbnail/ID_SCHOOL_BIG_LOG.png);";
constexpr char kSchoolLabelStyle[] = "background:rgba(0,0,0,0.3);font-family: Microsoft YaHei;font-size: %2px;"
                                     "color: #FFFFFF;text-align: left;padding-left:%1px;";
constexpr char kUserCardStyle[] = "QWidget#userInfoWiget{background:rgba(0,0,0,0.3);}";
constexpr char kFrameStyle[] = "QFrame#frameExtend{border: 1px solid #979797;background: #F4F4F4;}";
constexpr char kShowSchool[] = "ID_SHOW_SCHOOL";
constexpr char kShowUser[] = "ID_SHOW_USER";

constexpr int kIconSize = 40;
constexpr int kBarHeight = 60;
constexpr int kLogoWidth = 40;
constexpr int kTopRowLeft = 24;
constexpr int kIconGap = 20;
constexpr int kSchoolWidth = 300;
constexpr int kBigSchoolWidth = 588;
constexpr int kSchoolFont = 26;

// The wall: two tiles, one gap and two side margins fill the width; two tiles, one gap and the
// bottom band fill the height.
constexpr int kGridSpacing = 14;
constexpr int kSideMargin = 130;
// Follows from the margins and the gap: 2 * 130 + 14 = 274.
constexpr int kWidthTaken = 274;
// Bottom band and row gap: 76 + 14 = 90.
constexpr int kHeightTaken = 90;
constexpr int kBottomBand = 76;
constexpr int kTileCount = 4;
} // namespace KcExtendScreenConst
