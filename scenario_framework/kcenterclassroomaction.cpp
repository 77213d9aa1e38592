/*
 * Takes the user into a course: publishes the course id, shows the teaching screen, joins the
 * classroom and the message group, and finally reports the entry to the back end. All ways of
 * triggering end in slotTriggered() without arguments, which works on the record held as property
 * info. The report is asynchronous: its answer arrives in sltRequestReturn(), where a failure may
 * schedule a repost through the base class, which comes back through repostReport(). Missing
 * services are skipped one by one, so the remaining steps still run.
 */
#include "kcenterclassroomaction.h"

#include "ikcactionmanager.h"
#include "ikcclassroommanager.h"
#include "ikceventhandler.h"
#include "kcscenarioactionsconstants.h"
#include "kcscenarioids.h"

#include <QCoreApplication>
#include <QDebug>
#include <QVariant>

namespace {
int courseType(const QJsonObject& course)
{
    // A type that is missing or sent as text reads as 0.
    return course.value(QLatin1String("type")).toInt(0);
}

// Empty for a course record of an unknown type: the back end still hears of the entry.
QString entryCode(int type)
{
    if (type == KcCourseType::Speaker)
        return QLatin1String(KcCourseAction::SpeakerEnters);
    if (type == KcCourseType::Listener)
        return QLatin1String(KcCourseAction::ListenerEnters);
    return QString();
}
} // namespace

KcEnterClassRoomAction::KcEnterClassRoomAction(IKcActionManager* actions,
                                               IKcClassRoomManager* classroom,
                                               IKcNetWorkManager* network, IKcEventHandler* handler,
                                               QObject* parent)
    : KcCourseReportAction(network, parent)
    , m_actionManager(actions)
    , m_classRoomManager(classroom)
    , m_eventHandler(handler)
{
    // slotTriggered is overloaded, so the bool version that matches triggered(bool) has to be
    // picked explicitly.
    connect(this, &QAction::triggered, this, QOverload<bool>::of(&KcEnterClassRoomAction::slotTriggered));
}

KcEnterClassRoomAction::~KcEnterClassRoomAction() = default;

void KcEnterClassRoomAction::triggerAction(const QJsonObject& info)
{
    // The record must be stored before the slot runs, because the slot and later reposts read it
    // from there.
    replacePropertyInfo(info);
    slotTriggered();
}

void KcEnterClassRoomAction::triggerAction()
{
    slotTriggered();
}

void KcEnterClassRoomAction::slotTriggered(bool check)
{
    Q_UNUSED(check)
    slotTriggered();
}

void KcEnterClassRoomAction::slotTriggered()
{
    const QJsonObject course = propertyInfo();
    const int type = courseType(course);
    // Set before the screen switch and the join, so code they run already finds the new course id;
    // it is set for an unknown course type too.
    QCoreApplication::instance()->setProperty(KcAppProperty::CourseId,
                      course.value(QLatin1String("sc_course_number")).toString());

    const char* teachScreen = nullptr;
    if (type == KcCourseType::Speaker)
        teachScreen = KcScenarioIds::SpeakerTeach;
    else if (type == KcCourseType::Listener)
        teachScreen = KcScenarioIds::ListenerTeach;

    if (teachScreen) {
        // A missing switch action is only logged; the classroom is joined all the same.
        IKcAction* show = m_actionManager ? m_actionManager->getAction(QLatin1String(teachScreen)) : nullptr;
        if (show)
            show->triggerAction(course);
        else
            qDebug() << "enter classroom: no switch action" << teachScreen;
        if (m_classRoomManager) {
            if (type == KcCourseType::Speaker)
                m_classRoomManager->joinClassRoomAsSpeaker(course);
            else
                m_classRoomManager->joinClassRoom(course);
        }
    } else {
        qDebug() << "enter classroom: course type" << course.value(QLatin1String("type"))
                 << "is neither speaker nor listener; no screen switch and no join";
    }

    // Runs for an unknown course type as well.
    if (m_eventHandler)
        m_eventHandler->joinCourseGroup(0, QString(), 0, QString());

    // The report goes out last and runs on its own; nothing above waits on its answer.
    if (!hasRequester())
        return;
    // Belongs to a fresh entry; repostReport() goes straight to postReport() and leaves this step
    // out.
    beginReport();
    postReport(currentReport());
}

QMap<QString, QString> KcEnterClassRoomAction::currentReport()
{
    // Read anew on each call, so a repost carries the record and user id held at that moment, not
    // a saved copy of the first report.
    const QJsonObject course = propertyInfo();
    return reportParams(course.value(QLatin1String("sc_id")).toString(), entryCode(courseType(course)),
                        QCoreApplication::instance()->property(KcAppProperty::Uid).toString());
}

void KcEnterClassRoomAction::repostReport()
{
    postReport(currentReport());
}

void KcEnterClassRoomAction::sltRequestReturn(QString mark, QJsonObject jsonObj, QString requestUrl)
{
    Q_UNUSED(requestUrl)
    // The requester is shared: whatever answer comes first ends this listening.
    stopListening();
    // An answer to another request is not judged, and this report is then neither checked nor
    // reposted.
    if (mark != m_reportPath)
        return;
    // An answer without "success" counts as accepted. If the member is present it must be the
    // boolean true: false, 1 or "true" all lead to a repost attempt.
    const QJsonValue success = jsonObj.value(QLatin1String("success"));
    if (success.isUndefined() || success == QJsonValue(true))
        return;

    const bool reposting = scheduleRepost();
    qDebug().noquote() << "api/tandem/courseaction failure"
                       << jsonObj.value(QLatin1String("message")).toString();
    // No further attempt follows, so the loss is logged as a warning. The first send is added to
    // the reposts: a repost count of 3 is shown as 4 failures.
    if (!reposting) {
        const QMap<QString, QString> report = currentReport();
        qWarning().noquote() << QStringLiteral("course action report (course %1, action %2) failed %3 times; giving up")
                                    .arg(report.value(QLatin1String(KcCourseAction::KeyCourseId)),
                                         report.value(QLatin1String(KcCourseAction::KeyActionType)))
                                    .arg(repostCount() + 1);
    }
}
