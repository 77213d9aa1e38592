#pragma once

#include "ikcconfigmanager.h"

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QVariant>

class IKcNetWorkManager;

// Keeps the classroom computer's audio and video device settings in "VaronClass.xml" in the
// first "configDir" search path, and publishes the engine's share of them as application
// properties.
class KcConfigManager : public QObject, public IKcConfigManager
{
    Q_OBJECT
public:
    explicit KcConfigManager(IKcNetWorkManager* network, QObject* parent = nullptr);
    ~KcConfigManager() override;

    QObject* getObject() override;
    QVariant getConfigValue(QString key) override;
    void setConfigValue(QString key, QVariant value) override;
    void saveConfig() override;

    QString filePath() const;

    // The sixteen settings with their defaults.
    static QMap<QString, QVariant> defaultValues();
    // True when names read from a file are those of an older layout.
    static bool needsMigration(const QStringList& names);

signals:
    void sigConfigSettingsChanged(QJsonObject param);

private:
    void load();
    bool readFile(QMap<QString, QVariant>* values) const;
    void writeFile(const QMap<QString, QVariant>& values) const;
    QVariantMap audioProperty() const;
    QVariantMap videoProperty();

    QMap<QString, QVariant> m_values;
    QMap<QString, QVariant> m_defaults;
    QString m_appName;
    QString m_fileName;
    QString m_folder;
    IKcNetWorkManager* m_network = nullptr;
};
