#pragma once

#include "kcactionmanager.h"
#include "kcbasecustomaction.h"
#include "kccamera.h"
#include "kcclassroomhomewgt.h"
#include "kcclassroomservices.h"
#include "kcdevicemanger.h"
#include "kcnetworkmanager.h"
#include "kctestroots.h"
#include "kcversionchecker.h"
#include "recordingclassroommanager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include "ikcsettingmanager.h"

// Takes the device changes the home window hands to the engine's video-source settings.
class RecordingSettingManager : public QObject, public IKcSettingManager
{
public:
    QObject* getObject() override { return this; }
    void setConfigManager(IKcConfigManager*) override {}
    QJsonObject getVideoProperty() override { return {}; }
    QMap<QString, KcCameraEntry> getVideoScenarioMap() override { return {}; }
    void switchVideoSource(QJsonObject) override {}
    void stopVideoSource() override {}
    void setVideoSourceData(IKcVideoSourceData*) override {}
    void setClassRoomManager(IKcClassRoomManager*) override {}
    void onVideoDeviceChanged(const char* deviceName, int reserved, int change) override
    {
        // One entry per call, in the order of the parameters: device "cam", reserved 0 and change
        // 1 give "cam 0 1".
        changes.append(QStringLiteral("%1 %2 %3").arg(QString::fromLocal8Bit(deviceName)).arg(reserved).arg(change));
    }
    QStringList changes;
};

// Gives the window the settings object passed in, without owning it; that object must outlive this
// manager.
class SettingsClassRoomManager : public RecordingClassRoomManager
{
public:
    explicit SettingsClassRoomManager(IKcSettingManager* settings) : m_settings(settings) {}
    IKcSettingManager* getSettingManager() override { return m_settings; }

private:
    IKcSettingManager* m_settings;
};

// The engine's camera, keeping the preview windows it is handed.
class RecordingCamera : public KcCamera
{
public:
    bool setPreviewWindow(WId view) override
    {
        // Noted before the real camera is asked, so a window it refuses is listed too; the caller
        // still gets the real result.
        previewWindows.append(view);
        return KcCamera::setPreviewWindow(view);
    }
    QList<WId> previewWindows;
};

class CameraDeviceManger : public KcDeviceManger
{
public:
    explicit CameraDeviceManger(IKcDeviceCamera* camera) : m_camera(camera) {}
    IKcDeviceCamera* getCamera() override { return m_camera; }

private:
    IKcDeviceCamera* m_camera;
};

// A program of the classroom, played by a copy of "sleep" under the program's name, started with
// this classroom's runtime root or, for another classroom, a root of its own.
class ProgramStandIn
{
public:
    ProgramStandIn(const QString& root, const QString& name, const QString& runtimeRoot = QString())
    {
        const QString folder = root + QStringLiteral("/programs");
        QDir().mkpath(folder);
        m_path = folder + QLatin1Char('/') + name;
        if (!QFile::exists(m_path))
            QFile::copy(QStringLiteral("/bin/sleep"), m_path);
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (!runtimeRoot.isEmpty()) {
            QDir().mkpath(runtimeRoot);
            // An environment set on a QProcess replaces the inherited one entirely, so the
            // system's is taken as the base and only the runtime root is changed.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("KC_RUNTIME_DIR"), runtimeRoot);
            m_process.setProcessEnvironment(environment);
        }
    }
    ~ProgramStandIn()
    {
        // Waiting after the kill lets the ended process be reaped, so that it does not linger in
        // the process list for the next test.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool start()
    {
        // Sleeps for 600 seconds: long enough for a test, yet it ends by itself should the
        // destructor never run.
        m_process.start(m_path, {QStringLiteral("600")});
        return m_process.waitForStarted(5000);
    }
    // True when the program ended within timeoutMs.
    bool waitEnded(int timeoutMs = 5000)
    {
        // The state is asked first because waitForFinished() returns false for a process that has
        // already ended. One that was never started counts as ended too.
        return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
    }

private:
    QString m_path;
    QProcess m_process;
};

// One home window with the real network centre and course page, a recording exit action, a
// settings double and the engine's device manager with a recording camera.
class HomeWindowRig
{
public:
    explicit HomeWindowRig(const QString& root)
        : classRoom(&settings)
        , devices(&camera)
        , m_root(root)
    {
        network = new KcNetWorkManager;
        QDir().mkpath(updaterDir());
        // A record left by an earlier rig on the same root would look like an updater start of
        // this one.
        QFile::remove(updaterRecord());
        QFile script(updaterDir() + QStringLiteral("/VaroSoftwareUpdate"));
        // The script stands in for the updater and writes its arguments to the record: started
        // with "a b" it leaves the line "a b". Each start overwrites the last one.
        if (script.open(QIODevice::WriteOnly | QIODevice::Truncate))
            script.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\n").arg(updaterRecord()).toUtf8());
        // Closing flushes the script, and Linux refuses to execute a file that is still open for
        // writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        network->versionChecker()->setUpdaterDir(updaterDir());

        actions = new KcActionManager(nullptr, nullptr);
        exitAction = new KcBaseCustomAction(actions);
        exitAction->setID(QStringLiteral("ID_SYSTEM_EXIT"));
        actions->addAction(exitAction);
        exitSpy = new QSignalSpy(exitAction, &QAction::triggered);

        home = new KcClassRoomHomeWgt;
        home->setClassRoomManager(&classRoom);
        home->setActionManager(actions);
        home->setNetWorkManager(network);
        home->setDeviceManager(&devices);
        home->initWidget();
    }
    ~HomeWindowRig()
    {
        // Windows left open would still be on screen for the next rig. They are matched by class
        // name, derived classes included, so their headers are not needed here.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->inherits("KcBaseDialog") || window->inherits("KcWarningWidget")
                || window->inherits("KcLiveShare"))
                window->close();
        }
        // The window goes first, since it was handed the actions, the network centre and the two
        // managers; those managers are members and outlive this body.
        delete home;
        delete exitSpy;
        delete actions;
        delete network;
    }

    int exitCount() const { return exitSpy->count(); }
    QString updaterDir() const { return m_root + QStringLiteral("/updater"); }
    QString updaterRecord() const { return m_root + QStringLiteral("/updater-started"); }
    int versionChecks(const KcClassroomServices& services) const
    {
        int count = 0;
        for (const QJsonObject& request : services.receivedRequests())
            count += request.value("path").toString().contains(QLatin1String("api/version/check")) ? 1 : 0;
        return count;
    }

    // The clock sync asks a closed loopback port: no test reaches a time server.
    static void useLoopbackDaytime()
    {
        qApp->setProperty("daytimeHost", QStringLiteral("127.0.0.1"));
        qApp->setProperty("daytimePort", int(kcFreeLoopbackPort()));
    }

    // What zbarimg reads from the code, given a white quiet zone.
    static QString decodeQr(const QPixmap& code, const QString& folder)
    {
        // Leaves 40 white pixels on each side: a code 200 wide becomes 280, drawn from 40 to 240.
        QImage padded(code.width() + 80, code.height() + 80, QImage::Format_RGB32);
        padded.fill(Qt::white);
        // The temporary painter is destroyed at the end of this statement, so painting has
        // finished before the image is saved.
        QPainter(&padded).drawPixmap(40, 40, code);
        const QString file = folder + QStringLiteral("/qr.png");
        if (!padded.save(file))
            return QString();
        QProcess zbar;
        // With --raw only the decoded data is printed, without the symbol type in front. If
        // zbarimg cannot be started or takes over 20 seconds, the result is an empty string, as it
        // is when no code is found.
        zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
        if (!zbar.waitForFinished(20000))
            return QString();
        return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
    }

    // The whole text must match, not a part of it. Labels are compared with the text as set,
    // markup included, text edits with their plain text; hidden ones count as well.
    static bool dialogShows(QWidget* dialog, const QString& text)
    {
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->text() == text)
                return true;
        }
        for (QTextEdit* edit : dialog->findChildren<QTextEdit*>()) {
            if (edit->toPlainText() == text)
                return true;
        }
        return false;
    }

    // ok: the dialog's OK button; otherwise its close (cancel) way out.
    static void clickDialogButton(QWidget* dialog, bool ok)
    {
        // Called by name, so it serves any dialog class that has these slots. In the dialog's own
        // thread the slot has run when this returns.
        QMetaObject::invokeMethod(dialog, ok ? "slotOKBtnClicked" : "slotCancelBtnClicked");
    }

    // The order of these members matters: settings comes before classRoom and camera before
    // devices, because the later one holds a pointer to the earlier and is destroyed first.
    RecordingSettingManager settings;
    SettingsClassRoomManager classRoom;
    RecordingCamera camera;
    CameraDeviceManger devices;
    KcNetWorkManager* network = nullptr;
    KcActionManager* actions = nullptr;
    KcBaseCustomAction* exitAction = nullptr;
    QSignalSpy* exitSpy = nullptr;
    KcClassRoomHomeWgt* home = nullptr;

private:
    QString m_root;
};
