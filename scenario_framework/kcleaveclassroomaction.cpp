/*
 * Takes the user out of a course in a fixed order: leave the classroom, trigger the main-screen
 * action, then report the exit. The base class supplies the requester check, the posting and the
 * re-post scheduling. The values of a report are kept in m_report, so when an answer denies
 * success, repostReport() can send them again without reading the classroom.
 */
#include "kcleaveclassroomaction.h"

#include "ikcactionmanager.h"
#include "ikcclassroommanager.h"
#include "kcscenarioactionsconstants.h"
#include "kcscenarioids.h"

#include <QCoreApplication>
#include <QDebug>
#include <QVariant>

KcLeaveClassRoomAction::KcLeaveClassRoomAction(IKcActionManager* actions,
                                               IKcClassRoomManager* classroom,
                                               IKcNetWorkManager* network, QObject* parent)
    : KcCourseReportAction(network, parent)
    , m_classRoomManager(classroom)
    , m_actionManager(actions)
{
    connect(this, &QAction::triggered, this, QOverload<bool>::of(&KcLeaveClassRoomAction::slotTriggered));
}

KcLeaveClassRoomAction::~KcLeaveClassRoomAction() = default;

void KcLeaveClassRoomAction::triggerAction(const QJsonObject& info)
{
    replacePropertyInfo(info);
    slotTriggered();
}

void KcLeaveClassRoomAction::triggerAction()
{
    slotTriggered();
}

void KcLeaveClassRoomAction::slotTriggered(bool check)
{
    Q_UNUSED(check)
    slotTriggered();
}

void KcLeaveClassRoomAction::slotTriggered()
{
    const QJsonObject info = propertyInfo();
    const bool classOver = info.value(QLatin1String("isSpeakerClassOver")).toBool();

    if (m_classRoomManager)
        m_classRoomManager->leaveClassRoom();

    IKcAction* home = m_actionManager ? m_actionManager->getAction(QLatin1String(KcScenarioIds::Main)) : nullptr;
    if (home) {
        // The three keys are written even when the trigger left them out; a missing flag becomes
        // false and a missing "sc_id" an empty string.
        QJsonObject wayBack;
        wayBack.insert(QStringLiteral("kickoff"), info.value(QLatin1String("kickoff")).toBool());
        wayBack.insert(QStringLiteral("isSpeakerClassOver"), classOver);
        wayBack.insert(QStringLiteral("sc_id"), info.value(QLatin1String("sc_id")).toString());
        home->triggerAction(wayBack);
    } else {
        qDebug() << "leave classroom: no switch action" << KcScenarioIds::Main;
    }

    // Tested only now, so that the way back to the main screen works without a requester or a
    // classroom manager.
    if (!hasRequester() || !m_classRoomManager)
        return;
    // Read after leaveClassRoom() and after the main-screen action ran, so the manager must still
    // hold the course's values at this point.
    const QJsonObject course = m_classRoomManager->getClassRoomInfo();
    const bool speaker = course.value(QLatin1String("type")).toInt(0) == KcCourseType::Speaker;
    // A speaker classroom that leaves before the class is over reports nothing.
    if (speaker && !classOver)
        return;
    beginReport();
    // A speaker course gets this far only when the class is over and is reported as
    // SpeakerClassOver. Any other course type is reported as ClassroomLeaves, whatever the
    // class-over flag says.
    m_report = reportParams(course.value(QLatin1String("sc_id")).toString(),
                            QLatin1String(speaker ? KcCourseAction::SpeakerClassOver
                                                  : KcCourseAction::ClassroomLeaves),
                            QCoreApplication::instance()->property(KcAppProperty::Uid).toString());
    postReport(m_report);
}

// Repeats the post alone: the classroom is not left again, the main-screen action is not triggered
// again and beginReport() is not called.
void KcLeaveClassRoomAction::repostReport()
{
    postReport(m_report);
}

void KcLeaveClassRoomAction::sltRequestReturn(QString mark, QJsonObject jsonObj, QString requestUrl)
{
    Q_UNUSED(requestUrl)
    qDebug().noquote() << "***********************classover***********" << jsonObj;
    stopListening();
    if (mark != m_reportPath)
        return;
    // An answer without "success" counts as accepted. Anything else but a JSON true, including the
    // number 1 or the string "true", leads to a re-post.
    const QJsonValue success = jsonObj.value(QLatin1String("success"));
    if (success.isUndefined() || success == QJsonValue(true))
        return;
    if (!scheduleRepost()) {
        // The first post is counted along with the re-posts: a repostCount() of 2 is logged as 3
        // failures.
        qWarning().noquote() << QStringLiteral("course action report (course %1, action %2) failed %3 times; giving up")
                                    .arg(m_report.value(QLatin1String(KcCourseAction::KeyCourseId)),
                                         m_report.value(QLatin1String(KcCourseAction::KeyActionType)))
                                    .arg(repostCount() + 1);
    }
}
