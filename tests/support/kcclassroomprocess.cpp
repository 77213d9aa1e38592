/*
 * Sets up, starts, watches and ends one classroom program in a folder of its own. The first
 * start() goes through prepare(), which makes the folders, links the build's programs and writes
 * the settings files; later starts reuse all of that and make only a new QProcess. Progress is
 * read from the program's log files, so waitForHome() counts a log line. The canvas program is not
 * a child process, so it is found through /proc by the path of its executable. Methods that fail
 * with a reason leave it in m_error.
 */
#include "kcclassroomprocess.h"

#include "kceventwait.h"
#include "kcinstalledprogram.h"
#include "kctestroots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <csignal>
#include <unistd.h>

namespace {

const char kProgram[] = "VaronClass";
const char kCanvasProgram[] = "VaronCanvas";
const char kHomeShown[] = "home scenario: window shown";
// The class probe hands the canvas probe on to the programs it starts.
const char kClassProbe[] = "kcclassprobe";
// Written per classroom; never linked from the build.
const char* const kOwnFiles[] = {"version.ini", "wbrelay.ini"};
// Time the canvas program gets between SIGTERM and SIGKILL in stop().
constexpr int kCanvasEndMs = 10000;

// Replaces the file's content and then leaves it readable and writable by the owner only. A short
// write counts as a failure.
bool writePrivateFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        return false;
    file.close();
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The build's version.ini pointed at this lesson's back end, broker and Daytime service.
QByteArray versionIni(const QByteArray& shipped, const KcClassroomProcess::Settings& settings)
{
    // Shipped lines with these keys are dropped wherever they stand, so they cannot compete with
    // the values added below [deployment]. Spaces before the equals sign are allowed: "daytimePort
    // = 80" is dropped too.
    static const QRegularExpression replaced(QStringLiteral("^(imBrokerHost|imBrokerPort|daytimeHost|daytimePort)\\s*="));
    const quint16 daytimePort = settings.daytimePort ? settings.daytimePort : kcFreeLoopbackPort();
    QByteArray ini;
    for (const QByteArray& line : shipped.split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (replaced.match(text).hasMatch())
            continue;
        if (text.startsWith(QLatin1String("ssHost="))) {
            ini += "ssHost=" + settings.servicesUrl.toUtf8() + '\n';
        } else if (text.startsWith(QLatin1String("qrCodeUrl="))) {
            ini += "qrCodeUrl=" + settings.servicesUrl.toUtf8() + "/mobile/course?sc_id=\n";
        } else {
            // Other lines are copied untrimmed. The four lesson keys go directly under the
            // [deployment] heading so that they belong to that section; they are written only
            // where that heading is found.
            ini += line + '\n';
            if (text == QLatin1String("[deployment]"))
                ini += "imBrokerHost=" + settings.brokerHost.toUtf8() + "\nimBrokerPort="
                       + QByteArray::number(settings.brokerPort) + "\ndaytimeHost=127.0.0.1\ndaytimePort="
                       + QByteArray::number(daytimePort) + '\n';
        }
    }
    return ini;
}

} // namespace

// The probes are built from runtimeDir(), which reads m_settings, so m_settings has to stay
// declared before them in the class: members are initialised in declaration order.
KcClassroomProcess::KcClassroomProcess(const Settings& settings)
    : m_settings(settings)
    , m_probe(std::make_unique<KcProbeClient>(runtimeDir(), QString::fromLatin1(kProgram)))
    , m_canvasProbe(std::make_unique<KcProbeClient>(runtimeDir(), QString::fromLatin1(kCanvasProgram)))
{
    if (m_settings.binDir.isEmpty())
        m_settings.binDir = QStringLiteral(KC_BIN_DIR);
}

KcClassroomProcess::~KcClassroomProcess()
{
    stop();
}

// Fills the program folder from the build's bin folder. Neither the links nor the copy replace an
// existing target, so the folder must not already hold these entries; prepare() therefore runs
// this once per successful setup.
bool KcClassroomProcess::linkPrograms()
{
    const QDir bin(m_settings.binDir);
    if (!QDir().mkpath(programFolder())) {
        m_error = QStringLiteral("cannot make %1").arg(programFolder());
        return false;
    }
    for (const QFileInfo& entry : bin.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString name = entry.fileName();
        // A hard link shares its content with the build's file, so writing this classroom's
        // version.ini through one would change the build's own copy. These names are left free for
        // prepare() to create as new files.
        if (std::find(std::begin(kOwnFiles), std::end(kOwnFiles), name) != std::end(kOwnFiles))
            continue;
        const QString target = programFolder() + QLatin1Char('/') + name;
        // The programs find version.ini beside their resolved selves: files are hard links (a copy
        // across file systems), folders may be symbolic links.
        bool made = false;
        if (entry.isDir())
            made = QFile::link(entry.absoluteFilePath(), target);
        else
            made = ::link(QFile::encodeName(entry.absoluteFilePath()).constData(), QFile::encodeName(target).constData()) == 0
                   || (QFile::copy(entry.absoluteFilePath(), target) && QFile::setPermissions(target, entry.permissions()));
        if (!made) {
            m_error = QStringLiteral("cannot link %1 into %2").arg(entry.absoluteFilePath(), programFolder());
            return false;
        }
    }
    return true;
}

// Does its work once: m_prepared is set only after every step has succeeded, and from then on the
// settings files stay as they were first written.
bool KcClassroomProcess::prepare()
{
    if (m_prepared)
        return true;
    for (const QString& path : {dataRoot() + QStringLiteral("/VaronClassDeviceInfo"), desktopDir(), runtimeDir(), artifactsDir()}) {
        if (!QDir().mkpath(path)) {
            m_error = QStringLiteral("cannot make %1").arg(path);
            return false;
        }
    }
    QFile::setPermissions(runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!linkPrograms())
        return false;
    const QByteArray shipped = kcReadFile(m_settings.binDir + QStringLiteral("/version.ini"));
    // A missing and an empty version.ini are treated alike, as there would be nothing to derive
    // the classroom's settings from.
    if (shipped.isEmpty()) {
        m_error = QStringLiteral("no version.ini in %1").arg(m_settings.binDir);
        return false;
    }
    // This file holds the broker password, which is one reason it goes through writePrivateFile()
    // rather than being linked or copied.
    const QByteArray relay = "[wbrelay]\nserviceUrl=" + m_settings.servicesUrl.toUtf8() + "\nbrokerHost="
                             + m_settings.brokerHost.toUtf8() + "\nbrokerPort=" + QByteArray::number(m_settings.brokerPort)
                             + "\nbrokerUser=" + m_settings.relayUser.toUtf8() + "\nbrokerPassword="
                             + m_settings.relayPassword.toUtf8() + '\n';
    if (!writePrivateFile(programFolder() + QStringLiteral("/version.ini"), versionIni(shipped, m_settings))
        || !writePrivateFile(programFolder() + QStringLiteral("/wbrelay.ini"), relay)
        || !writePrivateFile(dataRoot() + QStringLiteral("/VaronClassDeviceInfo/deviceInfo.ini"),
                             "[deviceInfo]\ndeviceId=" + m_settings.deviceId.toUtf8() + '\n')) {
        m_error = QStringLiteral("cannot write the settings files in %1").arg(folder());
        return false;
    }
    m_prepared = true;
    return true;
}

// Starts from the caller's environment, so whatever is not set or removed here is inherited,
// including DISPLAY when the settings name none.
QProcessEnvironment KcClassroomProcess::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KC_DATA_ROOT"), dataRoot());
    environment.insert(QStringLiteral("KC_DESKTOP_DIR"), desktopDir());
    environment.insert(QStringLiteral("KC_RUNTIME_DIR"), runtimeDir());
    environment.insert(QStringLiteral("KC_CLOCK_FILE"), clockFile());
    environment.insert(QStringLiteral("TMPDIR"), runtimeDir());
    if (!m_settings.display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), m_settings.display);
    // Without a folder in the settings the variable is removed, otherwise a value inherited from
    // the caller would reach the program.
    if (!m_settings.rtcBusDir.isEmpty())
        environment.insert(QStringLiteral("KC_RTC_BUS_DIR"), m_settings.rtcBusDir);
    else
        environment.remove(QStringLiteral("KC_RTC_BUS_DIR"));
    // Read beside the program instead.
    environment.remove(QStringLiteral("KC_WBRELAY_INI"));
    environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(KC_RIG_PLUGIN_DIR));
    // Qt loads the plugins named here at application start, looking in QT_PLUGIN_PATH as well, so
    // the probe gets into the program without being linked to it.
    environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QString::fromLatin1(kClassProbe));
    environment.insert(QStringLiteral("KC_TEST_PROBE"), artifactsDir());
    return environment;
}

// Does nothing when the program already runs. It returns once the process exists, which is earlier
// than the home screen; waitForHome() covers that.
bool KcClassroomProcess::start(int timeoutMs)
{
    if (isRunning())
        return true;
    if (!prepare())
        return false;
    // A fresh QProcess for each start also discards the exit code and status of the previous run.
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(programFolder() + QLatin1Char('/') + QLatin1String(kProgram));
    m_process->setWorkingDirectory(folder());
    m_process->setProcessEnvironment(environment());
    // Appending keeps the output of earlier starts, and lets both streams share one file without
    // truncating each other.
    m_process->setStandardOutputFile(outputFile(), QIODevice::Append);
    m_process->setStandardErrorFile(outputFile(), QIODevice::Append);
    m_process->start();
    if (!m_process->waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("%1 did not start: %2").arg(m_process->program(), m_process->errorString());
        return false;
    }
    return true;
}

QByteArray KcClassroomProcess::logs() const
{
    return kcReadLogs(logFolder());
}

bool KcClassroomProcess::waitForHome(int timeoutMs, int count)
{
    // The wait also ends when the program does, so a crash is reported without using up the
    // timeout. The second count tells the two outcomes apart. Since the logs outlive a restart,
    // the second start needs count 2: with 1, the line from the first start would satisfy it at
    // once.
    const bool home = kcWaitFor([&] { return logs().count(kHomeShown) >= count || !isRunning(); }, timeoutMs, 250)
                      && logs().count(kHomeShown) >= count;
    if (!home)
        m_error = QStringLiteral("%1 is not home (%2); its log ends: %3")
                      .arg(folder(), isRunning() ? QStringLiteral("running") : QStringLiteral("ended"),
                           QString::fromUtf8(logs().right(2000)));
    return home;
}

// False when the program was never started, true at once when it has already ended.
bool KcClassroomProcess::waitForExit(int timeoutMs)
{
    return m_process && kcWaitFor([this] { return !isRunning(); }, timeoutMs);
}

// The result speaks only of the classroom program: it is true when nothing was running, and a
// canvas program that had to be killed does not change it. The canvas part runs even if the
// classroom program has already crashed or been killed.
bool KcClassroomProcess::stop(int timeoutMs)
{
    bool clean = true;
    if (isRunning()) {
        ::kill(pid_t(m_process->processId()), SIGTERM);
        clean = waitForExit(timeoutMs);
        if (!clean) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    // The canvas program is started detached: it is not this object's child.
    if (const qint64 canvas = canvasPid()) {
        ::kill(pid_t(canvas), SIGTERM);
        // QProcess cannot wait for a process it did not start, so the end is noticed by searching
        // /proc until no match is left.
        if (!kcWaitFor([this] { return canvasPid() == 0; }, kCanvasEndMs))
            ::kill(pid_t(canvas), SIGKILL);
    }
    return clean;
}

void KcClassroomProcess::kill()
{
    if (!isRunning())
        return;
    // Unlike stop(), this sends no SIGTERM first and does not touch the canvas program.
    m_process->kill();
    m_process->waitForFinished(5000);
}

bool KcClassroomProcess::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

int KcClassroomProcess::exitCode() const
{
    // -1 stands for a program that was never started; exitStatus() answers CrashExit in that case,
    // so neither looks like a normal end.
    return m_process ? m_process->exitCode() : -1;
}

QProcess::ExitStatus KcClassroomProcess::exitStatus() const
{
    return m_process ? m_process->exitStatus() : QProcess::CrashExit;
}

qint64 KcClassroomProcess::pid() const
{
    return isRunning() ? m_process->processId() : 0;
}

// Compares the target of each /proc/<pid>/exe link with this folder's canvas program and returns
// the first match. This relies on linkPrograms() using hard links or copies: through a symbolic
// link the target would be the build's file, the same for every classroom.
qint64 KcClassroomProcess::canvasPid() const
{
    // Each classroom runs the programs of its own folder, so the program file tells them apart.
    const QString folder = QFileInfo(programFolder()).canonicalFilePath();
    // The canonical path is empty while the program folder does not exist, as when stop() runs
    // before any start. It is needed because the kernel reports exe targets with symbolic links
    // resolved.
    if (folder.isEmpty())
        return 0;
    const QString canvas = folder + QLatin1Char('/') + QLatin1String(kCanvasProgram);
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 id = entry.toLongLong(&number);
        // Entries such as "self" or "sys" are not numbers and are passed over. A link that cannot
        // be read gives an empty target, which never equals the path.
        if (number && QFile::symLinkTarget(QStringLiteral("/proc/") + entry + QStringLiteral("/exe")) == canvas)
            return id;
    }
    return 0;
}
