/*
 * Searches the local network by broadcasting a record and waiting for a record of the answer type.
 * The constructor binds the socket and collects the broadcast addresses; startNotice fills the
 * record, sends it and starts the timer, whose ticks send it again. An answer stops the timer and
 * is reported through successed. All sending goes through sendToAll, which writes whatever
 * m_record holds at that moment.
 */
#include "kcdevicenotice.h"

#include "kcdiscoverylog.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>

KcDeviceNotice::KcDeviceNotice()
    : KcDeviceNotice(KcDiscoverySettings())
{
}

KcDeviceNotice::KcDeviceNotice(const KcDiscoverySettings& settings)
    : m_settings(settings)
{
    m_record.version = 0;
    m_record.intField = 0;
    m_record.spareInt = 0;

    m_socket = new QUdpSocket(this);
    connect(m_socket, &QUdpSocket::readyRead, this, &KcDeviceNotice::slotReadyRead);
    if (!m_socket->bind(m_settings.bindAddress, m_settings.listenPort,
                        QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        // Still usable for sending; it just hears no answer.
        qCWarning(lcKcDiscovery) << "searcher could not bind UDP port" << m_settings.listenPort << ":"
                                 << m_socket->errorString();
    }

    m_timer = new QTimer(this);
    m_timer->setInterval(m_settings.noticeIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &KcDeviceNotice::slotSendData);

    // The address list is built once, here; later broadcasts reuse it.
    calBoardcast();
}

KcDeviceNotice::~KcDeviceNotice()
{
    m_timer->stop();
    m_socket->close();
}

void KcDeviceNotice::startNotice(int serviceContent, const QString& devInfo)
{
    m_record.type = KcDiscovery::TypeSearch;
    m_record.serviceContent = serviceContent;
    m_record.devInfo = devInfo;
    m_record.ip = QLatin1String(KcDiscovery::BroadcastIp);
    m_record.valid = true;
    // The timer first fires after a full interval, so the first broadcast is sent by hand. With
    // the default 5000 ms, records leave at 0, 5 and 10 seconds, and failed is emitted at 5 and
    // 10. Service 3 with devInfo "abc" travels as tag:0:0:ip:-1:0:3:0:abc: because the port keeps
    // its default of -1.
    sendToAll();
    m_timer->start();
}

void KcDeviceNotice::sendOffline()
{
    if (!m_record.valid)
        return;
    // Overwrites the search record in place; startNotice sets type and devInfo anew for another
    // search.
    m_record.type = KcDiscovery::TypeOffline;
    m_record.devInfo = QLatin1String(KcDiscovery::OfflineDevInfo);
    sendToAll();
}

quint16 KcDeviceNotice::localPort() const
{
    return m_socket->localPort();
}

void KcDeviceNotice::slotReadyRead()
{
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        const DeviceInfoRecord record = parseDeviceInfo(datagram.data());
        if (!record.valid) {
            qCDebug(lcKcDiscovery) << "searcher ignored a malformed datagram of" << datagram.data().size()
                                   << "bytes from" << datagram.senderAddress().toString();
            continue;
        }
        if (record == m_record)
            continue; // our own broadcast coming back
        // Drops the search and offline records of other searchers on the same port.
        if (record.type != KcDiscovery::TypeAnswer)
            continue;
        // Only the repeating ends here. The socket stays open, so a second device that answers
        // causes another successed.
        m_timer->stop();
        qCInfo(lcKcDiscovery) << "device answered from" << record.ip << "port" << record.port;
        emit successed(record.serviceContent, record.ip, record.port, record.devInfo);
    }
}

void KcDeviceNotice::slotSendData()
{
    if (m_socket->isValid())
        sendToAll();
    // Means a round has passed, not that the search is over: the timer keeps running.
    emit failed();
}

void KcDeviceNotice::calBoardcast()
{
    m_broadcastList.clear();
    // Configured addresses replace the interface scan entirely.
    if (!m_settings.broadcastAddresses.isEmpty()) {
        m_broadcastList = m_settings.broadcastAddresses;
        return;
    }
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        const auto flags = iface.flags();
        if (!iface.isValid() || !(flags & QNetworkInterface::IsRunning) || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            // An IPv6 entry has no broadcast address and is skipped; an interface with two IPv4
            // networks can add two addresses.
            if (!entry.broadcast().isNull())
                m_broadcastList.append(entry.broadcast());
        }
    }
    if (m_broadcastList.isEmpty())
        qCWarning(lcKcDiscovery) << "no running network interface with a broadcast address";
}

void KcDeviceNotice::sendToAll()
{
    const QByteArray datagram = serializeDeviceInfo(m_record);
    // A failed send is not an error of the search: the next round tries again.
    for (const QHostAddress& address : qAsConst(m_broadcastList))
        m_socket->writeDatagram(datagram, address, m_settings.sendPort);
}
