/*
 * Checks that the audio test action starts and stops the speaker test and that parameters given
 * once survive a later trigger that does not name them. The trigger goes from the action through
 * the device manager into the local RTC layer, whose call log is read back through RtcTestControl.
 * The log is cleared before each trigger, so a comparison does not see the calls of an earlier
 * one.
 */
#include "ikcaction.h"
#include "kcenginefactory.h"
#include "kcscenarioactionsfactory.h"
#include "rtctestcontrol.h"

#include <QtTest>

using kcrtc::RtcTestControl;

namespace {
const QStringList PlaybackTest{"IAudioDeviceManager::startPlaybackDeviceTest",
                               "IAudioDeviceManager::stopPlaybackDeviceTest"};
} // namespace

// The speaker test through the engine's device manager over the local RTC layer.
class TstAudioTestAction : public QObject
{
    Q_OBJECT

private slots:
    void startThenStopKeepsEveryParameter();
};

void TstAudioTestAction::startThenStopKeepsEveryParameter()
{
    QTemporaryDir dir;
    const QString testFile = dir.filePath("speaker-test.wav");
    QFile sound(testFile);
    QVERIFY(sound.open(QIODevice::WriteOnly) && sound.write("RIFF") == 4);
    sound.close();
    QCoreApplication::instance()->setProperty("appID", "0123456789abcdef0123456789abcdef");
    QObject owner;
    IKcAction* action =
        KcScenarioActionsFactory::getAudioTestAction("ID_TEST", KcEngineFactory::createDeviceManger(nullptr), &owner);
    RtcTestControl::clearCalls();

    action->triggerAction(QJsonObject{{"property", QJsonObject{{"path", testFile}, {"teston", true}, {"volume", 40}}}});
    QCOMPARE(RtcTestControl::calls(PlaybackTest), QStringList{PlaybackTest.at(0) + "(" + testFile + ")"});
    // deviceType was not passed but is held as an empty string, so the action fills in members the
    // trigger leaves out.
    QCOMPARE(action->propertyInfo(),
             (QJsonObject{{"path", testFile}, {"teston", true}, {"deviceType", ""}, {"volume", 40}}));

    RtcTestControl::clearCalls();
    action->triggerAction(QJsonObject{{"property", QJsonObject{{"teston", false}}}});
    QCOMPARE(RtcTestControl::calls(PlaybackTest), QStringList{PlaybackTest.at(1) + "()"});
    // Only teston has changed; the path and the volume of 40 still come from the first trigger.
    QCOMPARE(action->propertyInfo(),
             (QJsonObject{{"path", testFile}, {"teston", false}, {"deviceType", ""}, {"volume", 40}}));
}

int runTstAudioTestAction(int argc, char** argv)
{
    TstAudioTestAction test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_audiotestaction.moc"
