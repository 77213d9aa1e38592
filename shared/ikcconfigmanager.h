#pragma once

#include <QString>
#include <QVariant>

class QObject;

// The classroom computer's audio and video device settings, kept in an XML file.
class IKcConfigManager
{
public:
    virtual QObject* getObject() = 0;
    virtual QVariant getConfigValue(QString key) = 0;
    virtual void setConfigValue(QString key, QVariant value) = 0;
    virtual void saveConfig() = 0;

protected:
    ~IKcConfigManager() = default;
};
