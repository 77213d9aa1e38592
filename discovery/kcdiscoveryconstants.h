#pragma once

#include <QtGlobal>

// Fixed values of the LAN discovery protocol.
namespace KcDiscovery {

// Every searcher and responder speaks on this UDP port.
constexpr quint16 DefaultPort = 65450;
// A searcher repeats its record this often until a device answers.
constexpr int NoticeIntervalMs = 5000;
// First field of every datagram.
constexpr char DatagramTag[] = "DEVICEINFOMATION";
constexpr char FieldSeparator = ':';
// A record has this many fields before devInfo, the tag included.
constexpr int MinimumParts = 8;
// The ip a searcher puts in its record: it does not know its own address.
constexpr char BroadcastIp[] = "255.255.255.255";
constexpr char OfflineDevInfo[] = "offline";

// Values of DeviceInfoRecord::type.
enum RecordType {
    TypeSearch = 0,
    TypeAnswer = 1,
    TypeOffline = 2,
};

} // namespace KcDiscovery
