#pragma once

class KcProbeServer;

// The classroom program's probe commands: "state", "widgets", "click", "close", "enterCourse",
// "clock" and "grab".
namespace KcClassProbeCommands {
void install(KcProbeServer* server);
}
