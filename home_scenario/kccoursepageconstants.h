#pragma once

// Ids and texts of the course page and its script bridge.
namespace KcCoursePageConstants {

inline constexpr char EnterClassRoomAction[] = "ID_SCENARIO_USERENTERCLASSROOM";
inline constexpr char MethodCourseEnter[] = "courseEnter";
inline constexpr char MethodOpenLink[] = "openLink";
inline constexpr char QueryFunctionKey[] = "fun_name";
inline constexpr char QueryCapState[] = "queryCapState";
inline constexpr char AnswerCapLockOn[] = "onCapLock";
inline constexpr char KickOffScript[] = "cloneExpiration()";
inline constexpr char PageAddressSuffix[] = "/web/dist/index.html?type=%1&ecode=%2";
inline constexpr char PageType[] = "home";
inline constexpr char LoadingPicture[] = "imageDir:/homemainui/ID_WEB_LOAD.gif";
inline constexpr char NetworkErrorPicture[] = "imageDir:/homemainui/ID_NETWORK_ERROR.png";
// The browser library's arguments: no remote debugging, its port left closed.
inline constexpr bool BrowserRemoteDebugging = false;
inline constexpr int BrowserDebugPort = 7777;

} // namespace KcCoursePageConstants
