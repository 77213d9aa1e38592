#pragma once

#include "kcprobeclient.h"

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <memory>

// One classroom program (VaronClass) of a test or a test program: the build's programs linked into a
// folder of its own with its own version.ini and wbrelay.ini, its own program-data, desktop and
// runtime roots, an enrolled device, and both test probes on (the class probe in VaronClass, the
// canvas probe in the canvas programs it starts). The local RTC layer's channel folder is shared
// with the other classrooms of the lesson. The display is the caller's. Stopped in the destructor.
class KcClassroomProcess
{
public:
    struct Settings
    {
        QString folder;          // created; holds the program folder, the roots and the logs
        QString deviceId;        // the enrolled device this classroom signs in with
        QString servicesUrl;     // the back end, "http://127.0.0.1:<port>"
        QString brokerHost = QStringLiteral("127.0.0.1");
        quint16 brokerPort = 0;
        QString relayUser;       // the whiteboard relay's broker account
        QString relayPassword;
        QString rtcBusDir;       // the channel folder shared by the lesson's classrooms
        quint16 daytimePort = 0; // 0: a loopback port where nothing listens
        QString binDir;          // empty: the build's bin folder
        QString display;         // the X display to show on; empty: the caller's
    };

    explicit KcClassroomProcess(const Settings& settings);
    ~KcClassroomProcess();
    KcClassroomProcess(const KcClassroomProcess&) = delete;
    KcClassroomProcess& operator=(const KcClassroomProcess&) = delete;

    // Writes the folder (first call) and starts the program; false with errorString() on failure.
    bool start(int timeoutMs = 30000);
    // Waits (on the event loop) until the program's log says its home screen is shown for the
    // count-th time since the program folder was made (1: the first start's home).
    bool waitForHome(int timeoutMs = 120000, int count = 1);
    // Asks the program to end (SIGTERM), kills it after timeoutMs, and ends the canvas program it
    // started; true when the classroom program ended by itself.
    bool stop(int timeoutMs = 30000);
    // Waits for the program to end by itself (a closed window); true when it did.
    bool waitForExit(int timeoutMs = 60000);
    // Ends the program at once (SIGKILL), as a crash would; its canvas program is left to notice.
    void kill();

    bool isRunning() const;
    int exitCode() const;
    QProcess::ExitStatus exitStatus() const;
    qint64 pid() const;
    // The canvas program this classroom started (same user, this classroom's runtime root); 0: none.
    qint64 canvasPid() const;

    // The probes of the classroom program and of its canvas program.
    const KcProbeClient& probe() const { return *m_probe; }
    const KcProbeClient& canvasProbe() const { return *m_canvasProbe; }

    QString folder() const { return m_settings.folder; }
    QString programFolder() const { return m_settings.folder + QStringLiteral("/bin"); }
    QString dataRoot() const { return m_settings.folder + QStringLiteral("/data"); }
    QString desktopDir() const { return m_settings.folder + QStringLiteral("/desktop"); }
    QString runtimeDir() const { return m_settings.folder + QStringLiteral("/run"); }
    QString clockFile() const { return m_settings.folder + QStringLiteral("/clock"); }
    // Where the probes write pictures ("grab").
    QString artifactsDir() const { return m_settings.folder + QStringLiteral("/artifacts"); }
    QString logFolder() const { return dataRoot() + QStringLiteral("/VaClass/VaronClass/Log"); }
    // The program's standard output and error (every start, appended).
    QString outputFile() const { return m_settings.folder + QStringLiteral("/VaronClass.out"); }
    // The program's log files, joined.
    QByteArray logs() const;
    QString errorString() const { return m_error; }

private:
    bool prepare();
    bool linkPrograms();
    QProcessEnvironment environment() const;

    Settings m_settings;
    bool m_prepared = false;
    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<KcProbeClient> m_probe;
    std::unique_ptr<KcProbeClient> m_canvasProbe;
    QString m_error;
};
