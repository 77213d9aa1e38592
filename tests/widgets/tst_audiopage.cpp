// The audio settings page on the engine over the local RTC layer (two speakers, two microphones)
// and a real settings manager writing its file: what it lists and selects, what it sends to the
// devices and what lands in the file.
#include "devicebench.h"
#include "pageshot.h"

#include <kccombobox.h>
#include <kcsetaudiowgt.h>
#include <kcvolumnrule.h>
#include <rqslider2.h>

#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QtTest>

using kcrtc::RtcDeviceRegistry;
using kcrtc::RtcTestControl;

namespace {

const QStringList kSelections {"IAudioDeviceManager::setPlaybackDevice", "IAudioDeviceManager::setRecordingDevice"};
const QStringList kPlaybackTest {"IAudioDeviceManager::startPlaybackDeviceTest",
                                 "IAudioDeviceManager::stopPlaybackDeviceTest"};

KcComboBox* list(QWidget* page, const QString& scene)
{
    // The two lists share one object name; the speaker list comes first.
    const QList<KcComboBox*> lists = page->findChildren<KcComboBox*>(QStringLiteral("comb"));
    return lists.value(scene == QLatin1String("SPEAKER") ? 0 : 1);
}

int litBars(QWidget* page)
{
    return DeviceBench::meterBars(page->findChild<KcVolumnRule*>(), true);
}

} // namespace

class TestAudioPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_bench.isValid());
        QDir::setSearchPaths(QStringLiteral("audioDir"), {QStringLiteral(KC_BIN_DIR "/Environment/audios")});
        QDir::setSearchPaths(QStringLiteral("imageDir"), {QStringLiteral(KC_BIN_DIR "/Environment/images")});
    }

    void cleanup()
    {
        m_page.reset();
        m_settings.reset();
        m_bench.devices()->getAudioinput()->startTest(false, 0, 0);
        m_bench.devices()->getPlayout()->stopTest();
        m_bench.resetDevices();
    }

    void storedDevicesAreSelectedOnLoad_data()
    {
        QTest::addColumn<QString>("speaker");
        QTest::addColumn<QString>("microphone");
        QTest::addColumn<int>("speakerIndex");
        QTest::addColumn<int>("microphoneIndex");
        QTest::newRow("both stored") << "spk-b" << "mic-b" << 1 << 1;
        QTest::newRow("stored ones gone") << "spk-x" << "mic-x" << 0 << 0;
    }

    // Loading shows the stored choices and sends nothing to the devices.
    void storedDevicesAreSelectedOnLoad()
    {
        QFETCH(QString, speaker);
        QFETCH(QString, microphone);
        QFETCH(int, speakerIndex);
        QFETCH(int, microphoneIndex);
        openPage({{"audioSpeaker", speaker}, {"audioMicrophone", microphone}});
        KcComboBox* speakers = list(m_page.data(), "SPEAKER");
        KcComboBox* microphones = list(m_page.data(), "MICRO");
        QCOMPARE(speakers->count(), 2);
        QCOMPARE(microphones->count(), 2);
        QCOMPARE(speakers->itemText(1), QStringLiteral("Speaker B"));
        QCOMPARE(microphones->itemData(1).toString(), QStringLiteral("mic-b"));
        QCOMPARE(speakers->currentIndex(), speakerIndex);
        QCOMPARE(microphones->currentIndex(), microphoneIndex);
        QCOMPARE(RtcTestControl::calls(kSelections), QStringList());
        QCOMPARE(DeviceBench::storedValue(*m_settings, "audioSpeaker"), speaker);
    }

    void pickSelectsAndStores_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("id");
        QTest::newRow("speaker B") << "SPEAKER" << 1 << "audioSpeaker" << "spk-b";
        QTest::newRow("microphone B") << "MICRO" << 1 << "audioMicrophone" << "mic-b";
        QTest::newRow("microphone A again") << "MICRO" << 0 << "audioMicrophone" << "mic-a";
    }

    void pickSelectsAndStores()
    {
        QFETCH(QString, scene);
        QFETCH(int, index);
        QFETCH(QString, key);
        QFETCH(QString, id);
        openPage({{"audioMicrophone", "mic-a"}});
        KcComboBox* box = list(m_page.data(), scene);
        box->setCurrentIndex(index);
        emit box->activated(index);
        QCOMPARE(DeviceBench::storedValue(*m_settings, key), id);
        if (scene == QLatin1String("MICRO")) {
            QCOMPARE(RtcTestControl::calls(kSelections), QStringList {kSelections.at(1) + "(" + id + ")"});
            QCOMPARE(m_bench.control().currentDevice(RtcDeviceRegistry::Recording), id);
        }
    }

    // Twice starts and stops the test sound with the Environment's file; leaving the tab stops it.
    void testButtonStartsAndStopsTheTestSound()
    {
        openPage();
        auto* button = m_page->findChild<QPushButton*>(QStringLiteral("pushBtn"));
        const QString file = QStringLiteral(KC_BIN_DIR "/Environment/audios/test.mp3");
        QVERIFY(QFileInfo(file).isReadable());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(RtcTestControl::calls(kPlaybackTest), QStringList {kPlaybackTest.at(0) + "(" + file + ")"});
        QVERIFY(m_bench.control().isPlaybackTestRunning());
        QCOMPARE(button->text(), QStringLiteral("ID_AUDIO_STOP"));
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!m_bench.control().isPlaybackTestRunning());
        QCOMPARE(button->text(), QStringLiteral("ID_TEST"));

        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(m_bench.control().isPlaybackTestRunning());
        m_page->stopAudioTest();
        QVERIFY(!m_bench.control().isPlaybackTestRunning());
        QCOMPARE(button->text(), QStringLiteral("ID_TEST"));
    }

    void autoAdjustFollowsTheStoredSwitch_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("stored on") << true;
        QTest::newRow("stored off") << false;
    }

    // Loading starts or stops the measurement; a click flips it and stores the switch.
    void autoAdjustFollowsTheStoredSwitch()
    {
        QFETCH(bool, stored);
        openPage({{"autoAdjustVoice", stored}});
        auto* box = m_page->findChild<QCheckBox*>(QStringLiteral("checkBtn"));
        QCOMPARE(box->isChecked(), stored);
        QCOMPARE(m_bench.control().isRecordingTestRunning(), stored);
        const QStringList measuring = RtcTestControl::calls({"IAudioDeviceManager::startRecordingDeviceTest",
                                                             "IAudioDeviceManager::stopRecordingDeviceTest"});
        QCOMPARE(measuring.value(0), stored ? QStringLiteral("IAudioDeviceManager::startRecordingDeviceTest(200)")
                                            : QStringLiteral("IAudioDeviceManager::stopRecordingDeviceTest()"));
        if (stored) // the first measurement of the process sets the report interval and smoothing
            QCOMPARE(indication(), (QJsonObject {{"interval", 200}, {"smooth", 3}}));

        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        QCOMPARE(m_bench.control().isRecordingTestRunning(), !stored);
        QCOMPARE(DeviceBench::storedValue(*m_settings, "autoAdjustVoice"), stored ? "false" : "true");
    }

    void measuredLevelDrivesTheMicrophone_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("volume");
        QTest::addColumn<int>("lit");
        QTest::newRow("37") << 37 << 37 << 6; // 148 px: the bars starting before it
        QTest::newRow("180") << 180 << 100 << 15; // every bar inside the 398 px meter
    }

    // While measuring, a level sets the slider and the microphone volume (at most 100); the meter
    // shows the level as received.
    void measuredLevelDrivesTheMicrophone()
    {
        QFETCH(int, level);
        QFETCH(int, volume);
        QFETCH(int, lit);
        m_bench.devices()->getAudioinput()->setVolume(5);
        const int startVolume = m_bench.devices()->getAudioinput()->getVolume();
        // Reports of the level start with the measurement: until the new level they keep the
        // volume where it is (the engine keeps the last level set, also from an earlier case).
        m_bench.control().setRecordingLevel(startVolume);
        openPage({{"autoAdjustVoice", true}});
        auto* slider = m_page->findChild<RqSlider2*>(QStringLiteral("slider"));
        QCOMPARE(slider->value(), startVolume);
        m_bench.control().setRecordingLevel(level);
        QTRY_COMPARE(slider->value(), volume);
        QCOMPARE(m_bench.control().deviceVolume(RtcDeviceRegistry::Recording), volume * 255 / 100);
        QTRY_COMPARE(litBars(m_page.data()), lit);
    }

    // A microphone removed while shown gives way to the first remaining one, selected and stored.
    void removedMicrophoneIsReplaced()
    {
        openPage({{"audioSpeaker", "spk-b"}, {"audioMicrophone", "mic-b"}});
        KcComboBox* microphones = list(m_page.data(), "MICRO");
        QCOMPARE(microphones->currentIndex(), 1);
        m_bench.control().setDevices(RtcDeviceRegistry::Recording, {{"mic-a", "Mic A"}}, true);
        QTRY_COMPARE(DeviceBench::storedValue(*m_settings, "audioMicrophone"), QStringLiteral("mic-a"));
        QCOMPARE(microphones->count(), 1);
        QCOMPARE(microphones->currentIndex(), 0);
        QCOMPARE(m_bench.control().currentDevice(RtcDeviceRegistry::Recording), QStringLiteral("mic-a"));
        QCOMPARE(list(m_page.data(), "SPEAKER")->currentIndex(), 1);
        QCOMPARE(DeviceBench::storedValue(*m_settings, "audioSpeaker"), QStringLiteral("spk-b"));
    }

private:
    QJsonObject indication()
    {
        const QJsonValue value = m_bench.control().parameter(QStringLiteral("che.audio.volume_indication"));
        return value.isString() ? QJsonDocument::fromJson(value.toString().toUtf8()).object() : value.toObject();
    }

    void openPage(const QVariantMap& stored = {})
    {
        m_settings = m_bench.freshSettings(stored);
        m_page.reset(new KcSetAudioWgt(nullptr, 1.0));
        m_page->setIKcConfigManager(m_settings.get());
        m_page->setIKcDeviceManger(m_bench.devices());
        m_page->initWidget();
        RtcTestControl::clearCalls();
        m_page->loadAudioConfig();
        m_page->resize(600, 420);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.data()));
    }

    DeviceBench m_bench;
    std::unique_ptr<KcConfigManager> m_settings;
    QScopedPointer<KcSetAudioWgt> m_page;
};

QTEST_MAIN(TestAudioPage)
#include "tst_audiopage.moc"
