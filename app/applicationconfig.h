#pragma once

#include "kcappenvironment.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

class IKcConfigManager;
class IKcNetWorkManager;
class KcConfigManager;
class KcTandemApp;
class KcAppTranslations;
class QSettings;

// Everything the main program relies on before any service starts: the touch-board test, the
// Environment folder, scale factor and font, "version.ini", the application properties and web
// API table, the search paths, the network centre, the translations and the settings manager.
class ApplicationConfig : public QObject
{
    Q_OBJECT
public:
    // Scale factor and application font size for a screen width.
    using ScaleChoice = KcAppEnvironment::ScaleChoice;

    // Where the IM client finds its MQTT broker.
    struct BrokerAddress
    {
        QString host;
        quint16 port = 0;
    };

    // The Daytime server the home screen sets the clock from.
    struct DaytimeServer
    {
        QString host;
        int port = 0;
        int timeoutMs = 0;
    };

    explicit ApplicationConfig(KcTandemApp* app, QObject* parent = nullptr);
    ~ApplicationConfig() override;

    virtual IKcNetWorkManager* getNetWorkManager();
    virtual IKcConfigManager* getConfigManager();

    void setApiProperties();
    void initWirehub();
    void loadLanguage(const QString& language);
    bool queryBoardLibrary();
    bool detectRunScreen();

    bool isRunScreen() const { return m_isRunScreen; }
    double scaleFactor() const { return m_scaleFactor; }
    QString languageCode() const { return m_languageCode; }

    static QString joinPath(const QString& folder, const QString& relative);

    // The rules behind the construction, free of the running machine.
    static ScaleChoice scaleForWidth(int availableWidth);
    static bool isRunScreenFor(bool boardSays, int digitizerFlags, int maximumTouches);
    // The Environment folder relative to the program's folder.
    static QString environmentFolder(const QString& appFolder);
    // [userAction] NeedAction; writes 1 under that key when it is missing or empty.
    static bool readNeedAction(QSettings& versionIni);
    // [deployment] rtcAppId when it is 32 lower-case hexadecimal digits, else empty.
    static QString readRtcAppId(QSettings& versionIni);
    // [deployment] qrCodeUrl when it is an http(s) address ending in "sc_id=", else empty.
    static QString readQrCodeUrl(QSettings& versionIni);
    // [deployment] imBrokerHost (an IP address or host name) and imBrokerPort (1 to 65535); a
    // missing or unusable value gives its default, 127.0.0.1 and 1883.
    static BrokerAddress readImBroker(QSettings& versionIni);
    // [deployment] daytimeHost (an IP address or host name), daytimePort (1 to 65535) and
    // daytimeTimeoutMs (1 to 600000); a missing or unusable value gives its default, a public
    // server, 13 and 3000.
    static DaytimeServer readDaytimeServer(QSettings& versionIni);
    // The board library, looked for only in the program's folder.
    static QString boardLibraryPath();

private:
    IKcNetWorkManager* m_networkManager = nullptr;
    KcConfigManager* m_configManager = nullptr;
    bool m_isRunScreen = false;
    QString m_appName;
    QString m_languageCode;
    KcAppTranslations* m_translations = nullptr;
    double m_scaleFactor = 1.0;
    QJsonObject m_startParameters;
    QString m_qrCodeUrl;
};
