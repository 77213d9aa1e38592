#pragma once

#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <functional>

// A helper program of the whiteboard tests run as a child process: takes commands on its
// standard input, and its standard output is collected line by line (standard error passes
// through). Closing its input ends it; the destructor does so and waits.
class KcPeerProcess : public QObject
{
    Q_OBJECT
public:
    explicit KcPeerProcess(QObject* parent = nullptr);
    ~KcPeerProcess() override;

    // Starts the program and waits, at most timeoutMs, for its "ready" line.
    bool start(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
               int timeoutMs);
    void writeLine(const QString& line);
    // Closes the input and waits for the end, killing the program after timeoutMs.
    void stop(int timeoutMs = 5000);

    QStringList lines() const { return m_lines; }
    // The lines that begin with prefix and a space, without them.
    QStringList linesAfter(const QString& prefix) const;
    // Runs the event loop until a line from number fromLine on satisfies the test, or timeoutMs
    // passed. Lines arrive only while the event loop runs, so lineCount() taken before a command
    // makes the wait see only the answers to it.
    bool waitForLine(const std::function<bool(const QString&)>& test, int timeoutMs, int fromLine = 0);
    int lineCount() const { return m_lines.size(); }
    QString errorString() const { return m_error; }

signals:
    void lineReceived(const QString& line);

private:
    void readOutput();

    QProcess m_process;
    QByteArray m_buffer;
    QStringList m_lines;
    QString m_error;
};
