#pragma once

// Ids, keys and limits of the net commands transfer.
namespace KcNetCommandsConstants {

constexpr char kEventStroke[] = "ID_WHITEBOARD_STROKE";
constexpr char kEventEraser[] = "ID_WHITEBOARD_ERASER";
constexpr char kEventStartListenerWhiteboard[] = "ID_START_LISTENER_WHITEBOARD";

constexpr char kCmdTypeItemNew[] = "KcCommandItemNew";
constexpr char kCmdTypeItemsPixelDelete[] = "KcCommandItemsPixelDelete";
constexpr char kCmdTypeItemsDelete[] = "KcCommandItemsDelete";

constexpr char kKeyEventId[] = "eventid";
constexpr char kKeyFrom[] = "from";
constexpr char kKeyPlatform[] = "platform";
constexpr char kKeyUid[] = "uid";
constexpr char kKeyProperty[] = "property";
constexpr char kKeyCmdType[] = "cmdType";
constexpr char kKeyAnimations[] = "animations";
constexpr char kKeyInitOpen[] = "initOpen";
constexpr char kKeySlideId[] = "slideID";
constexpr char kKeyProportion[] = "proportion";

constexpr char kFromApp[] = "ID_APP_PLEXROOM";
constexpr char kPlatform[] = "windows";

constexpr char kPropUid[] = "uid";
constexpr char kPropScaleFactor[] = "scalefactor";

// Indented message texts above this many bytes are announced as too large (and still sent).
constexpr int kMaxCommandBytes = 8000;
constexpr char kWarningText[] = "ID_WHITEBORAD_WARNING";
constexpr int kWarningDesignOffsetX = 100;

} // namespace KcNetCommandsConstants
