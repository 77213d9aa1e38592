/*
 * Sets up what the canvas program needs at start-up, all from the constructor: application name,
 * scale factor, network manager, search paths, language and watchdog settings. The constructor
 * needs an existing QCoreApplication, as it asks for the program folder and sets a property on the
 * application. Later callers read the stored results through the getters.
 */
#include "applicationconfig.h"

#include "ikcnetworkmanager.h"
#include "kcappenvironment.h"
#include "kcapptranslations.h"
#include "kccanvasappconstants.h"
#include "kcwirehub.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QSettings>

// m_translations is built from m_appName, which works because m_appName is declared first in the
// class; swapping the two members would hand over an unconstructed string.
ApplicationConfig::ApplicationConfig(QObject* parent)
    : QObject(parent)
    , m_appName(QLatin1String(KcCanvasAppConstants::AppName))
    , m_translations(std::make_unique<KcAppTranslations>(m_appName))
{
    const QString appFolder = QCoreApplication::applicationDirPath();
    const QString envPath = KcAppEnvironment::environmentPath(appFolder);

    QCoreApplication::setApplicationName(m_appName);
    m_scaleFactor = KcAppEnvironment::scaleForWidth(KcAppEnvironment::primaryAvailableWidth()).scaleFactor;
    // Lets code that holds no pointer to this object read the factor from the application.
    qApp->setProperty("scalefactor", m_scaleFactor);

    m_networkManager = KcWirehub::getInst(this);

    KcAppEnvironment::addSearchPaths(envPath);
    loadLanguage(QLatin1String(KcCanvasAppConstants::Language));
    if (m_networkManager)
        m_networkManager->setLanguage(QLatin1String(KcCanvasAppConstants::Language));

    readSettings(appFolder);
}

// The translators stay installed until the process ends.
ApplicationConfig::~ApplicationConfig() = default;

void ApplicationConfig::loadLanguage(const QString& language)
{
    m_languageCode = m_translations->load(language);
}

void ApplicationConfig::readSettings(const QString& appFolder)
{
    const QSettings ini(QDir(appFolder).filePath(QStringLiteral("version.ini")), QSettings::IniFormat);

    // The part of the key before the slash is the section of the INI file. A value of blanks only
    // trims to empty and counts as missing.
    m_watchedProgram = ini.value(QLatin1String(KcCanvasAppConstants::WatchedProgramKey)).toString().trimmed();
    if (m_watchedProgram.isEmpty())
        m_watchedProgram = QLatin1String(KcCanvasAppConstants::DefaultWatchedProgram);

    // Set first, so a missing key keeps the default without a warning.
    m_watchIntervalMs = KcCanvasAppConstants::DefaultWatchIntervalMs;
    const QVariant interval = ini.value(QLatin1String(KcCanvasAppConstants::WatchIntervalKey));
    if (interval.isValid()) {
        bool ok = false;
        const int value = interval.toString().trimmed().toInt(&ok);
        // Both limits are accepted: "10" is used, while "5" and "10s" are logged and leave 10000
        // in place.
        if (ok && value >= KcCanvasAppConstants::MinWatchIntervalMs && value <= KcCanvasAppConstants::MaxWatchIntervalMs)
            m_watchIntervalMs = value;
        else
            qWarning().noquote() << QStringLiteral("[%1] is not a number from %2 to %3; using %4 ms")
                                        .arg(QLatin1String(KcCanvasAppConstants::WatchIntervalKey))
                                        .arg(KcCanvasAppConstants::MinWatchIntervalMs)
                                        .arg(KcCanvasAppConstants::MaxWatchIntervalMs)
                                        .arg(m_watchIntervalMs);
    }
}
