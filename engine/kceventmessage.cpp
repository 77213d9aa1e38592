/*
 * Builds the members common to both messages in the one-argument form; the other form adds
 * "property" to that result, so the common members are set in one place.
 */
#include "kceventmessage.h"

#include "kcengineconstants.h"

QJsonObject kcEventMessage(const QString& eventId)
{
    return QJsonObject {
        {QStringLiteral("eventid"), eventId},
        {QStringLiteral("from"), QLatin1String(KcEngineConstants::kFrom)},
        {QStringLiteral("platform"), QLatin1String(KcEngineConstants::kPlatform)},
    };
}

QJsonObject kcEventMessage(const QString& eventId, const QJsonObject& property)
{
    QJsonObject message = kcEventMessage(eventId);
    message.insert(QStringLiteral("property"), property);
    return message;
}
