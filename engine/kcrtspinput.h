#pragma once

#include "kcengine_global.h"

#include <QString>

struct AVFormatContext;

// Opens RTSP addresses with FFmpeg the one way the probe and the reader share: only rtsp:// and
// rtsps:// (anything else fails like an unreachable address), only the protocols RTSP needs,
// RTSP over TCP with a socket time-out, and a stop request through the interrupt callback.
namespace KcRtspInput {

// The socket time-out of the probe and of the reader, in microseconds. The application property
// kPropProbeTimeoutMs ([deployment] rtspProbeTimeoutMs of version.ini) replaces the probe's
// within 1 ms .. kProbeTimeoutMaxMs.
constexpr qint64 kProbeTimeoutUs = 1000000;
constexpr qint64 kReadTimeoutUs = 10000000;
constexpr char kPropProbeTimeoutMs[] = "rtspProbeTimeoutMs";
constexpr int kProbeTimeoutMaxMs = 60000;
// Picture slots of the frame pool.
constexpr int kPoolSlots = 4;

// interrupt(opaque) returns non-zero to end a blocking call.
using InterruptCallback = int (*)(void*);

// The probe's socket time-out: the setting when it is a whole number of milliseconds in range,
// else kProbeTimeoutUs.
qint64 probeTimeoutUs();
// True for an rtsp:// or rtsps:// address.
bool isRtspAddress(const QString& url);
// The address as it may be logged: without user and password.
QString loggable(const QString& url);
// Opens url into *context (allocated here; null after a failure). Returns FFmpeg's result.
int open(AVFormatContext** context, const QString& url, qint64 timeoutUs, InterruptCallback interrupt, void* opaque);

} // namespace KcRtspInput
