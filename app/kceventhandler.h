#pragma once

#include "ikceventhandler.h"
#include "kceventhandlerconstants.h"

#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QString>

class IKcActionManager;
class IKcClassRoomManager;
class KcIM;

// Carries classroom events over the course's IM group and dispatches them by "eventid".
class KcEventHandler : public QObject, public IKcEventHandler
{
    Q_OBJECT
public:
    // Uses the process-wide IM client.
    KcEventHandler(IKcClassRoomManager* classroom, IKcActionManager* actions, QObject* parent = nullptr);
    // Uses the given IM client (not owned), so that several classrooms can live in one process.
    KcEventHandler(IKcClassRoomManager* classroom, IKcActionManager* actions, KcIM* im,
                   QObject* parent = nullptr);
    ~KcEventHandler() override;

    QObject* getObject() override;
    void reserved(void* data) override;
    void joinCourseGroup(int appId, QString identifier, int accountType, QString sign) override;
    void dispatchEvent(const QJsonObject& message) override;
    void sendEvent(const QJsonObject& message) override;
    void setCourseInfo(const QJsonObject& record) override;
    void setHttpRequester(IKcHttpRequester* requester) override;

    // Where the application properties ("courseid", "uid", "isOnNetCanvas", the classroom's names)
    // are read; the application object when not set. Not owned; set before use.
    void setPropertySource(QObject* source);

    // The whiteboard proportion for a screen of that available size: "4:3" when the height is
    // three quarters of the width (whole numbers), else "16:9".
    static QString screenProportion(const QSize& available);
    // Why a message from the course group may not be dispatched (empty when it may): its rule in
    // KcEvents::EventRules against the sender's user id and the speaker's uid (negative when unknown).
    static QString senderRefusal(const QString& eventId, const QJsonObject& message, const QString& senderUid,
                                 qint64 speakerUid);

signals:
    void signlOnRecevieInteractive(QJsonObject params);
    void signalOnReceiveUserHandUp(QJsonObject params);
    void signalOnReceiveSwitchRole(QJsonObject params);
    void signalOnReceiveUserLeave(QJsonObject params);
    void signalOnReceiveClassOver(QJsonObject params);
    void signalOnReceiveSwitchVideo(QJsonObject params);
    void signalOpenNetCanvas(QJsonObject params);
    void signalCloseNetCanvas(QJsonObject params);
    void signalNetCanvasNewStroke(QJsonObject params);
    void signalNetCanvasEraser(QJsonObject params);
    void signalNetCanvasAllData(QJsonObject params);
    void signalCanvasClearAll(QJsonObject params);
    void signalOnUserOffLine(QJsonObject params);
    void signalOnRoateVisualizerVideo(QJsonObject params);
    void signlOnRecevieVideoFrame(int uid, uchar* ptr, uint width, uint height);

public slots:
    // A group message whose sender is not known: only events any member may send pass.
    void slotOnReceiveImMessage(QString peerID, QString info);
    void slotOnImEventResult(QJsonObject result);

private slots:
    void sltRequestReturn(QString mark, QJsonObject jsonObj, QString requestUrl);

public slots:
    // A group message with its sender's user id, as the IM client reports it.
    void slotOnReceiveImMessageFrom(QString groupId, QString senderUid, QString info);

private:
    using Handler = void (KcEventHandler::*)(const QJsonObject&);
    using Signal = void (KcEventHandler::*)(QJsonObject);
    struct Entry
    {
        Handler handler = nullptr;
        KcEvents::Sender sender = KcEvents::Sender::InProcess;
    };

    void fillHandlerTable();
    void receive(const QString& groupId, const QString* senderUid, const QString& text);

    QVariant appProperty(const char* name) const;
    QString courseId() const;
    qint64 speakerUid() const;
    QJsonObject selfAnnouncement() const;
    void sendSelfAnnouncement();

    // The handler of the events that the screens take as they come: the signal re-emits the
    // whole message.
    template <Signal signal>
    void relay(const QJsonObject& message)
    {
        emit (this->*signal)(message);
    }
    void onUserJoined(const QJsonObject& message);
    void onSpeakerWhiteboardData(const QJsonObject& message);
    void onLocalUserJoinRoom(const QJsonObject& message);
    void onLocalUserLeaveRoom(const QJsonObject& message);
    void onRemoteUserJoinRoom(const QJsonObject& message);
    // A classroom of the course is in the channel: it is present, whatever became of its group
    // announcement. On the handler's thread.
    void markPresent(qint64 uid);
    void onNetworkQuality(const QJsonObject& message);

    IKcHttpRequester* m_httpRequester = nullptr;
    IKcClassRoomManager* m_classroom = nullptr;
    IKcActionManager* m_actions = nullptr;
    KcIM* m_im = nullptr;
    QObject* m_propertySource = nullptr;
    // Read only after construction: lookups from the SDK threads need no lock.
    QHash<QString, Entry> m_handlers;
    // Replaced on the GUI thread, read by handlers on the SDK threads too.
    mutable QMutex m_courseMutex;
    QJsonObject m_course;
    int m_appId = -1;
    QString m_identifier;
    int m_accountType = -1;
    QString m_sign;
};
