#pragma once

// Ids, pictures and design sizes of the listener teaching screen (sizes in design pixels, times the
// screen's scale).
namespace KcListenerTeach {

inline constexpr char ScenarioId[] = "ID_SCENARIO_LISTENERTEACH";

// Video profiles of the local stream: 1920x1080, 1280x720, 640x360.
inline constexpr int ProfileHD = 60;
inline constexpr int ProfileInteraction = 50;
inline constexpr int ProfileListening = 33;

inline constexpr char BoothSource[] = "ID_VIDEO_SCENARIO_BOOTH";
// The canvas program as the process list names it, and its file in the classroom program's folder.
inline constexpr char CanvasImage[] = "VaronCanvas.exe";
inline constexpr char CanvasProgram[] = "VaronCanvas";
inline constexpr char DefaultCanvasProportion[] = "16:9";
// How long one ended canvas program may take to leave the process list.
inline constexpr int CanvasGoneWaitMs = 2000;
inline constexpr int CanvasGonePollMs = 10;

// Application properties read or written here.
inline constexpr char PropScale[] = "scalefactor";
inline constexpr char PropInteracting[] = "isInteractiving";
inline constexpr char PropVisualizerRunning[] = "VisualizerRunning";
inline constexpr char PropOnNetCanvas[] = "isOnNetCanvas";
inline constexpr char PropUid[] = "uid";
inline constexpr char PropCanvasWidth[] = "canvasWidth";
inline constexpr char PropCanvasHeight[] = "canvasHeight";
inline constexpr char PropHD[] = "isHD";
inline constexpr char PropVideoSourceEnable[] = "videoSourceEnable";
inline constexpr char PropCourseActionApi[] = "API_CourseAction";
inline constexpr char PropHostAddress[] = "HostAddress";

// Course-action kinds reported for the hand.
inline constexpr char ActionHandUp[] = "5";
inline constexpr char ActionHandDown[] = "6";

inline constexpr char SignalIconPattern[] = "imageDir:/ID_LISTENER_SIGNAL_%1.png";
inline constexpr char AudioClosedImage[] = "imageDir:/ID_AUDIO_CLOSED.png";
inline constexpr char AudioOpenedImage[] = "imageDir:/ID_AUDIO_OPENED.png";
inline constexpr char QuestionImage[] = "imageDir:/ID_QUESTION.png";
inline constexpr char AudioButtonName[] = "AudioBtn";

inline constexpr int ClassTimerMs = 60000;
inline constexpr int HideSettleMs = 100;

inline constexpr int SmallVideoWidth = 640;
inline constexpr int SmallVideoHeight = 360;
inline constexpr int SmallVideoRightGap = 660;
inline constexpr int SmallVideoBottomGap = 380;
inline constexpr int ToolBarLeft = 24;
inline constexpr int ToolBarBottomGap = 12;
inline constexpr int SignalPanelWidth = 320;
inline constexpr int SignalPanelHeight = 180;
inline constexpr int ExitDialogWidth = 280;
inline constexpr int ExitDialogHeight = 200;
inline constexpr int NoticePadding = 10;

} // namespace KcListenerTeach
