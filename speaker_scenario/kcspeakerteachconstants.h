#pragma once

// Sizes (design pixels, times the scale factor), timings and texts of the speaker teaching screen.
namespace KcSpeakerTeach {
inline constexpr int AutoHideMs = 10000;

inline constexpr double PanelWidth = 382;
inline constexpr double PanelHeight = 900;
inline constexpr double BarWidth = 52;
inline constexpr double BarMargin = 18;
inline constexpr double BarHeight = 124;
inline constexpr double CountDownWidth = 200;
inline constexpr double CountDownHeight = 60;
inline constexpr double InteractiveWidth = 640;
inline constexpr double InteractiveHeight = 360;
inline constexpr double InteractiveRightInset = 668;
inline constexpr double InteractiveTop = 8;
inline constexpr double AdjustLeftOfPanel = 420;
inline constexpr double AdjustLeftX = 402;
inline constexpr double AdjustBelowPanelTop = 499;

// The blue frame drawn while the desktop or the booth is the source.
inline constexpr int FrameRed = 24;
inline constexpr int FrameGreen = 144;
inline constexpr int FrameBlue = 255;
inline constexpr int FramePenWidth = 10;

inline constexpr char BarLeft[] = "LEFT";
inline constexpr char BarRight[] = "RIGHT";

inline constexpr char SourceDesktop[] = "ID_VIDEO_SCENARIO_DESKTOP";
inline constexpr char SourceCanvas[] = "ID_VIDEO_SCENARIO_CANVAS";
inline constexpr char LocalVideoMuteProperty[] = "isLocalVideoMute";
inline constexpr char OnNetCanvasProperty[] = "isOnNetCanvas";

inline constexpr char UserJoinEvent[] = "ID_USER_JOIN";
inline constexpr char UserLeaveEvent[] = "ID_USER_LEAVE";
inline constexpr char UserOfflineEvent[] = "ID_USER_OFFLINE";
// Classrooms of this role are not shown at all.
inline constexpr int HiddenRole = 2;
// User-list modes: every classroom, or the classroom to put on a tile.
inline constexpr int ListModeFull = 2;
inline constexpr int ListModeChooseTile = 3;

// Course-action types of an interaction.
inline constexpr char InteractionBegins[] = "9";
inline constexpr char InteractionEnds[] = "10";

inline constexpr char ClassOverEvent[] = "ID_CLASS_OVER";

// The class-over and exit dialogs, placed beside the panel like the adjust panel.
inline constexpr double DialogWidth = 280;
inline constexpr double ClassOverDialogHeight = 180;
inline constexpr double ExitDialogHeight = 200;
inline constexpr double DialogLeftOfPanel = 300;
inline constexpr double DialogLeftX = 402;
inline constexpr double DialogBelowPanelTop = 660;
inline constexpr char DialogIcon[] = "imageDir:/ID_QUESTION.png";

// The back end's answer on the classrooms' sign-in states, and the states it names.
inline constexpr char UserStatusMark[] = "api/im/getuserstatus";
inline constexpr char StatusLogout[] = "Logout";
inline constexpr char StatusLogin[] = "Login";

// The course's IM group, removed at class over.
inline constexpr char ImGroupApiProperty[] = "API_IMGroupDestory";
inline constexpr char ImIdKey[] = "im_id";

// The canvas program, found among this classroom's processes and started from the program folder.
inline constexpr char CanvasProgram[] = "VaronCanvas";
// The booth window appears this long after it is asked for, with its canvas.
inline constexpr int BoothOpenDelayMs = 2000;
inline constexpr char Platform[] = "windows";
} // namespace KcSpeakerTeach
