#pragma once

#include <QJsonObject>
#include <QString>
#include <QtPlugin>

class QWidget;
class IKcActionManager;
class IKcNetWorkManager;
class IKcDeviceManger;
class IKcConfigManager;
class IKcClassRoomManager;
class IKcNetCommandsTransfor;
class IKcEventHandler;
class IKcEventCenter;

// One screen of the classroom program, as the scenario manager drives it.
// A switch runs the old screen's checkOutScenario, the new one's checkInScenario and
// showScenario, then the old one's hideScenario.
class IKcScenario
{
public:
    virtual void initScenario() = 0;
    virtual void showScenario() = 0;
    virtual void hideScenario() = 0;
    // json is the whole switch message; its "property" carries the course record or way-back values.
    virtual void checkInScenario(QJsonObject json) = 0;
    virtual QJsonObject checkOutScenario() = 0;
    virtual void setActionManager(IKcActionManager* manager) = 0;
    virtual IKcActionManager* getActionManager() = 0;
    virtual void setNetWorkManager(IKcNetWorkManager* manager) = 0;
    virtual IKcNetWorkManager* getNetWorkManager() = 0;
    virtual void setDeviceManager(IKcDeviceManger* manager) = 0;
    virtual IKcDeviceManger* getDeviceManager() = 0;
    virtual void setConfigManager(IKcConfigManager* manager) = 0;
    virtual IKcConfigManager* getConfigManager() = 0;
    virtual void setClassRoomManager(IKcClassRoomManager* manager) = 0;
    virtual IKcClassRoomManager* getClassRoomManager() = 0;
    virtual void setNetCommandsTransfor(IKcNetCommandsTransfor* transfor) = 0;
    virtual IKcNetCommandsTransfor* getNetCommandsTransfor() = 0;
    // The getter of the event handler; it bears the setter's name.
    virtual IKcEventHandler* setEventHandler() = 0;
    virtual void setEventHandler(IKcEventHandler* handler) = 0;
    virtual void setEventCenter(IKcEventCenter* center) = 0;
    virtual IKcEventCenter* getEventCenter() = 0;
    virtual QString getScenarioID() = 0;
    virtual QWidget* getScenarioMainWindow() = 0;
    virtual void receiveCommandLine(QJsonObject json) = 0;

protected:
    ~IKcScenario() = default;
};

#define IKcScenario_iid "com.zqt.PlexRoom.IKcScenario/1.0"
Q_DECLARE_INTERFACE(IKcScenario, IKcScenario_iid)
