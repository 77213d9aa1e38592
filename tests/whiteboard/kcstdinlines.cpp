/*
 * Gathers what each read of standard input brings in m_buffer and emits lineRead for every
 * complete line, keeping an unfinished rest for the next read.
 */
#include "kcstdinlines.h"

#include <cerrno>
#include <unistd.h>

KcStdinLines::KcStdinLines(QObject* parent)
    : QObject(parent)
    , m_notifier(STDIN_FILENO, QSocketNotifier::Read)
{
    connect(&m_notifier, &QSocketNotifier::activated, this, &KcStdinLines::readAvailable);
}

void KcStdinLines::readAvailable()
{
    char chunk[65536];
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (got < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (got <= 0) {
        // At end of input the descriptor stays readable, so an enabled notifier would keep firing
        // and finished would repeat.
        m_notifier.setEnabled(false);
        emit finished();
        return;
    }
    m_buffer.append(chunk, int(got));
    int end = 0;
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        emit lineRead(QString::fromUtf8(line));
    }
}
