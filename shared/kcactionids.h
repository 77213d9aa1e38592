#pragma once

// Ids under which the classroom actions are registered with the action manager.
// The switch actions bear the scenario ids of kcscenarioids.h.
namespace KcActionIds {
inline constexpr char UserEnterClassRoom[] = "ID_SCENARIO_USERENTERCLASSROOM";
inline constexpr char LeaveClassRoom[] = "ID_SCENARIO_LEAVE_CLASSROOM";

// Application actions.
inline constexpr char MuteAllAudio[] = "ID_SCENARIO_LISTENER_MUTEALLAUDIO";
inline constexpr char CancelMuteAllAudio[] = "ID_SCENARIO_LISTENER_CANCELMUTEALLAUDIO";
inline constexpr char MuteAudio[] = "ID_SCENARIO_LISTENER_MUTEAUDIO";
inline constexpr char Reservation[] = "ID_SCENARIO_USERRESERVATION";
inline constexpr char SwitchWindowState[] = "ID_SWITCH_WINDOWSTATE";
inline constexpr char AudioTest[] = "ID_TEST";
inline constexpr char VideoSDHD[] = "ID_VIDEO_SD_HD";
inline constexpr char FeedbackSubmit[] = "ID_SUBMIT";
inline constexpr char CheckUpdate[] = "ID_CHECK_UPDATE";
inline constexpr char SystemExit[] = "ID_SYSTEM_EXIT";
inline constexpr char NetDeleteAll[] = "ID_NET_DELETE_ALL";
inline constexpr char NetDeleteOther[] = "ID_NET_DELETE_OTHER";
inline constexpr char NetDeleteOwn[] = "ID_NET_DELETE_OWN";

// Engine-event actions. The join and hand-up actions bear their own ids whatever id their
// getters are passed (UserJoinRequested, UserHandupRequested), as does the message dispatcher.
inline constexpr char UserJoin[] = "ID_SCENARIO_USERJOIN";
inline constexpr char UserJoinRequested[] = "ID_SCENARIO_USER_JOIN";
inline constexpr char UserLeave[] = "ID_SCENARIO_USER_LEAVE";
inline constexpr char UserHandup[] = "ID_SCENARIO_MESSAGE";
inline constexpr char UserHandupRequested[] = "ID_SCENARIO_USER_HANDUP";
inline constexpr char UserBeginInteractive[] = "ID_SCENARIO_USER_BEGININTERACTIVE";
inline constexpr char DeviceVolume[] = "ID_SCENARIO_DEVICE_VOLUME";
inline constexpr char ReceiveMessage[] = "ID_SDKCALLBACK_RECEVIEMSG";
} // namespace KcActionIds
