/*
 * Keeps one TCP link to a companion device and exchanges JSON messages over it, each closed by an
 * end character. A device is found by LAN discovery or taken from the configured local address;
 * both ways go through connectToDevice, which blocks until the link stands or the attempt fails.
 * Incoming bytes are gathered in onRecvAndroidData, cut at the end characters and passed to
 * handlePiece, which hands selected events to the event handler. onLinkUp and onLinkDown reset the
 * receive state, and a link counter tells the cutting loop that a handler has ended the link under
 * it.
 */
#include "kcandroiddevmanager.h"

#include "ikcdevicenotice.h"
#include "ikceventhandler.h"
#include "kcandroiddevconstants.h"
#include "kcfinddevice.h"
#include "kcjsontext.h"
#include "kctcpsocket.h"

#include <QJsonDocument>
#include <QLoggingCategory>

#include <iterator>

namespace {

Q_LOGGING_CATEGORY(lcKcAndroidDev, "kc.androiddev")

using namespace KcAndroidDev;

// Exact, case-sensitive comparison against a table of the constants header.
bool listed(const QString& id, const char* const* ids, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (id == QLatin1String(ids[i]))
            return true;
    }
    return false;
}

} // namespace

KcAndroidDevManager::KcAndroidDevManager(QObject* parent)
    : QObject(parent)
    , m_socket(new KcTcpSocket(this))
    , m_localHost(QString::fromLatin1(LocalDeviceHost))
    , m_localPort(LocalDevicePort)
{
    connect(m_socket, &KcTcpSocket::sigMessage, this, &KcAndroidDevManager::onRecvAndroidData);
    connect(m_socket, &QTcpSocket::connected, this, &KcAndroidDevManager::onLinkUp);
    connect(m_socket, &QTcpSocket::disconnected, this, &KcAndroidDevManager::onLinkDown);
}

// The searcher is not a child of this object, so it is released here. deleteLater leaves the
// deletion to the event loop, in case one of its signals is still being delivered.
KcAndroidDevManager::~KcAndroidDevManager()
{
    if (m_notice)
        m_notice->deleteLater();
}

QObject* KcAndroidDevManager::getObject()
{
    return this;
}

// Null is accepted: handlePiece then only logs the events it would have handed over.
void KcAndroidDevManager::setEventHandler(IKcEventHandler* handler)
{
    m_eventHandler = handler;
}

bool KcAndroidDevManager::isConnected()
{
    return m_connected;
}

// Takes effect only before the first startDiscovery, which creates the searcher from these
// settings.
void KcAndroidDevManager::setDiscoverySettings(const KcDiscoverySettings& settings)
{
    m_discoverySettings = settings;
}

// Used by the next connectLocalDevice; a link that already stands is left alone.
void KcAndroidDevManager::setLocalDeviceAddress(const QHostAddress& host, quint16 port)
{
    m_localHost = host;
    m_localPort = port;
}

void KcAndroidDevManager::startDiscovery()
{
    // A searcher that exists already is kept, so repeated calls do not start a second search.
    if (m_notice)
        return;
    m_notice = m_discoverySettings ? KcFindDevice::getDeviceNotice(*m_discoverySettings)
                                   : KcFindDevice::getDeviceNotice();
    // Connected before startNotice, so that no early answer is missed.
    connect(m_notice, &IKcDeviceNotice::successed, this, &KcAndroidDevManager::onAndroidDeviceFounded);
    connect(m_notice, &IKcDeviceNotice::failed, this, &KcAndroidDevManager::onAndroidDeviceLost);
    const QJsonObject request{
            {QStringLiteral("eventid"), QLatin1String(FindDeviceEventId)},
            {QStringLiteral("from"), QLatin1String(FromPlexRoom)},
            {QStringLiteral("to"), QLatin1String(CompanionAppId)},
    };
    qCInfo(lcKcAndroidDev) << "searching the LAN for a companion device";
    m_notice->startNotice(DiscoveryServiceContent,
                          QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Indented)));
}

void KcAndroidDevManager::onAndroidDeviceFounded(int nServiceContent, QString strIp, int nPort, QString strDevInfo)
{
    Q_UNUSED(nServiceContent)
    Q_UNUSED(strDevInfo)
    // The address comes from a datagram anyone on the LAN can send: only a literal address is used.
    const QHostAddress host(strIp);
    // Anything but an IP literal gives a null address, so a device name is refused. The port is
    // checked before the cast below, which would turn 65537 into 1.
    if (host.isNull() || nPort <= 0 || nPort > 0xffff) {
        qCWarning(lcKcAndroidDev) << "ignored a device answer with the address" << strIp.left(64) << "port" << nPort;
        return;
    }
    // Replaces whatever link exists, and may block the calling thread for up to ConnectTimeoutMs.
    // Success is announced only once the link really stands.
    if (!connectToDevice(host, quint16(nPort)))
        return;
    emit sigAndroidDeviceStatusChanged(true);
}

void KcAndroidDevManager::onAndroidDeviceLost()
{
    // The searcher heard nobody in its last period; a link that stands is still a link.
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        return;
    // Unlike onLinkDown, this reports false on each unsuccessful search period, whether or not a
    // link was known before.
    m_connected = false;
    emit sigAndroidDeviceStatusChanged(false);
}

void KcAndroidDevManager::connectLocalDevice()
{
    if (connectToDevice(m_localHost, m_localPort))
        emit sigAndroidDeviceStatusChanged(true);
}

// Returns true only with an established link and leaves the announcement to the caller. After a
// failure the socket is unconnected again, ready for another attempt.
bool KcAndroidDevManager::connectToDevice(const QHostAddress& host, quint16 port)
{
    if (m_socket->state() != QAbstractSocket::UnconnectedState) {
        qCInfo(lcKcAndroidDev) << "dropping the current companion-device link for" << host.toString() << "port" << port;
        // Closes at once and discards unsent data. If the old link was established, onLinkDown
        // runs during this call, so listeners hear false before the true of the new link.
        m_socket->abort();
    }
    m_socket->connectToHost(host.toString(), port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    if (!m_socket->waitForConnected(ConnectTimeoutMs)) {
        qCWarning(lcKcAndroidDev) << "could not connect to the companion device at" << host.toString() << "port" << port
                                  << ":" << m_socket->errorString();
        // Ends the attempt for good; without it the connection could still come up after false was
        // returned.
        m_socket->abort();
        return false;
    }
    m_connected = true;
    return true;
}

void KcAndroidDevManager::onLinkUp()
{
    // Bytes left from an earlier link must not be glued to the first message of this one.
    m_pending.clear();
    m_discarding = false;
    m_connected = true;
}

void KcAndroidDevManager::onLinkDown()
{
    // Raised before anything else, so that a loop in onRecvAndroidData, possibly further up the
    // call stack, sees that its link has gone.
    ++m_linkGeneration;
    if (!m_pending.isEmpty())
        qCWarning(lcKcAndroidDev) << "the companion device went away in the middle of a message;" << m_pending.size()
                                  << "bytes dropped";
    m_pending.clear();
    m_discarding = false;
    // The flag is cleared before the signal, so a slot that asks isConnected() gets the new state.
    // The old value prevents a second report when the loss was already announced.
    const bool was = m_connected;
    m_connected = false;
    qCInfo(lcKcAndroidDev) << "the companion-device link is down";
    if (was)
        emit sigAndroidDeviceStatusChanged(false);
}

void KcAndroidDevManager::disconnectDevice()
{
    if (m_socket->state() == QAbstractSocket::UnconnectedState) {
        m_socket->close();
        return;
    }
    // Unlike abort(), this lets queued data go out first. The link may already be down when it
    // returns, and only otherwise is there something to wait for, up to DisconnectTimeoutMs.
    m_socket->disconnectFromHost();
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->waitForDisconnected(DisconnectTimeoutMs);
    m_socket->close();
}

void KcAndroidDevManager::sendMessage(QJsonObject message)
{
    // Messages are not queued for a later link: without a connected device they are dropped.
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        qCDebug(lcKcAndroidDev) << "no companion device: dropped" << message.value(QStringLiteral("eventid")).toString();
        return;
    }
    // "&" occurs in compact JSON only inside strings, where its escape means the same and keeps
    // the message in one piece for the device.
    QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact);
    bytes.replace(MessageEnd, QByteArrayLiteral("\\u0026"));
    bytes.append(MessageEnd);
    if (m_socket->write(bytes) < 0) {
        qCWarning(lcKcAndroidDev) << "could not send to the companion device:" << m_socket->errorString();
        return;
    }
    // A false result also comes when nothing was left to write, so the remaining byte count
    // decides whether to warn. Bytes still waiting stay queued in the socket.
    if (!m_socket->waitForBytesWritten(WriteTimeoutMs) && m_socket->bytesToWrite() > 0)
        qCWarning(lcKcAndroidDev) << m_socket->bytesToWrite() << "bytes still wait to reach the companion device";
}

// Chunks need not match messages. With {"eventid" pending and :"x"}&{ arriving, the piece
// {"eventid":"x"} is handled and { is kept for the next call.
void KcAndroidDevManager::onRecvAndroidData(QByteArray data)
{
    // The rest of an oversized message is skipped up to its end character; what follows in the
    // same chunk is treated normally.
    if (m_discarding) {
        const int end = data.indexOf(MessageEnd);
        if (end < 0)
            return;
        data.remove(0, end + 1);
        m_discarding = false;
    }
    // A handler may end the link while the pieces run: work on a copy and keep the rest only when
    // the link is still the same.
    QByteArray buffer = m_pending + data;
    m_pending.clear();
    const quint64 generation = m_linkGeneration;
    int start = 0;
    for (;;) {
        const int end = buffer.indexOf(MessageEnd, start);
        if (end < 0)
            break;
        handlePiece(buffer.mid(start, end - start));
        start = end + 1;
        // The remaining bytes belong to a link that has ended. Storing them would spoil m_pending
        // for a link the handler may have opened meanwhile.
        if (generation != m_linkGeneration)
            return;
    }
    // Only the unfinished rest is measured: exactly 1048576 bytes are still kept, one more starts
    // the discarding.
    if (buffer.size() - start > MaxPendingBytes) {
        qCWarning(lcKcAndroidDev) << "dropped" << buffer.size() - start << "bytes from the companion device without a"
                                  << QByteArray(1, MessageEnd) << "(more than" << MaxPendingBytes << "bytes)";
        m_discarding = true;
        return;
    }
    m_pending = buffer.mid(start);
}

void KcAndroidDevManager::handlePiece(const QByteArray& piece)
{
    // Line breaks or blanks between two end characters are skipped without a warning.
    if (piece.trimmed().isEmpty())
        return;
    QJsonParseError error{};
    const QJsonDocument document = KcJsonText::parse(piece, &error);
    // Valid JSON is not enough: an array, for instance, has no event id and is refused as well.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(lcKcAndroidDev) << "ignored a companion-device message of" << piece.size()
                                  << "bytes that is not a JSON object";
        return;
    }
    const QJsonObject message = document.object();
    // A missing or non-text id becomes an empty string, matches neither table and ends at the
    // warning below.
    const QString eventId = message.value(QStringLiteral("eventid")).toString();
    if (listed(eventId, DispatchedEventIds, std::size(DispatchedEventIds))) {
        // The handler runs inside the receive loop and may disconnect the device; the loop checks
        // for that after each piece.
        if (m_eventHandler)
            m_eventHandler->dispatchEvent(message);
        else
            qCDebug(lcKcAndroidDev) << "no event handler for" << eventId;
        return;
    }
    if (listed(eventId, DeviceInfoEventIds, std::size(DeviceInfoEventIds))) {
        qCDebug(lcKcAndroidDev) << "companion device reported" << eventId;
        return;
    }
    // The id comes from the device and may be very long, so the log takes only its first 100
    // characters.
    qCWarning(lcKcAndroidDev) << "ignored a companion-device message with the event id" << eventId.left(100);
}
