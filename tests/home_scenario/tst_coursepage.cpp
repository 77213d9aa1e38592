/*
 * Drives the course area with its real web page in a browser view, against services started once
 * for all tests. Scripts run through evaluate read the page or click in it, and the effects are
 * checked on the native side: records in the entry action, links caught from the desktop, and
 * which widgets are visible. Every test calls makeArea after it has set up its faults and host
 * address, since loading the page begins there, and most then wait in waitForPage. Area and action
 * manager are made anew for each data row, while services and link catcher live on.
 */
#include "ikccef.h"
#include "kcactionmanager.h"
#include "kcbasecustomaction.h"
#include "kccefcallback.h"
#include "kccentercefwidget.h"
#include "kccenternetworkwgt.h"
#include "kcclassroomcenterwgt.h"
#include "kcclassroomservices.h"
#include "pageshot.h"

#include <QApplication>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QMovie>
#include <QPushButton>
#include <QStackedWidget>
#include <QTcpServer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <X11/XKBlib.h>

namespace {

// The action is registered under this ID. A manager without it leaves a course entry without
// effect, as the "no action" row checks.
constexpr char EnterAction[] = "ID_SCENARIO_USERENTERCLASSROOM";

// Stands for the entry action: keeps what it was triggered with.
class RecordingAction : public KcBaseCustomAction
{
public:
    using KcBaseCustomAction::KcBaseCustomAction;
    void triggerAction(const QJsonObject& info) override { records.append(info); }
    QList<QJsonObject> records;
};

// Takes the links the desktop would open.
class LinkCatcher : public QObject
{
    Q_OBJECT
public slots:
    // Has to be a slot taking a QUrl, because QDesktopServices calls its handler by method name.
    void open(const QUrl& url) { opened.append(url); }

public:
    QList<QUrl> opened;
};

// Sets the lock on the X server through a connection of its own, so it holds for the whole display
// and outlasts the test unless undone. Returns false if no display can be opened.
bool setCapsLock(bool locked)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // The mask limits the change to Caps Lock; other modifiers keep their state.
    const bool ok = XkbLockModifiers(display, XkbUseCoreKbd, LockMask, locked ? LockMask : 0);
    // Waits until the server has handled the request, so the lock is in force when the function
    // returns.
    XSync(display, False);
    XCloseDisplay(display);
    return ok;
}

} // namespace

class TstCoursePage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pageListsCoursesAndEntersOne_data();
    void pageListsCoursesAndEntersOne();
    void pageSaysWhyThereIsNoList_data();
    void pageSaysWhyThereIsNoList();
    void bridgeCalls_data();
    void bridgeCalls();
    void capsLockQueryFromPage_data();
    void capsLockQueryFromPage();
    void loadProgressAndOfflinePage();
    void kickOffScriptAndOutsideNavigation();
    void releaseThenDestroy();

private:
    void makeArea(const QString& uid);
    QVariant evaluate(const QString& script);
    bool waitForPage();

    // Started once in initTestCase and shared by the tests, so whatever one of them arms here has
    // to be cleared in cleanup.
    KcClassroomServices m_services;
    LinkCatcher m_links;
    KcActionManager* m_actionManager = nullptr;
    RecordingAction* m_action = nullptr;
    // Null outside a test, which makes the delete in cleanup harmless when a test made no area or
    // has already deleted it.
    KcClassRoomCenterWgt* m_area = nullptr;
};

void TstCoursePage::initTestCase()
{
    QDir::setSearchPaths(QStringLiteral("envDir"), {QStringLiteral(KC_BIN_DIR "/Environment")});
    QDir::setSearchPaths(QStringLiteral("imageDir"), {QStringLiteral(KC_BIN_DIR "/Environment/images")});
    // A failure in initTestCase stops the whole run, so no test has to check for itself that the
    // services are up.
    QVERIFY2(m_services.start(), qPrintable(m_services.errorString()));
    // The handlers include schemes that the area must refuse. If it did pass on a file or mailto
    // link, the catcher would record it and no desktop program would start.
    for (const char* scheme : {"http", "https", "file", "javascript", "mailto"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &m_links, "open");
}

void TstCoursePage::init()
{
    // Set again for each row because the "service stopped" row points it to a dead port.
    qApp->setProperty("HostAddress", m_services.baseUrl());
    m_actionManager = new KcActionManager(nullptr, nullptr);
    m_action = new RecordingAction(m_actionManager);
    m_action->setID(QLatin1String(EnterAction));
    m_actionManager->addAction(m_action);
    // The catcher outlives the single test, so links from the row before would spoil the counts.
    m_links.opened.clear();
}

void TstCoursePage::cleanup()
{
    // The area goes first, since it was given a pointer to the manager.
    delete m_area;
    m_area = nullptr;
    delete m_actionManager;
    m_actionManager = nullptr;
    // The services run on between tests, so a reply armed for one row must not answer the requests
    // of the next.
    m_services.armFault(QStringLiteral("*"), QStringLiteral("none"));
    setCapsLock(false);
}

// Builds the area for one device. The uid property and the action manager are in place before
// loadHomePage, so the page starts with both. Host address and armed replies must be set by the
// caller beforehand.
void TstCoursePage::makeArea(const QString& uid)
{
    qApp->setProperty("uid", uid);
    m_area = new KcClassRoomCenterWgt(nullptr, 1.0);
    m_area->setActionManager(m_actionManager);
    m_area->initWidget();
    m_area->show();
    m_area->loadHomePage();
}

// Turns the asynchronous script call into a plain one: the callback stores the value and sets
// done, while qWaitFor keeps the event loop turning. Without a browser view the result is an
// invalid QVariant, which callers read as 0, false or empty text.
QVariant TstCoursePage::evaluate(const QString& script)
{
    auto* view = m_area && m_area->browser() ? qobject_cast<QWebEngineView*>(m_area->browser()->getWidget()) : nullptr;
    if (!view)
        return QVariant();
    QVariant result;
    bool done = false;
    view->page()->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    (void)QTest::qWaitFor([&] { return done; }, 10000);
    return result;
}

// The page has loaded, the browser shows it and its script has settled on a list or a message.
bool TstCoursePage::waitForPage()
{
    // Visibility is tested first, so no script runs while the loading page still covers the
    // browser. A message counts only when it is shown and does not contain "Loading". Callers must
    // still check which of the two outcomes they got.
    return QTest::qWaitFor([&] {
        return m_area->cefWidget()->browserWidget()->isVisible()
                && evaluate(QStringLiteral("document.querySelectorAll('tr.course').length > 0 || "
                                           "(!document.getElementById('message').hidden && "
                                           "document.getElementById('message').textContent.indexOf('Loading') < 0)"))
                           .toBool();
    }, 20000);
}

// The device number decides the type that the entry record must carry: 200101 gives 1 and 200102
// gives 2.
void TstCoursePage::pageListsCoursesAndEntersOne_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<int>("type");
    QTest::newRow("speaker classroom") << QStringLiteral("200101") << 1;
    QTest::newRow("listener classroom") << QStringLiteral("200102") << 2;
}

void TstCoursePage::pageListsCoursesAndEntersOne()
{
    QFETCH(QString, uid);
    QFETCH(int, type);
    makeArea(uid);
    QVERIFY(waitForPage());
    QCOMPARE(evaluate(QStringLiteral("document.querySelector('tr.course[data-sc-id=\"5001\"] td').textContent")).toString(),
             QStringLiteral("Mathematics: fractions"));
    QVERIFY(evaluate(QStringLiteral("document.querySelectorAll('tr.course').length")).toInt() >= 2);

    // One picture is enough, so only the speaker row takes it. The pixel counts are low bounds
    // that a blank area would miss.
    if (type == 1) {
        const QImage shot = PageShot::take(m_area, QStringLiteral("coursepage-list.png"));
        QVERIFY(!shot.isNull());
        // The list's text and its enter buttons, not a blank or loading area.
        QVERIFY2(PageShot::pixelsLike(shot, shot.rect(), QColor(0x33, 0x33, 0x33)) > 500, "no list text");
        QVERIFY2(PageShot::pixelsLike(shot, shot.rect(), QColor(0x18, 0x90, 0xFF)) > 100, "no enter buttons");
    }

    // Clicks the page's own button, so the whole way from the page through the bridge to the
    // action is covered. The closing 1 gives the script a plain value to return.
    evaluate(QStringLiteral("document.querySelector('tr.course[data-sc-id=\"5001\"] button.enter').click(); 1"));
    QTRY_COMPARE_WITH_TIMEOUT(m_action->records.size(), 1, 10000);
    const QJsonObject record = m_action->records.first();
    QCOMPARE(record.value("sc_id").toString(), QStringLiteral("5001"));
    QCOMPARE(record.value("sc_course_number").toString(), QStringLiteral("880501"));
    // Stays 200101 in both rows, while uid follows the device in use: device 200102 enters with
    // e_code 200101, uid 200102 and type 2.
    QCOMPARE(record.value("e_code").toString(), QStringLiteral("200101"));
    // Comparing as QJsonValue checks the kind too: uid must be a string and type a number.
    QCOMPARE(record.value("uid"), QJsonValue(uid));
    QCOMPARE(record.value("type"), QJsonValue(type));
    // toLongLong gives 0 for empty or non-numeric text, so this also proves that the field holds a
    // number.
    QVERIFY(record.value("sc_start_time").toString().toLongLong() > 0);
}

void TstCoursePage::pageSaysWhyThereIsNoList_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown device") << QStringLiteral("999999") << QString() << QStringLiteral("not known");
    QTest::newRow("no courses") << QStringLiteral("200101") << QStringLiteral("empty") << QStringLiteral("no courses");
    QTest::newRow("service stopped") << QStringLiteral("200101") << QStringLiteral("stopped")
                                     << QStringLiteral("cannot be reached");
}

void TstCoursePage::pageSaysWhyThereIsNoList()
{
    QFETCH(QString, uid);
    QFETCH(QString, fault);
    QFETCH(QString, message);
    if (fault == QLatin1String("empty")) {
        // A successful reply with an empty array, so the page has to tell "nothing planned" from
        // an error. It must be armed before makeArea, as the page asks for the list while loading.
        QVERIFY(m_services.armReply(QStringLiteral("api/course/list"),
                                    QJsonObject{{"success", true}, {"errCode", 0}, {"data", QJsonArray()}}));
    } else if (fault == QLatin1String("stopped")) {
        // A loopback port nobody listens on.
        QTcpServer server;
        // The server only finds a free port. It is destroyed at the end of this block, so the port
        // is closed by the time the page asks for its list.
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        qApp->setProperty("HostAddress", QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()));
    }
    makeArea(uid);
    // Satisfied by a message as well as by a list, so the checks below settle that it was the
    // right message and that no course can be entered.
    QVERIFY(waitForPage());
    QVERIFY2(evaluate(QStringLiteral("document.getElementById('message').textContent")).toString().contains(message),
             qPrintable(evaluate(QStringLiteral("document.getElementById('message').textContent")).toString()));
    QCOMPARE(evaluate(QStringLiteral("document.querySelectorAll('button.enter').length")).toInt(), 0);
    QVERIFY(m_action->records.isEmpty());
}

// An empty record means that the action must not be triggered, and an empty opened that no link
// may reach the desktop. The rows feed the native end of the bridge directly, including calls the
// page itself would not make.
void TstCoursePage::bridgeCalls_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<bool>("withManager");
    QTest::addColumn<bool>("withAction");
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<QString>("opened");

    // The arguments are uid, type and the course as JSON text. The expected record is the course
    // object with the other two added: sc_id 77, uid 1001, type 2.
    const QVariantList course{QStringLiteral("1001"), 2, QStringLiteral("{\"sc_id\":\"77\"}")};
    QTest::newRow("course") << "courseEnter" << course << true << true
                            << QJsonObject{{"sc_id", "77"}, {"uid", "1001"}, {"type", 2}} << QString();
    // Valid JSON that is not an object adds no fields, yet the entry still goes ahead with uid and
    // type alone.
    QTest::newRow("array as course") << "courseEnter" << QVariantList{QStringLiteral("1001"), 1, QStringLiteral("[]")}
                                     << true << true << QJsonObject{{"uid", "1001"}, {"type", 1}} << QString();
    QTest::newRow("two arguments") << "courseEnter" << course.mid(0, 2) << true << true << QJsonObject() << QString();
    // Text that does not parse stops the entry, unlike the array above.
    QTest::newRow("bad json") << "courseEnter" << QVariantList{QStringLiteral("1001"), 2, QStringLiteral("{sc_id")}
                              << true << true << QJsonObject() << QString();
    QTest::newRow("no action manager") << "courseEnter" << course << false << true << QJsonObject() << QString();
    QTest::newRow("no action") << "courseEnter" << course << true << false << QJsonObject() << QString();
    QTest::newRow("link http") << "openLink" << QVariantList{QStringLiteral("http://127.0.0.1/help")} << true << true
                               << QJsonObject() << QStringLiteral("http://127.0.0.1/help");
    // The blank must arrive encoded: "a b" is compared as "a%20b".
    QTest::newRow("link https") << "openLink" << QVariantList{QStringLiteral("https://127.0.0.1/a b")} << true << true
                                << QJsonObject() << QStringLiteral("https://127.0.0.1/a%20b");
    QTest::newRow("link file") << "openLink" << QVariantList{QStringLiteral("file:///etc/passwd")} << true << true
                               << QJsonObject() << QString();
    QTest::newRow("link javascript") << "openLink" << QVariantList{QStringLiteral("javascript:alert(1)")} << true
                                     << true << QJsonObject() << QString();
    QTest::newRow("link other scheme") << "openLink" << QVariantList{QStringLiteral("mailto:a@127.0.0.1")} << true
                                       << true << QJsonObject() << QString();
    QTest::newRow("link without argument") << "openLink" << QVariantList() << true << true << QJsonObject() << QString();
    // Differs from courseEnter only in the case of one letter, so method names must match exactly.
    QTest::newRow("unknown method") << "courseenter" << course << true << true << QJsonObject() << QString();
}

void TstCoursePage::bridgeCalls()
{
    QFETCH(QString, method);
    QFETCH(QVariantList, arguments);
    QFETCH(bool, withManager);
    QFETCH(bool, withAction);
    QFETCH(QJsonObject, record);
    QFETCH(QString, opened);
    KcActionManager emptyManager(nullptr, nullptr);
    makeArea(QStringLiteral("200101"));
    // The manager is swapped after makeArea has set the usual one, so the area must use the latest
    // pointer and cope with null.
    if (!withManager)
        m_area->setActionManager(nullptr);
    else if (!withAction)
        m_area->setActionManager(&emptyManager);

    m_area->slotInvokeMethodNotify(1, 0, method, arguments);
    // Lets anything the call has queued run before the counts are read.
    QCoreApplication::processEvents();

    // The recording action stays in the usual manager, so in the rows without manager or action a
    // record here would mean that the old one was still in use.
    QCOMPARE(m_action->records.size(), record.isEmpty() ? 0 : 1);
    if (!record.isEmpty())
        QCOMPARE(m_action->records.first(), record);
    QCOMPARE(m_links.opened.size(), opened.isEmpty() ? 0 : 1);
    if (!opened.isEmpty())
        QCOMPARE(m_links.opened.first().toString(QUrl::FullyEncoded), opened);
}

// Only a proper query with the lock on is answered with onCapLock. The last two rows keep the lock
// on, so a wrong match would show as that text and not pass as an empty answer.
void TstCoursePage::capsLockQueryFromPage_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("answer");
    QTest::newRow("locked") << QStringLiteral("{\"fun_name\":\"queryCapState\"}") << true << QStringLiteral("onCapLock");
    QTest::newRow("unlocked") << QStringLiteral("{\"fun_name\":\"queryCapState\"}") << false << QString();
    QTest::newRow("other name") << QStringLiteral("{\"fun_name\":\"other\"}") << true << QString();
    QTest::newRow("junk") << QStringLiteral("queryCapState") << true << QString();
}

void TstCoursePage::capsLockQueryFromPage()
{
    QFETCH(QString, query);
    QFETCH(bool, locked);
    QFETCH(QString, answer);
    QVERIFY(setCapsLock(locked));
    makeArea(QStringLiteral("200101"));
    QVERIFY(waitForPage());
    // The query becomes a JavaScript string literal by way of a JSON array: queryCapState turns
    // into ["queryCapState"], and cutting the first and last character leaves the quoted text.
    // Quotes inside the query are escaped on the way.
    evaluate(QStringLiteral("window.capAnswer = null; window.kcBridge.query(%1, function (a) { window.capAnswer = a; }); 1")
                     .arg(QString::fromUtf8(QJsonDocument(QJsonArray{query}).toJson(QJsonDocument::Compact)).mid(1).chopped(1)));
    QVariant result;
    QVERIFY(QTest::qWaitFor([&] {
        result = evaluate(QStringLiteral("window.capAnswer"));
        // capAnswer was set to null beforehand, so null means no answer yet, while an empty string
        // is an answer and ends the wait.
        return result.isValid() && !result.isNull();
    }, 10000));
    QCOMPARE(result.toString(), answer);
}

void TstCoursePage::loadProgressAndOfflinePage()
{
    makeArea(QStringLiteral("200101"));
    QVERIFY(waitForPage());
    KcCenterCefWidget* container = m_area->cefWidget();

    container->showLoading();
    // Progress just short of 1.0 must keep the loading page and its movie; only the full value
    // below brings the browser back.
    m_area->callBack()->loadProgressNotify(0.99);
    QCoreApplication::processEvents();
    QVERIFY(container->loadingPage()->isVisible());
    QCOMPARE(container->loadingMovie()->state(), QMovie::Running);
    QVERIFY(!container->browserWidget()->isVisible());
    m_area->callBack()->loadProgressNotify(1.0);
    QCoreApplication::processEvents();
    QVERIFY(!container->loadingPage()->isVisible());
    QVERIFY(container->browserWidget()->isVisible());

    m_area->setNetworkState(false);
    // Reported twice on purpose: the second call must reuse the offline widget, which the count of
    // one checks.
    m_area->setNetworkState(false);
    QCOMPARE(m_area->findChildren<KcCenterNetWorkWgt*>().size(), 1);
    KcCenterNetWorkWgt* offline = m_area->netWorkWidget();
    QCOMPARE(m_area->pageStack()->currentWidget(), offline);
    QCOMPARE(offline->currentIndex(), 0);
    // Refresh moves the offline widget from index 0 to the one with the running movie. The network
    // is still down, so it stays there until setNetworkState(true).
    offline->refreshButton()->click();
    QCOMPARE(offline->currentIndex(), 1);
    QCOMPARE(offline->loadingMovie()->state(), QMovie::Running);

    // Empties the list by hand, so that rows found at the end can only come from a fresh load
    // after the network returns.
    evaluate(QStringLiteral("document.querySelector('#courses tbody').textContent = ''; 1"));
    m_area->setNetworkState(true);
    QCOMPARE(offline->currentIndex(), 0);
    QVERIFY(offline->loadingMovie()->state() != QMovie::Running);
    QCOMPARE(m_area->pageStack()->currentWidget(), container);
    QVERIFY(waitForPage());
    QVERIFY(evaluate(QStringLiteral("document.querySelectorAll('tr.course').length")).toInt() >= 2);
}

void TstCoursePage::kickOffScriptAndOutsideNavigation()
{
    makeArea(QStringLiteral("200101"));
    QVERIFY(waitForPage());
    m_area->runKickOffScript();
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(QStringLiteral("document.getElementById('message').textContent"))
                                     .toString().contains(QLatin1String("signed in elsewhere")), 10000);
    // Calls the page's entry function directly, past the buttons, to show that a kicked-off page
    // lets no course through. The 300 ms leave time for a record to arrive.
    evaluate(QStringLiteral("enterCourse({sc_id: '5001', e_code: '200101'}); 1"));
    QTest::qWait(300);
    QVERIFY(m_action->records.isEmpty());

    // The page tries to leave for another local file. After a second the path must still be that
    // of the course page.
    evaluate(QStringLiteral("location.href = 'file:///etc/hostname'; 1"));
    QTest::qWait(1000);
    QVERIFY(evaluate(QStringLiteral("location.pathname")).toString().endsWith(QLatin1String("/web/dist/index.html")));
}

void TstCoursePage::releaseThenDestroy()
{
    makeArea(QStringLiteral("200101"));
    QVERIFY(waitForPage());
    // QPointer turns null when the widget is destroyed, so it has to be taken before the release
    // to prove that the browser widget is gone.
    QPointer<QWidget> browserWidget = m_area->cefWidget()->browserWidget();
    m_area->releaseBrowser();
    QVERIFY(!m_area->browser());
    QVERIFY(browserWidget.isNull());
    // With the browser gone, a second release, the kick-off script and a new load must all pass
    // without a crash.
    m_area->releaseBrowser();
    m_area->runKickOffScript();
    m_area->loadHomePage();
    delete m_area;
    m_area = nullptr;
}

int main(int argc, char** argv)
{
    // Qt WebEngine needs shared OpenGL contexts, and the attribute only works if set before the
    // application object exists. That is why main is written out here instead of using QTEST_MAIN.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TstCoursePage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_coursepage.moc"
