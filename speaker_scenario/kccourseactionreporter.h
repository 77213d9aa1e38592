#pragma once

#include <QJsonObject>
#include <QString>

class IKcHttpRequester;
class IKcNetWorkManager;
class QObject;

// Posts the teaching screen's course-action reports ("sa_course_id", "sa_action_type",
// "sa_code") and the removal of the course's IM group to the back end. The requester is taken from the network centre on first need and
// kept; its answers go to the receiver's slotRequestReturn.
class KcCourseActionReporter
{
public:
    explicit KcCourseActionReporter(QObject* receiver);

    void setNetWorkManager(IKcNetWorkManager* manager) { m_netWorkManager = manager; }
    // Null without network centre or requester.
    IKcHttpRequester* requester();
    void report(const QJsonObject& params);
    // Removes the course's IM group ("im_id"), at class over.
    void removeImGroup(const QString& courseId);

private:
    // The requester's answers go to the receiver; null without requester.
    IKcHttpRequester* connectedRequester();

    QObject* m_receiver;
    IKcNetWorkManager* m_netWorkManager = nullptr;
    IKcHttpRequester* m_requester = nullptr;
};
