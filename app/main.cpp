#include "applicationconfig.h"
#include "filelog.h"
#include "ikcnetworkmanager.h"
#include "kcandroiddevmanager.h"
#include "kcclassroomprograms.h"
#include "kclogin.h"
#include "kcpower.h"
#include "kcquitsignals.h"
#include "kcscenariomanager.h"
#include "kctandemapp.h"
#include "kcwatchmanager.h"

#include <QDebug>
#include <QFile>
#include <QIcon>
#include <QTimer>

namespace {

const char kAppId[] = "VaronClass";
const char kStyleSheet[] = ":/rc/config/UIClassroom.qss";
const char kWindowIcon[] = ":/rc/icon/VaroPlexRoom.ico";
const char kBrowserHelper[] = "panehost.exe";
const char kCanvasProgram[] = "VaronCanvas.exe";
constexpr int kHandOverTimeoutMs = 5000;

// Services without a parent that live until the process ends.
KcLogin* s_login = nullptr;
KcScenarioManager* s_scenarioManager = nullptr;

} // namespace

int main(int argc, char** argv)
{
    // The course page's browser shares OpenGL contexts with the widgets; only settable before the app.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    KcTandemApp app(QLatin1String(kAppId), argc, argv);

    installFileLog();

    app.setQuitOnLastWindowClosed(false);

    QFile styleSheet{QString::fromLatin1(kStyleSheet)};
    if (styleSheet.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(styleSheet.readAll()));

    const QStringList arguments = QCoreApplication::arguments();
    const QString parameterText = KcTandemApp::firstArgument(arguments);
    app.setStartParameters(KcTandemApp::startParameters(arguments));

    if (app.isRunning()) {
        // The running instance keeps going; this start ends whatever it answers.
        if (!app.sendMessage(parameterText, kHandOverTimeoutMs))
            qWarning() << "VaronClass: the running instance did not take this start's parameters";
        return 0;
    }

    app.setReady(false);
    KcQuitSignals quitSignals;

    ApplicationConfig config(&app);

    QApplication::setApplicationDisplayName(QObject::tr("ID_WINDOW_TITLE"));
    QApplication::setWindowIcon(QIcon(QLatin1String(kWindowIcon)));

    auto* watchManager = new KcWatchManager(&config);
    app.setWatchManager(watchManager);

    auto* androidDevManager = new KcAndroidDevManager(&config);

    IKcNetWorkManager* network = config.getNetWorkManager();
    // Also with a uid stored by an earlier run: that classroom must still be signed in to the IM
    // service before home opens, or its course groups fail (the chain skips the device id then).
    s_login = new KcLogin;
    s_login->startLogin(network);
    QObject::connect(s_login, &KcLogin::sigLoginSucessed, &app, &KcTandemApp::sltLoginStatus);

    KcClassroomPrograms::end(QLatin1String(kBrowserHelper));
    // A canvas program of this classroom still running was started by an earlier run of this
    // program that ended without closing it (its watchdog sees this run and stays). Its page is
    // that run's: the whiteboard starts on a program of its own, which gets the whole room.
    if (KcClassroomPrograms::end(QLatin1String(kCanvasProgram)) > 0)
        qWarning() << "VaronClass: ended the canvas program left by an earlier run of this classroom";

    s_scenarioManager = new KcScenarioManager;
    app.setScenarioManager(s_scenarioManager);
    s_scenarioManager->setNetWorkManager(network);
    s_scenarioManager->setConfigManager(config.getConfigManager());
    s_scenarioManager->setAndroidDevManager(androidDevManager);

    KcPower::keepSystemAndDisplayAwake();

    app.installNativeEventFilter(&app);
    app.setReady(true);

    QTimer::singleShot(0, [] { qDebug() << "VaronClass: event loop started"; });
    const int exitCode = app.exec();

    // The watcher goes with the configuration; events after this point must not reach it.
    app.setWatchManager(nullptr);
    qDebug() << "VaronClass: event loop ended with" << exitCode;
    return exitCode;
}
