#pragma once

// Ids, keys and timings of the classroom engine.
namespace KcEngineConstants {

// The screen-share program, its segment and how long a hand-over waits for its endpoint: the
// application property kPropScreenShareWaitMs ([deployment] screenShareWaitMs of version.ini)
// replaces the default within 1 ms .. kScreenShareWaitMaxMs.
constexpr char kScreenShareProgram[] = "KcScreenShare";
constexpr char kScreenShareSegment[] = "data";
constexpr char kPropScreenShareWaitMs[] = "screenShareWaitMs";
constexpr int kScreenShareWaitMs = 3000;
constexpr int kScreenShareWaitMaxMs = 60000;

// Event messages
constexpr char kFrom[] = "ID_APP_PLEXROOM";
constexpr char kPlatform[] = "windows";
constexpr char kLocalUserJoinRoom[] = "ID_COMMAND_LOCAL_USER_JOIN_ROOM";
constexpr char kLocalUserLeaveRoom[] = "ID_COMMAND_LOCAL_USER_LEAVE_ROOM";
constexpr char kRemoteUserJoinRoom[] = "ID_COMMAND_REMOTE_USER_JOIN_ROOM";
constexpr char kNetworkQuality[] = "ID_COMMAND_NETWORK_QUALITY";
constexpr char kUserJoined[] = "ID_USER_JOINED";
constexpr char kUserLeaved[] = "ID_USER_LEAVED";
constexpr char kUserSwitchRole[] = "ID_USER_SWITCH_ROLE";
constexpr char kUserInteractive[] = "ID_USER_INTERACTIVE";
constexpr char kSwitchVideoSource[] = "ID_SWITCH_VIDEO_SOURCE";
constexpr char kRotateVideoSource[] = "ID_ROATE_VIDEO_SOURCE";

// Companion-device commands
constexpr char kCmdSetVideoProfile[] = "ID_COMMAND_SET_VIDEO_PROFILE";
constexpr char kCmdSetRole[] = "ID_COMMAND_SET_ROLE";
constexpr char kCmdJoinRoom[] = "ID_COMMAND_JOIN_ROOM";
constexpr char kCmdExitRoom[] = "ID_COMMAND_EXIT_ROOM";
constexpr char kCmdMuteAudio[] = "ID_COMMAND_MUTE_AUDIO";
constexpr char kCmdMuteVideo[] = "ID_COMMAND_MUTE_VIDEO";
constexpr char kCmdSwitchVideoSource[] = "ID_COMMAND_SWITCH_VIDEO_SOURCE";
constexpr char kCmdPushLiving[] = "ID_COMMAND_PUSH_LIVING";
constexpr char kCmdUserInteractive[] = "ID_COMMAND_USER_INTERACTIVE";
constexpr char kCmdGetVideoDeviceInfo[] = "ID_COMMAND_GET_VIDEO_DEVICE_INFO";
constexpr char kCmdGetAudioDeviceInfo[] = "ID_COMMAND_GET_AUDIO_DEVICE_INFO";
constexpr char kCmdGetMicDeviceInfo[] = "ID_COMMAND_GET_MIC_DEVICE_INFO";
constexpr char kCmdSetAudioDeviceId[] = "ID_COMMAND_SET_AUDIO_DEVICEID";
constexpr char kCmdSetMicDeviceId[] = "ID_COMMAND_SET_MIC_DEVICEID";
constexpr char kCmdSetMicVolume[] = "ID_COMMAND_SET_MIC_VOLUME";

// Video scenarios
constexpr char kScenarioDefault[] = "ID_VIDEO_SCENARIO_DEFAULT";
constexpr char kScenarioTeacher[] = "ID_VIDEO_SCENARIO_TEACHER";
constexpr char kScenarioStudent[] = "ID_VIDEO_SCENARIO_STUDENT";
constexpr char kScenarioBooth[] = "ID_VIDEO_SCENARIO_BOOTH";
constexpr char kScenarioDesktop[] = "ID_VIDEO_SCENARIO_DESKTOP";
constexpr char kScenarioRecordedBroadcast[] = "ID_VIDEO_SCENARIO_RECORDEDBROADCAST";

// Engine keys of the classroom manager's maps
constexpr char kEngineKey[] = "KcEngine";
constexpr char kEngineForAndroidKey[] = "KcEngineForAndroid";

// Application properties
constexpr char kPropUid[] = "uid";
constexpr char kPropCourseId[] = "courseid";
constexpr char kPropIsSpeaker[] = "isSpeaker";
constexpr char kPropIsHD[] = "isHD";
constexpr char kPropAppId[] = "appID";
constexpr char kPropJoinChannelSuccess[] = "isJoinChannelSuccess";
constexpr char kPropLocalVideoMute[] = "isLocalVideoMute";
constexpr char kPropSchoolName[] = "defaultSchoolName";
constexpr char kPropClassRoomName[] = "defaultClassRoomName";
constexpr char kPropRealName[] = "realname";
constexpr char kPropMobile[] = "mobile";
constexpr char kPropVideoSourceEnable[] = "videoSourceEnable";
constexpr char kPropExternVideoStop[] = "externVideoStop";
constexpr char kPropRecordedBroadcastHost[] = "recordedBroadcastHost";
constexpr char kNoCourse[] = "null";

// Frame buffers by role (0 broadcaster, 1 audience)
constexpr int kBroadcasterFrameBytes = 12582912;
constexpr int kAudienceFrameBytes = 4194304;

// Video profiles
constexpr int kProfileListener = 33;
constexpr int kProfileHD = 60;
constexpr int kProfileDefault = 50;

// The profile gate: settle time after the SDK reports the new size, and how long it waits for a
// report that may never come (no local video, or the new profile keeps the size).
constexpr int kProfileSettleMs = 1000;
constexpr int kProfileReportTimeoutMs = 2000;

constexpr int kLocalVideoMuteDelayMs = 1000;
constexpr int kDisabledSourceMuteDelayMs = 1500;
constexpr int kCameraArrivalDelayMs = 1000;

// Video sources: the picture buffer of the RTSP and booth sources, the booth's open after a start,
// and how often an unchanging booth picture is converted (a shrink of at least 2 % always is).
constexpr int kSourceBufferBytes = 12582912;
constexpr int kBoothOpenDelayMs = 1000;
constexpr int kBoothConvertIntervalMs = 500;
constexpr double kBoothShrinkRatio = 0.02;

// Recorded-broadcast stream of the companion device: rtsp://<host>:1554/sd_stream0
constexpr int kRecordedBroadcastPort = 1554;
constexpr char kRecordedBroadcastPath[] = "/sd_stream0";
constexpr char kDefaultRecordedBroadcastHost[] = "192.168.1.100";

} // namespace KcEngineConstants
