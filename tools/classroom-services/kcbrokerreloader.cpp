/*
 * Turns a pid file into a SIGHUP for the broker, checking the number, then the process's name and
 * owner under /proc, before it signals. Success means only that the signal was sent, not that the
 * broker has finished reloading, which is why KcBrokerAccounts probes afterwards.
 */
#include "kcbrokerreloader.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char BrokerName[] = "mosquitto";
// A pid file is one decimal number and a line end.
constexpr qint64 MaxPidFileBytes = 32;

} // namespace

KcBrokerReloader::KcBrokerReloader(const QString& pidFile)
    : m_pidFile(pidFile)
{
}

bool KcBrokerReloader::reload(QString* error) const
{
    QFile file(m_pidFile);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the broker's pid file %1: %2").arg(m_pidFile, file.errorString());
        return false;
    }
    bool ok = false;
    const qint64 pid = file.read(MaxPidFileBytes).trimmed().toLongLong(&ok);
    // To kill(), 0 and negative numbers mean process groups or every process, and 1 is init, so
    // none may pass. The upper bound keeps the later cast to pid_t lossless.
    if (!ok || pid <= 1 || pid > 0x3fffffff) {
        *error = QStringLiteral("the broker's pid file %1 holds no process id").arg(m_pidFile);
        return false;
    }

    const QByteArray proc = "/proc/" + QByteArray::number(pid);
    QFile comm(QString::fromLatin1(proc + "/comm"));
    // A process that has ended has no comm file; the name then stays empty and fails the
    // comparison below.
    const QByteArray name = comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray();
    struct stat info{};
    if (name != BrokerName || ::stat(proc.constData(), &info) != 0 || info.st_uid != ::geteuid()) {
        *error = QStringLiteral("process %1 of the broker's pid file is no mosquitto of this user").arg(pid);
        return false;
    }
    if (::kill(pid_t(pid), SIGHUP) != 0) {
        *error = QStringLiteral("cannot signal the broker (process %1): %2").arg(pid).arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}
