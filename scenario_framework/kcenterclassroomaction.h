#pragma once

#include "kccoursereportaction.h"

class IKcActionManager;
class IKcClassRoomManager;
class IKcEventHandler;

// Enters the course of a course record: shows the speaker or listener teaching screen, joins the
// real-time classroom and the course's message group, then reports the entry to the back end.
class KcEnterClassRoomAction : public KcCourseReportAction
{
    Q_OBJECT

public:
    KcEnterClassRoomAction(IKcActionManager* actions, IKcClassRoomManager* classroom,
                           IKcNetWorkManager* network, IKcEventHandler* handler, QObject* parent);
    ~KcEnterClassRoomAction() override;

    // info is the course record.
    void triggerAction(const QJsonObject& info) override;
    void triggerAction() override;

public slots:
    void slotTriggered(bool check);
    void slotTriggered();

private slots:
    void sltRequestReturn(QString mark, QJsonObject jsonObj, QString requestUrl);

private:
    void repostReport() override;
    // The report of the course record held now.
    QMap<QString, QString> currentReport();

    IKcActionManager* m_actionManager = nullptr;
    IKcClassRoomManager* m_classRoomManager = nullptr;
    IKcEventHandler* m_eventHandler = nullptr;
};
