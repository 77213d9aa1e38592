#pragma once

#include <QObject>
#include <QString>

#include <memory>

class IKcNetWorkManager;
class KcAppTranslations;

// The canvas program's reduced configuration: application name, Environment search paths, scale
// factor, network centre and translations, by the same rules as the classroom program's.
class ApplicationConfig : public QObject
{
    Q_OBJECT
public:
    explicit ApplicationConfig(QObject* parent = nullptr);
    ~ApplicationConfig() override;

    void loadLanguage(const QString& language);

    double scaleFactor() const { return m_scaleFactor; }
    IKcNetWorkManager* getNetWorkManager() const { return m_networkManager; }

    // The watchdog's settings from "version.ini" beside the program; a missing or unusable value
    // gives its default (logged when unusable).
    QString watchedProgram() const { return m_watchedProgram; }
    int watchIntervalMs() const { return m_watchIntervalMs; }

private:
    void readSettings(const QString& appFolder);

    QString m_appName;
    QString m_languageCode;
    std::unique_ptr<KcAppTranslations> m_translations;
    IKcNetWorkManager* m_networkManager = nullptr;
    double m_scaleFactor = 1.0;
    QString m_watchedProgram;
    int m_watchIntervalMs = 0;
};
