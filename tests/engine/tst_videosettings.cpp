// The video-source settings over the local RTC engine and a real settings file: load and repair,
// camera arrival, switches, and the file's mode, all checked in the file on disk.
#include "kcconfigmanager.h"

#include <ikcclassroommanager.h>
#include <ikcengine.h>
#include <ikcsettingmanager.h>
#include <ikcvideosource.h>
#include <ikcvideosourcemanager.h>
#include <kcenginefactory.h>
#include <rtctestcontrol.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

using kcrtc::RtcDevice;
using kcrtc::RtcDeviceRegistry;
using kcrtc::RtcTestControl;

namespace {

const char kAppId[] = "0123456789abcdef0123456789abcdef";
using Items = QMap<QString, QString>;

// The nine video keys as a first start writes them.
Items firstStartItems()
{
    return {{"videoCurCamera", "ID_VIDEO_SCENARIO_TEACHER"},
            {"videoSpeakerInput", ""},
            {"videoSpeakerAddress", ""},
            {"videoSpeakerAddressVisible", "false"},
            {"videoStudentInput", ""},
            {"videoStudentAddress", ""},
            {"videoStudentAddressVisible", "false"},
            {"videoBoothInput", ""},
            {"videoRecordAddress", ""}};
}

Items with(Items items, const Items& changes)
{
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        items[it.key()] = it.value();
    return items;
}

QList<RtcDevice> cameras(const QStringList& ids)
{
    QList<RtcDevice> list;
    for (const QString& id : ids)
        list.append({id, "Camera " + id.right(1)});
    return list;
}

} // namespace

class TestVideoSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::instance()->setProperty("appID", QString::fromLatin1(kAppId));
        m_manager = KcEngineFactory::createClassroomManager(nullptr);
        QVERIFY(m_manager);
        m_control.reset(new RtcTestControl(m_manager->getEngine()->getRtcEngine()));
        QVERIFY(m_control->isValid());
        m_settings = m_manager->getSettingManager();
        QVERIFY(m_settings);
    }

    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        QDir::setSearchPaths("configDir", {m_dir->path() + "/cfg/"});
    }

    void cleanup()
    {
        m_config.reset();
        QDir::setSearchPaths("configDir", {});
    }

    void loadRepairsOnlyTheCurrentScenario_data()
    {
        QTest::addColumn<Items>("stored");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<Items>("written");
        QTest::newRow("first start") << Items() << QStringList() << firstStartItems();
        QTest::newRow("first start, cameras") << Items() << QStringList {"/dev/video2", "/dev/video0"}
                                              << with(firstStartItems(), {{"videoSpeakerInput", "/dev/video0"}});
        const Items missing {{"videoSpeakerInput", "/dev/video7"}, {"videoStudentInput", "/dev/video8"},
                             {"videoBoothInput", "/dev/video2"}};
        QTest::newRow("stored cameras missing") << missing << QStringList {"/dev/video2"}
                                                << with(firstStartItems(), {{"videoSpeakerInput", "/dev/video2"},
                                                                            {"videoBoothInput", "/dev/video2"}});
        const Items rtspTeacher {{"videoSpeakerAddressVisible", "true"}, {"videoSpeakerAddress", "rtsp://127.0.0.1/a"}};
        QTest::newRow("current scenario on RTSP") << rtspTeacher << QStringList {"/dev/video2"}
                                                  << with(firstStartItems(), rtspTeacher);
    }

    void loadRepairsOnlyTheCurrentScenario()
    {
        QFETCH(Items, stored);
        QFETCH(QStringList, present);
        QFETCH(Items, written);
        if (!stored.isEmpty())
            writeSettings(stored);
        m_control->setDevices(RtcDeviceRegistry::Video, cameras(present), false);
        load();
        QCOMPARE(videoItems(), written);
    }

    void switches_data()
    {
        QTest::addColumn<QJsonObject>("request");
        QTest::addColumn<Items>("written");
        QTest::newRow("camera") << QJsonObject {{"videoSource", "ID_VIDEO_SCENARIO_STUDENT"}, {"videoSourceType", 0},
                                                {"sourceInfo", "/dev/video9"}}
                                << with(firstStartItems(), {{"videoStudentInput", "/dev/video9"}});
        QTest::newRow("rtsp") << QJsonObject {{"videoSource", "ID_VIDEO_SCENARIO_RECORDEDBROADCAST"},
                                              {"videoSourceType", 1}, {"sourceInfo", "rtsp://127.0.0.1:9/r"}}
                              << with(firstStartItems(), {{"videoRecordAddress", "rtsp://127.0.0.1:9/r"}});
        QTest::newRow("desktop") << QJsonObject {{"videoSource", "ID_VIDEO_SCENARIO_STUDENT"}, {"videoSourceType", 2},
                                                 {"sourceInfo", "/dev/video9"}}
                                 << firstStartItems();
        QTest::newRow("default") << QJsonObject {{"videoSource", "ID_VIDEO_SCENARIO_STUDENT"}, {"videoSourceType", 2},
                                                 {"isDefault", true}, {"sourceInfo", ""}}
                                 << with(firstStartItems(), {{"videoCurCamera", "ID_VIDEO_SCENARIO_STUDENT"}});
    }

    void switches()
    {
        QFETCH(QJsonObject, request);
        QFETCH(Items, written);
        m_control->setDevices(RtcDeviceRegistry::Video, {}, false);
        load();
        m_settings->switchVideoSource(request);
        QCOMPARE(videoItems(), written);
        // The switch itself goes to the current source manager.
        IKcVideoSourceManager* sources = m_manager->getVideoSourceManager();
        QCOMPARE(sources->getCurrentScenario(), request.value("videoSource").toString());
        QCOMPARE(sources->getCurrentSource()->getType(), request.value("videoSourceType").toInt());
        if (request.value("videoSourceType").toInt() != 2)
            QCOMPARE(sources->getCurrentSource()->getSourceInfo(), request.value("sourceInfo").toString());
        m_settings->stopVideoSource();
    }

    // A running camera source moves with the cameras: onto one that arrives while its own is
    // missing, and off one that goes (restarted without a camera when none is left).
    void runningSourceFollowsTheCameras()
    {
        IKcVideoSourceManager* sources = m_manager->getVideoSourceManager();
        m_control->setDevices(RtcDeviceRegistry::Video, {}, false);
        load();
        sources->switchScenario("ID_VIDEO_SCENARIO_TEACHER");
        QCOMPARE(sources->getCurrentSource()->getSourceInfo(), QString());
        m_control->setDevices(RtcDeviceRegistry::Video, cameras({"/dev/video2"}), false);
        RtcTestControl::clearCalls();
        m_settings->onVideoDeviceChanged("camera", 0, 1);
        QTRY_COMPARE(sources->getCurrentSource()->getSourceInfo(), QString("/dev/video2"));
        QVERIFY(RtcTestControl::calls().contains("IVideoDeviceManager::setDevice(/dev/video2)"));
        QVERIFY(QCoreApplication::instance()->property("videoSourceEnable").toBool());

        m_control->setDevices(RtcDeviceRegistry::Video, {}, false);
        m_settings->onVideoDeviceChanged("camera", 0, 8);
        QCOMPARE(sources->getCurrentScenario(), QString("ID_VIDEO_SCENARIO_TEACHER"));
        QCOMPARE(sources->getCurrentSource()->getType(), 0);
        QCOMPARE(sources->getCurrentSource()->getSourceInfo(), QString());
        QVERIFY(!QCoreApplication::instance()->property("videoSourceEnable").toBool());
        m_settings->stopVideoSource();
    }

    void arrivalTakesTheCameraThatArrived()
    {
        m_control->setDevices(RtcDeviceRegistry::Video, {}, false);
        load();
        // The settings page lists a camera; the current scenario still has none.
        m_control->setDevices(RtcDeviceRegistry::Video, cameras({"/dev/video2"}), false);
        m_settings->getVideoScenarioMap();
        QSignalSpy changed(m_settings->getObject(), SIGNAL(signalOnVideoDeveiceChanged()));
        m_control->setDevices(RtcDeviceRegistry::Video, cameras({"/dev/video2", "/dev/video0"}), false);
        m_settings->onVideoDeviceChanged("camera", 0, 1);
        QTest::qWait(900);
        QCOMPARE(changed.size(), 0);
        QTRY_COMPARE(changed.size(), 1);
        QCOMPARE(videoItems(), with(firstStartItems(), {{"videoSpeakerInput", "/dev/video0"}}));
        QTest::qWait(200);
        QCOMPARE(changed.size(), 1);
    }

    void removals_data()
    {
        QTest::addColumn<Items>("stored");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<Items>("written");
        const QStringList two {"/dev/video0", "/dev/video2"};
        const Items boothCurrent {{"videoCurCamera", "ID_VIDEO_SCENARIO_BOOTH"}, {"videoBoothInput", "/dev/video2"},
                                  {"videoStudentInput", "/dev/video2"}, {"videoSpeakerInput", "/dev/video0"}};
        QTest::newRow("booth cleared while current")
            << boothCurrent << two << QStringList {"/dev/video0"}
            << with(firstStartItems(), {{"videoCurCamera", "ID_VIDEO_SCENARIO_BOOTH"}, {"videoSpeakerInput", "/dev/video0"}});
        const Items teacherOnly {{"videoSpeakerInput", "/dev/video2"}};
        QTest::newRow("only camera of the current teacher") << teacherOnly << QStringList {"/dev/video2"} << QStringList()
                                                            << firstStartItems();
        QTest::newRow("not a camera") << teacherOnly << two << two
                                      << with(firstStartItems(), teacherOnly);
    }

    void removals()
    {
        QFETCH(Items, stored);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(Items, written);
        writeSettings(stored);
        m_control->setDevices(RtcDeviceRegistry::Video, cameras(before), false);
        load();
        QSignalSpy changed(m_settings->getObject(), SIGNAL(signalOnVideoDeveiceChanged()));
        m_control->setDevices(RtcDeviceRegistry::Video, cameras(after), false);
        m_settings->onVideoDeviceChanged("device", 0, 8);
        QCOMPARE(videoItems(), written);
        QCOMPARE(changed.size(), after.size() < before.size() ? 1 : 0);
    }

    void fileIsTheOwnersOnly()
    {
        m_control->setDevices(RtcDeviceRegistry::Video, {}, false);
        load();
        m_settings->switchVideoSource({{"videoSource", "ID_VIDEO_SCENARIO_TEACHER"}, {"videoSourceType", 1},
                                       {"sourceInfo", "rtsp://user:secret@127.0.0.1:9/a"}});
        m_settings->stopVideoSource();
        QCOMPARE(QFile::permissions(filePath()) & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
    }

private:
    QString filePath() const { return m_dir->path() + "/cfg/VaronClass.xml"; }

    void load()
    {
        m_config.reset(new KcConfigManager(nullptr));
        m_settings->setConfigManager(m_config.data());
    }

    void writeSettings(const Items& items)
    {
        QVERIFY(QDir().mkpath(m_dir->path() + "/cfg"));
        QFile file(filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray xml = "<?xml version=\"1.0\"?>\n<Configuration><Settings Version=\"2.0\">";
        for (auto it = items.cbegin(); it != items.cend(); ++it)
            xml += "<item name=\"" + it.key().toUtf8() + "\" value=\"" + it.value().toUtf8() + "\"/>";
        file.write(xml + "</Settings></Configuration>\n");
    }

    // The nine video keys as they are on disk.
    Items videoItems() const
    {
        Items items;
        QFile file(filePath());
        if (!file.open(QIODevice::ReadOnly))
            return items;
        const Items keys = firstStartItems();
        QXmlStreamReader xml(&file);
        while (xml.readNextStartElement() || !xml.atEnd()) {
            if (xml.isStartElement() && xml.name() == QLatin1String("item")) {
                const QString name = xml.attributes().value("name").toString();
                if (keys.contains(name))
                    items[name] = xml.attributes().value("value").toString();
            }
            if (xml.hasError())
                break;
            xml.readNext();
        }
        return items;
    }

    IKcClassRoomManager* m_manager = nullptr;
    IKcSettingManager* m_settings = nullptr;
    QScopedPointer<RtcTestControl> m_control;
    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<KcConfigManager> m_config;
};

QTEST_MAIN(TestVideoSettings)
#include "tst_videosettings.moc"
