/*
 * Checks how ApplicationConfig turns version.ini, the screen and the board library into choices
 * and application properties. The static readers and rules are tested alone, row by row, each with
 * plain numbers or a small ini file in its own temporary folder. The other tests share one
 * ApplicationConfig, built by initTestCase from a prepared program folder, and look at what its
 * construction left on the application object, in the search paths and on disk. Because that
 * object and folder are shared, a test that changes them has to put things back for the tests
 * declared after it.
 */
#include "applicationconfig.h"
#include "ikcconfigmanager.h"
#include "kcappfolder.h"
#include "kcconfigmanager.h"
#include "kcim.h"
#include "ikcnetworkmanager.h"
#include "kctestroots.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A failed open marks the running test as failed but returns only from this helper, so the caller
// still goes on. The file is closed when the helper returns, before a reader opens it.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Gives empty content when the file cannot be opened, so a missing file and an empty one look
// alike to the callers.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// 32 lower-case hex digits, the form the reader accepts; deploymentSettings_data shows upper case,
// half the length and a dash in the middle being refused.
const char kAppId[] = "0123456789abcdef0123456789abcdef";
// Has to end in sc_id=, or the reader refuses it. The extra = signs survive in the ini file
// because QSettings splits a line at the first one.
const char kQrUrl[] = "https://school.example.test/mobile/course.html?from=qr&sc_id=";

} // namespace

// Qt Test runs the slots in the order they are declared here. boardLibraryFromTheProgramFolder
// therefore runs before properties, which expects the state of a machine without a board.
class TstApplicationConfig : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void scaleForWidth_data();
    void scaleForWidth();
    void runScreen_data();
    void runScreen();
    void boardLibraryFromTheProgramFolder();
    void needAction_data();
    void needAction();
    void deploymentSettings_data();
    void deploymentSettings();
    void imBroker_data();
    void imBroker();
    void daytimeServer_data();
    void daytimeServer();
    void environmentFolder();

    void properties();
    void apiTable_data();
    void apiTable();
    void needActionWrittenBack();
    void searchPaths_data();
    void searchPaths();
    void settingsManagerUnderTheDataRoot();
    void signedInElsewhereReachesTheLoginManager();

private:
    QString appFolder() const { return m_roots.path() + "/app"; }

    // Declared before m_config, so these temporary roots are destroyed after it even if
    // cleanupTestCase did not run.
    KcTestRoots m_roots;
    QString m_host;
    // Both ports are chosen at run time and written into version.ini; properties compares the
    // published values with these members.
    int m_imBrokerPort = 0;
    int m_daytimePort = 0;
    QScopedPointer<ApplicationConfig> m_config;
};

// Order matters: the folders and version.ini must exist, and KcAppFolder must point at them,
// before the constructor runs, because the properties checked later come from that construction.
void TstApplicationConfig::initTestCase()
{
    QVERIFY(m_roots.isValid());
    // environmentFolder answers ./Environment/ for a program folder that holds one, and
    // searchPaths needs the subfolders to exist.
    for (const char* sub : {"Environment/images", "Environment/audios", "Environment/translations"})
        QVERIFY(QDir().mkpath(appFolder() + '/' + sub));
    m_host = QStringLiteral("http://127.0.0.1:%1").arg(kcFreeLoopbackPort());
    m_imBrokerPort = kcFreeLoopbackPort();
    m_daytimePort = kcFreeLoopbackPort();
    // Must stay without a userAction group, since needActionWrittenBack checks that one gets
    // added. The timeout of 1500 differs from the default of 3000, so the published value proves
    // that the file was read.
    writeFile(appFolder() + "/version.ini",
              "[versionInformation]\nversion=2.3.4\nprojectName=PlexRoom\nappKey=key-1\nssHost="
                  + m_host.toUtf8() + "\n\n[deployment]\nrtcAppId=" + kAppId + "\nqrCodeUrl=" + kQrUrl
                  + "\nimBrokerHost=broker.school.test\nimBrokerPort=" + QByteArray::number(m_imBrokerPort)
                  + "\ndaytimeHost=127.0.0.1\ndaytimePort=" + QByteArray::number(m_daytimePort)
                  + "\ndaytimeTimeoutMs=1500\n");
    KcAppFolder::setPath(appFolder());

    // No parent is given, so m_config alone owns the object.
    m_config.reset(new ApplicationConfig(nullptr));
}

// The config goes first, while the program folder it was built with is still set.
void TstApplicationConfig::cleanupTestCase()
{
    m_config.reset();
    KcAppFolder::setPath(QString());
}

void TstApplicationConfig::scaleForWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("pixels");

    QTest::newRow("5120") << 5120 << 2.0 << 28;
    QTest::newRow("3840") << 3840 << 2.0 << 28;
    QTest::newRow("3839") << 3839 << 1.0 << 14;
    QTest::newRow("1920") << 1920 << 1.0 << 14;
    QTest::newRow("1367") << 1367 << 1.0 << 14;
    QTest::newRow("1366") << 1366 << 0.8 << 11;
    QTest::newRow("0") << 0 << 0.8 << 11;
}

void TstApplicationConfig::scaleForWidth()
{
    QFETCH(int, width);
    QFETCH(double, scale);
    QFETCH(int, pixels);

    const ApplicationConfig::ScaleChoice choice = ApplicationConfig::scaleForWidth(width);
    // QCOMPARE allows doubles a tiny relative difference, so 0.8 need not match bit for bit.
    QCOMPARE(choice.scaleFactor, scale);
    QCOMPARE(choice.fontPixelSize, pixels);
}

// A board that answers settles the matter whatever the touch values are. Otherwise two things are
// needed: digitizer bit 0x01 or 0x02, and a touch count above 5 and below 255.
void TstApplicationConfig::runScreen_data()
{
    QTest::addColumn<bool>("board");
    QTest::addColumn<int>("digitizer");
    QTest::addColumn<int>("touches");
    QTest::addColumn<bool>("runScreen");

    QTest::newRow("board says so") << true << 0 << 0 << true;
    QTest::newRow("no touch") << false << 0 << 10 << false;
    // 0xC0 has neither 0x01 nor 0x02 set, so ten touches do not help.
    QTest::newRow("other digitizer bits") << false << 0xC0 << 10 << false;
    QTest::newRow("integrated, 10") << false << 0x01 << 10 << true;
    QTest::newRow("external, 6") << false << 0x02 << 6 << true;
    QTest::newRow("integrated, 5") << false << 0x01 << 5 << false;
    QTest::newRow("integrated, 254") << false << 0x01 << 254 << true;
    QTest::newRow("integrated, 255") << false << 0x01 << 255 << false;
    // 0x10A is 266, but its low byte is 0x0A = 10, which lies within the range.
    QTest::newRow("low byte counts") << false << 0x01 << 0x10A << true;
}

// The rule takes its three inputs as arguments, so the rows need neither a board nor a touch
// screen.
void TstApplicationConfig::runScreen()
{
    QFETCH(bool, board);
    QFETCH(int, digitizer);
    QFETCH(int, touches);
    QFETCH(bool, runScreen);
    QCOMPARE(ApplicationConfig::isRunScreenFor(board, digitizer, touches), runScreen);
}

// Asks the same object before and after a board library appears in HidDev, which shows that the
// library is looked up at each query and that an earlier miss is not remembered.
void TstApplicationConfig::boardLibraryFromTheProgramFolder()
{
    // The path carries no file suffix, while the copied library keeps the full file name it was
    // built with.
    QCOMPARE(ApplicationConfig::boardLibraryPath(), appFolder() + "/HidDev/app_api");
    QVERIFY(!m_config->queryBoardLibrary()); // none installed
    QVERIFY(!m_config->isRunScreen());       // and the offscreen screen has no touch

    QVERIFY(QDir().mkpath(appFolder() + "/HidDev"));
    const QString installed = appFolder() + "/HidDev/" + QFileInfo(KC_TEST_BOARD_LIBRARY).fileName();
    QVERIFY(QFile::copy(KC_TEST_BOARD_LIBRARY, installed));
    QVERIFY(m_config->queryBoardLibrary());
    // This detects afresh; the isRunScreen property keeps its value from construction, and
    // properties still expects false there.
    QVERIFY(m_config->detectRunScreen());
    // Taken away again so that the tests that follow find no board library in the shared folder.
    QVERIFY(QFile::remove(installed));
}

// Three outcomes are pinned: a number counts as true unless it is 0, text that is no number counts
// as false, and an empty or missing value counts as true and is also written back as 1.
void TstApplicationConfig::needAction_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("needAction");
    QTest::addColumn<bool>("writesOne");

    QTest::newRow("0") << QByteArray("[userAction]\nNeedAction=0\n") << false << false;
    QTest::newRow("1") << QByteArray("[userAction]\nNeedAction=1\n") << true << false;
    QTest::newRow("7") << QByteArray("[userAction]\nNeedAction=7\n") << true << false;
    QTest::newRow("not a number") << QByteArray("[userAction]\nNeedAction=yes\n") << false << false;
    QTest::newRow("empty") << QByteArray("[userAction]\nNeedAction=\n") << true << true;
    QTest::newRow("missing") << QByteArray("[other]\nx=1\n") << true << true;
    QTest::newRow("no file") << QByteArray() << true << true;
}

// An empty ini column means that no file is made at all, so the reader also has to cope with a
// path that does not exist yet.
void TstApplicationConfig::needAction()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, needAction);
    QFETCH(bool, writesOne);

    QTemporaryDir dir;
    const QString path = dir.path() + "/version.ini";
    if (!ini.isEmpty())
        writeFile(path, ini);
    {
        // The block ends the life of the QSettings object, whose destructor writes pending changes
        // to disk. Without it the check below could read the file too early.
        QSettings settings(path, QSettings::IniFormat);
        QCOMPARE(ApplicationConfig::readNeedAction(settings), needAction);
    }
    // The line must be there if the reader wrote it or the input already had it. For 7 neither
    // holds, so the file must still lack NeedAction=1.
    QCOMPARE(readFile(path).contains("[userAction]\nNeedAction=1\n"), writesOne || ini.contains("NeedAction=1\n"));
}

// A value that breaks a rule reads as an empty text, just like a missing one. The id must be
// exactly 32 lower-case hex digits; the URL must be http or https, name a host and end in sc_id=.
void TstApplicationConfig::deploymentSettings_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("appId");
    QTest::addColumn<QString>("qrUrl");

    QTest::newRow("missing") << QByteArray() << QString() << QString();
    QTest::newRow("valid") << QByteArray("rtcAppId=") + kAppId + "\nqrCodeUrl=http://127.0.0.1:8080/m?sc_id=\n"
                           << QString(kAppId) << "http://127.0.0.1:8080/m?sc_id=";
    QTest::newRow("upper-case id") << QByteArray("rtcAppId=0123456789ABCDEF0123456789ABCDEF\n") << QString() << QString();
    QTest::newRow("short id") << QByteArray("rtcAppId=0123456789abcdef\n") << QString() << QString();
    // 16 digits, a dash and 16 digits: 32 hex digits in total, but 33 characters.
    QTest::newRow("id with junk") << QByteArray("rtcAppId=0123456789abcdef-0123456789abcdef\n") << QString() << QString();
    QTest::newRow("no sc_id ending") << QByteArray("qrCodeUrl=https://h.test/m?sc=\n") << QString() << QString();
    QTest::newRow("not web") << QByteArray("qrCodeUrl=\"file:///etc/passwd?sc_id=\"\n") << QString() << QString();
    // The third slash starts the path straight away, which leaves the host empty.
    QTest::newRow("no host") << QByteArray("qrCodeUrl=https:///m?sc_id=\n") << QString() << QString();
}

// Both readers run on every row, so a row about one value also checks that the other stays empty.
void TstApplicationConfig::deploymentSettings()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, appId);
    QFETCH(QString, qrUrl);

    QTemporaryDir dir;
    const QString path = dir.path() + "/version.ini";
    writeFile(path, "[deployment]\n" + ini);
    QSettings settings(path, QSettings::IniFormat);
    QCOMPARE(ApplicationConfig::readRtcAppId(settings), appId);
    QCOMPARE(ApplicationConfig::readQrCodeUrl(settings), qrUrl);
}

void TstApplicationConfig::imBroker_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");

    QTest::newRow("missing") << QByteArray() << "127.0.0.1" << 1883;
    QTest::newRow("address and port") << QByteArray("imBrokerHost=10.2.3.4\nimBrokerPort=18830\n") << "10.2.3.4" << 18830;
    QTest::newRow("host name") << QByteArray("imBrokerHost=mqtt.school-7.test\n") << "mqtt.school-7.test" << 1883;
    QTest::newRow("IPv6") << QByteArray("imBrokerHost=\"::1\"\nimBrokerPort=1\n") << "::1" << 1;
    QTest::newRow("highest port") << QByteArray("imBrokerPort=65535\n") << "127.0.0.1" << 65535;
    QTest::newRow("port 0") << QByteArray("imBrokerPort=0\n") << "127.0.0.1" << 1883;
    // 65536 is one above the largest 16-bit number and would turn into 0 if it were narrowed
    // before the range check.
    QTest::newRow("port too high") << QByteArray("imBrokerPort=65536\n") << "127.0.0.1" << 1883;
    QTest::newRow("port not a number") << QByteArray("imBrokerPort=18x3\n") << "127.0.0.1" << 1883;
    // The host is refused for its scheme and path, yet port 2000 from the same file is kept.
    QTest::newRow("host with a path") << QByteArray("imBrokerHost=tcp://evil/x\nimBrokerPort=2000\n") << "127.0.0.1" << 2000;
    QTest::newRow("host with a space") << QByteArray("imBrokerHost=\"a b\"\n") << "127.0.0.1" << 1883;
}

void TstApplicationConfig::imBroker()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, host);
    QFETCH(int, port);

    QTemporaryDir dir;
    const QString path = dir.path() + "/version.ini";
    writeFile(path, "[deployment]\n" + ini);
    QSettings settings(path, QSettings::IniFormat);
    const ApplicationConfig::BrokerAddress broker = ApplicationConfig::readImBroker(settings);
    QCOMPARE(broker.host, host);
    // QCOMPARE wants the same type on both sides, hence the cast to the int of the column.
    QCOMPARE(int(broker.port), port);
}

// As with the broker, each of the three values has its own default: one bad entry does not discard
// the others. The wait must lie between 1 and 600000 ms, which is ten minutes.
void TstApplicationConfig::daytimeServer_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("timeoutMs");

    const QString standard = QStringLiteral("time.nist.gov");
    QTest::newRow("missing") << QByteArray() << standard << 13 << 3000;
    QTest::newRow("all set") << QByteArray("daytimeHost=127.0.0.1\ndaytimePort=10013\ndaytimeTimeoutMs=250\n")
                             << "127.0.0.1" << 10013 << 250;
    QTest::newRow("host name") << QByteArray("daytimeHost=clock.school-7.test\n") << "clock.school-7.test" << 13 << 3000;
    QTest::newRow("IPv6") << QByteArray("daytimeHost=\"::1\"\n") << "::1" << 13 << 3000;
    QTest::newRow("host with a space") << QByteArray("daytimeHost=\"a b\"\n") << standard << 13 << 3000;
    // Only the host falls back here; port 2000 is valid and stays.
    QTest::newRow("host with a path") << QByteArray("daytimeHost=tcp://evil/x\ndaytimePort=2000\n") << standard << 2000 << 3000;
    QTest::newRow("highest port, longest wait") << QByteArray("daytimePort=65535\ndaytimeTimeoutMs=600000\n")
                                                << standard << 65535 << 600000;
    QTest::newRow("port 0") << QByteArray("daytimePort=0\n") << standard << 13 << 3000;
    QTest::newRow("port too high") << QByteArray("daytimePort=65536\n") << standard << 13 << 3000;
    QTest::newRow("port not a number") << QByteArray("daytimePort=1x3\n") << standard << 13 << 3000;
    QTest::newRow("no wait") << QByteArray("daytimeTimeoutMs=0\n") << standard << 13 << 3000;
    QTest::newRow("negative wait") << QByteArray("daytimeTimeoutMs=-5\n") << standard << 13 << 3000;
    // One millisecond over the limit gives the default of 3000, not the nearest allowed value.
    QTest::newRow("wait too long") << QByteArray("daytimeTimeoutMs=600001\n") << standard << 13 << 3000;
    QTest::newRow("wait not a number") << QByteArray("daytimeTimeoutMs=3s\n") << standard << 13 << 3000;
}

void TstApplicationConfig::daytimeServer()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(int, timeoutMs);

    QTemporaryDir dir;
    const QString path = dir.path() + "/version.ini";
    writeFile(path, "[deployment]\n" + ini);
    QSettings settings(path, QSettings::IniFormat);
    const ApplicationConfig::DaytimeServer server = ApplicationConfig::readDaytimeServer(settings);
    QCOMPARE(server.host, host);
    QCOMPARE(server.port, port);
    QCOMPARE(server.timeoutMs, timeoutMs);
}

// The answer is a relative path that depends on whether the given folder contains Environment. The
// temporary folder is empty and so takes the other branch.
void TstApplicationConfig::environmentFolder()
{
    QCOMPARE(ApplicationConfig::environmentFolder(appFolder()), QStringLiteral("./Environment/"));
    QTemporaryDir bare;
    QCOMPARE(ApplicationConfig::environmentFolder(bare.path()), QStringLiteral("../../Environment/"));
}

// Reads what the constructor published on the application object, the place where other parts of
// the program pick these values up by name. A misspelt name gives an invalid QVariant, not an
// error.
void TstApplicationConfig::properties()
{
    // The screen width differs between machines, so the expected scale is worked out with the rule
    // that scaleForWidth has already tested.
    const ApplicationConfig::ScaleChoice scale =
        ApplicationConfig::scaleForWidth(QGuiApplication::primaryScreen()->availableGeometry().width());

    QCOMPARE(QCoreApplication::instance()->property("version"), QVariant(QStringLiteral("2.3.4")));
    QCOMPARE(QCoreApplication::instance()->property("scalefactor"), QVariant(scale.scaleFactor));
    QCOMPARE(QCoreApplication::instance()->property("fontSize"), QVariant(scale.fontPixelSize));
    QCOMPARE(QCoreApplication::instance()->property("ProjectName"), QVariant(QStringLiteral("PlexRoom")));
    QCOMPARE(QCoreApplication::instance()->property("AppKey"), QVariant(QStringLiteral("key-1")));
    // Not the project name: version.ini says PlexRoom, yet this property is VaronClass.
    QCOMPARE(QCoreApplication::instance()->property("appName"), QVariant(QStringLiteral("VaronClass")));
    QCOMPARE(QCoreApplication::instance()->property("isRunScreen"), QVariant(false));
    QCOMPARE(QCoreApplication::instance()->property("HostAddress"), QVariant(m_host));
    QCOMPARE(QCoreApplication::instance()->property("appID"), QVariant(QString(kAppId)));
    QCOMPARE(QCoreApplication::instance()->property("ipcamera_url"), QVariant(QString()));
    // Read by the IM client when it signs in.
    QCOMPARE(QCoreApplication::instance()->property("IMBrokerHost"), QVariant(QStringLiteral("broker.school.test")));
    QCOMPARE(QCoreApplication::instance()->property("IMBrokerPort"), QVariant(m_imBrokerPort));
    // Read by the home screen's clock sync.
    QCOMPARE(QCoreApplication::instance()->property("daytimeHost"), QVariant(QStringLiteral("127.0.0.1")));
    QCOMPARE(QCoreApplication::instance()->property("daytimePort"), QVariant(m_daytimePort));
    QCOMPARE(QCoreApplication::instance()->property("daytimeTimeoutMs"), QVariant(1500));
    QCOMPARE(QCoreApplication::instance()->property("language"), QVariant(QStringLiteral("zh_CN")));
    QCOMPARE(m_config->languageCode(), QStringLiteral("zh_CN"));
    QCOMPARE(m_config->scaleFactor(), scale.scaleFactor);

    // QFont::family returns the name that was asked for, so the check holds even where the font is
    // not installed.
    QCOMPARE(QApplication::font().family(), QStringLiteral("Microsoft YaHei"));
    QCOMPARE(QApplication::font().pixelSize(), scale.fontPixelSize);
    // This distance applies to the whole application and is larger than Qt's default of 10.
    QCOMPARE(QApplication::startDragDistance(), 20);
    QVERIFY(m_config->getNetWorkManager());
}

// The names are looked up letter by letter, so odd spellings such as API_IMGroupDestory and
// API_DeviceRegedit have to stay as they are on both sides.
void TstApplicationConfig::apiTable_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("value");

    QTest::newRow("API_GetResolution") << QByteArray("API_GetResolution") << "api/tandem/getresolution";
    QTest::newRow("API_SaveResolution") << QByteArray("API_SaveResolution") << "api/tandem/saveresolution";
    QTest::newRow("API_UserInfo") << QByteArray("API_UserInfo") << "api/user/userinfo";
    QTest::newRow("API_IMSign") << QByteArray("API_IMSign") << "api/im/getsign";
    QTest::newRow("API_IMGroupDestory") << QByteArray("API_IMGroupDestory") << "api/tandem/destroyim";
    QTest::newRow("API_CheckPermission") << QByteArray("API_CheckPermission") << "api/user/createssuser";
    // The one row whose value comes from version.ini.
    QTest::newRow("QRCodeUrl") << QByteArray("QRCodeUrl") << kQrUrl;
    QTest::newRow("API_Userfeedback") << QByteArray("API_Userfeedback") << "api/useraction/feedback";
    QTest::newRow("API_SchoolID") << QByteArray("API_SchoolID") << "api/user/getschoolbycode";
    QTest::newRow("API_DeviceRegedit") << QByteArray("API_DeviceRegedit") << "api/equipment/register";
    QTest::newRow("API_DeviceUseable") << QByteArray("API_DeviceUseable") << "api/equipment/equipinfo";
    // Unlike API_IMSign, this path starts with a slash; code that joins it to a host must allow
    // for both forms.
    QTest::newRow("API_GetIMSigName") << QByteArray("API_GetIMSigName") << "/api/im/getsign";
    QTest::newRow("API_CourseAction") << QByteArray("API_CourseAction") << "api/einteract/courseaction";
}

void TstApplicationConfig::apiTable()
{
    QFETCH(QByteArray, property);
    QFETCH(QString, value);
    QCOMPARE(QCoreApplication::instance()->property(property.constData()), QVariant(value));
}

// The constructor found no userAction group in version.ini, so it treated the value as true and
// stored 1, by the same rule needAction tests on its own.
void TstApplicationConfig::needActionWrittenBack()
{
    QCOMPARE(QCoreApplication::instance()->property("NeedAction"), QVariant(true));
    QSettings ini(appFolder() + "/version.ini", QSettings::IniFormat);
    QCOMPARE(ini.value("userAction/NeedAction").toString(), QStringLiteral("1"));
    // The rest of the file is kept.
    QCOMPARE(ini.value("versionInformation/projectName").toString(), QStringLiteral("PlexRoom"));
}

// Data functions run after initTestCase, so the temporary roots can be used for the expected
// folders. configDir lies under the data root, the others under the program folder.
void TstApplicationConfig::searchPaths_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("folder");

    const QString env = QDir::cleanPath(appFolder() + "/Environment");
    QTest::newRow("envDir") << "envDir" << env;
    QTest::newRow("configDir") << "configDir" << QDir::cleanPath(m_roots.dataRoot() + "/VaronClassDeviceInfo/config");
    QTest::newRow("imageDir") << "imageDir" << env + "/images";
    QTest::newRow("audioDir") << "audioDir" << env + "/audios";
    QTest::newRow("translationsDir") << "translationsDir" << env + "/translations";
}

void TstApplicationConfig::searchPaths()
{
    QFETCH(QString, prefix);
    QFETCH(QString, folder);

    const QStringList paths = QDir::searchPaths(prefix);
    // Exactly one folder per prefix, so a lookup cannot fall through to some other place.
    QCOMPARE(paths.size(), 1);
    QCOMPARE(QDir::cleanPath(paths.first()), folder);
    // initTestCase does not create the configDir folder itself, so for that row the check also
    // shows that the program made it.
    QVERIFY(QFileInfo(folder).isDir());
}

// The second call must return the same manager, and its QObject parent must be m_config, which
// therefore deletes it; callers must not.
void TstApplicationConfig::settingsManagerUnderTheDataRoot()
{
    IKcConfigManager* settings = m_config->getConfigManager();
    QVERIFY(settings);
    QCOMPARE(m_config->getConfigManager(), settings);
    QCOMPARE(settings->getObject()->parent(), static_cast<QObject*>(m_config.data()));
    const QString file = m_roots.dataRoot() + "/VaronClassDeviceInfo/config/VaronClass.xml";
    QVERIFY(QFile::exists(file));
    QCOMPARE(static_cast<KcConfigManager*>(settings)->filePath(), file);
    // The value is the text true and not a bool, because settings are kept as texts in the XML
    // file.
    QCOMPARE(QCoreApplication::instance()->property("isHD"), QVariant(QStringLiteral("true")));
}

// Follows one event through two objects: the IM singleton emits, and the login manager must answer
// with a state change.
void TstApplicationConfig::signedInElsewhereReachesTheLoginManager()
{
    IKcLoginManager* login = m_config->getNetWorkManager()->getLoginManager();
    QVERIFY(login);
    // getObject gives a plain QObject, so the spy finds the signal by its text; the signature must
    // match the declaration exactly.
    QSignalSpy states(login->getObject(), SIGNAL(sglLoginStateChanged(LoginState)));
    emit KcIM::getInstance()->sigSignedInElsewhere();
    // No event loop runs between the emit and this check, so the signal has to arrive directly.
    QCOMPARE(states.count(), 1);
    QCOMPARE(states.first().first().value<LoginState>(), LoginStateSignedInElsewhere);
}

// QTEST_MAIN creates a full QApplication, which the font, screen and drag distance checks need.
QTEST_MAIN(TstApplicationConfig)

#include "tst_applicationconfig.moc"
