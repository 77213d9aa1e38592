/*
 * Builds small text maps and sends them through one shared HTTP requester, whose answers are wired
 * to the receiver before each send. Without a requester a request is logged and dropped, not kept
 * for later. The API name and host address are read from application properties at each call, so
 * they must be set before the first request.
 */
#include "kccourseactionreporter.h"

#include "ikcnetworkmanager.h"
#include "kcscenarioactionsconstants.h"
#include "kcspeakerteachconstants.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMap>

KcCourseActionReporter::KcCourseActionReporter(QObject* receiver)
    : m_receiver(receiver)
{
}

IKcHttpRequester* KcCourseActionReporter::requester()
{
    // A failed lookup is tried again on the next call; once found, the requester stays even if
    // another manager is set.
    if (!m_requester && m_netWorkManager)
        m_requester = m_netWorkManager->getHttpRequester();
    return m_requester;
}

IKcHttpRequester* KcCourseActionReporter::connectedRequester()
{
    IKcHttpRequester* http = requester();
    if (!http)
        return nullptr;
    // This runs before every request; without the unique connection each one would add another,
    // and the receiver would get every answer several times.
    if (QObject* object = http->getObject()) {
        QObject::connect(object, SIGNAL(sglHttpRequestFinish(QString,QJsonObject,QString)), m_receiver,
                         SLOT(slotRequestReturn(QString,QJsonObject,QString)), Qt::UniqueConnection);
    }
    return http;
}

void KcCourseActionReporter::removeImGroup(const QString& courseId)
{
    IKcHttpRequester* http = connectedRequester();
    if (!http) {
        qDebug() << "speaker screen: no HTTP requester; IM group not removed";
        return;
    }
    QMap<QString, QString> map;
    map.insert(QLatin1String(KcSpeakerTeach::ImIdKey), courseId);
    const QCoreApplication* app = QCoreApplication::instance();
    http->sendRequestEx(map, app->property(KcSpeakerTeach::ImGroupApiProperty).toString(),
                        app->property(KcAppProperty::HostAddress).toString(), 0);
}

void KcCourseActionReporter::report(const QJsonObject& params)
{
    IKcHttpRequester* http = connectedRequester();
    if (!http) {
        qDebug() << "speaker screen: no HTTP requester; course action not reported";
        return;
    }
    QMap<QString, QString> map;
    // Going through a variant turns numeric values into text as well; a missing key is sent as
    // empty text.
    for (const char* key : {KcCourseAction::KeyCourseId, KcCourseAction::KeyActionType, KcCourseAction::KeyCode})
        map.insert(QLatin1String(key), params.value(QLatin1String(key)).toVariant().toString());
    const QCoreApplication* app = QCoreApplication::instance();
    http->sendRequest(map, app->property(KcAppProperty::ApiCourseAction).toString(),
                      app->property(KcAppProperty::HostAddress).toString(), 0);
}
