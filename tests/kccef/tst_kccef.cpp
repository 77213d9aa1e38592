/*
 * Loads real pages from a temporary web folder into the browser and checks what comes back through
 * a recording callback: progress, bridge calls, queries and the close notice. The resource path is
 * set once, before the first browser is made. init then gives each data row a new browser and an
 * emptied callback, and cleanup releases the browser. evaluate looks into the page from the other
 * side by running a script in it and waiting for the value. Leaving the event loop with a live
 * browser is tried in a separate probe process, since it would end the test run itself.
 */
#include "ikccef.h"
#include "ikccefcallback.h"
#include "kccef.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <QtTest>

namespace {

// Records what the browser tells the program; answers queries with a fixed text.
class RecordingCallBack : public IKcCefCallBack
{
public:
    void browserCreatedNotify(int, int, const QString&) override {}
    void browserClosedNotify() override { ++closed; }
    void titleChangedNotify(const QString&) override {}
    void setCallBackInfo(int, const QString&, const QString&) override {}
    void invokeMethodNotify(int, int, const QString& method, const QVariantList& arguments) override
    {
        // Calls are kept in order of arrival, which bridgeReachesProgram relies on when it reads
        // them by index.
        calls.append({method, arguments});
    }
    QString queryMethodNotify(const QString& json) override
    {
        queries.append(json);
        // The answer contains the question, so the text that returns to the page proves that both
        // directions carried the right data.
        return QStringLiteral("answer-to-") + json;
    }
    void loadProgressNotify(double value) override { progress.append(value); }

    QList<QPair<QString, QVariantList>> calls;
    QStringList queries;
    QList<double> progress;
    int closed = 0;
};

// What a page does with the bridge: calls, queries and reads the host address. It records
// whether it found the bridge ready or had to wait for it.
const char PageScript[] = R"JS(
function useBridge(b) {
    b.invoke('hello', ['text', 2, location.search]);
    b.query('{"q":1}', function (answer) { b.invoke('answered', [answer, b.HostAddress]); });
}
function start() {
    window.kcPath = window.kcBridge ? 'ready' : 'waited';
    if (window.kcBridge) useBridge(window.kcBridge);
    else window.addEventListener('kcbridgeready', function () { useBridge(window.kcBridge); });
}
)JS";

} // namespace

class TstKcCef : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void loadsFileWithQueryToExactlyOne();
    void bridgeReachesProgram_data();
    void bridgeReachesProgram();
    void refusesNavigationOutsideWebFolder_data();
    void refusesNavigationOutsideWebFolder();
    void widgetDeletedBeforeOrAfterRelease_data();
    void widgetDeletedBeforeOrAfterRelease();
    void quittingWithBrowserAliveEndsCleanly_data();
    void quittingWithBrowserAliveEndsCleanly();

private:
    QString writePage(const QString& name, const QByteArray& html);
    QVariant evaluate(const QString& script);

    QTemporaryDir m_root;
    IKcCef* m_browser = nullptr;
    // Browsers get the address of this one object, so it has to stay in place while they live.
    // init empties it by assignment instead of making a new one.
    RecordingCallBack m_callBack;
};

void TstKcCef::initTestCase()
{
    QVERIFY(m_root.isValid());
    QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("web/dist")));
    QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("outside")));
    // The resources folder is named but not created. The pages lie in web beside it, under the
    // same root.
    KcCef::setResourcePath(QDir::toNativeSeparators(m_root.filePath(QStringLiteral("resources"))));
    qApp->setProperty("HostAddress", QStringLiteral("http://127.0.0.1:1"));
}

void TstKcCef::init()
{
    m_callBack = RecordingCallBack();
    QString none;
    m_browser = KcCef::getInst(none, nullptr, false, 7777);
    QVERIFY(m_browser);
    m_browser->setCallBack(&m_callBack);
    m_browser->getWidget()->resize(400, 300);
    m_browser->getWidget()->show();
}

void TstKcCef::cleanup()
{
    KcCef::releaseIKcCefPtr(m_browser);
    m_browser = nullptr;
}

QString TstKcCef::writePage(const QString& name, const QByteArray& html)
{
    QFile file(m_root.filePath(name));
    // On failure the returned path is empty. On success the destructor of file flushes and closes
    // it before the caller can load the page.
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(html);
    return file.fileName();
}

// The result of script in the shown page.
QVariant TstKcCef::evaluate(const QString& script)
{
    auto* view = qobject_cast<QWebEngineView*>(m_browser->getWidget());
    if (!view)
        return QVariant();
    QVariant result;
    bool done = false;
    // runJavaScript returns at once and hands over the value later from the event loop, which
    // qWaitFor keeps running. An invalid QVariant means no web view or no answer within 10
    // seconds.
    view->page()->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        return QVariant();
    return result;
}

void TstKcCef::loadsFileWithQueryToExactlyOne()
{
    const QString path = writePage(QStringLiteral("web/dist/index.html"),
                                   "<html><body><script>document.title = location.search;</script></body></html>");
    // The query is joined to a plain file path, not to a URL, so loadUrl has to split the two at
    // the question mark. Otherwise it would look for a file with the query in its name.
    m_browser->loadUrl(QDir::toNativeSeparators(path) + QStringLiteral("?type=home&ecode=200101"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_callBack.progress.isEmpty() && m_callBack.progress.last() == 1.0, 20000);
    // Full progress is reported once per load. A second 1.0 would tell the program of a load that
    // did not happen.
    QCOMPARE(m_callBack.progress.count(1.0), 1);
    for (double value : m_callBack.progress)
        QVERIFY(value >= 0.0 && value <= 1.0);
    QCOMPARE(evaluate(QStringLiteral("location.protocol + location.pathname + location.search")).toString(),
             QStringLiteral("file:") + QUrl::fromLocalFile(path).path() + QStringLiteral("?type=home&ecode=200101"));
}

void TstKcCef::bridgeReachesProgram_data()
{
    QTest::addColumn<bool>("atCreation");
    QTest::addColumn<QString>("path");
    // At document creation the bridge cannot be ready yet; a second later it surely is.
    QTest::newRow("script before bridge") << true << QStringLiteral("waited");
    QTest::newRow("script after bridge") << false << QStringLiteral("ready");
}

void TstKcCef::bridgeReachesProgram()
{
    QFETCH(bool, atCreation);
    QFETCH(QString, path);
    QByteArray html = "<html><body>page</body></html>";
    if (atCreation) {
        QWebEngineScript script;
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        // The main world is where the page's own scripts run and where evaluate reads
        // window.kcPath. Another world would have its own window properties.
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setSourceCode(QLatin1String(PageScript) + QStringLiteral("start();"));
        // Inserted before loadUrl, so it applies to the load below. The script belongs to this
        // page object and does not carry over to the next row's browser.
        qobject_cast<QWebEngineView*>(m_browser->getWidget())->page()->scripts().insert(script);
    } else {
        html = QByteArray("<html><head><script>") + PageScript + "setTimeout(start, 1000);</script></head>" + html;
    }
    m_browser->loadUrl(writePage(QStringLiteral("web/dist/bridge.html"), html) + QStringLiteral("?k=v"));

    // The second call is made from the query's answer function. Once two calls are in, the query
    // has gone out and back, and the recorded queries can be compared without further waiting.
    QTRY_COMPARE_WITH_TIMEOUT(m_callBack.calls.size(), 2, 20000);
    QCOMPARE(evaluate(QStringLiteral("window.kcPath")).toString(), path);
    QCOMPARE(m_callBack.calls.at(0).first, QStringLiteral("hello"));
    QCOMPARE(m_callBack.calls.at(0).second,
             (QVariantList{QStringLiteral("text"), 2, QStringLiteral("?k=v")}));
    QCOMPARE(m_callBack.queries, QStringList{QStringLiteral("{\"q\":1}")});
    QCOMPARE(m_callBack.calls.at(1).first, QStringLiteral("answered"));
    QCOMPARE(m_callBack.calls.at(1).second,
             (QVariantList{QStringLiteral("answer-to-{\"q\":1}"), QStringLiteral("http://127.0.0.1:1")}));
}

void TstKcCef::refusesNavigationOutsideWebFolder_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("file outside") << QStringLiteral("outside/page.html");
    // The path lies inside the web folder but is a symbolic link to the outside page. A check of
    // the path text alone would let it through, so the link has to be resolved first.
    QTest::newRow("link leading out") << QStringLiteral("web/dist/out.html");
    QTest::newRow("http") << QStringLiteral("http://127.0.0.1:1/");
    QTest::newRow("data") << QStringLiteral("data:text/html,<b>x</b>");
}

void TstKcCef::refusesNavigationOutsideWebFolder()
{
    QFETCH(QString, target);
    writePage(QStringLiteral("outside/page.html"), "<html><body>outside</body></html>");
    // The rows share m_root, so from the second row on the link is already there and QFile::link
    // just returns false.
    QFile::link(m_root.filePath(QStringLiteral("outside/page.html")), m_root.filePath(QStringLiteral("web/dist/out.html")));
    const QString inside = writePage(QStringLiteral("web/dist/index.html"), "<html><body>inside</body></html>");
    m_browser->loadUrl(inside);
    QTRY_VERIFY_WITH_TIMEOUT(m_callBack.progress.contains(1.0), 20000);

    // A target with a colon is a complete address. The others are paths below the root, and these
    // are also tried through loadUrl further down.
    const QString address = target.contains(QLatin1Char(':')) ? target
                                                              : QUrl::fromLocalFile(m_root.filePath(target)).toString();
    evaluate(QStringLiteral("location.href = '%1'; 1").arg(address));
    // A refused navigation gives no signal to wait for, so the page gets a second in which it
    // could have changed, and must then still be the old one.
    QTest::qWait(1000);
    QCOMPARE(evaluate(QStringLiteral("document.body.textContent")).toString(), QStringLiteral("inside"));
    // Loading it directly is refused the same way.
    if (!target.contains(QLatin1Char(':'))) {
        m_browser->loadUrl(m_root.filePath(target));
        QTest::qWait(1000);
        QCOMPARE(evaluate(QStringLiteral("document.body.textContent")).toString(), QStringLiteral("inside"));
    }
}

void TstKcCef::widgetDeletedBeforeOrAfterRelease_data()
{
    QTest::addColumn<bool>("parentFirst");
    QTest::newRow("parent deleted first") << true;
    QTest::newRow("released first") << false;
}

void TstKcCef::widgetDeletedBeforeOrAfterRelease()
{
    QFETCH(bool, parentFirst);
    auto* parent = new QWidget;
    // The browser's widget becomes a child of parent, so deleting parent deletes it as well. The
    // QPointer shows when it is gone.
    QPointer<QWidget> widget = m_browser->getWidget();
    widget->setParent(parent);
    parent->show();
    m_browser->loadUrl(writePage(QStringLiteral("web/dist/index.html"), "<html><body>x</body></html>"));
    QTRY_VERIFY_WITH_TIMEOUT(m_callBack.progress.contains(1.0), 20000);

    if (parentFirst) {
        delete parent;
        KcCef::releaseIKcCefPtr(m_browser);
    } else {
        KcCef::releaseIKcCefPtr(m_browser);
        // Release deletes the widget before it returns, with no event loop in between, so parent
        // has no child left to delete a second time.
        QVERIFY(widget.isNull());
        delete parent;
    }
    // The close notice comes once in either order, neither lost when the widget went first nor
    // repeated by the release.
    QCOMPARE(m_callBack.closed, 1);
    // Released already: ignored, also in cleanup.
    KcCef::releaseIKcCefPtr(m_browser);
    m_browser = nullptr;
}

void TstKcCef::quittingWithBrowserAliveEndsCleanly_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("quit") << QStringLiteral("quit");
    QTest::newRow("exit") << QStringLiteral("exit");
}

void TstKcCef::quittingWithBrowserAliveEndsCleanly()
{
    QFETCH(QString, mode);
    QProcess probe;
    // Qt writes its warnings to standard error. Merging the channels brings them into the output
    // searched below.
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kccef_quit_probe"), {mode});
    QVERIFY(probe.waitForFinished(60000));
    const QByteArray output = probe.readAll();
    // NormalExit rules out a crash on the way down. A probe that could not write its page or get a
    // browser returns 2 or 3 and fails here too.
    QVERIFY2(probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0, output.constData());
    // QtWebEngine says so when a page outlives the application object.
    QVERIFY2(!output.contains("still not deleted"), output.constData());
}

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Declared after the application object and so destroyed before it, along with its temporary
    // folder.
    TstKcCef test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_kccef.moc"
