#include "kccanvasipctexts.h"
#include "kceventcenter.h"
#include "kcnetworkstatemonitor.h"
#include "kcpaths.h"
#include "kcreceivemanager.h"
#include "kcsendmanager.h"
#include "kcstrokesegment.h"
#include "kctestroots.h"
#include "scriptedrelay.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <limits>

namespace {

constexpr int WaitMs = 10000;
const QString Room = QStringLiteral("room-1");
constexpr int LocalUid = 101;
constexpr int RemoteUid = 202;
constexpr double LocalWidth = 1600;
constexpr double LocalHeight = 900;

using Range = QPair<qint64, qint64>;

QJsonObject envelope(int senderUid, const QString& oid, const QJsonValue& width = 1000, const QJsonValue& height = 700)
{
    const QJsonObject stroke{{"m_type", "D"}, {"x", 10}, {"y", 20}, {"uid", senderUid}, {"oid", oid}, {"Color", "ff0000"}};
    return QJsonObject{{"roomid", Room},       {"senderUid", senderUid}, {"localNum", 1},
                       {"canvasWidth", width}, {"canvasHeight", height}, {"strokeData", QJsonObject{{"cmdarr", QJsonArray{stroke}}}}};
}

QString message(const QJsonArray& envelopes)
{
    return QString::fromUtf8(QJsonDocument(envelopes).toJson(QJsonDocument::Compact));
}

// The stroke data of one record, in order.
QJsonArray batchesOf(const QByteArray& record)
{
    return QJsonDocument::fromJson(record).object().value("jsonarray").toArray();
}

QStringList oidsOf(const QByteArray& record)
{
    QStringList oids;
    for (const QJsonValue& batch : batchesOf(record)) {
        for (const QJsonValue& command : batch.toObject().value("cmdarr").toArray())
            oids.append(command.toObject().value("oid").toString());
    }
    return oids;
}

// Records the centre appended, read as the canvas program reads them.
QList<QByteArray> waitForRecords(int count)
{
    QList<QByteArray> records;
    KcStrokeSegment reader(KcPaths::runtimeDir());
    QDeadlineTimer deadline(WaitMs);
    while (records.size() < count && !deadline.hasExpired()) {
        QTest::qWait(5);
        records += reader.takeAll();
    }
    return records;
}

} // namespace

class TstEventCenter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void canvasTextsBecomeEnvelopes_data();
    void canvasTextsBecomeEnvelopes();
    void pollFetchesAnnouncedRanges();
    void historyAndReconnect();
    void receivedBatchesAreScaled_data();
    void receivedBatchesAreScaled();
    void handledMessagesAreNotReplayed();
    void subscriptionFetchesWhatWasMissed();
    void numberStoredLateIsFetched();
    void historyWaitsForTheFetchInFlight_data();
    void historyWaitsForTheFetchInFlight();
    void restartedCanvasGetsTheWholeRoom_data();
    void restartedCanvasGetsTheWholeRoom();
    void quickExitAndEnterKeepOneWorker_data();
    void quickExitAndEnterKeepOneWorker();
    void announcementBeyondTheRoomIsNotFollowed();
    void serviceNumberingAnewIsFollowed();
    void ownBatchesOfTheProgramBeforeReachTheNewOne();
    void fetchWaitsForTheCanvasSize();
    void failedFetchesWaitLonger();

private:
    // One poll step of the 50 ms timer, run by hand.
    void poll() { m_centre->slotReceiveTimerOut(); }
    // After one failed fetch: the next poll asks nothing, one after the first wait does.
    void pollAfterFailure()
    {
        const int before = m_relay->requests.size();
        poll();
        QCOMPARE(m_relay->requests.size(), before);
        QTest::qWait(KcEventCenterConstants::FailedFetchFirstWaitMs + 20);
        poll();
    }

    KcTestRoots m_roots;
    ScriptedRelay* m_relay = nullptr;
    KcEventCenter* m_centre = nullptr;
};

void TstEventCenter::initTestCase()
{
    QVERIFY(m_roots.isValid());
    QCoreApplication::instance()->setProperty("uid", QString::number(LocalUid));
    QCoreApplication::instance()->setProperty("courseid", Room);
    QCoreApplication::instance()->setProperty("canvasWidth", int(LocalWidth));
    QCoreApplication::instance()->setProperty("canvasHeight", int(LocalHeight));
}

void TstEventCenter::init()
{
    m_relay = new ScriptedRelay;
    m_centre = new KcEventCenter;
    QVERIFY(m_centre->strokeSegment().isAttached());
    // The test steps the poll itself.
    m_centre->setPollInterval(24 * 3600 * 1000);
    m_centre->setWebDataCommunite(m_relay);
    QCOMPARE(KcEventCenter::webDataCommunite(), m_relay);
    m_centre->enterCourseRoom();
    QCOMPARE(m_relay->room, Room);
}

void TstEventCenter::cleanup()
{
    m_centre->setWebDataCommunite(nullptr);
    delete m_centre;
    m_centre = nullptr;
    delete m_relay;
    m_relay = nullptr;
}

void TstEventCenter::canvasTextsBecomeEnvelopes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QJsonValue>("cmdarr"); // what travels on; null: nothing is sent

    const QJsonArray stroke{QJsonObject{{"m_type", "D"}, {"x", 1.5}, {"y", 2}, {"uid", LocalUid}, {"oid", "o1"}, {"Color", "ff0000"}}};
    const auto compact = [](const QJsonObject& object) { return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)); };
    QTest::newRow("stroke batch") << compact({{"eventid", "cmdarr"}, {"cmdarr", stroke}}) << QJsonValue(stroke);
    QTest::newRow("clear all") << compact({{"cmdarr", QJsonArray{QJsonObject{{"m_type", "del_as"}}}}, {"eventid", "ID_CLEAR_ALL_BUTTON_CLICKED"}})
                               << QJsonValue(QJsonArray{QJsonObject{{"m_type", "del_as"}}});
    const QJsonArray clearOwn{QJsonObject{{"m_type", "del_ss"}, {"uid", LocalUid}}};
    QTest::newRow("clear own, only cmdarr travels")
            << compact({{"eventid", "ID_CLEAR_OWN_BUTTON_CLICKED"}, {"cmdarr", clearOwn}, {"extra", 1}}) << QJsonValue(clearOwn);
    const QJsonArray clearOther{QJsonObject{{"m_type", "del_os"}, {"uid", LocalUid}}};
    QTest::newRow("clear other, indented")
            << QString::fromUtf8(QJsonDocument(QJsonObject{{"cmdarr", clearOther}, {"eventid", "ID_CLEAR_OTHER_BUTTON_CLICKED"}}).toJson())
            << QJsonValue(clearOther);
    QTest::newRow("bare text") << QString(KcCanvasIpc::StrokeDataNotice) << QJsonValue();
    QTest::newRow("array") << "[1,2]" << QJsonValue();
    QTest::newRow("empty object") << "{}" << QJsonValue();
    QTest::newRow("other event") << compact({{"eventid", "ID_CANVAS_WIDTH_AND_HEIGHT"}, {"cmdarr", stroke}}) << QJsonValue();
    QTest::newRow("cmdarr no array") << compact({{"eventid", "cmdarr"}, {"cmdarr", "D"}}) << QJsonValue();
    QTest::newRow("no cmdarr") << compact({{"eventid", "cmdarr"}}) << QJsonValue();
    QTest::newRow("cut short") << R"({"eventid":"cmdarr","cmdarr":[{"m_type":)" << QJsonValue();
}

void TstEventCenter::canvasTextsBecomeEnvelopes()
{
    QFETCH(QString, text);
    QFETCH(QJsonValue, cmdarr);
    const QJsonArray marker{QJsonObject{{"m_type", "U"}, {"oid", "marker"}}};

    m_centre->sltRecvMsg(text);
    m_centre->sltRecvMsg(QString::fromUtf8(QJsonDocument(QJsonObject{{"eventid", "cmdarr"}, {"cmdarr", marker}}).toJson()));

    QList<QJsonArray> expected;
    if (!cmdarr.isNull())
        expected.append(cmdarr.toArray());
    expected.append(marker);
    QCOMPARE(m_relay->sent.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const QJsonObject sent = m_relay->sent.at(i);
        // Dropped texts do not use up a number.
        const QJsonObject wanted{{"roomid", Room},
                                 {"senderUid", LocalUid},
                                 {"localNum", i + 1},
                                 {"canvasWidth", LocalWidth},
                                 {"canvasHeight", LocalHeight},
                                 {"strokeData", QJsonObject{{"cmdarr", expected.at(i)}}}};
        QCOMPARE(sent, wanted);
        QVERIFY(sent.value("senderUid").isDouble());
    }
}

void TstEventCenter::pollFetchesAnnouncedRanges()
{
    m_relay->publish(3, message({envelope(RemoteUid, "a")}));
    QCOMPARE(m_centre->newestSequence(), 3);
    poll();
    QVERIFY2(m_relay->requests.isEmpty(), "no fetch while the shared whiteboard is closed");

    m_centre->setNetCanvasOpen(true);
    poll();
    QCOMPARE(m_relay->requests, (QList<Range>{{0, 3}}));
    QVERIFY(!m_centre->isRequestAllowed());
    m_relay->publish(5, message({envelope(RemoteUid, "b")}));
    poll();
    QCOMPARE(m_relay->requests.size(), 1); // one fetch at a time
    m_relay->publish(4, message({envelope(RemoteUid, "c")}));
    QCOMPARE(m_centre->newestSequence(), 5); // an older number changes nothing

    QVERIFY(m_relay->answer(true));
    QCOMPARE(m_centre->currentSequence(), 3);
    QVERIFY(m_centre->isRequestAllowed());
    poll();
    QCOMPARE(m_relay->requests.last(), Range(3, 5));

    // A failed fetch keeps the current number: the same range is asked again.
    QVERIFY(m_relay->answer(false));
    QCOMPARE(m_centre->currentSequence(), 3);
    pollAfterFailure();
    QCOMPARE(m_relay->requests.last(), Range(3, 5));
    QVERIFY(m_relay->answer(true));
    QCOMPARE(m_centre->currentSequence(), 5);
    poll();
    QCOMPARE(m_relay->requests.size(), 3); // newest == current: nothing to ask

    const QList<QByteArray> records = waitForRecords(2);
    QCOMPARE(records.size(), 2);
    QCOMPARE(oidsOf(records.at(0)), QStringList{"a"});
    QCOMPARE(oidsOf(records.at(1)), (QStringList{"c", "b"}));

    // Without a relay nothing is sent or fetched.
    m_centre->setWebDataCommunite(nullptr);
    m_relay->publish(9, message({envelope(RemoteUid, "d")}));
    m_centre->slotReceiveUpdateCommand(9);
    poll();
    m_centre->requestHistoryData();
    m_centre->sltRecvMsg(R"({"eventid":"cmdarr","cmdarr":[]})");
    QCOMPARE(m_relay->requests.size(), 3);
    QVERIFY(m_relay->sent.isEmpty());
}

void TstEventCenter::historyAndReconnect()
{
    KcNetWorkStateMonitor monitor;
    m_centre->setNetWorkStateMonitor(&monitor);
    m_relay->publish(1, message({envelope(LocalUid, "own1"), envelope(RemoteUid, "r1")}));

    m_centre->requestHistoryData();
    QVERIFY2(m_relay->requests.isEmpty(), "no history while the shared whiteboard is closed");
    m_centre->setNetCanvasOpen(true);
    m_centre->requestHistoryData();
    QCOMPARE(m_relay->requests, (QList<Range>{{0, -1}}));
    QVERIFY(m_centre->receiveManager()->history());

    // A failed history fetch leaves the flag: the next successful fetch, a poll, brings own strokes.
    QVERIFY(m_relay->answer(false));
    QVERIFY(m_centre->receiveManager()->history());
    pollAfterFailure();
    QCOMPARE(m_relay->requests.last(), Range(0, 1));
    QVERIFY(m_relay->answer(true));
    QVERIFY(!m_centre->receiveManager()->history());
    QList<QByteArray> records = waitForRecords(1);
    QCOMPARE(records.size(), 1);
    QCOMPARE(oidsOf(records.first()), (QStringList{"own1", "r1"}));

    // Back online while the whiteboard is open: history from the current number on.
    emit monitor.sglNetWorkState(false);
    QCOMPARE(m_relay->requests.size(), 2);
    m_relay->publish(2, message({envelope(LocalUid, "own2")}));
    emit monitor.sglNetWorkState(true);
    QCOMPARE(m_relay->requests.last(), Range(1, -1));
    QVERIFY(m_relay->answer(true));
    records = waitForRecords(1);
    QCOMPARE(records.size(), 1);
    QCOMPARE(oidsOf(records.first()), QStringList{"own2"});

    // ... and nothing while it is closed; a repeated state changes nothing.
    m_centre->setNetCanvasOpen(false);
    emit monitor.sglNetWorkState(false);
    emit monitor.sglNetWorkState(true);
    emit monitor.sglNetWorkState(true);
    QCOMPARE(m_relay->requests.size(), 3);
    QVERIFY(m_centre->isOnline());
}

void TstEventCenter::receivedBatchesAreScaled_data()
{
    QTest::addColumn<QStringList>("messages"); // numbered from 1
    QTest::addColumn<bool>("history");
    QTest::addColumn<QStringList>("oids");

    const QString remote = message({envelope(RemoteUid, "r1")});
    QTest::newRow("remote batch") << QStringList{remote} << false << QStringList{"r1"};
    QTest::newRow("own left out") << QStringList{message({envelope(LocalUid, "own"), envelope(RemoteUid, "r1")})} << false
                                  << QStringList{"r1"};
    QTest::newRow("only own: empty record") << QStringList{message({envelope(LocalUid, "own")})} << false << QStringList{};
    QTest::newRow("history brings own") << QStringList{message({envelope(LocalUid, "own"), envelope(RemoteUid, "r1")})}
                                        << true << QStringList{"own", "r1"};
    QTest::newRow("sender canvas width 0") << QStringList{message({envelope(RemoteUid, "zero", 0, 700)}), remote} << false
                                           << QStringList{"r1"};
    QTest::newRow("sender canvas height negative")
            << QStringList{message({envelope(RemoteUid, "neg", 1000, -700), envelope(RemoteUid, "r1")})} << false
            << QStringList{"r1"};
    QTest::newRow("sender canvas size as text")
            << QStringList{message({envelope(RemoteUid, "text", "1000", 700), envelope(RemoteUid, "r1")})} << false
            << QStringList{"r1"};
    QTest::newRow("sender canvas size missing")
            << QStringList{message({envelope(RemoteUid, "none", QJsonValue(), QJsonValue()), envelope(RemoteUid, "r1")})}
            << false << QStringList{"r1"};
    QTest::newRow("message no JSON") << QStringList{"garbage", remote} << false << QStringList{"r1"};
    QTest::newRow("message no array") << QStringList{"{\"senderUid\":202}", remote} << false << QStringList{"r1"};
    QJsonObject noStrokeData = envelope(RemoteUid, "x");
    noStrokeData.remove("strokeData");
    QJsonObject noCmdarr = envelope(RemoteUid, "x");
    noCmdarr.insert("strokeData", QJsonObject{{"cmd", QJsonArray()}});
    QTest::newRow("envelope no object") << QStringList{message({7, envelope(RemoteUid, "r1")})} << false << QStringList{"r1"};
    QTest::newRow("no stroke data") << QStringList{message({noStrokeData, envelope(RemoteUid, "r1")})} << false
                                    << QStringList{"r1"};
    QTest::newRow("no command array") << QStringList{message({noCmdarr, envelope(RemoteUid, "r1")})} << false
                                      << QStringList{"r1"};
    QJsonObject otherRoom = envelope(RemoteUid, "elsewhere");
    otherRoom.insert("roomid", "room-2");
    QTest::newRow("envelope of another room") << QStringList{message({otherRoom, envelope(RemoteUid, "r1")})} << false
                                              << QStringList{"r1"};
}

void TstEventCenter::receivedBatchesAreScaled()
{
    QFETCH(QStringList, messages);
    QFETCH(bool, history);
    QFETCH(QStringList, oids);

    m_centre->setNetCanvasOpen(true);
    for (int i = 0; i < messages.size(); ++i)
        m_relay->publish(i + 1, messages.at(i));
    if (history)
        m_centre->requestHistoryData();
    else
        poll();
    QVERIFY(m_relay->answer(true));

    const QList<QByteArray> records = waitForRecords(1);
    QCOMPARE(records.size(), 1);
    QCOMPARE(oidsOf(records.first()), oids);
    // The local size over the sender's, in single precision.
    for (const QJsonValue& batch : batchesOf(records.first())) {
        QCOMPARE(batch.toObject().value("widthScale").toDouble(), double(float(LocalWidth / 1000)));
        QCOMPARE(batch.toObject().value("heightScale").toDouble(), double(float(LocalHeight / 700)));
        QCOMPARE(batch.toObject().value("cmdarr").toArray().first().toObject().value("x").toDouble(), 10.0);
    }
    QTRY_COMPARE(m_centre->currentSequence(), qint64(messages.size()));
}

void TstEventCenter::handledMessagesAreNotReplayed()
{
    m_centre->setNetCanvasOpen(true);
    m_relay->publish(1, message({envelope(RemoteUid, "a"), envelope(LocalUid, "own1")}));
    poll();
    QVERIFY(m_relay->answer(true));
    QTRY_COMPARE(m_centre->currentSequence(), 1);

    // Each range starts at the number already fetched, which therefore comes again.
    m_relay->publish(2, message({envelope(RemoteUid, "b"), envelope(LocalUid, "own2")}));
    poll();
    QCOMPARE(m_relay->requests.last(), Range(1, 2));
    QVERIFY(m_relay->answer(true));
    QTRY_COMPARE(m_centre->currentSequence(), 2);

    // History from 2 on: of message 2 only the own strokes are new.
    m_relay->publish(3, message({envelope(LocalUid, "own3"), envelope(RemoteUid, "c")}));
    m_centre->requestHistoryData();
    QCOMPARE(m_relay->requests.last(), Range(2, -1));
    QVERIFY(m_relay->answer(true));
    QTRY_COMPARE(m_centre->currentSequence(), 3);

    m_relay->publish(4, message({envelope(RemoteUid, "d")}));
    poll();
    QCOMPARE(m_relay->requests.last(), Range(3, 4));
    QVERIFY(m_relay->answer(true));

    const QList<QByteArray> records = waitForRecords(4);
    QCOMPARE(records.size(), 4);
    QCOMPARE(oidsOf(records.at(0)), QStringList{"a"});
    QCOMPARE(oidsOf(records.at(1)), QStringList{"b"});
    QCOMPARE(oidsOf(records.at(2)), (QStringList{"own2", "own3", "c"}));
    QCOMPARE(oidsOf(records.at(3)), QStringList{"d"});
}

// A sender takes its number before it stores its batch: after an outage the batch of a lower
// number can be stored after a higher one was fetched, and its announcement is then older than
// the newest.
void TstEventCenter::numberStoredLateIsFetched()
{
    m_centre->setMissingRetryWait(0);
    m_centre->setNetCanvasOpen(true);
    m_relay->publish(1, message({envelope(RemoteUid, "a")}));
    poll();
    QVERIFY(m_relay->answer(true));
    QTRY_COMPARE(m_centre->currentSequence(), 1);
    // 2 and 3 are taken; 4 is stored first.
    m_relay->publish(4, message({envelope(RemoteUid, "d")}));
    poll();
    QVERIFY(m_relay->answer(true));
    QCOMPARE(m_centre->currentSequence(), 4);
    QTRY_COMPARE(m_centre->missingNumbers(), (QPair<qint64, qint64>(2, 3)));

    // 3 comes late; 2 never does (its store failed).
    m_relay->publish(3, message({envelope(RemoteUid, "c")}));
    poll();
    QCOMPARE(m_relay->requests.last(), Range(2, 3));
    QVERIFY(m_relay->answer(true));
    QTRY_COMPARE(m_centre->missingNumbers(), (QPair<qint64, qint64>(2, 2)));
    QCOMPARE(m_centre->currentSequence(), 4);
    poll();
    QCOMPARE(m_relay->requests.last(), Range(2, 2));
    QVERIFY(m_relay->answer(true));

    // Each stroke once; the empty answer for 2 hands on nothing.
    const QList<QByteArray> records = waitForRecords(4);
    QCOMPARE(records.size(), 3);
    QCOMPARE(oidsOf(records.at(0)), QStringList{"a"});
    QCOMPARE(oidsOf(records.at(1)), QStringList{"d"});
    QCOMPARE(oidsOf(records.at(2)), QStringList{"c"});

    // A new number is fetched as before, from the current one.
    m_relay->publish(5, message({envelope(RemoteUid, "e")}));
    m_centre->setMissingRetryWait(24 * 3600 * 1000);
    QTRY_VERIFY(m_centre->isRequestAllowed());
    poll();
    QCOMPARE(m_relay->requests.last(), Range(4, 5));
}

void TstEventCenter::subscriptionFetchesWhatWasMissed()
{
    m_centre->setNetCanvasOpen(true);
    m_relay->publish(1, message({envelope(RemoteUid, "a")}));
    poll();
    QVERIFY(m_relay->answer(true));
    QTRY_COMPARE(m_centre->currentSequence(), 1);

    // Stored while the relay was away from the broker: nobody announces them.
    m_relay->roomMessages.insert(2, message({envelope(RemoteUid, "b")}));
    m_relay->roomMessages.insert(3, message({envelope(RemoteUid, "c")}));
    poll();
    QCOMPARE(m_relay->requests.size(), 1);

    // Subscribed again: everything after the number applied last, to the newest.
    emit m_relay->sigRoomSubscribed(Room);
    QCOMPARE(m_relay->requests.last(), Range(2, -1));
    // A failed catch-up is asked again.
    QVERIFY(m_relay->answer(false));
    pollAfterFailure();
    QCOMPARE(m_relay->requests.last(), Range(2, -1));
    QVERIFY(m_relay->answer(true));
    QTRY_COMPARE(m_centre->currentSequence(), 3);

    // A subscription during a fetch is caught up after it.
    m_relay->publish(4, message({envelope(RemoteUid, "d")}));
    poll();
    QCOMPARE(m_relay->requests.last(), Range(3, 4));
    m_relay->roomMessages.insert(5, message({envelope(RemoteUid, "e")}));
    emit m_relay->sigRoomSubscribed(Room);
    QCOMPARE(m_relay->requests.size(), 4);
    QVERIFY(m_relay->answer(true));
    poll();
    QCOMPARE(m_relay->requests.last(), Range(5, -1));
    QVERIFY(m_relay->answer(true));
    QTRY_COMPARE(m_centre->currentSequence(), 5);
    poll();
    QCOMPARE(m_relay->requests.size(), 5);

    const QList<QByteArray> records = waitForRecords(4);
    QCOMPARE(records.size(), 4);
    QCOMPARE(oidsOf(records.at(0)), QStringList{"a"});
    QCOMPARE(oidsOf(records.at(1)), (QStringList{"b", "c"}));
    QCOMPARE(oidsOf(records.at(2)), QStringList{"d"});
    QCOMPARE(oidsOf(records.at(3)), QStringList{"e"});
}

void TstEventCenter::historyWaitsForTheFetchInFlight_data()
{
    QTest::addColumn<bool>("catchUp");
    QTest::newRow("during a poll") << false;
    QTest::newRow("during a catch-up") << true;
}

// The canvas program asks for the history while a fetch is on its way: that fetch's answer must
// not take the history's place, nor the history's answer come as an ordinary one.
void TstEventCenter::historyWaitsForTheFetchInFlight()
{
    QFETCH(bool, catchUp);
    m_centre->setNetCanvasOpen(true);
    m_relay->publish(1, message({envelope(RemoteUid, "a"), envelope(LocalUid, "own1")}));
    poll();
    QVERIFY(m_relay->answer(true));
    QTRY_COMPARE(m_centre->currentSequence(), 1);

    m_relay->publish(2, message({envelope(RemoteUid, "b")}));
    if (catchUp)
        emit m_relay->sigRoomSubscribed(Room);
    else
        poll();
    QCOMPARE(m_relay->requests.last(), catchUp ? Range(2, -1) : Range(1, 2));
    m_centre->requestHistoryData();
    QCOMPARE(m_relay->requests.size(), 2); // one fetch at a time
    // Posted meanwhile by this classroom, so never announced to it.
    m_relay->roomMessages.insert(3, message({envelope(LocalUid, "own3")}));

    QVERIFY(m_relay->answer(true));
    poll();
    QCOMPARE(m_relay->requests.last(), Range(1, -1)); // from where it was asked for
    QVERIFY(m_relay->answer(true));

    const QList<QByteArray> records = waitForRecords(3);
    QCOMPARE(records.size(), 3);
    QCOMPARE(oidsOf(records.at(0)), QStringList{"a"});
    QCOMPARE(oidsOf(records.at(1)), QStringList{"b"});
    QCOMPARE(oidsOf(records.at(2)), (QStringList{"own1", "own3"}));
}

void TstEventCenter::restartedCanvasGetsTheWholeRoom_data()
{
    QTest::addColumn<bool>("whole");
    QTest::addColumn<bool>("failFirst");
    QTest::addColumn<QList<Range>>("fetches");
    QTest::addColumn<QStringList>("oids");
    const QStringList everything{"a", "own1", "b", "own3"};
    QTest::newRow("a running program: from the current number") << false << false << QList<Range>{{2, -1}}
                                                                 << QStringList{"own3"};
    QTest::newRow("a started program: from the beginning") << true << false << QList<Range>{{0, -1}} << everything;
    QTest::newRow("a failed whole fetch is asked again") << true << true << QList<Range>{{0, -1}, {0, -1}}
                                                         << everything;
}

// The canvas program took the first records out of the segment and was then killed: a program
// started afterwards gets them from the room only.
void TstEventCenter::restartedCanvasGetsTheWholeRoom()
{
    QFETCH(bool, whole);
    QFETCH(bool, failFirst);
    QFETCH(QList<Range>, fetches);
    QFETCH(QStringList, oids);
    m_centre->setNetCanvasOpen(true);
    m_relay->publish(1, message({envelope(RemoteUid, "a"), envelope(LocalUid, "own1")}));
    poll();
    QVERIFY(m_relay->answer(true));
    m_relay->publish(2, message({envelope(RemoteUid, "b")}));
    QTRY_COMPARE(m_centre->currentSequence(), 1);
    poll();
    QVERIFY(m_relay->answer(true));
    QTRY_COMPARE(m_centre->currentSequence(), 2);
    const auto isHistory = [](const QByteArray& record) {
        return QJsonDocument::fromJson(record).object().value("history").toBool();
    };
    const QList<QByteArray> live = waitForRecords(2);
    QCOMPARE(live.size(), 2);
    QVERIFY(!isHistory(live.first()) && !isHistory(live.last()));
    m_relay->roomMessages.insert(3, message({envelope(LocalUid, "own3")}));

    const int before = m_relay->requests.size();
    if (whole)
        m_centre->requestWholeHistory();
    else
        m_centre->requestHistoryData();
    if (failFirst) {
        QVERIFY(m_relay->answer(false));
        pollAfterFailure();
    }
    QCOMPARE(m_relay->requests.mid(before), fetches);
    QVERIFY(m_relay->answer(true));
    const QList<QByteArray> records = waitForRecords(1);
    QCOMPARE(records.size(), 1);
    QCOMPARE(oidsOf(records.first()), oids);
    // The canvas may show some of it already: the record says it is a history.
    QVERIFY(isHistory(records.first()));
    QTRY_COMPARE(m_centre->currentSequence(), 3);
}

void TstEventCenter::quickExitAndEnterKeepOneWorker_data()
{
    QTest::addColumn<int>("cycles");
    QTest::addColumn<bool>("letLoopEnd");
    QTest::newRow("once, at once") << 1 << false;
    QTest::newRow("many, at once") << 200 << false;
    QTest::newRow("after the loop ended") << 3 << true;
}

void TstEventCenter::quickExitAndEnterKeepOneWorker()
{
    QFETCH(int, cycles);
    QFETCH(bool, letLoopEnd);

    KcReceiveManager* worker = m_centre->receiveManager();
    QTRY_VERIFY(worker->isRunning());
    m_centre->setNetCanvasOpen(true);
    m_relay->publish(1, message({envelope(RemoteUid, "before")}));
    m_centre->sltRecvMsg(R"({"eventid":"cmdarr","cmdarr":[]})");
    poll();
    QVERIFY(m_relay->answer(true));
    QCOMPARE(waitForRecords(1).size(), 1);
    QTRY_COMPARE(m_centre->currentSequence(), 1);

    // The worker's loops that begin and end, counted on this thread.
    QObject counter;
    int loopsStarted = 0;
    int loopsEnded = 0;
    connect(worker, &QThread::started, &counter, [&loopsStarted] { ++loopsStarted; }, Qt::QueuedConnection);
    connect(worker, &QThread::finished, &counter, [&loopsEnded] { ++loopsEnded; }, Qt::QueuedConnection);

    for (int i = 0; i < cycles; ++i) {
        m_centre->exitCourseRoom();
        if (letLoopEnd)
            QTRY_VERIFY(!worker->isRunning());
        m_centre->enterCourseRoom();
    }
    QCOMPARE(m_centre->currentSequence(), 0);
    QCOMPARE(m_centre->newestSequence(), 0);
    QVERIFY(m_relay->inRoom);

    // Give a pending stop every chance to end the loop wrongly, then check it still works.
    QTest::qWait(50);
    // Every loop that ended was followed by exactly one new one: one loop runs, as before. (A new
    // loop's start is reported from its thread, so it may come a moment later.)
    QTRY_COMPARE(loopsStarted, loopsEnded);
    if (letLoopEnd)
        QCOMPARE(loopsEnded, cycles);
    QVERIFY(worker->isRunning());
    QVERIFY(worker->isLoopRunning());
    m_relay->publish(2, message({envelope(RemoteUid, "after")}));
    poll();
    QCOMPARE(m_relay->requests.last(), Range(0, 2));
    QVERIFY(m_relay->answer(true));
    const QList<QByteArray> records = waitForRecords(1);
    QCOMPARE(records.size(), 1);
    // A new visit of the room: everything is new again.
    QCOMPARE(oidsOf(records.first()), (QStringList{"before", "after"}));

    // The counter restarted with the room.
    m_centre->sltRecvMsg(R"({"eventid":"cmdarr","cmdarr":[]})");
    QCOMPARE(m_relay->sent.last().value("localNum").toInt(), 1);
}

// A number announced that the room does not hold (a bogus announcement, or one of a service that
// lost it) must not hide the real numbers that follow.
void TstEventCenter::announcementBeyondTheRoomIsNotFollowed()
{
    m_centre->setNetCanvasOpen(true);
    m_relay->publish(1, message({envelope(RemoteUid, "a")}));
    poll();
    QVERIFY(m_relay->answer(true));
    QCOMPARE(m_centre->currentSequence(), 1);

    emit m_relay->sigIndexUpdate(std::numeric_limits<qint64>::max());
    poll();
    QCOMPARE(m_relay->requests.last(), Range(1, std::numeric_limits<qint64>::max()));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("was announced, but the room holds numbers only up to 1"));
    QVERIFY(m_relay->answer(true));
    QCOMPARE(m_centre->currentSequence(), 1);
    QCOMPARE(m_centre->newestSequence(), 1);

    // Numbers that are no numbers of the service change nothing.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ignored the announcement of number 0"));
    m_centre->slotReceiveUpdateCommand(0);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ignored the announcement of number -5"));
    m_centre->slotReceiveUpdateCommand(-5);

    QStringList expected{"a"};
    for (int seq = 2; seq <= 6; ++seq) {
        const QString oid = QString(QChar('a' + seq - 1));
        m_relay->publish(seq, message({envelope(RemoteUid, oid)}));
        expected.append(oid);
        poll();
        QCOMPARE(m_relay->requests.last(), Range(seq - 1, seq));
        QVERIFY(m_relay->answer(true));
    }
    QCOMPARE(m_centre->currentSequence(), 6);
    QStringList oids;
    // One record per fetch: the bogus number's fetch brought only "a" again, an empty record.
    for (const QByteArray& record : waitForRecords(7))
        oids += oidsOf(record);
    QCOMPARE(oids, expected);
}

// The service was restored from an older store: it hands out numbers again that held other
// batches. A number announced again is checked; when it holds a new batch, the whole room is
// fetched anew as history (which the canvas program draws once), and numbers go on from there.
void TstEventCenter::serviceNumberingAnewIsFollowed()
{
    m_centre->setNetCanvasOpen(true);
    for (int seq = 1; seq <= 3; ++seq)
        m_relay->publish(seq, message({envelope(RemoteUid, QStringLiteral("old%1").arg(seq))}));
    poll();
    QVERIFY(m_relay->answer(true));
    QCOMPARE(m_centre->currentSequence(), 3);
    QCOMPARE(waitForRecords(1).size(), 1);

    // A repeated announcement of a number whose batch is unchanged: checked, nothing more.
    emit m_relay->sigIndexUpdate(3);
    poll();
    QCOMPARE(m_relay->requests.last(), Range(3, 3));
    QVERIFY(m_relay->answer(true));
    QCOMPARE(m_centre->currentSequence(), 3);
    poll();
    QCOMPARE(m_relay->requests.size(), 2);

    // The store went back to number 1: 2 and 3 are handed out again.
    m_relay->roomMessages.remove(3);
    m_relay->publish(2, message({envelope(RemoteUid, "new2")}));
    QCOMPARE(m_centre->newestSequence(), 3);
    poll();
    QCOMPARE(m_relay->requests.last(), Range(2, 2));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("number 2 of the whiteboard service holds a batch it did not hold before"));
    QVERIFY(m_relay->answer(true));
    QTRY_COMPARE(m_relay->requests.last(), Range(0, -1));
    QVERIFY(m_relay->answer(true));
    QTRY_COMPARE(m_centre->currentSequence(), 2);
    m_relay->publish(3, message({envelope(RemoteUid, "new3")}));
    QTRY_VERIFY(m_centre->isRequestAllowed());
    poll();
    QCOMPARE(m_relay->requests.last(), Range(2, 3));
    QVERIFY(m_relay->answer(true));

    // The new batch at once, then the room as history (the canvas skips what its page shows),
    // then the next number; nothing of the old numbers in between (the check of the unchanged
    // number hands on an empty record).
    QList<QByteArray> records = waitForRecords(5);
    QCOMPARE(records.size(), 4);
    QCOMPARE(oidsOf(records.takeFirst()), QStringList());
    QCOMPARE(oidsOf(records.at(0)), QStringList{"new2"});
    QCOMPARE(oidsOf(records.at(1)), (QStringList{"old1", "new2"}));
    QVERIFY(QJsonDocument::fromJson(records.at(1)).object().value("history").toBool());
    QCOMPARE(oidsOf(records.at(2)), QStringList{"new3"});
}

// A canvas program started anew while this classroom's own batches from the one before are not
// stored yet: stored after its history, they still reach its page; batches drawn on the new
// program do not come back to it.
void TstEventCenter::ownBatchesOfTheProgramBeforeReachTheNewOne()
{
    m_centre->setNetCanvasOpen(true);
    const auto send = [this](const QString& oid) {
        const QJsonArray stroke{QJsonObject{{"m_type", "D"}, {"x", 1}, {"y", 2}, {"uid", LocalUid}, {"oid", oid}}};
        m_centre->sltRecvMsg(QString::fromUtf8(QJsonDocument(QJsonObject{{"eventid", "cmdarr"}, {"cmdarr", stroke}}).toJson()));
        return m_relay->sent.last();
    };
    // Drawn on the old program; the service refuses for a while, so they are not stored yet.
    const QJsonObject old1 = send("old1");
    const QJsonObject old2 = send("old2");
    m_centre->requestWholeHistory();
    QCOMPARE(m_relay->requests.last(), Range(0, -1));
    QVERIFY(m_relay->answer(true));
    // Drawn on the new program.
    const QJsonObject fresh = send("new1");
    // The service serves again: all three are stored and announced.
    m_relay->publish(1, message({old1}));
    QTRY_VERIFY(m_centre->isRequestAllowed());
    poll();
    QVERIFY(m_relay->answer(true));
    m_relay->publish(2, message({old2, fresh}));
    QTRY_VERIFY(m_centre->isRequestAllowed());
    poll();
    QVERIFY(m_relay->answer(true));

    QStringList oids;
    KcStrokeSegment reader(KcPaths::runtimeDir());
    QTRY_VERIFY([&] {
        for (const QByteArray& record : reader.takeAll())
            oids += oidsOf(record);
        return oids.size() >= 2;
    }());
    QTest::qWait(200);
    for (const QByteArray& record : reader.takeAll())
        oids += oidsOf(record);
    QCOMPARE(oids, (QStringList{"old1", "old2"}));
}

// Strokes are scaled to the local canvas: before the canvas program told its size nothing is
// fetched (the history waits), so that no stroke lands scaled by nothing.
void TstEventCenter::fetchWaitsForTheCanvasSize()
{
    QCoreApplication::instance()->setProperty("canvasWidth", 0);
    const auto restore = qScopeGuard([] { QCoreApplication::instance()->setProperty("canvasWidth", int(LocalWidth)); });
    m_centre->setNetCanvasOpen(true);
    m_relay->publish(1, message({envelope(RemoteUid, "a")}));
    m_centre->requestWholeHistory();
    poll();
    QVERIFY(m_relay->requests.isEmpty());

    QCoreApplication::instance()->setProperty("canvasWidth", int(LocalWidth));
    poll();
    QCOMPARE(m_relay->requests, (QList<Range>{{0, -1}}));
    QVERIFY(m_relay->answer(true));
    const QList<QByteArray> records = waitForRecords(1);
    QCOMPARE(records.size(), 1);
    QCOMPARE(batchesOf(records.first()).first().toObject().value("widthScale").toDouble(), double(float(LocalWidth / 1000)));
}

// A service that is down is not asked at every poll: each failure doubles the wait before the
// next fetch, and a success ends the waits.
void TstEventCenter::failedFetchesWaitLonger()
{
    using namespace KcEventCenterConstants;
    m_centre->setNetCanvasOpen(true);
    m_relay->publish(1, message({envelope(RemoteUid, "a")}));
    poll();
    QCOMPARE(m_relay->requests.size(), 1);
    QVERIFY(m_relay->answer(false));
    pollAfterFailure();
    QCOMPARE(m_relay->requests.size(), 2);
    QVERIFY(m_relay->answer(false));
    // The second wait is twice the first.
    QTest::qWait(FailedFetchFirstWaitMs + 20);
    poll();
    QCOMPARE(m_relay->requests.size(), 2);
    QTest::qWait(FailedFetchFirstWaitMs + 20);
    poll();
    QCOMPARE(m_relay->requests.size(), 3);
    QVERIFY(m_relay->answer(true));
    QTRY_COMPARE(m_centre->currentSequence(), 1);
    m_relay->publish(2, message({envelope(RemoteUid, "b")}));
    poll();
    QCOMPARE(m_relay->requests.size(), 4);
    QVERIFY(m_relay->answer(true));
    QTRY_COMPARE(m_centre->currentSequence(), 2);
}

QTEST_GUILESS_MAIN(TstEventCenter)
#include "tst_eventcenter.moc"
