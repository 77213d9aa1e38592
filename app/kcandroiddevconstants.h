#pragma once

#include <QtGlobal>

// Ids, addresses and limits of the companion-device link.
namespace KcAndroidDev {

// Every message on the TCP link ends with this character.
constexpr char MessageEnd = '&';
// A message longer than this without its end is dropped (with what follows, up to the next end).
constexpr int MaxPendingBytes = 1024 * 1024;

constexpr int ConnectTimeoutMs = 3000;
constexpr int WriteTimeoutMs = 3000;
constexpr int DisconnectTimeoutMs = 30000;

// The device of connectLocalDevice.
constexpr char LocalDeviceHost[] = "127.0.0.1";
constexpr quint16 LocalDevicePort = 7000;

// The discovery request: service content and the record's application ids.
constexpr int DiscoveryServiceContent = 1;
constexpr char FindDeviceEventId[] = "ID_MODULE_FINDDEVICE";
constexpr char FromPlexRoom[] = "ID_APP_PLEXROOM";
constexpr char CompanionAppId[] = "ID_APP_3399";

// Device messages handed to the event handler.
constexpr const char* DispatchedEventIds[] = {
    "ID_COMMAND_LOCAL_USER_JOIN_ROOM",
    "ID_COMMAND_LOCAL_USER_LEAVE_ROOM",
    "ID_COMMAND_REMOTE_USER_JOIN_ROOM",
    "ID_USER_LEAVED",
    "ID_COMMAND_NETWORK_QUALITY",
};
// Device messages recognised and not acted on.
constexpr const char* DeviceInfoEventIds[] = {
    "ID_COMMAND_VIDEO_DEVICE_INFO",
    "ID_COMMAND_AUDIO_DEVICE_INFO",
    "ID_COMMAND_MIC_DEVICE_INFO",
};

} // namespace KcAndroidDev
