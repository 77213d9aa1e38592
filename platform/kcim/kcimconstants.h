#pragma once

#include <QtGlobal>

// Names, codes and limits of the IM client.
namespace KcIMConstants {

// Keys of the object that sigResult carries ("RequstType" is spelt as the callers read it).
constexpr char KeyRequestType[] = "RequstType";
constexpr char KeySuccess[] = "Success";
constexpr char KeyErrorCode[] = "ErrorCode";
constexpr char KeyGroupId[] = "GroupId";

// Values of "RequstType".
constexpr char RequestLogin[] = "Login";
constexpr char RequestCreateGroup[] = "CreateGroup";
constexpr char RequestJoinGroup[] = "JoinGroup";

// Values of "ErrorCode".
constexpr int CodeOk = 0;
constexpr int CodeTimeout = 6012;            // the broker did not answer in time
constexpr int CodeNotLoggedIn = 6014;        // no connection to the broker
constexpr int CodeInvalidParameter = 6017;   // empty or unusable group id or user id
constexpr int CodeNetworkError = 9520;       // the connection broke or could not be made
constexpr int CodeNotAuthorized = 10007;     // the broker refused a subscription or publication
constexpr int CodeGroupNotFound = 10010;     // joinGroup of a group nobody created
constexpr int CodeAlreadyGroupMember = 10013;
constexpr int CodeGroupIdTaken = 10021;      // createGroup: another user created the group
constexpr int CodeGroupIdOwned = 10025;      // createGroup: this user created the group before
constexpr int CodeSignInRefused = 70003;     // the broker refused the user name or signature

// Application properties that move the broker; the setters of KcIM take precedence.
constexpr char PropertyBrokerHost[] = "IMBrokerHost";
constexpr char PropertyBrokerPort[] = "IMBrokerPort";
constexpr char DefaultBrokerHost[] = "127.0.0.1";
constexpr quint16 DefaultBrokerPort = 1883;

// Levels of setIMModel: what goes into the log file of setLogPath.
constexpr int ModelNoFileLog = 0;
constexpr int ModelFileLog = 1;          // connection, group and result events
constexpr int ModelFileLogMessages = 2;  // also each message's group, sender and size (never its text)

constexpr int KeepAliveSeconds = 30;
constexpr unsigned ReconnectDelaySeconds = 1;
constexpr unsigned ReconnectDelayMaxSeconds = 4;
// A group request that the broker leaves unanswered this long fails with CodeTimeout.
constexpr int GroupRequestTimeoutMs = 10000;
// Longest message text sent or accepted: well below the shipped broker's largest packet (256 KiB,
// which disconnects a client that sends more), topic and properties included.
constexpr int MaxMessageBytes = 200 * 1024;
// Longest group id or user id, in UTF-8 bytes.
constexpr int MaxIdBytes = 256;

} // namespace KcIMConstants
