/*
 * Records Qt log messages in one list shared by the whole process, guarded by a mutex, and passes
 * each on to the handler installed before.
 */
#include "logcapture.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex g_mutex;
QList<QPair<QtMsgType, QString>> g_lines;
QtMessageHandler g_previous = nullptr;
} // namespace

LogCapture::LogCapture()
{
    // Held across the install, so a message from another thread waits in handler() until
    // g_previous is set and is still forwarded.
    QMutexLocker lock(&g_mutex);
    g_lines.clear();
    m_previous = qInstallMessageHandler(&LogCapture::handler);
    g_previous = m_previous;
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    QMutexLocker lock(&g_mutex);
    g_lines.clear();
    g_previous = nullptr;
}

int LogCapture::count(QtMsgType type, const QString& text) const
{
    QMutexLocker lock(&g_mutex);
    int found = 0;
    for (const auto& line : qAsConst(g_lines))
        found += line.first == type && line.second == text ? 1 : 0;
    return found;
}

bool LogCapture::contains(QtMsgType type, const QString& fragment) const
{
    QMutexLocker lock(&g_mutex);
    for (const auto& line : qAsConst(g_lines)) {
        if (line.first == type && line.second.contains(fragment))
            return true;
    }
    return false;
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Copied under the lock but called after its release, so a slow previous handler does not keep
    // other threads or count() waiting.
    QtMessageHandler previous = nullptr;
    {
        QMutexLocker lock(&g_mutex);
        g_lines.append({type, message});
        previous = g_previous;
    }
    if (previous)
        previous(type, context, message);
}
