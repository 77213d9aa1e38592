/*
 * Wraps a user action in a JSON body with a time stamp and posts it to the back end. Both
 * sendUserAction() overloads end in report(), where an empty name means that no "name" is sent.
 */
#include "kcuseractionmanager.h"

#include "wirehubconstants.h"
#include "wirehublog.h"

#include <QCoreApplication>
#include <QDateTime>

KcUserActionManager::KcUserActionManager(QObject* parent)
    : QObject(parent)
    , m_client(this)
{
}

void KcUserActionManager::sendUserAction(QJsonObject action)
{
    report(QString(), action);
}

void KcUserActionManager::sendUserAction(QString name, QJsonObject action)
{
    report(name, action);
}

void KcUserActionManager::report(const QString& name, const QJsonObject& action)
{
    QJsonObject body{
        {"info", action},
        {"time", QDateTime::currentMSecsSinceEpoch()},
    };
    if (!name.isEmpty())
        body.insert("name", name);
    // Read at the moment of the report, so a later change of the property affects later reports.
    // If the property is not set, "uid" is sent as an empty string.
    if (QCoreApplication::instance())
        body.insert("uid", QCoreApplication::instance()->property(WirehubConstants::UidProperty).toString());

    // The callback captures the name alone and does not use this object.
    m_client.postJson(QString(), QLatin1String(WirehubConstants::UserActionApi), body,
                      [name](KcHttpClient::Outcome outcome, const QJsonObject& reply, const QString&) {
                          if (outcome == KcHttpClient::Answered && reply.value("success").toBool())
                              return;
                          qCWarning(lcWirehub).noquote() << "user action" << name << "not reported:"
                                                         << reply.value("message").toString();
                      });
}
