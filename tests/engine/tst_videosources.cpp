// Video-source switching over the local RTC engine: the three source managers as one table of
// scenarios (which source runs, with what, the engine calls it makes, the current scenario and
// what goes to the companion device), the source data's lookups, muting with each kind of source
// current, the RTSP source following the network state, and the camera source's start.
#include "kcrtspserver.h"
#include "recordinglink.h"
#include "kctestroots.h"

#include <ikcandroiddevmanager.h>
#include <ikcclassroommanager.h>
#include <ikcdevicecamera.h>
#include <ikcdevicemanger.h>
#include <ikcengine.h>
#include <ikcvideosource.h>
#include <kcenginefactory.h>
#include <kcsourcertsp.h>
#include <kcvideomutemanager.h>
#include <kcvideosourcedata.h>
#include <kcvideosourcemanager1.h>
#include <kcvideosourcemanagerandroid.h>
#include <rtctestcontrol.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <functional>
#include <memory>

using kcrtc::RtcDevice;
using kcrtc::RtcDeviceRegistry;
using kcrtc::RtcTestControl;

namespace {

const char kAppId[] = "0123456789abcdef0123456789abcdef";
const char kDefault[] = "ID_VIDEO_SCENARIO_DEFAULT";
const char kTeacher[] = "ID_VIDEO_SCENARIO_TEACHER";
const char kStudent[] = "ID_VIDEO_SCENARIO_STUDENT";
const char kBooth[] = "ID_VIDEO_SCENARIO_BOOTH";
const char kDesktop[] = "ID_VIDEO_SCENARIO_DESKTOP";
const char kRecorded[] = "ID_VIDEO_SCENARIO_RECORDEDBROADCAST";
// The cameras present: enumeration index 0 and 1.
const QStringList kCameras {"/dev/video0", "/dev/video2"};
constexpr int kMuteWaitMs = 2500; // past the disabled path's 1500 ms

// Engine calls, as the local RTC engine records them.
const char kMute[] = R"(setParameters({"rtc.video.mute_me":true,"che.video.local.send":false}))";
const char kUnmute[] = R"(setParameters({"rtc.video.mute_me":false,"che.video.local.send":true}))";
const char kCaptureOn[] =
    R"(setParameters({"rtc.video.capture":true,"che.video.local.capture":true,"che.video.local.render":true,"che.video.local.send":true}))";
const char kDesktopCapture[] = "startScreenCapture(0, 15, null, 3000000)";
const char kStopCapture[] = "stopScreenCapture()";
const char kPreview[] = "startPreview()";
const char kVideoOn[] = "enableVideo()";
const char kExternal[] = "setExternalVideoSource(2, source)";

QStringList cameraStart(int index, const QString& id)
{
    return {QStringLiteral(R"(setParameters({"che.video.local.camera_index":%1}))").arg(index),
            QStringLiteral("IVideoDeviceManager::setDevice(%1)").arg(id), "setExternalVideoSource(0, null)", kUnmute,
            kPreview, kVideoOn};
}

const QStringList kDesktopStart {kUnmute, kCaptureOn, kDesktopCapture};

QStringList sourceCalls()
{
    return RtcTestControl::calls({"setParameters", "IVideoDeviceManager::setDevice", "setExternalVideoSource",
                                  "startPreview", "stopPreview", "enableVideo", "disableVideo", "startScreenCapture",
                                  "stopScreenCapture"});
}

// One classroom's source data with its three managers, as the classroom manager wires them.
struct Managers
{
    explicit Managers(IKcClassRoomManager* classroom, const QJsonObject& property)
        : data(classroom, nullptr)
    {
        data.setVideoProperty(property);
        for (IKcVideoSourceManager* m : {static_cast<IKcVideoSourceManager*>(&base),
                                         static_cast<IKcVideoSourceManager*>(&mute),
                                         static_cast<IKcVideoSourceManager*>(&android)}) {
            m->setClassRoomManager(classroom);
            m->setVideoSourceData(&data);
            m->setAndroidDevManager(&link);
        }
    }
    // Muting and unmuting as the classroom manager does it.
    void muteOn(bool online = true) { mute.activate(base.deactivate(), online); }
    void muteOff(bool online = true) { base.activate(mute.deactivate(), online); }

    KcVideoSourceData data; // the sources' parent: destroyed after the managers
    KcVideoSourceManager1 base;
    KcVideoMuteManager mute;
    KcVideoSourceManagerAndroid android;
    RecordingLink link;
};

using Step = std::function<void(Managers&)>;

QJsonObject scenario(const QString& id, const QString& rtsp = QString())
{
    return rtsp.isEmpty() ? QJsonObject {{"isRtsp", false}, {"DevID", id}}
                          : QJsonObject {{"isRtsp", true}, {"RtspUrl", rtsp}, {"DevID", id}};
}

} // namespace

Q_DECLARE_METATYPE(Step)

class TestVideoSources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_roots.isValid());
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        QCoreApplication* app = QCoreApplication::instance();
        app->setProperty("appID", QString::fromLatin1(kAppId));
        // A loaded machine may take the RTSP server longer than the default second to prepare.
        app->setProperty("rtspProbeTimeoutMs", 10000);
        app->setProperty("isSpeaker", false);
        m_classroom = KcEngineFactory::createClassroomManager(nullptr);
        QVERIFY(m_classroom);
        m_control.reset(new RtcTestControl(m_classroom->getEngine()->getRtcEngine()));
        QVERIFY(m_control->isValid());
        QList<RtcDevice> cameras;
        for (const QString& id : kCameras)
            cameras.append({id, "Camera " + id.right(1)});
        m_control->setDevices(RtcDeviceRegistry::Video, cameras, false);
        KcEngineFactory::createDeviceManger(nullptr)->getCamera()->refreshDevices();
    }

    // Every manager, every scenario kind: the source that runs and with what, the engine calls
    // of the switch itself, the current scenario and the companion command.
    void managers_data()
    {
        QTest::addColumn<QJsonObject>("property");
        QTest::addColumn<Step>("before");
        QTest::addColumn<Step>("action");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("info");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("command");

        const QString stream = m_server.url("h264");
        QJsonObject scenarios {{kTeacher, scenario("/dev/video2")},
                               {kStudent, scenario("/dev/video0", stream)},
                               {kBooth, scenario("/dev/video2")},
                               {kRecorded, scenario(QString(), "rtsp://127.0.0.1:9/recorded")}};
        const QJsonObject teacherCurrent {{"videoCurCamera", kTeacher}, {"property", scenarios}};
        const QJsonObject studentCurrent {{"videoCurCamera", kStudent}, {"property", scenarios}};
        scenarios[kStudent] = scenario("/dev/video0");
        const QJsonObject camerasOnly {{"videoCurCamera", kTeacher}, {"property", scenarios}};
        const Step nothing = [](Managers&) {};
        auto base = [](const char* s) { return Step([s](Managers& m) { m.base.switchScenario(s); }); };
        auto muted = [](const char* s) { return Step([s](Managers& m) { m.mute.switchScenario(s); }); };
        auto android = [](const char* s) { return Step([s](Managers& m) { m.android.switchScenario(s); }); };
        const QString none;

        // The normal manager: stop the old source, start the new one with the scenario's device.
        QTest::newRow("camera: its id, the start sequence")
            << teacherCurrent << nothing << base(kTeacher) << 0 << "/dev/video2" << cameraStart(1, "/dev/video2")
            << kTeacher << none;
        QTest::newRow("default: the current camera on RTSP")
            << studentCurrent << nothing << base(kDefault) << 1 << stream
            << QStringList {kUnmute, kPreview, kVideoOn, kExternal} << kStudent << none;
        QTest::newRow("camera to camera: the same source again")
            << camerasOnly << base(kTeacher) << base(kStudent) << 0 << "/dev/video0" << cameraStart(0, "/dev/video0")
            << kStudent << none;
        QTest::newRow("booth") << teacherCurrent << nothing << base(kBooth) << 3 << "/dev/video2"
                               << QStringList {kUnmute, kPreview, kVideoOn, kExternal} << kBooth << none;
        QTest::newRow("desktop") << teacherCurrent << nothing << base(kDesktop) << 2 << "" << kDesktopStart << kDesktop
                                 << none;
        QTest::newRow("desktop to camera: the capture stops")
            << teacherCurrent << base(kDesktop) << base(kTeacher) << 0 << "/dev/video2"
            << QStringList {kStopCapture} + cameraStart(1, "/dev/video2") << kTeacher << none;
        QTest::newRow("scenario without a camera: disabled")
            << QJsonObject {{"videoCurCamera", kTeacher}} << nothing << base(kTeacher) << 0 << "" << QStringList()
            << kTeacher << none;
        QTest::newRow("offline activation: RTSP stored, not started")
            << studentCurrent << Step([](Managers& m) {
                   m.base.switchScenario(kStudent);
                   m.base.setNetworkState(false);
               })
            << Step([](Managers& m) { m.base.activate(kTeacher, false); }) << 1 << stream << QStringList() << kTeacher
            << none;

        // Muted: the scenario is kept, sources run disabled; the desktop alone still sends.
        QTest::newRow("mute, camera current") << teacherCurrent << base(kTeacher)
                                              << Step([](Managers& m) { m.muteOn(); }) << 0 << "" << QStringList {kMute}
                                              << kTeacher << none;
        QTest::newRow("mute, RTSP current") << studentCurrent << base(kStudent) << Step([](Managers& m) { m.muteOn(); })
                                            << 1 << "" << QStringList {kMute} << kStudent << none;
        QTest::newRow("mute, booth current") << teacherCurrent << base(kBooth) << Step([](Managers& m) { m.muteOn(); })
                                             << 3 << "" << QStringList {kMute} << kBooth << none;
        QTest::newRow("mute, desktop current: it keeps sending")
            << teacherCurrent << base(kDesktop) << Step([](Managers& m) { m.muteOn(); }) << 2 << "" << QStringList()
            << kDesktop << none;
        QTest::newRow("unmute: the camera again with its id")
            << teacherCurrent << Step([](Managers& m) {
                   m.base.switchScenario(kTeacher);
                   m.muteOn();
               })
            << Step([](Managers& m) { m.muteOff(); }) << 0 << "/dev/video2"
            << QStringList {kUnmute} + cameraStart(1, "/dev/video2") << kTeacher << none;
        QTest::newRow("unmute offline: RTSP not started")
            << studentCurrent << Step([](Managers& m) {
                   m.base.switchScenario(kStudent);
                   m.muteOn(false);
               })
            << Step([](Managers& m) { m.muteOff(false); }) << 1 << "" << QStringList {kUnmute} << kStudent << none;
        QTest::newRow("muted, to the desktop: unmuted and captured")
            << teacherCurrent << Step([](Managers& m) {
                   m.base.switchScenario(kTeacher);
                   m.muteOn();
               })
            << muted(kDesktop) << 2 << "" << QStringList {kUnmute} + kDesktopStart << kDesktop << none;
        QTest::newRow("muted, desktop to a camera: capture stopped, muted again")
            << teacherCurrent << Step([](Managers& m) {
                   m.base.switchScenario(kDesktop);
                   m.muteOn();
               })
            << muted(kTeacher) << 0 << "" << QStringList {kStopCapture, kMute} << kTeacher << none;
        QTest::newRow("muted, default: not replaced")
            << teacherCurrent << nothing << muted(kDefault) << 0 << "" << QStringList {kMute} << kDefault << none;

        // The companion device: a command, no source, the scenario unchanged.
        const QString command = QStringLiteral(
            R"({"eventid":"ID_COMMAND_SWITCH_VIDEO_SOURCE","from":"ID_APP_PLEXROOM","platform":"windows","property":{"sourceinfo":"%1","type":"%2"}})");
        QTest::newRow("companion: booth as the recorded broadcast")
            << teacherCurrent << nothing << android(kBooth) << -1 << "" << QStringList() << kTeacher
            << command.arg("rtsp://127.0.0.1:9/recorded", kRecorded);
        QTest::newRow("companion: desktop as the recorded broadcast")
            << teacherCurrent << nothing << android(kDesktop) << -1 << "" << QStringList() << kTeacher
            << command.arg("rtsp://127.0.0.1:9/recorded", kRecorded);
        QTest::newRow("companion: default, the current camera's address")
            << studentCurrent << nothing << android(kDefault) << -1 << "" << QStringList() << kStudent
            << command.arg(stream, kStudent);
        QTest::newRow("companion: a local camera, no address")
            << teacherCurrent << nothing << android(kTeacher) << -1 << "" << QStringList() << kTeacher
            << command.arg("", kTeacher);
        QTest::newRow("companion: switchSource stores the scenario only")
            << teacherCurrent << nothing << Step([](Managers& m) { m.android.switchSource(kBooth, 3, "/dev/video2"); })
            << -1 << "" << QStringList() << kBooth << none;
    }

    void managers()
    {
        QFETCH(QJsonObject, property);
        QFETCH(Step, before);
        QFETCH(Step, action);
        QFETCH(int, type);
        QFETCH(QString, info);
        QFETCH(QStringList, calls);
        QFETCH(QString, scenario);
        QFETCH(QString, command);
        const bool companion = QByteArray(QTest::currentDataTag()).startsWith("companion");
        const bool muteRow = QByteArray(QTest::currentDataTag()).startsWith("mute");

        Managers m(m_classroom, property);
        before(m);
        IKcVideoSource* previous = m.data.getSource(-1);
        resetEngine();
        action(m);

        IKcVideoSourceManager* current = companion ? static_cast<IKcVideoSourceManager*>(&m.android)
                                         : muteRow ? static_cast<IKcVideoSourceManager*>(&m.mute)
                                                   : static_cast<IKcVideoSourceManager*>(&m.base);
        IKcVideoSource* source = current->getCurrentSource();
        QCOMPARE(source ? source->getType() : -1, type);
        if (source)
            QCOMPARE(source->getSourceInfo(), info);
        if (previous && source && previous->getType() == source->getType())
            QCOMPARE(source, previous); // one object per type, restarted
        QCOMPARE(sourceCalls(), calls);
        QCOMPARE(current->getCurrentScenario(), scenario);
        QCOMPARE(m.link.sent, command.isEmpty() ? QStringList() : QStringList {command});
        if (type == 1)
            QCOMPARE(rtsp(source)->reader()->isRunning(), !info.isEmpty() && !QByteArray(QTest::currentDataTag()).contains("offline"));
    }

    // The source data's lookups: one object per type, other types mean the current source, and
    // the list of scenarios a classroom can choose.
    void sourceData_data()
    {
        QTest::addColumn<QJsonObject>("property");
        QTest::addColumn<QStringList>("list");
        QTest::newRow("empty property") << QJsonObject() << QStringList {kDesktop, ""};
        const QJsonObject all {{kTeacher, scenario("/dev/video0")},
                               {kStudent, scenario(QString(), "rtsp://127.0.0.1:9/s")},
                               {kBooth, scenario("/dev/video2")},
                               {kRecorded, scenario(QString(), "rtsp://127.0.0.1:9/r")}};
        QTest::newRow("all configured, the current camera twice")
            << QJsonObject {{"videoCurCamera", kStudent}, {"property", all}}
            << QStringList {kDesktop, kStudent, kTeacher, kStudent, kBooth, kRecorded};
        QTest::newRow("RTSP teacher without an address, camera id kept")
            << QJsonObject {{"videoCurCamera", kTeacher},
                            {"property", QJsonObject {{kTeacher, QJsonObject {{"isRtsp", true}, {"RtspUrl", ""}, {"DevID", "/dev/video0"}}},
                                                      {kBooth, scenario("")}}}}
            << QStringList {kDesktop, kTeacher};
    }

    void sourceData()
    {
        QFETCH(QJsonObject, property);
        QFETCH(QStringList, list);
        KcVideoSourceData data(m_classroom, nullptr);
        data.setVideoProperty(property);
        QCOMPARE(data.getScenarioList(), list);
        QCOMPARE(data.getScenarioProperty("ID_VIDEO_SCENARIO_NONE"), QJsonObject());
        QVERIFY(!data.getSource(-1));
        IKcVideoSource* camera = data.getSource(0);
        QCOMPARE(data.getSource(0), camera);
        QVERIFY(!data.getSource(7)); // the current source: none yet, and nothing made
        QCOMPARE(data.getObject()->children().size(), 1);
        data.setCurrentSource(camera);
        QCOMPARE(data.getSource(-1), camera);
        QCOMPARE(data.getSource(7), camera);
    }

    // The RTSP source follows the network state through the normal manager; a state that does
    // not change does nothing; the muted manager ignores it.
    void networkState()
    {
        Managers m(m_classroom, {{"videoCurCamera", kStudent},
                                 {"property", QJsonObject {{kStudent, scenario(QString(), m_server.url("h264"))}}}});
        m.base.switchScenario(kStudent);
        KcSourceRTSP* source = rtsp(m.base.getCurrentSource());
        QVERIFY(source->reader()->isRunning());
        m.base.setNetworkState(false);
        QVERIFY(!source->reader()->isRunning());
        m.base.setNetworkState(false);
        QVERIFY(!source->reader()->isRunning());
        m.base.setNetworkState(true);
        QVERIFY(source->reader()->isRunning());
        resetEngine();
        m.base.setNetworkState(true);
        QCOMPARE(sourceCalls(), QStringList());
        m.mute.setNetworkState(false);
        QVERIFY(source->reader()->isRunning());
    }

    // A camera scenario without a camera: no picture at once, the local video muted 1500 ms later,
    // and a start in between cancels the pending mute.
    void cameraWithoutIdMutesLater()
    {
        Managers m(m_classroom, {{"videoCurCamera", kTeacher}});
        resetEngine();
        m.base.switchScenario(kTeacher);
        QVERIFY(!QCoreApplication::instance()->property("videoSourceEnable").toBool());
        QTest::qWait(1000);
        QVERIFY(!sourceCalls().contains(kMute));
        QTRY_VERIFY_WITH_TIMEOUT(sourceCalls().contains(kMute), kMuteWaitMs);

        resetEngine();
        m.base.switchScenario(kTeacher);
        m.base.switchSource(kTeacher, 0, "/dev/video0");
        QVERIFY(QCoreApplication::instance()->property("videoSourceEnable").toBool());
        QTest::qWait(kMuteWaitMs);
        QVERIFY(!sourceCalls().contains(kMute));
    }

    void cleanupTestCase()
    {
        m_server.stop();
    }

private:
    static KcSourceRTSP* rtsp(IKcVideoSource* source)
    {
        return source ? qobject_cast<KcSourceRTSP*>(source->getObject()) : nullptr;
    }

    // Preview, video and capture off, so that each case shows the calls of its own switch.
    void resetEngine()
    {
        IKcEngine* engine = m_classroom->getCurrentEngine();
        engine->stopPreview();
        engine->enableVideo(false);
        engine->stopScreenCapture();
        engine->setLocalVideoCapture(false);
        RtcTestControl::clearCalls();
    }

    KcTestRoots m_roots;
    KcRtspServer m_server;
    IKcClassRoomManager* m_classroom = nullptr;
    QScopedPointer<RtcTestControl> m_control;
};

QTEST_MAIN(TestVideoSources)
#include "tst_videosources.moc"
