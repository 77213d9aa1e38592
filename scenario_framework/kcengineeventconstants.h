#pragma once

// Names and values of the engine-event actions: the members of the event messages they read, the
// kinds of message the dispatcher hands on and the user records the join action builds.

namespace KcEngineEvent {

// Application property holding the user-info API path.
inline constexpr char ApiUserInfoProperty[] = "API_UserInfo";

// Event message members.
inline constexpr char KeyProperty[] = "property";
inline constexpr char KeyType[] = "type";
inline constexpr char KeyUid[] = "uid";
inline constexpr char KeyReason[] = "reason";
inline constexpr char KeyVolume[] = "volume";
inline constexpr char KeyIsHandup[] = "isHandup";
inline constexpr char KeyIsBegin[] = "isBegin";
inline constexpr char KeyIsBroadcaster[] = "isBroadcaster";
inline constexpr char KeyIsMuteAudio[] = "isMuteAudio";
inline constexpr char KeyIsMuteVideo[] = "isMuteVideo";

// "reason" of a leave.
inline constexpr int ReasonLeft = 0;
inline constexpr int ReasonOffline = 1;

// Kinds of message the dispatcher knows.
inline constexpr char MsgHandup[] = "ID_USER_HANDUP";
inline constexpr char MsgSwitchRole[] = "ID_USER_SWITCH_ROLE";
inline constexpr char MsgInteractive[] = "ID_USER_INTERACTIVE";
inline constexpr char MsgClassOver[] = "ID_USER_CLASSOVER";
inline constexpr char MsgJoinSuccess[] = "ID_USER_JOINSUCESS";
inline constexpr char MsgLeaved[] = "ID_USER_LEAVED";
inline constexpr char MsgStartNetCanvas[] = "ID_USER_START_NET_CANVAS";
inline constexpr char MsgStopNetCanvas[] = "ID_USER_STOP_NET_CANVAS";
inline constexpr char MsgStroke[] = "ID_USER_STROKE";

// The user-info request and its answer.
inline constexpr char KeySuccess[] = "success";
inline constexpr char KeyData[] = "data";
inline constexpr char KeyErrUid[] = "erruid";

// User record members.
inline constexpr char KeySchoolName[] = "defaultSchoolName";
inline constexpr char KeyClassRoomName[] = "defaultClassRoomName";
inline constexpr char KeyRealName[] = "realname";
inline constexpr char KeyMobile[] = "mobile";
inline constexpr char KeyIsActive[] = "isActive";

// Stand-in names of a user the back end knows nothing about.
inline constexpr char PhoneUser[] = "phoneUser";
inline constexpr char PhoneUserSchool[] = "phoneUserSchool";

// The status a user has while it takes part in an interaction.
inline constexpr int StatusInteracting = 3;

} // namespace KcEngineEvent
