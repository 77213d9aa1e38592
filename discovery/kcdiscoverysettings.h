#pragma once

#include "kcdiscoveryconstants.h"

#include <QHostAddress>
#include <QList>

// Where a searcher or responder binds and sends. The defaults are the protocol's; tests point
// everything at loopback with their own ports so that no datagram leaves the machine.
struct KcDiscoverySettings
{
    // Address the socket binds to for receiving.
    QHostAddress bindAddress = QHostAddress::AnyIPv4;
    // Port the socket binds to; 0 lets the system choose.
    quint16 listenPort = KcDiscovery::DefaultPort;
    // Port the datagrams are sent to (broadcasts and answers).
    quint16 sendPort = KcDiscovery::DefaultPort;
    // Searcher only: the addresses to broadcast to. Empty: the broadcast address of every
    // running, non-loopback interface.
    QList<QHostAddress> broadcastAddresses;
    // Searcher only: the repeat interval.
    int noticeIntervalMs = KcDiscovery::NoticeIntervalMs;
};
