// A two-classroom lesson through real programs: a speaker and a listener VaronClass (each with its
// own roots, both probes on, one RTC channel folder), the shipped broker configuration and the
// back-end stand-in, driven and read through the programs' probes on two side-by-side screens.
// The steps build on each other and run in order.
#include "kclessonprobes.h"
#include "kclessonrig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <algorithm>
#include <signal.h>
#include <functional>

using namespace KcLessonProbes;

class TstLessonE2e : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void bothEnterTheCourse();
    void handUpAndDown();
    void interaction();
    void muteOneAndAll();
    void whiteboardOnBothCanvases();
    void classEndsOnSchedule();
    void exitBeforeTheStart();
    void enteredAroundTheEnd_data();
    void enteredAroundTheEnd();
    void kickOff();
    void closingEndsTheProgram();

private:
    // The course-action reports of one type the back end received.
    int reportsOf(const char* type, const char* uid = nullptr) const;

    std::unique_ptr<KcLessonRig> m_rig;
};

void TstLessonE2e::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs on the two-screen display of the test command");
    m_rig = std::make_unique<KcLessonRig>();
    QVERIFY2(m_rig->start(), qPrintable(m_rig->errorString()));
}

void TstLessonE2e::cleanupTestCase()
{
    if (m_rig)
        m_rig->stop();
}

int TstLessonE2e::reportsOf(const char* type, const char* uid) const
{
    int count = 0;
    for (const QJsonObject& request : m_rig->services().receivedRequests()) {
        const QJsonObject params = request.value("params").toObject();
        if (request.value("path").toString().endsWith(QLatin1String(kCourseActionPath))
            && params.value("sa_action_type").toString() == QLatin1String(type)
            && (!uid || params.value("sa_uid").toString() == QLatin1String(uid)))
            ++count;
    }
    return count;
}

void TstLessonE2e::bothEnterTheCourse()
{
    QVERIFY2(m_rig->enterCourse(), qPrintable(m_rig->errorString()));
    KcClassroomProcess& speaker = m_rig->speaker();
    KcClassroomProcess& listener = m_rig->listener();

    // The speaker's panel: its own tile, then the listener's; the header counts it.
    const QList<int> expectedPanel{QString(kSpeakerUid).toInt(), QString(kListenerUid).toInt()};
    KC_TRY_VERIFY(tileUids(state(speaker), kPanelWindow).mid(0, 2) == expectedPanel, dump(state(speaker)));
    KC_TRY_VERIFY(!widgetsWithText(speaker, kPanelWindow, "1/1").isEmpty(), QString());
    // The listener's main video shows the speaker.
    KC_TRY_VERIFY(tileUids(state(listener), kListenerWindow).contains(QString(kSpeakerUid).toInt()), dump(state(listener)));
    // Both entries reached the back end.
    KC_TRY_COMPARE(reportsOf("2"), 1);
    KC_TRY_COMPARE(reportsOf("1"), 1);
}

void TstLessonE2e::handUpAndDown()
{
    KcClassroomProcess& speaker = m_rig->speaker();
    KcClassroomProcess& listener = m_rig->listener();
    const QStringList none;
    const QStringList one{QStringLiteral("1")};
    QCOMPARE(badges(speaker, kPanelWindow, kListButton), none);

    QVERIFY(showToolBar(listener));
    QVERIFY(click(listener, {{"window", kListenerWindow}, {"name", kHandUpButton}}));
    KC_TRY_COMPARE(badges(speaker, kPanelWindow, kListButton), one);
    KC_TRY_COMPARE(badges(speaker, kHandUpBar, kHandUpBar), one);
    KC_TRY_COMPARE(reportsOf("5"), 1);

    QVERIFY(showToolBar(listener));
    QVERIFY(click(listener, {{"window", kListenerWindow}, {"name", kHandUpButton}}));
    KC_TRY_COMPARE(badges(speaker, kPanelWindow, kListButton), none);
    KC_TRY_COMPARE(badges(speaker, kHandUpBar, kHandUpBar), none);
    KC_TRY_COMPARE(reportsOf("6"), 1);
}

void TstLessonE2e::interaction()
{
    KcClassroomProcess& speaker = m_rig->speaker();
    KcClassroomProcess& listener = m_rig->listener();
    QVERIFY2(encoderSize(listener) == QStringLiteral("640x360"), qPrintable(dump(state(listener)) + QString::fromUtf8(listener.logs().right(6000))));

    // The listener's tile is the panel's second.
    QVERIFY(showPanel(speaker));
    QVERIFY(click(speaker, {{"window", kPanelWindow}, {"name", "KcVideoItemWidget"}, {"index", 1}}));
    const int listenerUid = QString(kListenerUid).toInt();
    KC_TRY_VERIFY(tileUids(state(speaker), kInteractionWindow).contains(listenerUid), dump(state(speaker)));
    KC_TRY_VERIFY(tileUids(state(speaker), kWallWindow).value(0) == listenerUid, dump(state(speaker)));
    // The listener sends at its HD setting's size; it cannot raise its hand meanwhile.
    KC_TRY_VERIFY(QStringList({"1920x1080", "1280x720"}).contains(encoderSize(listener)), QString());
    KC_TRY_COMPARE(widgetNamed(listener, kListenerWindow, kHandUpButton).value("enabled").toBool(true), false);
    KC_TRY_COMPARE(reportsOf("9"), 1);

    QVERIFY(speaker.probe().ok({{"cmd", "close"}, {"window", kInteractionWindow}}));
    KC_TRY_COMPARE(encoderSize(listener), QStringLiteral("640x360"));
    KC_TRY_COMPARE(reportsOf("10"), 1);
    KC_TRY_VERIFY(!tileUids(state(speaker), kInteractionWindow).contains(listenerUid), QString());
}

void TstLessonE2e::muteOneAndAll()
{
    KcClassroomProcess& speaker = m_rig->speaker();
    KcClassroomProcess& listener = m_rig->listener();
    // A listener classroom listens with its microphone closed.
    KC_TRY_COMPARE(ownAudioMuted(listener), QJsonValue(true));
    QCOMPARE(audioIcon(listener), QStringLiteral("closed"));

    // The audio button of the listener's tile (the speaker's own tile shows none) opens its microphone.
    QVERIFY(showPanel(speaker));
    QVERIFY(click(speaker, {{"window", kPanelWindow}, {"name", "ID_AUDIO_BUTTON"}}));
    KC_TRY_COMPARE(ownAudioMuted(listener), QJsonValue(false));
    KC_TRY_COMPARE(audioIcon(listener), QStringLiteral("opened"));

    // The user list's mute-all closes it again.
    QVERIFY(showPanel(speaker));
    QVERIFY(click(speaker, {{"window", kPanelWindow}, {"name", kListButton}}));
    QString muteAllText;
    KC_TRY_VERIFY(!(muteAllText = [&] {
        for (const QJsonValue& widget : speaker.probe().ask({{"cmd", "widgets"}, {"window", kUserListWindow}}).value("widgets").toArray()) {
            if (widget.toObject().value("parent").toString() == QLatin1String("MuteAllWidget") && !widget.toObject().value("text").toString().isEmpty())
                return widget.toObject().value("text").toString();
        }
        return QString();
    }()).isEmpty(), QString());
    QVERIFY(click(speaker, {{"window", kUserListWindow}, {"name", muteAllText}}));
    KC_TRY_COMPARE(ownAudioMuted(listener), QJsonValue(true));
    KC_TRY_COMPARE(audioIcon(listener), QStringLiteral("closed"));
    speaker.probe().ask({{"cmd", "close"}, {"window", kUserListWindow}});
}

void TstLessonE2e::whiteboardOnBothCanvases()
{
    KcClassroomProcess& speaker = m_rig->speaker();
    KcClassroomProcess& listener = m_rig->listener();
    const auto openWhiteboard = [&] {
        return showPanel(speaker) && click(speaker, {{"window", kPanelWindow}, {"name", kTileMoreButton}, {"index", 0}})
               && click(speaker, {{"window", kPanelWindow}, {"name", kCanvasSourceButton}});
    };
    const auto closeWhiteboard = [&] {
        return speaker.canvasProbe().ok({{"cmd", "click"}, {"button", kCanvasExitButton}, {"index", kCanvasExitIndex}});
    };
    QVERIFY(openWhiteboard());
    KC_TRY_VERIFY(canvasShown(speaker) && canvasShown(listener) && onNetCanvas(listener), dump(state(listener)));

    // A stroke drawn in each classroom shows once in the other, scaled from the drawing canvas's
    // size to the showing one's.
    const QString fromSpeaker = drawStroke(speaker, 120, 120);
    QVERIFY(!fromSpeaker.isEmpty());
    QVERIFY2(fromSpeaker.startsWith(QLatin1String(kSpeakerUid) + QLatin1Char(',')), qPrintable(fromSpeaker));
    KC_TRY_COMPARE(strokesOnPage(listener, fromSpeaker), 1);
    const QString fromListener = drawStroke(listener, 320, 220);
    QVERIFY(!fromListener.isEmpty());
    KC_TRY_COMPARE(strokesOnPage(speaker, fromListener), 1);
    const QSizeF speakerCanvas = canvasSize(speaker);
    const QSizeF listenerCanvas = canvasSize(listener);
    QVERIFY2(!speakerCanvas.isEmpty() && !listenerCanvas.isEmpty(), qPrintable(dump(state(listener))));
    const QPointF drawn = strokeCentre(speaker, fromSpeaker);
    const QPointF expected(drawn.x() * listenerCanvas.width() / speakerCanvas.width(),
                           drawn.y() * listenerCanvas.height() / speakerCanvas.height());
    QPointF replayed;
    const bool placed = kcWaitFor([&] {
        replayed = strokeCentre(listener, fromSpeaker);
        return qAbs(replayed.x() - expected.x()) <= kCentreTolerance && qAbs(replayed.y() - expected.y()) <= kCentreTolerance;
    }, kWaitMs);
    QVERIFY2(placed, qPrintable(QStringLiteral("replayed at (%1, %2), drawn scaled (%3, %4)")
                                        .arg(replayed.x()).arg(replayed.y()).arg(expected.x()).arg(expected.y())));

    // The speaker's close hides the listener's canvas and keeps its program; opened again, it
    // shows the same page.
    const qint64 listenerProgram = listener.canvasPid();
    QVERIFY(closeWhiteboard());
    KC_TRY_VERIFY(!onNetCanvas(listener) && !onNetCanvas(speaker), dump(state(listener)));
    QCOMPARE(listener.canvasPid(), listenerProgram);
    QVERIFY(openWhiteboard());
    KC_TRY_VERIFY(onNetCanvas(listener) && canvasShown(listener) && canvasShown(speaker), dump(state(listener)));
    QCOMPARE(listener.canvasPid(), listenerProgram);
    QCOMPARE(strokesOnPage(listener, fromSpeaker), 1);

    // The listener's canvas program dies; the speaker closes the whiteboard and opens it again. The
    // listener's classroom starts a new program, which shows what the old one had, once.
    QVERIFY(::kill(pid_t(listenerProgram), SIGKILL) == 0);
    QVERIFY(closeWhiteboard());
    KC_TRY_VERIFY(!onNetCanvas(speaker), dump(state(speaker)));
    QVERIFY(openWhiteboard());
    KC_TRY_VERIFY(listener.canvasPid() != listenerProgram && canvasShown(listener) && canvasShown(speaker),
                  dump(state(listener)));
    KC_TRY_COMPARE(strokesOnPage(listener, fromSpeaker), 1);
    KC_TRY_COMPARE(strokesOnPage(listener, fromListener), 1);
    // Drawn after the restart, it still arrives once.
    const QString later = drawStroke(speaker, 520, 320);
    QVERIFY(!later.isEmpty());
    KC_TRY_COMPARE(strokesOnPage(listener, later), 1);
    QCOMPARE(strokesOnPage(listener, fromSpeaker), 1);
    QCOMPARE(strokesOnPage(speaker, fromListener), 1);

    // The speaker's clear-all empties the listener's page too.
    QVERIFY(speaker.canvasProbe().ok({{"cmd", "click"}, {"button", "clearBtn"}}));
    QVERIFY(speaker.canvasProbe().ok({{"cmd", "click"}, {"button", "ClearAllBtn"}}));
    KC_TRY_VERIFY(listener.canvasProbe().strokes(kCanvasView).isEmpty(),
                  listener.canvasProbe().strokes(kCanvasView).join(QLatin1Char(' ')));
    QVERIFY(speaker.canvasProbe().strokes(kCanvasView).isEmpty());
    QVERIFY(closeWhiteboard());
    KC_TRY_VERIFY(!onNetCanvas(listener), dump(state(listener)));
}

void TstLessonE2e::classEndsOnSchedule()
{
    KcClassroomProcess& speaker = m_rig->speaker();
    KcClassroomProcess& listener = m_rig->listener();
    // Four seconds before the lesson's end.
    const QDateTime nearEnd = KcLessonRig::runningCourseEnd().addSecs(-4);
    QVERIFY(speaker.probe().ok({{"cmd", "clock"}, {"time", nearEnd.toString(Qt::ISODate)}}));

    QStringList shown;
    const auto record = [&] {
        const QString text = countDown(speaker);
        if (text.startsWith(QLatin1String("00 : 0")) && !shown.contains(text))
            shown.append(text);
        return KcLessonRig::scenarioOf(speaker) == QLatin1String(kMainScenario);
    };
    QVERIFY2(kcWaitFor(record, kWaitMs), qPrintable(shown.join(", ")));
    // The seconds left go down (a slow probe may miss one).
    QVERIFY2(shown.size() >= 2, qPrintable(shown.join(", ")));
    QStringList descending = shown;
    std::sort(descending.begin(), descending.end(), std::greater<QString>());
    QCOMPARE(shown, descending);

    KC_TRY_COMPARE(KcLessonRig::scenarioOf(listener), QString(kMainScenario));
    KC_TRY_COMPARE(reportsOf(kClassOverReport), 1);
    KC_TRY_COMPARE(reportsOf(kLeaveReport), 1);
    // Left without being kicked off: no notice follows.
    kcPause(kKickOffNoticeMs);
    QVERIFY(!kickOffNoticeShown(listener));
}

void TstLessonE2e::exitBeforeTheStart()
{
    KcClassroomProcess& speaker = m_rig->speaker();
    KcClassroomProcess& listener = m_rig->listener();
    const int classOvers = reportsOf(kClassOverReport);
    const int leaves = reportsOf(kLeaveReport);
    // The lesson starts at noon; the speaker's morning has just begun.
    const QDate today = QDate::currentDate();
    QVERIFY(speaker.probe().ok({{"cmd", "clock"}, {"time", QDateTime(today, QTime(10, 0)).toString(Qt::ISODate)}}));
    QVERIFY2(m_rig->enterCourse(KcLessonRig::dailyCourse(today, QTime(12, 0))), qPrintable(m_rig->errorString()));
    KC_TRY_VERIFY(tileUids(state(listener), kListenerWindow).contains(QString(kSpeakerUid).toInt()), dump(state(listener)));

    // Not started: the panel offers the exit, not the class end.
    QVERIFY(showPanel(speaker));
    QCOMPARE(widgetNamed(speaker, kPanelWindow, "KcSPeakerExitBtn").value("hidden").toBool(true), false);
    QCOMPARE(widgetNamed(speaker, kPanelWindow, "KcSPeakerClassOverBtn").value("hidden").toBool(false), true);
    QVERIFY(click(speaker, {{"window", kPanelWindow}, {"name", "KcSPeakerExitBtn"}}));
    QVERIFY(confirmDialog(speaker, kDialog));
    KC_TRY_COMPARE(KcLessonRig::scenarioOf(speaker), QString(kMainScenario));

    // The listener sees the speaker leave and, without a class end, stays.
    KC_TRY_COMPARE(userStatus(listener, kSpeakerUid), kUserLeft);
    QCOMPARE(KcLessonRig::scenarioOf(listener), QString(kListenerScenario));
    QCOMPARE(reportsOf(kClassOverReport), classOvers);

    QVERIFY(showToolBar(listener));
    QVERIFY(click(listener, {{"window", kListenerWindow}, {"name", "userExitBtn"}}));
    QVERIFY(confirmDialog(listener, kListenerWindow));
    KC_TRY_COMPARE(KcLessonRig::scenarioOf(listener), QString(kMainScenario));
    KC_TRY_COMPARE(reportsOf(kLeaveReport), leaves + 1);
}

void TstLessonE2e::enteredAroundTheEnd_data()
{
    QTest::addColumn<QTime>("now");
    QTest::addColumn<bool>("showsTheClass");

    // For the lesson from 08:00 to 08:45.
    QTest::newRow("after the end") << QTime(9, 0) << false;
    QTest::newRow("the end minute") << QTime(8, 45) << false;
    QTest::newRow("just before the end") << QTime(8, 44, 57) << true;
}

// The speaker enters a lesson that is over (or about to be): it ends at once (or a few seconds
// later, by its count-down) and the program is back home, ready for the next lesson.
void TstLessonE2e::enteredAroundTheEnd()
{
    QFETCH(QTime, now);
    QFETCH(bool, showsTheClass);
    KcClassroomProcess& speaker = m_rig->speaker();
    const int classOvers = reportsOf(kClassOverReport);
    const QDate today = QDate::currentDate();
    KC_TRY_COMPARE(KcLessonRig::scenarioOf(speaker), QString(kMainScenario));
    QVERIFY(speaker.probe().ok({{"cmd", "clock"}, {"time", QDateTime(today, now).toString(Qt::ISODate)}}));
    const QJsonObject course = KcLessonRig::dailyCourse(today, QTime(8, 0), QTime(8, 45));
    KC_TRY_VERIFY(speaker.probe().ok({{"cmd", "enterCourse"}, {"uid", kSpeakerUid}, {"type", 1}, {"course", course}}),
                  QStringLiteral("the course page did not take the entry"));

    if (showsTheClass)
        KC_TRY_COMPARE(KcLessonRig::scenarioOf(speaker), QStringLiteral("ID_SCENARIO_SPEAKERTEACH"));
    KC_TRY_COMPARE(reportsOf(kClassOverReport), classOvers + 1);
    KC_TRY_COMPARE(KcLessonRig::scenarioOf(speaker), QString(kMainScenario));
    // And it stays there, the home window shown and the speaker screen gone.
    kcPause(2000);
    QCOMPARE(KcLessonRig::scenarioOf(speaker), QString(kMainScenario));
    const QJsonObject shown = state(speaker);
    const QJsonArray windows = shown.value("windows").toArray();
    QVERIFY2(!windows.contains(QString(kSpeakerWindow)), qPrintable(dump(shown)));
    QVERIFY2(windows.contains(QString(kHomeWindow)), qPrintable(dump(shown)));
}

void TstLessonE2e::kickOff()
{
    KcClassroomProcess& listener = m_rig->listener();
    QVERIFY2(m_rig->enterCourse(), qPrintable(m_rig->errorString()));
    QVERIFY(!kickOffNoticeShown(listener));

    // A third classroom signs in with the listener's device.
    const std::unique_ptr<KcClassroomProcess> intruder =
        m_rig->newClassroom(QStringLiteral("intruder"), QString::fromLatin1(KcLessonRig::ListenerDevice));
    QVERIFY2(intruder->start(), qPrintable(intruder->errorString()));
    KC_TRY_COMPARE(KcLessonRig::scenarioOf(listener), QString(kMainScenario));
    KC_TRY_VERIFY(kickOffNoticeShown(listener), QString::fromUtf8(listener.logs().right(3000)));
    QVERIFY2(intruder->waitForHome(kWaitMs), qPrintable(intruder->errorString()));
}

void TstLessonE2e::closingEndsTheProgram()
{
    KcClassroomProcess& speaker = m_rig->speaker();
    // The program may end before it answers.
    speaker.probe().ask({{"cmd", "close"}, {"window", kSpeakerWindow}});
    QVERIFY2(speaker.waitForExit(kWaitMs), qPrintable(QString::fromUtf8(speaker.logs().right(3000))));
    QCOMPARE(speaker.exitStatus(), QProcess::NormalExit);
    QCOMPARE(speaker.exitCode(), 0);
}

QTEST_MAIN(TstLessonE2e)
#include "tst_lesson_e2e.moc"
