/*
 * Reads the running processes from /proc and finds or ends them by image name. Each public call
 * that needs the list makes a new scan, so a process can start or end between the scan and the use
 * of its result. Names are compared without a trailing ".exe", which lets a Windows program name
 * find its counterpart here.
 */
#include "kcprocesses.h"

#include "kcoslog.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

const QLatin1String kExeSuffix(".exe");
// Linux adds this text to the link target once the file is gone. The array has 11 bytes with its
// terminating zero, so 10 are chopped.
const char kDeletedMark[] = " (deleted)";

QString baseName(const QByteArray& path)
{
    const int slash = path.lastIndexOf('/');
    return QFile::decodeName(slash < 0 ? path : path.mid(slash + 1));
}

QByteArray readSmallFile(const QByteArray& path)
{
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // /proc files report size 0; read what is there, bounded.
    return file.read(64 * 1024);
}

// The image name of one process, or an empty text when the process is gone.
QString imageNameOf(qint64 pid)
{
    const QByteArray dir = "/proc/" + QByteArray::number(pid);

    char target[PATH_MAX];
    // readlink writes no terminating zero, so the path is built from the returned length.
    const ssize_t n = ::readlink((dir + "/exe").constData(), target, sizeof(target) - 1);
    if (n > 0) {
        QByteArray path(target, int(n));
        // A program whose file was replaced or removed while it runs.
        if (path.endsWith(kDeletedMark))
            path.chop(int(sizeof(kDeletedMark) - 1));
        const QString name = baseName(path);
        if (!name.isEmpty())
            return name;
    }

    // No executable link: a kernel thread, another user's process, or one that has ended and
    // waits to be reaped, which "tasklist" would no longer show.
    const QByteArray stat = readSmallFile(dir + "/stat");
    // The program name stands in parentheses and may itself hold one, so the last is searched for:
    // in "12 (a) b) S 1" the state "S" is two places after it.
    const int close = stat.lastIndexOf(')');
    if (close < 0 || close + 2 >= stat.size())
        return {};
    const char state = stat.at(close + 2);
    if (state == 'Z' || state == 'X')
        return {};

    const QByteArray cmdline = readSmallFile(dir + "/cmdline");
    // Arguments are separated by zero bytes, and the first is the name the program was started by.
    // Kernel threads have none and fall through to "comm".
    const QByteArray argv0 = cmdline.left(cmdline.indexOf('\0'));
    if (!argv0.isEmpty()) {
        const QString name = baseName(argv0);
        if (!name.isEmpty())
            return name;
    }

    // For ordinary programs the kernel keeps at most 15 bytes here, so a longer name arrives cut.
    return QFile::decodeName(readSmallFile(dir + "/comm").trimmed());
}

// The result is a view into the given string, which must outlive it.
QStringRef withoutExe(const QString& name)
{
    if (name.endsWith(kExeSuffix, Qt::CaseInsensitive))
        return name.leftRef(name.size() - kExeSuffix.size());
    return name.leftRef(name.size());
}

} // namespace

namespace KcProcesses {

QList<ProcessInfo> listProcesses()
{
    QList<ProcessInfo> result;
    DIR* proc = ::opendir("/proc");
    if (!proc) {
        qCWarning(lcKcOs) << "cannot read the process list:" << std::strerror(errno);
        return result;
    }
    while (const dirent* entry = ::readdir(proc)) {
        // /proc also holds entries such as "self" and "meminfo", which fail the conversion to a
        // number.
        bool numeric = false;
        const qint64 pid = QByteArray(entry->d_name).toLongLong(&numeric);
        if (!numeric || pid <= 0)
            continue;
        const QString name = imageNameOf(pid);
        if (name.isEmpty())
            continue; // ended while we looked
        result.append({pid, name});
    }
    ::closedir(proc);
    return result;
}

// One line for each process, always with the suffix: "bash" with id 42 becomes "bash.exe 42".
QString taskListText()
{
    QString text;
    for (const ProcessInfo& info : listProcesses()) {
        text += info.imageName;
        if (!info.imageName.endsWith(kExeSuffix, Qt::CaseInsensitive))
            text += kExeSuffix;
        text += QLatin1Char(' ') + QString::number(info.pid) + QLatin1Char('\n');
    }
    return text;
}

// Only the suffix ignores case: "Viewer.EXE" equals "Viewer", but "viewer" does not. An empty
// name, or ".exe" alone, matches nothing, so killByImageName() ends nothing for it.
bool sameImage(const QString& a, const QString& b)
{
    const QStringRef left = withoutExe(a);
    const QStringRef right = withoutExe(b);
    return !left.isEmpty() && left == right;
}

bool isRunning(const QString& imageName)
{
    for (const ProcessInfo& info : listProcesses()) {
        if (sameImage(info.imageName, imageName))
            return true;
    }
    return false;
}

int killByImageName(const QString& imageName)
{
    const qint64 self = ::getpid();
    int signalled = 0;
    for (const ProcessInfo& info : listProcesses()) {
        // Without the first test, a program asking for its own name would end itself.
        if (info.pid == self || !sameImage(info.imageName, imageName))
            continue;
        // Counts signals sent, not processes already gone. ESRCH means that the process ended
        // after the scan, which needs no warning.
        if (::kill(pid_t(info.pid), SIGKILL) == 0) {
            ++signalled;
        } else if (errno != ESRCH) {
            qCWarning(lcKcOs) << "cannot end process" << info.pid << info.imageName
                              << std::strerror(errno);
        }
    }
    return signalled;
}

bool isPidAlive(qint64 pid)
{
    // To kill(), 0 and negative numbers mean process groups, and a value above INT_MAX would not
    // fit pid_t.
    if (pid <= 0 || pid > INT_MAX)
        return false;
    // Signal 0 only asks whether the process exists. EPERM means that it does but may not be
    // signalled by us; one that has ended but is not yet reaped counts as alive too.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace KcProcesses
