/*
 * Probes the back end by opening a TCP connection and dropping it again. setCheckMode() starts a
 * cycle in which probe() connects, finishProbe() takes the first outcome (connected, error or
 * timeout) and the interval timer leads to the next probe. Both timers are single-shot and the
 * wait begins after a decision, so probes do not overlap.
 */
#include "kcnetworkstatemonitor.h"

#include "wirehubconstants.h"
#include "wirehublog.h"

#include <QCoreApplication>
#include <QUrl>

KcNetWorkStateMonitor::KcNetWorkStateMonitor(QObject* parent)
    : QObject(parent)
    , m_socket(this)
    , m_intervalTimer(this)
    , m_probeTimer(this)
    , m_checkInterval(WirehubConstants::DefaultCheckIntervalMs)
    , m_probeTimeout(WirehubConstants::DefaultProbeTimeoutMs)
{
    m_intervalTimer.setSingleShot(true);
    m_probeTimer.setSingleShot(true);
    connect(&m_intervalTimer, &QTimer::timeout, this, &KcNetWorkStateMonitor::probe);
    connect(&m_probeTimer, &QTimer::timeout, this, [this] { finishProbe(false); });
    connect(&m_socket, &QTcpSocket::connected, this, [this] { finishProbe(true); });
    connect(&m_socket, &QAbstractSocket::errorOccurred, this, [this] { finishProbe(false); });
}

int KcNetWorkStateMonitor::setCheckMode(QString mode)
{
    if (mode.compare(QLatin1String(WirehubConstants::CheckModeTcpSocket), Qt::CaseInsensitive) != 0) {
        qCWarning(lcWirehub) << "unknown network check mode" << mode;
        return -1;
    }
    // The mode is set once; asking again succeeds without starting a second cycle.
    if (!m_mode.isEmpty())
        return 0; // already probing
    m_mode = mode.toLower();
    // First probe from the event loop, so that callers connecting right after this call get the first state.
    m_intervalTimer.start(0);
    return 0;
}

void KcNetWorkStateMonitor::setCheckInterval(int ms)
{
    m_checkInterval = ms > 0 ? ms : WirehubConstants::DefaultCheckIntervalMs;
    // A wait in progress starts over with the new length. During a probe the timer is idle, and
    // finishProbe() picks the new value up.
    if (m_intervalTimer.isActive())
        m_intervalTimer.start(m_checkInterval);
}

void KcNetWorkStateMonitor::setProbeTimeout(int ms)
{
    m_probeTimeout = ms > 0 ? ms : WirehubConstants::DefaultProbeTimeoutMs;
}

void KcNetWorkStateMonitor::probe()
{
    // "HostAddress" is read on every probe: it may be set or changed after probing began.
    QString address = QCoreApplication::instance()
            ? QCoreApplication::instance()->property(WirehubConstants::HostAddressProperty).toString().trimmed()
            : QString();
    // Without a scheme, QUrl would take the name in "backend:8080" for the scheme and find no
    // host.
    if (!address.isEmpty() && !address.contains(QLatin1String("://")))
        address.prepend(QLatin1String("http://"));
    const QUrl url(address);
    const QString host = url.host();
    // A port in the address wins; otherwise https means 443 and anything else 80.
    const int port = url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);

    const QString target = host.isEmpty() ? QString() : QStringLiteral("%1:%2").arg(host).arg(port);
    // Logs a target when it changes, not on each probe.
    if (target != m_lastTarget) {
        m_lastTarget = target;
        if (target.isEmpty())
            qCWarning(lcWirehub) << "no usable HostAddress to probe:" << address;
        else
            qCInfo(lcWirehub).noquote() << "probing the back end at" << target;
    }
    // Set before the empty-target case too, because finishProbe() ignores calls while no probe is
    // open.
    m_probing = true;
    if (target.isEmpty()) {
        finishProbe(false);
        return;
    }

    m_socket.abort();
    m_probeTimer.start(m_probeTimeout);
    m_socket.connectToHost(host, quint16(port));
}

void KcNetWorkStateMonitor::finishProbe(bool reachable)
{
    if (!m_probing)
        return; // a late signal of a probe already decided
    // Cleared before abort(), so a signal the socket still sends cannot decide this probe twice.
    m_probing = false;
    m_probeTimer.stop();
    m_socket.abort();
    m_intervalTimer.start(m_checkInterval);

    // m_online starts as false, so without m_hasState a first "unreachable" would look like no
    // change and go unreported.
    if (m_hasState && m_online == reachable)
        return;
    m_hasState = true;
    m_online = reachable;
    qCInfo(lcWirehub) << "back end" << (reachable ? "reachable" : "unreachable");
    emit sglNetWorkState(reachable);
}
