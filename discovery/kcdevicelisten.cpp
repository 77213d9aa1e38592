/*
 * Waits on a UDP socket for discovery records and sends its own record back to each foreign
 * sender. The constructor already binds the socket, but until setDeviceInfo marks the record
 * valid, arriving datagrams are read and dropped.
 */
#include "kcdevicelisten.h"

#include "kcdiscoverylog.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

KcDeviceListen::KcDeviceListen()
    : KcDeviceListen(KcDiscoverySettings())
{
}

KcDeviceListen::KcDeviceListen(const KcDiscoverySettings& settings)
    : m_settings(settings)
{
    m_record.intField = 1;
    m_record.version = 0;
    m_record.spareInt = 0;

    m_socket = new QUdpSocket(this);
    connect(m_socket, &QUdpSocket::readyRead, this, &KcDeviceListen::readyRead);
    // The share flags let other sockets on this machine bind the same port. A failed bind is only
    // logged, and localPort then gives 0.
    if (!m_socket->bind(m_settings.bindAddress, m_settings.listenPort,
                        QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        qCWarning(lcKcDiscovery) << "responder could not bind UDP port" << m_settings.listenPort << ":"
                                 << m_socket->errorString();
    }
}

KcDeviceListen::~KcDeviceListen()
{
    m_socket->close();
}

bool KcDeviceListen::setDeviceInfo(const QString& ip, int port, int serviceContent, const QString& devInfo)
{
    m_record.ip = ip;
    m_record.port = port;
    m_record.serviceContent = serviceContent;
    m_record.devInfo = devInfo;
    m_record.valid = true;
    return true;
}

bool KcDeviceListen::stopListen()
{
    // Final for this object: setDeviceInfo does not bind the socket again.
    m_socket->close();
    return true;
}

quint16 KcDeviceListen::localPort() const
{
    return m_socket->localPort();
}

void KcDeviceListen::readyRead()
{
    // The queue is emptied on each call, since QUdpSocket does not signal again while a datagram
    // stays unread.
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        const DeviceInfoRecord record = parseDeviceInfo(datagram.data());
        if (!record.valid) {
            qCDebug(lcKcDiscovery) << "responder ignored a malformed datagram of" << datagram.data().size()
                                   << "bytes from" << datagram.senderAddress().toString();
            continue;
        }
        if (!m_record.valid || record == m_record)
            continue;
        // Goes to the sender's address but to the configured port, not to the port the datagram
        // came from.
        m_socket->writeDatagram(serializeDeviceInfo(m_record), datagram.senderAddress(), m_settings.sendPort);
        emit newDevice(record.devInfo);
    }
}
