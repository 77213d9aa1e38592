// Brings up a browser showing a page, then leaves the event loop the way its argument names
// ("quit" or "exit") while the browser is alive. Exits with the loop's code.
#include "ikccef.h"
#include "kccef.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QString mode = app.arguments().value(1);

    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("web"));
    QFile page(root.filePath(QStringLiteral("web/index.html")));
    if (!page.open(QIODevice::WriteOnly))
        return 2;
    page.write("<html><body>probe</body></html>");
    page.close();

    KcCef::setResourcePath(root.filePath(QStringLiteral("resources")));
    QString none;
    IKcCef* browser = KcCef::getInst(none, nullptr, false, 7777);
    if (!browser)
        return 3;
    browser->getWidget()->resize(320, 240);
    browser->getWidget()->show();
    browser->loadUrl(page.fileName());

    QTimer::singleShot(1500, &app, [mode] {
        if (mode == QLatin1String("exit"))
            QCoreApplication::exit(0);
        else
            QCoreApplication::quit();
    });
    const int code = app.exec();
    qInfo() << "probe: event loop ended with" << code;
    return code;
}
