#pragma once

#include <QtGlobal>

// Defaults, keys and paths of the network centre.
namespace WirehubConstants {

// Application property holding the back end's address ("http://host[:port]").
constexpr char HostAddressProperty[] = "HostAddress";
constexpr char VersionProperty[] = "version";
constexpr char ProjectNameProperty[] = "ProjectName";
constexpr char UidProperty[] = "uid";

constexpr char VersionCheckApi[] = "api/version/check";
constexpr char UserActionApi[] = "api/useraction/report";

// A request without an answer after this long is given up.
constexpr int DefaultTransferTimeoutMs = 15000;

// The largest reply body kept; a larger one is refused while it arrives. The application property
// of this name ([deployment] httpMaxReplyBytes of version.ini) replaces the default; values above
// the limit are cut to it, since a reply is held in one byte array.
constexpr char MaxReplyBytesProperty[] = "httpMaxReplyBytes";
constexpr qint64 DefaultMaxReplyBytes = 16 * 1024 * 1024;
constexpr qint64 MaxReplyBytesLimit = 1024 * 1024 * 1024;
// How much a reply may hold unread before the network is no longer read.
constexpr qint64 ReplyReadBufferBytes = 256 * 1024;

// Network-state probe: how often, and how long one TCP connect may take.
constexpr int DefaultCheckIntervalMs = 5000;
constexpr int DefaultProbeTimeoutMs = 3000;
constexpr char CheckModeTcpSocket[] = "qtcpsocket";

constexpr char DefaultLanguage[] = "zh_CN";

// The login values, below the program-data root.
constexpr char LoginSettingsFolder[] = "VaronClass/Wirehub";
constexpr char LoginSettingsFile[] = "login.ini";

constexpr char UpdaterProgram[] = "VaroSoftwareUpdate";

// errCode of the replies the requester makes up itself when no JSON answer came.
// An HTTP error without a JSON body carries the HTTP status instead.
constexpr int ErrCodeNetwork = -1;   // refused, unreachable, closed before answering
constexpr int ErrCodeTimeout = -2;   // no answer within the transfer timeout
constexpr int ErrCodeNotJson = -3;   // answered, but not with a JSON object
constexpr int ErrCodeNoAddress = -4; // no usable back-end address
constexpr int ErrCodeTooLarge = -5;  // the reply is larger than the cap (httpMaxReplyBytes)

} // namespace WirehubConstants
