/*
 * Keeps a process-wide list of the live browsers and hands them out as IKcCef pointers. getInst
 * prepares the web engine once, builds a browser held to the web folder and lists it;
 * releaseIKcCefPtr and the quit handler delete what is on that list. The state is plain statics
 * without a lock, so the calls belong on the GUI thread.
 */
#include "kccef.h"

#include "kccefbrowser.h"
#include "kccefconstants.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QList>

#include <unistd.h>

namespace {

QString s_resourcePath;
QList<KcCefBrowser*> s_browsers;
int s_nextBrowserId = 1;
bool s_enginePrepared = false;

} // namespace

void KcCef::setResourcePath(QString folder)
{
    s_resourcePath = QDir::fromNativeSeparators(folder);
}

QString KcCef::resourcePath()
{
    return s_resourcePath;
}

QString KcCef::webFolder()
{
    if (s_resourcePath.isEmpty())
        return QString();
    // A resource path of /opt/app/resources gives /opt/app/resources/../web, which cleanPath folds
    // to /opt/app/web. This works on the text alone; the folder need not exist yet.
    return QDir::cleanPath(s_resourcePath + QLatin1String("/../") + QLatin1String(KcCefConstants::WebFolderName));
}

IKcCef* KcCef::getInst(QString& url, QWidget* parent, bool remoteDebugging, int port)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        qWarning() << "KcCef: a browser needs the widget application object; none made";
        return nullptr;
    }
    if (remoteDebugging)
        qInfo() << "KcCef: remote debugging on port" << port << "is not offered; no port opened";
    prepareEngine();
    if (webFolder().isEmpty())
        qWarning() << "KcCef: no resource path set; the browser will refuse every page";

    // Ids count up from 1 and are not given again after a release, so a callback can tell browsers
    // apart by them.
    auto* browser = new KcCefBrowser(s_nextBrowserId++, webFolder(), parent);
    s_browsers.append(browser);
    if (!url.isEmpty())
        browser->loadUrl(url);
    return browser;
}

void KcCef::releaseIKcCefPtr(IKcCef* browser)
{
    // A released browser may be handed in again (also after the quit released it): the pointer
    // is only compared with the live ones, never cast or followed.
    if (!browser)
        return;
    for (int i = 0; i < s_browsers.size(); ++i) {
        if (static_cast<IKcCef*>(s_browsers.at(i)) == browser) {
            delete s_browsers.takeAt(i);
            return;
        }
    }
}

void KcCef::prepareEngine()
{
    if (s_enginePrepared)
        return;
    s_enginePrepared = true;
    // The engine's sandbox cannot run as root; it reads this before its first page.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qInfo() << "KcCef: running as root, the browser's sandbox is turned off";
    }
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts))
        qWarning() << "KcCef: Qt::AA_ShareOpenGLContexts was not set before the application object";
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &KcCef::releaseAll);
}

void KcCef::releaseAll()
{
    if (!s_browsers.isEmpty())
        qInfo() << "KcCef: releasing" << s_browsers.size() << "browser(s) before quitting";
    // takeLast unlists the browser before its destructor runs, so a callback that answers the
    // closing notice with releaseIKcCefPtr finds no entry and nothing is deleted twice.
    while (!s_browsers.isEmpty())
        delete s_browsers.takeLast();
}
