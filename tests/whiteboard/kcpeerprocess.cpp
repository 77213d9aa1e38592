/*
 * Drives a child process and turns its output into lines. start() returns true once the child has
 * printed its ready line, which it awaits through waitForLine(). Output reaches readOutput()
 * through the event loop, passes through m_buffer into m_lines and goes out as lineReceived, the
 * signal that waitForLine() listens to.
 */
#include "kcpeerprocess.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

KcPeerProcess::KcPeerProcess(QObject* parent)
    : QObject(parent)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &KcPeerProcess::readOutput);
}

KcPeerProcess::~KcPeerProcess()
{
    stop();
}

bool KcPeerProcess::start(const QString& program, const QStringList& arguments,
                          const QProcessEnvironment& environment, int timeoutMs)
{
    m_process.setProcessEnvironment(environment);
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("%1 did not start: %2").arg(program, m_process.errorString());
        return false;
    }
    if (!waitForLine([](const QString& line) { return line == QLatin1String("ready"); }, timeoutMs)) {
        m_error = QStringLiteral("%1 did not get ready (%2)").arg(program, m_lines.join(QLatin1String(" | ")));
        return false;
    }
    return true;
}

void KcPeerProcess::writeLine(const QString& line)
{
    m_process.write(line.toUtf8() + '\n');
}

void KcPeerProcess::stop(int timeoutMs)
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(timeoutMs)) {
        m_process.kill();
        m_process.waitForFinished(timeoutMs);
    }
}

QStringList KcPeerProcess::linesAfter(const QString& prefix) const
{
    QStringList found;
    // The space belongs to the match: prefix "oid" takes "7" from "oid 7" but skips "oids 7".
    const QString start = prefix + QLatin1Char(' ');
    for (const QString& line : m_lines) {
        if (line.startsWith(start))
            found.append(line.mid(start.size()));
    }
    return found;
}

bool KcPeerProcess::waitForLine(const std::function<bool(const QString&)>& test, int timeoutMs, int fromLine)
{
    // Stored lines are checked first because lineReceived is not emitted for them again. With 3
    // lines stored and fromLine 3 this checks none, so only new lines can match.
    for (int i = qMax(0, fromLine); i < m_lines.size(); ++i) {
        if (test(m_lines.at(i)))
            return true;
    }
    QEventLoop loop;
    bool found = false;
    const QMetaObject::Connection seen = connect(this, &KcPeerProcess::lineReceived, &loop, [&](const QString& line) {
        if (test(line)) {
            found = true;
            loop.quit();
        }
    });
    const QMetaObject::Connection gone = connect(&m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
                                                 &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // For a child that has already ended, finished would not come again and the loop would run
    // until the timeout.
    if (m_process.state() != QProcess::NotRunning)
        loop.exec();
    disconnect(seen);
    disconnect(gone);
    return found;
}

void KcPeerProcess::readOutput()
{
    m_buffer.append(m_process.readAllStandardOutput());
    int end = 0;
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        // Decoding waits for the whole line, so a UTF-8 character split between two reads stays
        // intact. From "a\nbc" this takes "a" and leaves "bc" for the next read.
        const QString line = QString::fromUtf8(m_buffer.left(end));
        m_buffer.remove(0, end + 1);
        m_lines.append(line);
        emit lineReceived(line);
    }
}
