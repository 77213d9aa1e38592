/*
 * Checks how KcConfigManager keeps its settings in VaronClass.xml and mirrors some of them as
 * application properties. Each test gets an empty folder behind the configDir search path,
 * prepares a settings file or leaves it out, and then constructs a manager, since loading happens
 * in the constructor. Changes stay in memory until saveConfig, so the tests compare the file
 * before and after it, often byte for byte with the default file. Reading back uses a second
 * manager, so the values have to come from disk.
 */
#include "kcconfigmanager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The settings file as the first start writes it.
const char kDefaultFile[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Configuration>\n"
    "    <Settings Version=\"2.0\" CompactMode=\"1\">\n"
    "        <item name=\"AES\" value=\"{&quot;che.audio.AESforSpeaker&quot;:true}\"/>\n"
    "        <item name=\"AGC\" value=\"{&quot;che.audio.enable.agc&quot;:false}\"/>\n"
    "        <item name=\"OVERMODE\" value=\"{&quot;che.audio.voice_over_mode&quot;:true}\"/>\n"
    "        <item name=\"audioMicrophone\" value=\"\"/>\n"
    "        <item name=\"audioSpeaker\" value=\"\"/>\n"
    "        <item name=\"autoAdjustVoice\" value=\"false\"/>\n"
    "        <item name=\"isHD\" value=\"true\"/>\n"
    "        <item name=\"videoBoothInput\" value=\"\"/>\n"
    "        <item name=\"videoCurCamera\" value=\"ID_VIDEO_SCENARIO_TEACHER\"/>\n"
    "        <item name=\"videoRecordAddress\" value=\"\"/>\n"
    "        <item name=\"videoSpeakerAddress\" value=\"\"/>\n"
    "        <item name=\"videoSpeakerAddressVisible\" value=\"false\"/>\n"
    "        <item name=\"videoSpeakerInput\" value=\"\"/>\n"
    "        <item name=\"videoStudentAddress\" value=\"\"/>\n"
    "        <item name=\"videoStudentAddressVisible\" value=\"false\"/>\n"
    "        <item name=\"videoStudentInput\" value=\"\"/>\n"
    "    </Settings>\n"
    "</Configuration>\n";

// Opened without text mode, so the bytes come back unchanged and exact comparison is possible.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Builds a file on one line and without CompactMode, so it can't be mistaken for one the manager
// wrote. Names and values go in unescaped; callers must pass text that is already valid inside an
// XML attribute.
QByteArray settingsFile(const QList<QPair<QByteArray, QByteArray>>& items)
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<Configuration><Settings Version=\"2.0\">";
    for (const auto& item : items)
        xml += "<item name=\"" + item.first + "\" value=\"" + item.second + "\"/>";
    return xml + "</Settings></Configuration>\n";
}

} // namespace

class TstConfigManager : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void firstStartWritesTheDefaults();
    void savedValuesComeBack();
    void olderLayoutIsMigratedAndWrittenBack();
    void unknownNameIsIgnored();
    void damagedFileLeavesDefaultsAndFile();
    void audioPropertyReadsBool();
    void videoPropertyIsPublishedOnce();

private:
    QString filePath() const { return m_dir->path() + "/cfg/VaronClass.xml"; }

    // A pointer, so that init can replace the folder for each test.
    QScopedPointer<QTemporaryDir> m_dir;
};

// Runs before each test. The application object outlives the tests, so properties published by an
// earlier manager would otherwise still be there.
void TstConfigManager::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    // The folder is the first "configDir" search path; the manager creates it.
    QDir::setSearchPaths("configDir", {m_dir->path() + "/cfg/", m_dir->path() + "/unused"});
    // Setting an invalid QVariant removes a dynamic property.
    for (const char* name : {"ID_VIDEO_PROPERTY", "AES", "AGC", "OVERMODE", "isHD"})
        QCoreApplication::instance()->setProperty(name, QVariant());
}

// The search path goes before the folder it points to.
void TstConfigManager::cleanup()
{
    QDir::setSearchPaths("configDir", {});
    m_dir.reset();
}

// Comparing every byte also pins the order of the items, the indentation and the escaping, so a
// change in the writer shows up here.
void TstConfigManager::firstStartWritesTheDefaults()
{
    KcConfigManager manager(nullptr);
    QCOMPARE(manager.getObject(), &manager);
    QCOMPARE(readFile(filePath()), QByteArray(kDefaultFile));
    QCOMPARE(QCoreApplication::instance()->property("isHD"), QVariant(QStringLiteral("true")));
    // The &quot; entities of the file are plain quotes again in the property, which leaves
    // readable JSON.
    QCOMPARE(QCoreApplication::instance()->property("AES").toString(), QStringLiteral("{\"che.audio.AESforSpeaker\":true}"));
    QCOMPARE(QCoreApplication::instance()->property("AGC").toString(), QStringLiteral("{\"che.audio.enable.agc\":false}"));
    QCOMPARE(QCoreApplication::instance()->property("OVERMODE").toString(), QStringLiteral("{\"che.audio.voice_over_mode\":true}"));
    // Only the first search path is used for writing; the second must not even be created.
    QVERIFY(!QFile::exists(m_dir->path() + "/unused"));
}

void TstConfigManager::savedValuesComeBack()
{
    // Holds text outside ASCII and the characters with a meaning in XML, so that both encoding and
    // escaping are put to the test.
    const QString awkward = QString::fromUtf8("扬声器 \"A\" & <B>");
    {
        KcConfigManager manager(nullptr);
        manager.setConfigValue("audioSpeaker", awkward);
        manager.setConfigValue("isHD", QStringLiteral("false"));
        QCOMPARE(readFile(filePath()), QByteArray(kDefaultFile)); // nothing is written before a save
        manager.saveConfig();
    }
    QVERIFY(readFile(filePath()).contains(u8"value=\"扬声器 &quot;A&quot; &amp; &lt;B&gt;\""));

    // A new manager knows only what the file holds, so these values prove the round trip.
    KcConfigManager manager(nullptr);
    QCOMPARE(manager.getConfigValue("audioSpeaker").toString(), awkward);
    QCOMPARE(manager.getConfigValue("isHD").toString(), QStringLiteral("false"));
    QCOMPARE(QCoreApplication::instance()->property("isHD"), QVariant(QStringLiteral("false")));
    // After a load every value is a text.
    QCOMPARE(manager.getConfigValue("autoAdjustVoice"), QVariant(QStringLiteral("false")));
}

// Covers two old files: one with nothing but an outdated setting, and one that mixes it with
// settings still in use. Loading alone rewrites the file; no save is needed for that.
void TstConfigManager::olderLayoutIsMigratedAndWrittenBack()
{
    QDir().mkpath(m_dir->path() + "/cfg");
    writeFile(filePath(), settingsFile({{"videoInput", "Camera 1"}}));
    {
        KcConfigManager manager(nullptr);
        // Rewritten in the current layout; the old setting is not carried over.
        QCOMPARE(readFile(filePath()), QByteArray(kDefaultFile));
        QCOMPARE(manager.getConfigValue("isHD").toString(), QStringLiteral("true"));
        // The old name is no longer known, so it reads as an empty text.
        QCOMPARE(manager.getConfigValue("videoInput").toString(), QString());
    }

    // Settings of the current layout that the old file holds survive the migration, and the
    // new settings can be changed and saved in the same run.
    writeFile(filePath(), settingsFile({{"videoInput", "Camera 1"}, {"audioMicrophone", "Mic A"}, {"isHD", "false"}}));
    KcConfigManager manager(nullptr);
    QCOMPARE(manager.getConfigValue("audioMicrophone").toString(), QStringLiteral("Mic A"));
    QCOMPARE(manager.getConfigValue("isHD").toString(), QStringLiteral("false"));
    manager.setConfigValue("videoCurCamera", QStringLiteral("ID_VIDEO_SCENARIO_STUDENT"));
    manager.saveConfig();

    // The expected file is the default one with three edits. The first two patterns include the
    // item name, because value=\"\" and value=\"true\" alone say nothing about which setting is
    // meant.
    QByteArray expected(kDefaultFile);
    expected.replace("name=\"audioMicrophone\" value=\"\"", "name=\"audioMicrophone\" value=\"Mic A\"");
    expected.replace("name=\"isHD\" value=\"true\"", "name=\"isHD\" value=\"false\"");
    expected.replace("ID_VIDEO_SCENARIO_TEACHER", "ID_VIDEO_SCENARIO_STUDENT");
    QCOMPARE(readFile(filePath()), expected);
}

// A name outside the known settings is dropped when set, not stored, so neither a read nor a save
// shows the 42.
void TstConfigManager::unknownNameIsIgnored()
{
    KcConfigManager manager(nullptr);
    manager.setConfigValue("notASetting", 42);
    manager.saveConfig();
    QCOMPARE(manager.getConfigValue("notASetting"), QVariant(QString()));
    QCOMPARE(readFile(filePath()), QByteArray(kDefaultFile));
}

// A file that can't be parsed gives the defaults in memory but stays untouched on disk. Only an
// explicit save replaces it, so until then its content can still be rescued.
void TstConfigManager::damagedFileLeavesDefaultsAndFile()
{
    QDir().mkpath(m_dir->path() + "/cfg");
    writeFile(filePath(), "this is <not xml");
    KcConfigManager manager(nullptr);
    QCOMPARE(manager.getConfigValue("videoCurCamera").toString(), QStringLiteral("ID_VIDEO_SCENARIO_TEACHER"));
    QCOMPARE(readFile(filePath()), QByteArray("this is <not xml"));
    manager.saveConfig();
    QCOMPARE(readFile(filePath()), QByteArray(kDefaultFile));
}

// The key is spelt ID_AUDOI_PROPERTY and must be used that way. It gathers the audio settings in
// one map and turns autoAdjustVoice from text into a bool.
void TstConfigManager::audioPropertyReadsBool()
{
    { KcConfigManager first(nullptr); } // writes "false" as text
    KcConfigManager manager(nullptr);
    manager.setConfigValue("audioSpeaker", QStringLiteral("Speakers"));
    const QVariantMap audio = manager.getConfigValue("ID_AUDOI_PROPERTY").toMap();
    // QVariantMap sorts its keys, so the expected list is in alphabetical order.
    QCOMPARE(audio.keys(), (QStringList{"audioMicrophone", "audioSpeaker", "autoAdjustVoice"}));
    // The type is checked on its own because the text false would also give false from toBool.
    QCOMPARE(audio.value("autoAdjustVoice").userType(), int(QMetaType::Bool));
    QCOMPARE(audio.value("autoAdjustVoice").toBool(), false);
    QCOMPARE(audio.value("audioSpeaker").toString(), QStringLiteral("Speakers"));

    manager.setConfigValue("autoAdjustVoice", QStringLiteral("true"));
    QCOMPARE(manager.getConfigValue("ID_AUDOI_PROPERTY").toMap().value("autoAdjustVoice"), QVariant(true));
}

// The map returned by the manager follows each change, while the application property keeps the
// state from construction. Code that needs current video values has to ask the manager.
void TstConfigManager::videoPropertyIsPublishedOnce()
{
    KcConfigManager manager(nullptr);
    const QVariantMap published = QCoreApplication::instance()->property("ID_VIDEO_PROPERTY").toMap();
    // Only nine of the settings in the default file start with video, so the map holds others as
    // well.
    QCOMPARE(published.size(), 12);
    QCOMPARE(published.value("videoCurCamera").toString(), QStringLiteral("ID_VIDEO_SCENARIO_TEACHER"));

    manager.setConfigValue("videoCurCamera", QStringLiteral("ID_VIDEO_SCENARIO_STUDENT"));
    // AGC behaves differently from the video map: its own application property changes at once,
    // without a save.
    manager.setConfigValue("AGC", QStringLiteral("{}"));
    const QVariantMap video = manager.getConfigValue("ID_VIDEO_PROPERTY").toMap();
    QCOMPARE(video.value("videoCurCamera").toString(), QStringLiteral("ID_VIDEO_SCENARIO_STUDENT"));
    QCOMPARE(QCoreApplication::instance()->property("AGC").toString(), QStringLiteral("{}"));
    // The application property keeps the first map.
    QCOMPARE(QCoreApplication::instance()->property("ID_VIDEO_PROPERTY").toMap(), published);
}

// A QCoreApplication is enough here, since the manager only needs an object to hang properties on.
QTEST_GUILESS_MAIN(TstConfigManager)

#include "tst_configmanager.moc"
