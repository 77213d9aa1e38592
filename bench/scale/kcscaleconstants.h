#pragma once

#include <QtGlobal>

// Defaults and protocol words of the scale benchmark.
namespace KcScaleConstants {

// The IM application id the classroom program signs in with, so the topics are the real ones.
constexpr qint64 AppId = 1400318803;
constexpr int ClassroomsPerGroup = 5; // one speaker and four listeners
// libmosquitto's client loop waits with select(): a socket numbered past 1023 never connects. A
// classroom holds about nine descriptors (two MQTT sockets and their wake-up pairs, HTTP, threads'
// event descriptors, its store), so a worker hosts at most this many.
constexpr int MaxClassroomsPerProcess = 100;
constexpr char RelayUser[] = "wb_relay";
constexpr char ServicesUser[] = "classroom-services";

// The load of a classroom: its classroom events, and the strokes its speaker draws.
constexpr double DefaultEventsPerSecond = 1.0;
constexpr double DefaultStrokesPerSecond = 20.0;
// The knee: where the p99 delivery latency passes this, or anything is lost.
constexpr double KneeP99Ms = 50.0;

// Worker protocol: the coordinator writes the set-up (one JSON line) and later
// "go <start ms since the epoch> <load ms> <drain ms>" to the worker's standard input; the
// worker answers "ready" once every classroom is signed in, in its group and in its room, then
// "report <JSON>" after the drain.
constexpr char ReadyLine[] = "ready";
constexpr char GoWord[] = "go";
constexpr char ReportWord[] = "report";
constexpr char ErrorWord[] = "error";
// Printed every ProgressMs until ready.
constexpr char ProgressWord[] = "progress";
constexpr int ProgressMs = 5000;

// The worker's event loop ticks this often to send what is due, and measures its own lateness.
constexpr int TickMs = 5;
// Group requests the broker cannot answer yet (the speaker's group not made) are asked again.
constexpr int JoinRetryMs = 200;
constexpr int JoinAttempts = 150;

} // namespace KcScaleConstants
