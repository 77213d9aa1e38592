#pragma once

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>

// Reads this process's standard input line by line on the event loop (the helper programs of
// the whiteboard tests take their commands this way).
class KcStdinLines : public QObject
{
    Q_OBJECT
public:
    explicit KcStdinLines(QObject* parent = nullptr);

signals:
    void lineRead(const QString& line);
    // Standard input was closed: the parent is gone or done.
    void finished();

private:
    void readAvailable();

    QSocketNotifier m_notifier;
    QByteArray m_buffer;
};
