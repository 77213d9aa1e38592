#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;

// The transport of the test probes loaded into the programs: a local socket in the runtime folder
// named after the program file, one JSON object per line in ({"cmd": name, ...}) and one JSON
// object per line out ({"ok": true, ...} or {"ok": false, "error": text}). It exists only while
// KC_TEST_PROBE names the folder for the probe's artifacts, and says in the log that it is on.
class KcProbeServer : public QObject
{
    Q_OBJECT
public:
    using Command = std::function<QJsonObject(const QJsonObject& request)>;

    // Null unless KC_TEST_PROBE is set and the socket can be bound (logged).
    static KcProbeServer* startIfEnabled(QObject* parent);

    // "<runtime folder>/kcprobe-<program file name>.sock".
    static QString socketPathFor(const QString& programFile);

    // An answer's members without "ok"; a thrown error becomes {"ok": false, "error"} through fail().
    void addCommand(const QString& name, Command command);
    QString artifactsDir() const { return m_artifactsDir; }

    static QJsonObject fail(const QString& error);

private:
    KcProbeServer(const QString& artifactsDir, QObject* parent);
    bool listen(const QString& path);
    void onConnection();
    void onReadable(QLocalSocket* socket);
    QJsonObject answer(const QByteArray& line);

    QLocalServer* m_server = nullptr;
    QString m_artifactsDir;
    QHash<QString, Command> m_commands;
};
