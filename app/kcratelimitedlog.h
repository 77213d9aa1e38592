#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

// Writes warnings of one kind at most a few times a window (a second by default); the rest are
// counted, and the count is written as one line when the window ends. A flood of the same fault
// (junk connections, say) costs the log a few lines a second instead of one per event.
// Lives on one thread, which runs an event loop for the closing timer.
class KcRateLimitedLog : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultLinesPerWindow = 5;
    static constexpr int DefaultWindowMs = 1000;

    // kind names the lines in the count line ("<kind>: 12 more suppressed in 1000 ms").
    explicit KcRateLimitedLog(const QString& kind, int linesPerWindow = DefaultLinesPerWindow,
                              int windowMs = DefaultWindowMs, QObject* parent = nullptr);
    ~KcRateLimitedLog() override;

    // Writes text as a warning unless this window's lines are used up; then counts it. The log
    // line names the caller's source file and line, as a warning written there would.
    void warning(const QString& text, const char* file = __builtin_FILE(), int line = __builtin_LINE());

    // Lines counted and not written in the current window.
    int suppressed() const { return m_suppressed; }

private:
    void closeWindow();

    QString m_kind;
    int m_linesPerWindow;
    int m_windowMs;
    int m_written = 0;
    int m_suppressed = 0;
    // Where the last suppressed line came from, for the count line.
    const char* m_file = nullptr;
    int m_line = 0;
    QElapsedTimer m_window;
    QTimer m_closer;
};
