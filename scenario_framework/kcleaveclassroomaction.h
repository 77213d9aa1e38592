#pragma once

#include "kccoursereportaction.h"

class IKcActionManager;
class IKcClassRoomManager;

// Leaves the course: leaves the real-time classroom, shows the home screen with the way-back
// values and reports the exit to the back end.
class KcLeaveClassRoomAction : public KcCourseReportAction
{
    Q_OBJECT

public:
    KcLeaveClassRoomAction(IKcActionManager* actions, IKcClassRoomManager* classroom,
                           IKcNetWorkManager* network, QObject* parent);
    ~KcLeaveClassRoomAction() override;

    // info holds "kickoff", "isSpeakerClassOver" and "sc_id".
    void triggerAction(const QJsonObject& info) override;
    void triggerAction() override;

public slots:
    void slotTriggered(bool check);
    void slotTriggered();

private slots:
    void sltRequestReturn(QString mark, QJsonObject jsonObj, QString requestUrl);

private:
    void repostReport() override;

    IKcClassRoomManager* m_classRoomManager = nullptr;
    IKcActionManager* m_actionManager = nullptr;
    // The report in flight: a re-post sends the same values even after a new course began.
    QMap<QString, QString> m_report;
};
