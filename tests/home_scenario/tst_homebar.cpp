/*
 * Tests the widgets around the home window one at a time: title bar, drop-down menu and mask.
 * Clicks and mouse events go straight to the widgets, and signal spies or window positions show
 * the result. Application properties such as AppHaveUpdate are set before a widget is built. The
 * menu and mask tests also need a display with working activation and screen grabs, so they wait
 * for windows to be exposed or active before checking.
 */
#include "kcclassroomhomewgt.h"
#include "kcclassroomtitlewgt.h"
#include "kcmaskwidget.h"
#include "kctestroots.h"
#include "kctitlemenuwgt.h"
#include "pageshot.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

// The home window's title bar, drop-down menu and click-catching mask on the X display.
class TstHomeBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void titleButtonsSignal_data();
    void titleButtonsSignal();
    void updateBadgeFollowsProperty_data();
    void updateBadgeFollowsProperty();
    void titleDragsItsWindow();
    void menuEntriesReportTheirId_data();
    void menuEntriesReportTheirId();
    void menuAsksToHideWhenItLosesActivation();
    void maskCoversHomeTakesClickAndKeepsTheScreen();
};

void TstHomeBar::initTestCase()
{
    QDir::setSearchPaths(QStringLiteral("imageDir"), {QStringLiteral(KC_BIN_DIR "/Environment/images")});
    // The home window syncs the clock when made: a closed loopback port, never a time server.
    qApp->setProperty("daytimeHost", QStringLiteral("127.0.0.1"));
    qApp->setProperty("daytimePort", int(kcFreeLoopbackPort()));
}

// Each row pairs a button's object name with the one signal it may raise.
void TstHomeBar::titleButtonsSignal_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("signal");
    QTest::newRow("menu") << "ID_BUTTON_MENU" << QByteArray(SIGNAL(sigMenuBtnClicked()));
    QTest::newRow("min") << "ID_BUTTON_MIN" << QByteArray(SIGNAL(sigMinBtnClicked()));
    QTest::newRow("close") << "ID_BUTTON_CLOSE" << QByteArray(SIGNAL(sigCloseBtnClicked()));
    QTest::newRow("update") << "ID_BUTTON_CHECKUPDATE" << QByteArray(SIGNAL(sigCheckUpdateBtnClicked()));
}

void TstHomeBar::titleButtonsSignal()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, signal);
    // Set before the bar is built, so that the update button is in its shown state for its row.
    qApp->setProperty("AppHaveUpdate", true);
    KcClassRoomTitleWgt title(nullptr, 1.0);
    title.initWidget();
    QList<QSignalSpy*> spies;
    // Every signal gets a spy, not just the expected one, so a button wired to two signals or to
    // the wrong one is noticed.
    for (const char* each : {SIGNAL(sigMenuBtnClicked()), SIGNAL(sigMinBtnClicked()), SIGNAL(sigCloseBtnClicked()),
                             SIGNAL(sigCheckUpdateBtnClicked())})
        spies.append(new QSignalSpy(&title, each));
    auto* pushButton = title.findChild<QPushButton*>(button);
    QVERIFY(pushButton);
    pushButton->click();
    // Must keep the order of the spies above, because the loop pairs them by index: exactly one
    // spy counts 1, the others 0.
    const QList<QByteArray> names = {SIGNAL(sigMenuBtnClicked()), SIGNAL(sigMinBtnClicked()),
                                     SIGNAL(sigCloseBtnClicked()), SIGNAL(sigCheckUpdateBtnClicked())};
    for (int i = 0; i < spies.size(); ++i)
        QCOMPARE(spies.at(i)->count(), names.at(i) == signal ? 1 : 0);
    qDeleteAll(spies);
}

void TstHomeBar::updateBadgeFollowsProperty_data()
{
    QTest::addColumn<QVariant>("haveUpdate");
    QTest::addColumn<bool>("visible");
    QTest::newRow("update") << QVariant(true) << true;
    QTest::newRow("none") << QVariant(false) << false;
    // An invalid QVariant removes the property, and a missing value must hide the button just as
    // false does.
    QTest::newRow("unset") << QVariant() << false;
}

void TstHomeBar::updateBadgeFollowsProperty()
{
    QFETCH(QVariant, haveUpdate);
    QFETCH(bool, visible);
    qApp->setProperty("AppHaveUpdate", haveUpdate);
    QWidget window;
    // Made before the window is shown, because a child added later would stay hidden. isVisible is
    // true only when the parents are shown too.
    auto* title = new KcClassRoomTitleWgt(&window, 0.8);
    title->initWidget();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The size has to follow the scale: a height of 48 at 0.8 corresponds to 60 at 1.0.
    QCOMPARE(title->size(), QSize(819, 48));
    QCOMPARE(title->findChild<QPushButton*>("ID_BUTTON_CHECKUPDATE")->isVisible(), visible);
}

void TstHomeBar::titleDragsItsWindow()
{
    QWidget window;
    // Without a frame, no window decoration can come between the window's position and the place
    // of its content.
    window.setWindowFlags(Qt::FramelessWindowHint);
    auto* title = new KcClassRoomTitleWgt(&window, 1.0);
    title->initWidget();
    window.move(100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Read back after the window is shown and not assumed to be 100, 100, as a window manager may
    // place it elsewhere.
    const QPoint start = window.pos();
    QTest::mousePress(title, Qt::LeftButton, Qt::NoModifier, QPoint(300, 30));
    // Built by hand so that it carries the held left button. From the press at (300, 30) to (330,
    // 50) the window must move by 30 and 20.
    QMouseEvent move(QEvent::MouseMove, QPointF(330, 50), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(title, &move);
    QCOMPARE(window.pos(), start + QPoint(30, 20));
    // The window moved under the pointer: the release comes where the press was, relative to it.
    QTest::mouseRelease(title, Qt::LeftButton, Qt::NoModifier, QPoint(310, 30));
    QCOMPARE(window.pos(), start + QPoint(40, 20));
    // Once released, a move (even with a button that the bar never saw pressed) drags nothing.
    QMouseEvent after(QEvent::MouseMove, QPointF(400, 50), Qt::NoButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(title, &after);
    QCOMPARE(window.pos(), start + QPoint(40, 20));
}

void TstHomeBar::menuEntriesReportTheirId_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("reported");
    for (const char* id : {"ID_SETTING_BUTTON", "ID_FEED_BACK_BUTTON", "ID_DOWN_APP_BUTTON", "ID_ABOUT_BUTTON",
                           "ID_EXIT_BUTTON"})
        QTest::newRow(id) << id << id;
    // This row takes an existing button and changes its ID property, so the expected report is
    // empty text.
    QTest::newRow("unknown id") << "renamed" << QString();
}

void TstHomeBar::menuEntriesReportTheirId()
{
    QFETCH(QString, button);
    QFETCH(QString, reported);
    KcTitleMenuWgt menu(nullptr, 1.0);
    menu.initWidget();
    QCOMPARE(menu.size(), QSize(190, 305));
    QPushButton* pushButton = nullptr;
    if (button == QLatin1String("renamed")) {
        pushButton = menu.findChild<QPushButton*>("ID_ABOUT_BUTTON");
        // The button is found by object name but reports by its ID property, so changing only the
        // property gives an entry with an unknown ID.
        pushButton->setProperty("ID", QStringLiteral("ID_SOMETHING_ELSE"));
    } else {
        pushButton = menu.findChild<QPushButton*>(button);
    }
    QVERIFY(pushButton);
    QSignalSpy spy(&menu, &KcTitleMenuWgt::sigMenuBtnClicked);
    pushButton->click();
    // The signal comes even for an unknown ID; only its argument is empty then.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), reported);
}

void TstHomeBar::menuAsksToHideWhenItLosesActivation()
{
    // Both names are set before initWidget builds the menu.
    qApp->setProperty("defaultSchoolName", QStringLiteral("A school whose name is far too long to fit the menu"));
    qApp->setProperty("defaultClassRoomName", QStringLiteral("Room 5"));
    // A second window of the same program, there to take the activation from the menu later.
    QWidget other;
    other.setGeometry(600, 100, 200, 200);
    other.show();
    KcTitleMenuWgt menu(nullptr, 1.0);
    menu.initWidget();
    menu.move(100, 100);
    QSignalSpy spy(&menu, &KcTitleMenuWgt::sigMenuWidgetHide);
    menu.show();
    menu.activateWindow();
    // The menu can lose activation only if it really had it, so this must hold before the other
    // window is activated.
    QVERIFY(QTest::qWaitForWindowActive(&menu));
    QVERIFY(!PageShot::take(&menu, QStringLiteral("home-menu.png")).isNull());
    // Opening the menu must not ask to hide it already.
    QCOMPARE(spy.count(), 0);
    other.activateWindow();
    // One request is enough; the test does not mind if losing activation raises more.
    QTRY_VERIFY(spy.count() >= 1);
}

void TstHomeBar::maskCoversHomeTakesClickAndKeepsTheScreen()
{
    // Gives the screen a known green behind the mask, so that what shines through can be counted.
    QWidget beneath;
    beneath.setWindowFlags(Qt::FramelessWindowHint);
    beneath.setStyleSheet(QStringLiteral("background:#20C040"));
    beneath.setGeometry(50, 60, 1100, 800);
    beneath.show();
    QVERIFY(QTest::qWaitForWindowExposed(&beneath));
    QTest::qWait(200);

    // The home window has its fixed size; only its place is set.
    KcClassRoomHomeWgt home;
    // The home window itself is never shown, so it cannot hide the green. Only its geometry
    // matters, and that has to be set before the mask is shown over it.
    home.move(70, 80);
    KcMaskWidget* mask = KcMaskWidget::instance();
    QCOMPARE(KcMaskWidget::instance(), mask);
    mask->setHomeWidget(&home);
    QSignalSpy clicked(mask, &KcMaskWidget::maskWidgetClicked);
    mask->show();
    QVERIFY(QTest::qWaitForWindowExposed(mask));
    QTest::qWait(200);
    QCOMPARE(mask->geometry(), home.geometry());

    // The screen where the mask lies still shows the window beneath, never black.
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    screen.save(QDir(PageShot::artifactsDir()).filePath(QStringLiteral("home-mask.png")));
    // Leaves out a border of 20 pixels. Of the rest, more than nine tenths must be green: for 100
    // by 100 pixels, more than 9000.
    const QRect inside = mask->geometry().adjusted(20, 20, -20, -20);
    QVERIFY(PageShot::pixelsLike(screen, inside, QColor(0x20, 0xC0, 0x40)) > inside.width() * inside.height() * 9 / 10);

    QTest::mouseClick(mask, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    QCOMPARE(clicked.count(), 1);
    mask->hide();
}

// The moc include below is needed because the Q_OBJECT class is defined in this source and not in
// a header.
QTEST_MAIN(TstHomeBar)
#include "tst_homebar.moc"
