/*
 * Limits repeated warnings by counting them within a window. The first warning opens the window
 * and starts a one-shot timer; closing it, whether by the timer, a late warning or destruction,
 * writes the number of held-back lines and resets the counters.
 */
#include "kcratelimitedlog.h"

#include <QDebug>
#include <QMessageLogger>

KcRateLimitedLog::KcRateLimitedLog(const QString& kind, int linesPerWindow, int windowMs, QObject* parent)
    : QObject(parent)
    , m_kind(kind)
    , m_linesPerWindow(qMax(1, linesPerWindow))
    , m_windowMs(qMax(1, windowMs))
{
    m_closer.setSingleShot(true);
    connect(&m_closer, &QTimer::timeout, this, &KcRateLimitedLog::closeWindow);
}

KcRateLimitedLog::~KcRateLimitedLog()
{
    // The count of a window cut short is not lost.
    closeWindow();
}

void KcRateLimitedLog::warning(const QString& text, const char* file, int line)
{
    // The timer fires only from the event loop, so an expired window can still be open here; its
    // count is written before the new window starts.
    if (!m_window.isValid() || m_window.hasExpired(m_windowMs)) {
        closeWindow();
        m_window.start();
        m_closer.start(m_windowMs);
    }
    // With 5 lines a window, 17 warnings give 5 written and 12 counted.
    if (m_written < m_linesPerWindow) {
        ++m_written;
        QMessageLogger(file, line, nullptr).warning().noquote() << text;
    } else {
        ++m_suppressed;
        m_file = file;
        m_line = line;
    }
}

void KcRateLimitedLog::closeWindow()
{
    m_closer.stop();
    if (m_suppressed > 0) {
        const qint64 elapsed = m_window.isValid() ? m_window.elapsed() : 0;
        QMessageLogger(m_file, m_line, nullptr).warning().noquote()
                << QStringLiteral("%1: %2 more suppressed in %3 ms").arg(m_kind).arg(m_suppressed).arg(elapsed);
    }
    m_written = 0;
    m_suppressed = 0;
    m_window.invalidate();
}
