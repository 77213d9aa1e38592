#pragma once

// The clock sync's Daytime server (RFC 867) and limits. Host, port and time-out are application
// properties set from the configuration; these are the defaults.
namespace KcClockSyncConstants {

constexpr char kHostProperty[] = "daytimeHost";
constexpr char kPortProperty[] = "daytimePort";
constexpr char kTimeoutProperty[] = "daytimeTimeoutMs";

constexpr char kDefaultHost[] = "time.nist.gov";
constexpr int kDefaultPort = 13;
// How long connecting may take; once connected the server may take its time.
constexpr int kDefaultTimeoutMs = 3000;
// A Daytime reply is one short line; more than this without a line end is no reply.
constexpr int kMaxReplyBytes = 1024;
// The time is the third blank-separated field of the usual reply.
constexpr int kTimeField = 2;

} // namespace KcClockSyncConstants
