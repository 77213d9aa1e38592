// Classrooms that go and come back in the middle of a lesson: a speaker and two listener
// classrooms (real programs with their probes, one RTC channel folder), each reaching the shipped
// broker through a relay of its own that can make its messages late, and the back-end stand-in.
// A classroom killed and started again enters the course again, and every classroom ends up with
// every present classroom shown present, whichever way its messages run; a second lesson of the
// same ids on the same machine never reaches the first.
#include "kclessonprobes.h"
#include "kclessonrig.h"

#include <QtTest>

#include <functional>
#include <memory>

using namespace KcLessonProbes;

namespace {

const char kSecondListenerUid[] = "200103";
// What a slow network adds to each classroom's messages, both ways.
constexpr int kLateMs = 3000;

} // namespace

class TstRejoinE2e : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void speakerStartedAgain_data();
    void speakerStartedAgain();
    void listenerStartedAgain();
    void secondLessonStaysApart();

private:
    struct Room
    {
        KcClassroomProcess* classroom;
        const char* uid;
        const char* name;
    };
    QList<Room> listeners() const
    {
        return {{&m_rig->listener(), kListenerUid, "listener"}, {m_second.get(), kSecondListenerUid, "listener2"}};
    }
    // Every classroom of the lesson shows every other one present: the speaker's panel tiles, its
    // header count and its users; each listener's users and its main video on the speaker.
    void everyonePresent();
    void setLate(const QStringList& names, int delayMs);
    // Kills the classroom, waits until others see it gone, starts it again and has it enter;
    // beforeEntering runs once it is home again.
    void startAgain(KcClassroomProcess& classroom, const char* uid, int type, int* homes,
                    const std::function<void()>& beforeEntering = {});

    std::unique_ptr<KcLessonRig> m_rig;
    std::unique_ptr<KcClassroomProcess> m_second;
    QJsonObject m_course;
    int m_speakerHomes = 1;
    int m_listenerHomes = 1;
};

void TstRejoinE2e::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs on the two-screen display of the test command");
    m_rig = std::make_unique<KcLessonRig>();
    m_rig->setBrokerRelays(true);
    QVERIFY2(m_rig->start(), qPrintable(m_rig->errorString()));
    m_second = m_rig->newClassroom(QStringLiteral("listener2"), QString::fromLatin1(KcLessonRig::SecondListenerDevice));
    QVERIFY2(m_second->start() && m_second->waitForHome(), qPrintable(m_second->errorString()));

    m_course = KcLessonRig::runningCourse(true);
    QVERIFY2(m_rig->enter(m_rig->speaker(), kSpeakerUid, 1, m_course), qPrintable(m_rig->errorString()));
    for (const Room& room : listeners())
        QVERIFY2(m_rig->enter(*room.classroom, room.uid, 2, m_course), qPrintable(m_rig->errorString()));
    everyonePresent();
}

void TstRejoinE2e::cleanupTestCase()
{
    if (m_second)
        m_second->stop();
    if (m_rig)
        m_rig->stop();
}

void TstRejoinE2e::everyonePresent()
{
    KcClassroomProcess& speaker = m_rig->speaker();
    // The panel hides itself after a while (a slow machine may wait that long below), and a
    // hidden window shows no tiles: it is shown again as a teacher would before each look.
    const auto panelTiles = [&speaker] { return showPanel(speaker) ? tileUids(state(speaker), kPanelWindow) : QList<int>(); };
    for (const Room& room : listeners()) {
        KC_TRY_COMPARE(userStatus(speaker, room.uid), 0);
        KC_TRY_VERIFY(panelTiles().contains(QString(room.uid).toInt()), dump(state(speaker)));
        KC_TRY_COMPARE(userStatus(*room.classroom, kSpeakerUid), 0);
        KC_TRY_VERIFY(tileUids(state(*room.classroom), kListenerWindow).contains(QString(kSpeakerUid).toInt()),
                      dump(state(*room.classroom)));
    }
    KC_TRY_VERIFY(showPanel(speaker) && !widgetsWithText(speaker, kPanelWindow, "2/2").isEmpty(), dump(state(speaker)));
}

void TstRejoinE2e::setLate(const QStringList& names, int delayMs)
{
    for (const QString& name : names) {
        KcFaultProxy* relay = m_rig->faultProxy(name);
        QVERIFY2(relay, qPrintable(name));
        relay->setUpstreamDelay(delayMs);
        relay->setDownstreamDelay(delayMs);
    }
}

void TstRejoinE2e::startAgain(KcClassroomProcess& classroom, const char* uid, int type, int* homes,
                              const std::function<void()>& beforeEntering)
{
    classroom.kill();
    // The others see it gone (its engine's heartbeat stops).
    if (type == 1) {
        for (const Room& room : listeners())
            KC_TRY_COMPARE(userStatus(*room.classroom, kSpeakerUid), kUserLeft);
    } else {
        KC_TRY_COMPARE(userStatus(m_rig->speaker(), uid), kUserLeft);
    }
    QVERIFY2(classroom.start(), qPrintable(classroom.errorString()));
    QVERIFY2(classroom.waitForHome(120000, ++*homes), qPrintable(classroom.errorString()));
    if (beforeEntering)
        beforeEntering();
    QVERIFY2(m_rig->enter(classroom, uid, type, m_course), qPrintable(m_rig->errorString()));
}

void TstRejoinE2e::speakerStartedAgain_data()
{
    QTest::addColumn<QStringList>("late");
    QTest::addColumn<bool>("cutOff");
    QTest::newRow("messages on time") << QStringList() << false;
    // Its announcement and the answers to it come after the engines have met, and after its
    // course screen is up.
    QTest::newRow("the speaker's messages late") << QStringList{"speaker"} << false;
    // The listeners hear of the speaker's return late and answer late.
    QTest::newRow("the listeners' messages late") << QStringList{"listener", "listener2"} << false;
    // It enters with no way to the broker: no announcement goes either way until it is back.
    QTest::newRow("the speaker cut off from the broker") << QStringList() << true;
}

void TstRejoinE2e::speakerStartedAgain()
{
    QFETCH(QStringList, late);
    QFETCH(bool, cutOff);
    setLate(late, kLateMs);
    KcFaultProxy* speakerLine = m_rig->faultProxy(QStringLiteral("speaker"));
    QVERIFY(speakerLine);
    startAgain(m_rig->speaker(), kSpeakerUid, 1, &m_speakerHomes, [&] {
        if (cutOff)
            speakerLine->down();
    });
    everyonePresent();
    speakerLine->up();
    setLate(late, 0);
    // Back on the broker and in the course's group, its messages flow again: a hand raised now
    // reaches it, and so does the hand lowered.
    KC_TRY_VERIFY(inCourseGroup(m_rig->speaker()), dump(state(m_rig->speaker())));
    QVERIFY(pressHandButton(m_rig->listener()));
    KC_TRY_COMPARE(badges(m_rig->speaker(), kPanelWindow, kListButton), QStringList{QStringLiteral("1")});
    QVERIFY(pressHandButton(m_rig->listener()));
    KC_TRY_COMPARE(badges(m_rig->speaker(), kPanelWindow, kListButton), QStringList());
}

// A listener killed while the whiteboard is open comes back with the whole board, and the speaker
// counts it again.
void TstRejoinE2e::listenerStartedAgain()
{
    KcClassroomProcess& speaker = m_rig->speaker();
    KcClassroomProcess& listener = m_rig->listener();
    QVERIFY(showPanel(speaker));
    QVERIFY(click(speaker, {{"window", kPanelWindow}, {"name", kTileMoreButton}, {"index", 0}}));
    QVERIFY(click(speaker, {{"window", kPanelWindow}, {"name", kCanvasSourceButton}}));
    KC_TRY_VERIFY(canvasShown(speaker) && canvasShown(listener), dump(state(listener)));
    const QString drawn = drawStroke(speaker, 150, 140);
    QVERIFY(!drawn.isEmpty());
    KC_TRY_COMPARE(strokesOnPage(listener, drawn), 1);

    const qint64 oldCanvas = listener.canvasPid();
    QVERIFY(oldCanvas > 0);
    startAgain(listener, kListenerUid, 2, &m_listenerHomes);
    everyonePresent();
    // The speaker's board is open: the listener that came back opens it on a canvas program of
    // its own (not the one its killed run left, whose page is that run's) and gets its history.
    KC_TRY_VERIFY(canvasShown(listener), dump(state(listener)));
    QVERIFY(listener.canvasPid() != oldCanvas);
    KC_TRY_COMPARE(strokesOnPage(listener, drawn), 1);
    const QString after = drawStroke(speaker, 260, 200);
    QVERIFY(!after.isEmpty());
    KC_TRY_COMPARE(strokesOnPage(listener, after), 1);
    KC_TRY_COMPARE(strokesOnPage(*m_second, after), 1);
    QCOMPARE(strokesOnPage(listener, drawn), 1);
    QVERIFY(speaker.canvasProbe().ok({{"cmd", "click"}, {"button", kCanvasExitButton}, {"index", kCanvasExitIndex}}));
    KC_TRY_VERIFY(!onNetCanvas(listener), dump(state(listener)));
}

// Another lesson of the same course and classroom ids on this machine (its own broker, back end
// and channel folder): this lesson's speaker leaving is seen here and not there, and the other
// speaker is never taken for this one.
void TstRejoinE2e::secondLessonStaysApart()
{
    KcLessonRig other;
    QVERIFY2(other.start(), qPrintable(other.errorString()));
    QVERIFY2(other.enterCourse(KcLessonRig::runningCourse(true)), qPrintable(other.errorString()));
    KC_TRY_COMPARE(userStatus(other.listener(), kSpeakerUid), 0);
    KC_TRY_COMPARE(userStatus(other.speaker(), kListenerUid), 0);
    const auto remotes = [](const KcClassroomProcess& classroom) {
        for (const QJsonValue& engine : state(classroom).value("rtc").toArray()) {
            if (engine.toObject().value("joined").toBool())
                return engine.toObject().value("remotes").toArray();
        }
        return QJsonArray();
    };

    m_rig->speaker().kill();
    for (const Room& room : listeners()) {
        KC_TRY_COMPARE(userStatus(*room.classroom, kSpeakerUid), kUserLeft);
        KC_TRY_VERIFY(!remotes(*room.classroom).contains(QString(kSpeakerUid).toInt()), dump(state(*room.classroom)));
    }
    kcPause(2000);
    QCOMPARE(userStatus(other.listener(), kSpeakerUid), 0);
    QVERIFY2(remotes(other.listener()).contains(QString(kSpeakerUid).toInt()), qPrintable(dump(state(other.listener()))));

    other.speaker().kill();
    KC_TRY_COMPARE(userStatus(other.listener(), kSpeakerUid), kUserLeft);
    other.stop();
}

QTEST_MAIN(TstRejoinE2e)
#include "tst_rejoin_e2e.moc"
