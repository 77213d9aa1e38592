#pragma once

// Names and limits of the test probes' transport.
namespace KcProbeConstants {
inline constexpr char EnableVariable[] = "KC_TEST_PROBE";
inline constexpr char SocketPrefix[] = "kcprobe-";
inline constexpr char SocketSuffix[] = ".sock";
// A request line longer than this is refused and the connection closed.
inline constexpr int MaxLineBytes = 64 * 1024;
} // namespace KcProbeConstants
