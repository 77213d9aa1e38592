#pragma once

// Rates, limits and names of the soak run.
namespace KcSoak {

// The full run: ten minutes, ten broker restarts.
inline constexpr int DefaultMinutes = 10;
inline constexpr int DefaultBrokerRestarts = 10;

// Each canvas draws one stroke this often; a classroom action (hand, interaction, mute) comes this
// often, taking turns.
inline constexpr int StrokeIntervalMs = 2000;
inline constexpr int ActionIntervalMs = 3000;
// Resident memory, open files and threads are read this often.
inline constexpr int MemorySampleMs = 2000;

// The broker stays down this long at each restart.
inline constexpr int BrokerDownMs = 3000;
// The whiteboard service refuses every request for this long, once.
inline constexpr int ServiceRefusalMs = 30000;
// The back end stays down this long when it is killed.
inline constexpr int BackEndDownMs = 5000;
// The speaker's program, killed, is started again and back in the lesson within this time.
inline constexpr int SpeakerReturnMs = 180000;
// An event counts as sent while both classrooms were connected when both had been connected for
// this long before it (their clients subscribe again after a reconnect) and the broker stayed up
// for this long after it.
inline constexpr int ConnectedSettleMs = 3000;
inline constexpr int DeliveryMs = 3000;
// After the last stroke and action, the pages are waited for this long at most to show every stroke.
inline constexpr int DrainMs = 90000;
inline constexpr int DrainPollMs = 2000;
// How far a replayed stroke's centre may lie from where its points, scaled, put it.
inline constexpr double CentreTolerance = 8;

// A process that lived a shorter time (killed by a fault) is shown, not judged: its fifths are
// too short to tell growth from noise.
inline constexpr int MinJudgedLifeMs = 50000;
// A process started during the run (again, after a fault) is measured from when it is back in the
// lesson, and judged only over this long: it warms up for a minute or two after (a restarted
// classroom program grows from about 345 to 420 MiB, where the first one was when the run began).
inline constexpr int MinJudgedRestartedLifeMs = 90000;
// Resident memory may grow by less than this between the second and the last fifth of the run.
inline constexpr double MemoryGrowthLimit = 0.10;
// Open files and threads may grow by at most this between the second and the last fifth: a few
// come and go with connections and worker pools, more is a leak.
inline constexpr double CountGrowthSlack = 2.0;
inline constexpr double CountGrowthLimit = 0.05;

// The classroom program's IM application, under which its groups' topics lie.
inline constexpr long long ImAppId = 1400318803;
// The canvas program's view, as its probe names it.
inline constexpr char CanvasView[] = "KcCanvasView";

// The whiteboard service's routes that refuse during the outage.
inline constexpr const char* ServiceRoutes[] = {"getserialnumber", "setmsg", "getmsg"};

} // namespace KcSoak
