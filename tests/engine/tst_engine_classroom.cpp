// The classroom manager end to end over the local RTC engine: a listener classroom from its
// entry to its users' pictures and its leave, the same through a companion device on a real TCP
// peer, the profile gate through the engine, and two classrooms (two processes) in one channel.
#include "kctestroots.h"

#include "fakeandroidlink.h"
#include "framereceiver.h"
#include "recordingeventsink.h"

#include <ikcclassroommanager.h>
#include <ikcengine.h>
#include <ikcuser.h>
#include <kcenginefactory.h>
#include <kcuser.h>
#include <rtctestcontrol.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <thread>

using kcrtc::RtcTestControl;

namespace {

const char kAppId[] = "0123456789abcdef0123456789abcdef";
constexpr int kLocalUid = 20;
constexpr int kTeacherUid = 10;
// Pictures a receiver holds on to while the others flow, fewer than a user's buffers.
constexpr int kKeptPictures = 3;

QString uniqueChannel(const char* prefix)
{
    return QStringLiteral("%1-%2-%3").arg(prefix).arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->bounded(100000));
}

// A listener classroom's course: taught by uid 10, with the local classroom (20) and one more
// member whose r_uid is empty (its e_code 30 is its uid).
QJsonObject listenerCourse(const QString& channel, int teacher = kTeacherUid)
{
    return QJsonObject {
        {"sc_course_number", channel},
        {"uid", QString::number(kLocalUid)},
        {"e_code", QString::number(teacher)},
        {"sc_id", "5"},
        {"c_name", "Teaching room"},
        {"defaultSchoolName", "Teaching school"},
        {"realname", "Teacher"},
        {"mobile", "100"},
        {"member",
         QJsonArray {
             QJsonObject {{"r_uid", QString::number(kLocalUid)}, {"e_code", "x"}, {"defaultSchoolName", "Our school"},
                          {"c_name", "Our room"}, {"realname", "Us"}, {"mobile", "200"}},
             QJsonObject {{"r_uid", ""}, {"e_code", "30"}, {"defaultSchoolName", "Other school"}, {"c_name", "Other"},
                          {"realname", "Them"}, {"mobile", "300"}},
         }},
    };
}

QString eventId(const QJsonObject& message)
{
    return message.value(QStringLiteral("eventid")).toString();
}

} // namespace

class TestEngineClassroom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_roots.isValid());
        QCoreApplication::instance()->setProperty("appID", QString::fromLatin1(kAppId));
        QCoreApplication::instance()->setProperty("uid", QString::number(kLocalUid));
        QCoreApplication::instance()->setProperty("isHD", QStringLiteral("false"));
        m_manager = KcEngineFactory::createClassroomManager(nullptr);
        QVERIFY(m_manager);
        QCOMPARE(KcEngineFactory::createClassroomManager(this), m_manager);
        m_manager->setEventHandler(&m_sink);
        // As the main program's handler does on the local join.
        m_sink.setOnEvent([this](const RecordingEventSink::Event& e) {
            if (e.kind == QLatin1String("dispatch") && eventId(e.message) == QLatin1String("ID_COMMAND_LOCAL_USER_JOIN_ROOM"))
                m_manager->signalOnJoinChannelSuccess();
        });
        m_control.reset(new RtcTestControl(m_manager->getEngine()->getRtcEngine()));
        QVERIFY(m_control->isValid());
    }

    void listenerEntryToPictures()
    {
        const QString channel = uniqueChannel("listener");
        // Receivers that call back into the manager from the signal: the users lock must be free.
        QList<int> joined;
        auto conn = connect(m_manager->getObject(), SIGNAL(signalUserJoined(IKcUser*)), this,
                            SLOT(slotUserJoined(IKcUser*)), Qt::DirectConnection);
        QVERIFY(conn);
        m_joinedUids.clear();

        RtcTestControl::clearCalls();
        m_sink.clear();
        QCOMPARE(m_manager->joinClassRoom(listenerCourse(channel)), 0);
        disconnect(conn);
        const QStringList sdk = RtcTestControl::calls(
            {"setParameters", "setVideoEncoderConfiguration", "joinChannel", "createDataStream", "setClientRole"});
        const QStringList expected {
            QStringLiteral("setParameters({\"rtc.audio.mute_me\":false,\"che.audio.mute_me\":false})"),
            QStringLiteral("setVideoEncoderConfiguration(640, 360, 30, -1, -1, 0)"),
            QStringLiteral("joinChannel(null, %1, null, 20)").arg(channel),
            QStringLiteral("createDataStream(true, true)"),
            QStringLiteral("setClientRole(2)"),
        };
        QCOMPARE(sdk, expected);
        QCOMPARE(m_joinedUids, (QList<int> {kLocalUid, 30, kTeacherUid}));
        QCOMPARE(QCoreApplication::instance()->property("courseid").toString(), channel);
        QCOMPARE(QCoreApplication::instance()->property("defaultClassRoomName").toString(), QStringLiteral("Our room"));
        QCOMPARE(m_manager->getUser(30)->getStatus(), UserStatusLeft);
        QCOMPARE(m_manager->getUser(kTeacherUid)->getRole(), 0);
        QCOMPARE(m_manager->getLocalUser()->getRole(), 1);
        QVERIFY(m_manager->isInClassRoom());

        // The join is reported on the SDK's callback thread.
        QTRY_COMPARE(m_sink.events("dispatch", "ID_COMMAND_LOCAL_USER_JOIN_ROOM").size(), 1);
        const std::thread::id callbackThread = m_sink.events("dispatch", "ID_COMMAND_LOCAL_USER_JOIN_ROOM").first().thread;
        QCOMPARE(callbackThread, m_control->callbackThreadId());
        QVERIFY(callbackThread != std::this_thread::get_id());
        QTRY_VERIFY(QCoreApplication::instance()->property("isJoinChannelSuccess").toBool());

        // The teaching classroom sends full HD at 30 fps from the video thread. The receiver holds
        // on to its first pictures, as a tile holds the one it shows.
        KcUser* teacher = qobject_cast<KcUser*>(m_manager->getUser(kTeacherUid)->getObject());
        QVERIFY(teacher);
        m_receiver.reset(new FrameReceiver);
        m_receiver->expectGeneratedPictures(kTeacherUid);
        m_receiver->keepFirst = kKeptPictures;
        connect(teacher, &KcUser::signalVideoFrame, m_receiver.data(), &FrameReceiver::slotFrame);
        connect(teacher, &KcUser::signlOnRecevieVideoFrame, m_receiver.data(), &FrameReceiver::slotReceiveVideoFrame,
                Qt::QueuedConnection);
        m_control->addRemoteUser(kTeacherUid, 1920, 1080, 30);
        QTRY_VERIFY(!m_sink.events("dispatch", "ID_COMMAND_REMOTE_USER_JOIN_ROOM").isEmpty());
        QCOMPARE(m_sink.events("dispatch", "ID_COMMAND_REMOTE_USER_JOIN_ROOM")
                     .first()
                     .message.value("property")
                     .toObject()
                     .value("uid")
                     .toInt(),
                 kTeacherUid);
        QTRY_VERIFY_WITH_TIMEOUT(m_receiver->held.size() >= 20 && m_receiver->viaPointer.size() >= 20, 20000);

        for (const auto* list : {&m_receiver->held, &m_receiver->viaPointer}) {
            for (int i = 0; i < list->size(); ++i) {
                const FrameReceiver::Picture& p = list->at(i);
                QCOMPARE(p.width, 1920u);
                QCOMPARE(p.height, 1080u);
                QVERIFY(p.onOwnThread);
                QCOMPARE(p.isFirstFrame, i == 0); // once per signal
            }
            verifyWholeAndInOrder(*list);
            if (QTest::currentTestFailed())
                return;
        }
        verifyKeptUnchanged();
    }

    void leaveWhilePicturesAreQueued()
    {
        QPointer<QObject> teacher = m_manager->getUser(kTeacherUid)->getObject();
        m_manager->setInteractiveUid(30);
        // The GUI thread falls behind: pictures queue up holding their buffers, each with the call
        // that emits it through the pointer signal.
        const int before = m_receiver->held.size();
        QThread::msleep(400);

        RtcTestControl::clearCalls();
        m_sink.clear();
        QVERIFY(m_manager->leaveClassRoom() == 0);
        QCOMPARE(RtcTestControl::calls({"setParameters", "setExternalVideoSource", "leaveChannel", "setClientRole"}),
                 (QStringList {QStringLiteral("setParameters({\"che.audio.loopback.recording\":false})"),
                               QStringLiteral("leaveChannel()"), QStringLiteral("setClientRole(1)")}));
        const QList<RecordingEventSink::Event> left = m_sink.events("send", "ID_USER_LEAVED");
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().message.value("property").toObject(), (QJsonObject {{"uid", kLocalUid}}));
        QCOMPARE(left.first().message.value("from").toString(), QStringLiteral("ID_APP_PLEXROOM"));
        QCOMPARE(QCoreApplication::instance()->property("courseid").toString(), QStringLiteral("null"));
        QCOMPARE(QString::fromLatin1(m_manager->getCurrentEngine()->getObject()->metaObject()->className()),
                 QStringLiteral("KcEngine"));
        QCOMPARE(m_manager->getEngine(), m_manager->getCurrentEngine());
        QCOMPARE(m_control->clientRole(), 1);
        QVERIFY(!m_control->isJoined());
        QVERIFY(!m_manager->isInClassRoom());
        QCOMPARE(m_manager->getInteractiveUid(), -1);
        QVERIFY(m_manager->getUser(kTeacherUid)); // users stay until cleared

        // With no picture in delivery, clearing deletes the users at once. It is queued behind the
        // pictures: the pointer signal is emitted for each of them first, and its queued receiver
        // reads them only after the user is gone. They stay whole.
        QCOMPARE(m_manager->getEngine()->unregisterVideoFrameObserver(), 0);
        bool cleared = false;
        bool deletedAtOnce = false;
        int pointerAtClear = -1;
        QMetaObject::invokeMethod(
            this,
            [&] {
                cleared = m_manager->clearUsers() == 0 && m_manager->getUsers().isEmpty();
                deletedAtOnce = teacher.isNull();
                pointerAtClear = m_receiver->viaPointer.size();
            },
            Qt::QueuedConnection);
        QTRY_VERIFY(cleared);
        QVERIFY(deletedAtOnce);
        QTRY_VERIFY(m_receiver->viaPointer.size() > pointerAtClear);
        QVERIFY(m_receiver->held.size() > before);
        verifyWholeAndInOrder(m_receiver->held);
        verifyWholeAndInOrder(m_receiver->viaPointer);
        verifyKeptUnchanged();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(m_manager->getEngine()->registerVideoFrameObserver(), 0);
        m_control->removeRemoteUser(kTeacherUid);
        m_receiver.reset();
    }

    void profileGateThroughTheEngine()
    {
        // Not in a channel and no preview: the SDK reports no size, the gate reopens by itself.
        QCOMPARE(m_manager->setVideoProfile(62), 0);
        QCOMPARE(m_control->encoderConfiguration().height, 1080);
        QVERIFY(m_manager->isHD());
        QCOMPARE(m_manager->setVideoProfile(33), -1);
        QTRY_COMPARE_WITH_TIMEOUT(m_control->encoderConfiguration().height, 360, 15000);
        QVERIFY(!m_manager->isHD());
    }

    void companionDeviceEntryAndLeave()
    {
        QTcpServer device;
        QVERIFY(device.listen(QHostAddress::LocalHost, 0));
        FakeAndroidLink link;
        QVERIFY(link.connectTo(device.serverPort()));
        QVERIFY(device.waitForNewConnection(5000));
        QTcpSocket* peer = device.nextPendingConnection();
        QVERIFY(peer);
        m_manager->setAndroidDevManager(&link);

        const QString channel = uniqueChannel("companion");
        m_sink.clear();
        RtcTestControl::clearCalls();
        QCOMPARE(m_manager->joinClassRoom(listenerCourse(channel)), 0);
        QCOMPARE(QString::fromLatin1(m_manager->getCurrentEngine()->getObject()->metaObject()->className()),
                 QStringLiteral("KcEngineForAndroid"));
        QVERIFY(RtcTestControl::calls({"joinChannel"}).isEmpty()); // the device joins, not our SDK engine
        m_manager->leaveClassRoom();

        QByteArray wire;
        QTRY_VERIFY((wire += peer->readAll()).count('&') >= 6);
        QTest::qWait(200);
        wire += peer->readAll();
        QVERIFY(wire.endsWith('&'));
        QList<QByteArray> texts = wire.split('&');
        texts.removeLast();
        auto command = [](const char* id, const QJsonObject& property = {}) {
            QJsonObject o {{"eventid", id}, {"from", "ID_APP_PLEXROOM"}, {"platform", "windows"}};
            if (!property.isEmpty())
                o.insert("property", property);
            return o;
        };
        const QList<QJsonObject> expected {
            command("ID_COMMAND_MUTE_AUDIO", {{"isLocal", true}, {"isMute", false}}),
            command("ID_COMMAND_SET_VIDEO_PROFILE", {{"videoProfile", 33}}),
            command("ID_COMMAND_SWITCH_VIDEO_SOURCE", {{"type", ""}, {"sourceinfo", ""}}),
            command("ID_COMMAND_JOIN_ROOM", {{"roomid", channel}, {"uid", kLocalUid}}),
            command("ID_COMMAND_SET_ROLE", {{"isBroadcaster", false}}),
            command("ID_COMMAND_EXIT_ROOM"),
        };
        QList<QJsonObject> got;
        for (const QByteArray& text : texts) {
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
            QVERIFY2(error.error == QJsonParseError::NoError, text.constData());
            QCOMPARE(text, doc.toJson(QJsonDocument::Compact)); // compact texts
            got.append(doc.object());
        }
        QCOMPARE(got, expected);
        // The leave message goes to the course's group, not to the device.
        QCOMPARE(m_sink.events("send", "ID_USER_LEAVED").size(), 1);
        QCOMPARE(QString::fromLatin1(m_manager->getCurrentEngine()->getObject()->metaObject()->className()),
                 QStringLiteral("KcEngine"));
        m_manager->setAndroidDevManager(nullptr);
        m_manager->clearUsers();
    }

    void twoClassroomsSeeEachOther()
    {
        const QString channel = uniqueChannel("shared");
        const int speakerUid = 4100;
        QProcess peer;
        peer.setProcessChannelMode(QProcess::SeparateChannels);
        peer.setProgram(QStringLiteral(KC_ENGINE_PEER));
        peer.setArguments({channel, QString::number(speakerUid)});
        QByteArray peerOutput;
        connect(&peer, &QProcess::readyReadStandardOutput, this, [&] { peerOutput += peer.readAllStandardOutput(); });
        peer.start();
        QVERIFY(peer.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(peerOutput.contains("ID_COMMAND_LOCAL_USER_JOIN_ROOM"), 15000);

        m_sink.clear();
        QCOMPARE(m_manager->joinClassRoom(listenerCourse(channel, speakerUid)), 0);
        auto remoteJoined = [this](int uid) {
            for (const auto& e : m_sink.events("dispatch", "ID_COMMAND_REMOTE_USER_JOIN_ROOM")) {
                if (e.message.value("property").toObject().value("uid").toInt() == uid)
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(remoteJoined(speakerUid), 15000);
        const QByteArray seenByPeer = QByteArray("\"eventid\":\"ID_COMMAND_REMOTE_USER_JOIN_ROOM\",\"from\":"
                                                 "\"ID_APP_PLEXROOM\",\"platform\":\"windows\",\"property\":{\"uid\":")
            + QByteArray::number(kLocalUid) + "}";
        QTRY_VERIFY_WITH_TIMEOUT(peerOutput.contains(seenByPeer), 15000);
        QVERIFY(m_control->remoteUsers().contains(kcrtc::UserId(speakerUid)));

        // The speaker classroom drops off without leaving: it is reported as left.
        peer.kill();
        QVERIFY(peer.waitForFinished(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!m_sink.events("dispatch", "ID_USER_LEAVED").isEmpty(), 15000);
        QCOMPARE(m_sink.events("dispatch", "ID_USER_LEAVED").first().message.value("property").toObject(),
                 (QJsonObject {{"uid", speakerUid}}));
        QVERIFY(!m_control->remoteUsers().contains(kcrtc::UserId(speakerUid)));
        m_sink.clear();
        m_manager->leaveClassRoom();
        m_manager->clearUsers();
        // The leave is reported from the callback thread; it must land before the sink goes.
        QTRY_VERIFY(!m_sink.events("dispatch", "ID_COMMAND_LOCAL_USER_LEAVE_ROOM").isEmpty());
    }

    // The second classroom leaves on "quit" and ends cleanly: its sink, which goes with its main
    // function, is out of the engine's reach by then. Its callbacks race its end, so a wrong order
    // shows in most runs but not all: five of them.
    void peerQuits()
    {
        for (int run = 0; run < 5; ++run) {
            QProcess peer;
            peer.setProcessChannelMode(QProcess::SeparateChannels);
            peer.setProgram(QStringLiteral(KC_ENGINE_PEER));
            peer.setArguments({uniqueChannel("quit"), QString::number(4200 + run)});
            QByteArray peerOutput;
            connect(&peer, &QProcess::readyReadStandardOutput, this, [&] { peerOutput += peer.readAllStandardOutput(); });
            peer.start();
            QVERIFY(peer.waitForStarted(5000));
            QTRY_VERIFY_WITH_TIMEOUT(peerOutput.contains("ID_COMMAND_LOCAL_USER_JOIN_ROOM"), 15000);
            peer.write("quit\n");
            QVERIFY(peer.waitForFinished(15000));
            QCOMPARE(peer.exitStatus(), QProcess::NormalExit);
            QVERIFY2(peer.exitCode() == 0, peer.readAllStandardError().constData());
        }
    }

    // Last, as a program's end: when the event loop ends, the SDK's threads stop, before the
    // program takes down the sink and what the callbacks reach.
    void engineStopsWhenTheEventLoopEnds()
    {
        QCOMPARE(m_manager->joinClassRoom(listenerCourse(uniqueChannel("end"))), 0);
        kcrtc::IRtcEngine* rtc = m_manager->getEngine()->getRtcEngine();
        QVERIFY(RtcTestControl::liveEngines().contains(rtc));
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        QCoreApplication::exec();
        QVERIFY(!RtcTestControl::liveEngines().contains(rtc));
        m_control.reset();
    }

    void cleanupTestCase()
    {
        // The engine outlives this test object: it must not call into the sink afterwards.
        m_manager->setEventHandler(nullptr);
    }

public slots:
    void slotUserJoined(IKcUser* user)
    {
        // Reaches back into the manager, as the screens do.
        QVERIFY(m_manager->getUser(unsigned(user->getUid())) == user);
        m_joinedUids.append(user->getUid());
    }

private:
    // Each picture is, byte for byte, the one its sequence number stands for, and the numbers
    // rise strictly: a buffer rewritten while its picture waited in the queue shows up as a
    // repeated or later number, a torn one as a wrong byte.
    void verifyWholeAndInOrder(const QList<FrameReceiver::Picture>& pictures)
    {
        qint64 last = -1;
        for (int i = 0; i < pictures.size(); ++i) {
            const FrameReceiver::Picture& p = pictures.at(i);
            QVERIFY2(p.whole, qPrintable(QStringLiteral("picture %1 (number %2) is torn or changed").arg(i).arg(p.sequence)));
            QVERIFY2(p.sequence > last,
                     qPrintable(QStringLiteral("picture %1 has number %2 after %3").arg(i).arg(p.sequence).arg(last)));
            last = p.sequence;
        }
    }

    // The pictures the receiver holds stay as they arrived, however many follow.
    void verifyKeptUnchanged()
    {
        QCOMPARE(m_receiver->kept.size(), kKeptPictures);
        for (int i = 0; i < kKeptPictures; ++i) {
            const KcFrameRef& frame = m_receiver->kept.at(i);
            QCOMPARE(qint64(kcrtc::RtcTestPicture::sequenceOf(frame.data())), m_receiver->held.at(i).sequence);
            QVERIFY2(m_receiver->isWhole(frame.data(), frame.width(), frame.height()),
                     qPrintable(QStringLiteral("held picture %1 was rewritten").arg(i)));
        }
    }

    KcTestRoots m_roots;
    IKcClassRoomManager* m_manager = nullptr;
    RecordingEventSink m_sink;
    QScopedPointer<RtcTestControl> m_control;
    QScopedPointer<FrameReceiver> m_receiver;
    QList<int> m_joinedUids;
};

QTEST_GUILESS_MAIN(TestEngineClassroom)
#include "tst_engine_classroom.moc"
