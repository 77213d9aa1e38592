#pragma once

#include <QByteArray>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A mosquitto broker of one test's own on a free 127.0.0.1 port (TCP no-delay, no persistence).
// stop() and start() keep the port, so a test can restart the broker under connected clients.
// The destructor stops it.
class KcMosquitto
{
public:
    KcMosquitto();
    ~KcMosquitto();

    // Before start: lines appended to the generated configuration (e.g. "acl_file /path/kcim.acl").
    void setExtraConfig(const QStringList& lines);
    // Before start: the user names and passwords the broker accepts; anonymous clients are then
    // refused. Without users anyone may connect.
    void setUsers(const QHash<QString, QString>& users);
    // Before start: run the shipped broker configuration (by default the build's mosquitto.conf,
    // the one the demo runs) instead of the generated one. The run copy differs from it only as the
    // demo's does: this broker's port, password file, pid file and log, and "user" when run as root.
    // The password file starts with the users of setUsers (the service accounts); lines of
    // setExtraConfig are appended.
    void useShippedConfig(const QString& path = shippedConfigPath());
    static QString shippedConfigPath();
    // The password file and the pid file of the broker (the back end maintains and signals them).
    QString passwordFile() const;
    QString pidFile() const;

    // Starts /usr/sbin/mosquitto and waits, at most timeoutMs, until it accepts TCP connections.
    // The first start picks a free port; later starts reuse it. False (with errorString()) on failure.
    bool start(int timeoutMs = 10000);
    void stop();
    // Ends the broker at once (SIGKILL): what it held in memory is gone.
    void kill();
    bool isRunning() const;

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return m_port; }
    QString configPath() const;
    // What the broker printed so far (its log), for failure messages.
    QString output() const;
    QString errorString() const { return m_error; }

private:
    bool writeFiles();
    bool writePasswordFile(QString* path);
    bool shippedConfigLines(QStringList* lines);
    QString consoleFile() const;
    QString logFile() const;
    QString printedSince(qint64 consoleOffset, qint64 logOffset) const;
    bool launch(int timeoutMs, bool* portTaken);

    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QStringList m_extraConfig;
    QHash<QString, QString> m_users;
    QString m_shippedConfig;
    bool m_filesWritten = false;
    QString m_error;
};
