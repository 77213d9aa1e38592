// The device objects over the local RTC engine: volume scaling, the two device tests and how
// stopping one restarts the other, the volume relay, device-change relay, and the camera list.
#include <ikcclassroommanager.h>
#include <ikcdevicecamera.h>
#include <ikcengine.h>
#include <kcaudioinput.h>
#include <kcdevicemanger.h>
#include <kcenginefactory.h>
#include <kcplayout.h>
#include <rtctestcontrol.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <thread>

using kcrtc::RtcDevice;
using kcrtc::RtcDeviceRegistry;
using kcrtc::RtcTestControl;

namespace {

const char kAppId[] = "0123456789abcdef0123456789abcdef";

// Gives the newest recorded call of that name as text with its arguments, or an empty string when
// none was recorded since the last clearCalls().
QString lastCall(const QString& name)
{
    const QStringList calls = RtcTestControl::calls(QStringList {name});
    return calls.isEmpty() ? QString() : calls.last();
}

} // namespace

// All tests share one manager and its RTC engine, while init() replaces m_devices before each test
// function and each data row. Device lists, volumes and encoder settings made through m_control
// therefore outlive a test, so a test that needs a certain list sets it itself or puts the shared
// one back. The camera tests take their camera from the factory's device manager, not from
// m_devices.
class TestDevices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::instance()->setProperty("appID", QString::fromLatin1(kAppId));
        m_manager = KcEngineFactory::createClassroomManager(nullptr);
        QVERIFY(m_manager);
        // The control wraps the very engine the manager uses, so what the device objects set can
        // be read back from the SDK's side.
        m_control.reset(new RtcTestControl(m_manager->getEngine()->getRtcEngine()));
        QVERIFY(m_control->isValid());
        // A QTemporaryFile has no name until it is opened, and the speaker tests pass fileName().
        QVERIFY(m_sound.open());
        m_sound.write("RIFF");
        // The file stays open for the whole run, so the buffered bytes must be pushed out for a
        // reader that opens it by name.
        m_sound.flush();
        m_control->setDevices(RtcDeviceRegistry::Playback, {{"spk-a", "Speaker A"}}, false);
        // getDevicePastTheEnd() counts on exactly one recording device.
        m_control->setDevices(RtcDeviceRegistry::Recording, {{"mic-a", "Mic A"}}, false);
    }

    void init()
    {
        // The new object is built before reset() deletes the old one. Clearing the log after that
        // drops the calls of both, so each test sees only its own.
        m_devices.reset(new KcDeviceManger);
        RtcTestControl::clearCalls();
    }

    // Must run first: the indication parameter is set once per process.
    void indicationKeepsTheFirstInterval()
    {
        IKcDeviceAudioinput* microphone = m_devices->getAudioinput();
        microphone->startTest(true, 200, 3);
        // The second interval differs on purpose: the parameter must still read 200, while the
        // device test itself is started with 500.
        microphone->startTest(true, 500, 3);
        const QJsonValue indication = m_control->parameter(QStringLiteral("che.audio.volume_indication"));
        const QJsonObject expected {{"interval", 200}, {"smooth", 3}};
        // The parameter may come back as a JSON object or as a string holding one; both are
        // brought to an object before comparing.
        QCOMPARE(indication.isString() ? QJsonDocument::fromJson(indication.toString().toUtf8()).object() : indication.toObject(),
                 expected);
        QCOMPARE(lastCall(QStringLiteral("IAudioDeviceManager::startRecordingDeviceTest")),
                 QStringLiteral("IAudioDeviceManager::startRecordingDeviceTest(500)"));
        microphone->startTest(false, 0, 0);
    }

    // Volumes of 0 to 100 map to 0 to 255 and fractions are cut both ways, so a value can come
    // back smaller. 50 gives 127.5, stored as 127, which reads back as 49.8, so 49; 1 gives 2.55,
    // stored as 2, which reads back as 0.
    void volumeScaling_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("volume");
        QTest::addColumn<int>("sdk");
        QTest::addColumn<int>("readBack");
        // The kind travels as an int, so the column needs no metatype for the enum;
        // volumeScaling() casts it back.
        for (int kind : {int(RtcDeviceRegistry::Recording), int(RtcDeviceRegistry::Playback)}) {
            const QByteArray name = kind == RtcDeviceRegistry::Recording ? "microphone " : "speaker ";
            QTest::newRow(name + "100") << kind << 100 << 255 << 100;
            QTest::newRow(name + "1") << kind << 1 << 2 << 0;
            QTest::newRow(name + "50") << kind << 50 << 127 << 49;
        }
    }

    void volumeScaling()
    {
        QFETCH(int, kind);
        QFETCH(int, volume);
        QFETCH(int, sdk);
        QFETCH(int, readBack);
        const auto registryKind = RtcDeviceRegistry::Kind(kind);
        if (registryKind == RtcDeviceRegistry::Recording) {
            QVERIFY(m_devices->getAudioinput()->setVolume(volume));
            QCOMPARE(m_control->deviceVolume(registryKind), sdk);
            QCOMPARE(m_devices->getAudioinput()->getVolume(), readBack);
        } else {
            QVERIFY(m_devices->getPlayout()->setVolume(volume));
            QCOMPARE(m_control->deviceVolume(registryKind), sdk);
            QCOMPARE(m_devices->getPlayout()->getVolume(), readBack);
        }
    }

    void stoppingOneTestRestartsTheOther_data()
    {
        QTest::addColumn<bool>("stopSpeaker");
        QTest::newRow("speaker stops") << true;
        QTest::newRow("microphone stops") << false;
    }

    void stoppingOneTestRestartsTheOther()
    {
        QFETCH(bool, stopSpeaker);
        IKcDeviceAudioinput* microphone = m_devices->getAudioinput();
        IKcDevicePlayout* speaker = m_devices->getPlayout();
        // With no test started yet there is nothing to restart, and both objects answer -1.
        QCOMPARE(microphone->restartTest(), -1);
        QCOMPARE(speaker->restartTest(), -1);
        microphone->startTest(true, 300, 3);
        speaker->startTest(m_sound.fileName(), true);
        // Both starts are dropped from the log, so the single start call counted below can only be
        // the restart caused by the other test's stop.
        RtcTestControl::clearCalls();
        if (stopSpeaker) {
            speaker->startTest(QString(), false);
            QVERIFY(m_control->isRecordingTestRunning());
            QCOMPARE(RtcTestControl::calls(QStringList {"IAudioDeviceManager::startRecordingDeviceTest"}).size(), 1);
        } else {
            microphone->startTest(false, 0, 0);
            QVERIFY(m_control->isPlaybackTestRunning());
            QCOMPARE(RtcTestControl::calls(QStringList {"IAudioDeviceManager::startPlaybackDeviceTest"}).size(), 1);
        }
        // The speaker goes first because stopping it may restart the microphone test; the
        // microphone's stop then finds no speaker test to restart.
        speaker->stopTest();
        microphone->startTest(false, 0, 0);
    }

    // The volume is passed on only while the microphone test runs and no speaker test does; a
    // speaker object that is merely idle does not hold it back.
    void volumeRelay_data()
    {
        QTest::addColumn<bool>("microphoneTesting");
        QTest::addColumn<int>("speaker"); // 0: no object, 1: idle, 2: testing
        QTest::addColumn<bool>("emitted");
        QTest::newRow("microphone test, no speaker object") << true << 0 << true;
        QTest::newRow("microphone test, speaker idle") << true << 1 << true;
        QTest::newRow("both tests") << true << 2 << false;
        QTest::newRow("speaker test only") << false << 2 << false;
        QTest::newRow("no test") << false << 1 << false;
    }

    void volumeRelay()
    {
        QFETCH(bool, microphoneTesting);
        QFETCH(int, speaker);
        QFETCH(bool, emitted);
        m_devices->getAudioinput()->startTest(microphoneTesting, 300, 3);
        // For 0 the speaker is not even asked for, which keeps the case without a speaker object
        // apart from the idle one.
        if (speaker > 0)
            m_devices->getPlayout()->startTest(m_sound.fileName(), speaker == 2);
        QSignalSpy volume(m_devices.data(), &KcDeviceManger::signalVolume);
        m_devices->notifyVolume(180);
        // The count is read without running the event loop, so the relay has to emit within
        // notifyVolume() itself.
        QCOMPARE(volume.size(), emitted ? 1 : 0);
        if (emitted)
            QCOMPARE(volume.first().first().toInt(), 180);
        m_devices->getAudioinput()->startTest(false, 0, 0);
        if (speaker > 0)
            m_devices->getPlayout()->stopTest();
    }

    void audioDeviceChangeReachesTheGuiThread_data()
    {
        QTest::addColumn<bool>("withSpeaker");
        QTest::newRow("speaker object") << true;
        QTest::newRow("no speaker object") << false;
    }

    void audioDeviceChangeReachesTheGuiThread()
    {
        QFETCH(bool, withSpeaker);
        m_control->setDevices(RtcDeviceRegistry::Playback, {{"spk-a", "Speaker A"}}, false);
        // The speaker object is fetched while the list still holds spk-a. The list then changes
        // under it, so finding spk-b at the end proves that it enumerated again.
        IKcDevicePlayout* speaker = withSpeaker ? m_devices->getPlayout() : nullptr;
        m_control->setDevices(RtcDeviceRegistry::Playback, {{"spk-b", "Speaker B"}}, false);
        RtcTestControl::clearCalls();
        QList<QThread*> threads;
        QSignalSpy changed(m_devices.data(), &KcDeviceManger::signalOnAudioDeviceStateChanged);
        // A direct connection runs the lambda on the emitting thread, so the list shows where the
        // signal is emitted, not where a receiver lives.
        connect(m_devices.data(), &KcDeviceManger::signalOnAudioDeviceStateChanged, this,
                [&threads] { threads << QThread::currentThread(); }, Qt::DirectConnection);
        std::thread sdk([this] {
            m_devices->notifyAudioDeviceStateChanged(QStringLiteral("spk-a"), 1, 8);
            m_devices->notifyAudioDeviceStateChanged(QStringLiteral("spk-b"), 1, 1);
        });
        sdk.join();
        // The notifications came from another thread, so the event loop must run before the
        // signals show up here.
        QTRY_COMPARE(changed.size(), 2);
        QCOMPARE(changed.at(0), (QVariantList {"spk-a", 1, 8}));
        QCOMPARE(changed.at(1), (QVariantList {"spk-b", 1, 1}));
        QCOMPARE(threads, (QList<QThread*> {QThread::currentThread(), QThread::currentThread()}));
        const int enumerations = RtcTestControl::calls(QStringList {"IAudioDeviceManager::enumeratePlaybackDevices"}).size();
        // One enumeration for each of the two notifications, and none when no speaker object
        // exists to refresh.
        QCOMPARE(enumerations, withSpeaker ? 2 : 0);
        if (withSpeaker) {
            QString name, id;
            QVERIFY(speaker->getDevice(0, name, id));
            QCOMPARE(id, QStringLiteral("spk-b"));
        }
        // Puts back the playback list of initTestCase() for the tests that follow.
        m_control->setDevices(RtcDeviceRegistry::Playback, {{"spk-a", "Speaker A"}}, false);
    }

    void getDevicePastTheEnd()
    {
        IKcDeviceAudioinput* microphone = m_devices->getAudioinput();
        QCOMPARE(microphone->getDeviceCount(), 1);
        QString name = QStringLiteral("kept"), id = QStringLiteral("kept");
        // With one device the only valid index is 0. Index 1 must fail and leave both output
        // strings as they were.
        QVERIFY(!microphone->getDevice(1, name, id));
        QCOMPARE(name, QStringLiteral("kept"));
        QCOMPARE(id, QStringLiteral("kept"));
    }

    void cameraMapKeepsStaleIds()
    {
        m_control->setDevices(RtcDeviceRegistry::Video, {{"/dev/video2", "Cam B"}, {"/dev/video0", "Cam A"}}, false);
        IKcDeviceCamera* camera = KcEngineFactory::createDeviceManger(nullptr)->getCamera();
        QCOMPARE(camera->refreshDevices(), 2);
        QMap<QString, int> map {{"/dev/video9", 7}, {"/dev/video0", 5}};
        QCOMPARE(camera->getDeviceMap(map), 0);
        // Present cameras are added or overwritten with their list position: video2 gets 0 and
        // video0 changes from 5 to 1. The absent video9 keeps its 7, so an entry in the map does
        // not prove that the camera is there.
        QCOMPARE(map, (QMap<QString, int> {{"/dev/video9", 7}, {"/dev/video2", 0}, {"/dev/video0", 1}}));
    }

    void cameraIndexOfAnAbsentId()
    {
        m_control->setDevices(RtcDeviceRegistry::Video, {{"/dev/video2", "Cam B"}, {"/dev/video0", "Cam A"}}, false);
        IKcDeviceCamera* camera = KcEngineFactory::createDeviceManger(nullptr)->getCamera();
        camera->refreshDevices();
        QString name;
        int index = 42;
        QCOMPARE(camera->getDeviceIndex(QStringLiteral("/dev/video0"), name, index), 0);
        QCOMPARE(index, 1);
        index = 42;
        // An absent id also returns 0. Only the untouched outputs tell the difference, so a caller
        // must preset the index to a value it can recognise; here 42 stays, and the name is still
        // that of the previous lookup.
        QCOMPARE(camera->getDeviceIndex(QStringLiteral("/dev/video7"), name, index), 0);
        QCOMPARE(index, 42);
        QCOMPARE(name, QStringLiteral("Cam A"));
    }

    void refreshWithNoCameraRestartsVideo()
    {
        IKcDeviceCamera* camera = KcEngineFactory::createDeviceManger(nullptr)->getCamera();
        m_control->setDevices(RtcDeviceRegistry::Video, {}, false);
        RtcTestControl::clearCalls();
        QCOMPARE(camera->refreshDevices(), 0);
        // The order matters as well as the calls: video is switched off and then on, so it ends
        // enabled even with no camera.
        QCOMPARE(RtcTestControl::calls(QStringList {"enableVideo", "disableVideo"}),
                 (QStringList {"disableVideo()", "enableVideo()"}));
        QVERIFY(m_control->isVideoEnabled());
    }

    void hdChoosesTheProfile_data()
    {
        QTest::addColumn<bool>("hd");
        QTest::addColumn<int>("height");
        QTest::newRow("hd") << true << 1080;
        QTest::newRow("standard") << false << 720;
    }

    // The rows share one encoder, so the standard row starts from the 1080 lines the hd row left
    // and has to bring them down to 720.
    void hdChoosesTheProfile()
    {
        QFETCH(bool, hd);
        QFETCH(int, height);
        IKcDeviceCamera* camera = KcEngineFactory::createDeviceManger(nullptr)->getCamera();
        camera->setHD(hd);
        // A change close after the previous one waits for the encoder to settle.
        QTRY_COMPARE_WITH_TIMEOUT(m_control->encoderConfiguration().height, height, 10000);
    }

private:
    // Comes from the factory and is not deleted here.
    IKcClassRoomManager* m_manager = nullptr;
    QScopedPointer<RtcTestControl> m_control;
    QScopedPointer<KcDeviceManger> m_devices;
    QTemporaryFile m_sound;
};

QTEST_MAIN(TestDevices)
#include "tst_devices.moc"
