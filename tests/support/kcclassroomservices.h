#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Runs the classroom-services program (the back-end stand-in) on a free loopback port for the
// life of the object, recording every request it receives; stopped in the destructor.
class KcClassroomServices
{
public:
    // dataFile: the demo data JSON; empty for the project's demo data.
    explicit KcClassroomServices(const QString& dataFile = QString());
    ~KcClassroomServices();

    // Before start: more command-line arguments, such as {"--mqtt-port", "1883"}.
    void setExtraArguments(const QStringList& arguments) { m_extraArguments = arguments; }
    // Before start: a file that takes the program's log lines instead of this process's standard
    // error (for runs with many requests).
    void setLogFile(const QString& path)
    {
        // A forwarded channel would bypass the file.
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setStandardErrorFile(path, QIODevice::Append);
    }

    // Starts the program and waits, at most timeoutMs, for its "listening on" line.
    bool start(int timeoutMs = 10000);
    // Ends the program (SIGTERM, then a kill after timeoutMs); true when it exited cleanly.
    bool stop(int timeoutMs = 5000);

    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    qint64 processId() const { return m_process.processId(); }
    quint16 port() const { return m_port; }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QString errorString() const { return m_error; }
    QString recordFile() const { return m_dir.filePath(QStringLiteral("requests.jsonl")); }

    // Every request received so far, oldest first: {"path", "method", "params"}.
    QList<QJsonObject> receivedRequests() const;

    static QString programPath();
    static QString demoDataFile();

private:
    QString m_dataFile;
    QStringList m_extraArguments;
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};
