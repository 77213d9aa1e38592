/*
 * Works out the program's folders, taking each root from its environment variable when that is set
 * and from a default otherwise. No result is cached: each call reads the environment again, and
 * runtimeDir() also creates and checks its folder every time. Paths in Windows form are moved by
 * cutting off a known prefix and putting the program-data root in its place.
 */
#include "kcpaths.h"

#include "kcoslog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString rootFromEnvironment(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString() : QDir::cleanPath(value);
}

// Strips a case-insensitive prefix that must end at a path boundary; returns false when absent.
bool takePrefix(const QString& path, const QString& prefix, QString* rest)
{
    if (!path.startsWith(prefix, Qt::CaseInsensitive))
        return false;
    const QString tail = path.mid(prefix.size());
    // "C:/ProgramData/x" leaves "/x" and matches, while "C:/ProgramData2" leaves "2" and does not.
    // An empty tail is the folder itself.
    if (!tail.isEmpty() && tail.at(0) != QLatin1Char('/') && tail.at(0) != QLatin1Char('\\'))
        return false;
    *rest = tail;
    return true;
}

} // namespace

namespace KcPaths {

QString programDataRoot()
{
    const QString root = rootFromEnvironment("KC_DATA_ROOT");
    if (!root.isEmpty())
        return root;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/varonclass");
}

QString desktopDir()
{
    const QString root = rootFromEnvironment("KC_DESKTOP_DIR");
    if (!root.isEmpty())
        return root;
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Qt can name a desktop folder that does not exist, so it is checked before use.
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir())
        return desktop;
    return QDir::homePath();
}

QString runtimeDir()
{
    QString dir = rootFromEnvironment("KC_RUNTIME_DIR");
    if (dir.isEmpty()) {
        const QString xdg = rootFromEnvironment("XDG_RUNTIME_DIR");
        dir = xdg.isEmpty() ? QStringLiteral("/tmp/varonclass-%1").arg(::getuid())
                            : xdg + QStringLiteral("/varonclass");
    }
    // A relative value is made absolute here, so that path() below yields the real parent: "run"
    // under "/srv" becomes "/srv/run" with the parent "/srv".
    dir = QFileInfo(dir).absoluteFilePath();

    // Only the last folder is ours to make private; its parents are made as usual.
    const QString parent = QFileInfo(dir).path();
    if (!QDir().mkpath(parent)) {
        qCWarning(lcKcOs) << "cannot create the parent of the runtime folder" << parent;
        return {};
    }
    const QByteArray native = QFile::encodeName(dir);
    // An existing folder is the usual case after the first call, so EEXIST goes on to the checks
    // below, which decide whether it can be used.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        qCWarning(lcKcOs) << "cannot create the runtime folder" << dir << std::strerror(errno);
        return {};
    }
    struct stat st = {};
    // lstat looks at a link itself and not at its target, so a link to a folder fails the S_ISDIR
    // test.
    if (::lstat(native.constData(), &st) != 0) {
        qCWarning(lcKcOs) << "cannot read the runtime folder" << dir << std::strerror(errno);
        return {};
    }
    if (!S_ISDIR(st.st_mode)) {
        qCWarning(lcKcOs) << "the runtime folder is not a folder (or is a link):" << dir;
        return {};
    }
    // Under /tmp another user may already own a folder of this name.
    if (st.st_uid != ::geteuid()) {
        qCWarning(lcKcOs) << "the runtime folder belongs to another user:" << dir;
        return {};
    }
    // The mask takes in the set-id and sticky bits too, so 0755 and 01700 are both set back to
    // 0700.
    if ((st.st_mode & 07777) != 0700 && ::chmod(native.constData(), 0700) != 0) {
        qCWarning(lcKcOs) << "cannot make the runtime folder private" << dir << std::strerror(errno);
        return {};
    }
    // The limit is 107 - 40 = 67 encoded bytes: 67 passes, 68 is warned about. The folder is still
    // returned, since ordinary files in it are not bound by the socket limit.
    if (native.size() > kMaxSocketPathBytes - kSocketNameReserveBytes)
        qCWarning(lcKcOs) << "the runtime folder path is too long for local sockets:" << dir;
    return dir;
}

QString mapWindowsPath(const QString& path)
{
    QString rest;
    if (takePrefix(path, QStringLiteral("C:/ProgramData"), &rest)
        || takePrefix(path, QStringLiteral("C:\\ProgramData"), &rest)
        || takePrefix(path, QStringLiteral("%ALLUSERSPROFILE%"), &rest)) {
        // The separator after the prefix is still in the rest and joins it to the root:
        // "C:\ProgramData\a\b" leaves "\a\b", which is added as "/a/b".
        rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return programDataRoot() + rest;
    }
    return path;
}

QString allUsersProfile()
{
    return programDataRoot();
}

} // namespace KcPaths
