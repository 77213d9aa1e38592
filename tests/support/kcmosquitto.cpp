/*
 * Runs a mosquitto broker of its own on a free loopback port, with its files in a temporary
 * folder. The setters only record what is wanted and mark the files as stale; start() picks a
 * port, writes the configuration and password file if needed, and calls launch(), which returns
 * once the broker has announced itself and accepts a connection. The port is kept for later
 * starts, so clients can find a restarted broker where it was. What the broker prints is read back
 * from two files, both to detect readiness and to explain a failure.
 */
#include "kcmosquitto.h"

#include "kctestroots.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QTcpSocket>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

namespace {

constexpr char BrokerProgram[] = "/usr/sbin/mosquitto";
constexpr char PasswdProgram[] = "/usr/bin/mosquitto_passwd";
// Printed once the listeners are open.
constexpr char RunningLine[] = " running";
// Applies to each wait separately: stop() may wait this long after the polite request and again
// after the kill.
constexpr int StopTimeoutMs = 5000;
constexpr int FreePortAttempts = 5;

} // namespace

KcMosquitto::KcMosquitto()
{
    // Sends stderr into the same console file as stdout, so printedSince() finds error messages
    // there too.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

KcMosquitto::~KcMosquitto()
{
    stop();
}

// Takes effect at the next start that launches a broker; a running one keeps its configuration.
// These lines go last in the file, whichever configuration is used.
void KcMosquitto::setExtraConfig(const QStringList& lines)
{
    m_extraConfig = lines;
    m_filesWritten = false;
}

void KcMosquitto::setUsers(const QHash<QString, QString>& users)
{
    m_users = users;
    m_filesWritten = false;
}

// A non-empty path makes writeFiles() adapt that file instead of composing its own configuration.
void KcMosquitto::useShippedConfig(const QString& path)
{
    m_shippedConfig = path;
    m_filesWritten = false;
}

QString KcMosquitto::shippedConfigPath()
{
    return QStringLiteral(KC_BIN_DIR "/mosquitto.conf");
}

QString KcMosquitto::passwordFile() const
{
    return m_dir.filePath(QStringLiteral("passwords"));
}

QString KcMosquitto::pidFile() const
{
    return m_dir.filePath(QStringLiteral("mosquitto.pid"));
}

QString KcMosquitto::configPath() const
{
    return m_dir.filePath(QStringLiteral("mosquitto.conf"));
}

// Reads from offset 0, so console output of earlier launches, which is appended to the same file,
// is included.
QString KcMosquitto::output() const
{
    return printedSince(0, 0);
}

// The offsets are in bytes. A file that does not exist yet is skipped, and the log text follows
// the console text rather than being merged by time.
QString KcMosquitto::printedSince(qint64 consoleOffset, qint64 logOffset) const
{
    QString printed;
    // The console holds what comes before the log opens (configuration errors), the log the rest.
    const QList<QPair<QString, qint64>> files{{consoleFile(), consoleOffset}, {logFile(), logOffset}};
    for (const auto& file : files) {
        QFile f(file.first);
        if (f.open(QIODevice::ReadOnly) && f.seek(file.second))
            printed += QString::fromLocal8Bit(f.readAll());
    }
    return printed;
}

QString KcMosquitto::consoleFile() const
{
    return m_dir.filePath(QStringLiteral("mosquitto.out"));
}

QString KcMosquitto::logFile() const
{
    return m_dir.filePath(QStringLiteral("mosquitto.log"));
}

bool KcMosquitto::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

bool KcMosquitto::writePasswordFile(QString* path)
{
    *path = passwordFile();
    QFile passwords(*path);
    if (!passwords.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = QStringLiteral("cannot write %1").arg(*path);
        return false;
    }
    // Narrowed before anything is written, as the passwords stand in plain text until the hasher
    // has run.
    passwords.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    for (auto it = m_users.cbegin(); it != m_users.cend(); ++it)
        passwords.write((it.key() + QLatin1Char(':') + it.value() + QLatin1Char('\n')).toUtf8());
    passwords.close();
    // Without users an empty file remains and the path is still handed back, so a password_file
    // line can name it.
    if (m_users.isEmpty())
        return true;
    // Hashes the plain file in place; the passwords never appear on a command line.
    QProcess hasher;
    hasher.start(QLatin1String(PasswdProgram), {QStringLiteral("-U"), *path});
    // A hasher that could not be started also ends up here, since waitForFinished() returns false
    // for it.
    if (!hasher.waitForFinished(10000) || hasher.exitStatus() != QProcess::NormalExit || hasher.exitCode() != 0) {
        m_error = QStringLiteral("mosquitto_passwd failed: %1").arg(QString::fromLocal8Bit(hasher.readAll()));
        return false;
    }
    return true;
}

// Copies the shipped file line by line, swapping only the directives that depend on this run, so
// the rest is tested as shipped. A directive the file lacks is not added.
bool KcMosquitto::shippedConfigLines(QStringList* lines)
{
    QFile shipped(m_shippedConfig);
    if (!shipped.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot read the shipped broker configuration %1").arg(m_shippedConfig);
        return false;
    }
    QString passwords;
    if (!writePasswordFile(&passwords))
        return false;
    // The lines a run sets for itself, as tools/run-demo.sh does.
    const QHash<QString, QString> perRun{
        {QStringLiteral("listener"), QStringLiteral("listener %1 127.0.0.1").arg(m_port)},
        {QStringLiteral("password_file"), QStringLiteral("password_file %1").arg(passwords)},
        {QStringLiteral("pid_file"), QStringLiteral("pid_file %1").arg(pidFile())},
        {QStringLiteral("log_dest"), QStringLiteral("log_dest file %1").arg(logFile())},
    };
    for (const QString& line : QString::fromUtf8(shipped.readAll()).split(QLatin1Char('\n'))) {
        // The key is the text before the first space: "listener 1883" becomes this run's listener
        // line, while "# listener 1883" has the key "#" and is kept.
        const QString key = line.section(QLatin1Char(' '), 0, 0);
        lines->append(perRun.value(key, line));
    }
    if (geteuid() == 0)
        lines->append(QStringLiteral("user root"));
    *lines << m_extraConfig;
    return true;
}

// m_filesWritten is set only after the configuration is written, so a start that failed earlier on
// writes everything again next time.
bool KcMosquitto::writeFiles()
{
    if (!m_shippedConfig.isEmpty()) {
        QStringList shippedLines;
        if (!shippedConfigLines(&shippedLines))
            return false;
        QFile config(configPath());
        if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            m_error = QStringLiteral("cannot write %1").arg(configPath());
            return false;
        }
        config.write((shippedLines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        m_filesWritten = true;
        return true;
    }

    QStringList lines{
        QStringLiteral("per_listener_settings false"),
        QStringLiteral("listener %1 127.0.0.1").arg(m_port),
        QStringLiteral("set_tcp_nodelay true"),
        QStringLiteral("persistence false"),
        // A log file is flushed line by line; stdout into a file would sit in a buffer.
        QStringLiteral("log_dest file %1").arg(logFile()),
        QStringLiteral("log_type error"),
        QStringLiteral("log_type warning"),
        QStringLiteral("log_type notice"),
        QStringLiteral("log_type information"),
        QStringLiteral("connection_messages true"),
    };
    // Run as root, mosquitto would switch to its own user, who cannot read this test's folder.
    if (geteuid() == 0)
        lines << QStringLiteral("user root");

    // With no users anyone may connect; as soon as one is set, every client needs a name and
    // password.
    if (m_users.isEmpty()) {
        lines << QStringLiteral("allow_anonymous true");
    } else {
        QString passwordPath;
        if (!writePasswordFile(&passwordPath))
            return false;
        lines << QStringLiteral("allow_anonymous false") << QStringLiteral("password_file %1").arg(passwordPath);
    }
    lines << m_extraConfig;

    QFile config(configPath());
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = QStringLiteral("cannot write %1").arg(configPath());
        return false;
    }
    config.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    m_filesWritten = true;
    return true;
}

bool KcMosquitto::start(int timeoutMs)
{
    // Returns before looking at the files, so changed settings need a stop() first.
    if (isRunning())
        return true;
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    // One deadline for all attempts: if the first uses 300 of 10000 ms, the next gets about 9700.
    const QDeadlineTimer deadline(timeoutMs);
    const bool firstStart = m_port == 0;
    for (int attempt = 0; attempt < FreePortAttempts; ++attempt) {
        if (firstStart) {
            m_port = kcFreeLoopbackPort();
            // The port is part of the configuration, so a new one makes the written file stale.
            m_filesWritten = false;
        }
        if (!m_filesWritten && !writeFiles())
            return false;
        bool portTaken = false;
        if (launch(int(qMax<qint64>(deadline.remainingTime(), 1)), &portTaken))
            return true;
        // Another process took the free port between the look-up and the broker's bind: try another.
        if (!portTaken || !firstStart || deadline.hasExpired())
            break;
    }
    return false;
}

bool KcMosquitto::launch(int timeoutMs, bool* portTaken)
{
    // Both files outlive a launch. Without these starting sizes, a restart would find the previous
    // run's " running" line and take the broker for ready too early. A missing file counts as size
    // 0.
    const qint64 consoleStart = QFileInfo(consoleFile()).size();
    const qint64 logStart = QFileInfo(logFile()).size();
    m_process.setStandardOutputFile(consoleFile(), QIODevice::Append);
    m_process.start(QLatin1String(BrokerProgram), {QStringLiteral("-c"), configPath()});
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(QLatin1String(BrokerProgram), m_process.errorString());
        return false;
    }

    const QDeadlineTimer deadline(timeoutMs);
    bool announced = false;
    while (!deadline.hasExpired()) {
        // Serves as the pause between polls as well; a broker that ends during this loop has
        // failed to start.
        if (m_process.waitForFinished(25)) {
            // Only this exit can report a taken port, which is what lets start() try another one.
            const QString printed = printedSince(consoleStart, logStart);
            *portTaken = printed.contains(QLatin1String("Address already in use"));
            m_error = QStringLiteral("mosquitto exited at start: %1").arg(printed.trimmed());
            return false;
        }
        if (!announced)
            announced = printedSince(consoleStart, logStart).contains(QLatin1String(RunningLine));
        // A connection alone proves nothing: if another process holds the port, it would accept
        // the probe while this broker is about to exit. Hence the broker's own announcement comes
        // first.
        if (!announced)
            continue;
        QTcpSocket probe;
        probe.connectToHost(host(), m_port);
        if (probe.waitForConnected(200)) {
            probe.abort();
            return true;
        }
    }
    m_error = QStringLiteral("mosquitto did not accept connections on port %1 within %2 ms: %3")
                  .arg(m_port)
                  .arg(timeoutMs)
                  .arg(printedSince(consoleStart, logStart).trimmed());
    // Called after the message is built. A broker left running here would make the next start()
    // return true at once, although it never became ready.
    stop();
    return false;
}

// Ends the broker without letting it shut down in order, as a crash would. Waiting for the exit
// means a following start() really launches a new one.
void KcMosquitto::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(StopTimeoutMs);
}

void KcMosquitto::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // A broker that ignores the request to terminate is killed, so that it does not keep the port.
    if (!m_process.waitForFinished(StopTimeoutMs)) {
        m_process.kill();
        m_process.waitForFinished(StopTimeoutMs);
    }
}
