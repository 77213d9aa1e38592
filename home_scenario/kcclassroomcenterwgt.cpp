/*
 * Runs the embedded browser for the course page and switches a page stack between that page and
 * the offline page. The constructor gets the browser and its callback, initWidget makes the stack,
 * and loadHomePage needs both before it loads anything. A page's call travels from the callback's
 * signal to slotInvokeMethodNotify, which enters a course or opens a link; the load signal
 * replaces the animation with the page. Without a browser the callback stays null too, and the
 * methods check for that.
 */
#include "kcclassroomcenterwgt.h"

#include "ikccef.h"
#include "kccef.h"
#include "kccefcallback.h"
#include "kccentercefwidget.h"
#include "kccenternetworkwgt.h"
#include "kccoursepageconstants.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStackedWidget>
#include <QUrl>

namespace {

constexpr int PageWidth = 1024;
constexpr int PageHeight = 668;

// The absolute native path of a file of the Environment folder.
QString environmentPath(const QString& relative)
{
    // cleanPath drops a trailing slash, so an empty relative path gives the folder itself with no
    // separator at its end.
    const QString root = QFileInfo(QStringLiteral("envDir:/")).absoluteFilePath();
    return QDir::toNativeSeparators(QDir::cleanPath(root + QLatin1Char('/') + relative));
}

} // namespace

KcClassRoomCenterWgt::KcClassRoomCenterWgt(QWidget* parent, double scale)
    : QWidget(parent)
    , m_scale(scale)
{
    const QSize size(int(PageWidth * m_scale), int(PageHeight * m_scale));
    setFixedSize(size);
    m_background = new QWidget(this);
    m_background->setFixedSize(size);
    m_background->setAttribute(Qt::WA_StyledBackground);
    m_background->setStyleSheet(QStringLiteral("background:#F5F6F7"));

    KcCef::setResourcePath(environmentPath(QStringLiteral("resources")));
    // Keeps its two placeholders until loadHomePage fills in the page type and the uid.
    m_urlTemplate = environmentPath(QString()) + QLatin1String(KcCoursePageConstants::PageAddressSuffix);

    QString noAddress;
    m_browser = KcCef::getInst(noAddress, nullptr, KcCoursePageConstants::BrowserRemoteDebugging,
                               KcCoursePageConstants::BrowserDebugPort);
    if (!m_browser) {
        qWarning() << "KcClassRoomCenterWgt: no browser; the course page stays empty";
        return;
    }
    m_browser->setInitMode(0);
    m_browser->setInitFlag(1);

    // Has no parent, so releaseBrowser has to delete it.
    m_callBack = new KcCefCallBack;
    m_browser->setCallBack(m_callBack);
    connect(m_callBack, &KcCefCallBack::signalInvokeMethodNotify, this, &KcClassRoomCenterWgt::slotInvokeMethodNotify);
    connect(m_callBack, &KcCefCallBack::sigLoadOver, this, &KcClassRoomCenterWgt::slotHtmlLoadOver);
}

KcClassRoomCenterWgt::~KcClassRoomCenterWgt()
{
    // The browser's widget goes with this area; the browser must not call back afterwards.
    releaseBrowser();
}

void KcClassRoomCenterWgt::setActionManager(IKcActionManager* manager)
{
    // Stored as well as passed on, because the browser area is first made in loadHomePage, which
    // may come later.
    m_actionManager = manager;
    if (m_cefWidget)
        m_cefWidget->setActionManager(manager);
}

void KcClassRoomCenterWgt::initWidget()
{
    if (m_pageStack)
        return;
    m_pageStack = new QStackedWidget(m_background);
    m_pageStack->setFixedSize(int(PageWidth * m_scale), int(PageHeight * m_scale));
}

void KcClassRoomCenterWgt::loadHomePage()
{
    if (!m_browser || !m_pageStack)
        return;
    const QString uid = qApp->property("uid").toString();
    const QString address = m_urlTemplate.arg(QLatin1String(KcCoursePageConstants::PageType), uid);
    // Made on the first load and reused by later ones. initWidget precedes setBrowserWidget, which
    // needs the layout to place the browser.
    if (!m_cefWidget) {
        m_cefWidget = new KcCenterCefWidget(m_background, m_scale);
        m_cefWidget->setActionManager(m_actionManager);
        m_cefWidget->initWidget();
        m_cefWidget->setBrowserWidget(m_browser->getWidget());
        m_pageStack->addWidget(m_cefWidget);
    }
    m_browser->loadUrl(address);
    // The animation stays until the load signal reaches slotHtmlLoadOver.
    m_cefWidget->showLoading();
    m_pageStack->setCurrentWidget(m_cefWidget);
}

void KcClassRoomCenterWgt::setNetworkState(bool online)
{
    m_online = online;
    if (online) {
        if (m_netWorkWidget) {
            m_netWorkWidget->stopLoading();
            m_netWorkWidget->showErrorPage();
        }
        // Loads the page again only if it was opened before; this also brings it back to the front
        // of the stack. Otherwise the first load is left to a later loadHomePage call.
        if (m_cefWidget)
            loadHomePage();
        return;
    }
    // Before initWidget there is no stack, and only the state is recorded.
    if (!m_pageStack)
        return;
    if (!m_netWorkWidget) {
        m_netWorkWidget = new KcCenterNetWorkWgt(m_background, m_scale);
        m_pageStack->addWidget(m_netWorkWidget);
    }
    m_pageStack->setCurrentWidget(m_netWorkWidget);
}

void KcClassRoomCenterWgt::runKickOffScript()
{
    if (m_browser)
        m_browser->runJavaScript(QLatin1String(KcCoursePageConstants::KickOffScript));
}

void KcClassRoomCenterWgt::releaseBrowser()
{
    if (!m_browser)
        return;
    // The browser tells its callback it closed: the callback goes after it.
    KcCef::releaseIKcCefPtr(m_browser);
    // A cleared pointer makes a second call do nothing, so the destructor can follow an explicit
    // release.
    m_browser = nullptr;
    delete m_callBack;
    m_callBack = nullptr;
}

void KcClassRoomCenterWgt::slotInvokeMethodNotify(int, int, QString method, QVariantList arguments)
{
    // Method names other than these two are ignored.
    if (method == QLatin1String(KcCoursePageConstants::MethodCourseEnter)) {
        if (m_cefWidget)
            m_cefWidget->enterCourse(arguments);
    } else if (method == QLatin1String(KcCoursePageConstants::MethodOpenLink)) {
        openLink(arguments);
    }
}

void KcClassRoomCenterWgt::slotHtmlLoadOver()
{
    if (m_cefWidget)
        m_cefWidget->showBrowser();
}

void KcClassRoomCenterWgt::openLink(const QVariantList& arguments)
{
    if (arguments.isEmpty())
        return;
    const QUrl url(arguments.at(0).toString(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // Only web addresses: a local file or another scheme's program is not the page's to open.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        // Logs at most 32 characters of the scheme and not the address, which may carry private
        // data. A mailto: link logs mailto, and example.com/a logs (no scheme).
        qWarning().noquote() << "KcClassRoomCenterWgt: link refused, not an http or https address:"
                             << (scheme.isEmpty() ? QStringLiteral("(no scheme)") : scheme.left(32));
        return;
    }
    QDesktopServices::openUrl(url);
}
