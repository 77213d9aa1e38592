#pragma once

#include <QtGlobal>

// Event ids, message keys and application properties of the classroom event handler, and the
// table of who may send each event over the course group.
namespace KcEvents {

// Members of an event message.
constexpr char KeyEventId[] = "eventid";
constexpr char KeyFrom[] = "from";
constexpr char KeyPlatform[] = "platform";
constexpr char KeyProperty[] = "property";
constexpr char KeyUid[] = "uid";
constexpr char FromPlexRoom[] = "ID_APP_PLEXROOM";
constexpr char PlatformWindows[] = "windows";

// Events carried between classrooms over the course group.
constexpr char IdUserInteractive[] = "ID_USER_INTERACTIVE";
constexpr char IdUserJoined[] = "ID_USER_JOINED";
constexpr char IdUserLeaved[] = "ID_USER_LEAVED";
constexpr char IdUserHandUp[] = "ID_USER_HANDUP";
constexpr char IdUserSwitchRole[] = "ID_USER_SWITCH_ROLE";
constexpr char IdStartListenerWhiteboard[] = "ID_START_LISTENER_WHITEBOARD";
constexpr char IdStopListenerWhiteboard[] = "ID_STOP_LISTENER_WHITEBOARD";
constexpr char IdWhiteboardStroke[] = "ID_WHITEBOARD_STROKE";
constexpr char IdWhiteboardEraser[] = "ID_WHITEBOARD_ERASER";
constexpr char IdSpeakerWhiteboardData[] = "ID_SPEAKER_WHITEBOARD_DATA";
constexpr char IdClassOver[] = "ID_CLASS_OVER";
constexpr char IdSwitchVideoSource[] = "ID_SWITCH_VIDEO_SOURCE";
constexpr char IdClearWhiteboard[] = "ID_CLEAR_WHITEBOARD";
constexpr char IdUserOffline[] = "ID_USER_OFFLINE";
constexpr char IdRoateVideoSource[] = "ID_ROATE_VIDEO_SOURCE";

// Commands reported inside the process by the engine's SDK callbacks or the companion device.
// Every id with this prefix is refused when it arrives over the course group.
constexpr char CommandPrefix[] = "ID_COMMAND_";
constexpr char IdLocalUserJoinRoom[] = "ID_COMMAND_LOCAL_USER_JOIN_ROOM";
constexpr char IdLocalUserLeaveRoom[] = "ID_COMMAND_LOCAL_USER_LEAVE_ROOM";
constexpr char IdRemoteUserJoinRoom[] = "ID_COMMAND_REMOTE_USER_JOIN_ROOM";
constexpr char IdNetworkQuality[] = "ID_COMMAND_NETWORK_QUALITY";

// Members of "property" read by the handlers.
constexpr char KeyVideoSourceList[] = "videoSourceList";
constexpr char KeyList[] = "list";
constexpr char KeyCurSource[] = "curSource";
constexpr char KeyProportion[] = "proportion";
constexpr char KeyTxQuality[] = "txQuality";
constexpr char KeyRxQuality[] = "rxQuality";
constexpr char KeyIsActive[] = "isActive";
constexpr char KeyDefaultSchoolName[] = "defaultSchoolName";
constexpr char KeyDefaultClassRoomName[] = "defaultClassRoomName";
constexpr char KeyRealName[] = "realname";
constexpr char KeyMobile[] = "mobile";
// The speaker classroom's uid in the course record.
constexpr char KeySpeakerCode[] = "e_code";

// Application properties the handler reads (names shared with the rest of the program).
constexpr char PropertyCourseId[] = "courseid";
constexpr char PropertyUid[] = "uid";
constexpr char PropertyIsOnNetCanvas[] = "isOnNetCanvas";
constexpr char PropertySchoolName[] = "defaultSchoolName";
constexpr char PropertyClassRoomName[] = "defaultClassRoomName";
constexpr char PropertyRealName[] = "realname";
constexpr char PropertyMobile[] = "mobile";
// "courseid" after a course has ended.
constexpr char NoCourse[] = "null";

// Whiteboard proportions announced to a classroom joining while the whiteboard is open.
constexpr char Proportion4x3[] = "4:3";
constexpr char Proportion16x9[] = "16:9";

// Local user role of a listener classroom.
constexpr int RoleListener = 1;

// Who may send an event over the course group. The IM service names the sender of each message
// (its user id is the classroom's uid); messages failing their rule are dropped and logged.
enum class Sender {
    AnyMember,   // any member of the course group
    Subject,     // only the classroom the event is about: "property"."uid" is the sender
    Author,      // only the classroom that drew: the message's own "uid" is the sender
    Speaker,     // only the course's speaker classroom: the course record's "e_code" is the sender
    InProcess,   // never from the group: only the engine or the companion device, in process
};

struct EventRule
{
    const char* eventId;
    Sender sender;
};

// The handler table's ids in registration order, each with its sender rule.
constexpr EventRule EventRules[] = {
    {IdUserInteractive, Sender::Speaker},
    {IdUserJoined, Sender::Subject},
    {IdUserLeaved, Sender::Subject},
    {IdUserHandUp, Sender::Subject},
    {IdUserSwitchRole, Sender::Speaker},
    {IdStartListenerWhiteboard, Sender::Speaker},
    {IdStopListenerWhiteboard, Sender::Speaker},
    {IdWhiteboardStroke, Sender::Author},
    {IdWhiteboardEraser, Sender::Author},
    {IdSpeakerWhiteboardData, Sender::Speaker},
    {IdClassOver, Sender::Speaker},
    {IdSwitchVideoSource, Sender::Speaker},
    {IdClearWhiteboard, Sender::Speaker},
    {IdUserOffline, Sender::Subject},
    {IdLocalUserJoinRoom, Sender::InProcess},
    {IdLocalUserLeaveRoom, Sender::InProcess},
    {IdRemoteUserJoinRoom, Sender::InProcess},
    {IdNetworkQuality, Sender::InProcess},
    {IdRoateVideoSource, Sender::Speaker},
};

} // namespace KcEvents
