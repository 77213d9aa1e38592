#pragma once

#include "ikceventcenter.h"
#include "recordingclassroommanager.h"
#include "recordingeventhandler.h"
#include "teachingservices.h"

#include <QJsonObject>

// The services the speaker screen is handed, each with the signals the scenario follows and a
// record of what the screen asked of it.

class TeachClassRoom : public RecordingClassRoomManager
{
    Q_OBJECT

public:
    bool setNetworkState(const bool& online) override
    {
        m_networkStates.append(online);
        return true;
    }
    QList<bool> networkStates() const { return m_networkStates; }
    int sendMessage(const QJsonObject& message) override
    {
        m_sentMessages.append(message);
        return 0;
    }
    // The event messages sent to the other classrooms, in order.
    QList<QJsonObject> sentMessages() const { return m_sentMessages; }

signals:
    void signalUserJoined(IKcUser* user);

private:
    QList<bool> m_networkStates;
    QList<QJsonObject> m_sentMessages;
};

class TeachEvents : public RecordingEventHandler
{
    Q_OBJECT

signals:
    void signalOnReceiveUserHandUp(const QJsonObject& params);
    void signalOnReceiveUserLeave(const QJsonObject& params);
};

// The whiteboard's event centre, keeping the state monitor it is given.
class TeachEventCenter : public QObject, public IKcEventCenter
{
    Q_OBJECT

public:
    QObject* getObject() override { return this; }
    void postStrokeCommand(const QJsonObject&) override {}
    void setWebDataCommunite(IKcWebDataCommunite*) override {}
    void setNetStrokeController(IKcNetStrokeController*) override {}
    void requestHistoryData() override { ++historyRequests; }
    void requestWholeHistory() override { ++wholeHistoryRequests; }
    void enterCourseRoom() override {}
    void exitCourseRoom() override {}
    IKcNetStrokeController* getNetStrokeController() override { return nullptr; }
    void setNetWorkStateMonitor(IKcNetWorkStateMonitor* given) override { monitors.append(given); }
    void setNetCanvasOpen(bool open) override { netCanvasOpen.append(open); }

    QList<IKcNetWorkStateMonitor*> monitors;
    int historyRequests = 0;
    int wholeHistoryRequests = 0;
    QList<bool> netCanvasOpen;
};
