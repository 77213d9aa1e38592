/*
 * Builds the home window on a display whose usable width exceeds 1920 pixels and checks that
 * showing it raises exactly one notice, which hiding and showing the window again neither repeats
 * nor reopens.
 */
#include "kcbasedialog.h"
#include "kcclassroomhomewgt.h"
#include "kctestroots.h"

#include <QApplication>
#include <QScreen>
#include <QtTest>

// The wide-screen notice, on an X display of its own wider than 1920 pixels.
class TstHomeWide : public QObject
{
    Q_OBJECT

private slots:
    void noticeOnceOnAWideScreen();
};

void TstHomeWide::noticeOnceOnAWideScreen()
{
    KcTestRoots roots;
    QDir::setSearchPaths(QStringLiteral("envDir"), {QStringLiteral(KC_BIN_DIR "/Environment")});
    QDir::setSearchPaths(QStringLiteral("imageDir"), {QStringLiteral(KC_BIN_DIR "/Environment/images")});
    qApp->setProperty("daytimeHost", QStringLiteral("127.0.0.1"));
    qApp->setProperty("daytimePort", int(kcFreeLoopbackPort()));
    // A precondition of the test: on a narrower display it stops here, not later with a puzzling
    // count of notices.
    QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().width() > 1920);

    KcClassRoomHomeWgt home;
    home.initWidget();
    home.showHome();
    QVERIFY(QTest::qWaitForWindowExposed(&home));
    const QList<KcBaseDialog*> notices = home.findChildren<KcBaseDialog*>(QStringLiteral("wideScreenNotice"));
    QCOMPARE(notices.size(), 1);
    KcBaseDialog* notice = notices.first();
    QVERIFY(QTest::qWaitForWindowExposed(notice));
    QCOMPARE(notice->size(), QSize(348, 200));
    // Its button only hides it; the next show brings no second one.
    QMetaObject::invokeMethod(notice, "slotOKBtnClicked");
    QVERIFY(!notice->isVisible());
    home.hideHome();
    home.showHome();
    // findChildren also returns hidden children, so a count of 1 means the dismissed dialog was
    // kept and no other joined it.
    QCOMPARE(home.findChildren<KcBaseDialog*>(QStringLiteral("wideScreenNotice")).size(), 1);
    QVERIFY(!notice->isVisible());
}

int main(int argc, char** argv)
{
    // Qt takes this attribute into account only if it is set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TstHomeWide test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_homewide.moc"
