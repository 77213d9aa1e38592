#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class KcMosquitto;

// Runs the classroom-services program (the back-end stand-in) on a free loopback port for the
// life of the object, recording every request it receives; stopped in the destructor.
class KcClassroomServices
{
public:
    // dataFile: the demo data JSON; empty for the project's demo data.
    explicit KcClassroomServices(const QString& dataFile = QString());
    ~KcClassroomServices();

    // What the program does on its broker: only announce whiteboard batches, or also enrol the
    // classrooms (write each IM signature into the broker's password file and have it reload).
    enum class BrokerRole { Announce, AnnounceAndEnrol };
    // Before start: the program signs in to the started broker as user; the password reaches it
    // through its environment, never its command line.
    void useBroker(const KcMosquitto& broker, const QString& user, const QString& password,
                   BrokerRole role = BrokerRole::AnnounceAndEnrol);
    // Before start: more command-line arguments, such as {"--daytime-port", "0"}.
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
    // Ends the program at once (SIGKILL), as a crash would.
    void kill();
    // Starts the program again after a stop or kill, on the port it had and with its whiteboard
    // store and request record.
    bool restart(int timeoutMs = 10000);

    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    qint64 processId() const { return m_process.processId(); }
    quint16 port() const { return m_port; }
    // The Daytime service's port when started with {"--daytime-port", "0"} (or another port); else 0.
    quint16 daytimePort() const { return m_daytimePort; }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QString errorString() const { return m_error; }
    QString recordFile() const { return m_dir.filePath(QStringLiteral("requests.jsonl")); }
    // The whiteboard service's SQLite store, kept over restarts of this object's program.
    QString whiteboardStoreFile() const { return m_dir.filePath(QStringLiteral("whiteboard.db")); }

    // The next count requests of apiPath ("api/user/userinfo") are answered with body (HTTP 200)
    // in place of the real answer; count -1 until cleared, 0 clears.
    bool armReply(const QString& apiPath, const QJsonObject& body, int count = 1);
    // The next count requests of apiPath (or "*": every api) get a fault: mode "delay" (answered
    // after delayMs), "refuse" ("success": false), "error" (HTTP 500), "garbage" (no JSON), or
    // "none" (with "*": clears every armed fault and answer). A delay may go with any mode.
    bool armFault(const QString& apiPath, const QString& mode, int count = 1, int delayMs = 0);

    // Every request received so far, oldest first: {"path", "method", "params"}.
    QList<QJsonObject> receivedRequests() const;

    static QString programPath();
    static QString demoDataFile();

private:
    bool launch(quint16 port, int timeoutMs);

    // POSTs a JSON object to one of the test routes; true when the services accepted it. Blocks
    // without an event loop, so nothing of the test runs meanwhile.
    bool postTestControl(const QString& route, const QJsonObject& body);

    QString m_dataFile;
    QStringList m_brokerArguments;
    QString m_brokerPassword;
    QStringList m_extraArguments;
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    quint16 m_daytimePort = 0;
    QString m_error;
};
