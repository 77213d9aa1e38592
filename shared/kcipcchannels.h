#pragma once

// Numbered IPC channels between the programs of one machine.
namespace KcIpcChannels {
inline constexpr int NetworkCentre = 23333; // the network centre's login manager
inline constexpr int Canvas = 23456;        // classroom side <-> canvas program
} // namespace KcIpcChannels
