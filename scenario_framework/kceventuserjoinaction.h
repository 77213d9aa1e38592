#pragma once

#include "kcbasecustomaction.h"

#include <QHash>
#include <QString>

class IKcClassRoomManager;
class IKcHttpRequester;
class IKcNetWorkManager;

// A classroom joined the real-time channel: a user the classroom manager knows becomes present
// again; one it does not know is looked up at the back end and added from the answer. May be
// triggered on an SDK thread; the work runs on the GUI thread.
class KcEventUserJoinAction : public KcBaseCustomAction
{
    Q_OBJECT

public:
    KcEventUserJoinAction(IKcClassRoomManager* classroom, IKcNetWorkManager* network);
    ~KcEventUserJoinAction() override;

    void triggerAction(const QJsonObject& info) override;
    void triggerAction() override;

signals:
    void signalThreadTriggerer(QJsonObject info);

public slots:
    void sltRequestReturn(QString mark, QJsonObject jsonObj, QString requestUrl);
    void slotThreadTrigger(QJsonObject info);

private:
    void lookUp(quint32 uid);
    void stopListening();

    IKcClassRoomManager* m_classRoomManager = nullptr;
    IKcNetWorkManager* m_network = nullptr;
    IKcHttpRequester* m_httpRequester = nullptr;
    QString m_requestPath;
    // The uids looked up and not yet answered, each with the API path it was asked at. The shared
    // requester answers other callers too; only an answer naming one of these is ours.
    QHash<quint32, QString> m_pendingLookups;
};
