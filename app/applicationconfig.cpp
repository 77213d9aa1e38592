/*
 * Builds the application-wide state that later code reads. The constructor does nearly all of it
 * in one fixed order: touch-screen test, scale and font, reading "version.ini", publishing the
 * values as dynamic properties of the application object, search paths, network centre, language,
 * settings manager. The static read functions take the open QSettings and turn one entry each into
 * a usable value, falling back to a default or an empty string with a log line. What they return
 * goes into the properties, so other code needs no pointer to this object to read it.
 */
#include "applicationconfig.h"

#include "ikcnetworkmanager.h"
#include "kcapptranslations.h"
#include "kcappfolder.h"
#include "kcclocksyncconstants.h"
#include "kcconfigmanager.h"
#include "kcim.h"
#include "kcimconstants.h"
#include "kcipc.h"
#include "kcipcchannels.h"
#include "kcpaths.h"
#include "kcsysteminfo.h"
#include "kctandemapp.h"
#include "kcwirehub.h"
#include "wirehubconstants.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QHostAddress>
#include <QLibrary>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QToolTip>
#include <QUrl>

namespace {

const char kAppName[] = "VaronClass";
const char kLanguage[] = "zh_CN";
const char kFontFamily[] = "Microsoft YaHei";
const char kBoardLibrary[] = "HidDev/app_api";
const char kBoardFunction[] = "APPAPI_GetBoardInfo";
const char kCheckMode[] = "qtcpsocket";
// Pixels the pointer must travel with the button down before Qt treats the press as a drag.
constexpr int kStartDragDistance = 20;

using GetBoardInfo = int (*)(char** buffer, int* length, int flags);

// An IP address or a host name: dot-separated labels of letters, digits and inner hyphens.
bool isHostAddressOrName(const QString& host)
{
    // The lookahead limits the whole name to 253 characters, and each label is a first character,
    // up to 61 inner ones and a last one, so 63 at most. "room-1.local" matches; "-room" and
    // "room..local" do not, because a label must begin and end with a letter or digit.
    static const QRegularExpression hostName(
        QStringLiteral("^(?=.{1,253}$)[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?"
                       "(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    // The address test is needed beside the pattern because an IPv6 literal such as "::1" contains
    // colons, which the pattern refuses.
    return !QHostAddress(host).isNull() || hostName.match(host).hasMatch();
}

// [deployment] <key> when it is a whole number from 1 to maximum, else fallback (with a log line
// when the value is there but unusable).
int readDeploymentNumber(QSettings& versionIni, const char* key, int maximum, int fallback)
{
    // Read as text first: a missing key gives an empty string, which a direct conversion to int
    // could not tell from a malformed value.
    const QString text = versionIni.value(QStringLiteral("deployment/") + QLatin1String(key)).toString().trimmed();
    bool ok = false;
    const int value = text.toInt(&ok);
    // Tested before the conversion result, since empty text also leaves ok false and would then be
    // logged as a bad value instead of an absent one.
    if (text.isEmpty()) {
        qDebug().noquote() << QStringLiteral("ApplicationConfig: [deployment] %1 is not set; using %2")
                                  .arg(QLatin1String(key))
                                  .arg(fallback);
        return fallback;
    }
    // With a maximum of 65535, "13x" fails the conversion and "70000" converts but is out of
    // range; both give the fallback.
    if (!ok || value < 1 || value > maximum) {
        qWarning().noquote() << QStringLiteral("ApplicationConfig: [deployment] %1 is not a number from 1 to %2; using %3")
                                    .arg(QLatin1String(key))
                                    .arg(maximum)
                                    .arg(fallback);
        return fallback;
    }
    return value;
}

// Stores the value as a dynamic property of the application object. Without such an object the
// value is silently dropped, so the QApplication has to exist before an ApplicationConfig is
// constructed.
void setAppProperty(const char* name, const QVariant& value)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->setProperty(name, value);
}

} // namespace

// The order matters. The properties are set before the network centre is requested, so code that
// runs during its creation already finds them, and the settings manager comes last because it is
// handed the network centre's pointer.
ApplicationConfig::ApplicationConfig(KcTandemApp* app, QObject* parent)
    : QObject(parent)
{
    // A null app is allowed and leaves the start parameters empty.
    if (app)
        m_startParameters = app->currentStartParameters();

    m_isRunScreen = detectRunScreen();

    const QString appFolder = KcAppFolder::path();

    m_appName = QLatin1String(kAppName);
    m_translations = new KcAppTranslations(m_appName);

    QFont font{QString::fromLatin1(kFontFamily)};
    // One choice supplies both the scale factor and the font pixel size, so the two stay matched.
    const ScaleChoice scale = scaleForWidth(KcAppEnvironment::primaryAvailableWidth());
    m_scaleFactor = scale.scaleFactor;

    QSettings versionIni(KcAppFolder::versionIniPath(), QSettings::IniFormat);
    // The codec has to be set before the first value is read; otherwise Qt 5 takes the INI bytes
    // as Latin-1 and non-ASCII text such as a project name is garbled.
    versionIni.setIniCodec("UTF-8");
    const QString version = versionIni.value("versionInformation/version").toString();
    const QString projectName = versionIni.value("versionInformation/projectName").toString();
    const QString appKey = versionIni.value("versionInformation/appKey").toString();
    const QString host = versionIni.value("versionInformation/ssHost").toString();
    const QString rtcAppId = readRtcAppId(versionIni);
    m_qrCodeUrl = readQrCodeUrl(versionIni);
    const BrokerAddress imBroker = readImBroker(versionIni);
    const DaytimeServer daytime = readDaytimeServer(versionIni);

    setAppProperty("version", version);
    setAppProperty("scalefactor", m_scaleFactor);
    setAppProperty("fontSize", scale.fontPixelSize);
    setAppProperty("ProjectName", projectName);
    setAppProperty("AppKey", appKey);
    setAppProperty("appName", m_appName);
    setAppProperty("isRunScreen", m_isRunScreen);
    setAppProperty("HostAddress", host);
    setAppProperty("appID", rtcAppId);
    // The network centre's HTTP clients check the value and fall back to their 16 MiB cap.
    setAppProperty(WirehubConstants::MaxReplyBytesProperty, versionIni.value("deployment/httpMaxReplyBytes"));
    // The engine checks these and falls back to its 3000 ms and 1000 ms.
    setAppProperty("screenShareWaitMs", versionIni.value("deployment/screenShareWaitMs"));
    setAppProperty("rtspProbeTimeoutMs", versionIni.value("deployment/rtspProbeTimeoutMs"));
    setAppProperty(KcIMConstants::PropertyBrokerHost, imBroker.host);
    setAppProperty(KcIMConstants::PropertyBrokerPort, int(imBroker.port));
    setAppProperty("ipcamera_url", QString());
    setAppProperty(KcClockSyncConstants::kHostProperty, daytime.host);
    setAppProperty(KcClockSyncConstants::kPortProperty, daytime.port);
    setAppProperty(KcClockSyncConstants::kTimeoutProperty, daytime.timeoutMs);

    // Publishes m_qrCodeUrl among the API paths, so it must come after readQrCodeUrl has filled
    // that member.
    setApiProperties();

    setAppProperty("NeedAction", readNeedAction(versionIni));

    // The size is completed here, before the font is handed over by copy. Tool tips have a font of
    // their own in Qt and need the second call.
    font.setPixelSize(scale.fontPixelSize);
    QApplication::setFont(font);
    QToolTip::setFont(font);
    QApplication::setStartDragDistance(kStartDragDistance);

    const QString configFolder =
        KcPaths::allUsersProfile() + QStringLiteral("/VaronClassDeviceInfo/config/");
    // mkpath also creates missing parent folders. A failure is only logged: the search path below
    // is registered regardless, and files under it then simply cannot be opened.
    if (!QFileInfo(configFolder).isDir() && !QDir().mkpath(configFolder))
        qWarning() << "ApplicationConfig: cannot create the config folder" << configFolder;

    KcAppEnvironment::addSearchPaths(KcAppEnvironment::environmentPath(appFolder));
    // Lets files be opened as "configDir:name" without knowing the real folder.
    QDir::addSearchPath(QStringLiteral("configDir"), configFolder);

    // Must precede the language and settings steps, which use m_networkManager. That pointer stays
    // null when no network centre could be had, hence the check below.
    initWirehub();

    loadLanguage(QLatin1String(kLanguage));
    if (m_networkManager)
        m_networkManager->setLanguage(QLatin1String(kLanguage));

    m_configManager = new KcConfigManager(m_networkManager, this);
}

// The translators and the network centre stay for the rest of the process.
ApplicationConfig::~ApplicationConfig() = default;

// Null when initWirehub could not obtain a network centre, so callers have to check.
IKcNetWorkManager* ApplicationConfig::getNetWorkManager()
{
    return m_networkManager;
}

IKcConfigManager* ApplicationConfig::getConfigManager()
{
    if (!m_configManager)
        m_configManager = new KcConfigManager(m_networkManager, this);
    return m_configManager;
}

// Publishes the web API table. The values are paths without a host, except QRCodeUrl, which is a
// complete address or empty. API_GetIMSigName is the one path that starts with a slash, which
// matters to code that joins it to a host.
void ApplicationConfig::setApiProperties()
{
    setAppProperty("API_GetResolution", QStringLiteral("api/tandem/getresolution"));
    setAppProperty("API_SaveResolution", QStringLiteral("api/tandem/saveresolution"));
    setAppProperty("API_UserInfo", QStringLiteral("api/user/userinfo"));
    setAppProperty("API_IMSign", QStringLiteral("api/im/getsign"));
    setAppProperty("API_IMGroupDestory", QStringLiteral("api/tandem/destroyim"));
    setAppProperty("API_CheckPermission", QStringLiteral("api/user/createssuser"));
    setAppProperty("QRCodeUrl", m_qrCodeUrl);
    setAppProperty("API_Userfeedback", QStringLiteral("api/useraction/feedback"));
    setAppProperty("API_SchoolID", QStringLiteral("api/user/getschoolbycode"));
    setAppProperty("API_DeviceRegedit", QStringLiteral("api/equipment/register"));
    setAppProperty("API_DeviceUseable", QStringLiteral("api/equipment/equipinfo"));
    setAppProperty("API_GetIMSigName", QStringLiteral("/api/im/getsign"));
    setAppProperty("API_CourseAction", QStringLiteral("api/einteract/courseaction"));
}

// Can be called again: once the network centre is held, a further call only sets the check mode.
// After a failure the pointer stays null, so the next call tries afresh.
void ApplicationConfig::initWirehub()
{
    if (!m_networkManager) {
        m_networkManager = KcWirehub::getInst(this);
        if (!m_networkManager) {
            qWarning() << "ApplicationConfig: no network centre";
            return;
        }
        auto* ipc = new KcIPC(KcIpcChannels::NetworkCentre, false, this);
        // The connect below uses the string form because getObject() hands out the receiver as a
        // plain object. A renamed signal or slot would still compile and only show as a warning at
        // run time.
        if (IKcLoginManager* login = m_networkManager->getLoginManager()) {
            login->setIPC(ipc);
            // A newer sign-in of this classroom's user elsewhere ends this one: the screens hear
            // it from the login manager.
            connect(KcIM::getInstance(), SIGNAL(sigSignedInElsewhere()), login->getObject(),
                    SLOT(slotSignedInElsewhere()));
        }
    }
    if (IKcNetWorkStateMonitor* monitor = m_networkManager->getNetWorkStateMonitor())
        monitor->setCheckMode(QLatin1String(kCheckMode));
}

// Keeps the code that load() returns, not the one asked for, so languageCode() reports the
// translator's answer. The constructor must have created m_translations before this runs.
void ApplicationConfig::loadLanguage(const QString& language)
{
    m_languageCode = m_translations->load(language);
}

// True only when the library loads, exports the function and the function returns 0. A missing
// library is an ordinary case, logged at debug level, and makes detectRunScreen fall back to the
// system's touch data.
bool ApplicationConfig::queryBoardLibrary()
{
    // Loaded by absolute path only: a board library found on the library search path could be
    // anybody's.
    QLibrary library(boardLibraryPath());
    GetBoardInfo getBoardInfo = nullptr;
    // Up to two rounds: the second repeats whichever step failed, the loading or the symbol
    // lookup. The library stays loaded after this function returns, since the QLibrary destructor
    // does not unload it.
    for (int attempt = 0; attempt < 2 && !getBoardInfo; ++attempt) {
        if (library.isLoaded() || library.load())
            getBoardInfo = reinterpret_cast<GetBoardInfo>(library.resolve(kBoardFunction));
    }
    if (!getBoardInfo) {
        qDebug() << "ApplicationConfig: no board library" << library.fileName();
        return false;
    }
    // The function needs somewhere to put its output, but only its return code decides the answer.
    char* buffer = nullptr;
    int length = 0;
    return getBoardInfo(&buffer, &length, 0) == 0;
}

// The board library has the first word; the digitizer data is consulted only when it does not
// confirm a board. By then that answer is known to be no, which is why false is passed on below.
bool ApplicationConfig::detectRunScreen()
{
    if (queryBoardLibrary())
        return true;
    const int digitizer = KcSystemInfo::digitizerFlags();
    const int touches = KcSystemInfo::maximumTouches() & 0xff;
    if (digitizer & (KcSystemInfo::kIntegratedTouch | KcSystemInfo::kExternalTouch))
        qDebug() << "ApplicationConfig: maximum touches" << touches;
    return isRunScreenFor(false, digitizer, touches);
}

QString ApplicationConfig::joinPath(const QString& folder, const QString& relative)
{
    return KcAppEnvironment::joinPath(folder, relative);
}

ApplicationConfig::ScaleChoice ApplicationConfig::scaleForWidth(int availableWidth)
{
    return KcAppEnvironment::scaleForWidth(availableWidth);
}

// Without a confirmed board, the screen counts when a touch digitizer is present and the low byte
// of the touch count is 6 to 254. So 10 touches pass, 5 and 255 do not, and 0x10A passes because
// its low byte is 10.
bool ApplicationConfig::isRunScreenFor(bool boardSays, int digitizerFlags, int maximumTouches)
{
    if (boardSays)
        return true;
    if (!(digitizerFlags & (KcSystemInfo::kIntegratedTouch | KcSystemInfo::kExternalTouch)))
        return false;
    const int touches = maximumTouches & 0xff;
    return touches >= 6 && touches <= 254;
}

QString ApplicationConfig::environmentFolder(const QString& appFolder)
{
    return KcAppEnvironment::environmentFolder(appFolder);
}

// Missing or empty counts as yes, and 1 is written back so the key is there to edit. Any other
// text goes through toInt: "0" and "abc" both give false, "2" gives true.
bool ApplicationConfig::readNeedAction(QSettings& versionIni)
{
    const QString key = QStringLiteral("userAction/NeedAction");
    const QString text = versionIni.value(key).toString();
    if (text.isEmpty()) {
        versionIni.setValue(key, 1);
        // Forces the write now, because QSettings otherwise delays it and status() could not yet
        // report a failure. The result is true even if the file cannot be written.
        versionIni.sync();
        if (versionIni.status() != QSettings::NoError)
            qWarning() << "ApplicationConfig: cannot write NeedAction to" << versionIni.fileName();
        return true;
    }
    return text.toInt() != 0;
}

QString ApplicationConfig::readRtcAppId(QSettings& versionIni)
{
    const QString value = versionIni.value("deployment/rtcAppId").toString();
    if (value.isEmpty()) {
        qDebug() << "ApplicationConfig: [deployment] rtcAppId is not set";
        return {};
    }
    // The anchors demand exactly 32 digits: 31 digits, or a single upper-case "A" among 32, make
    // the whole value unusable. The warning does not repeat the value.
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{32}$"));
    if (!pattern.match(value).hasMatch()) {
        qWarning() << "ApplicationConfig: [deployment] rtcAppId is not 32 lower-case hexadecimal"
                      " digits; ignored";
        return {};
    }
    return value;
}

QString ApplicationConfig::readQrCodeUrl(QSettings& versionIni)
{
    const QString value = versionIni.value("deployment/qrCodeUrl").toString();
    if (value.isEmpty()) {
        qDebug() << "ApplicationConfig: [deployment] qrCodeUrl is not set";
        return {};
    }
    // Strict mode rejects malformed text that the default mode would try to repair.
    const QUrl url(value, QUrl::StrictMode);
    // The host test is separate because an address can be valid without one, as "http:page" is.
    // QUrl lower-cases the scheme, so "HTTPS" passes too.
    const bool web = url.isValid() && !url.host().isEmpty()
                     && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
    // The parameter has to be left open at the very end: an address ending in "sc_id=5" is
    // refused.
    if (!web || !value.endsWith(QLatin1String("sc_id="))) {
        qWarning() << "ApplicationConfig: [deployment] qrCodeUrl is no web address ending in"
                      " \"sc_id=\"; ignored:" << value;
        return {};
    }
    return value;
}

// Host and port are judged separately, so one bad entry does not discard the other. With
// imBrokerHost "my host" and imBrokerPort 1884 the result is the default host with port 1884.
ApplicationConfig::BrokerAddress ApplicationConfig::readImBroker(QSettings& versionIni)
{
    BrokerAddress broker{QString::fromLatin1(KcIMConstants::DefaultBrokerHost), KcIMConstants::DefaultBrokerPort};

    const QString host = versionIni.value("deployment/imBrokerHost").toString().trimmed();
    if (host.isEmpty())
        qDebug() << "ApplicationConfig: [deployment] imBrokerHost is not set; using" << broker.host;
    else if (!isHostAddressOrName(host))
        qWarning() << "ApplicationConfig: [deployment] imBrokerHost is no IP address or host name; using"
                   << broker.host;
    else
        broker.host = host;

    const QString portText = versionIni.value("deployment/imBrokerPort").toString().trimmed();
    bool ok = false;
    // Parsed as int and range-checked before the cast to quint16, which would otherwise turn 70000
    // into 4464.
    const int port = portText.toInt(&ok);
    if (portText.isEmpty())
        qDebug() << "ApplicationConfig: [deployment] imBrokerPort is not set; using" << broker.port;
    else if (!ok || port < 1 || port > 65535)
        qWarning() << "ApplicationConfig: [deployment] imBrokerPort is not a port from 1 to 65535; using"
                   << broker.port;
    else
        broker.port = quint16(port);
    return broker;
}

// Starts from the defaults and replaces each field on its own, so the result is complete whatever
// the file holds.
ApplicationConfig::DaytimeServer ApplicationConfig::readDaytimeServer(QSettings& versionIni)
{
    DaytimeServer server{QString::fromLatin1(KcClockSyncConstants::kDefaultHost), KcClockSyncConstants::kDefaultPort,
                         KcClockSyncConstants::kDefaultTimeoutMs};

    const QString host = versionIni.value("deployment/daytimeHost").toString().trimmed();
    if (host.isEmpty())
        qDebug() << "ApplicationConfig: [deployment] daytimeHost is not set; using" << server.host;
    else if (!isHostAddressOrName(host))
        qWarning() << "ApplicationConfig: [deployment] daytimeHost is no IP address or host name; using"
                   << server.host;
    else
        server.host = host;

    // The current default goes in as the fallback, so an unusable entry assigns the field its own
    // value again.
    server.port = readDeploymentNumber(versionIni, "daytimePort", 65535, server.port);
    server.timeoutMs = readDeploymentNumber(versionIni, "daytimeTimeoutMs", 600000, server.timeoutMs);
    return server;
}

// Carries no file suffix: QLibrary tries the platform's own, such as ".so", when loading.
QString ApplicationConfig::boardLibraryPath()
{
    return KcAppFolder::path() + QLatin1Char('/') + QLatin1String(kBoardLibrary);
}
