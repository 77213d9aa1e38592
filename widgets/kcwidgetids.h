#pragma once

// Ids shared by the library's pages: the scene tags of the video-source combo boxes (equal to
// the video-source ids) and the ids of the RTSP buttons.
namespace KcWidgetIds {

constexpr char ID_VIDEO_SCENARIO_TEACHER[] = "ID_VIDEO_SCENARIO_TEACHER";
constexpr char ID_VIDEO_SCENARIO_STUDENT[] = "ID_VIDEO_SCENARIO_STUDENT";
constexpr char ID_VIDEO_SCENARIO_BOOTH[] = "ID_VIDEO_SCENARIO_BOOTH";
constexpr char ID_VIDEO_SCENARIO_RECORDEDBROADCAST[] = "ID_VIDEO_SCENARIO_RECORDEDBROADCAST";

constexpr char ID_RTSP_BUTTON_TEACHER[] = "ID_RTSP_BUTTON_TEACHER";
constexpr char ID_RTSP_BUTTON_STUDENT[] = "ID_RTSP_BUTTON_STUDENT";
constexpr char ID_RTSP_BUTTON_RECORDEDBROADCAST[] = "ID_RTSP_BUTTON_RECORDEDBROADCAST";

} // namespace KcWidgetIds
