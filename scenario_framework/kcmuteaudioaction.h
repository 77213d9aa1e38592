#pragma once

#include "kccoursereportaction.h"

class IKcClassRoomManager;

// Reports to the back end that one classroom's audio was muted or unmuted (a course-action
// report naming that classroom's uid); the muting itself happens elsewhere.
class KcMuteAudioAction : public KcCourseReportAction
{
    Q_OBJECT

public:
    KcMuteAudioAction(IKcClassRoomManager* classroom, IKcNetWorkManager* network, QObject* parent);
    ~KcMuteAudioAction() override;

    // info: {"action_type", "uid"}.
    void triggerAction(const QJsonObject& info) override;
    void triggerAction() override;

public slots:
    void slotTriggered(bool check);
    void slotTriggered();

private slots:
    void sltRequestReturn(QString mark, QJsonObject jsonObj, QString requestUrl);

private:
    // The report is sent once: no answer arms a re-post.
    void repostReport() override {}

    IKcClassRoomManager* m_classRoomManager = nullptr;
};
