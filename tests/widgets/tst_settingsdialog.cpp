// The device settings dialog over the engine's real devices and video-source settings (the local
// RTC engine scripted with two speakers, two microphones and two cameras) and a real settings
// file: the tabs and what each starts and stops, closing, the network state, sizes, screenshots.
#include "devicesettings.h"
#include "kcconfigmanager.h"
#include "kctestroots.h"
#include "pageshot.h"

#include <ikcclassroommanager.h>
#include <ikcdevicemanger.h>
#include <ikcengine.h>
#include <ikcnetworkmanager.h>
#include <ikcsettingmanager.h>
#include <kcbasevideowidget.h>
#include <kccombobox.h>
#include <kcenginefactory.h>
#include <kcmenusettingwgt.h>
#include <kcsetaudiowgt.h>
#include <kcsetvideowgt.h>
#include <rtctestcontrol.h>

#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace DeviceSettings;
using kcrtc::RtcDeviceRegistry;
using kcrtc::RtcTestControl;

namespace {

const char kAppId[] = "0123456789abcdef0123456789abcdef";

// The network centre's state monitor, reduced to the signal the dialog listens to.
class StateMonitor : public QObject, public IKcNetWorkStateMonitor
{
    Q_OBJECT
public:
    QObject* getObject() override { return this; }
    int setCheckMode(QString) override { return 0; }

signals:
    void sglNetWorkState(bool online);
};

// Both getObject and getNetWorkStateMonitor hand out the one member monitor, so a signal emitted
// on it arrives by whichever of the two the dialog connects through. The other managers are null,
// which limits these tests to paths that don't need them.
class MonitorOnlyNetwork : public IKcNetWorkManager
{
public:
    QObject* getObject() override { return &m_monitor; }
    IKcNetWorkStateMonitor* getNetWorkStateMonitor() override { return &m_monitor; }
    IKcHttpRequester* getHttpRequester() override { return nullptr; }
    IKcUserActionManager* getUserActionManager() override { return nullptr; }
    IKcLoginManager* getLoginManager() override { return nullptr; }
    IKcVersionChecker* getVersionChecker() override { return nullptr; }
    void setLanguage(QString) override {}

    // Public so that a test can emit the network signal itself. The object is held by value, so
    // pointers to it stay valid for the life of this manager and must not be deleted by whoever
    // gets them.
    StateMonitor m_monitor;
};

} // namespace

// QtTest runs initTestCase once, and init and cleanup around each test function and each data row.
// The classroom, the device manager and the scripted engine are shared by the whole run; the
// settings folder, the config manager and the dialog are renewed each time. No test may therefore
// count on the state another one left.
class TestSettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips the whole class, so the check comes before any engine
        // object is created.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X display with OpenGL (DISPLAY unset): run under xvfb-run");
        QVERIFY(m_roots.isValid());
        QDir::setSearchPaths(QStringLiteral("imageDir"), {QStringLiteral(KC_BIN_DIR "/Environment/images")});
        QDir::setSearchPaths(QStringLiteral("audioDir"), {QStringLiteral(KC_BIN_DIR "/Environment/audios")});
        QCoreApplication* app = QCoreApplication::instance();
        app->setProperty("appID", QString::fromLatin1(kAppId));
        app->setProperty("scalefactor", 1.0);
        app->setProperty("isSpeaker", false);
        m_classroom = KcEngineFactory::createClassroomManager(nullptr);
        m_devices = KcEngineFactory::createDeviceManger(nullptr);
        // The control works on the RTC engine reached through the classroom manager, so that
        // manager has to exist first.
        m_control.reset(new RtcTestControl(m_classroom->getEngine()->getRtcEngine()));
        QVERIFY(m_control->isValid());
        // Two devices of each kind: openingShowsTheAudioTab expects exactly two entries in each
        // audio list, and init saves /dev/video0 as the chosen camera.
        m_control->setDevices(RtcDeviceRegistry::Playback, devices({"spk-1", "spk-2"}, "Speaker "), false);
        m_control->setDevices(RtcDeviceRegistry::Recording, devices({"mic-1", "mic-2"}, "Microphone "), false);
        m_control->setDevices(RtcDeviceRegistry::Video, devices({"/dev/video0", "/dev/video1"}, "Camera "), false);
    }

    void init()
    {
        // Replacing the pointer deletes the previous folder, so settings saved by one test never
        // reach the next.
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        const QString configDir = m_dir->path() + "/cfg/";
        QDir::setSearchPaths("configDir", {configDir});
        QVERIFY(writeItems(configDir, {{"videoCurCamera", "ID_VIDEO_SCENARIO_TEACHER"},
                                       {"videoSpeakerInput", "/dev/video0"}}));
        m_config.reset(new KcConfigManager(nullptr));
        // The setting manager lives as long as the classroom, while the config manager is replaced
        // for each test, so the new one has to be handed over each time.
        m_classroom->getSettingManager()->setConfigManager(m_config.data());
        // Ends any capture left from the test before. It comes ahead of clearCalls so that the
        // calls it causes don't show up in the log the test reads.
        m_classroom->getSettingManager()->stopVideoSource();
        RtcTestControl::clearCalls();
    }

    void cleanup()
    {
        // Null when the test has closed the dialog itself, as closing does; otherwise the dialog
        // is still open here.
        if (m_dialog)
            m_dialog->close();
        // Closing only schedules the deletion. Sending the deferred deletes by hand carries it out
        // now, without a return to the event loop, and the QPointer then turns null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!m_dialog);
        // Only after the dialog is gone, since openDialog gave it a raw pointer to this object.
        m_config.reset();
        QDir::setSearchPaths("configDir", {});
    }

    // Opening: the audio tab, its lists filled, no video page and no capture.
    void openingShowsTheAudioTab()
    {
        openDialog(1.0);
        // The selected tab is recognised by the image named in its style sheet, so renaming that
        // image breaks these checks.
        QVERIFY(tab("ID_BUTTON_AUDIO")->styleSheet().contains("ID_MENU_SETTING_SELECT.png"));
        QVERIFY(!tab("ID_BUTTON_VIDEO")->styleSheet().contains("ID_MENU_SETTING_SELECT.png"));
        auto* audio = qobject_cast<KcSetAudioWgt*>(pages()->currentWidget());
        QVERIFY(audio);
        const QList<KcComboBox*> lists = audio->findChildren<KcComboBox*>();
        QCOMPARE(lists.size(), 2);
        for (KcComboBox* list : lists)
            QCOMPARE(list->count(), 2);
        // The video page is created at the first click on its tab, not when the dialog opens.
        QVERIFY(!m_dialog->findChild<KcSetVideoWgt*>());
        QVERIFY(!m_control->isPreviewing());
        QCOMPARE(RtcTestControl::calls({"startPreview", "enableVideo"}), QStringList());
    }

    // Video, audio, video: one video page; the preview starts with each video selection and
    // stops with the audio one, which lists the audio devices again.
    void tabsSwitchBackAndForth()
    {
        openDialog(1.0);
        QTest::mouseClick(tab("ID_BUTTON_VIDEO"), Qt::LeftButton);
        // mouseClick delivers its events before it returns, so the page and the preview can be
        // checked without waiting.
        KcSetVideoWgt* video = m_dialog->findChild<KcSetVideoWgt*>();
        QVERIFY(video);
        QCOMPARE(pages()->currentWidget(), video);
        QVERIFY(m_control->isPreviewing());
        QVERIFY(tab("ID_BUTTON_VIDEO")->styleSheet().contains("ID_MENU_SETTING_SELECT.png"));
        QCOMPARE(video->findChild<KcBaseVideoWidget*>()->getIKcUser(), m_classroom->getLocalUser());

        // Cleared before each click, so that the counts below cover that click alone.
        RtcTestControl::clearCalls();
        QTest::mouseClick(tab("ID_BUTTON_AUDIO"), Qt::LeftButton);
        QVERIFY(qobject_cast<KcSetAudioWgt*>(pages()->currentWidget()));
        QVERIFY(!m_control->isPreviewing());
        QCOMPARE(RtcTestControl::calls({"IAudioDeviceManager::enumeratePlaybackDevices"}).size(), 1);
        QVERIFY(tab("ID_BUTTON_AUDIO")->styleSheet().contains("ID_MENU_SETTING_SELECT.png"));

        RtcTestControl::clearCalls();
        QTest::mouseClick(tab("ID_BUTTON_VIDEO"), Qt::LeftButton);
        // Still one page, and the same pointer as before: coming back reuses the page instead of
        // building another.
        QCOMPARE(m_dialog->findChildren<KcSetVideoWgt*>().size(), 1);
        QCOMPARE(pages()->currentWidget(), video);
        QVERIFY(m_control->isPreviewing());
        QCOMPARE(RtcTestControl::calls({"startPreview"}).size(), 1);

        // The tab already shown: nothing restarts.
        RtcTestControl::clearCalls();
        QTest::mouseClick(tab("ID_BUTTON_VIDEO"), Qt::LeftButton);
        QCOMPARE(RtcTestControl::calls({"startPreview", "stopPreview"}), QStringList());
    }

    void closing_data()
    {
        QTest::addColumn<bool>("fromVideo");
        QTest::newRow("audio tab, test sound playing") << false;
        QTest::newRow("video tab, preview running") << true;
    }

    void closing()
    {
        QFETCH(bool, fromVideo);
        openDialog(1.0);
        if (fromVideo) {
            QTest::mouseClick(tab("ID_BUTTON_VIDEO"), Qt::LeftButton);
            QVERIFY(m_control->isPreviewing());
        } else {
            // Calls the slot by name, which works whatever its access level; if the slot is
            // renamed, invokeMethod returns false and the check fails.
            QVERIFY(QMetaObject::invokeMethod(m_dialog->findChild<KcSetAudioWgt*>(), "slotAudioTestClicked"));
            QVERIFY(m_control->isPlaybackTestRunning());
        }
        QTest::mouseClick(closeButton(), Qt::LeftButton);
        // Checked before the deferred deletes are sent below, so the sound and the preview must
        // stop on closing and not only when the dialog is destroyed.
        QVERIFY(!m_control->isPlaybackTestRunning());
        QVERIFY(!m_control->isPreviewing());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!m_dialog);
    }

    // Before the video page exists a network state goes nowhere; afterwards it reaches the page.
    void networkStateReachesOnlyAnExistingVideoPage()
    {
        openDialog(1.0);
        emit m_network.m_monitor.sglNetWorkState(false);
        QVERIFY(!m_dialog->findChild<KcSetVideoWgt*>());
        QTest::mouseClick(tab("ID_BUTTON_VIDEO"), Qt::LeftButton);
        KcBaseVideoWidget* preview = m_dialog->findChild<KcSetVideoWgt*>()->findChild<KcBaseVideoWidget*>();
        // Makes sure a user is set first; otherwise the null expected after the offline signal
        // would prove nothing.
        QCOMPARE(preview->getIKcUser(), m_classroom->getLocalUser());
        emit m_network.m_monitor.sglNetWorkState(false);
        QCOMPARE(preview->getIKcUser(), nullptr);
    }

    void sizes_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("shadow");
        QTest::newRow("1.0") << 1.0 << QSize(736, 704) << 8;
        // Sizes are cut down to whole pixels, not rounded: at 0.8, 736 gives 588.8 and so 588, 704
        // gives 563.2 and so 563, and the shadow of 8 gives 6.4 and so 6.
        QTest::newRow("0.8") << 0.8 << QSize(588, 563) << 6;
    }

    void sizes()
    {
        QFETCH(double, scale);
        QFETCH(QSize, size);
        QFETCH(int, shadow);
        openDialog(scale);
        QCOMPARE(m_dialog->size(), size);
        QCOMPARE(m_dialog->layout()->contentsMargins(), QMargins(shadow, shadow, shadow, shadow));
        // The same truncation: at 0.8 the pages are 574 by 468, from 574.4 and 468.8.
        QCOMPARE(pages()->size(), QSize(int(718 * scale), int(586 * scale)));
        // The panel's grey shows just inside the shadow ring, the ring fades outwards.
        const QImage shot = m_dialog->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // Samples the middle column. At scale 1.0 that is x 368 and y 10, two pixels below the 8
        // pixel margin; the next check compares row 7, the innermost of the ring, with row 0, the
        // outermost.
        QCOMPARE(QColor(shot.pixel(size.width() / 2, shadow + 2)).name(), QString("#f5f6f7"));
        QVERIFY(qAlpha(shot.pixel(size.width() / 2, shadow - 1)) > qAlpha(shot.pixel(size.width() / 2, 0)));
    }

    // Screenshots of both tabs, the preview showing the local test picture.
    void screenshots()
    {
        openDialog(1.0);
        const QImage audio = PageShot::take(m_dialog, "settingsdialog_audio.png");
        QVERIFY(!audio.isNull());
        // A loose lower bound: the dialog has 736 x 704 = 518144 pixels, so about a fifth must be
        // white.
        QVERIFY(PageShot::pixelsLike(audio, audio.rect(), QColor("#ffffff")) > 100000);
        QVERIFY(PageShot::pixelsLike(audio, audio.rect(), QColor("#333333")) > 50);

        QTest::mouseClick(tab("ID_BUTTON_VIDEO"), Qt::LeftButton);
        KcBaseVideoWidget* preview = m_dialog->findChild<KcSetVideoWgt*>()->findChild<KcBaseVideoWidget*>();
        const QRect previewRect = PageShot::placeIn(m_dialog, preview);
        // The local test picture is strongly coloured where the placeholder is grey.
        QTRY_VERIFY_WITH_TIMEOUT(colouredShare(m_dialog->grab().toImage(), previewRect) > 0.5, 10000);
        const QImage video = PageShot::take(m_dialog, "settingsdialog_video.png");
        // Checked again because this is a new grab, not the image the wait above looked at.
        QVERIFY(colouredShare(video, previewRect) > 0.5);
        QVERIFY(PageShot::pixelsLike(video, video.rect(), QColor("#2784FF")) > 20);
    }

private:
    // Sets all four managers before initWidget and returns once the window is exposed. The dialog
    // has no parent and goes away by being closed; the network and config objects passed to it
    // still belong to the test.
    void openDialog(double scale)
    {
        m_dialog = new KcMenuSettingWgt(nullptr, scale);
        m_dialog->setIKcClassRoomManager(m_classroom);
        m_dialog->setIKcNetWorkManager(&m_network);
        m_dialog->setIKcDeviceManger(m_devices);
        m_dialog->setIKcConfigManager(m_config.data());
        m_dialog->initWidget();
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    }

    // Finds a tab by its "ID" property, searching the whole widget tree; null when no button
    // carries that id.
    QPushButton* tab(const QString& id) const
    {
        for (QPushButton* button : m_dialog->findChildren<QPushButton*>()) {
            if (button->property("ID").toString() == id)
                return button;
        }
        return nullptr;
    }

    // The close button is told apart by the image in its style sheet, as it stands at the time of
    // the call.
    QPushButton* closeButton() const
    {
        for (QPushButton* button : m_dialog->findChildren<QPushButton*>()) {
            if (button->styleSheet().contains("ID_DIALOG_CLOSE_NORMAL.png"))
                return button;
        }
        return nullptr;
    }

    QStackedWidget* pages() const { return m_dialog->findChild<QStackedWidget*>(); }

    // The share of rect's pixels with a clearly saturated colour.
    static double colouredShare(const QImage& image, const QRect& rect)
    {
        int coloured = 0;
        int all = 0;
        // Clipping to the image keeps every pixel read in range. If nothing is left, the loops
        // don't run and the share is 0.0, with no division by zero.
        const QRect area = rect.intersected(image.rect());
        for (int y = area.top(); y <= area.bottom(); y += 3) {
            // Every third pixel in both directions is enough for a share and reads about a ninth
            // of them. Saturation runs from 0 to 255 and is 0 for grey: (200, 100, 100) has about
            // 127 and counts, (200, 150, 150) has about 63 and doesn't.
            for (int x = area.left(); x <= area.right(); x += 3, ++all) {
                if (QColor(image.pixel(x, y)).hsvSaturation() > 100)
                    ++coloured;
            }
        }
        return all ? double(coloured) / all : 0.0;
    }

    KcTestRoots m_roots;
    MonitorOnlyNetwork m_network;
    IKcClassRoomManager* m_classroom = nullptr;
    IKcDeviceManger* m_devices = nullptr;
    QScopedPointer<RtcTestControl> m_control;
    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<KcConfigManager> m_config;
    // Doesn't own the dialog; it turns null when the dialog is deleted, which is how closing and
    // cleanup see that it is gone.
    QPointer<KcMenuSettingWgt> m_dialog;
};

// The .moc include after this is needed because StateMonitor and TestSettingsDialog declare
// Q_OBJECT in a .cpp file.
QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
