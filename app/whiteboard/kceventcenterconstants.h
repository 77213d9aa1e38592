#pragma once

// Keys, properties and timings of the whiteboard event centre.
namespace KcEventCenterConstants {

constexpr int PollIntervalMs = 50;
// Missing numbers are asked for again after this wait, doubled each time up to the maximum.
constexpr int MissingFirstWaitMs = 500;
constexpr int MissingMaxWaitMs = 16000;
// After a failed fetch (the service unreachable) the next waits this long, doubled after each
// further failure up to the maximum, instead of the next poll.
constexpr int FailedFetchFirstWaitMs = 250;
constexpr int FailedFetchMaxWaitMs = 4000;

// Application properties read for the envelopes and the scale factors.
constexpr char PropertyUid[] = "uid";
constexpr char PropertyCourseId[] = "courseid";
constexpr char PropertyCanvasWidth[] = "canvasWidth";
constexpr char PropertyCanvasHeight[] = "canvasHeight";

// The envelope around one local stroke batch.
constexpr char KeyRoomId[] = "roomid";
constexpr char KeySenderUid[] = "senderUid";
constexpr char KeyLocalNum[] = "localNum";
constexpr char KeyCanvasWidth[] = "canvasWidth";
constexpr char KeyCanvasHeight[] = "canvasHeight";
constexpr char KeyStrokeData[] = "strokeData";

// A stroke batch and what the receiver adds to it.
constexpr char KeyCmdArr[] = "cmdarr";
constexpr char KeyWidthScale[] = "widthScale";
constexpr char KeyHeightScale[] = "heightScale";
constexpr char KeyJsonArray[] = "jsonarray";
// Set on the record of a fetched history, which may repeat what the canvas shows.
constexpr char KeyHistory[] = "history";

} // namespace KcEventCenterConstants
