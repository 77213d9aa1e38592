// The video settings page over the engine's real video-source settings and the local RTC engine
// with scripted cameras, a real settings file, and GStreamer's RTSP server on loopback: lists,
// stored choices, picks, RTSP addresses, default scenarios and camera arrival, each read back
// from the file on disk and the running source.
#include "devicesettings.h"
#include "kcconfigmanager.h"
#include "kcrtspserver.h"
#include "kctestroots.h"

#include <ikcclassroommanager.h>
#include <ikcdevicecamera.h>
#include <ikcdevicemanger.h>
#include <ikcengine.h>
#include <ikcsettingmanager.h>
#include <ikcvideosource.h>
#include <ikcvideosourcemanager.h>
#include <kcbasevideowidget.h>
#include <kccombobox.h>
#include <kcenginefactory.h>
#include <kcsetvideowgt.h>
#include <kcsourcertsp.h>
#include <rtctestcontrol.h>
#include <rtsp.h>

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace DeviceSettings;
using kcrtc::RtcDeviceRegistry;
using kcrtc::RtcTestControl;

namespace {

const char kAppId[] = "0123456789abcdef0123456789abcdef";
const char kTeacher[] = "ID_VIDEO_SCENARIO_TEACHER";
const char kStudent[] = "ID_VIDEO_SCENARIO_STUDENT";
const char kBooth[] = "ID_VIDEO_SCENARIO_BOOTH";
const char kRecorded[] = "ID_VIDEO_SCENARIO_RECORDEDBROADCAST";
// In a filled list item 0 stands for no camera, so the camera at position n here is item n + 1:
// /dev/video1 is item 2.
const QStringList kTwoCameras {"/dev/video0", "/dev/video1"};

// What the engine is playing at one moment, as taken by running(). A type of -1 with an empty info
// means there is no current source.
struct Running
{
    QString scenario;
    int type = -1;
    QString info;
};

} // namespace

// Lets Items travel through QVariant, which the test data columns and QFETCH need.
Q_DECLARE_METATYPE(Items)

class TestVideoPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A skip in initTestCase() skips all the cases, so none of them runs without the managers
        // created below.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X display with OpenGL (DISPLAY unset): run under xvfb-run");
        QVERIFY(m_roots.isValid());
        // The server must be up before rtspButton_data() asks it for an address. Qt Test calls the
        // data functions after initTestCase(), which also makes m_refusedUrl ready for them.
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        QDir::addSearchPath(QStringLiteral("imageDir"), QStringLiteral(KC_BIN_DIR "/Environment/images"));
        QCoreApplication* app = QCoreApplication::instance();
        app->setProperty("appID", QString::fromLatin1(kAppId));
        app->setProperty("scalefactor", 1.0);
        app->setProperty("isSpeaker", false);
        // A loaded machine may take the RTSP server longer than the default second to prepare.
        app->setProperty("rtspProbeTimeoutMs", 10000);
        m_classroom = KcEngineFactory::createClassroomManager(nullptr);
        m_devices = KcEngineFactory::createDeviceManger(nullptr);
        // Bound to the RTC engine inside this classroom manager, so the scripted cameras are the
        // ones the page and the video sources see.
        m_control.reset(new RtcTestControl(m_classroom->getEngine()->getRtcEngine()));
        QVERIFY(m_control->isValid());
        m_settings = m_classroom->getSettingManager();
        // The address that must fail to open: rtspButton() and setDefault() expect a warning for
        // it, while picks() expects none because a pick doesn't probe.
        m_refusedUrl = QStringLiteral("rtsp://127.0.0.1:%1/none").arg(kcFreeLoopbackPort());
    }

    void init()
    {
        // A new directory for each case and each data row, so a value read back from disk can't
        // come from an earlier one.
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        // setSearchPaths() replaces the list where addSearchPath() would extend it, so the
        // directory of the previous case is no longer searched.
        QDir::setSearchPaths("configDir", {configDir()});
        m_control->setDevices(RtcDeviceRegistry::Video, devices(kTwoCameras, "Camera "), false);
    }

    void cleanup()
    {
        // Also runs after a case that failed halfway. The page is null here when
        // closedWithAListOpen() has already deleted it.
        if (m_page)
            m_page->stopPreview();
        // The page goes before m_config is reset, because showPage() gave it a plain pointer to
        // that manager.
        delete m_page;
        // A warning left on screen would otherwise be counted by shownToasts() in the next case.
        closeToasts();
        m_config.reset();
        QDir::setSearchPaths("configDir", {});
    }

    // The lists come from the cameras (the booth has no IP camera) with the stored choices shown.
    void listsShowTheCamerasAndTheStoredChoices()
    {
        openPage({{"videoCurCamera", kTeacher},
                  {"videoSpeakerInput", "/dev/video1"},
                  {"videoStudentAddressVisible", "true"},
                  {"videoStudentAddress", m_refusedUrl},
                  {"videoBoothInput", "/dev/video0"}});
        const QStringList withIp {"ID_USB_NONE", "Camera 0", "Camera 1", "ID_IP_CAMERA"};
        QCOMPARE(texts(list(kTeacher)), withIp);
        QCOMPARE(texts(list(kStudent)), withIp);
        // The booth list is the same without its last item: mid(0, 3) keeps the no-camera item and
        // the two cameras.
        QCOMPARE(texts(list(kBooth)), withIp.mid(0, 3));
        // The item data of a camera is its device id, which is what the settings store. The IP
        // camera item carries none and gives an empty string.
        QCOMPARE(list(kTeacher)->itemData(2).toString(), QString("/dev/video1"));
        QCOMPARE(list(kTeacher)->itemData(3).toString(), QString());
        QCOMPARE(list(kTeacher)->currentIndex(), 2);
        QCOMPARE(list(kStudent)->currentIndex(), 3);
        QCOMPARE(list(kBooth)->currentIndex(), 1);
        QVERIFY(address(kStudent)->isVisible());
        QCOMPARE(address(kStudent)->text(), m_refusedUrl);
        // The address field of the teacher is hidden because a camera is selected. The recorded
        // broadcast has no camera list, and its field shows without any stored setting.
        QVERIFY(!address(kTeacher)->isVisible());
        QVERIFY(address(kRecorded)->isVisible());
        // The default scenario plays in the preview.
        QCOMPARE(running().scenario, QString(kTeacher));
        QCOMPARE(running().info, QString("/dev/video1"));
        QCOMPARE(preview()->getIKcUser(), m_classroom->getLocalUser());
    }

    // A stored camera that is gone shows the no-camera item and nothing is sent for it.
    void missingStoredCameraShowsItemZero()
    {
        const Items stored {{"videoCurCamera", kTeacher}, {"videoSpeakerInput", "/dev/video0"},
                            {"videoStudentInput", "/dev/video1"}};
        // The steps of openPage() are spelled out here so that the camera can vanish between
        // loading the settings and building the page.
        QVERIFY(writeItems(configDir(), stored));
        loadSettings();
        m_control->setDevices(RtcDeviceRegistry::Video, devices({"/dev/video0"}, "Camera "), false);
        showPage();
        // Three items remain: no camera, Camera 0 and the IP camera.
        QCOMPARE(list(kStudent)->count(), 3);
        QCOMPARE(list(kStudent)->currentIndex(), 0);
        // The stored id survives on disk: falling back to item 0 is display only and must not
        // overwrite the user's choice.
        QCOMPARE(readItems(configDir()).value("videoStudentInput"), QString("/dev/video1"));
        QCOMPARE(running().scenario, QString(kTeacher));
    }

    void picks_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<int>("index"); // -1: the last item
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Items>("written");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("info");
        // openPage() stores /dev/video0 for the teacher, so reading back an empty value proves
        // that the pick replaced it.
        QTest::newRow("no camera") << kTeacher << 0 << QString() << Items {{"videoSpeakerInput", ""}} << 0 << QString();
        QTest::newRow("camera") << kStudent << 2 << QString() << Items {{"videoStudentInput", "/dev/video1"}} << 0
                                << QString("/dev/video1");
        // The address is one that doesn't open, so a probe would raise a warning, and picks()
        // checks that none is shown.
        QTest::newRow("IP camera, no probe")
            << kTeacher << -1 << m_refusedUrl
            << Items {{"videoSpeakerAddressVisible", "true"}, {"videoSpeakerAddress", m_refusedUrl}} << 1 << m_refusedUrl;
        // The booth runs as type 3 although it uses a camera like the student row, which runs as
        // type 0.
        QTest::newRow("booth") << kBooth << 1 << QString() << Items {{"videoBoothInput", "/dev/video0"}} << 3
                               << QString("/dev/video0");
    }

    void picks()
    {
        QFETCH(QString, scene);
        QFETCH(int, index);
        QFETCH(QString, typed);
        QFETCH(Items, written);
        QFETCH(int, type);
        QFETCH(QString, info);
        openPage({{"videoCurCamera", kTeacher}, {"videoSpeakerInput", "/dev/video0"}});
        // Typed before the pick, since picking the IP camera item is what stores and applies the
        // text of the field.
        if (!typed.isEmpty())
            address(scene)->setText(typed);
        // With two cameras the teacher list has four items, so -1 becomes index 3, the IP camera.
        pick(scene, index < 0 ? list(scene)->count() - 1 : index);
        const Items items = readItems(configDir());
        // Only the keys named by the row are compared; other entries in the file are ignored.
        for (auto it = written.cbegin(); it != written.cend(); ++it)
            QCOMPARE(items.value(it.key()), it.value());
        QCOMPARE(running().scenario, scene);
        QCOMPARE(running().type, type);
        QCOMPARE(running().info, info);
        // Never a default change, never a probe.
        QCOMPARE(items.value("videoCurCamera"), QString(kTeacher));
        QCOMPARE(shownToasts(), QStringList());
        // The booth is left out because address() knows no field for it and returns null.
        if (scene != QLatin1String(kBooth))
            QCOMPARE(address(scene)->isVisible(), index < 0);
    }

    void rtspButton_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("warned");
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("refused port") << m_refusedUrl << true;
        QTest::newRow("test server") << m_server.url("h264") << false;
    }

    // The address is probed, warned about when it does not open, and applied all the same.
    void rtspButton()
    {
        QFETCH(QString, url);
        QFETCH(bool, warned);
        // The old address differs from the one in each row, so the checks below can't pass on the
        // stored value, not even for the empty address.
        openPage({{"videoCurCamera", kTeacher}, {"videoRecordAddress", "rtsp://127.0.0.1:9/old"}});
        address(kRecorded)->setText(url);
        QTest::mouseClick(rtspButton(kRecorded), Qt::LeftButton);
        // Read straight after the click without polling: the probe and its warning have to be
        // finished when the click returns.
        QCOMPARE(shownToasts(), warned ? QStringList {"ID_INPUT_STREAM_ADDRESS_RIGHT"} : QStringList());
        QCOMPARE(readItems(configDir()).value("videoRecordAddress"), url);
        QCOMPARE(running().scenario, QString(kRecorded));
        QCOMPARE(running().type, 1);
        QCOMPARE(running().info, url);
        if (!warned) {
            // Only the test server delivers a stream. The source type and address alone don't
            // prove that it plays, so the reader itself is checked, with up to 10 seconds to
            // start.
            IKcVideoSource* source = m_classroom->getVideoSourceManager()->getCurrentSource();
            auto* rtsp = qobject_cast<KcSourceRTSP*>(source->getObject());
            QVERIFY(rtsp && rtsp->reader());
            QTRY_VERIFY_WITH_TIMEOUT(rtsp->reader()->isRunning(), 10000);
        }
    }

    void setDefault_data()
    {
        QTest::addColumn<Items>("stored");
        QTest::addColumn<QStringList>("cameras");
        QTest::addColumn<int>("pickTeacherFirst"); // -1: no pick
        QTest::addColumn<QString>("button");
        QTest::addColumn<Items>("written");
        // The item the teacher list must end on, checked in every row, also when the button of
        // another scenario is clicked.
        QTest::addColumn<int>("teacherIndex");
        QTest::addColumn<bool>("warned");
        QTest::addColumn<QString>("defaultShown");

        const Items studentDefault {{"videoCurCamera", kStudent}, {"videoStudentInput", "/dev/video1"}};
        // Clicking the teacher's button while its list is on item 0 selects the first camera, so
        // /dev/video0 is written and the list moves to item 1.
        QTest::newRow("teacher on item 0, a camera exists")
            << studentDefault << kTwoCameras << -1 << kTeacher
            << Items {{"videoCurCamera", kTeacher}, {"videoSpeakerInput", "/dev/video0"}} << 1 << false << kTeacher;
        // With no camera to fall back on the list stays on item 0, and the teacher becomes the
        // default all the same.
        QTest::newRow("teacher, no camera")
            << Items {{"videoCurCamera", kStudent}} << QStringList() << -1 << kTeacher
            << Items {{"videoCurCamera", kTeacher}, {"videoSpeakerInput", ""}} << 0 << false << kTeacher;
        // The teacher is already the default: its button sends nothing, item 0 stays.
        QTest::newRow("already the default")
            << Items {{"videoCurCamera", kTeacher}} << kTwoCameras << 0 << kTeacher
            << Items {{"videoCurCamera", kTeacher}, {"videoSpeakerInput", ""}} << 0 << false << kTeacher;
        // A refused address warns but doesn't stop the change of default. The teacher index of 1
        // here and in the next row comes from a default teacher with no stored camera, which ends
        // on the first one.
        QTest::newRow("student on its IP camera, refused")
            << Items {{"videoCurCamera", kTeacher}, {"videoStudentAddressVisible", "true"},
                      {"videoStudentAddress", m_refusedUrl}}
            << kTwoCameras << -1 << kStudent
            << Items {{"videoCurCamera", kStudent}, {"videoStudentAddressVisible", "true"}} << 1 << true << kStudent;
        QTest::newRow("recorded broadcast, empty")
            << Items {{"videoCurCamera", kTeacher}} << kTwoCameras << -1 << kRecorded
            << Items {{"videoCurCamera", kRecorded}, {"videoRecordAddress", ""}} << 1 << true << kRecorded;
    }

    void setDefault()
    {
        QFETCH(Items, stored);
        QFETCH(QStringList, cameras);
        QFETCH(int, pickTeacherFirst);
        QFETCH(QString, button);
        QFETCH(Items, written);
        QFETCH(int, teacherIndex);
        QFETCH(bool, warned);
        QFETCH(QString, defaultShown);
        // Replaces the two cameras from init() before the page is built, so the page fills its
        // lists from the row's own cameras.
        m_control->setDevices(RtcDeviceRegistry::Video, devices(cameras, "Camera "), false);
        openPage(stored);
        // Moves the teacher to item 0 by a user's choice, which the click on its button must then
        // leave alone.
        if (pickTeacherFirst >= 0)
            pick(kTeacher, pickTeacherFirst);
        QTest::mouseClick(defaultButton(button), Qt::LeftButton);
        const Items items = readItems(configDir());
        for (auto it = written.cbegin(); it != written.cend(); ++it)
            QCOMPARE(items.value(it.key()), it.value());
        QCOMPARE(list(kTeacher)->currentIndex(), teacherIndex);
        QCOMPARE(shownToasts(), warned ? QStringList {"ID_INPUT_STREAM_ADDRESS_RIGHT"} : QStringList());
        // All three buttons are checked, so the former default must lose its text and colour as
        // well as the new one gaining them.
        for (const char* scene : {kTeacher, kStudent, kRecorded}) {
            QPushButton* b = defaultButton(scene);
            const bool isDefault = defaultShown == QLatin1String(scene);
            QCOMPARE(b->text(), QString(isDefault ? "ID_DEFAULT_VIDEO" : "ID_SET_DEFAULT_VIDEO"));
            QCOMPARE(b->styleSheet().contains("#F5F5F5"), isDefault);
        }
    }

    // A camera plugged in while the page is shown refills the lists, the stored choices selected.
    void cameraArrivalRefillsTheLists()
    {
        // Begins with /dev/video1 alone, which is item 1. When /dev/video0 arrives it becomes item
        // 2, so the checks below tell a selection that follows the stored id from one that merely
        // keeps its index.
        m_control->setDevices(RtcDeviceRegistry::Video, devices({"/dev/video1"}, "Camera "), false);
        openPage({{"videoCurCamera", kTeacher}, {"videoSpeakerInput", "/dev/video1"},
                  {"videoStudentAddressVisible", "true"}});
        QCOMPARE(list(kTeacher)->count(), 3);
        m_control->setDevices(RtcDeviceRegistry::Video, devices(kTwoCameras, "Camera "), false);
        // The test reports the change to the settings manager itself. The refill may pass through
        // the event loop, hence the polling on the next line.
        m_settings->onVideoDeviceChanged("camera", 0, 1);
        QTRY_COMPARE(list(kTeacher)->count(), 4);
        QCOMPARE(texts(list(kBooth)), QStringList({"ID_USB_NONE", "Camera 0", "Camera 1"}));
        QCOMPARE(list(kTeacher)->currentIndex(), 2);
        // The IP camera item moved too, from 2 to 3, and the student must still be on it.
        QCOMPARE(list(kStudent)->currentIndex(), 3);
        QVERIFY(address(kStudent)->isVisible());
    }

    // Closing the settings with a list open: the list's popup closes while the page goes, and the
    // page takes no word from it any more.
    void closedWithAListOpen()
    {
        openPage({{"videoCurCamera", kTeacher}, {"videoSpeakerInput", "/dev/video1"}});
        KcComboBox* box = list(kTeacher);
        QSignalSpy arrow(box, &KcComboBox::signalDownArrow);
        box->showPopup();
        QVERIFY(box->view()->isVisible());
        // Confirms that the list does announce its popup to listeners, so the deletion below
        // happens with such a signal in play.
        QCOMPARE(arrow.count(), 1);
        m_page->stopPreview();
        // The list is a child of the page and is destroyed with it while its popup is open; box
        // must not be used after this.
        delete m_page;
        // Keeps cleanup() from stopping and deleting the page a second time.
        m_page = nullptr;
        // Delivers events still queued from the closing popup. There is nothing to compare
        // afterwards: the case passes if no handler touches the deleted page.
        QCoreApplication::processEvents();
    }

private:
    // The trailing slash is part of the value, which serves both as the "configDir" search path
    // and as the place where the tests write and read the settings.
    QString configDir() const { return m_dir->path() + "/cfg/"; }

    // Call it after the file is written. Each call makes a new manager, so no value held by an
    // earlier one can hide what is on disk.
    void loadSettings()
    {
        m_config.reset(new KcConfigManager(nullptr));
        m_settings->setConfigManager(m_config.data());
    }

    // Needs loadSettings() first, since the page receives m_config as it is now. The managers are
    // set before initWidget(), and the preview starts only once the window is exposed.
    void showPage()
    {
        m_page = new KcSetVideoWgt(nullptr, 1.0);
        m_page->setFixedSize(720, 586);
        m_page->setIKcClassRoomManager(m_classroom);
        m_page->setIKcDeviceManger(m_devices);
        m_page->setIKcConfigManager(m_config.data());
        m_page->initWidget();
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page));
        m_page->startPreview();
    }

    // The usual way into a case: file first, then the manager, then the page, so that the page
    // starts from the stored choices.
    void openPage(const Items& stored)
    {
        QVERIFY(writeItems(configDir(), stored));
        loadSettings();
        showPage();
    }

    // As the user picks an item of a list.
    void pick(const QString& scene, int index)
    {
        KcComboBox* box = list(scene);
        box->setCurrentIndex(index);
        // QComboBox emits activated() only for a user's action, not for setCurrentIndex(), so the
        // signal is sent by hand.
        emit box->activated(index);
    }

    // Finds a list by its place among the page's direct children, so it relies on the page
    // creating them in the order teacher, student, booth. A scenario without a list, such as the
    // recorded broadcast, gives null.
    KcComboBox* list(const QString& scene) const
    {
        const QList<KcComboBox*> lists = m_page->findChildren<KcComboBox*>(QString(), Qt::FindDirectChildrenOnly);
        const int at = QStringList {kTeacher, kStudent, kBooth}.indexOf(scene);
        return at >= 0 && at < lists.size() ? lists.at(at) : nullptr;
    }

    // Works like list(), with the recorded broadcast in third place instead of the booth.
    // Searching direct children only leaves out line edits nested inside other widgets.
    QLineEdit* address(const QString& scene) const
    {
        const QList<QLineEdit*> edits = m_page->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
        const int at = QStringList {kTeacher, kStudent, kRecorded}.indexOf(scene);
        return at >= 0 && at < edits.size() ? edits.at(at) : nullptr;
    }

    // Buttons are told apart by their dynamic "ID" property, which stays the same when the text
    // changes between default and not default. Null when no button has the id.
    QPushButton* buttonWithId(const QString& id) const
    {
        for (QPushButton* button : m_page->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (button->property("ID").toString() == id)
                return button;
        }
        return nullptr;
    }

    QPushButton* rtspButton(const QString& scene) const
    {
        // ID_VIDEO_SCENARIO_TEACHER becomes ID_RTSP_BUTTON_TEACHER. The copy is needed because
        // replace() changes the string in place.
        return buttonWithId(QString(scene).replace("ID_VIDEO_SCENARIO_", "ID_RTSP_BUTTON_"));
    }
    QPushButton* defaultButton(const QString& scene) const { return buttonWithId(scene); }

    KcBaseVideoWidget* preview() const { return m_page->findChild<KcBaseVideoWidget*>(); }

    static QStringList texts(const KcComboBox* box)
    {
        QStringList list;
        for (int i = 0; i < box->count(); ++i)
            list << box->itemText(i);
        return list;
    }

    // Asks the engine and not the page, so a case sees what really plays and not just what the
    // page displays.
    Running running() const
    {
        IKcVideoSourceManager* sources = m_classroom->getVideoSourceManager();
        IKcVideoSource* source = sources->getCurrentSource();
        return {sources->getCurrentScenario(), source ? source->getType() : -1,
                source ? source->getSourceInfo() : QString()};
    }

    // Members are destroyed in reverse order, so the roots and the RTSP server outlast the test
    // control, the settings directory and the configuration manager.
    KcTestRoots m_roots;
    KcRtspServer m_server;
    QString m_refusedUrl;
    IKcClassRoomManager* m_classroom = nullptr;
    IKcDeviceManger* m_devices = nullptr;
    IKcSettingManager* m_settings = nullptr;
    QScopedPointer<RtcTestControl> m_control;
    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<KcConfigManager> m_config;
    KcSetVideoWgt* m_page = nullptr;
};

QTEST_MAIN(TestVideoPage)
#include "tst_videopage.moc"
