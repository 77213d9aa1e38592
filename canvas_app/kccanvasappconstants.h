#pragma once

// Names, settings and defaults of the canvas program.
namespace KcCanvasAppConstants {

// Translation files and application properties are shared with the classroom program.
inline constexpr char AppName[] = "VaronClass";
inline constexpr char Language[] = "zh_CN";
// Held by the running instance in the runtime folder; the kernel releases it with its owner.
inline constexpr char InstanceLockFile[] = "VaronCanvas.lock";

// Settings in "version.ini" beside the program.
inline constexpr char WatchedProgramKey[] = "canvas/watchedProgram";
inline constexpr char WatchIntervalKey[] = "canvas/watchIntervalMs";
// The classroom program this canvas program lives no longer than.
inline constexpr char DefaultWatchedProgram[] = "VaronClass.exe";
inline constexpr int DefaultWatchIntervalMs = 10000;
inline constexpr int MinWatchIntervalMs = 10;
inline constexpr int MaxWatchIntervalMs = 600000;

// Ratios the canvases are shown with.
inline constexpr char TeacherRatio[] = "16:9";
// The booth canvas's delete-all action.
inline constexpr char DeleteAllActionId[] = "ID_ITEM_DELETE_ALL";

} // namespace KcCanvasAppConstants
