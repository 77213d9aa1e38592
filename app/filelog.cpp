/*
 * Writes Qt's log messages to text files, one file a minute, in a folder chosen by "version.ini".
 * installFileLog checks the gate once and installs fileMessageHandler; from then on each message
 * takes the mutex of one shared LogState, which rereads the settings if the file changed, and is
 * then filtered by type, formatted and appended. The KcFileLog functions hold the naming,
 * formatting and filter rules and touch no shared state except the replaceable clock. A per-thread
 * flag keeps messages raised inside the handler away from the mutex.
 */
#include "filelog.h"

#include "kcappfolder.h"
#include "kcpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>

#include <atomic>
#include <cstdio>
#include <sys/stat.h>

namespace {

const char kLogGroupPath[] = "Log/Path";
const char kLogGroupLevel[] = "Log/Level";
const char kLogGroupNeedLog[] = "Log/NeedLog";

// Atomic because setClock may run while other threads are logging; the handler's mutex does not
// cover it.
std::atomic<KcFileLog::Clock> s_clock{nullptr};

// Identity of a file's current content as far as stat() tells; a rewrite of version.ini changes
// at least one of these, so a cached reading is never stale.
struct FileStamp
{
    // Stays false when stat() fails. Two stamps of a missing file compare equal, so an absent
    // version.ini is not parsed again for every message.
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified = {};
    // The status change time catches a rewrite of equal length whose modification time was set
    // back afterwards.
    timespec changed = {};

    static FileStamp of(const QByteArray& path)
    {
        FileStamp stamp;
        struct stat st = {};
        if (::stat(path.constData(), &st) != 0)
            return stamp;
        stamp.exists = true;
        stamp.device = st.st_dev;
        stamp.inode = st.st_ino;
        stamp.size = st.st_size;
        stamp.modified = st.st_mtim;
        stamp.changed = st.st_ctim;
        return stamp;
    }

    bool operator==(const FileStamp& other) const
    {
        return exists == other.exists && device == other.device && inode == other.inode
               && size == other.size && modified.tv_sec == other.modified.tv_sec
               && modified.tv_nsec == other.modified.tv_nsec
               && changed.tv_sec == other.changed.tv_sec
               && changed.tv_nsec == other.changed.tv_nsec;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

// What the handler keeps between messages; guarded by its mutex.
struct LogState
{
    // Taken by fileMessageHandler for the whole message; the methods below do not lock and rely on
    // that.
    QMutex mutex;

    QString iniPath;
    FileStamp iniStamp;
    // Forces the first reading, even when the file is absent and its stamp equals the initial one.
    bool iniRead = false;
    QString folderSetting;
    int threshold = 3;

    QFile file;
    QString fileName;
    dev_t fileDevice = 0;
    ino_t fileInode = 0;

    void readSettings()
    {
        const QString path = KcAppFolder::versionIniPath();
        // Taken before the file is read: a rewrite that lands in between leaves an older stamp
        // here, and the next message reads the file again.
        const FileStamp stamp = FileStamp::of(QFile::encodeName(path));
        if (iniRead && path == iniPath && stamp == iniStamp)
            return;
        QSettings ini(path, QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        folderSetting = ini.value(kLogGroupPath, KcFileLog::defaultFolder()).toString();
        threshold = KcFileLog::threshold(ini.value(kLogGroupLevel, QStringLiteral("Debug")).toString());
        iniPath = path;
        iniStamp = stamp;
        iniRead = true;
    }

    // True while the open file is still the one at that name (not deleted or replaced).
    bool isOpenAt(const QString& name) const
    {
        if (!file.isOpen() || name != fileName)
            return false;
        // Asks the file system because a deleted or renamed log stays writable through its open
        // handle, and lines would go on into a file nobody finds under that name.
        struct stat st = {};
        if (::stat(QFile::encodeName(name).constData(), &st) != 0)
            return false;
        return st.st_dev == fileDevice && st.st_ino == fileInode;
    }

    void openAt(const QString& name)
    {
        // QFile accepts a new name only while closed. If the opening fails the file stays closed,
        // so isOpenAt is false and the next message tries again.
        file.close();
        fileName = name;
        file.setFileName(name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        struct stat st = {};
        // Queries the open handle, not the name, so the identity is right even if the name was
        // replaced just after opening.
        if (::fstat(file.handle(), &st) == 0) {
            fileDevice = st.st_dev;
            fileInode = st.st_ino;
        }
    }

    void write(const QDateTime& now, const QString& line)
    {
        const QString folder = KcPaths::mapWindowsPath(folderSetting);
        const QString name = KcFileLog::fileName(now);
        const QString inFolder = folder + QLatin1Char('/') + name;
        // The name changes with the minute: a message at 14:05:59 belongs to a name ending in
        // 1405, the next at 14:06:00 to one ending in 1406, and that switches files here.
        if (!isOpenAt(inFolder)) {
            bool folderExists = QFileInfo(folder).isDir();
            if (!folderExists)
                folderExists = QDir().mkpath(folder);
            // When the folder cannot be made, the bare name puts the log in the current working
            // directory.
            const QString fullName = folderExists ? inFolder : name;
            // Checked again for that fallback, whose file may already be open; otherwise each
            // message would close and reopen it.
            if (!isOpenAt(fullName))
                openAt(fullName);
        }
        if (!file.isOpen())
            return; // the line is lost, as a file that cannot be opened always loses it
        file.write(line.toUtf8() + "\r\n");
        // Hands the line to the system at once, so it is not lost in Qt's buffer if the process
        // crashes.
        file.flush();
    }
};

// Messages can arrive during static destruction: the state is never destroyed.
LogState& logState()
{
    static LogState* state = new LogState;
    return *state;
}

// Per thread, so that only nested messages are diverted while other threads wait for the mutex.
// That mutex is not recursive: locking it again on the same thread would deadlock.
thread_local bool t_inHandler = false;

QDateTime now()
{
    const KcFileLog::Clock clock = s_clock.load();
    return clock ? clock() : QDateTime::currentDateTime();
}

} // namespace

int isLogEnabled()
{
    QSettings ini(KcAppFolder::versionIniPath(), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    return ini.value(kLogGroupNeedLog, 0).toInt();
}

// The gate is read only here. The handler later follows changes of Path and Level, but not of
// NeedLog.
bool installFileLog()
{
    if (isLogEnabled() != 1)
        return false;
    qInstallMessageHandler(fileMessageHandler);
    return true;
}

void fileMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (t_inHandler) {
        // Qt reported something from inside the handler; the file is busy on this thread.
        const QByteArray line = KcFileLog::formatLine(now(), type, context, message).toLocal8Bit();
        std::fprintf(stderr, "%s\n", line.constData());
        std::fflush(stderr);
        return;
    }
    t_inHandler = true;
    // Clears the flag on every way out. It is declared before the locker and so destroyed after
    // it, which keeps the flag set until the mutex is released.
    struct Reset
    {
        ~Reset() { t_inHandler = false; }
    } reset;

    LogState& state = logState();
    QMutexLocker locker(&state.mutex);
    state.readSettings();
    // Read once under the lock, so the file name and the line's time agree and a minute's change
    // cannot fall between them.
    const QDateTime time = now();
    if (!KcFileLog::accepts(type, state.threshold)) {
        // The folder is still made, as for every message.
        const QString folder = KcPaths::mapWindowsPath(state.folderSetting);
        if (!QFileInfo(folder).isDir())
            QDir().mkpath(folder);
        return;
    }
    state.write(time, KcFileLog::formatLine(time, type, context, message));
}

namespace KcFileLog {

QString defaultFolder()
{
    return QStringLiteral("C:/ProgramData/VaClass/VaronClass/Log");
}

QString fileName(const QDateTime& time)
{
    return QStringLiteral("log_%1.txt").arg(time.toString(QStringLiteral("MM-dd_hhmm")));
}

QString formatLine(const QDateTime& time, QtMsgType type, const QMessageLogContext& context,
                   const QString& message)
{
    QString label;
    switch (type) {
    case QtDebugMsg:
        label = QStringLiteral("Debug:");
        break;
    case QtWarningMsg:
        label = QStringLiteral("Warning:");
        break;
    case QtCriticalMsg:
        label = QStringLiteral("Critical:");
        break;
    case QtFatalMsg:
        label = QStringLiteral("Fatal:");
        break;
    case QtInfoMsg:
        label = QStringLiteral("Info:");
        break;
    }
    // Qt supplies no file or line in release builds unless told to; the null check then yields "(
    // 0)".
    const QString where =
        QStringLiteral("(%1 %2)").arg(context.file ? QString::fromUtf8(context.file) : QString(),
                                      QString::number(context.line));
    // One arg() call with all four texts replaces the markers in a single pass. Chained calls
    // would treat a "%1" inside the message as a marker.
    return QStringLiteral("%1 %2 %3 %4")
        .arg(time.toString(QStringLiteral("hh:mm:ss zzz")), label, message, where);
}

// The result is compared with Qt's own type numbers, where debug is 0, fatal 3 and info 4. So
// "INFO" lets everything through, while "Warning" or an empty level gives 3 and leaves out only
// info messages.
int threshold(const QString& level)
{
    return level.compare(QLatin1String("info"), Qt::CaseInsensitive) == 0 ? 4 : 3;
}

bool accepts(QtMsgType type, int threshold)
{
    return static_cast<int>(type) <= threshold;
}

void setClock(Clock clock)
{
    s_clock.store(clock);
}

} // namespace KcFileLog
