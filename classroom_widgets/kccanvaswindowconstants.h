/*
 * Holds plain compile-time values, so a change takes effect in a source file when that file is
 * recompiled. Sizes are stored unscaled, and the window and tool bar code multiply them by their
 * own scale at the point of use. Several values depend on one another: margins and button height
 * add up to the bar height, and style selectors repeat object names as literal text. The numbered
 * markers in the styles are meant for QString::arg, which fills the lowest number first, wherever
 * it stands in the text.
 */
#pragma once

// Sizes (design pixels), styles, pictures and ids of the whiteboard canvas windows, their tool
// bars and tool boxes.
namespace KcCanvasWindowConstants {

// Whiteboard frame
constexpr char kFoundationFile[] = "./Foundation.dll";
constexpr char kStrokesFile[] = "./Strokes.dll";
// Names asked of the plug-in controller after the two files are loaded; they are separate from the
// file names above.
constexpr char kFoundationPlugin[] = "FoundationPlugin";
constexpr char kStrokesPlugin[] = "StrokesPlugin";
constexpr int kCanvasFlags = 17; // antialiased, no scroll bars

// Actions
constexpr char kPenAction[] = "ID_ITEM_STROKE_SMOOTH";
constexpr char kEraserAction[] = "ID_ITEM_DELETE_ITEM";
// Fetched for the eraser box, while kEraserAction is the eraser tool itself.
constexpr char kDeleteAllAction[] = "ID_ITEM_DELETE_ALL";
constexpr char kNetDeleteAll[] = "ID_NET_DELETE_ALL";
constexpr char kNetDeleteOwn[] = "ID_NET_DELETE_OWN";
constexpr char kNetDeleteOther[] = "ID_NET_DELETE_OTHER";
// Names of dynamic properties set on the pen action's object. Qt matches them exactly, including
// case.
constexpr char kFromKey[] = "From";
constexpr char kFromApp[] = "APP";
constexpr char kColorKey[] = "Color";
constexpr char kWidthKey[] = "Width";
// Goes into the Color property as an int, whereas kPenResetColor is a text colour, so the two
// cannot be swapped.
constexpr int kPenStartColor = 3;
constexpr double kPenStartWidth = 3.0;
constexpr char kPenResetColor[] = "#000000";

// Net commands
constexpr char kEventIdKey[] = "eventid";
constexpr char kStartWhiteboard[] = "ID_START_LISTENER_WHITEBOARD";
constexpr char kStopWhiteboard[] = "ID_STOP_LISTENER_WHITEBOARD";
constexpr char kClearWhiteboard[] = "ID_CLEAR_WHITEBOARD";
constexpr char kInitOpenKey[] = "initOpen";
constexpr char kProportionKey[] = "proportion";

// Ratios and the application properties of the canvas size
constexpr char kRatioWide[] = "16:9";
constexpr char kRatioClassic[] = "4:3";
// Set on qApp in applyGeometry(), so code without a pointer to the window can read the canvas
// size.
constexpr char kCanvasWidthProperty[] = "canvasWidth";
constexpr char kCanvasHeightProperty[] = "canvasHeight";
constexpr char kUidProperty[] = "uid";
// 1920 by 1080 reduces to 16:9, the same shape as kRatioWide.
constexpr int kFallbackCanvasWidth = 1920;
constexpr int kFallbackCanvasHeight = 1080;

// Snapshot
constexpr char kSlideKey[] = "slide";
constexpr char kItemsKey[] = "items";
constexpr char kItemTypeKey[] = "Type";
// Eight digits are read by QColor as alpha, red, green, blue: fully opaque light grey.
constexpr char kRestoredColor[] = "#fff4f4f4";

// Window look
constexpr int kNetSlideAlpha = 230;
constexpr int kBoothSlideAlpha = 0;
constexpr int kSlideMs = 200;
constexpr int kToolBarBottomGap = 6;
constexpr int kBoxGap = 10;
constexpr int kBoxStep = 64; // the eraser and clear boxes sit this far right of the pen box
// %1 takes the bar's object name, which must equal the name set on the widget or the rule matches
// nothing.
constexpr char kBarStyle[] = "QWidget#%1{background-color:rgb(0,0,0,120)}";
// The box, button and notice styles below repeat this name as #BackWidget. Ids in style sheets are
// case-sensitive, so the tool bar's backWidget is a different one.
constexpr char kBackName[] = "BackWidget";
constexpr char kTopBarName[] = "BackUpWidget";
constexpr char kBottomBarName[] = "BackDownWidget";
constexpr char kLeftBarName[] = "BackLeftWidget";
// hh without an AM/PM mark counts 24 hours, so file names sort by time.
constexpr char kPictureStamp[] = "yyyyMMddhhmmss";
// Also selects the file format, because the picture is saved without naming one.
constexpr char kPictureSuffix[] = "png";

// Tool bars
constexpr int kBarHeight = 64;
constexpr int kNetBarWidthExit = 298;
constexpr int kNetBarWidth = 258;
constexpr int kBoothBarWidthFirst = 272;
constexpr int kBoothBarWidthExit = 266;
constexpr int kBoothBarWidth = 202;
constexpr int kBarMarginLeft = 16;
constexpr int kBarMarginTop = 10;
constexpr int kBarMarginRightExit = 20;
constexpr int kBarMarginRight = 8;
constexpr int kBarMarginBottom = 8;
constexpr int kBarButtonWidth = 32;
constexpr int kBarButtonHeight = 46;
constexpr int kBarSeparatorWidth = 2;
constexpr int kBarSeparatorHeight = 36;
constexpr char kBarSeparatorStyle[] = "border:none; border-right:1px solid lightgray";
// The id selector keeps the border and background off the buttons inside the bar. It has to match
// the object name set in the KcCanvasToolBarBase constructor.
constexpr char kBarStyleSheet[] =
    "QWidget#backWidget{background-color:rgb(255,255,255,204); border:1px solid lightgray; border-radius:4px}";
constexpr int kSpaceWide = 32;
constexpr int kSpace = 24;
constexpr int kSpaceSeparator = 20;

// imageDir is a QDir search prefix, so these paths resolve once it has been registered with
// QDir::addSearchPath().
constexpr char kPenNormal[] = "imageDir:/netcanvas/ID_ITEM_STROKE_LASER.png";
constexpr char kPenDown[] = "imageDir:/netcanvas/ID_ITEM_STROKE_LASER_DOWN.png";
constexpr char kEraserNormal[] = "imageDir:/netcanvas/ID_ITEM_DELETE_PIXEL.png";
constexpr char kEraserDown[] = "imageDir:/netcanvas/ID_PEN_ERASER.png";
// The same picture file as kEraseAll, so replacing the file changes both places.
constexpr char kClearNormal[] = "imageDir:/netcanvas/ID_ITEM_DELETE_STROKES.png";
constexpr char kClearDown[] = "imageDir:/netcanvas/ID_ITEM_DELETE_STROKES_PRESS.png";
constexpr char kSaveNormal[] = "imageDir:/netcanvas/ID_KC_FILE_SAVE.png";
constexpr char kSaveDown[] = "imageDir:/netcanvas/ID_KC_FILE_SAVE_DOWN.png";
constexpr char kExitNormal[] = "imageDir:/netcanvas/ID_TOOLBAR_EXIT_NORMAL.png";
constexpr char kExitDown[] = "imageDir:/netcanvas/ID_TOOLBAR_EXIT_PRESS.png";
constexpr char kRotateNormal[] = "imageDir:/netcanvas/ID_KC_TOOLBAR_ROATE.png";
constexpr char kRotateDown[] = "imageDir:/netcanvas/ID_KC_TOOLBAR_ROATE_DOWN.png";

// Pen box
constexpr int kPenBoxSize = 180;
// %0 is the border width and %1 the corner radius.
constexpr char kPenBoxStyle[] =
    "QWidget#BackWidget{border:%0px solid lightgray;border-radius:%1px; background-color:white}";
constexpr int kPenGridMargin = 20;
constexpr int kPenGridBottom = 12;
constexpr int kPenGridSpacing = 12;
constexpr int kPenSeparatorHeight = 2;
constexpr char kPenSeparatorStyle[] = "border:none; border-bottom:1px solid lightgray";
constexpr int kWidthButtonSize = 36;
constexpr int kWidthIconSize = 20;
constexpr int kPenColumnBottom = 8;
constexpr int kPenColumnSpacing = 8;
constexpr char kBlackButton[] = "BtnBlack";
constexpr char kColorProperty[] = "backcolor";
constexpr char kStrokeWidthProperty[] = "strokewidth";
// Arguments go in the order border, radius, object name, although the name stands first in the
// text. For example 2, 4 and "A" give QPushButton#A{border:2px ...; border-radius:4px ...}.
constexpr char kWidthSelected[] = "QPushButton#%2{border:%0px solid #7dc1fd; border-radius:%1px; background-color:#ffffff}";
// Three literals joined into one sheet; one arg() call replaces all places with the same number.
// The white border has the same width as the blue one, so hovering changes the colour and not the
// size.
constexpr char kWidthOther[] = "QPushButton#%2{border:%0px solid white; border-radius:%1px; background-color:#ffffff}"
                               "QPushButton#%2:hover{border:%0px solid #7dc1fd;}"
                               "QPushButton#%2:pressed{border:%0px solid #7dc1fd;}";
constexpr char kWidthThin[] = "imageDir:/netcanvas/ID_PIXEL_BTONE.png";
constexpr char kWidthMiddle[] = "imageDir:/netcanvas/ID_PIXEL_BTTWO.png";
constexpr char kWidthWide[] = "imageDir:/netcanvas/ID_PIXEL_BTTHREE.png";

// Colour button
constexpr int kColorButtonSize = 40;
// The inner square and its margin on both sides fill the button: 36 + 2 * 2 = 40.
constexpr int kColorInnerSize = 36;
constexpr int kColorInnerMargin = 2;
constexpr char kColorSelectedBack[] = "QWidget#BackWidget{border:%0px solid %1}";
constexpr char kColorSelectedInner[] = "border:%0px solid #FFFFFF; background-color:%1";
// Border and fill share %1, so the border cannot be seen, while kColorSelectedInner shows a white
// ring in its place.
constexpr char kColorInner[] = "border:%0px solid %1; background-color:%1";
// The same blue is written out in kWidthSelected, kWidthOther and kEraserButtonSelected, which do
// not follow a change made here.
constexpr char kSelectBlue[] = "#7dc1fd";
constexpr char kWhite[] = "#ffffff";

// Eraser box
constexpr int kEraserBoxWidth = 150;
constexpr int kEraserBoxHeight = 78;
constexpr char kEraserBoxStyle[] =
    "QWidget#BackWidget{border:1px solid lightgray; border-radius:4px; background-color:white}";
constexpr char kEraserButtonSelected[] =
    "QWidget#BackWidget{border:%0px solid #7dc1fd; border-radius:4px; background-color:white}";
constexpr char kEraserButtonNormal[] = "QWidget#BackWidget{border:none; border-radius:4px; background-color:white}";
constexpr int kEraserImageSize = 32;
constexpr int kEraserFontSize = 10;
constexpr char kButtonTextStyle[] = "border:none; font-size:%0px;color:#666666";
constexpr char kEraseAll[] = "imageDir:/netcanvas/ID_ITEM_DELETE_STROKES.png";

// Clear box
constexpr int kClearBoxWidth = 189;
constexpr int kClearBoxHeight = 132;
constexpr char kClearBoxStyle[] =
    "QWidget#clearBackWidget{border:1px solid lightgray; border-radius:4px; background-color:white}";
constexpr char kClearButtonNormal[] = "QWidget#btnBackWidget{border:none;  background-color:white}";
constexpr char kClearButtonSelected[] = "QWidget#btnBackWidget{border:none; border-radius:0px;  background-color:#D0E7FC}";
// Setting a sheet replaces the widget's previous one, so each of these strings carries the whole
// look, border included.
constexpr char kClearButtonEnter[] = "QWidget#btnBackWidget{border:none;  background-color:#D0E7FC}";
constexpr char kClearButtonLeave[] = "QWidget#btnBackWidget{border:none; background-color:white}";
constexpr int kClearImageSize = 28;
constexpr int kClearFontSize = 14;
constexpr char kClearAllPicture[] = "imageDir:/netcanvas/ID_CLEAR_ALL.png";
constexpr char kClearOwnPicture[] = "imageDir:/netcanvas/ID_CLEAR_OWN.png";
constexpr char kClearOtherPicture[] = "imageDir:/netcanvas/ID_CLEAR_OTHER.png";

// Save notice
constexpr int kNoticeWidth = 220;
constexpr int kNoticeHeight = 40;
constexpr int kNoticeBackWidth = 168;
constexpr int kNoticeIconSize = 16;
constexpr int kNoticeLabelHeight = 20;
constexpr int kNoticeFontSize = 16;
constexpr int kNoticeMs = 3000;
// The selector limits the border and rounding to the notice's back widget; %0 is the corner
// radius.
constexpr char kNoticeBackStyle[] =
    "QWidget#BackWidget{border:1px solid lightgray; border-radius:%0px;background-color:white;}";
constexpr char kNoticeLabelStyle[] = "color:#333333; font-size:%0px;";
constexpr char kNoticeIcon[] = "imageDir:/netcanvas/ID_TOOLBAR_SAVE.png";

} // namespace KcCanvasWindowConstants
