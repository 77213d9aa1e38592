/*
 * Walks the process list and returns the first entry that passes four tests in a row: not the
 * caller, matching image name, same user, same runtime root. The name is compared before the two
 * tests that read /proc, so those run only for the few processes that match.
 */
#include "kcsiblingprocess.h"

#include "kcprocesses.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kRootVariables[] = {"KC_RUNTIME_DIR", "XDG_RUNTIME_DIR"};

// The value of one variable in a /proc environ block; a null array when it is not set.
QByteArray variableIn(const QByteArray& environ, const char* name)
{
    // The "=" belongs to the prefix so that a longer name such as XDG_RUNTIME_DIRS is not taken
    // for XDG_RUNTIME_DIR.
    const QByteArray prefix = QByteArray(name) + '=';
    for (const QByteArray& entry : environ.split('\0')) {
        if (entry.startsWith(prefix))
            return entry.mid(prefix.size());
    }
    return {};
}

bool sameUser(qint64 pid)
{
    struct stat info {};
    const QByteArray dir = "/proc/" + QByteArray::number(pid);
    return ::stat(dir.constData(), &info) == 0 && info.st_uid == ::getuid();
}

bool sameRuntimeRoot(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray environ = file.read(1024 * 1024);
    for (const char* name : kRootVariables) {
        // Null and empty arrays compare equal, so a variable unset on one side and set to nothing
        // on the other still agrees.
        if (variableIn(environ, name) != qgetenv(name))
            return false;
    }
    return true;
}

} // namespace

namespace KcSiblingProcess {

qint64 find(const QString& imageName)
{
    const qint64 self = QCoreApplication::applicationPid();
    for (const KcProcesses::ProcessInfo& info : KcProcesses::listProcesses()) {
        if (info.pid != self && KcProcesses::sameImage(info.imageName, imageName) && sameUser(info.pid)
            && sameRuntimeRoot(info.pid))
            return info.pid;
    }
    return 0;
}

} // namespace KcSiblingProcess
