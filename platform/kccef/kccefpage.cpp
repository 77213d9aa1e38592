/*
 * Holds a web page to one folder: navigation requests are checked by isAllowed against the
 * folder's canonical path, fixed at construction, and requests for new windows get no page. The
 * page's console output goes to the Qt log.
 */
#include "kccefpage.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

// canonicalFilePath is empty for a folder that does not exist, and isAllowed then refuses
// everything, so the folder must exist before the page is made.
KcCefPage::KcCefPage(QWebEngineProfile* profile, const QString& allowedFolder, QObject* parent)
    : QWebEnginePage(profile, parent)
    , m_allowedFolder(allowedFolder.isEmpty() ? QString() : QFileInfo(allowedFolder).canonicalFilePath())
{
}

bool KcCefPage::isAllowed(const QUrl& url) const
{
    if (m_allowedFolder.isEmpty() || !url.isLocalFile())
        return false;
    // Canonical paths: ".." and links must not lead out of the folder.
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
    // The added slash keeps siblings out: with /opt/web allowed, /opt/web/a.html passes and
    // /opt/web2/a.html does not. A missing file has an empty canonical path and is refused.
    return !path.isEmpty() && path.startsWith(m_allowedFolder + QLatin1Char('/'));
}

bool KcCefPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (isAllowed(url))
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    qWarning().noquote() << "KcCef: navigation refused, outside the web folder:"
                         << url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo).left(200);
    return false;
}

QWebEnginePage* KcCefPage::createWindow(WebWindowType)
{
    qWarning() << "KcCef: a page asked for a new window; refused";
    return nullptr;
}

void KcCefPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                         int lineNumber, const QString& sourceId)
{
    const QString line = QStringLiteral("KcCef page: %1 (%2:%3)")
                                 .arg(message.left(500), QFileInfo(sourceId).fileName())
                                 .arg(lineNumber);
    if (level == ErrorMessageLevel)
        qWarning().noquote() << line;
    else
        qDebug().noquote() << line;
}
