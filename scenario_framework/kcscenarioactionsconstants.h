#pragma once

// Names and values the framework's actions and scenario base share with the rest of the program.

// Dynamic properties of the application object read or written here.
namespace KcAppProperty {
inline constexpr char CourseId[] = "courseid";
inline constexpr char Uid[] = "uid";
inline constexpr char ApiCourseAction[] = "API_CourseAction";
inline constexpr char HostAddress[] = "HostAddress";
inline constexpr char ScaleFactor[] = "scalefactor";
inline constexpr char IsHD[] = "isHD";
inline constexpr char VisualizerRunning[] = "VisualizerRunning";
inline constexpr char IsInteractiving[] = "isInteractiving";
} // namespace KcAppProperty

// The course-action report to the back end.
namespace KcCourseAction {
inline constexpr char KeyCourseId[] = "sa_course_id";
inline constexpr char KeyActionType[] = "sa_action_type";
inline constexpr char KeyCode[] = "sa_code";
inline constexpr char KeyUid[] = "sa_uid";
inline constexpr char ListenerEnters[] = "1";
inline constexpr char SpeakerEnters[] = "2";
inline constexpr char SpeakerClassOver[] = "3";
inline constexpr char ClassroomLeaves[] = "4";
// Re-posts after the back end answers "success" false, and their spacing.
inline constexpr int DefaultRetryLimit = 3;
inline constexpr int DefaultRetryDelayMs = 2000;
} // namespace KcCourseAction

// Course-record "type" values.
namespace KcCourseType {
inline constexpr int Speaker = 1;
inline constexpr int Listener = 2;
} // namespace KcCourseType

namespace KcVideoScenario {
inline constexpr char Booth[] = "ID_VIDEO_SCENARIO_BOOTH";
} // namespace KcVideoScenario

// Video profiles of the classroom manager.
namespace KcVideoProfile {
inline constexpr int Low = 33;  // 640x360, 30 fps
inline constexpr int Normal = 50; // 1280x720, 24 fps
inline constexpr int HD = 60;   // 1920x1080, 24 fps
} // namespace KcVideoProfile
