#pragma once

#include <ikcnetcommandstransfor.h>

#include <QJsonObject>
#include <QObject>

class IKcClassRoomManager;
class IKcEventHandler;

// The main program's one net commands transfer: wraps whiteboard events and canvas commands into
// classroom event messages sent through the classroom manager, and turns the stroke and eraser
// events of other classrooms back into bare commands.
class KcNetCommandsTransfor : public QObject, public IKcNetCommandsTransfor
{
    Q_OBJECT
    Q_INTERFACES(IKcNetCommandsTransfor)

public:
    // Neither is owned; handler's stroke and eraser signals are followed from now on.
    KcNetCommandsTransfor(IKcClassRoomManager* classRoom, IKcEventHandler* handler);

    bool reserved(void* data) override;
    void sendNetEvent(QJsonObject event) override;
    void sendNetCommand(const QJsonObject& command) override;
    QObject* getObject() override;

    // The message sendNetCommand sends for command with the given own uid.
    static QJsonObject commandMessage(const QJsonObject& command, int ownUid);
    // The message sendNetEvent sends for event.
    static QJsonObject eventMessage(const QJsonObject& event);

public slots:
    void slotDrawStroke(QJsonObject json);
    void slotDrawEraser(QJsonObject json);

signals:
    void signalReceiveNetCommandInfo(QJsonObject& json);

private:
    void receive(const QJsonObject& message);
    void send(const QJsonObject& message);
    void showSizeWarning();
    static int appUid();

    IKcClassRoomManager* m_classRoom = nullptr;
    IKcEventHandler* m_handler = nullptr;
    int m_uid = 0;
};
