/*
 * Lets the program start, switch and command its screens through JSON messages without knowing the
 * implementing class, which receives its network, configuration and companion-device services
 * through setters.
 */
#pragma once

#include <QJsonObject>
#include <QtPlugin>

class QObject;
class IKcNetWorkManager;
class IKcConfigManager;
class IKcAndroidDevManager;

// The main program's hub: owns the classroom services and switches between the screens.
class IKcScenarioManager
{
public:
    virtual QObject* getObject() = 0;
    virtual void startScenario(QJsonObject json) = 0;
    virtual void switchScenario(QJsonObject json) = 0;
    virtual void receiveScenarioCommand(QJsonObject json) = 0;
    virtual void setNetWorkManager(IKcNetWorkManager* manager) = 0;
    virtual void setConfigManager(IKcConfigManager* manager) = 0;
    virtual void setAndroidDevManager(IKcAndroidDevManager* manager) = 0;

protected:
    ~IKcScenarioManager() = default;
};

#define IKcScenarioManager_iid "com.zqt.PlexRoom.IKcScenarioManager/1.0"
// qobject_cast looks the interface up by this id string, so implementers and callers must be built
// with the same one.
Q_DECLARE_INTERFACE(IKcScenarioManager, IKcScenarioManager_iid)
