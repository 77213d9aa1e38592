#include "kccefbrowser.h"

#include "ikccefcallback.h"
#include "kccefconstants.h"
#include "kccefpage.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// Runs after the channel script at document creation: connects the channel (its transport may
// come a moment later) and announces the bridge to a page whose script already runs.
const char BridgeBootstrap[] = R"JS(
(function () {
    if (window.kcBridge)
        return;
    function connect() {
        if (!(window.qt && window.qt.webChannelTransport)) {
            setTimeout(connect, 5);
            return;
        }
        new QWebChannel(window.qt.webChannelTransport, function (channel) {
            window.kcBridge = channel.objects.%1;
            window.dispatchEvent(new Event('%2'));
        });
    }
    connect();
})();
)JS";

} // namespace

KcCefBrowser::KcCefBrowser(int id, const QString& webFolder, QWidget* parent)
    : m_id(id)
    , m_bridge(id)
{
    // A profile without a storage name keeps nothing on disk.
    m_profile = new QWebEngineProfile;
    m_page = new KcCefPage(m_profile, webFolder);
    // The page is ours and navigation stays in the web folder; without this a file page cannot
    // reach the back end on loopback.
    m_page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    m_channel.registerObject(QLatin1String(KcCefConstants::BridgeObjectName), &m_bridge);
    m_page->setWebChannel(&m_channel);
    installBridgeScript();

    m_view = new QWebEngineView(parent);
    m_view->setPage(m_page);

    connect(m_page, &QWebEnginePage::loadProgress, this, &KcCefBrowser::slotLoadProgress);
    connect(m_page, &QWebEnginePage::loadFinished, this, &KcCefBrowser::slotLoadFinished);
    connect(m_page, &QWebEnginePage::titleChanged, this, [this](const QString& title) {
        if (m_callBack)
            m_callBack->titleChangedNotify(title);
    });
}

KcCefBrowser::~KcCefBrowser()
{
    if (m_callBack)
        m_callBack->browserClosedNotify();
    m_callBack = nullptr;
    m_bridge.setCallBack(nullptr);
    // The view may already be gone with its Qt parent; the page goes before its profile.
    delete m_view.data();
    delete m_page;
    delete m_profile;
}

void KcCefBrowser::setCallBack(IKcCefCallBack* callBack)
{
    m_callBack = callBack;
    m_bridge.setCallBack(callBack);
    if (m_callBack)
        m_callBack->browserCreatedNotify(m_id, 0, m_page->url().toString());
}

QWidget* KcCefBrowser::getWidget()
{
    return m_view.data();
}

void KcCefBrowser::runJavaScript(QString script)
{
    m_page->runJavaScript(script);
}

void KcCefBrowser::loadUrl(QString url)
{
    const QUrl address = fileUrl(url);
    if (!address.isValid() || address.isEmpty()) {
        qWarning() << "KcCef: not a page address; nothing loaded";
        return;
    }
    m_page->load(address);
}

QUrl KcCefBrowser::fileUrl(const QString& pathAndQuery)
{
    const int mark = pathAndQuery.indexOf(QLatin1Char('?'));
    const QString path = mark < 0 ? pathAndQuery : pathAndQuery.left(mark);
    if (path.trimmed().isEmpty())
        return QUrl();
    QUrl url = QUrl::fromLocalFile(QDir::fromNativeSeparators(path));
    if (mark >= 0)
        url.setQuery(pathAndQuery.mid(mark + 1));
    return url;
}

void KcCefBrowser::installBridgeScript()
{
    QFile channelScript{QLatin1String(KcCefConstants::ChannelScriptResource)};
    if (!channelScript.open(QIODevice::ReadOnly)) {
        qWarning() << "KcCef: the web channel script is missing; pages get no bridge";
        return;
    }
    QWebEngineScript script;
    script.setName(QStringLiteral("kcbridge"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(QString::fromUtf8(channelScript.readAll())
                         + QString::fromLatin1(BridgeBootstrap)
                                   .arg(QLatin1String(KcCefConstants::BridgeObjectName),
                                        QLatin1String(KcCefConstants::BridgeReadyEvent)));
    m_page->scripts().insert(script);
}

void KcCefBrowser::slotLoadProgress(int percent)
{
    // Exactly 1.0 comes once, when the load has finished.
    if (m_callBack && percent < 100)
        m_callBack->loadProgressNotify(qBound(0, percent, 99) / 100.0);
}

void KcCefBrowser::slotLoadFinished(bool ok)
{
    if (!ok)
        qWarning() << "KcCef: the page did not load";
    if (m_callBack)
        m_callBack->loadProgressNotify(1.0);
}
