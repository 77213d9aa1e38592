#pragma once

class KcServicesServer;
class KcWhiteboardStore;

// The whiteboard message service: "getserialnumber" (a new sequence number as bare decimal text),
// "setmsg" with "curseq", "content" and "room" (stores the batch under the number and announces
// the number on the room's MQTT topic), "getmsg" with "start_curseq", "end_curseq" and "room"
// (the room's batches in the range, both ends included, -1 meaning the newest number).
namespace KcWhiteboardEndpoints {

void install(KcServicesServer& server, KcWhiteboardStore& store);

} // namespace KcWhiteboardEndpoints
