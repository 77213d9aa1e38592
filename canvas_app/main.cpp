#include "applicationconfig.h"
#include "kccanvaswindows.h"
#include "kccanvasappconstants.h"
#include "kcinstancelock.h"
#include "kcnetcanvasapp.h"
#include "kcpaths.h"

#include <QApplication>
#include <QDir>

// VaronCanvas <request id> <uid>: the classroom program starts it to show a whiteboard; a second
// start while one runs ends at once with 0 (the classroom side then sends the open message to the
// running one).
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    ApplicationConfig config;
    QApplication::setApplicationDisplayName(QObject::tr("ID_WINDOW_TITLE"));

    const QString runtimeDir = KcPaths::runtimeDir();
    KcInstanceLock instance(runtimeDir.isEmpty() ? QString()
                                                 : QDir(runtimeDir).filePath(QLatin1String(KcCanvasAppConstants::InstanceLockFile)));
    if (!instance.tryLock())
        return 0;

    const QStringList arguments = QApplication::arguments();
    const QString requestId = arguments.value(1);
    const QString uidText = arguments.value(2);

    KcNetCanvasApp canvasApp(config.watchedProgram(), config.watchIntervalMs());
    KcCanvasWindows windows(canvasApp.scaleFactor(), canvasApp.actionManager(), canvasApp.ipc(), &canvasApp);
    canvasApp.setWindowHost(&windows);
    canvasApp.startWith(requestId, uidText);
    return QApplication::exec();
}
