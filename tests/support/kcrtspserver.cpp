/*
 * Runs the Python server script as a child process and learns its port from the line it prints on
 * standard output. The state of that process decides what the other calls do: starting a running
 * server changes nothing, and ending or signalling one that has ended does nothing.
 */
#include "kcrtspserver.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

#include <signal.h>

namespace {
// Debian's interpreter: the GStreamer bindings come from Debian packages.
constexpr char kPython[] = "/usr/bin/python3";
} // namespace

KcRtspServer::KcRtspServer()
{
    m_process.setProgram(QString::fromLatin1(kPython));
    m_process.setArguments({scriptPath()});
    // Standard error goes straight to the test's own output; standard output stays readable for
    // the port line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

KcRtspServer::~KcRtspServer()
{
    stop();
}

QString KcRtspServer::scriptPath()
{
    return QStringLiteral(KC_SOURCE_DIR "/tests/support/kcrtspserver.py");
}

QString KcRtspServer::url(const QString& mount) const
{
    return QStringLiteral("rtsp://127.0.0.1:%1/%2").arg(m_port).arg(mount);
}

bool KcRtspServer::start(int timeoutMs)
{
    if (isRunning())
        return true;
    // A failed start thus leaves port 0, not the port of an earlier run.
    m_port = 0;
    m_process.start();
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(scriptPath(), m_process.errorString());
        return false;
    }
    static const QRegularExpression listening(QStringLiteral("^listening on 127\\.0\\.0\\.1:(\\d+)\\s*$"));
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (!m_process.canReadLine() && !m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            // A child that has ended prints nothing more, so the wait ends before the deadline.
            if (m_process.state() == QProcess::NotRunning)
                break;
            continue;
        }
        while (m_process.canReadLine()) {
            const QRegularExpressionMatch match = listening.match(QString::fromUtf8(m_process.readLine()));
            if (match.hasMatch()) {
                m_port = quint16(match.captured(1).toUInt());
                return true;
            }
        }
    }
    m_error = QStringLiteral("the RTSP server did not report listening within %1 ms").arg(timeoutMs);
    stop();
    return false;
}

void KcRtspServer::signal(int number)
{
    // Without the check, a process id of 0 would send the signal to the test's own process group.
    if (isRunning())
        ::kill(pid_t(m_process.processId()), number);
}

void KcRtspServer::stop()
{
    if (!isRunning())
        return;
    // A stopped process acts on SIGTERM only once it is continued.
    thaw();
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void KcRtspServer::kill()
{
    if (!isRunning())
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
}

void KcRtspServer::freeze()
{
    signal(SIGSTOP);
}

void KcRtspServer::thaw()
{
    signal(SIGCONT);
}
