#pragma once

#include <QString>
#include <QStringList>
#include <QtPlugin>

class QObject;
class IKcVideoSource;
class IKcAndroidDevManager;
class IKcClassRoomManager;
class IKcVideoSourceData;

// Turns a video scenario ("ID_VIDEO_SCENARIO_*") into the local video source that runs.
// Exactly one manager is current; the classroom manager's getVideoSourceManager returns it.
class IKcVideoSourceManager
{
public:
    virtual QObject* getObject() = 0;
    virtual IKcVideoSource* getCurrentSource() = 0;
    virtual void switchSource(const QString& scenario, int type, const QString& sourceInfo) = 0;
    virtual void switchScenario(const QString& scenario) = 0;
    virtual int stopVideo() = 0;
    virtual void setAndroidDevManager(IKcAndroidDevManager* link) = 0;
    virtual void setClassRoomManager(IKcClassRoomManager* manager) = 0;
    virtual void setVideoSourceData(IKcVideoSourceData* data) = 0;
    virtual QString getCurrentScenario() = 0;
    virtual QStringList getScenarioList() = 0;
    virtual void setNetworkState(bool online) = 0;
    // Takes over the scenario another manager served.
    virtual void activate(QString scenario, bool online) = 0;
    // Gives up serving; returns the scenario it served.
    virtual QString deactivate() = 0;

protected:
    ~IKcVideoSourceManager() = default;
};

#define IKcVideoSourceManager_iid "com.zqt.PlexRoom.IKcVideoSourceManager/1.0"
Q_DECLARE_INTERFACE(IKcVideoSourceManager, IKcVideoSourceManager_iid)
