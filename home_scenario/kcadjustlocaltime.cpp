/*
 * Fetches the time of day from a Daytime server over TCP and sets the clock with it. startSync
 * opens the socket, takeReply gathers bytes until a whole line is there, and setSystemTimeOfDay
 * turns that line into a moment for the clock. A non-null m_socket marks a sync in progress, and
 * releaseSocket is the one place that ends it. Arriving data, the server's close, an error and the
 * time limit can each finish the exchange, so each path copes with a socket already released.
 */
#include "kcadjustlocaltime.h"

#include "kcclocksyncconstants.h"
#include "kcdaytimereply.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

using namespace KcClockSyncConstants;

namespace {

// An IP address or a DNS host name; anything else is refused before it reaches a resolver.
bool isHostName(const QString& host)
{
    static const QRegularExpression name(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    // The address test comes first because an IPv6 address has colons, which the name pattern
    // refuses. The pattern also refuses empty labels and hyphens at a label's edge, as in a..b or
    // -a.
    return !QHostAddress(host).isNull() || (host.size() <= 253 && name.match(host).hasMatch());
}

int positiveProperty(const char* property, int fallback, int maximum)
{
    bool ok = false;
    const int value = qApp->property(property).toInt(&ok);
    // Text that is no number, zero, negatives and values above the maximum all give the fallback:
    // a port property of 70000 yields the default port.
    return ok && value > 0 && value <= maximum ? value : fallback;
}

} // namespace

KcAdjustLocalTime::KcAdjustLocalTime(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("KcAdjustLocalTime"));
    hide();
}

void KcAdjustLocalTime::setClock(IKcSystemClock* clock)
{
    // Null goes back to the machine's clock, so m_clock is never null.
    m_clock = clock ? clock : &m_systemClock;
}

void KcAdjustLocalTime::startSync()
{
    // A sync is still going; a second call leaves it undisturbed.
    if (m_socket)
        return;
    const QVariant hostValue = qApp->property(kHostProperty);
    // A property that is set but blank still replaces the default host. It then fails isHostName,
    // and no connection is made.
    const QString host = hostValue.isValid() ? hostValue.toString().trimmed() : QLatin1String(kDefaultHost);
    const int port = positiveProperty(kPortProperty, kDefaultPort, 65535);
    const int timeoutMs = positiveProperty(kTimeoutProperty, kDefaultTimeoutMs, 600000);
    if (!isHostName(host)) {
        qWarning().noquote() << "clock sync: the Daytime host" << host << "is no host name; the clock is left alone";
        return;
    }
    m_connected = false;
    m_received.clear();
    m_socket = new QTcpSocket(this);
    // Queued, so that takeReply, which may abort the socket, runs after the socket has finished
    // emitting its signal.
    connect(m_socket, &QTcpSocket::readyRead, this, &KcAdjustLocalTime::slotOnReadReady, Qt::QueuedConnection);
    connect(m_socket, &QTcpSocket::connected, this, &KcAdjustLocalTime::slotOnConnected);
    // A reply without a line end is complete when the server closes.
    connect(m_socket, &QTcpSocket::disconnected, this, [this] { takeReply(true); }, Qt::QueuedConnection);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // The server closing is the normal end of a Daytime exchange, and the disconnected handler
        // deals with it.
        if (error == QAbstractSocket::RemoteHostClosedError)
            return;
        qWarning().noquote() << "clock sync: no time from the Daytime server:"
                             << (m_socket ? m_socket->errorString() : QString());
        // After a connection the socket stays for now, so that bytes already received can still be
        // read when it disconnects.
        if (!m_connected)
            releaseSocket();
    });
    m_socket->connectToHost(host, quint16(port), QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    // The limit holds for the whole exchange: a server that takes the connection and never
    // answers must not hold the socket, and with it every later sync, for the rest of the run.
    QTimer::singleShot(timeoutMs, m_socket, [this, attempt = m_socket] {
        // A released socket lives until its deferred deletion, so its timer may still fire when a
        // newer attempt has taken its place.
        if (m_socket != attempt)
            return;
        qWarning().noquote() << (m_connected ? "clock sync: the Daytime server sent no time in time"
                                             : "clock sync: the Daytime server did not answer in time");
        releaseSocket();
    });
}

void KcAdjustLocalTime::slotOnConnected()
{
    m_connected = true;
}

void KcAdjustLocalTime::slotOnReadReady()
{
    takeReply(false);
}

void KcAdjustLocalTime::takeReply(bool closed)
{
    if (!m_socket)
        return;
    // Asks only for the room left, so m_received never grows past the limit however much the
    // server sends.
    m_received += m_socket->read(kMaxReplyBytes - m_received.size());
    // The server may have closed before this queued call ran; an unended line then already counts
    // as complete.
    closed = closed || m_socket->state() == QAbstractSocket::UnconnectedState;
    const QByteArray line = KcDaytimeReply::firstLine(m_received, closed);
    // No line yet: keep waiting, unless the limit is reached or nothing more can come.
    if (line.isEmpty()) {
        if (m_received.size() >= kMaxReplyBytes) {
            qWarning() << "clock sync: no reply line within" << kMaxReplyBytes << "bytes";
            releaseSocket();
        } else if (closed) {
            qWarning() << "clock sync: the Daytime server closed without a reply";
            releaseSocket();
        }
        return;
    }
    setSystemTimeOfDay(KcDaytimeReply::timeFields(line));
    releaseSocket();
}

void KcAdjustLocalTime::setSystemTimeOfDay(const QStringList& fields)
{
    const QTime time = KcDaytimeReply::timeOfDay(fields);
    if (!time.isValid()) {
        qWarning().noquote() << "clock sync: the reply holds no time of day:" << fields.join(QLatin1Char(':')).left(64);
        return;
    }
    // The reply has no date, so the day is chosen around the clock's own reading: at 23:59:58, a
    // reply of 00:00:03 means five seconds ahead on the next day.
    const QDateTime moment = KcDaytimeReply::nearestMoment(m_clock->currentUtc(), time);
    if (m_clock->setUtc(moment))
        qDebug().noquote() << "clock sync: clock set to" << moment.toString(Qt::ISODateWithMs);
}

void KcAdjustLocalTime::releaseSocket()
{
    if (!m_socket)
        return;
    QTcpSocket* socket = m_socket;
    m_socket = nullptr;
    // Disconnected before the abort, which can emit disconnected and would otherwise call back in
    // here. Deletion is deferred because this may run inside one of the socket's own signals.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}
