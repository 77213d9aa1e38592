/*
 * Drives a complete home window through its slots, signals and buttons and checks what comes out:
 * dialogs, the exit count, ended or started programs, and pixels on the screen. The back-end and
 * the message broker start once and serve the whole run, while every test function and data row
 * gets a new rig with its own window. Network state and home property go in before showHome(),
 * because showing is what acts on them. Expected results are mostly polled for with a time limit;
 * where nothing may happen, the tests that must allow for a late reaction wait a fixed time first.
 */
#include "homewindowrig.h"

#include "kcbasedialog.h"
#include "kccenternetworkwgt.h"
#include "kcclassroomcenterwgt.h"
#include "kcclassroomtitlewgt.h"
#include "kcdevicechangedecision.h"
#include "kcim.h"
#include "kcliveshare.h"
#include "kcmaskwidget.h"
#include "kcmenuaboutwgt.h"
#include "kcmenudownappwgt.h"
#include "kcmenufeedbackwgt.h"
#include "kcmenusettingwgt.h"
#include "kcmosquitto.h"
#include "kcnetworkmanager.h"
#include "kcnetworkstatemonitor.h"
#include "kcloginmanager.h"
#include "kcscenariomain.h"
#include "kctitlemenuwgt.h"
#include "kcusbdevicewatcher.h"
#include "kcversionchecker.h"
#include "kcwarningwidget.h"
#include "pageshot.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include "ikccef.h"

namespace {

// The course number put into the home property; the text decoded from the share dialog's QR code
// must end in it.
constexpr char KnownCourse[] = "5001";

// Builds a kernel-style device message: a header such as "add@/devices/x", then KEY=value fields,
// with a zero byte in front of every field. An empty devType leaves the DEVTYPE field out
// altogether, which the video4linux row relies on.
QByteArray uevent(const QByteArray& action, const QByteArray& path, const QByteArray& subsystem,
                  const QByteArray& devType)
{
    QByteArray message = action + '@' + path;
    // The zero byte is joined on as a single char. Written inside the string literal it would end
    // the text at that point, since QByteArray reads a plain C string up to its first zero.
    message += '\0' + QByteArray("ACTION=") + action;
    message += '\0' + QByteArray("DEVPATH=") + path;
    message += '\0' + QByteArray("SUBSYSTEM=") + subsystem;
    if (!devType.isEmpty())
        message += '\0' + QByteArray("DEVTYPE=") + devType;
    return message;
}

} // namespace

// The home window on the X display with the real network centre, course page and back-end
// stand-in; programs of the classroom are stand-ins started by the test.
class TstHomeWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void scenarioMakesOneWindowAndFollowsOnlyWhileCurrent();
    void wayBack_data();
    void wayBack();
    void kickedOffByLoginState_data();
    void kickedOffByLoginState();
    void quitPath_data();
    void quitPath();
    void closeButtonAsksOutsideCloseQuits();
    void menuTogglesAndOpensPages_data();
    void menuTogglesAndOpensPages();
    void updateBadge_data();
    void updateBadge();
    void updateAnswersWithoutCheckAreIgnored();
    void usbEventsReachEngine_data();
    void usbEventsReachEngine();
    void windowsMessageDecision_data();
    void windowsMessageDecision();
    void previewWindowOnceAfterBuild();
    void noWideScreenNoticeAt1920();
    void screenshots();

private:
    QVariant evaluate(const QString& script);

    // Members are destroyed in reverse order, so these directories outlast the services and the
    // broker declared after them.
    KcTestRoots m_roots;
    KcClassroomServices m_services;
    KcMosquitto m_broker;
    // Made by init() and deleted by cleanup(), so a test must not keep pointers into it beyond its
    // own run. It is null between tests.
    HomeWindowRig* m_rig = nullptr;
};

// Runs once, before the first test. The broker's host and port are read only after start() has
// succeeded, and the properties set here stay in force for all tests, unlike those that init()
// writes again each time.
void TstHomeWindow::initTestCase()
{
    QVERIFY(m_roots.isValid());
    QDir::setSearchPaths(QStringLiteral("envDir"), {QStringLiteral(KC_BIN_DIR "/Environment")});
    QDir::setSearchPaths(QStringLiteral("imageDir"), {QStringLiteral(KC_BIN_DIR "/Environment/images")});
    QVERIFY2(m_services.start(), qPrintable(m_services.errorString()));
    m_broker.setUsers({{QStringLiteral("200101"), QStringLiteral("im-secret")}});
    QVERIFY(m_broker.start());
    KcIM::getInstance()->setBrokerHost(m_broker.host());
    KcIM::getInstance()->setBrokerPort(m_broker.port());
    HomeWindowRig::useLoopbackDaytime();
    qApp->setProperty("QRCodeUrl", QStringLiteral("http://127.0.0.1/share?sc_id="));
    qApp->setProperty("uid", QStringLiteral("200101"));
}

// Runs before every test function and again before every data row. HostAddress is written anew
// each time because the "network error" row of updateBadge() replaces it, and later rows need the
// working back-end again. Both properties are in place before the rig builds its window.
void TstHomeWindow::init()
{
    qApp->setProperty("HostAddress", m_services.baseUrl());
    qApp->setProperty("AppHaveUpdate", true);
    m_rig = new HomeWindowRig(m_roots.path());
}

// Runs even after a failed check, so the next row starts without this one's window. The fault is
// reset for all requests because the services live on, and an armed "refuse" would otherwise spill
// over into later tests. Deleting a null m_rig does nothing, so a test may drop the rig itself.
void TstHomeWindow::cleanup()
{
    delete m_rig;
    m_rig = nullptr;
    m_services.armFault(QStringLiteral("*"), QStringLiteral("none"));
}

// Runs a script in the course page and turns the asynchronous answer into a return value. Without
// a browser, or if its widget is not a QWebEngineView, the result is an invalid QVariant, whose
// toBool() is false; polling callers therefore simply try again.
QVariant TstHomeWindow::evaluate(const QString& script)
{
    IKcCef* browser = m_rig->home->centerWidget()->browser();
    auto* view = browser ? qobject_cast<QWebEngineView*>(browser->getWidget()) : nullptr;
    if (!view)
        return QVariant();
    QVariant result;
    bool done = false;
    // runJavaScript() returns at once and delivers the value later from the event loop, so the
    // loop has to keep running until the callback sets done.
    view->page()->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    (void)QTest::qWaitFor([&] { return done; }, 10000);
    return result;
}

void TstHomeWindow::scenarioMakesOneWindowAndFollowsOnlyWhileCurrent()
{
    // This test gets its window from the scenario, so the rig's window goes first. Setting the
    // pointer to null keeps cleanup() from deleting it twice.
    delete m_rig;
    m_rig = nullptr;
    KcNetWorkManager network;
    KcScenarioMain scenario(&network);
    QCOMPARE(scenario.parent(), nullptr);
    QCOMPARE(scenario.getScenarioID(), QStringLiteral("ID_SCENARIO_MAIN"));
    // Checked in before the window exists: the property is kept and reaches the window later.
    const QJsonObject property{{"kickoff", false}, {"isSpeakerClassOver", false}, {"sc_id", KnownCourse}};
    scenario.checkInScenario(QJsonObject{{"property", property}});
    QCOMPARE(scenario.homeProperty(), property);
    QCOMPARE(scenario.getScenarioMainWindow(), nullptr);

    scenario.setNetWorkManager(&network);
    scenario.initScenario();
    QWidget* window = scenario.getScenarioMainWindow();
    QVERIFY(window);
    // A repeated initScenario() must keep the existing window; the pointer comparison would catch
    // a second one.
    scenario.initScenario();
    QCOMPARE(scenario.getScenarioMainWindow(), window);
    QCOMPARE(window->parent(), nullptr);
    auto* home = scenario.homeWindow();

    // Checked in once more, now with a window to receive it: the property must be there as soon as
    // the call returns. From here until check-out the monitor's signals must move isOnline() both
    // ways.
    scenario.checkInScenario(QJsonObject{{"property", property}});
    QCOMPARE(home->homeProperty(), property);
    scenario.showScenario();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    emit network.stateMonitor()->sglNetWorkState(false);
    QVERIFY(!home->centerWidget()->isOnline());
    emit network.stateMonitor()->sglNetWorkState(true);
    QVERIFY(home->centerWidget()->isOnline());

    QCOMPARE(scenario.checkOutScenario(), QJsonObject());
    // After check-out the same signal must leave the window as it was. It was online last, so
    // isOnline() has to stay true although false is reported. The login signal is likewise
    // expected to open no dialog.
    emit network.stateMonitor()->sglNetWorkState(false);
    QVERIFY(home->centerWidget()->isOnline());
    emit network.loginManager()->sglLoginStateChanged(LoginStateSignedInElsewhere);
    QTest::qWait(100);
    QVERIFY(home->findChildren<KcBaseDialog*>().isEmpty());
    scenario.hideScenario();
    QVERIFY(!window->isVisible());
    // The window has no parent to delete it, as checked above, so the test does so while the
    // scenario and the network manager still exist.
    delete window;
}

// Each row pairs a home property and network state with the three reactions they should cause.
// With "class over", being offline suppresses only the share dialog: the whiteboard program is
// ended in both rows. With isSpeakerClassOver false, neither happens, although the course number
// is the same.
void TstHomeWindow::wayBack_data()
{
    QTest::addColumn<QJsonObject>("property");
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("kickedOff");
    QTest::addColumn<bool>("share");
    QTest::addColumn<bool>("canvasEnded");

    QTest::newRow("kicked off") << QJsonObject{{"kickoff", true}} << true << true << false << false;
    QTest::newRow("class over online") << QJsonObject{{"isSpeakerClassOver", true}, {"sc_id", KnownCourse}} << true
                                       << false << true << true;
    QTest::newRow("class over offline") << QJsonObject{{"isSpeakerClassOver", true}, {"sc_id", KnownCourse}} << false
                                        << false << false << true;
    QTest::newRow("class not over") << QJsonObject{{"isSpeakerClassOver", false}, {"sc_id", KnownCourse}} << true
                                    << false << false << false;
    QTest::newRow("nothing") << QJsonObject() << true << false << false << false;
}

void TstHomeWindow::wayBack()
{
    QFETCH(QJsonObject, property);
    QFETCH(bool, online);
    QFETCH(bool, kickedOff);
    QFETCH(bool, share);
    QFETCH(bool, canvasEnded);
    ProgramStandIn canvas(m_roots.path(), QStringLiteral("VaronCanvas"));
    QVERIFY(canvas.start());
    m_rig->home->setNetworkState(online);
    m_rig->home->setHomeProperty(property);
    m_rig->home->showHome();
    QVERIFY(QTest::qWaitForWindowExposed(m_rig->home));

    QCOMPARE(canvas.waitEnded(), canvasEnded);
    auto* shareDialog = m_rig->home->findChild<KcLiveShare*>();
    QCOMPARE(shareDialog != nullptr, share);
    if (shareDialog) {
        QVERIFY(QTest::qWaitForWindowExposed(shareDialog));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // The dialog is expected in the middle of the available screen area: with 1920 pixels of
        // width and a dialog 400 wide, x would be (1920 - 400) / 2 = 760.
        QCOMPARE(shareDialog->pos(), QPoint((area.width() - shareDialog->width()) / 2,
                                            (area.height() - shareDialog->height()) / 2));
        QTRY_VERIFY(!shareDialog->qrPixmap().isNull());
        // Reading the code back from the picture checks the address as a scanner would see it: the
        // QRCodeUrl property from initTestCase() followed by the course number.
        const QString text = HomeWindowRig::decodeQr(shareDialog->qrPixmap(), m_roots.path());
        QCOMPARE(text, QStringLiteral("http://127.0.0.1/share?sc_id=") + KnownCourse);
    }

    // The kicked-off question comes a second after showing; its way out quits.
    QTest::qWait(1300);
    // All rows sit through the wait above, so the four without a kick-off also show that no such
    // dialog turns up late.
    auto* dialog = m_rig->home->findChild<KcBaseDialog*>(QStringLiteral("kickOffDialog"));
    QCOMPARE(dialog != nullptr, kickedOff);
    if (!dialog)
        return;
    QVERIFY(dialog->findChild<QLabel*>() != nullptr);
    QVERIFY(HomeWindowRig::dialogShows(dialog, QStringLiteral("ID_KICOFF_EXIT")));
    QCOMPARE(m_rig->exitCount(), 0);
    HomeWindowRig::clickDialogButton(dialog, true);
    QCOMPARE(m_rig->exitCount(), 1);
    QVERIFY(m_rig->home->isQuitting());
}

// States are plain numbers here and are cast to LoginState in the test. Of the three, only 2 may
// bring up the kicked-off dialog; 0 and 1 must leave the window as it is.
void TstHomeWindow::kickedOffByLoginState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("kickedOff");
    QTest::newRow("signed in elsewhere") << 2 << true;
    QTest::newRow("signed in") << 0 << false;
    QTest::newRow("signed out") << 1 << false;
}

// Starts from a class that has ended, so that a share dialog is open when the login state changes.
// A kick-off must then do three things together: tell the course page, remove the share dialog and
// ask the user. The other states must do none of them.
void TstHomeWindow::kickedOffByLoginState()
{
    QFETCH(int, state);
    QFETCH(bool, kickedOff);
    m_rig->home->setHomeProperty(QJsonObject{{"isSpeakerClassOver", true}, {"sc_id", KnownCourse}});
    m_rig->home->showHome();
    QVERIFY(QTest::qWaitForWindowExposed(m_rig->home));
    // QPointer turns null when the dialog is destroyed, so isNull() further down tells a deleted
    // dialog from one that is merely hidden.
    QPointer<KcLiveShare> shareDialog = m_rig->home->findChild<KcLiveShare*>();
    QVERIFY(shareDialog);
    // The course page has settled on its list.
    QVERIFY(QTest::qWaitFor([&] {
        return evaluate(QStringLiteral("document.querySelectorAll('tr.course').length > 0")).toBool();
    }, 20000));

    // The slot is called directly, so the result depends neither on the network manager nor on a
    // real login.
    m_rig->home->slotLoginStateChanged(LoginState(state));
    QCOMPARE(evaluate(QStringLiteral("coursePage.signedInElsewhere === true")).toBool(), kickedOff);
    QCOMPARE(shareDialog.isNull(), kickedOff);
    auto* dialog = m_rig->home->findChild<KcBaseDialog*>(QStringLiteral("kickOffDialog"));
    QCOMPARE(dialog != nullptr, kickedOff);
    if (dialog) {
        // Its close button is a way out too.
        HomeWindowRig::clickDialogButton(dialog, false);
        QCOMPARE(m_rig->exitCount(), 1);
    }
}

void TstHomeWindow::quitPath_data()
{
    QTest::addColumn<bool>("withActions");
    QTest::addColumn<bool>("shutdown");
    QTest::newRow("quit") << true << false;
    QTest::newRow("no action manager") << false << false;
    QTest::newRow("system shutting down") << true << true;
}

// Quitting must end the whiteboard and the updater and drop the broker connection in every row.
// What differs is the rest: an exit is counted only if an action manager is set, and the browser
// object survives only when the system is shutting down.
void TstHomeWindow::quitPath()
{
    QFETCH(bool, withActions);
    QFETCH(bool, shutdown);
    ProgramStandIn canvas(m_roots.path(), QStringLiteral("VaronCanvas"));
    ProgramStandIn updater(m_roots.path(), QStringLiteral("VaroSoftwareUpdate"));
    // Another classroom's whiteboard on this machine: a runtime root of its own.
    ProgramStandIn otherCanvas(m_roots.path(), QStringLiteral("VaronCanvas"), m_roots.path() + "/other-run");
    QVERIFY(canvas.start() && updater.start() && otherCanvas.start());

    KcIM* im = KcIM::getInstance();
    QSignalSpy connection(im, &KcIM::sigConnectionChanged);
    // Logs in with the account that initTestCase() gave the broker. The connection must be up
    // first, or finding it down after the quit would prove nothing.
    im->login(1400000000, QStringLiteral("200101"), 1, QStringLiteral("im-secret"));
    QTRY_VERIFY_WITH_TIMEOUT(im->isConnected(), 10000);

    if (!withActions)
        m_rig->home->setActionManager(nullptr);
    if (shutdown)
        m_rig->home->showExitSystemInfo(*reinterpret_cast<QSessionManager*>(m_rig));
    m_rig->home->slotCloseHomeWidget();

    QVERIFY(canvas.waitEnded());
    QVERIFY(updater.waitEnded());
    // Checked after the other two have ended, when programs are already being stopped. A false
    // answer after 300 ms means this one, from the other runtime root, was left running.
    QVERIFY(!otherCanvas.waitEnded(300));
    QVERIFY(!im->isConnected());
    QCOMPARE(m_rig->exitCount(), withActions ? 1 : 0);
    QCOMPARE(m_rig->home->centerWidget()->browser() != nullptr, shutdown);
}

// Tells two ways of closing apart. The title bar's button asks first, and declining leaves the
// window open with no exit counted. A close() from outside quits without asking.
void TstHomeWindow::closeButtonAsksOutsideCloseQuits()
{
    m_rig->home->showHome();
    QVERIFY(QTest::qWaitForWindowExposed(m_rig->home));
    // The question has to open without an event loop of its own: if it blocked, click() would not
    // return and the lines below could not answer it.
    m_rig->home->titleWidget()->findChild<QPushButton*>(QStringLiteral("ID_BUTTON_CLOSE"))->click();
    auto* question = m_rig->home->findChild<KcBaseDialog*>();
    QVERIFY(question);
    QVERIFY(HomeWindowRig::dialogShows(question, QStringLiteral("ID_SURE_QUIT")));
    QCOMPARE(m_rig->exitCount(), 0);
    HomeWindowRig::clickDialogButton(question, false);
    QCOMPARE(m_rig->exitCount(), 0);
    QVERIFY(m_rig->home->isVisible());

    // The taskbar's close: no question.
    QVERIFY(!m_rig->home->close());
    QCOMPARE(m_rig->exitCount(), 1);
    // The first close() was refused but counted as the exit. Once that has happened, a further
    // close() is accepted and hides the window.
    QVERIFY(m_rig->home->close());
    QVERIFY(!m_rig->home->isVisible());
}

// The page column holds the class name that the opened window must inherit; an empty name means
// the id must open nothing.
void TstHomeWindow::menuTogglesAndOpensPages_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("page");
    QTest::newRow("settings") << "ID_SETTING_BUTTON" << QByteArray("KcMenuSettingWgt");
    QTest::newRow("feedback") << "ID_FEED_BACK_BUTTON" << QByteArray("KcMenuFeedBackWgt");
    QTest::newRow("download") << "ID_DOWN_APP_BUTTON" << QByteArray("KcMenuDownAppWgt");
    QTest::newRow("about") << "ID_ABOUT_BUTTON" << QByteArray("KcMenuAboutWgt");
    QTest::newRow("exit") << "ID_EXIT_BUTTON" << QByteArray("KcBaseDialog");
    QTest::newRow("unknown") << "ID_SOMETHING_ELSE" << QByteArray();
}

// Closes the menu in three ways, by its button, by a click on the mask and by choosing an entry,
// and expects menu and mask to disappear together each time. The chosen entry then has to open
// exactly the window its row names.
void TstHomeWindow::menuTogglesAndOpensPages()
{
    QFETCH(QString, id);
    QFETCH(QByteArray, page);
    KcClassRoomHomeWgt* home = m_rig->home;
    home->showHome();
    QVERIFY(QTest::qWaitForWindowExposed(home));
    auto* menuButton = home->titleWidget()->findChild<QPushButton*>(QStringLiteral("ID_BUTTON_MENU"));
    KcMaskWidget* mask = KcMaskWidget::instance();

    menuButton->click();
    QVERIFY(home->menuWidget() && home->menuWidget()->isVisible());
    QVERIFY(mask->isVisible());
    QCOMPARE(mask->geometry(), home->geometry());
    const QPoint corner = home->titleWidget()->menuButtonPos();
    // The menu hangs at a fixed offset from the button's position: for a button at (900, 100) it
    // belongs at (776, 160).
    QCOMPARE(home->menuWidget()->pos(), corner + QPoint(-124, 60));
    menuButton->click();
    QVERIFY(!home->menuWidget()->isVisible());
    QVERIFY(!mask->isVisible());

    menuButton->click();
    QVERIFY(QTest::qWaitForWindowExposed(mask));
    // The point is in the mask's own coordinates, 20 pixels from its left edge. The mask covers
    // the same area as the home window, as checked above.
    QTest::mouseClick(mask, Qt::LeftButton, Qt::NoModifier, QPoint(20, 300));
    QVERIFY(!home->menuWidget()->isVisible());
    QVERIFY(!mask->isVisible());

    menuButton->click();
    home->slotMenuBtnClicked(id);
    QVERIFY(!home->menuWidget()->isVisible());
    QVERIFY(!mask->isVisible());
    // The widget library's pages are top-level windows of their own; the exit question is ours.
    QList<QWidget*> opened;
    // Searches all widgets of the process, because a search among the home window's children would
    // miss pages that are separate top-level windows. Hidden ones are skipped, since only what is
    // open now counts.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->isVisible()
            && (widget->inherits("KcMenuSettingWgt") || widget->inherits("KcMenuFeedBackWgt")
                || widget->inherits("KcMenuDownAppWgt") || widget->inherits("KcMenuAboutWgt")
                || widget->inherits("KcBaseDialog")))
            opened.append(widget);
    }
    if (page.isEmpty()) {
        QVERIFY(opened.isEmpty());
        return;
    }
    QCOMPARE(opened.size(), 1);
    QVERIFY(opened.first()->inherits(page.constData()));
    if (page == "KcBaseDialog") {
        QCOMPARE(opened.first()->parent(), static_cast<QObject*>(home));
        QVERIFY(HomeWindowRig::dialogShows(opened.first(), QStringLiteral("ID_PROMPT_EXIT")));
        QCOMPARE(m_rig->exitCount(), 0);
        HomeWindowRig::clickDialogButton(opened.first(), true);
        QCOMPARE(m_rig->exitCount(), 1);
    } else {
        QVERIFY(QTest::qWaitForWindowExposed(opened.first()));
        // Closed here because the search above covers the whole process: a page left visible could
        // be counted again in the next row.
        opened.first()->close();
    }
}

// The requested column tells whether a version check must arrive at the back-end. It is false both
// offline and for "network error", where the address leads elsewhere; the refused and garbage rows
// do arrive and fail on the answer.
void TstHomeWindow::updateBadge_data()
{
    QTest::addColumn<bool>("online");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("updaterRunning");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<bool>("requested");
    QTest::addColumn<bool>("updaterStarted");
    QTest::newRow("offline") << false << QString() << false << "ID_SCENARIO_SPEAKER_NETWORKERROR" << false << false;
    QTest::newRow("network error") << true << "unreachable" << false << "ID_SCENARIO_SPEAKER_NETWORKERROR" << false
                                   << false;
    QTest::newRow("refused") << true << "refuse" << false << "ID_CHECK_UPDATE_ERROR" << true << false;
    QTest::newRow("garbage") << true << "garbage" << false << "ID_CHECK_UPDATE_ERROR" << true << false;
    QTest::newRow("updater running") << true << QString() << true << "ID_OTHEREXE_UPDATE" << true << false;
    QTest::newRow("update starts") << true << QString() << false << QString() << true << true;
}

void TstHomeWindow::updateBadge()
{
    QFETCH(bool, online);
    QFETCH(QString, fault);
    QFETCH(bool, updaterRunning);
    QFETCH(QString, notice);
    QFETCH(bool, requested);
    QFETCH(bool, updaterStarted);
    ProgramStandIn runningUpdater(m_roots.path(), QStringLiteral("VaroSoftwareUpdate"));
    if (updaterRunning)
        QVERIFY(runningUpdater.start());
    // The fault column has two routes. "unreachable" points the window at a loopback port other
    // than the back-end's, while other names are armed in the back-end for the version check
    // alone. An empty name changes nothing.
    if (fault == QLatin1String("unreachable"))
        qApp->setProperty("HostAddress", QStringLiteral("http://127.0.0.1:%1").arg(kcFreeLoopbackPort()));
    else if (!fault.isEmpty())
        QVERIFY(m_services.armFault(QStringLiteral("api/version/check"), fault));
    // The back-end runs through all tests, so its count may already include earlier checks. Only
    // growth beyond this number belongs to the click below.
    const int checksBefore = m_rig->versionChecks(m_services);

    KcClassRoomHomeWgt* home = m_rig->home;
    home->setNetworkState(online);
    home->showHome();
    QVERIFY(QTest::qWaitForWindowExposed(home));
    auto* badge = home->titleWidget()->findChild<QPushButton*>(QStringLiteral("ID_BUTTON_CHECKUPDATE"));
    QVERIFY(badge->isVisible());
    badge->click();

    if (notice.isEmpty()) {
        // No notice is expected here, so success shows in the record file, which must appear once
        // the updater has been started.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_rig->updaterRecord()), 10000);
        QVERIFY(home->findChildren<KcWarningWidget*>().isEmpty());
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!home->findChildren<KcWarningWidget*>().isEmpty(), 10000);
        KcWarningWidget* warning = home->findChildren<KcWarningWidget*>().first();
        QCOMPARE(warning->getWarningLbl()->text(), notice);
        QVERIFY(!warning->getIconLbl()->pixmap(Qt::ReturnByValue).isNull());
        const QPoint corner = home->titleWidget()->updateButtonPos();
        // The notice sits at a fixed offset from the update button: a button position of (800, 50)
        // gives (656, 70).
        QCOMPARE(warning->pos(), corner + QPoint(-144, 20));
        QVERIFY(!QFile::exists(m_rig->updaterRecord()));
    }
    QCOMPARE(m_rig->versionChecks(m_services) > checksBefore, requested);
    QCOMPARE(QFile::exists(m_rig->updaterRecord()), updaterStarted);
}

// The version checker is shared with other pages, so its signals also carry answers the home
// window never asked for. The window may react only while a check of its own is pending, and only
// once per check.
void TstHomeWindow::updateAnswersWithoutCheckAreIgnored()
{
    KcVersionChecker* checker = m_rig->network->versionChecker();
    // Another page's check (the about page asks the same checker).
    checker->checkVersion(QJsonObject());
    // Nothing is supposed to happen, so there is no condition to poll for; the fixed wait gives
    // the real answer time to arrive.
    QTest::qWait(1000);
    ErrorInfo error;
    error.errorCode = 2;
    emit checker->signalError(error);
    QTest::qWait(100);
    QVERIFY(m_rig->home->findChildren<KcWarningWidget*>().isEmpty());
    QVERIFY(!QFile::exists(m_rig->updaterRecord()));

    // One check, one answer: the second finds nothing pending.
    m_rig->home->slotCheckUpdateBtnClicked();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_rig->updaterRecord()), 10000);
    // With the first record gone, the file can exist again only if the updater is started a second
    // time.
    QFile::remove(m_rig->updaterRecord());
    // Both kinds of answer are sent after the check was settled: a result must not start the
    // updater again, and an error must not raise a notice.
    emit checker->sigAllVersionCheckResult(QJsonObject{{"checkResults", QJsonArray()}});
    emit checker->signalError(error);
    QTest::qWait(300);
    QVERIFY(!QFile::exists(m_rig->updaterRecord()));
    QVERIFY(m_rig->home->findChildren<KcWarningWidget*>().isEmpty());
}

// In the state column 1 stands for arrival, 8 for removal and 0 for a message that must pass
// without effect. Only "add" and "remove" of a whole usb_device count; an interface of the same
// device, another subsystem or a "change" does not.
void TstHomeWindow::usbEventsReachEngine_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("state");
    const QByteArray path = "/devices/pci0000:00/0000:00:14.0/usb1/1-2";
    QTest::newRow("arrival") << uevent("add", path, "usb", "usb_device") << QString::fromLatin1(path) << 1;
    QTest::newRow("removal") << uevent("remove", path, "usb", "usb_device") << QString::fromLatin1(path) << 8;
    QTest::newRow("interface") << uevent("add", path + ":1.0", "usb", "usb_interface") << QString() << 0;
    QTest::newRow("other subsystem") << uevent("add", "/devices/virtual/video4linux/video0", "video4linux", "")
                                     << QString() << 0;
    QTest::newRow("change") << uevent("change", path, "usb", "usb_device") << QString() << 0;
}

void TstHomeWindow::usbEventsReachEngine()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, name);
    QFETCH(int, state);
    QList<QPair<QByteArray, int>> emitted;
    // The signal hands over a bare char pointer, so the bytes are copied into a QByteArray while
    // the call is still running.
    connect(m_rig->home, &KcClassRoomHomeWgt::signalDeceiveChanged, this,
            [&](const char* device, int change) { emitted.append({QByteArray(device), change}); });
    // Feeding the message by hand needs no real device. The results are read straight afterwards,
    // so the watcher has to pass the change on within this call.
    m_rig->home->usbWatcher()->feedUevent(message);
    if (state == 0) {
        QVERIFY(emitted.isEmpty());
        QVERIFY(m_rig->settings.changes.isEmpty());
        return;
    }
    QCOMPARE(emitted.size(), 1);
    QCOMPARE(emitted.first().first, name.toLocal8Bit());
    QCOMPARE(emitted.first().second, state);
    QCOMPARE(m_rig->settings.changes, (QStringList{QStringLiteral("%1 0 %2").arg(name).arg(state)}));
}

// Covers the Windows side of device changes with plain numbers, so the decision is tested without
// a Windows message. Being handled and having a state are separate: a volume arrival is handled
// yet gives state 0, while the same wParam with record type 5 gives 1.
void TstHomeWindow::windowsMessageDecision_data()
{
    QTest::addColumn<quint32>("message");
    QTest::addColumn<quint64>("wParam");
    QTest::addColumn<qint64>("recordType");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<int>("state");
    using namespace KcDeviceChangeDecision;
    QTest::newRow("interface arrival") << kWmDeviceChange << quint64(0x8000) << qint64(5) << true << 1;
    QTest::newRow("interface removal") << kWmDeviceChange << quint64(0x8004) << qint64(5) << true << 8;
    QTest::newRow("volume arrival") << kWmDeviceChange << quint64(0x8000) << qint64(2) << true << 0;
    QTest::newRow("nodes changed") << kWmDeviceChange << quint64(7) << kNoRecord << true << 0;
    QTest::newRow("query remove") << kWmDeviceChange << quint64(0x8001) << qint64(5) << false << 0;
    // Same wParam and record type as "interface arrival", so the message number alone must make
    // the difference.
    QTest::newRow("other message") << quint32(0x0010) << quint64(0x8000) << qint64(5) << false << 0;
}

void TstHomeWindow::windowsMessageDecision()
{
    QFETCH(quint32, message);
    QFETCH(quint64, wParam);
    QFETCH(qint64, recordType);
    QFETCH(bool, handled);
    QFETCH(int, state);
    const KcDeviceChangeDecision::Decision decision = KcDeviceChangeDecision::decide(message, quintptr(wParam),
                                                                                     recordType);
    QCOMPARE(decision.handled, handled);
    QCOMPARE(decision.state, state);
}

// The preview window is not there right after the build but appears once the event loop runs. Its
// window id must reach the camera exactly once, however often the building steps are repeated.
void TstHomeWindow::previewWindowOnceAfterBuild()
{
    QCOMPARE(m_rig->camera.previewWindows.size(), 0);
    QVERIFY(!m_rig->home->previewWindow());
    QTRY_COMPARE(m_rig->camera.previewWindows.size(), 1);
    QWidget* preview = m_rig->home->previewWindow();
    QVERIFY(preview);
    QCOMPARE(preview->parentWidget(), m_rig->home->backWidget());
    QCOMPARE(m_rig->camera.previewWindows.first(), preview->winId());
    m_rig->home->initWidget();
    m_rig->home->slotBindWindowEvent();
    // Long enough for a delayed second preview to show up, since the first one was also created
    // late.
    QTest::qWait(400);
    QCOMPARE(m_rig->camera.previewWindows.size(), 1);
    m_rig->home->showHome();
    QVERIFY(QTest::qWaitForWindowExposed(m_rig->home));
    QVERIFY(!preview->isVisible());
}

// The lower side of the limit: a usable width of exactly 1920 must not count as wide. The width is
// checked first because on another display the missing notice would say nothing about the limit.
void TstHomeWindow::noWideScreenNoticeAt1920()
{
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().width(), 1920);
    m_rig->home->showHome();
    QVERIFY(QTest::qWaitForWindowExposed(m_rig->home));
    QVERIFY(!m_rig->home->findChild<KcBaseDialog*>(QStringLiteral("wideScreenNotice")));
}

// Saves pictures of the share dialog, the home window, the open menu and the offline page, and
// judges them by counts of similar pixels rather than by comparison with stored images. Small
// differences in fonts or rendering therefore do not fail the test, but an empty or black area
// does.
void TstHomeWindow::screenshots()
{
    KcClassRoomHomeWgt* home = m_rig->home;
    home->setHomeProperty(QJsonObject{{"isSpeakerClassOver", true}, {"sc_id", KnownCourse}});
    home->showHome();
    auto* shareDialog = home->findChild<KcLiveShare*>();
    QVERIFY(shareDialog);
    // The code replaces the loading animation after a second.
    QTRY_VERIFY_WITH_TIMEOUT(shareDialog->findChildren<QLabel*>(QStringLiteral("sharelbl")).size() == 2
                                     && shareDialog->findChildren<QLabel*>(QStringLiteral("sharelbl")).at(1)->text()
                                             == QLatin1String("ID_QR_SCAN"),
                             5000);
    const QImage qr = PageShot::take(shareDialog, QStringLiteral("home-class-over-qr.png"));
    QVERIFY(!qr.isNull());
    // A drawn code has plenty of both colours, so a dialog left blank in either one fails.
    QVERIFY(PageShot::pixelsLike(qr, qr.rect(), Qt::black) > 1000);
    QVERIFY(PageShot::pixelsLike(qr, qr.rect(), Qt::white) > 1000);
    shareDialog->close();

    QVERIFY(QTest::qWaitFor([&] {
        return evaluate(QStringLiteral("document.querySelectorAll('tr.course').length > 0")).toBool();
    }, 20000));
    // The rows exist in the page's document by now; the pause gives them time to be painted as
    // well.
    QTest::qWait(300);
    const QImage shot = PageShot::take(home, QStringLiteral("home.png"));
    QVERIFY(!shot.isNull());
    QCOMPARE(shot.size(), QSize(1026, 730));
    // The title bar's grey, the title's blue and the page's list text.
    const QRect title = PageShot::placeIn(home, home->titleWidget());
    // More than half of the title bar must have the background colour: in a bar of 1000 by 60
    // pixels, more than 30000 of 60000.
    QVERIFY(PageShot::pixelsLike(shot, title, QColor(0xF5, 0xF6, 0xF7)) > title.width() * title.height() / 2);
    QVERIFY(PageShot::pixelsLike(shot, title, QColor(0x27, 0x84, 0xFF)) > 50);
    const QRect page = PageShot::placeIn(home, home->centerWidget());
    QVERIFY(PageShot::pixelsLike(shot, page, QColor(0x33, 0x33, 0x33)) > 500);

    home->titleWidget()->findChild<QPushButton*>(QStringLiteral("ID_BUTTON_MENU"))->click();
    QVERIFY(QTest::qWaitForWindowExposed(home->menuWidget()));
    QTest::qWait(300);
    // Grabs the whole screen, because menu and mask lie over the home window and a picture of that
    // window alone would not show how they combine.
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    screen.save(QDir(PageShot::artifactsDir()).filePath(QStringLiteral("home-menu-open.png")));
    const QRect menu = home->menuWidget()->frameGeometry();
    QVERIFY(PageShot::pixelsLike(screen, menu, Qt::white) > menu.width() * menu.height() / 3);
    // Beneath the mask the home window still shows, not black.
    QVERIFY(PageShot::pixelsLike(screen, home->geometry(), Qt::black) < home->width() * home->height() / 10);
    // Puts menu and mask away before the offline picture is taken.
    home->slotMenuWidgetHide();

    home->setNetworkState(false);
    QTest::qWait(200);
    const QImage offline = PageShot::take(home, QStringLiteral("home-offline.png"));
    QVERIFY(!offline.isNull());
    QCOMPARE(home->centerWidget()->pageStack()->currentWidget(),
             static_cast<QWidget*>(home->centerWidget()->netWorkWidget()));
    const QRect offlinePage = PageShot::placeIn(home, home->centerWidget());
    // Compares the same page area before and after going offline. The two must differ, which shows
    // that the change of page was really painted and not only made in the stack.
    QCOMPARE(offline.copy(offlinePage) == shot.copy(page), false);
}

// Written out by hand because the attribute must be set before QApplication is created, which the
// ready-made QTEST_MAIN leaves no room for. Qt WebEngine, which shows the course page, needs the
// shared OpenGL contexts.
int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TstHomeWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_homewindow.moc"
