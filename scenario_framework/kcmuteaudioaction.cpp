/*
 * Builds one course report per trigger and posts it through the base class. The course id comes
 * from the classroom manager, while the action type and the uid come from the property info, so
 * those must be stored before a trigger that carries no JSON.
 */
#include "kcmuteaudioaction.h"

#include "ikcclassroommanager.h"
#include "kcapplicationactionsconstants.h"

using namespace KcAppActions;

KcMuteAudioAction::KcMuteAudioAction(IKcClassRoomManager* classroom, IKcNetWorkManager* network, QObject* parent)
    : KcCourseReportAction(network, parent)
    , m_classRoomManager(classroom)
{
    setText(tr("ID_SCENARIO_LISTENER_MUTEAUDIO"));
    connect(this, &QAction::triggered, this, QOverload<bool>::of(&KcMuteAudioAction::slotTriggered));
}

KcMuteAudioAction::~KcMuteAudioAction() = default;

void KcMuteAudioAction::triggerAction(const QJsonObject& info)
{
    replacePropertyInfo(info);
    slotTriggered();
}

void KcMuteAudioAction::triggerAction()
{
    slotTriggered();
}

void KcMuteAudioAction::slotTriggered(bool check)
{
    Q_UNUSED(check)
    slotTriggered();
}

void KcMuteAudioAction::slotTriggered()
{
    // Without a manager the course id stays empty and the report is still posted.
    const QString courseId = m_classRoomManager
            ? m_classRoomManager->getClassRoomInfo().value(QLatin1String(KeyCourseId)).toString()
            : QString();
    if (!hasRequester())
        return;
    const QJsonObject info = propertyInfo();
    // A key missing from the stored parameters goes out as an empty string.
    postReport(userReportParams(courseId, info.value(QLatin1String(KeyActionType)).toString(),
                                info.value(QLatin1String(KeyUid)).toString()));
}

// The content of the answer makes no difference: success or failure, it just ends the listening.
void KcMuteAudioAction::sltRequestReturn(QString mark, QJsonObject jsonObj, QString requestUrl)
{
    Q_UNUSED(mark)
    Q_UNUSED(jsonObj)
    Q_UNUSED(requestUrl)
    stopListening();
}
