// The device-adjust panel, its volume slider and the level meter on the engine over the local
// RTC layer, with a real settings manager writing its file.
#include "devicebench.h"
#include "pageshot.h"

#include <kcadjustwidget.h>
#include <kcvolumnrule.h>
#include <rqslider2.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using kcrtc::RtcTestControl;

namespace {

// The order matters: the slider and mute tests build their expected strings from index 0, the mute
// call, and index 1, the volume call.
const QStringList kPlaybackCalls {"IAudioDeviceManager::setPlaybackDeviceMute",
                                  "IAudioDeviceManager::setPlaybackDeviceVolume"};
const QStringList kProfileCalls {"setVideoEncoderConfiguration"};

// Finds a button by its "ID" property, not its object name, and returns the first match. The
// result is null when no button carries the id, and the tests use it without a check.
QPushButton* control(QWidget* panel, const char* id)
{
    for (QPushButton* button : panel->findChildren<QPushButton*>()) {
        if (button->property("ID").toString() == QLatin1String(id))
            return button;
    }
    return nullptr;
}

QCheckBox* qualityBox(QWidget* panel, const char* id)
{
    for (QCheckBox* box : panel->findChildren<QCheckBox*>()) {
        if (box->property("ID").toString() == QLatin1String(id))
            return box;
    }
    return nullptr;
}

} // namespace

// A test starts with fresh settings from init(), opens a panel through openPanel() and acts on it
// with mouse events or slider values. The outcome is read from the calls recorded by the RTC
// layer, the application's properties, the settings file and the look of the controls. The
// recorded calls are shared, so they are cleared just before the action under test; otherwise
// calls made while the panel opened would be counted. The slider and meter tests at the end need
// no panel.
class TestAdjustPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_bench.isValid());
        QDir::setSearchPaths(QStringLiteral("imageDir"), {QStringLiteral(KC_BIN_DIR "/Environment/images")});
    }

    void init()
    {
        m_settings = m_bench.freshSettings();
        qApp->setProperty("VisualizerRunning", false);
        // Removes the property, so the booth row of cameraSwitch() can prove that a press leaves
        // it unset.
        qApp->setProperty("isLocalVideoMute", QVariant());
    }

    void cleanup()
    {
        // The panel goes first because it was given a plain pointer to the settings manager that
        // m_settings owns.
        m_panel.reset();
        m_settings.reset();
    }

    void sizes_data()
    {
        QTest::addColumn<bool>("speaker");
        QTest::addColumn<bool>("quality");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSize>("size");
        QTest::newRow("speaker") << true << true << 1.0 << QSize(400, 341);
        QTest::newRow("listener") << false << true << 1.0 << QSize(400, 179);
        QTest::newRow("quality hidden") << true << false << 1.0 << QSize(400, 251);
        // The heights differ by row: without the switches 341 - 179 = 162 less, without the
        // quality row 341 - 251 = 90 less. Scaling cuts off the fraction: 341 * 0.8 = 272.8 gives
        // 272.
        QTest::newRow("speaker at 0.8") << true << true << 0.8 << QSize(320, 272);
    }

    // The switches exist for a speaker only; the quality row follows setUserType, and hiding it
    // puts the camera back to standard definition.
    void sizes()
    {
        QFETCH(bool, speaker);
        QFETCH(bool, quality);
        QFETCH(double, scale);
        QFETCH(QSize, size);
        // Cleared before the panel opens, unlike in the other tests, because the profile change
        // looked for at the end is caused by setUserType(false) inside openPanel().
        RtcTestControl::clearCalls();
        openPanel(speaker, quality, scale);
        QCOMPARE(m_panel->size(), size);
        QCOMPARE(control(m_panel.data(), "ID_CLOSE_CAMERA")->isVisible(), speaker);
        QCOMPARE(control(m_panel.data(), "ID_CLOSE_SPEAKER")->isVisible(), speaker);
        QCOMPARE(control(m_panel.data(), "ID_VIDEO_SDBtn")->isVisible(), quality);
        QCOMPARE(qualityBox(m_panel.data(), "ID_VIDEO_HD")->isVisible(), quality);
        // The conversion truncates: at 0.8 the side is 24 * 0.8 = 19.2, so 19.
        QCOMPARE(control(m_panel.data(), "ID_MUTE")->size(), QSize(int(24 * scale), int(24 * scale)));
        if (!quality)
            QTRY_VERIFY_WITH_TIMEOUT(RtcTestControl::calls(kProfileCalls).join(' ').contains("(1280, 720"), 10000);
    }

    void cameraSwitch_data()
    {
        QTest::addColumn<bool>("boothRunning");
        QTest::newRow("booth camera in use") << true;
        QTest::newRow("camera") << false;
    }

    // With the booth camera in use a press only asks for the notice; otherwise it mutes and
    // unmutes the local video.
    void cameraSwitch()
    {
        QFETCH(bool, boothRunning);
        qApp->setProperty("VisualizerRunning", boothRunning);
        m_bench.startCamera(m_settings.get());
        openPanel(true, true);
        QPushButton* camera = control(m_panel.data(), "ID_CLOSE_CAMERA");
        // The button's picture is set through its style sheet, so the text kept here serves as the
        // "open" look for later comparisons.
        const QString openLook = camera->styleSheet();
        QSignalSpy toast(m_panel.data(), &KcAdjustWidget::showToast);
        RtcTestControl::clearCalls();
        QTest::mouseClick(camera, Qt::LeftButton);
        if (boothRunning) {
            QCOMPARE(toast.size(), 1);
            QCOMPARE(camera->styleSheet(), openLook);
            QCOMPARE(qApp->property("isLocalVideoMute"), QVariant());
            // Asked without a filter, so a call of any kind recorded after the press would fail
            // the row.
            QCOMPARE(RtcTestControl::calls(), QStringList());
            return;
        }
        QCOMPARE(toast.size(), 0);
        QCOMPARE(qApp->property("isLocalVideoMute"), QVariant(true));
        QVERIFY(camera->styleSheet().contains("ID_VIDEO_CLOSE.png"));
        // The property alone would not show that the engine was told; this reads the parameter
        // that the engine received.
        QCOMPARE(m_bench.control().parameter("rtc.video.mute_me"), QJsonValue(true));
        QTest::mouseClick(camera, Qt::LeftButton);
        QCOMPARE(qApp->property("isLocalVideoMute"), QVariant(false));
        QCOMPARE(camera->styleSheet(), openLook);
        QCOMPARE(m_bench.control().parameter("rtc.video.mute_me"), QJsonValue(false));
    }

    // Sliding to 0 mutes playback and shows the closed speaker; sliding up unmutes.
    void sliderToZeroMutesPlayback()
    {
        openPanel(false, true);
        auto* slider = m_panel->findChild<RqSlider2*>(QStringLiteral("slider"));
        QPushButton* mute = control(m_panel.data(), "ID_MUTE");
        RtcTestControl::clearCalls();
        slider->setValue(0);
        // The whole list is compared, so the order counts as well: the mute call comes before the
        // volume call, and nothing is sent twice.
        QCOMPARE(RtcTestControl::calls(kPlaybackCalls),
                 (QStringList {kPlaybackCalls.at(0) + "(true)", kPlaybackCalls.at(1) + "(0)"}));
        QVERIFY(mute->styleSheet().contains("ID_VOICE_CLOSE.png"));
        RtcTestControl::clearCalls();
        slider->setValue(60);
        // The slider counts to 100 and the device to 255: 60 * 255 / 100 = 153.
        QCOMPARE(RtcTestControl::calls(kPlaybackCalls),
                 (QStringList {kPlaybackCalls.at(0) + "(false)", kPlaybackCalls.at(1) + "(153)"}));
        QVERIFY(mute->styleSheet().contains("ID_VOICE_OPEN.png"));
    }

    // The mute button toggles its own flag: at volume 0 (muted by the slider) it unmutes.
    void muteButtonAtZeroUnmutes()
    {
        openPanel(false, true);
        auto* slider = m_panel->findChild<RqSlider2*>(QStringLiteral("slider"));
        slider->setValue(0);
        RtcTestControl::clearCalls();
        QTest::mouseClick(control(m_panel.data(), "ID_MUTE"), Qt::LeftButton);
        // Exactly one call: the button sends no volume, so playback is unmuted while the slider
        // stays at 0.
        QCOMPARE(RtcTestControl::calls(kPlaybackCalls), QStringList {kPlaybackCalls.at(0) + "(false)"});
        QCOMPARE(slider->value(), 0);
        QVERIFY(control(m_panel.data(), "ID_MUTE")->styleSheet().contains("ID_VOICE_OPEN.png"));
    }

    void quality_data()
    {
        QTest::addColumn<bool>("speaker");
        QTest::addColumn<bool>("hd");
        // The start of the profile call's argument list, matched as part of the text. Empty means
        // that no profile call may come.
        QTest::addColumn<QString>("profileSize");
        // Listeners first: a profile a speaker row asks for may still be on its way. The engine
        // skips a profile it already has, so the speaker rows change it each time.
        QTest::newRow("listener SD") << false << false << QString();
        QTest::newRow("listener HD") << false << true << QString();
        QTest::newRow("speaker HD") << true << true << "(1920, 1080";
        QTest::newRow("speaker SD") << true << false << "(1280, 720";
    }

    // A choice is stored in the file and the property; a speaker's camera also changes profile.
    void quality()
    {
        QFETCH(bool, speaker);
        QFETCH(bool, hd);
        QFETCH(QString, profileSize);
        // Starts from the opposite choice, so the click has something to change. It must be set
        // before the panel opens, since the box checked at that point is verified below.
        qApp->setProperty("isHD", hd ? "false" : "true");
        openPanel(speaker, true);
        QCheckBox* chosen = qualityBox(m_panel.data(), hd ? "ID_VIDEO_HD" : "ID_VIDEO_SD");
        QCheckBox* other = qualityBox(m_panel.data(), hd ? "ID_VIDEO_SD" : "ID_VIDEO_HD");
        QVERIFY(other->isChecked());
        RtcTestControl::clearCalls();
        // A check box reacts only on its indicator and label, so the click goes near the left
        // edge; the centre of a wide box could miss both.
        QTest::mouseClick(chosen, Qt::LeftButton, {}, QPoint(5, chosen->height() / 2));
        QVERIFY(chosen->isChecked());
        QVERIFY(!other->isChecked());
        const QString text = hd ? "true" : "false";
        QCOMPARE(DeviceBench::storedValue(*m_settings, "isHD"), text);
        QCOMPARE(qApp->property("isHD").toString(), text);
        if (profileSize.isEmpty()) {
            // An absent call cannot be waited for, so a late profile change gets 200 ms to appear.
            QTest::qWait(200);
            QCOMPARE(RtcTestControl::calls(kProfileCalls), QStringList());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(RtcTestControl::calls(kProfileCalls).join(' ').contains(profileSize), 10000);
        }
    }

    // Losing activation hides the panel. The window system's activation is not reliable on a
    // bare X server, so the panel gets the event it would send.
    void deactivationHides()
    {
        openPanel(true, true);
        QVERIFY(m_panel->isVisible());
        QEvent deactivate(QEvent::WindowDeactivate);
        // sendEvent() delivers the event before it returns, so the panel's state can be compared
        // at once.
        QApplication::sendEvent(m_panel.data(), &deactivate);
        QVERIFY(!m_panel->isVisible());
    }

    void sliderPress_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<int>("value");
        // 160 x 30 at 50: the band is rows 7..21, the handle's area columns 60..99.
        QTest::newRow("above the band, away from the handle") << QPoint(130, 2) << 50;
        QTest::newRow("below the band, away from the handle") << QPoint(10, 27) << 50;
        QTest::newRow("in the band") << QPoint(40, 15) << 25;
        // Inside the band or on the handle the value follows the column: 40 of 160 gives 25, and
        // 70 of 160 gives 43.75, cut to 43. Row 2 lies outside the band, but column 70 is within
        // the handle's 60..99, so the press counts.
        QTest::newRow("above the band on the handle") << QPoint(70, 2) << 43;
    }

    void sliderPress()
    {
        QFETCH(QPoint, press);
        QFETCH(int, value);
        RqSlider2 slider(nullptr);
        slider.setRange(0, 100);
        slider.setFixedSize(160, 30);
        slider.setValue(50);
        QSignalSpy pressed(&slider, &RqSlider2::sigSPressed);
        QTest::mousePress(&slider, Qt::LeftButton, {}, press);
        // The signal is expected in all rows, also where the press leaves the value at 50.
        QCOMPARE(pressed.size(), 1);
        QCOMPARE(slider.value(), value);
    }

    void meterBars_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("lit");
        QTest::addColumn<int>("grey");
        // Lit and grey bars add up to 19 in both rows, so a bar missing from one count must turn
        // up in the other.
        QTest::newRow("level 0") << 0 << 0 << 19;
        QTest::newRow("level 100: the bars starting before 400 px") << 100 << 15 << 4;
    }

    void meterBars()
    {
        QFETCH(int, level);
        QFETCH(int, lit);
        QFETCH(int, grey);
        KcVolumnRule meter(nullptr, 1.0, Qt::white);
        meter.setFixedSize(540, 18);
        meter.setVolume(level);
        QCOMPARE(DeviceBench::meterBars(&meter, true), lit);
        QCOMPARE(DeviceBench::meterBars(&meter, false), grey);
    }

    void screenshot()
    {
        openPanel(true, true);
        const QImage shot = PageShot::take(m_panel.data(), QStringLiteral("adjustpanel_speaker.png"));
        QVERIFY(!shot.isNull());
        // The white panel, and the switch pictures on it.
        QVERIFY(PageShot::pixelsLike(shot, shot.rect(), Qt::white) > shot.width() * shot.height() / 3);
        QRect camera = PageShot::placeIn(m_panel.data(), control(m_panel.data(), "ID_CLOSE_CAMERA"));
        QVERIFY(PageShot::pixelsLike(shot, camera, QColor(0x18, 0x90, 0xFF)) > 50);
    }

private:
    // Replaces and deletes a panel left from before. The speaker flag and both managers are set
    // before initUi() builds the controls; setUserType() comes after it, because it shows or hides
    // a quality row that must exist by then. The final wait makes sure that the window is on
    // screen before a test clicks or measures.
    void openPanel(bool speaker, bool quality, double scale = 1.0)
    {
        m_panel.reset(new KcAdjustWidget(nullptr, m_bench.devices(), true, scale));
        m_panel->setIsSpeakerFlag(speaker);
        m_panel->setIKcClassRoomManager(m_bench.classroom());
        m_panel->setIKcConfigManager(m_settings.get());
        m_panel->initUi();
        m_panel->setUserType(quality);
        m_panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.data()));
    }

    DeviceBench m_bench;
    std::unique_ptr<KcConfigManager> m_settings;
    // Declared last and so destroyed first, before the settings and the bench whose objects the
    // panel points to.
    QScopedPointer<KcAdjustWidget> m_panel;
};

QTEST_MAIN(TestAdjustPanel)
#include "tst_adjustpanel.moc"
